// The lyrics extraction. Syllables gather in a pending line until a break
// character completes it; the window is shown at the first completed line and
// the user interface gets a turn after each one, so a long song fills the
// window while it is read.
//
// Two conventions meet here: lyric events (type 5) break lines with CR and
// add empty lines with LF; karaoke files put their words in text events
// (type 1), break lines with "/", start paragraphs with "\" and mark
// information lines ("@T title", "@L language") with "@".
//
// In a two-byte encoding (Shift-JIS, GBK, Big5, UHC) the second byte of a
// character may be "/", "\" or "@" (Shift-JIS ソ is 83 5C): the marks are
// read on characters, so a character is taken whole. A tag at the start of
// an event ("{@JP}", "{@LATIN}") names the encoding of the rest of it. An
// event in UTF-16 (utf16_text.h) is read into UTF-8, its marks read on its
// characters, and its pieces kept in the lines as marked UTF-8.
//
// Nothing here catches: a failure of the component or the window ends the
// extraction where it stands and leaves the lines added so far.
#include "lyrics/lyrics_extraction.h"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "midifile/path_utf8.h"
#include "text/encoding_guess.h"
#include "text/text_decoder.h"
#include "text/text_forms.h"
#include "text/utf16_text.h"
#include "text/utf8.h"

namespace kelvaro {
namespace {

constexpr int kMetaText = 0x01;
constexpr int kMetaLyric = 0x05;

constexpr std::string_view kIndent = "          ";  // ten spaces
constexpr std::string_view kCaptionPrefix = "Quavertide Lyric Display - ";
constexpr std::string_view kNoLyrics = "There are no lyrics in this file";

// When lines are timed: the tempo map and the events the lines come from;
// or, with no map yet, where the walk gathers the tempo events for the
// window to place the lines in time once the file is read.
struct ExtractionTiming {
  const TempoMap* tempo = nullptr;
  LyricSource source = LyricSource::Both;
  std::vector<TempoChange>* tempoChanges = nullptr;
};

constexpr int kMetaTempo = 0x51;

class Extraction {
 public:
  Extraction(MidiFileComponent& mf1, LyricsWindow& window, ExtractionTiming timing = {})
      : mf1_(mf1),
        window_(window),
        timing_(timing),
        timed_(timing.tempo != nullptr || timing.tempoChanges != nullptr) {}

  void run() {
    if (timed_) {
      walk<true>();
    } else {
      walk<false>();
    }
    if (paragraphPending_ || !pendingLine_.empty()) addPendingLine();
  }

  bool addedLines() const { return addedLines_; }

 private:
  // The walk over every message, the hot path: untimed, as the window runs
  // it, it reads no delta times and takes every lyric and text event.
  template <bool kTimed>
  void walk() {
    const bool lyricEvents = !kTimed || timing_.source != LyricSource::TextEvents;
    const bool textEvents = !kTimed || timing_.source != LyricSource::LyricEvents;
    const int trackCount = mf1_.TrackCount();
    for (int track = 1; track <= trackCount; ++track) {
      window_.yield();
      mf1_.CurrentTrack(track);
      const std::int32_t messageCount = mf1_.MessageCount();
      std::uint64_t tick = 0;
      for (std::int32_t message = 1; message <= messageCount; ++message) {
        mf1_.CurrentMessage(message);
        if constexpr (kTimed) tick += mf1_.DeltaTime();
        if (mf1_.StatusByte() != kStatusMeta) continue;
        const int kind = mf1_.MetaKind();
        if constexpr (kTimed) {
          if (kind == kMetaTempo && timing_.tempoChanges != nullptr) gatherTempo(track, tick);
        }
        if (kind == kMetaLyric && lyricEvents) {
          if constexpr (kTimed) timeEvent(track, tick);
          beginEvent();
          takeLyricEvent();
          closeUtf8Run();
        } else if (kind == kMetaText && textEvents) {
          if constexpr (kTimed) timeEvent(track, tick);
          beginEvent();
          takeTextEvent();
          closeUtf8Run();
        }
      }
    }
  }

  void timeEvent(int track, std::uint64_t tick) {
    event_ = {0, timing_.tempo != nullptr ? timing_.tempo->micros(track, tick) : 0, track, tick};
    ++eventNumber_;
  }

  void gatherTempo(int track, std::uint64_t tick) {
    if (const auto micros = TempoOfEvent(mf1_.MetaText()))
      timing_.tempoChanges->push_back({track, tick, *micros});
  }

  // Called before the characters of an event go into the pending line: the
  // first of them starts a syllable.
  void noteSyllable() {
    if (!timed_ || syllableEvent_ == eventNumber_) return;
    syllables_.push_back({pendingLine_.size(), event_.micros, event_.track, event_.tick});
    syllableEvent_ = eventNumber_;
  }

  // An empty event still moves the singer on: it counts as one space. The
  // text is read in place, in the component's memory, unless a tag asks for
  // it in another encoding.
  void beginEvent() {
    const std::string_view text = mf1_.MetaText();
    const bool needsEncoding = NeedsEncoding(text);
    if (!encodingTold_ && needsEncoding) {
      encoding_ = window_.fileEncoding(mf1_.FileBytes());
      encodingTold_ = true;
    }
    eventCopied_ = false;
    eventUtf8_ = false;
    const EncodingTag tag = FindEncodingTag(text);
    const std::optional<Utf16Text> utf16 =
        needsEncoding ? FindUtf16Text(text, encoding_) : std::nullopt;
    if (utf16) {
      eventCopy_ = Utf16ToUtf8(*utf16);
      eventText_ = eventCopy_;
      eventCopied_ = true;
      eventUtf8_ = !IsAscii(eventCopy_);
    } else if (tag.length == 0) {
      eventText_ = text;
    } else if (*tag.encoding == encoding_) {
      eventText_ = text.substr(tag.length);
    } else {
      eventCopy_ = TranscodeText(text.substr(tag.length), *tag.encoding, encoding_);
      eventText_ = eventCopy_;
      eventCopied_ = true;
    }
    if (eventText_.empty()) eventText_ = " ";
  }

  // The component's view of the text lasts only until the file is opened
  // again, which a command run during a yield could do: the text is copied
  // before the first yield inside the event, and only then, so that a long
  // event without line ends is not held twice.
  void keepEventText() {
    if (eventCopied_) return;
    eventCopy_.assign(eventText_);
    eventText_ = eventCopy_;
    eventCopied_ = true;
  }

  // Takes the two bytes of a character that has two, and says so; the bytes
  // of a UTF-8 character outside ASCII go into a marked run.
  bool tookWholeCharacter(std::size_t& i) {
    if (eventUtf8_) {
      // A line break inside an event must not cut a run in two.
      if (eventText_[i] == '\r' || eventText_[i] == '\n') closeUtf8Run();
      if (static_cast<unsigned char>(eventText_[i]) < 0x80) return false;
      noteSyllable();
      if (!utf8RunOpen_) {
        decodedRuns_.push_back({pendingLine_.size(), pendingLine_.size()});
        pendingLine_.append(kMarkedUtf8Start);
        utf8RunOpen_ = true;
      }
      pendingLine_.push_back(eventText_[i]);
      return true;
    }
    if (i + 1 >= eventText_.size() ||
        !encoding_.isLeadByte(static_cast<unsigned char>(eventText_[i]))) {
      return false;
    }
    noteSyllable();
    pendingLine_.append(eventText_.substr(i, 2));
    ++i;
    return true;
  }

  // The loops index the text, as keepEventText may move it.
  void takeLyricEvent() {
    for (std::size_t i = 0; i < eventText_.size(); ++i) {
      if (tookWholeCharacter(i)) continue;
      const char c = eventText_[i];
      if (c == '\r') {
        completeLine();
      } else if (c == '\n') {
        addLine("", event_);
      } else {
        noteSyllable();
        pendingLine_.push_back(c);
      }
    }
  }

  void takeTextEvent() {
    for (std::size_t i = 0; i < eventText_.size(); ++i) {
      if (tookWholeCharacter(i)) continue;
      const char c = eventText_[i];
      if (c == '/') {
        completeLine();
      } else if (c == '\\') {
        // The next line added comes after an empty indented line.
        closeUtf8Run();
        addPendingLine();
        paragraphPending_ = true;
        paragraphTime_ = event_;
      } else if (c == '@') {
        return;
      } else {
        noteSyllable();
        pendingLine_.push_back(c);
      }
    }
  }

  // Ends the marked run the pending line is in, before the line is added or
  // text of another event follows.
  void closeUtf8Run() {
    if (!utf8RunOpen_) return;
    pendingLine_.append(kMarkedUtf8End);
    decodedRuns_.back().second = pendingLine_.size();
    utf8RunOpen_ = false;
  }

  void completeLine() {
    closeUtf8Run();
    addPendingLine();
    if (!windowShown_) {
      window_.showWindow();
      windowShown_ = true;
    }
    keepEventText();
    window_.yield();
  }

  // when: the line's time when it has no syllable. runs: where the line
  // holds text read from UTF-16, as marked UTF-8 (marks included): the window
  // is given it apart from the file's bytes.
  void addLine(std::string_view line, const SyllableStart& when,
               std::span<const SyllableStart> syllables = {},
               std::span<const std::pair<std::size_t, std::size_t>> runs = {}) {
    if (timed_) {
      const SyllableStart& time = syllables.empty() ? when : syllables.front();
      window_.timedLine({line, time.micros, syllables, time.track, time.tick});
    }
    window_.appendLyrics("\r\n");
    window_.appendLyrics(kIndent);
    std::size_t at = 0;
    for (const auto& [start, end] : runs) {
      window_.appendLyrics(line.substr(at, start - at));
      window_.appendDecodedLyrics(
          line.substr(start + kMarkedUtf8Start.size(),
                      end - start - kMarkedUtf8Start.size() - kMarkedUtf8End.size()));
      at = end;
    }
    window_.appendLyrics(line.substr(at));
    addedLines_ = true;
  }

  // The pending line, after the empty line a paragraph mark asked for: each
  // line its own, so that the window is given every line break alone.
  void addPendingLine() {
    if (paragraphPending_) addLine("", paragraphTime_);
    paragraphPending_ = false;
    addLine(pendingLine_, event_, syllables_, decodedRuns_);
    pendingLine_.clear();
    decodedRuns_.clear();
    syllables_.clear();
    syllableEvent_ = kNoEvent;
  }

  static constexpr std::uint64_t kNoEvent = std::numeric_limits<std::uint64_t>::max();

  MidiFileComponent& mf1_;
  LyricsWindow& window_;
  ExtractionTiming timing_;
  bool timed_;  // lines are announced with their times or ticks
  // With timing: the current event's time and number, the syllables of the
  // pending line, the event whose syllable the line ends in, and when the
  // pending paragraph's break came.
  SyllableStart event_;  // its offset unused
  std::uint64_t eventNumber_ = 0;
  std::vector<SyllableStart> syllables_;
  std::uint64_t syllableEvent_ = kNoEvent;
  SyllableStart paragraphTime_;
  // ASCII reads the same in every encoding: the window is asked at the
  // first event that needs it.
  TextEncoding encoding_ = Utf8Encoding();
  bool encodingTold_ = false;
  std::string pendingLine_;
  // Where pendingLine_ holds text read from UTF-16, UTF-8: start and end.
  std::vector<std::pair<std::size_t, std::size_t>> decodedRuns_;
  bool paragraphPending_ = false;  // an empty line goes before the pending one
  std::string_view eventText_;
  std::string eventCopy_;
  bool eventCopied_ = false;
  bool eventUtf8_ = false;    // the event was UTF-16, now UTF-8 outside ASCII
  bool utf8RunOpen_ = false;  // the pending line ends inside a marked run
  bool windowShown_ = false;
  bool addedLines_ = false;
};

}  // namespace

void AddLyricLine(LyricsWindow& window, std::string_view line) {
  window.appendLyrics("\r\n");
  window.appendLyrics(kIndent);
  window.appendLyrics(line);
}

namespace {

// A line of the program's own, such as the one naming the file.
void addOwnLine(LyricsWindow& window, std::string_view line) {
  window.appendLyrics("\r\n");
  window.appendLyrics(kIndent);
  window.appendOwnLyrics(line);
}

}  // namespace

namespace {

// ShowLyrics, its lines timed when facts is given: read after the file is
// opened, before its header lines.
void showLyrics(MidiFileComponent& mf1, LyricsWindow& window, SongFacts* facts, LyricSource source,
                LyricTicks* ticks = nullptr) {
  if (mf1.FilePath().empty()) return;
  const std::filesystem::path keptPath = mf1.FilePath();
  mf1.Operation(kOperationOpen);
  ExtractionTiming timing;
  if (ticks != nullptr) {
    ticks->format = mf1.FileFormat();
    ticks->division = mf1.TimeDivision();
    timing.tempoChanges = &ticks->tempoChanges;
  }
  if (facts != nullptr) {
    *facts = ReadSongFacts(mf1);
    if (facts->tempo.hasTime()) timing.tempo = &facts->tempo;
    timing.source = source == LyricSource::Song ? facts->songSource() : source;
  }

  window.setCaption(std::string(kCaptionPrefix) + PathUtf8(keptPath));
  window.clearLyrics();
  addOwnLine(window, " File name: " + PathUtf8(mf1.FilePath()));
  addOwnLine(window, " No of tracks: " + strForm(mf1.TrackCount()));
  addOwnLine(window, " Track Format: " + strForm(mf1.FileFormat()) +
                         " Time Format: " + strForm(mf1.TimeDivision()));
  window.appendLyrics("\r\n");

  Extraction extraction(mf1, window, timing);
  extraction.run();

  mf1.Operation(kOperationClose);

  if (extraction.addedLines()) {
    AddLyricLine(window, "");
  } else {
    window.clearLyrics();
    addOwnLine(window, kNoLyrics);
  }
}

}  // namespace

void ShowLyrics(MidiFileComponent& mf1, LyricsWindow& window) {
  showLyrics(mf1, window, nullptr, LyricSource::Both);
}

SongFacts ShowTimedLyrics(MidiFileComponent& mf1, LyricsWindow& window, LyricSource source) {
  SongFacts facts;
  showLyrics(mf1, window, &facts, source);
  return facts;
}

void ShowLyricsWithTicks(MidiFileComponent& mf1, LyricsWindow& window, LyricTicks& ticks) {
  ticks = LyricTicks{};
  showLyrics(mf1, window, nullptr, LyricSource::Both, &ticks);
}

}  // namespace kelvaro
