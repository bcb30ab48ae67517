// kelvaro_sysex_names [benchmark flags] [FILE]
// Times naming every F0 SysEx message of a file (NameSysEx: the pattern
// lookup, the value, the checksum) beside writing the same messages' bytes in
// hexadecimal as --json's "data" does, the work each message cost --json
// before the names; prints the time per message of each and their ratio.
// The messages are read from the file once, before timing. Without FILE it
// takes many_sysex.mid of the benchmark data (bench/make_data).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "midifile/midi_file_component.h"
#include "sysex/sysex_name.h"

namespace {

std::vector<std::string> sysExOf(const std::filesystem::path& file) {
  kelvaro::MidiFileComponent mf1;
  mf1.FilePath(file);
  mf1.Operation(kelvaro::kOperationOpen);
  std::vector<std::string> messages;
  for (int track = 1; track <= mf1.TrackCount(); ++track) {
    mf1.CurrentTrack(track);
    for (std::int32_t message = 1; message <= mf1.MessageCount(); ++message) {
      mf1.CurrentMessage(message);
      if (mf1.StatusByte() != kelvaro::kStatusSysEx) continue;
      messages.push_back("\xF0" + std::string(mf1.SysExData()));
    }
  }
  mf1.Operation(kelvaro::kOperationClose);
  return messages;
}

void appendHex(std::string& out, std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) out.push_back(' ');
    const auto byte = static_cast<unsigned char>(bytes[i]);
    out.push_back(kDigits[byte >> 4]);
    out.push_back(kDigits[byte & 0x0F]);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const std::filesystem::path file =
      argc > 1 ? std::filesystem::path(argv[1])
               : std::filesystem::path(KELVARO_BENCH_DATA) / "many_sysex.mid";
  const std::vector<std::string> messages = sysExOf(file);
  if (messages.empty()) {
    std::fprintf(stderr, "%s: no SysEx messages\n", file.string().c_str());
    return 1;
  }
  std::printf("%s: %zu SysEx messages\n", file.string().c_str(), messages.size());
  const auto perMessage = static_cast<std::int64_t>(messages.size());

  benchmark::RegisterBenchmark("hex_data", [&](benchmark::State& state) {
    std::string out;
    for (auto _ : state) {
      for (const std::string& m : messages) {
        out.clear();
        appendHex(out, m);
        benchmark::DoNotOptimize(out.data());
      }
    }
    state.SetItemsProcessed(state.iterations() * perMessage);
  });
  benchmark::RegisterBenchmark("name_sysex", [&](benchmark::State& state) {
    for (auto _ : state) {
      for (const std::string& m : messages) {
        kelvaro::SysExName named = kelvaro::NameSysEx(m);
        benchmark::DoNotOptimize(named.name.data());
      }
    }
    state.SetItemsProcessed(state.iterations() * perMessage);
  });
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
