// Writes the project's sample songs into the folder given as the argument:
//
//   kelvaro-demo.kar    a karaoke file: "@" information lines, words in text
//                       events with "/" line and "\" paragraph breaks, a GS
//                       reset SysEx in the first track, melody and bass
//   kelvaro-lyrics.mid  a plain file: words in lyric events, CR ending each
//                       line and CR LF ending a verse
//
// The words and tunes are the project's own. Each file is written beside its
// final name and renamed into place, so a failed run leaves no half file.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "support/smf_builder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kDivision = 480;  // ticks per quarter note
constexpr std::uint32_t kEighth = kDivision / 2;
constexpr std::uint32_t kHalf = kDivision * 2;

// Events placed at absolute ticks, in any order; a track is made of them
// sorted by time, events at the same tick keeping the order they were placed.
class Timeline {
 public:
  void at(std::uint32_t tick, smf::Bytes event) {
    events_.push_back({tick, std::move(event)});
    end_ = std::max(end_, tick);
  }
  void meta(std::uint32_t tick, int type, std::string_view data) {
    at(tick, smf::bytes({0xFF, type}) + smf::vlq(static_cast<std::uint32_t>(data.size())) +
                 smf::Bytes(data));
  }
  void note(std::uint32_t tick, std::uint32_t length, int channel, int key, int velocity) {
    at(tick, smf::bytes({0x90 | channel, key, velocity}));
    at(tick + length, smf::bytes({0x80 | channel, key, 0}));
  }
  smf::Track track(std::uint32_t endTick) const {
    std::vector<Placed> sorted = events_;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Placed& a, const Placed& b) { return a.tick < b.tick; });
    smf::Track out;
    std::uint32_t now = 0;
    for (const Placed& e : sorted) {
      out.raw(e.tick - now, e.bytes);
      now = e.tick;
    }
    out.endOfTrack(std::max(endTick, end_) - now);
    return out;
  }

 private:
  struct Placed {
    std::uint32_t tick;
    smf::Bytes bytes;
  };
  std::vector<Placed> events_;
  std::uint32_t end_ = 0;
};

// A sung line: words split by spaces, syllables by "-".
std::vector<std::string> syllables(std::string_view line) {
  std::vector<std::string> out;
  std::string current;
  for (const char c : line) {
    if (c == ' ' || c == '-') {
      if (!current.empty()) out.push_back(current);
      current = c == ' ' ? " " : "";  // a new word starts with its space
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) out.push_back(current);
  return out;
}

// C major pentatonic, from middle C up.
constexpr int kTune[] = {60, 62, 64, 67, 69, 72};
constexpr int kTuneSize = static_cast<int>(std::size(kTune));

// A rising and falling phrase, shifted a little for each line.
int pitchOf(int line, int syllable, int count) {
  const int step = syllable < count / 2 ? syllable : count - 1 - syllable;
  return kTune[(step + line % 3) % kTuneSize];
}

constexpr int kBassRoots[] = {48, 53, 43, 48};  // C F G C, one a line

struct Song {
  std::vector<std::vector<std::string_view>> verses;
};

const Song kSunnyStreet{{
    {"Morn-ing sun a-cross the bay,", "ket-tles sing to start the day,",
     "o-pen win-dows, o-pen door,", "mu-sic danc-ing on the floor."},
    {"Friends are knock-ing, come a-long,", "ev-ery cor-ner hums a song,",
     "clap your hands and stamp your feet,", "life is sweet on Sun-ny Street!"},
}};

const Song kLittleLantern{{
    {"Lit-tle lan-tern, glow-ing bright,", "guide me home a-cross the night,"},
    {"when the morn-ing paints the sky,", "I will wave my light good-bye."},
}};

// The karaoke demo: words in text events of their own track.
smf::Bytes karaokeDemo() {
  const smf::Bytes gsReset =
      smf::bytes({0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7});

  Timeline setup;
  setup.meta(0, 0x03, "Sunny Street");
  setup.meta(0, 0x01, "@KMIDI KARAOKE FILE");
  setup.meta(0, 0x51, smf::bytes({0x07, 0xA1, 0x20}));  // 500000 us a quarter: 120 bpm
  setup.meta(0, 0x58, smf::bytes({4, 2, 24, 8}));       // 4/4
  setup.at(0, smf::bytes({0xF0}) + smf::vlq(static_cast<std::uint32_t>(gsReset.size())) + gsReset);

  Timeline words;
  words.meta(0, 0x03, "Words");
  words.meta(0, 0x01, "@LENGL");
  words.meta(0, 0x01, "@TSunny Street");
  words.meta(0, 0x01, "@TThe Kelvaro project");
  words.meta(0, 0x01, "@IWords and music written for the Kelvaro samples");

  Timeline melody;
  melody.meta(0, 0x03, "Melody");
  melody.at(0, smf::bytes({0xC0, 73}));  // flute

  Timeline bass;
  bass.meta(0, 0x03, "Bass");
  bass.at(0, smf::bytes({0xC1, 32}));  // acoustic bass

  std::uint32_t tick = kDivision;  // a beat to count in
  int lineNumber = 0;
  for (std::size_t v = 0; v < kSunnyStreet.verses.size(); ++v) {
    const auto& verse = kSunnyStreet.verses[v];
    for (std::size_t l = 0; l < verse.size(); ++l, ++lineNumber) {
      const std::vector<std::string> sung = syllables(verse[l]);
      const std::uint32_t lineStart = tick;
      const int count = static_cast<int>(sung.size());
      for (int s = 0; s < count; ++s) {
        std::string event = sung[static_cast<std::size_t>(s)];
        if (s == 0) {
          if (l == 0 && v > 0) event.insert(0, "\\");
          if (l > 0) event.insert(0, "/");
        }
        const std::uint32_t length = s == count - 1 ? kHalf : kEighth;
        words.meta(tick, 0x01, event);
        melody.note(tick, length - 10, 0, pitchOf(lineNumber, s, count), 96);
        tick += length;
      }
      tick += kDivision;  // a breath between lines
      bass.note(lineStart, tick - lineStart - 10, 1, kBassRoots[lineNumber % 4], 80);
    }
  }

  const std::uint32_t end = tick + kDivision;
  return smf::file(1, kDivision,
                   {setup.track(end), words.track(end), melody.track(end), bass.track(end)});
}

// The plain sample: one track, words in lyric events beside their notes.
smf::Bytes lyricSample() {
  Timeline song;
  song.meta(0, 0x03, "Little Lantern");
  song.meta(0, 0x51, smf::bytes({0x08, 0x7A, 0x23}));  // 555555 us a quarter: 108 bpm
  song.at(0, smf::bytes({0xC0, 11}));                  // vibraphone

  std::uint32_t tick = 0;
  int lineNumber = 0;
  for (std::size_t v = 0; v < kLittleLantern.verses.size(); ++v) {
    const auto& verse = kLittleLantern.verses[v];
    for (std::size_t l = 0; l < verse.size(); ++l, ++lineNumber) {
      const std::vector<std::string> sung = syllables(verse[l]);
      const int count = static_cast<int>(sung.size());
      for (int s = 0; s < count; ++s) {
        // Lyric events carry the space after a word, not before it.
        std::string event = sung[static_cast<std::size_t>(s)];
        if (event.front() == ' ') event.erase(0, 1);
        const bool last = s == count - 1;
        const bool nextStartsWord = !last && sung[static_cast<std::size_t>(s) + 1].front() == ' ';
        if (nextStartsWord) event += ' ';
        if (last)
          event += l + 1 == verse.size() && v + 1 < kLittleLantern.verses.size() ? "\r\n" : "\r";
        const std::uint32_t length = last ? kHalf : kEighth;
        song.meta(tick, 0x05, event);
        song.note(tick, length - 10, 0, pitchOf(lineNumber, s, count) + 12, 88);
        tick += length;
      }
      tick += kDivision;
    }
  }
  return smf::file(0, kDivision, {song.track(tick)});
}

// Writes beside the target and renames into place; the partial file's name is
// drawn at random so that two builds writing the samples at once do not mix.
bool writeSample(const fs::path& target, const smf::Bytes& bytes) {
  fs::path partial = target;
  partial += ".partial-" + std::to_string(std::random_device{}());
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::cerr << "make_samples: cannot write " << partial << ": " << std::strerror(errno) << '\n';
      std::error_code ignored;
      fs::remove(partial, ignored);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(partial, target, ec);
  if (ec) {
    std::cerr << "make_samples: cannot rename " << partial << " to " << target << ": "
              << ec.message() << '\n';
    fs::remove(partial, ec);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_samples FOLDER\n";
    return 2;
  }
  const fs::path folder = argv[1];
  const bool ok = writeSample(folder / "kelvaro-demo.kar", karaokeDemo()) &&
                  writeSample(folder / "kelvaro-lyrics.mid", lyricSample());
  return ok ? 0 : 1;
}
