#include "bench/full_walk.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "bench/bare_decode.h"
#include "midifile/midi_file_component.h"

namespace kelvaro_bench {

WalkTotals walkWithComponent(const std::filesystem::path& file) {
  kelvaro::MidiFileComponent mf;
  mf.FilePath(file);
  mf.Operation(kelvaro::kOperationOpen);
  WalkTotals totals;
  totals.statusSum += static_cast<std::uint64_t>(mf.FileFormat() + mf.TimeDivision());
  totals.tracks = mf.TrackCount();
  for (int track = 1; track <= totals.tracks; ++track) {
    mf.CurrentTrack(track);
    std::int32_t count = mf.MessageCount();
    totals.messages += count;
    totals.largestTrack = std::max<std::int64_t>(totals.largestTrack, count);
    for (std::int32_t message = 1; message <= count; ++message) {
      mf.CurrentMessage(message);
      int status = mf.StatusByte();
      int kind = mf.MetaKind();
      totals.statusSum += static_cast<std::uint64_t>(status + kind);
      if (status == kelvaro::kStatusMeta) {
        totals.metaTextBytes += static_cast<std::int64_t>(mf.MetaText().size());
      } else if (status == kelvaro::kStatusSysEx) {
        ++totals.sysex;
        totals.sysexBytes += static_cast<std::int64_t>(mf.SysExData().size());
      }
    }
  }
  mf.Operation(kelvaro::kOperationClose);
  return totals;
}

WalkTotals walkBare(const std::filesystem::path& file) {
  auto bytes = bare::readWholeFile(file.c_str());
  if (!bytes) throw std::runtime_error(file.string() + ": cannot read the file");
  auto layout = bare::locateTracks(bytes->view());
  if (!layout) throw std::runtime_error(file.string() + ": not a Standard MIDI File");
  WalkTotals totals;
  totals.statusSum += static_cast<std::uint64_t>(layout->format + layout->division);
  totals.tracks = static_cast<std::int64_t>(layout->tracks.size());
  for (std::string_view body : layout->tracks) {
    std::int64_t count = 0;
    bool decoded = bare::forEachEvent(body, [&](const bare::Event& e) {
      ++count;
      totals.statusSum += e.status + e.metaKind;
      if (e.status == 0xFF) {
        totals.metaTextBytes += static_cast<std::int64_t>(e.data.size());
      } else if (e.status == 0xF0) {
        ++totals.sysex;
        totals.sysexBytes += static_cast<std::int64_t>(e.data.size());
      }
      return true;
    });
    if (!decoded) throw std::runtime_error(file.string() + ": a track cannot be decoded");
    totals.messages += count;
    totals.largestTrack = std::max(totals.largestTrack, count);
  }
  return totals;
}

}  // namespace kelvaro_bench
