// The check reads the file once, track by track, as the report does, and
// must cost little more: a large file has tens of millions of messages and
// the report reads each in a few nanoseconds. So nothing is kept a message.
//
// - What depends on one track alone (controllers, RPN and NRPN edits, SysEx,
//   ports) is counted on the way.
// - The messages that change what a channel is (resets, drum part SysEx,
//   bank select, program changes) are few: they are kept and replayed in
//   time order across tracks afterwards, giving each channel a timeline of
//   what it is (drum part or not, and its program).
// - Notes are many: each track's notes are gathered by channel and key (how
//   many, the first and the last), and judged against the channel's
//   timeline at the end. A group that a change of the channel falls inside
//   sends its track through a second, exact walk, which real files seldom
//   need.
// - Notes sounding at once are counted exactly within a track and bounded
//   across tracks by short windows of time (a 64th note): the sum of each
//   track's most in a window.
#include "gmcheck/gm_check.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "gmcheck/check_tally.h"
#include "gmcheck/gm_names.h"
#include "midifile/midi_file_component.h"
#include "midifile/tempo_map.h"
#include "midifile/track_decode.h"
#include "sysex/sysex_name.h"
#include "text/reuse_pool.h"

namespace kelvaro {
namespace {

using gm_check::Before;
using gm_check::Place;
using gm_check::Tally;

// Findings keyed by what they are about, so that one subject (a channel, a
// controller, a kind of SysEx) gives one finding however often it happens;
// the key orders nothing the user sees.
struct PendingFinding {
  GmSeverity severity = GmSeverity::Info;
  std::string rule;
  std::string text;
  Tally tally;
};

class Findings {
 public:
  // The finding of key, made with severity, rule and text the first time.
  PendingFinding& at(const std::string& key, GmSeverity severity, const char* rule,
                     const std::string& text) {
    auto [it, added] = pending_.try_emplace(key);
    if (added) {
      it->second.severity = severity;
      it->second.rule = rule;
      it->second.text = text;
    }
    return it->second;
  }
  const std::map<std::string, PendingFinding>& all() const { return pending_; }

 private:
  std::map<std::string, PendingFinding> pending_;
};

// Channels are told apart by port as well (FF 21): port p's channel c is
// slot p * 16 + c. Ports beyond the eighth share the eighth's slots.
constexpr int kPorts = 8;
constexpr int kSlots = kPorts * 16;
constexpr int kDrumChannel = 9;          // channel 10, counted from 0
constexpr std::uint32_t kGmVoices = 24;  // what a GM Level 1 device must play at once
constexpr std::int64_t kResetSettleMicros = 50000;
// Windows for notes sounding at once across tracks; a song longer than
// this many windows shares the last one.
constexpr std::size_t kMostWindows = std::size_t{1} << 20;

bool isDrumChannel(int slot) { return slot % 16 == kDrumChannel; }

// GM Level 1's own controllers, which need no more look: 1, 7, 10, 11, 64,
// 121 and 123, as bits of two words (0 to 63, 64 to 127).
constexpr std::uint64_t kGmControllersLow = 1ull << 1 | 1ull << 7 | 1ull << 10 | 1ull << 11;
constexpr std::uint64_t kGmControllersHigh = 1ull << 0 | 1ull << (121 - 64) | 1ull << (123 - 64);

std::string channelText(int slot) {
  std::string text = "channel " + std::to_string(slot % 16 + 1);
  if (slot >= 16) text += " of port " + std::to_string(slot / 16 + 1);
  return text;
}

// The system a reset sets.
enum class Mode : std::uint8_t { None, Gm, Gm2, Gs, Xg, Other };

std::string modeName(Mode mode) {
  switch (mode) {
    case Mode::Gm:
      return "GM";
    case Mode::Gm2:
      return "GM2";
    case Mode::Gs:
      return "GS";
    case Mode::Xg:
      return "XG";
    default:
      return "another system";
  }
}

// How a channel became a drum part, for the finding's words.
enum class DrumCause : std::uint8_t { Default, GsSysEx, XgSysEx, XgBank, Gm2Bank };

std::string_view drumCauseText(DrumCause cause) {
  switch (cause) {
    case DrumCause::GsSysEx:
      return "by GS Use for Rhythm Part";
    case DrumCause::XgSysEx:
      return "by XG Part Mode";
    case DrumCause::XgBank:
      return "by XG drum bank 127 or 126";
    case DrumCause::Gm2Bank:
      return "by GM2 rhythm bank 120";
    case DrumCause::Default:
      break;
  }
  return "by default";
}

// A message that changes what a channel is.
enum class Kind : std::uint8_t { Reset, DrumPart, BankMsb, BankLsb, Program };
struct Change {
  Place place;
  Kind kind;
  std::uint8_t slot;
  std::uint8_t a;   // value, program, drum part value
  std::uint32_t b;  // reset index, drum cause
};

struct Reset {
  Mode mode = Mode::None;
  std::string name;  // "GS Reset"
  Place place;
  bool firstSysEx = false;  // the message "Write new file?" replaces
};

// What a channel is from a place on.
struct Segment {
  Place from;
  bool drums = false;
  DrumCause cause = DrumCause::Default;
};

// What a channel is until something changes it: channel 10 a drum part,
// the others melodic.
Segment defaultSegment(int slot) { return {Place{}, isDrumChannel(slot), DrumCause::Default}; }

// The notes one track plays on one key of one slot: how many, and the
// first and the last (message and tick; the track is the list's).
struct KeyNotes {
  std::uint32_t count = 0;
  std::uint32_t firstMessage = 0;
  std::uint32_t lastMessage = 0;
  // Of this key's notes, how many sound now (the walk's; in the padding).
  // Not a byte: a store through a byte may change anything, and the walk
  // would read its own state again after each.
  std::uint32_t sounding = 0;
  std::uint64_t firstTick = 0;
  std::uint64_t lastTick = 0;
};

// A finding about a channel's notes, with the channel's state at its
// earliest note for the words.
struct ChannelNotes {
  Tally tally;
  DrumCause cause = DrumCause::Default;
  std::uint8_t program = 0;
};

// What the device families of the file's SysEx say about its target.
struct Evidence {
  std::uint64_t gs = 0, sc88 = 0, xg = 0, mt32 = 0, yamahaKeyboard = 0, gm2 = 0;
};

// The tables a track's walk fills by slot and key, kept for the next check
// and left clean (each entry the walk touched is reset): a collection checks
// thousands of files, and clearing half a megabyte for each would cost more
// than reading a small one.
struct Scratch {
  std::vector<KeyNotes> keyNotes = std::vector<KeyNotes>(kSlots * 128);
  void clean(std::vector<std::uint16_t>& touched) {
    for (const std::uint16_t index : touched) {
      keyNotes[index] = KeyNotes{};
    }
    touched.clear();
  }
};

ReusePool<Scratch>& Scratches() {
  static ReusePool<Scratch> scratches;
  return scratches;
}

class Checker {
 public:
  explicit Checker(MidiFileComponent& file) : file_(file) {}
  GmCheck run();

 private:
  struct Walk;
  struct Rewalk;
  void walkTrack(int track);
  void holdThrough(std::size_t first, std::size_t next, std::uint32_t sounding);
  struct WindowSum {
    std::uint32_t most = 0;     // the sum of the tracks' most in the window: a bound
    std::uint32_t atStart = 0;  // the sum at its first tick: a count at one instant
  };
  void addWindow(std::size_t window, WindowSum sum);
  // Whether the notes sounding at a tick go over what GM promises.
  void foldOver(int track, std::uint32_t lastNote, std::uint64_t tick, std::uint32_t sounding) {
    if (sounding > kGmVoices) {
      if (!overInTrack_) overVoices_.add({track, lastNote, tick});
      overInTrack_ = true;
    } else {
      overInTrack_ = false;
    }
  }
  void endTrack(int track);
  void controller(const Place& place, int slot, int number, int value);
  void sysEx(const Place& place, int port, std::string_view bytes);
  void escape(const Place& place, std::string_view data);
  void replayChanges();
  void applyProgram(const Change& change, Mode mode, struct ChannelState& state);
  std::uint8_t programAt(int slot, const Place& place) const;
  void judgeNotes();
  void judgeNote(int slot, int key, const Segment& segment, const Place& first,
                 std::uint64_t count);
  void rewalkTrack(int track, const std::vector<bool>& slots);
  bool earlier(const Place& x, const Place& y) const;
  void addFindings(GmCheck& check, const TempoMap& tempo);
  std::string madeFor() const;

  MidiFileComponent& file_;
  int format_ = 1;
  std::vector<TempoChange> tempoChanges_;
  std::vector<Change> changes_;
  std::vector<Reset> resets_;
  Findings findings_;
  Evidence evidence_;
  bool sawSysEx_ = false;
  std::string sysExBytes_;  // F0 and the data, for naming

  // Counted while walking.
  std::array<Tally, 128> controllers_{};  // A10, by controller number
  Tally polyPressure_;
  std::array<std::uint8_t, kSlots> selectedMsb_{}, selectedLsb_{};
  std::array<bool, kSlots> selectionIsNrpn_{}, selectionMade_{};
  std::unordered_map<std::uint32_t, Tally> nrpns_, rpns_;  // by MSB << 7 | LSB
  std::uint32_t portsUsed_ = 0;                            // a bit a port with notes
  int firstPort_ = -1;
  Tally secondPort_;  // the first note on another port than the first's
  Tally portSelect_;  // port select messages (F7 F5 pp)

  // Each track's notes by slot and key, gathered in one table reused from
  // track to track, then kept as a list.
  const ReusePool<Scratch>::Lease scratch_ = Scratches().borrow();
  std::vector<std::uint16_t> touched_;
  struct TrackNotes {
    std::uint16_t slotKey;
    KeyNotes notes;
  };
  std::vector<std::vector<TrackNotes>> trackNotes_;
  Place firstNote_;
  Place lastNote_;  // the note-on that comes last
  bool sawNote_ = false;
  std::string madeFor_;

  // Notes sounding at once: exact within the track being walked, and a
  // bound across tracks by window.
  std::uint32_t trackMost_ = 0;
  std::uint32_t sumOfTrackMost_ = 0;
  std::uint64_t windowTicks_ = 1;
  std::vector<WindowSum> windowSums_;    // by window
  std::vector<std::int32_t> heldSteps_;  // notes held through whole windows, as steps
  Tally overVoices_;                     // where one track alone goes over, how often
  bool overInTrack_ = false;
  std::uint32_t mostInOneTrack_ = 0;
  int tracksWithNotes_ = 0;

  // The channels' timelines, from the replayed changes.
  std::array<std::vector<Segment>, kSlots> timelines_;
  std::array<ChannelNotes, kSlots> drumsOffTen_{};  // A5, a drum part off channel 10
  std::array<ChannelNotes, kSlots> melodicTen_{};   // A5, channel 10 made melodic
  std::array<Tally, 128> drumKeys_{};               // A6, by key
  std::array<std::vector<std::pair<Place, std::uint8_t>>, kSlots> programs_;  // for the words
};

struct ChannelState {
  std::uint8_t msb = 0, lsb = 0;
  bool drums = false;
  DrumCause cause = DrumCause::Default;
};

bool Checker::earlier(const Place& x, const Place& y) const {
  // A format 2 file's tracks are songs of their own, one after the other.
  if (format_ == 2 && x.track != y.track) return x.track < y.track;
  return Before(x, y);
}

GmCheck Checker::run() {
  format_ = file_.FileFormat();
  const int division = file_.TimeDivision();
  // A quarter note with a metrical division; with SMPTE, a frame's ticks.
  windowTicks_ = division & 0x8000 ? std::max(1, division & 0xFF) : std::max(1, division & 0x7FFF);
  const int tracks = file_.TrackCount();
  trackNotes_.resize(static_cast<std::size_t>(tracks));
  for (int track = 1; track <= tracks; ++track) walkTrack(track);

  replayChanges();
  judgeNotes();

  const TempoMap tempo(format_, division, std::move(tempoChanges_));
  GmCheck check;
  madeFor_ = madeFor();
  addFindings(check, tempo);
  check.madeFor = madeFor_;
  for (const GmFinding& finding : check.findings) {
    if (finding.severity == GmSeverity::Error) {
      check.verdict = GmVerdict::NeedsDevice;
    } else if (finding.severity == GmSeverity::Warning && check.verdict == GmVerdict::Clean) {
      check.verdict = GmVerdict::WithLosses;
    }
  }
  std::stable_sort(check.findings.begin(), check.findings.end(),
                   [](const GmFinding& x, const GmFinding& y) {
                     if (x.severity != y.severity) return x.severity > y.severity;
                     if (x.track != y.track) return x.track < y.track;
                     return x.message < y.message;
                   });
  return check;
}

// Notes held through windows from first up to next, as a step up and a
// step down.
void Checker::holdThrough(std::size_t first, std::size_t next, std::uint32_t sounding) {
  if (heldSteps_.size() <= next) heldSteps_.resize(std::max(next + 1, heldSteps_.size() * 2), 0);
  heldSteps_[first] += static_cast<std::int32_t>(sounding);
  heldSteps_[next] -= static_cast<std::int32_t>(sounding);
}

// One track's walk: each message as the decoder hands it over. The hot
// state is the walk's own (the stores into the checker's tables would
// otherwise make the compiler read the checker's members again after each).
struct Checker::Walk {
  static constexpr bool kTicks = true;

  Checker& checker;
  const int track;
  const std::uint8_t* const bytes;  // the file's
  KeyNotes* const keyNotes;
  const std::uint64_t windowTicks;
  int port = 0;
  std::uint32_t lastNoteMessage = 0;
  // Polyphony changes only at notes: the count is folded when a note comes
  // at a later tick than the last note.
  std::uint64_t foldedTick = 0;
  std::uint32_t sounding = 0;
  std::uint32_t windowMost = 0;
  std::uint32_t windowStartCount = 0;  // sounding once the window's first tick is in
  std::size_t window = 0;
  std::uint64_t windowEnd;
  WindowSum* sums;  // the checker's window sums, while they do not grow
  std::size_t sumsSize;

  Walk(Checker& c, int t)
      : checker(c),
        track(t),
        bytes(reinterpret_cast<const std::uint8_t*>(c.file_.FileBytes().data())),
        keyNotes(c.scratch_->keyNotes.data()),
        windowTicks(c.windowTicks_),
        windowEnd(c.windowTicks_),
        sums(c.windowSums_.data()),
        sumsSize(c.windowSums_.size()) {}

  Place place(EventPlace at) const { return {track, at.message, at.tick}; }

  // The notes sounding once every message at the tick before is in (a note
  // that ends where the next begins is one voice), into the window's most.
  [[gnu::always_inline]] void foldUntil(std::uint64_t noteTick) {
    if (noteTick == foldedTick) return;
    if (sounding > windowMost) windowMost = sounding;
    if (foldedTick == windowEnd - windowTicks) windowStartCount = sounding;
    if (sounding > kGmVoices || checker.overInTrack_) {
      checker.foldOver(track, lastNoteMessage, foldedTick, sounding);
    }
    foldedTick = noteTick;
    if (noteTick >= windowEnd) nextWindow(noteTick);
  }

  [[gnu::always_inline]] void nextWindow(std::uint64_t noteTick) {
    if (windowMost > 0) {
      if (windowMost > checker.trackMost_) checker.trackMost_ = windowMost;
      if (window < sumsSize) {
        sums[window].most += windowMost;
        sums[window].atStart += windowStartCount;
      } else {
        checker.addWindow(window, {windowMost, windowStartCount});
        sums = checker.windowSums_.data();
        sumsSize = checker.windowSums_.size();
      }
    }
    // In a sparse song nearly every note starts a window: the next one is
    // found without a division then.
    const std::uint64_t nextEnd = windowEnd + windowTicks;
    if (noteTick < nextEnd && window + 1 < kMostWindows - 1) {
      ++window;
      windowMost = noteTick == windowEnd ? 0 : sounding;
      windowStartCount = sounding;
      windowEnd = nextEnd;
      return;
    }
    const std::size_t next = std::min<std::size_t>(noteTick / windowTicks, kMostWindows - 1);
    if (sounding > 0 && next > window + 1) checker.holdThrough(window + 1, next, sounding);
    window = next;
    windowEnd = next + 1 < kMostWindows ? (next + 1) * windowTicks
                                        : std::numeric_limits<std::uint64_t>::max();
    // Notes that end at the window's very start do not sound in it.
    windowMost = noteTick == next * windowTicks ? 0 : sounding;
    windowStartCount = sounding;
  }

  void channel(std::size_t, std::uint8_t status, const std::uint8_t* data, EventPlace at) {
    const int slot = port * 16 + (status & 0x0F);
    const std::uint8_t first = data[0] & 0x7F;
    // Nearly every channel message of a large file is a note.
    if (status < 0xA0) {
      if (status >= 0x90 && (data[1] & 0x7F) != 0) {
        noteOn(slot, first, at);
        return;
      }
      foldUntil(at.tick);
      const std::size_t index = static_cast<std::size_t>(slot << 7 | first);
      if (keyNotes[index].sounding > 0) {
        --keyNotes[index].sounding;
        --sounding;
      }
      return;
    }
    switch (status >> 4) {
      case 0xA:
        checker.polyPressure_.add(place(at));
        break;
      case 0xB:
        // Most controllers in a file are GM Level 1's own: told apart here,
        // without a call.
        if (first < 64 ? (kGmControllersLow >> first) & 1
                       : (kGmControllersHigh >> (first - 64)) & 1)
          break;
        if (first == 0 || first == 32) {
          checker.changes_.push_back({place(at), first == 0 ? Kind::BankMsb : Kind::BankLsb,
                                      static_cast<std::uint8_t>(slot),
                                      static_cast<std::uint8_t>(data[1] & 0x7F), 0});
        } else {
          checker.controller(place(at), slot, first, data[1] & 0x7F);
        }
        break;
      case 0xC:
        checker.changes_.push_back(
            {place(at), Kind::Program, static_cast<std::uint8_t>(slot), first, 0});
        break;
      default:
        break;  // channel pressure and pitch bend are GM's own
    }
  }

  [[gnu::always_inline]] void noteOn(int slot, std::uint8_t key, EventPlace at) {
    foldUntil(at.tick);
    const std::size_t index = static_cast<std::size_t>(slot << 7 | key);
    KeyNotes& notes = keyNotes[index];
    if (notes.count++ == 0) {
      notes.firstMessage = at.message;
      notes.firstTick = at.tick;
      checker.touched_.push_back(static_cast<std::uint16_t>(index));
    }
    notes.lastMessage = at.message;
    notes.lastTick = at.tick;
    lastNoteMessage = at.message;
    ++notes.sounding;
    ++sounding;
  }

  void meta(std::size_t, std::uint8_t type, std::size_t dataAt, std::uint32_t length,
            EventPlace at) {
    const std::string_view data(reinterpret_cast<const char*>(bytes + dataAt), length);
    if (type == 0x51) {
      if (const auto micros = TempoOfEvent(data)) {
        checker.tempoChanges_.push_back({track, at.tick, *micros});
      }
    } else if (type == 0x21 && !data.empty()) {
      port = std::min(static_cast<unsigned char>(data[0]) & 0x7F, kPorts - 1);
    }
  }

  void sysEx(std::size_t, std::uint8_t status, std::size_t dataAt, std::uint32_t length,
             EventPlace at) {
    const std::string_view data(reinterpret_cast<const char*>(bytes + dataAt), length);
    if (status == kStatusSysEx) {
      checker.sysExBytes_.assign(1, static_cast<char>(0xF0));
      checker.sysExBytes_ += data;
      checker.sysEx(place(at), port, checker.sysExBytes_);
    } else {
      checker.escape(place(at), data);
    }
  }

  // The last window; notes the track never ends are not held past it.
  void finish() {
    if (sounding > windowMost) windowMost = sounding;
    if (foldedTick == windowEnd - windowTicks) windowStartCount = sounding;
    checker.foldOver(track, lastNoteMessage, foldedTick, sounding);
    checker.addWindow(window, {windowMost, windowStartCount});
  }
};

void Checker::addWindow(std::size_t window, WindowSum sum) {
  if (sum.most > trackMost_) trackMost_ = sum.most;
  if (sum.most == 0) return;
  if (windowSums_.size() <= window) {
    windowSums_.resize(std::max(window + 1, windowSums_.size() * 2 + 1024));
  }
  windowSums_[window].most += sum.most;
  windowSums_[window].atStart += sum.atStart;
}

void Checker::walkTrack(int track) {
  trackMost_ = 0;
  overInTrack_ = false;
  Walk walk(*this, track);
  try {
    file_.VisitTrack(track, walk);
  } catch (...) {
    scratch_->clean(touched_);
    throw;
  }
  walk.finish();
  endTrack(track);
}

// What the track's notes say beyond their groups. The groups are in the
// order of their first notes: the first is the track's first note, and the
// first group on a port is that port's first note. A port counts when notes
// play on it: one that carries only controllers puts no part on another's
// channels.
void Checker::endTrack(int track) {
  sumOfTrackMost_ += trackMost_;
  mostInOneTrack_ = std::max(mostInOneTrack_, trackMost_);
  if (touched_.empty()) return;
  const KeyNotes& firstGroup = scratch_->keyNotes[touched_.front()];
  const Place first{track, firstGroup.firstMessage, firstGroup.firstTick};
  if (!sawNote_ || earlier(first, firstNote_)) firstNote_ = first;
  sawNote_ = true;
  ++tracksWithNotes_;
  std::vector<TrackNotes>& notes = trackNotes_[static_cast<std::size_t>(track - 1)];
  notes.reserve(touched_.size());
  for (const std::uint16_t index : touched_) {
    const KeyNotes& group = scratch_->keyNotes[index];
    notes.push_back({index, group});
    const Place last{track, group.lastMessage, group.lastTick};
    if (earlier(lastNote_, last)) lastNote_ = last;
    const int port = index >> 11;
    portsUsed_ |= 1u << port;
    if (firstPort_ < 0) {
      firstPort_ = port;
    } else if (port != firstPort_ && secondPort_.count == 0) {
      secondPort_.add({track, group.firstMessage, group.firstTick});
    }
  }
  scratch_->clean(touched_);
}

std::string nrpnText(int msb, int lsb) {
  static constexpr std::array<std::pair<int, std::string_view>, 12> kPart = {{
      {0x08, "vibrato rate"},
      {0x09, "vibrato depth"},
      {0x0A, "vibrato delay"},
      {0x20, "filter cutoff"},
      {0x21, "filter resonance"},
      {0x30, "bass EQ gain"},
      {0x31, "treble EQ gain"},
      {0x34, "bass EQ frequency"},
      {0x35, "treble EQ frequency"},
      {0x63, "envelope attack"},
      {0x64, "envelope decay"},
      {0x66, "envelope release"},
  }};
  static constexpr std::array<std::pair<int, std::string_view>, 14> kDrum = {{
      {0x14, "drum filter cutoff"},
      {0x15, "drum filter resonance"},
      {0x16, "drum envelope attack"},
      {0x17, "drum envelope decay"},
      {0x18, "drum pitch"},
      {0x19, "drum fine pitch"},
      {0x1A, "drum level"},
      {0x1C, "drum pan"},
      {0x1D, "drum reverb send"},
      {0x1E, "drum chorus send"},
      {0x1F, "drum variation or delay send"},
      {0x30, "drum bass EQ gain"},
      {0x31, "drum treble EQ gain"},
      {0x34, "drum bass EQ frequency"},
  }};
  char number[16];
  if (msb == 0x01) {
    for (const auto& [lsbValue, name] : kPart) {
      if (lsbValue == lsb) {
        std::snprintf(number, sizeof number, "01 %02X", lsb);
        return "NRPN " + std::string(number) + " (" + std::string(name) + ")";
      }
    }
  }
  for (const auto& [msbValue, name] : kDrum) {
    if (msbValue == msb) {
      std::snprintf(number, sizeof number, "%02X rr", msb);
      return "NRPN " + std::string(number) + " (" + std::string(name) + " of a drum key)";
    }
  }
  std::snprintf(number, sizeof number, "%02X %02X", msb, lsb);
  return "NRPN " + std::string(number);
}

std::string rpnText(int number) {
  switch (number) {
    case 3:
      return "RPN 3 (tuning program)";
    case 4:
      return "RPN 4 (tuning bank)";
    case 5:
      return "RPN 5 (modulation depth range, GM2)";
    default:
      return "RPN " + std::to_string(number >> 7) + "/" + std::to_string(number & 0x7F);
  }
}

void Checker::controller(const Place& place, int slot, int number, int value) {
  switch (number) {
    case 101:
    case 100:
      selectionIsNrpn_[slot] = false;
      selectionMade_[slot] = true;
      (number == 101 ? selectedMsb_ : selectedLsb_)[slot] = static_cast<std::uint8_t>(value);
      return;
    case 99:
    case 98:
      selectionIsNrpn_[slot] = true;
      selectionMade_[slot] = true;
      (number == 99 ? selectedMsb_ : selectedLsb_)[slot] = static_cast<std::uint8_t>(value);
      return;
    case 38:
      return;  // counted with its Data Entry MSB
    case 6:
    case 96:
    case 97: {
      if (!selectionMade_[slot]) return;
      const int msb = selectedMsb_[slot];
      const int lsb = selectedLsb_[slot];
      if (msb == 0x7F && lsb == 0x7F) return;  // the null selection
      if (selectionIsNrpn_[slot]) {
        // A drum key's NRPN is one finding whatever the key.
        nrpns_[static_cast<std::uint32_t>(msb << 7 | (msb == 0x01 ? lsb : 0))].add(place);
      } else if ((msb << 7 | lsb) > 2) {
        rpns_[static_cast<std::uint32_t>(msb << 7 | lsb)].add(place);
      }
      return;
    }
    default:
      controllers_[static_cast<std::size_t>(number & 0x7F)].add(place);
      return;
  }
}

Mode resetMode(std::string_view gmClass, std::string_view name) {
  if (gmClass == "reset-gm") return Mode::Gm;
  if (gmClass == "reset-gm2") return Mode::Gm2;
  if (gmClass == "reset-gs") {
    return name.find("model ID 40") != std::string_view::npos ? Mode::Other : Mode::Gs;
  }
  if (gmClass == "reset-xg") return Mode::Xg;
  return Mode::Other;
}

// A SysEx group's words for device messages, by class.
std::string_view deviceGroupText(std::string_view gmClass) {
  if (gmClass == "gs-part") return "GS part settings";
  if (gmClass == "gs-drum") return "GS drum setup";
  if (gmClass == "gs-effect") return "GS effect settings";
  if (gmClass == "gs-global") return "GS system settings";
  if (gmClass == "gs-bank") return "GS tone selections by SysEx";
  if (gmClass == "xg-part") return "XG part settings";
  if (gmClass == "xg-drum") return "XG drum setup";
  if (gmClass == "xg-effect") return "XG effect settings";
  if (gmClass == "xg-global") return "XG system settings";
  if (gmClass == "xg-bank") return "XG voice selections by SysEx";
  return {};
}

void Checker::sysEx(const Place& place, int port, std::string_view bytes) {
  const bool first = !sawSysEx_;
  sawSysEx_ = true;
  const SysExName named = NameSysEx(bytes);
  const std::string_view gmClass = named.gmClass;
  const std::string_view family = named.family;
  const std::string_view rowName = named.rowName;

  // What the file was made for shows in the messages that set a device
  // up; a request, an identity or a display text (the table's harmless
  // rows) sets nothing.
  const bool setsUp = gmClass != "harmless";
  if (setsUp) {
    if (family.starts_with("Roland GS") || family.starts_with("Roland Sound Canvas"))
      ++evidence_.gs;
    if (rowName.starts_with("SC-88")) ++evidence_.sc88;
    if (family.starts_with("Yamaha XG") || family.starts_with("Yamaha MU")) ++evidence_.xg;
    if (family.find("MT-32") != std::string_view::npos) ++evidence_.mt32;
    if (family.find("Clavinova") != std::string_view::npos || family.starts_with("Yamaha style") ||
        family.starts_with("Yamaha PLG100-SG")) {
      ++evidence_.yamahaKeyboard;
    }
    if (gmClass == "reset-gm2" || gmClass == "gm2-only") ++evidence_.gm2;
  }

  // What a device drops or chokes on.
  const bool unterminated = static_cast<std::uint8_t>(bytes.back()) != 0xF7;
  if (named.checksum == ChecksumState::Bad) {
    findings_
        .at("A15 checksum " + std::string(rowName), GmSeverity::Warning, "A15",
            std::string(rowName) +
                ": its checksum is wrong, so devices drop the message and what it sets never "
                "happens")
        .tally.add(place);
  }
  if (family == "Malformed" || rowName.find("malformed") != std::string_view::npos) {
    findings_
        .at("A15 malformed " + std::string(rowName), GmSeverity::Warning, "A15",
            std::string(rowName) + ": a device may drop or misread it")
        .tally.add(place);
  } else if (rowName.find("equest") != std::string_view::npos) {
    findings_
        .at("A15 request " + std::string(rowName), GmSeverity::Warning, "A15",
            std::string(rowName) + ": a data request stored in the file; some devices hang on it")
        .tally.add(place);
  } else if (unterminated) {
    findings_
        .at("A15 unterminated", GmSeverity::Warning, "A15",
            "a SysEx without its closing F7: a device may take the next message as part of it")
        .tally.add(place);
  }

  if (gmClass.starts_with("reset-")) {
    Reset reset;
    reset.mode = resetMode(gmClass, rowName);
    reset.name = rowName;
    reset.place = place;
    reset.firstSysEx = first;
    changes_.push_back({place, Kind::Reset, 0, 0, static_cast<std::uint32_t>(resets_.size())});
    resets_.push_back(std::move(reset));
    return;
  }
  if (gmClass == "drum-channel") {
    // GS: F0 41 dev 42 12 40 1p 15 vv cs; XG: F0 43 1n 4C 08 pp 07 vv.
    const auto at = [&](std::size_t i) {
      return i < bytes.size() ? static_cast<std::uint8_t>(bytes[i]) : std::uint8_t{0};
    };
    if (at(1) == 0x41) {
      if (named.checksum == ChecksumState::Bad) return;  // the device drops it
      const int block = at(6) & 0x0F;
      const int channel = block == 0 ? kDrumChannel : block < 10 ? block - 1 : block;
      changes_.push_back({place, Kind::DrumPart, static_cast<std::uint8_t>(port * 16 + channel),
                          at(8), static_cast<std::uint32_t>(DrumCause::GsSysEx)});
    } else {
      changes_.push_back({place, Kind::DrumPart,
                          static_cast<std::uint8_t>(std::min<int>(at(5), kSlots - 1)), at(7),
                          static_cast<std::uint32_t>(DrumCause::XgSysEx)});
    }
    return;
  }
  if (gmClass == "ports") {
    portSelect_.add(place);
    return;
  }
  // Master Volume is a universal message GM devices should obey, and not
  // all of them do.
  const bool masterVolume = rowName == "Master Volume";
  if (gmClass == "gm2-only" || gmClass == "not-gm1" || masterVolume) {
    findings_
        .at("A14 " + std::string(rowName), GmSeverity::Warning, "A14",
            std::string(rowName) +
                (masterVolume ? ": not every GM device obeys it, so the song may play too loud "
                                "or too soft"
                              : ": beyond GM Level 1 (GM2 or later); a GM device ignores it"))
        .tally.add(place);
    return;
  }
  const std::string_view group = deviceGroupText(gmClass);
  if (!group.empty()) {
    findings_
        .at("A13 " + std::string(gmClass), GmSeverity::Warning, "A13",
            std::string(group) + ", such as " + named.name +
                ": a GM device ignores them, so parts, drums or effects sound different")
        .tally.add(place);
    return;
  }
  if (gmClass == "non-gm-device" || (gmClass.empty() && !named.manufacturer.empty())) {
    const std::string maker =
        named.manufacturer.empty() ? std::string(family) : std::string(named.manufacturer);
    findings_
        .at("A13 device " + maker, GmSeverity::Warning, "A13",
            "SysEx for " + maker + " devices, such as " + named.name + ": a GM device ignores them")
        .tally.add(place);
  }
}

void Checker::escape(const Place& place, std::string_view data) {
  std::string bytes(1, static_cast<char>(0xF7));
  bytes += data;
  if (NameSysEx(bytes).gmClass == "ports") {
    portSelect_.add(place);
    return;
  }
  findings_
      .at("A15 escape", GmSeverity::Warning, "A15",
          "SysEx sent in F7 packets (a message split in parts, or raw bytes): many players and "
          "devices drop them")
      .tally.add(place);
}

// On a GS device the bank LSB picks the instrument map (1 SC-55, 2 SC-88,
// 3 SC-88Pro, 4 SC-8820/8850), not a bank: with MSB 0 the program is the
// map's capital tone, the instrument a GM device plays as well.
bool isGsInstrumentMap(Mode mode, int lsb) { return mode == Mode::Gs && lsb >= 1 && lsb <= 4; }

// The changes in time order, into each channel's timeline, with what bank
// select and program changes mean on the way.
void Checker::replayChanges() {
  std::stable_sort(changes_.begin(), changes_.end(),
                   [this](const Change& x, const Change& y) { return earlier(x.place, y.place); });
  std::array<ChannelState, kSlots> states{};
  for (int slot = 0; slot < kSlots; ++slot) states[slot].drums = isDrumChannel(slot);
  // A channel's timeline is made at its first change: most never change.
  const auto mark = [&](int slot, const Place& place) {
    const ChannelState& state = states[slot];
    std::vector<Segment>& timeline = timelines_[slot];
    const Segment last = timeline.empty() ? defaultSegment(slot) : timeline.back();
    if (last.drums != state.drums || last.cause != state.cause) {
      if (timeline.empty()) timeline.push_back(last);
      timeline.push_back({place, state.drums, state.cause});
    }
  };
  // A bank is selected by the controllers but takes effect at the
  // channel's next program change: the selections are gathered by channel
  // and found only where a program change on a melodic part uses them.
  std::array<Tally, kSlots> bankSelects{};
  std::array<bool, kSlots> bankUsed{};
  Mode mode = Mode::None;
  for (const Change& change : changes_) {
    ChannelState& state = states[change.slot];
    switch (change.kind) {
      case Kind::Reset:
        mode = resets_[change.b].mode;
        for (int slot = 0; slot < kSlots; ++slot) {
          states[slot] = ChannelState{};
          states[slot].drums = isDrumChannel(slot);
          mark(slot, change.place);
          if (!programs_[slot].empty()) programs_[slot].emplace_back(change.place, 0);
        }
        break;
      case Kind::DrumPart:
        state.drums = change.a != 0;
        state.cause = change.a != 0 ? static_cast<DrumCause>(change.b) : DrumCause::Default;
        mark(change.slot, change.place);
        break;
      case Kind::BankMsb:
      case Kind::BankLsb:
        (change.kind == Kind::BankMsb ? state.msb : state.lsb) = change.a;
        if (change.a != 0 && !state.drums &&
            !(change.kind == Kind::BankLsb && isGsInstrumentMap(mode, change.a))) {
          bankSelects[change.slot].add(change.place);
        }
        break;
      case Kind::Program:
        applyProgram(change, mode, state);
        mark(change.slot, change.place);
        programs_[change.slot].emplace_back(change.place, change.a);
        if (!state.drums &&
            (state.msb != 0 || (state.lsb != 0 && !isGsInstrumentMap(mode, state.lsb)))) {
          bankUsed[change.slot] = true;
        }
        break;
    }
  }
  for (int slot = 0; slot < kSlots; ++slot) {
    if (!bankUsed[slot] || bankSelects[slot].count == 0) continue;
    findings_
        .at("A3 " + std::to_string(slot), GmSeverity::Error, "A3",
            channelText(slot) +
                " selects banks other than 0: a GM device ignores bank select and plays its one "
                "bank, and some GS devices go silent on a bank they lack")
        .tally.add(bankSelects[slot].first, bankSelects[slot].count);
  }
}

void Checker::applyProgram(const Change& change, Mode mode, ChannelState& state) {
  const int slot = change.slot;
  const int program = change.a;
  // Banks that make a part a drum part, in the systems that have them. A
  // file that sends no reset does not say which: MSB 127 is a drum kit on
  // XG and an MT-32 sound on GS, so it is taken for neither.
  const bool xgLike = mode == Mode::Xg || mode == Mode::None;
  if (mode == Mode::Xg && (state.msb == 127 || state.msb == 126)) {
    state.drums = true;
    state.cause = DrumCause::XgBank;
  } else if (mode == Mode::Gm2 && state.msb == 120) {
    state.drums = true;
    state.cause = DrumCause::Gm2Bank;
  } else if (state.cause == DrumCause::XgBank || state.cause == DrumCause::Gm2Bank) {
    state.drums = isDrumChannel(slot);
    state.cause = DrumCause::Default;
  }
  if (state.drums) {
    if (program == 0) return;
    const std::string_view kit = DrumKitName(program);
    const bool ownKeyMap = program == 48 || program == 56;
    std::string text = channelText(slot) + " selects drum kit " + std::to_string(program + 1);
    if (!kit.empty()) text += " (" + std::string(kit) + ")";
    text += ownKeyMap ? ": its keys are other sounds than GM's, so a GM device plays the wrong "
                        "drums"
                      : ": a GM device has one kit and plays it with the standard kit";
    findings_
        .at("A7 " + std::to_string(program), ownKeyMap ? GmSeverity::Error : GmSeverity::Warning,
            "A7", text)
        .tally.add(change.place);
    return;
  }
  if (state.msb == 0 && (state.lsb == 0 || isGsInstrumentMap(mode, state.lsb))) return;
  const std::string gmName(GmInstrumentName(program));
  std::string what;
  GmSeverity severity = GmSeverity::Warning;
  if (state.msb == 64 && xgLike) {
    what =
        "is an XG sound effect voice: a GM device plays " + gmName + " instead, an unrelated sound";
    severity = GmSeverity::Error;
  } else if ((state.msb == 127 || state.msb == 126) && mode == Mode::None) {
    what =
        "is a drum kit on XG devices and an MT-32 sound on GS ones (the file sends no reset "
        "to say which): a GM device plays " +
        gmName + " instead";
    severity = GmSeverity::Error;
  } else if (state.msb == 127 || state.msb == 126) {
    what = "is an MT-32 sound on a GS device: a GM device plays " + gmName + " instead";
    severity = GmSeverity::Error;
  } else {
    what = "is a variation of " + gmName + ": a GM device plays " + gmName + " itself";
  }
  findings_
      .at("A4 " + std::to_string(slot) + " " + std::to_string(state.msb) + " " +
              std::to_string(state.lsb) + " " + std::to_string(program),
          severity, "A4",
          channelText(slot) + ": bank " + std::to_string(state.msb) + "/" +
              std::to_string(state.lsb) + ", program " + std::to_string(program + 1) + " " + what)
      .tally.add(change.place);
}

std::uint8_t Checker::programAt(int slot, const Place& place) const {
  const auto& programs = programs_[slot];
  const auto after =
      std::upper_bound(programs.begin(), programs.end(), place,
                       [this](const Place& p, const std::pair<Place, std::uint8_t>& e) {
                         return earlier(p, e.first);
                       });
  return after == programs.begin() ? 0 : std::prev(after)->second;
}

void Checker::judgeNote(int slot, int key, const Segment& segment, const Place& first,
                        std::uint64_t count) {
  const bool drumChannel = isDrumChannel(slot);
  if (segment.drums && !drumChannel) {
    ChannelNotes& notes = drumsOffTen_[slot];
    if (notes.tally.count == 0 || earlier(first, notes.tally.first)) {
      notes.cause = segment.cause;
      notes.program = programAt(slot, first);
    }
    notes.tally.add(first, count);
  } else if (!segment.drums && drumChannel) {
    melodicTen_[slot].tally.add(first, count);
  } else if (segment.drums && (key < 35 || key > 81)) {
    drumKeys_[static_cast<std::size_t>(key)].add(first, count);
  }
}

// Each track's note groups against their channel's timeline: a group that
// no change falls inside is judged whole; the others by a second walk of
// their track.
void Checker::judgeNotes() {
  // By track, the slots whose notes are judged one by one.
  std::vector<std::vector<bool>> rewalk(trackNotes_.size());
  for (std::size_t t = 0; t < trackNotes_.size(); ++t) {
    for (const TrackNotes& group : trackNotes_[t]) {
      const int slot = group.slotKey >> 7;
      const int key = group.slotKey & 0x7F;
      const std::vector<Segment>& timeline = timelines_[slot];
      const int track = static_cast<int>(t) + 1;
      const Place first{track, group.notes.firstMessage, group.notes.firstTick};
      const Place last{track, group.notes.lastMessage, group.notes.lastTick};
      if (timeline.empty()) {
        judgeNote(slot, key, defaultSegment(slot), first, group.notes.count);
        continue;
      }
      const auto after =
          std::upper_bound(timeline.begin(), timeline.end(), first,
                           [this](const Place& p, const Segment& s) { return earlier(p, s.from); });
      const Segment& segment = *std::prev(after);
      if (after != timeline.end() && earlier(after->from, last)) {
        if (rewalk[t].empty()) rewalk[t].assign(kSlots, false);
        rewalk[t][slot] = true;
        continue;
      }
      judgeNote(slot, key, segment, first, group.notes.count);
    }
    trackNotes_[t] = {};
  }
  for (std::size_t t = 0; t < rewalk.size(); ++t) {
    if (!rewalk[t].empty()) rewalkTrack(static_cast<int>(t) + 1, rewalk[t]);
  }
}

// Each note of the slots asked for, judged against its channel's segment
// at its own time.
struct Checker::Rewalk {
  static constexpr bool kTicks = true;
  Checker& checker;
  const int track;
  const std::vector<bool>& slots;
  const std::uint8_t* bytes;
  int port = 0;
  std::array<std::size_t, kSlots> segment{};  // each slot's segment so far

  void channel(std::size_t, std::uint8_t status, const std::uint8_t* data, EventPlace at) {
    const int slot = port * 16 + (status & 0x0F);
    if ((status >> 4) != 0x9 || (data[1] & 0x7F) == 0 || !slots[static_cast<std::size_t>(slot)])
      return;
    const Place place{track, at.message, at.tick};
    const std::vector<Segment>& timeline = checker.timelines_[slot];
    std::size_t& s = segment[static_cast<std::size_t>(slot)];
    while (s + 1 < timeline.size() && checker.earlier(timeline[s + 1].from, place)) ++s;
    checker.judgeNote(slot, data[0] & 0x7F, timeline[s], place, 1);
  }
  void meta(std::size_t, std::uint8_t type, std::size_t dataAt, std::uint32_t length, EventPlace) {
    if (type == 0x21 && length > 0) port = std::min(bytes[dataAt] & 0x7F, kPorts - 1);
  }
  void sysEx(std::size_t, std::uint8_t, std::size_t, std::uint32_t, EventPlace) {}
};

void Checker::rewalkTrack(int track, const std::vector<bool>& slots) {
  Rewalk walk{*this, track, slots, reinterpret_cast<const std::uint8_t*>(file_.FileBytes().data())};
  file_.VisitTrack(track, walk);
}

std::string Checker::madeFor() const {
  for (const Reset& reset : resets_) {
    switch (reset.mode) {
      case Mode::Gs:
        return evidence_.sc88 > 0 ? "SC-88" : "GS";
      case Mode::Xg:
        return evidence_.yamahaKeyboard > 0 ? "Yamaha keyboard" : "XG";
      case Mode::Gm2:
        return "GM2";
      case Mode::Gm:
        // A GM System On followed by one device's messages: made for it.
        if (evidence_.gs > 0 && evidence_.gs >= evidence_.xg) return "GS";
        if (evidence_.xg > 0) return "XG";
        return "GM";
      case Mode::Other:
        if (reset.name.find("MT-32") != std::string::npos) return "MT-32";
        break;
      case Mode::None:
        break;
    }
  }
  if (evidence_.mt32 > 0) return "MT-32";
  if (evidence_.yamahaKeyboard > 0) return "Yamaha keyboard";
  if (evidence_.gs > 0 || evidence_.xg > 0) return evidence_.gs >= evidence_.xg ? "GS" : "XG";
  if (evidence_.gm2 > 0) return "GM2";
  return {};
}

void Checker::addFindings(GmCheck& check, const TempoMap& tempo) {
  // A finding about the whole file happens once, at no message.
  Tally wholeFile;
  wholeFile.count = 1;
  const auto finding = [&](GmSeverity severity, const char* rule, const std::string& text,
                           const Tally& tally) {
    GmFinding f;
    f.severity = severity;
    f.rule = rule;
    f.track = tally.first.track;
    f.message = static_cast<std::int32_t>(tally.first.message);
    f.micros = f.track > 0 ? tempo.micros(f.track, tally.first.tick) : 0;
    f.count = tally.count;
    f.text = text;
    check.findings.push_back(std::move(f));
  };

  // A1: what the file was made for, from its first reset.
  if (resets_.empty()) {
    finding(GmSeverity::Info, "A1",
            "no reset: the file sends neither GM System On nor another reset, so a device plays "
            "it in whatever state the song before left it",
            wholeFile);
  } else {
    // Each reset the file sends, in order, once.
    std::vector<std::string_view> names;
    for (const Reset& reset : resets_) {
      if (std::find(names.begin(), names.end(), reset.name) == names.end()) {
        names.push_back(reset.name);
      }
    }
    std::string text = "the file sets up the device with " + std::string(names.front());
    for (std::size_t i = 1; i < names.size(); ++i) text += ", then " + std::string(names[i]);
    if (!madeFor_.empty()) text += " (made for " + madeFor_ + ")";
    Tally first;
    first.add(resets_.front().place);
    finding(GmSeverity::Info, "A1", text, first);
  }
  // A2: resets other than GM's own, and resets that undo the copy's GM On.
  for (const Reset& reset : resets_) {
    if (reset.mode == Mode::Gm) continue;
    Tally tally;
    tally.add(reset.place);
    if (reset.firstSysEx) {
      finding(GmSeverity::Info, "A2",
              "the file starts with " + reset.name +
                  ", not GM System On: a GM device ignores it (\"Write new file?\" puts GM "
                  "System On in its place)",
              tally);
    } else if (!sawNote_ || earlier(lastNote_, reset.place)) {
      finding(GmSeverity::Info, "A2",
              "a later " + reset.name +
                  " after the last note: nothing you hear changes (a device keeps it for the "
                  "next song)",
              tally);
    } else {
      const std::string what = reset.mode == Mode::Other
                                   ? "a later " + reset.name + " resets the device again"
                                   : "a later " + reset.name + " switches the device to " +
                                         modeName(reset.mode) + " again";
      finding(GmSeverity::Warning, "A2",
              what +
                  ": it undoes a GM System On sent before it, such as the one \"Write new "
                  "file?\" puts first",
              tally);
    }
  }
  // A17: the first notes before the device is ready.
  if (sawNote_) {
    const Reset* last = nullptr;
    for (const Reset& reset : resets_) {
      if (earlier(reset.place, firstNote_)) last = &reset;
    }
    if (last != nullptr) {
      const std::int64_t gap = tempo.micros(firstNote_.track, firstNote_.tick) -
                               tempo.micros(last->place.track, last->place.tick);
      if (gap < kResetSettleMicros) {
        Tally tally;
        tally.add(firstNote_);
        finding(GmSeverity::Info, "A17",
                "the first notes come " + std::to_string(std::max<std::int64_t>(gap, 0) / 1000) +
                    " ms after " + last->name +
                    ": a device takes about 50 ms to reset and may lose them",
                tally);
      }
    }
  }
  // A5 and A6: what the notes of the channels are.
  for (int slot = 0; slot < kSlots; ++slot) {
    const ChannelNotes& drums = drumsOffTen_[slot];
    if (drums.tally.count > 0) {
      finding(GmSeverity::Error, "A5",
              channelText(slot) + " is a drum part (" + std::string(drumCauseText(drums.cause)) +
                  "): a GM device plays its notes as " +
                  std::string(GmInstrumentName(drums.program)),
              drums.tally);
    }
    if (melodicTen_[slot].tally.count > 0) {
      finding(GmSeverity::Error, "A5",
              channelText(slot) + " is made a melodic part: a GM device plays its notes as drums",
              melodicTen_[slot].tally);
    }
  }
  for (int key = 0; key < 128; ++key) {
    const Tally& tally = drumKeys_[static_cast<std::size_t>(key)];
    if (tally.count == 0) continue;
    const std::string_view extra = Gm2ExtraDrumName(key);
    finding(GmSeverity::Error, "A6",
            "drum key " + std::to_string(key) +
                (extra.empty() ? std::string(": no GM sound there (a sound of its own kit), so a "
                                             "GM device plays nothing or something else")
                               : " (" + std::string(extra) +
                                     ", GM2 and GS kits): GM Level 1 has no sound there, so a "
                                     "GM device plays nothing or something else"),
            tally);
  }
  // A8 and A9: parameter numbers.
  for (const auto& [number, tally] : nrpns_) {
    finding(GmSeverity::Warning, "A8",
            nrpnText(static_cast<int>(number >> 7), static_cast<int>(number & 0x7F)) +
                ": GM devices have no NRPNs, so this tone or drum edit is lost (and a device that "
                "tracks only RPNs may apply the value to the last RPN)",
            tally);
  }
  for (const auto& [number, tally] : rpns_) {
    finding(GmSeverity::Warning, "A9",
            rpnText(static_cast<int>(number)) +
                ": GM Level 1 has RPNs 0, 1 and 2 only; this setting is lost",
            tally);
  }
  // A10: controllers outside GM Level 1's set.
  for (int number = 0; number < 128; ++number) {
    const Tally& tally = controllers_[static_cast<std::size_t>(number)];
    if (tally.count == 0) continue;
    const std::string_view name = ControllerName(number);
    const std::string label = "controller " + std::to_string(number) +
                              (name.empty() ? std::string() : " (" + std::string(name) + ")");
    if (number == 91 || number == 93) {
      finding(GmSeverity::Info, "A10",
              label + ": not in GM Level 1, but most GM devices play it (GM2 has it)", tally);
    } else {
      finding(GmSeverity::Warning, "A10",
              label +
                  ": GM Level 1 has no such controller; its effect is lost or differs from "
                  "device to device",
              tally);
    }
  }
  if (polyPressure_.count > 0) {
    finding(GmSeverity::Warning, "A11",
            "polyphonic key pressure: not in GM Level 1; a GM device ignores it", polyPressure_);
  }
  // A12: more than one port's 16 channels.
  const int ports = std::popcount(portsUsed_);
  if (ports > 1) {
    finding(GmSeverity::Error, "A12",
            "the file plays on " + std::to_string(ports) + " ports (" + std::to_string(ports * 16) +
                " channels): a 16-channel GM device plays the parts of every port on one port's "
                "channels, where they collide",
            secondPort_);
  } else if (portSelect_.count > 0) {
    finding(GmSeverity::Warning, "A12",
            "port select messages: a GM device has one port and ignores them, so parts meant "
            "for other ports may collide",
            portSelect_);
  }
  // A16: more voices than GM Level 1 promises. Within a track the count is
  // exact. Across the tracks of a format 1 file it is counted at the first
  // tick of each window (a beat): a count of notes sounding together; the
  // most in a window, summed over the tracks, only bounds it.
  const bool acrossTracks = format_ == 1 && tracksWithNotes_ > 1;
  std::uint32_t counted = 0;
  std::uint32_t bound = 0;
  std::uint64_t runs = 0;
  std::optional<std::int64_t> firstOver;
  if (acrossTracks && sumOfTrackMost_ > kGmVoices) {
    std::int64_t held = 0;
    bool above = false;
    const std::size_t windows = std::max(windowSums_.size(), heldSteps_.size());
    for (std::size_t w = 0; w < windows; ++w) {
      if (w < heldSteps_.size()) held += heldSteps_[w];
      const WindowSum sum = w < windowSums_.size() ? windowSums_[w] : WindowSum{};
      const auto heldNow = static_cast<std::uint32_t>(std::max<std::int64_t>(held, 0));
      bound = std::max(bound, sum.most + heldNow);
      const std::uint32_t atStart = sum.atStart + heldNow;
      counted = std::max(counted, atStart);
      if (atStart > kGmVoices && !above && runs++ == 0) {
        firstOver = tempo.micros(1, static_cast<std::uint64_t>(w) * windowTicks_);
      }
      above = atStart > kGmVoices;
    }
  }
  if (mostInOneTrack_ > kGmVoices || counted > kGmVoices) {
    Tally over = overVoices_;
    over.count = std::max(over.count, runs);
    const bool inOneTrack = mostInOneTrack_ >= counted;
    finding(GmSeverity::Warning, "A16",
            (inOneTrack ? "up to " + std::to_string(mostInOneTrack_)
                        : "at least " + std::to_string(counted)) +
                " notes sound at once: a GM device must play only 24, so it cuts notes short",
            over);
    if (overVoices_.count == 0 && firstOver) {
      GmFinding& f = check.findings.back();
      f.track = 0;
      f.message = 0;
      f.micros = *firstOver;
      f.timeOnly = true;
    }
  } else if (bound > kGmVoices) {
    finding(GmSeverity::Info, "A16",
            "up to about " + std::to_string(std::min(bound, sumOfTrackMost_)) +
                " notes may sound at once across the tracks, more than the 24 a GM device must "
                "play",
            wholeFile);
  }
  for (const auto& [key, pending] : findings_.all()) {
    finding(pending.severity, pending.rule.c_str(), pending.text, pending.tally);
  }
}

}  // namespace

GmCheck CheckForGm(MidiFileComponent& file) {
  Checker checker(file);
  return checker.run();
}

GmCopyComparison CompareWithCopy(const GmCheck& original, const GmCheck& copy) {
  const auto same = [](const GmFinding& x, const GmFinding& y) {
    return x.rule == y.rule && x.text == y.text;
  };
  GmCopyComparison comparison;
  for (const GmFinding& finding : original.findings) {
    const bool kept = std::any_of(copy.findings.begin(), copy.findings.end(),
                                  [&](const GmFinding& f) { return same(f, finding); });
    if (!kept) comparison.fixed.push_back(finding);
  }
  for (const GmFinding& finding : copy.findings) {
    if (finding.severity != GmSeverity::Info) comparison.remaining.push_back(finding);
  }
  return comparison;
}

}  // namespace kelvaro
