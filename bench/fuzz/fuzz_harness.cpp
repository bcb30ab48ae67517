#include "bench/fuzz/fuzz_harness.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <set>
#include <vector>

#include "bench/fuzz/harness_support.h"
#include "gmcheck/gm_check.h"
#include "midifile/midi_file_component.h"

namespace kelvaro_fuzz {
namespace {

namespace fs = std::filesystem;
using kelvaro::ErrorCode;
using kelvaro::MidiFileComponent;
using kelvaro::MidiFileError;

const std::string kGmSystemOn = "\x7E\x7F\x09\x01\xF7";

std::string codeText(ErrorCode code) { return std::to_string(static_cast<int>(code)); }

std::string place(int track, std::int32_t message = 0) {
  std::string out = "track " + std::to_string(track);
  if (message) out += " message " + std::to_string(message);
  return out;
}

// Runs component calls that may fail, and checks each failure: a code the
// call may answer with, the Error event raised first with the same code and
// message, and a message naming the file.
class FailureCheck {
 public:
  explicit FailureCheck(MidiFileComponent& mf) : mf_(mf) {
    mf.onError([this](ErrorCode code, const std::string& message) {
      ++announced_;
      lastCode_ = code;
      lastMessage_ = message;
    });
  }

  template <class Call>
  std::optional<ErrorCode> attempt(Call call, std::initializer_list<ErrorCode> allowed,
                                   const std::string& what) {
    int before = announced_;
    try {
      call();
    } catch (const MidiFileError& e) {
      require(std::find(allowed.begin(), allowed.end(), e.code()) != allowed.end(),
              what + ": unexpected error code " + codeText(e.code()) + ": " + e.what());
      require(announced_ == before + 1,
              what + ": the error was not announced exactly once by the Error event");
      require(lastCode_ == e.code() && lastMessage_ == e.what(),
              what + ": the Error event and the exception disagree");
      require(std::string_view(e.what()).find(mf_.FilePath().string()) != std::string_view::npos,
              what + ": the message does not name the file: " + e.what());
      return e.code();
    }
    require(announced_ == before, what + ": an Error event without a failure");
    return std::nullopt;
  }

  template <class Call>
  void expect(Call call, ErrorCode code, const std::string& what) {
    require(attempt(call, {code}, what).has_value(),
            what + ": did not fail (error code " + codeText(code) + " expected)");
  }

 private:
  MidiFileComponent& mf_;
  int announced_ = 0;
  ErrorCode lastCode_{};
  std::string lastMessage_;
};

struct Message {
  int status = 0;
  int kind = 0;
  std::string data;  // meta text or SysEx data
  bool operator==(const Message&) const = default;
};

struct TrackWalk {
  std::optional<ErrorCode> failure;
  std::vector<Message> messages;
  bool operator==(const TrackWalk&) const = default;
};

struct FileWalk {
  int format = 0;
  std::int32_t division = 0;
  std::vector<TrackWalk> tracks;
};

bool validStatus(int s) { return (s >= 0x80 && s <= 0xEF) || s == 0xF0 || s == 0xF7 || s == 0xFF; }

TrackWalk walkTrack(MidiFileComponent& mf, FailureCheck& check, int t) {
  TrackWalk walk;
  walk.failure =
      check.attempt([&] { mf.CurrentTrack(t); }, {ErrorCode::BadEvent}, "selecting " + place(t));
  if (walk.failure) {
    check.expect([&] { mf.MessageCount(); }, ErrorCode::OutOfRange,
                 "MessageCount after a failed selection");
    return walk;
  }
  const std::int32_t n = mf.MessageCount();
  require(n >= 0, place(t) + ": negative MessageCount");
  check.expect([&] { mf.CurrentMessage(0); }, ErrorCode::OutOfRange,
               place(t) + ": CurrentMessage 0");
  check.expect([&] { mf.CurrentMessage(n + 1); }, ErrorCode::OutOfRange,
               place(t) + ": CurrentMessage past the end");
  for (std::int32_t k = 1; k <= n; ++k) {
    mf.CurrentMessage(k);
    Message m{mf.StatusByte(), mf.MetaKind(), {}};
    std::string text(mf.MetaText());
    std::string data(mf.SysExData());
    require(validStatus(m.status), place(t, k) + ": StatusByte " + std::to_string(m.status));
    require(m.status == 0xFF || (m.kind == 0 && text.empty()),
            place(t, k) + ": MetaKind or MetaText set for a message that is not meta");
    require(m.status == 0xF0 || data.empty(),
            place(t, k) + ": SysExData set for a message that is not F0");
    require(!(m.status == 0xFF && m.kind == 0x2F) || k == n,
            place(t, k) + ": End of Track before the last message");
    m.data = m.status == 0xFF ? std::move(text) : std::move(data);
    walk.messages.push_back(std::move(m));
  }
  mf.RewindTrack(1);
  mf.Operation(kelvaro::kOperationRewindTrack);
  require(mf.MessageCount() == n, place(t) + ": MessageCount changed by operation 6");
  return walk;
}

FileWalk walkFile(MidiFileComponent& mf, FailureCheck& check) {
  FileWalk walk;
  walk.format = mf.FileFormat();
  walk.division = mf.TimeDivision();
  require(walk.format >= 0 && walk.format <= 0xFFFF, "FileFormat out of 0..65535");
  require(walk.division >= 0 && walk.division <= 0xFFFF, "TimeDivision out of 0..65535");
  const int count = mf.TrackCount();
  require(count >= 0, "negative TrackCount");
  check.expect([&] { mf.MessageCount(); }, ErrorCode::OutOfRange,
               "MessageCount before a track is selected");
  for (int t = 1; t <= count; ++t) walk.tracks.push_back(walkTrack(mf, check, t));
  check.expect([&] { mf.CurrentTrack(0); }, ErrorCode::OutOfRange, "CurrentTrack 0");
  check.expect([&] { mf.CurrentTrack(count + 1); }, ErrorCode::OutOfRange,
               "CurrentTrack past the last");
  return walk;
}

std::string describeDifference(const FileWalk& expected, const FileWalk& actual) {
  if (expected.format != actual.format || expected.division != actual.division)
    return "header words differ";
  if (expected.tracks.size() != actual.tracks.size()) {
    return "track count " + std::to_string(actual.tracks.size()) + ", expected " +
           std::to_string(expected.tracks.size());
  }
  for (std::size_t i = 0; i < expected.tracks.size(); ++i) {
    const TrackWalk& e = expected.tracks[i];
    const TrackWalk& a = actual.tracks[i];
    const int t = static_cast<int>(i + 1);
    if (e.failure != a.failure) return place(t) + ": decodes differently";
    if (e.messages.size() != a.messages.size()) {
      return place(t) + ": " + std::to_string(a.messages.size()) + " messages, expected " +
             std::to_string(e.messages.size());
    }
    for (std::size_t k = 0; k < e.messages.size(); ++k) {
      if (!(e.messages[k] == a.messages[k]))
        return place(t, static_cast<std::int32_t>(k + 1)) + ": differs";
    }
  }
  return "no difference";
}

bool sameWalk(const FileWalk& a, const FileWalk& b) {
  return a.format == b.format && a.division == b.division && a.tracks == b.tracks;
}

std::string firstDifference(std::string_view a, std::string_view b) {
  auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  return "first difference at byte offset " + std::to_string(ia - a.begin()) + " (input " +
         std::to_string(a.size()) + " bytes, written " + std::to_string(b.size()) + ")";
}

// The General MIDI check reads what the walk read: it fails where a track
// cannot be read, and otherwise places each finding at a message the walk
// saw, with a verdict that follows the findings' severities.
void checkGm(const fs::path& input, const FileWalk& walk) {
  MidiFileComponent mf;
  mf.FilePath(input);
  mf.Operation(kelvaro::kOperationOpen);
  const bool trackFailed = std::any_of(walk.tracks.begin(), walk.tracks.end(),
                                       [](const TrackWalk& t) { return t.failure.has_value(); });
  kelvaro::GmCheck result;
  try {
    result = kelvaro::CheckForGm(mf);
  } catch (const kelvaro::MidiFileError& e) {
    require(trackFailed && e.code() == ErrorCode::BadEvent,
            std::string("the GM check failed where the walk did not: ") + e.what());
    return;
  }
  require(!trackFailed, "the GM check read a track the walk could not");
  auto most = kelvaro::GmSeverity::Info;
  for (const kelvaro::GmFinding& f : result.findings) {
    require(f.track >= 0 && f.track <= static_cast<int>(walk.tracks.size()),
            "GM finding " + f.rule + " in track " + std::to_string(f.track));
    if (f.track > 0) {
      const auto& messages = walk.tracks[static_cast<std::size_t>(f.track - 1)].messages;
      require(f.message >= 1 && static_cast<std::size_t>(f.message) <= messages.size(),
              "GM finding " + f.rule + " at " + place(f.track, f.message));
    }
    require(!f.text.empty() && f.micros >= 0, "GM finding " + f.rule + " without words or time");
    most = std::max(most, f.severity);
  }
  const auto verdict = most == kelvaro::GmSeverity::Error     ? kelvaro::GmVerdict::NeedsDevice
                       : most == kelvaro::GmSeverity::Warning ? kelvaro::GmVerdict::WithLosses
                                                              : kelvaro::GmVerdict::Clean;
  require(result.verdict == verdict, "the GM verdict does not follow its findings");
}

void checkRound(std::string_view bytes, const fs::path& input, const fs::path& output) {
  MidiFileComponent mf;
  FailureCheck check(mf);
  mf.FilePath(input);
  require(mf.FilePath() == input, "FilePath does not read back as set");
  check.expect([&] { mf.TrackCount(); }, ErrorCode::NotOpen, "TrackCount before open");
  mf.Operation(kelvaro::kOperationClose);  // closing a closed component does nothing

  if (check.attempt([&] { mf.Operation(kelvaro::kOperationOpen); },
                    {ErrorCode::NotMidiFile, ErrorCode::HeaderTruncated}, "open")) {
    require(!mf.isOpen(), "open failed but the component is open");
    return;
  }
  FileWalk expected = walkFile(mf, check);
  checkGm(input, expected);

  // Where the first SysEx and the first other message are.
  std::optional<std::pair<int, std::int32_t>> firstSysEx, firstOther;
  for (std::size_t t = 0; t < expected.tracks.size(); ++t) {
    const auto& messages = expected.tracks[t].messages;
    for (std::size_t k = 0; k < messages.size(); ++k) {
      auto& slot = messages[k].status == 0xF0 ? firstSysEx : firstOther;
      if (!slot) slot.emplace(static_cast<int>(t + 1), static_cast<std::int32_t>(k + 1));
    }
  }
  if (firstOther) {
    // A refused store must leave the file as it was.
    mf.CurrentTrack(firstOther->first);
    mf.CurrentMessage(firstOther->second);
    mf.SysExData(kGmSystemOn);
    check.expect(
        [&] { mf.Operation(kelvaro::kOperationStoreSysEx); }, ErrorCode::NotSysEx,
        place(firstOther->first, firstOther->second) + ": operation 7 on a message that is not F0");
  }
  if (firstSysEx) {
    auto [t, k] = *firstSysEx;
    mf.CurrentTrack(t);
    mf.CurrentMessage(k);
    mf.SysExData(kGmSystemOn);
    mf.Operation(kelvaro::kOperationStoreSysEx);
    require(mf.SysExData() == kGmSystemOn,
            place(t, k) + ": SysExData does not read back the stored data");
    expected.tracks[static_cast<std::size_t>(t - 1)]
        .messages[static_cast<std::size_t>(k - 1)]
        .data = kGmSystemOn;
  }

  mf.FilePath(output);
  mf.Operation(kelvaro::kOperationWrite);
  std::set<fs::path> present;
  for (const auto& entry : fs::directory_iterator(input.parent_path()))
    present.insert(entry.path().filename());
  require(present == std::set<fs::path>{input.filename(), output.filename()},
          "operation 11 left other files in the folder");

  // Opening again while open drops what was held.
  mf.FilePath(input);
  mf.Operation(kelvaro::kOperationOpen);
  require(mf.TrackCount() == static_cast<int>(expected.tracks.size()),
          "reopening gives another track count");
  mf.Operation(kelvaro::kOperationClose);
  check.expect([&] { mf.StatusByte(); }, ErrorCode::NotOpen, "StatusByte after close");

  require(readBytes(input) == bytes, "the opened file changed on disk");
  const std::string written = readBytes(output);
  if (!firstSysEx) {
    require(written == bytes, "the unchanged file was not written back byte for byte: " +
                                  firstDifference(bytes, written));
    return;
  }
  MidiFileComponent again;
  FailureCheck againCheck(again);
  again.FilePath(output);
  again.Operation(kelvaro::kOperationOpen);
  FileWalk actual = walkFile(again, againCheck);
  require(sameWalk(expected, actual),
          "the written file walks differently: " + describeDifference(expected, actual));
}

}  // namespace

std::optional<std::string> CheckInput(std::string_view bytes, const fs::path& workDir) {
  const fs::path input = workDir / "input.mid";
  const fs::path output = workDir / "output.mid";
  return FindingOf([&] {
    try {
      std::error_code ec;
      fs::remove(output, ec);
      writeBytes(input, bytes);
      checkRound(bytes, input, output);
    } catch (const MidiFileError& e) {
      throw Finding{"unexpected failure, error code " + codeText(e.code()) + ": " + e.what()};
    }
  });
}

}  // namespace kelvaro_fuzz
