/*
 * Writes a deterministic format-1 Standard MIDI File from GeneratorOptions. generateSmf works out
 * an event budget for a tempo track and for each instrument track, with the instrument tracks
 * weighted unequally. It then writes the header and builds the tracks one after another. Each
 * track is encoded by a TrackWriter that drops repeated channel status bytes. One Rng feeds every
 * random choice in a fixed order, so the same options give the same bytes, and reordering any call
 * changes the output for a seed.
 */
#include "bench/generator/smf_generator.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace kelvaro_bench {
namespace {

// xorshift64*: small, fast, and the same sequence on every compiler (the
// standard distributions are not).
class Rng {
 public:
  // The seed is scrambled into the state. A state of 0 is replaced because xorshift would stay at
  // 0 forever.
  explicit Rng(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {
    if (state_ == 0) state_ = 1;
  }
  std::uint64_t next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1Dull;
  }
  // Takes the top 53 bits modulo n. n must be positive, and callers check that, as instrumentTrack
  // does for free.
  std::uint32_t below(std::uint64_t n) { return static_cast<std::uint32_t>((next() >> 11) % n); }
  bool percent(unsigned p) { return below(100) < p; }
  template <class T, std::size_t N>
  const T& pick(const std::array<T, N>& items) {
    return items[below(N)];
  }

 private:
  std::uint64_t state_;
};

std::string byteString(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

// Event bytes of one track, with running status for channel events the way
// most sequencers write them: a status byte is left out when it repeats the
// previous channel status; after a meta or SysEx event it is written again.
class TrackWriter {
 public:
  // Pass data2 = -1 for two-byte messages such as program change. For example, two 0x90 events in
  // a row write 0x90 only once. Each call counts one event.
  void channel(std::uint32_t delta, int status, int data1, int data2 = -1) {
    deltaTime(delta);
    if (status != lastStatus_) body_.push_back(static_cast<char>(status));
    lastStatus_ = status;
    body_.push_back(static_cast<char>(data1));
    if (data2 >= 0) body_.push_back(static_cast<char>(data2));
    ++events_;
  }
  void meta(std::uint32_t delta, int type, std::string_view data) {
    deltaTime(delta);
    body_.push_back(static_cast<char>(0xFF));
    body_.push_back(static_cast<char>(type));
    withLength(data);
  }
  void sysex(std::uint32_t delta, std::string_view data) {
    deltaTime(delta);
    body_.push_back(static_cast<char>(0xF0));
    withLength(data);
  }
  void endOfTrack() { meta(0, 0x2F, {}); }

  std::uint64_t events() const { return events_; }
  const std::string& body() const { return body_; }

 private:
  void deltaTime(std::uint32_t value) { vlq(value); }
  // lastStatus_ = 0 can never equal a status byte, since status bytes are 0x80 or above, so the
  // next channel event writes its status again. Meta and SysEx events are both counted here.
  void withLength(std::string_view data) {
    vlq(static_cast<std::uint32_t>(data.size()));
    body_.append(data);
    lastStatus_ = 0;
    ++events_;
  }
  // Groups of 7 bits are collected lowest first and written highest first, with the continuation
  // bit set on all but the last byte. For example, 200 becomes 0x81 0x48.
  void vlq(std::uint32_t value) {
    char out[4];
    int n = 0;
    out[n++] = static_cast<char>(value & 0x7F);
    while ((value >>= 7) && n < 4) out[n++] = static_cast<char>(0x80 | (value & 0x7F));
    while (n) body_.push_back(out[--n]);
  }

  std::string body_;
  int lastStatus_ = 0;
  std::uint64_t events_ = 0;
};

const std::string kGmSystemOn = byteString({0x7E, 0x7F, 0x09, 0x01, 0xF7});
const std::string kGsReset =
    byteString({0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7});
const std::string kXgSystemOn = byteString({0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7});

// A SysEx body as synthesisers receive them: mostly short parameter changes
// with a Roland checksum, some Yamaha and universal messages, a rare bulk dump.
std::string randomSysEx(Rng& rng) {
  // kind 0–54 gives Roland (55%), and of these 0–4 are long, with 3–122 data bytes against 3–14
  // otherwise. 55–79 gives XG (25%), 80–94 master volume (15%), and 95–99 a bulk dump (5%).
  unsigned kind = rng.below(100);
  if (kind < 55) {  // Roland DT1: address, data, checksum
    std::string out = byteString({0x41, 0x10, 0x42, 0x12});
    std::uint32_t size = 3 + rng.below(kind < 5 ? 120 : 12);
    int sum = 0;
    for (std::uint32_t i = 0; i < size; ++i) {
      int b = static_cast<int>(rng.below(128));
      sum += b;
      out.push_back(static_cast<char>(b));
    }
    // The checksum makes the random bytes plus the checksum sum to a multiple of 128. For a sum of
    // 300: 300 % 128 = 44, the checksum is 84, and 384 = 3·128. The outer % 128 turns 128 into 0.
    out.push_back(static_cast<char>((128 - sum % 128) % 128));
    out.push_back(static_cast<char>(0xF7));
    return out;
  }
  if (kind < 80) {  // Yamaha XG parameter change
    return byteString({0x43, 0x10, 0x4C, static_cast<int>(rng.below(8)),
                       static_cast<int>(rng.below(128)), static_cast<int>(rng.below(128)),
                       static_cast<int>(rng.below(128)), 0xF7});
  }
  if (kind < 95) {  // universal real-time: master volume
    return byteString({0x7F, 0x7F, 0x04, 0x01, static_cast<int>(rng.below(128)),
                       static_cast<int>(rng.below(128)), 0xF7});
  }
  std::string dump = byteString({0x7E, 0x00, 0x01});  // sample dump header and data
  std::uint32_t size = 100 + rng.below(300);
  for (std::uint32_t i = 0; i < size; ++i) dump.push_back(static_cast<char>(rng.below(128)));
  dump.push_back(static_cast<char>(0xF7));
  return dump;
}

// Indexed by channel, one name for each of the 16 channels. Two names hold bytes above 0x7F.
constexpr std::array<std::string_view, 16> kInstruments = {"Piano",
                                                           "Strings",
                                                           "Bass",
                                                           "Organ",
                                                           "Guitar",
                                                           "Brass",
                                                           "Choir",
                                                           "Lead Synth",
                                                           "Pad",
                                                           "Drums",
                                                           "Flute",
                                                           "Harp",
                                                           "Guitare \xC3\xA9lectrique",
                                                           "Viol\xEDn",
                                                           "Marimba",
                                                           "Percussion"};

constexpr std::array<std::string_view, 24> kSyllables = {
    "Hel",    "lo ",  "dar",   "ling ", "in ",    "the ", "morn", "ing ",
    "light ", "we ",  "sing ", "a ",    "song ",  "of ",  "sum",  "mer ",
    "rain ",  "and ", "sil",   "ver ",  "skies ", "for",  "ev",   "er "};

constexpr std::array<std::string_view, 6> kMarkers = {"Intro",   "Verse 1", "Chorus",
                                                      "Verse 2", "Bridge",  "Outro"};

// A 24-bit big-endian value. For example, 500000 = 0x07A120 gives 07 A1 20.
std::string tempoBytes(std::uint32_t usPerQuarter) {
  return byteString({static_cast<int>(usPerQuarter >> 16 & 0xFF),
                     static_cast<int>(usPerQuarter >> 8 & 0xFF),
                     static_cast<int>(usPerQuarter & 0xFF)});
}

// Five fixed meta events plus End of Track make the six events of kTempoMinimum. The loop stops at
// budget − 1, so the track has exactly budget events. Markers fall on multiples of 1920 ticks, and
// tempos range from 400000 to 599999 µs a quarter.
TrackWriter tempoTrack(Rng& rng, std::uint64_t budget) {
  TrackWriter t;
  t.meta(0, 0x03, "Generated Song");
  t.meta(0, 0x02, "(c) Kelvaro benchmark data");
  t.meta(0, 0x58, byteString({4, 2, 24, 8}));
  t.meta(0, 0x59, byteString({0, 0}));
  t.meta(0, 0x51, tempoBytes(500000));
  while (t.events() + 1 < budget) {
    if (rng.percent(20)) {
      t.meta(1920 * (1 + rng.below(8)), 0x06, rng.pick(kMarkers));
    } else {
      t.meta(480 * (1 + rng.below(16)), 0x51, tempoBytes(400000 + rng.below(200000)));
    }
  }
  t.endOfTrack();
  return t;
}

struct InstrumentPlan {
  int number;  // 2 for the first instrument track
  // Every event of the track, End of Track included.
  std::uint64_t budget;
  std::uint64_t sysex;
  std::uint64_t lyrics;  // events asked for on top of the usual few
};

// Lyrics arrive as lyric events with CR ending a line, and in karaoke style
// as text events with "/" and "\" starting lines and paragraphs.
void lyric(TrackWriter& t, Rng& rng, std::uint32_t delta, unsigned& syllable) {
  std::string_view s = kSyllables[syllable++ % kSyllables.size()];
  bool lineEnd = syllable % 7 == 0;
  if (rng.percent(50)) {
    t.meta(delta, 0x05, lineEnd ? std::string(s) + "\r" : std::string(s));
  } else {
    t.meta(delta, 0x01, (lineEnd ? (syllable % 28 == 0 ? "\\" : "/") : "") + std::string(s));
  }
}

// Tracks past the 16th reuse the channels and add a suffix: index 17 gives channel 1, "Strings 2".
// One track in three (index % 3 == 2) ends its notes with 0x80 instead of a note-on with velocity
// 0. The resets in the first track use up its SysEx budget first, at most three of them.
TrackWriter instrumentTrack(Rng& rng, const InstrumentPlan& plan) {
  TrackWriter t;
  int index = plan.number - 2;
  int channel = index % 16;
  std::string name(kInstruments[static_cast<std::size_t>(channel)]);  // channel 10 is drums
  if (index >= 16) name += " " + std::to_string(index / 16 + 1);
  bool noteOffAs80 = index % 3 == 2;
  bool first = plan.number == 2;
  std::uint64_t sysexLeft = plan.sysex;
  std::uint64_t lyricsLeft = plan.lyrics;

  t.meta(0, 0x03, name);
  if (first) {
    t.meta(0, 0x21, byteString({0}));  // MIDI port 0
    t.meta(0, 0x01, "@KMIDI KARAOKE FILE");
    const std::string* resets[] = {&kGmSystemOn, &kGsReset, &kXgSystemOn};
    for (const std::string* reset : resets) {
      if (sysexLeft == 0) break;
      t.sysex(0, *reset);
      --sysexLeft;
    }
  }
  t.meta(0, 0x04, name);
  t.channel(0, 0xC0 | channel, static_cast<int>(rng.below(128)));
  t.channel(0, 0xB0 | channel, 7, 100);
  t.channel(0, 0xB0 | channel, 10, static_cast<int>(rng.below(128)));

  std::vector<int> active;  // sounding keys, oldest first
  std::size_t polyphony = 1 + rng.below(6);
  unsigned syllable = 0;
  for (;;) {
    // left is the number of events still allowed before End of Track.
    std::uint64_t left = plan.budget - t.events() - 1;  // End of Track still to come
    if (left == 0) break;
    // free leaves out one event for the note-off of each sounding key.
    std::uint64_t free = left - active.size();
    // The oldest key is released when nothing is free, when polyphony is reached, or when only one
    // event is free while notes sound. This way every note-on gets its note-off before End of
    // Track.
    if (free == 0 || (active.size() >= polyphony) || (free < 2 && !active.empty())) {
      int key = active.front();
      active.erase(active.begin());
      std::uint32_t delta = rng.percent(40) ? 0 : 60u * (1 + rng.below(8));
      if (noteOffAs80) {
        t.channel(delta, 0x80 | channel, key, 64);
      } else {
        t.channel(delta, 0x90 | channel, key, 0);
      }
      continue;
    }
    // The chance of a SysEx is sysexLeft/free, which spreads them over the track. Once free falls
    // to sysexLeft, the test always holds.
    if (sysexLeft && rng.below(free) < sysexLeft) {
      t.sysex(rng.below(60), randomSysEx(rng));
      --sysexLeft;
      continue;
    }
    if (lyricsLeft && rng.below(free) < lyricsLeft) {
      lyric(t, rng, rng.below(240), syllable);
      --lyricsLeft;
      continue;
    }
    // Per mille: the first track draws a lyric on 0–39. Control changes take 40–79, or 0–79 on the
    // other tracks. Pitch bend takes 80–99 and program change 100. The rest is note-ons, with a
    // mod-wheel change as filler when there is no room for a note.
    unsigned roll = rng.below(1000);
    if (first && roll < 40) {
      lyric(t, rng, rng.below(240), syllable);
    } else if (roll < 80) {
      t.channel(rng.below(30), 0xB0 | channel, rng.pick(std::array<int, 5>{1, 7, 11, 64, 91}),
                static_cast<int>(rng.below(128)));
    } else if (roll < 100) {
      t.channel(rng.below(10), 0xE0 | channel, static_cast<int>(rng.below(128)),
                static_cast<int>(rng.below(128)));
    } else if (roll < 101) {
      t.channel(0, 0xC0 | channel, static_cast<int>(rng.below(128)));
    } else if (free >= sysexLeft + lyricsLeft + 2) {  // room for the note-off and what is due
      int key = 36 + static_cast<int>(rng.below(60));
      std::uint32_t delta = rng.percent(50) ? 0 : 120u * (1 + rng.below(4));
      t.channel(delta, 0x90 | channel, key, 40 + static_cast<int>(rng.below(88)));
      active.push_back(key);
    } else {
      t.channel(rng.below(30), 0xB0 | channel, 1, static_cast<int>(rng.below(128)));
    }
  }
  t.endOfTrack();
  return t;
}

// Big-endian, as SMF chunk lengths are stored.
void put32(std::ostream& out, std::uint32_t v) {
  char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
               static_cast<char>(v)};
  out.write(b, 4);
}

void putChunk(std::ostream& out, std::string_view type, std::string_view body) {
  out.write(type.data(), 4);
  put32(out, static_cast<std::uint32_t>(body.size()));
  out.write(body.data(), static_cast<std::streamsize>(body.size()));
}

}  // namespace

// For example, 20 tracks, 20 SysEx and 0 lyrics give minimum = 6 + 19·6 + 2 + 20 = 142. Any
// smaller events request is raised to it.
GeneratedFacts generateSmf(const GeneratorOptions& options, std::ostream& out) {
  Rng rng(options.seed);
  int tracks = std::clamp(options.tracks, 2, 65535);
  auto instrumentTracks = static_cast<std::uint64_t>(tracks - 1);
  // Fixed events: the tempo track's six, each instrument track's six, and
  // the first instrument track's port and karaoke tag.
  constexpr std::uint64_t kTempoMinimum = 6, kInstrumentFixed = 6, kFirstExtra = 2;
  std::uint64_t minimum = kTempoMinimum + instrumentTracks * kInstrumentFixed + kFirstExtra +
                          options.sysex + options.lyrics;
  std::uint64_t events = std::max(options.events, minimum);

  // events / 1000, kept between 6 and 2000. 30000 events give 30. The min with events − (minimum −
  // 6) keeps room for every instrument track's fixed events.
  std::uint64_t tempoBudget = std::clamp<std::uint64_t>(events / 1000, kTempoMinimum, 2000);
  tempoBudget = std::min(tempoBudget, events - (minimum - kTempoMinimum));

  // Instrument tracks get unequal shares, as real songs have busy and quiet parts.
  std::vector<std::uint64_t> weights(instrumentTracks);
  std::uint64_t weightSum = 0;
  // Weights run from 50 to 149.
  for (auto& w : weights) weightSum += w = 50 + rng.below(100);
  std::uint64_t freeEvents = events - tempoBudget - (minimum - kTempoMinimum);
  std::vector<InstrumentPlan> plans;
  std::uint64_t givenEvents = 0, givenSysex = 0;
  for (std::uint64_t i = 0; i < instrumentTracks; ++i) {
    bool last = i + 1 == instrumentTracks;
    // Each share is rounded down, and the last track takes what is left, so the shares add up to
    // exactly freeEvents and options.sysex.
    std::uint64_t extra =
        last ? freeEvents - givenEvents
             : static_cast<std::uint64_t>(static_cast<double>(freeEvents) * weights[i] / weightSum);
    std::uint64_t sysex = last ? options.sysex - givenSysex
                               : static_cast<std::uint64_t>(static_cast<double>(options.sysex) *
                                                            weights[i] / weightSum);
    givenEvents += extra;
    givenSysex += sysex;
    std::uint64_t lyrics = i == 0 ? options.lyrics : 0;
    std::uint64_t budget = kInstrumentFixed + (i == 0 ? kFirstExtra : 0) + sysex + lyrics + extra;
    plans.push_back({static_cast<int>(i + 2), budget, sysex, lyrics});
  }

  out.write("MThd", 4);
  put32(out, 6);
  char header[6] = {0,
                    1,
                    static_cast<char>(tracks >> 8),
                    static_cast<char>(tracks & 0xFF),
                    0x01,
                    static_cast<char>(0xE0)};  // format 1, 480 ticks a quarter
  out.write(header, 6);
  GeneratedFacts facts;
  // 8 bytes of MThd type and length, plus the 6 header bytes.
  facts.bytes = 14;
  auto emit = [&](const TrackWriter& t) {
    putChunk(out, "MTrk", t.body());
    facts.events += t.events();
    facts.largestTrackEvents = std::max(facts.largestTrackEvents, t.events());
    // Each chunk adds its 8-byte type and length to its body.
    facts.bytes += 8 + t.body().size();
  };
  // The tempo track draws from rng before the instrument tracks, and they draw in plan order.
  emit(tempoTrack(rng, tempoBudget));
  for (const InstrumentPlan& plan : plans) emit(instrumentTrack(rng, plan));
  // The plans' SysEx shares add up to options.sysex, and each instrument track writes its whole
  // share.
  facts.sysex = options.sysex;
  return facts;
}

}  // namespace kelvaro_bench
