// Opening builder-made bytes through a real component, and walking it.
#pragma once

#include <string>
#include <vector>

#include "midifile/midi_file_component.h"
#include "support/smf_builder.h"

namespace kelvaro::testing {

struct Message {
  int status = 0;
  int metaKind = 0;
  std::string metaText;
  std::string sysExData;
  bool operator==(const Message&) const = default;
};

using Walk = std::vector<std::vector<Message>>;

inline void openBytes(MidiFileComponent& mf, const smf::TempDir& dir, const smf::Bytes& bytes,
                      const std::string& name = "song.mid") {
  smf::writeFile(dir / name, bytes);
  mf.FilePath(dir / name);
  mf.Operation(kOperationOpen);
}

// Every member of every message of every track, in order.
inline Walk walkAll(MidiFileComponent& mf) {
  Walk walk;
  for (int t = 1; t <= mf.TrackCount(); ++t) {
    mf.CurrentTrack(t);
    auto& track = walk.emplace_back();
    for (std::int32_t m = 1; m <= mf.MessageCount(); ++m) {
      mf.CurrentMessage(m);
      track.push_back({mf.StatusByte(), mf.MetaKind(), std::string(mf.MetaText()),
                       std::string(mf.SysExData())});
    }
  }
  return walk;
}

inline Message meta(int kind, std::string text) { return {255, kind, std::move(text), ""}; }
inline Message sysex(std::string data) { return {240, 0, "", std::move(data)}; }
inline Message channel(int status) { return {status, 0, "", ""}; }
inline Message endOfTrack() { return meta(0x2F, ""); }

}  // namespace kelvaro::testing
