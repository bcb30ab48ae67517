// The check reads the file once, track by track, as the report does. What
// depends on a single track (controllers, RPN and NRPN edits, SysEx, ports)
// is counted on the way. What depends on the order of messages across
// tracks (which channel is a drum part when a note plays, which bank a
// program change selects, how many notes sound at once) is kept as a short
// record per message that matters and replayed afterwards in time order,
// the tracks of a format 1 file merged by tick.
#include "gmcheck/gm_check.h"

#include <algorithm>
#include <array>
#include <bit>
#include <queue>
#include <string_view>

#include "gmcheck/check_tally.h"
#include "gmcheck/gm_names.h"
#include "midifile/midi_file_component.h"
#include "midifile/tempo_map.h"
#include "sysex/sysex_name.h"

namespace kelvaro {
namespace {

using gm_check::Findings;
using gm_check::PendingFinding;
using gm_check::Place;
using gm_check::Tally;

// Channels are told apart by port as well (FF 21): port p's channel c is
// slot p * 16 + c. Ports beyond the eighth share the eighth's slots.
constexpr int kPorts = 8;
constexpr int kSlots = kPorts * 16;
constexpr int kDrumChannel = 9;        // channel 10, counted from 0
constexpr std::size_t kGmVoices = 24;  // what a GM Level 1 device must play at once
constexpr std::int64_t kResetSettleMicros = 50000;

int channelNumber(int slot) { return slot % 16 + 1; }
std::string channelText(int slot) {
  const int port = slot / 16;
  std::string text = "channel " + std::to_string(channelNumber(slot));
  if (port > 0) text += " of port " + std::to_string(port + 1);
  return text;
}

// The system a reset sets.
enum class Mode : std::uint8_t { None, Gm, Gm2, Gs, Xg, Other };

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
  return {};
}

// A message the time-ordered replay needs, in 16 bytes: there can be one a
// note.
enum class Kind : std::uint8_t { Reset, DrumPart, BankMsb, BankLsb, Program, NoteOn, NoteOff };
struct Record {
  std::uint64_t tick;
  std::uint32_t message;
  Kind kind;
  std::uint8_t slot;
  std::uint8_t a;  // key, value, program, reset index (low byte)
  std::uint8_t b;  // velocity, drum cause, reset index (high byte)
};

struct Reset {
  Mode mode = Mode::None;
  std::string name;  // "GS Reset"
  Place place;
  bool firstSysEx = false;  // the message "Write new file?" replaces
};

// What the device families the file's SysEx belongs to say about its target.
struct Evidence {
  std::uint64_t gs = 0, sc88 = 0, xg = 0, mt32 = 0, yamahaKeyboard = 0, gm2 = 0;
};

// Each track's walk, then the replay.
class Checker {
 public:
  explicit Checker(MidiFileComponent& file) : file_(file) {}
  GmCheck run();

 private:
  void walkTrack(int track);
  void channelMessage(int track, std::uint32_t message, std::uint64_t tick, int port, int status,
                      std::string_view data, std::vector<Record>& records);
  void controller(const Place& place, int slot, int number, int value);
  void sysEx(const Place& place, int port, std::string_view bytes, std::vector<Record>& records);
  void escape(const Place& place, std::string_view bytes);
  void replay();
  void replayRecord(int track, const Record& record);
  void endTick();
  void addPending(GmCheck& check, const TempoMap& tempo);
  std::string madeFor() const;

  MidiFileComponent& file_;
  std::vector<std::vector<Record>> records_;  // one list a track
  std::vector<TempoChange> tempoChanges_;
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
  std::uint32_t portsUsed_ = 0;  // a bit a port with channel messages
  Tally secondPort_;             // the first channel message on another port than the first's
  Tally portSelect_;             // port select messages (F7 F5 pp)
  int firstPort_ = -1;

  // The replay's state, a slot each.
  struct Channel {
    std::uint8_t msb = 0, lsb = 0;
    int program = 0;
    bool drums = false;
    DrumCause drumCause = DrumCause::Default;
    std::array<std::uint8_t, 128> sounding{};
  };
  std::array<Channel, kSlots> channels_{};
  Mode mode_ = Mode::None;
  std::size_t sounding_ = 0;
  std::size_t mostSounding_ = 0;
  bool overVoices_ = false;
  Tally tooManyVoices_;
  Place lastNote_;
  std::optional<Place> pendingReset_;                // a reset no note has followed yet
  std::vector<std::pair<Place, Place>> quickNotes_;  // (reset, first note after it)
  int format_ = 1;
};

GmCheck Checker::run() {
  format_ = file_.FileFormat();
  const int tracks = file_.TrackCount();
  records_.resize(static_cast<std::size_t>(tracks));
  for (int track = 1; track <= tracks; ++track) walkTrack(track);

  const TempoMap tempo(format_, file_.TimeDivision(), std::move(tempoChanges_));
  for (int slot = 0; slot < kSlots; ++slot) channels_[slot].drums = slot % 16 == kDrumChannel;
  replay();
  records_.clear();

  GmCheck check;
  addPending(check, tempo);
  check.madeFor = madeFor();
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

void Checker::walkTrack(int track) {
  file_.CurrentTrack(track);
  const std::int32_t count = file_.MessageCount();
  std::vector<Record>& records = records_[static_cast<std::size_t>(track - 1)];
  std::uint64_t tick = 0;
  int port = 0;
  for (std::int32_t message = 1; message <= count; ++message) {
    file_.CurrentMessage(message);
    tick += file_.DeltaTime();
    const int status = file_.StatusByte();
    if (status < kStatusSysEx) {
      channelMessage(track, static_cast<std::uint32_t>(message), tick, port, status,
                     file_.ChannelData(), records);
      continue;
    }
    const Place place{track, static_cast<std::uint32_t>(message), tick};
    if (status == kStatusSysEx) {
      sysExBytes_.assign(1, static_cast<char>(0xF0));
      sysExBytes_ += file_.SysExData();
      sysEx(place, port, sysExBytes_, records);
    } else if (status == kStatusEscape) {
      escape(place, file_.EscapeData());
    } else if (status == kStatusMeta) {
      const int kind = file_.MetaKind();
      if (kind == 0x51) {
        if (const auto micros = TempoOfEvent(file_.MetaText())) {
          tempoChanges_.push_back({track, tick, *micros});
        }
      } else if (kind == 0x21 && !file_.MetaText().empty()) {
        port = std::min(static_cast<unsigned char>(file_.MetaText()[0]) & 0x7F, kPorts - 1);
      }
    }
  }
}

void Checker::channelMessage(int track, std::uint32_t message, std::uint64_t tick, int port,
                             int status, std::string_view data, std::vector<Record>& records) {
  const int slot = port * 16 + (status & 0x0F);
  if (firstPort_ < 0) firstPort_ = port;
  if (port != firstPort_ && secondPort_.count == 0) secondPort_.add({track, message, tick});
  portsUsed_ |= 1u << port;
  const auto byte = [&](std::size_t i) {
    return i < data.size() ? static_cast<std::uint8_t>(data[i]) : std::uint8_t{0};
  };
  const auto record = [&](Kind kind, std::uint8_t a, std::uint8_t b) {
    records.push_back({tick, message, kind, static_cast<std::uint8_t>(slot), a, b});
  };
  switch (status >> 4) {
    case 0x8:
      record(Kind::NoteOff, byte(0), 0);
      break;
    case 0x9:
      record(byte(1) == 0 ? Kind::NoteOff : Kind::NoteOn, byte(0), byte(1));
      break;
    case 0xA:
      polyPressure_.add({track, message, tick});
      break;
    case 0xB:
      if (byte(0) == 0) {
        record(Kind::BankMsb, byte(1), 0);
      } else if (byte(0) == 32) {
        record(Kind::BankLsb, byte(1), 0);
      } else {
        controller({track, message, tick}, slot, byte(0), byte(1));
      }
      break;
    case 0xC:
      record(Kind::Program, byte(0), 0);
      break;
    default:
      break;  // channel pressure and pitch bend are GM's own
  }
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

std::string rpnText(int msb, int lsb) {
  const int number = msb << 7 | lsb;
  switch (number) {
    case 3:
      return "RPN 3 (tuning program)";
    case 4:
      return "RPN 4 (tuning bank)";
    case 5:
      return "RPN 5 (modulation depth range, GM2)";
    default:
      return "RPN " + std::to_string(msb) + "/" + std::to_string(lsb);
  }
}

void Checker::controller(const Place& place, int slot, int number, int value) {
  switch (number) {
    case 1:
    case 7:
    case 10:
    case 11:
    case 64:
    case 121:
    case 123:
      return;  // GM Level 1's own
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
      if (msb == 0x7F && lsb == 0x7F) return;  // RPN null: nothing selected
      if (selectionIsNrpn_[slot]) {
        // A drum key's NRPN is one finding whatever the key.
        const bool perKey = msb != 0x01;
        const std::string key =
            "A8 " + std::to_string(msb) + " " + (perKey ? std::string("*") : std::to_string(lsb));
        findings_
            .at(key, GmSeverity::Warning, "A8",
                nrpnText(msb, lsb) +
                    ": GM devices have no NRPNs, so this tone or drum edit is lost (and a device "
                    "that tracks only RPNs may apply the value to the last RPN)")
            .tally.add(place);
      } else if ((msb << 7 | lsb) > 2) {
        findings_
            .at("A9 " + std::to_string(msb << 7 | lsb), GmSeverity::Warning, "A9",
                rpnText(msb, lsb) + ": GM Level 1 has RPNs 0, 1 and 2 only; this setting is lost")
            .tally.add(place);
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
  if (gmClass == "reset-gs")
    return name.find("model ID 40") != std::string_view::npos ? Mode::Other : Mode::Gs;
  if (gmClass == "reset-xg") return Mode::Xg;
  return Mode::Other;
}

// A SysEx group's words for A13, by class.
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

void Checker::sysEx(const Place& place, int port, std::string_view bytes,
                    std::vector<Record>& records) {
  const bool first = !sawSysEx_;
  sawSysEx_ = true;
  const SysExName named = NameSysEx(bytes);
  const std::string_view gmClass = named.gmClass;
  const std::string_view family = named.family;
  const std::string_view rowName = named.rowName;

  if (family.starts_with("Roland GS") || family.starts_with("Roland Sound Canvas")) ++evidence_.gs;
  if (rowName.starts_with("SC-88")) ++evidence_.sc88;
  if (family.starts_with("Yamaha XG") || family.starts_with("Yamaha MU")) ++evidence_.xg;
  if (family.find("MT-32") != std::string_view::npos) ++evidence_.mt32;
  if (family.find("Clavinova") != std::string_view::npos || family.starts_with("Yamaha style") ||
      family.starts_with("Yamaha PLG100-SG")) {
    ++evidence_.yamahaKeyboard;
  }
  if (gmClass == "reset-gm2" || gmClass == "gm2-only") ++evidence_.gm2;

  // A15: what a device drops or chokes on.
  const bool unterminated = static_cast<std::uint8_t>(bytes.back()) != 0xF7;
  if (named.checksum == ChecksumState::Bad) {
    findings_
        .at("A15 checksum " + std::string(rowName), GmSeverity::Warning, "A15",
            std::string(rowName) +
                " with a wrong checksum: devices drop the message, so what it sets never happens")
        .tally.add(place);
  }
  if (family == "Malformed" || rowName.find("malformed") != std::string_view::npos) {
    findings_
        .at("A15 malformed " + std::string(rowName), GmSeverity::Warning, "A15",
            std::string(rowName) + ": a device may drop or misread it")
        .tally.add(place);
  } else if (rowName.find("request") != std::string_view::npos ||
             rowName.find("Request") != std::string_view::npos) {
    findings_
        .at("A15 request", GmSeverity::Warning, "A15",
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
    const std::size_t index = resets_.size();
    resets_.push_back(std::move(reset));
    if (index <= 0xFFFF) {
      records.push_back({place.tick, place.message, Kind::Reset, 0,
                         static_cast<std::uint8_t>(index & 0xFF),
                         static_cast<std::uint8_t>(index >> 8)});
    }
    return;
  }
  if (gmClass == "drum-channel") {
    // GS: F0 41 dev 42 12 40 1p 15 vv; XG: F0 43 1n 4C 08 pp 07 vv.
    const auto at = [&](std::size_t i) {
      return i < bytes.size() ? static_cast<std::uint8_t>(bytes[i]) : std::uint8_t{0};
    };
    int slot = 0;
    std::uint8_t value = 0;
    DrumCause cause = DrumCause::GsSysEx;
    if (at(1) == 0x41) {
      if (named.checksum == ChecksumState::Bad) return;  // the device drops it
      const int block = at(6) & 0x0F;
      slot = port * 16 + (block == 0 ? kDrumChannel : block < 10 ? block - 1 : block);
      value = at(8);
    } else {
      const int part = at(5);
      slot = std::min(part, kSlots - 1);
      value = at(7);
      cause = DrumCause::XgSysEx;
    }
    records.push_back({place.tick, place.message, Kind::DrumPart, static_cast<std::uint8_t>(slot),
                       value, static_cast<std::uint8_t>(cause)});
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
  const SysExName named = NameSysEx(bytes);
  if (named.gmClass == "ports") {
    portSelect_.add(place);
    return;
  }
  findings_
      .at("A15 escape", GmSeverity::Warning, "A15",
          "SysEx sent in F7 packets (a message split in parts, or raw bytes): many players and "
          "devices drop them")
      .tally.add(place);
}

// The records of every track in time order: a format 1 file's tracks are
// merged by tick (at one tick, the lower track first, so that a first
// track's setup comes before the notes of the others); a format 2 file's
// tracks are songs of their own, one after the other.
void Checker::replay() {
  if (format_ == 2 || records_.size() <= 1) {
    for (std::size_t t = 0; t < records_.size(); ++t) {
      for (const Record& record : records_[t]) replayRecord(static_cast<int>(t) + 1, record);
      endTick();
      if (format_ == 2) {
        for (Channel& channel : channels_) channel.sounding.fill(0);
        sounding_ = 0;
      }
    }
    return;
  }
  using Head = std::pair<std::uint64_t, std::size_t>;  // tick, track index
  std::priority_queue<Head, std::vector<Head>, std::greater<>> heads;
  std::vector<std::size_t> next(records_.size(), 0);
  for (std::size_t t = 0; t < records_.size(); ++t) {
    if (!records_[t].empty()) heads.push({records_[t][0].tick, t});
  }
  while (!heads.empty()) {
    const auto [tick, t] = heads.top();
    heads.pop();
    // Every record of this track at this tick, then the next track's.
    const std::vector<Record>& records = records_[t];
    std::size_t& i = next[t];
    while (i < records.size() && records[i].tick == tick) {
      replayRecord(static_cast<int>(t) + 1, records[i]);
      ++i;
    }
    if (i < records.size()) heads.push({records[i].tick, t});
    if (heads.empty() || heads.top().first != tick) endTick();
  }
}

void Checker::endTick() {
  // Notes that end and start at one tick follow one another: they are
  // counted once all of the tick's messages are in.
  mostSounding_ = std::max(mostSounding_, sounding_);
  if (sounding_ > kGmVoices) {
    if (!overVoices_) tooManyVoices_.add(lastNote_);
    overVoices_ = true;
  } else {
    overVoices_ = false;
  }
}

void Checker::replayRecord(int track, const Record& record) {
  const Place place{track, record.message, record.tick};
  Channel& channel = channels_[record.slot];
  const int slot = record.slot;
  switch (record.kind) {
    case Kind::Reset: {
      const Reset& reset = resets_[static_cast<std::size_t>(record.a | record.b << 8)];
      mode_ = reset.mode;
      for (int s = 0; s < kSlots; ++s) {
        channels_[s].msb = channels_[s].lsb = 0;
        channels_[s].program = 0;
        channels_[s].drums = s % 16 == kDrumChannel;
        channels_[s].drumCause = DrumCause::Default;
      }
      pendingReset_ = place;
      return;
    }
    case Kind::DrumPart:
      channel.drums = record.a != 0;
      channel.drumCause = static_cast<DrumCause>(record.b);
      return;
    case Kind::BankMsb:
    case Kind::BankLsb: {
      (record.kind == Kind::BankMsb ? channel.msb : channel.lsb) = record.a;
      if (record.a != 0 && !channel.drums) {
        findings_
            .at("A3 " + std::to_string(slot), GmSeverity::Error, "A3",
                channelText(slot) +
                    " selects banks other than 0: a GM device ignores bank select and plays its "
                    "one bank, and some GS devices go silent on a bank they lack")
            .tally.add(place);
      }
      return;
    }
    case Kind::Program: {
      channel.program = record.a;
      // Banks that make a part a drum part, in the systems that have them.
      const bool xgLike = mode_ == Mode::Xg || mode_ == Mode::None;
      if (xgLike && (channel.msb == 127 || channel.msb == 126)) {
        channel.drums = true;
        channel.drumCause = DrumCause::XgBank;
      } else if (mode_ == Mode::Gm2 && channel.msb == 120) {
        channel.drums = true;
        channel.drumCause = DrumCause::Gm2Bank;
      } else if ((channel.drumCause == DrumCause::XgBank && xgLike) ||
                 (channel.drumCause == DrumCause::Gm2Bank && mode_ == Mode::Gm2)) {
        channel.drums = slot % 16 == kDrumChannel;
        channel.drumCause = DrumCause::Default;
      }
      if (channel.drums) {
        if (record.a != 0) {
          const std::string_view kit = DrumKitName(record.a);
          const bool ownKeyMap = record.a == 48 || record.a == 56;
          std::string text =
              channelText(slot) + " selects drum kit " + std::to_string(record.a + 1);
          if (!kit.empty()) text += " (" + std::string(kit) + ")";
          text += ownKeyMap ? ": its keys are other sounds than GM's, so a GM device plays the "
                              "wrong drums"
                            : ": a GM device has one kit and plays it with the standard kit";
          findings_
              .at("A7 " + std::to_string(record.a),
                  ownKeyMap ? GmSeverity::Error : GmSeverity::Warning, "A7", text)
              .tally.add(place);
        }
        return;
      }
      if (channel.msb == 0 && channel.lsb == 0) return;
      const std::string gmName(GmInstrumentName(record.a));
      std::string what;
      GmSeverity severity = GmSeverity::Warning;
      if (channel.msb == 64 && xgLike) {
        what = "is an XG sound effect voice: a GM device plays " + gmName +
               " instead, an unrelated sound";
        severity = GmSeverity::Error;
      } else if (channel.msb == 127 || channel.msb == 126) {
        what = "is an MT-32 sound on a GS device: a GM device plays " + gmName + " instead";
        severity = GmSeverity::Error;
      } else {
        what = "is a variation of " + gmName + ": a GM device plays " + gmName + " itself";
      }
      findings_
          .at("A4 " + std::to_string(slot) + " " + std::to_string(channel.msb) + " " +
                  std::to_string(channel.lsb) + " " + std::to_string(record.a),
              severity, "A4",
              channelText(slot) + ": bank " + std::to_string(channel.msb) + "/" +
                  std::to_string(channel.lsb) + ", program " + std::to_string(record.a + 1) + " " +
                  what)
          .tally.add(place);
      return;
    }
    case Kind::NoteOn: {
      lastNote_ = place;
      if (channel.sounding[record.a] < 255) ++channel.sounding[record.a];
      ++sounding_;
      if (pendingReset_) {
        quickNotes_.emplace_back(*pendingReset_, place);
        pendingReset_.reset();
      }
      const bool drumChannel = slot % 16 == kDrumChannel;
      if (channel.drums && !drumChannel) {
        findings_
            .at("A5 " + std::to_string(slot), GmSeverity::Error, "A5",
                channelText(slot) + " is a drum part (" +
                    std::string(drumCauseText(channel.drumCause)) +
                    "): a GM device plays its notes as " +
                    std::string(GmInstrumentName(channel.program)))
            .tally.add(place);
      } else if (!channel.drums && drumChannel) {
        findings_
            .at("A5 " + std::to_string(slot), GmSeverity::Error, "A5",
                channelText(slot) + " is made a melodic part: a GM device plays its notes as drums")
            .tally.add(place);
      } else if (channel.drums && (record.a < 35 || record.a > 81)) {
        const std::string_view extra = Gm2ExtraDrumName(record.a);
        const std::string text =
            "drum key " + std::to_string(record.a) +
            (extra.empty() ? std::string(": no GM sound there (a sound of its own kit), so a GM "
                                         "device plays nothing or something else")
                           : " (" + std::string(extra) +
                                 ", GM2 and GS kits): GM Level 1 has no sound there, so a GM "
                                 "device plays nothing or something else");
        findings_.at("A6 " + std::to_string(record.a), GmSeverity::Error, "A6", text)
            .tally.add(place);
      }
      return;
    }
    case Kind::NoteOff:
      if (channel.sounding[record.a] > 0) {
        --channel.sounding[record.a];
        --sounding_;
      }
      return;
  }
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

void Checker::addPending(GmCheck& check, const TempoMap& tempo) {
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
            Tally{});
  } else {
    Tally first;
    first.add(resets_.front().place);
    finding(GmSeverity::Info, "A1",
            "the file sets up the device with " + resets_.front().name + " (" +
                modeName(resets_.front().mode) + ")",
            first);
  }
  // A2: resets other than GM's own, and resets that undo the copy's GM On.
  for (std::size_t i = 0; i < resets_.size(); ++i) {
    const Reset& reset = resets_[i];
    Tally tally;
    tally.add(reset.place);
    if (reset.firstSysEx && reset.mode != Mode::Gm) {
      finding(GmSeverity::Info, "A2",
              "the file starts with " + reset.name +
                  ", not GM System On: a GM device ignores it (\"Write new file?\" puts GM "
                  "System On in its place)",
              tally);
    } else if (!reset.firstSysEx && reset.mode != Mode::Gm) {
      finding(GmSeverity::Warning, "A2",
              "a later " + reset.name + " switches the device to " + modeName(reset.mode) +
                  " again: it undoes a GM System On sent before it, such as the one \"Write new "
                  "file?\" puts first",
              tally);
    }
  }
  // A17: notes that come before the device is ready.
  for (const auto& [reset, note] : quickNotes_) {
    const std::int64_t gap =
        tempo.micros(note.track, note.tick) - tempo.micros(reset.track, reset.tick);
    if (gap < kResetSettleMicros) {
      Tally tally;
      tally.add(note);
      finding(GmSeverity::Info, "A17",
              "the first notes come " + std::to_string(std::max<std::int64_t>(gap, 0) / 1000) +
                  " ms after a reset: a device takes about 50 ms to reset and may lose them",
              tally);
    }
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
                  ": GM Level 1 has no such controller; its "
                  "effect is lost or differs from device to device",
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
  // A16: more voices than GM Level 1 promises.
  if (tooManyVoices_.count > 0) {
    finding(GmSeverity::Warning, "A16",
            "up to " + std::to_string(mostSounding_) +
                " notes sound at once: a GM device must play only 24, so it cuts notes short",
            tooManyVoices_);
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
