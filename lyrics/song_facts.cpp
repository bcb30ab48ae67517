/*
 * Gathers what timed lyrics need in one pass over every message of every track. It collects tempo
 * events with their track and tick, counts syllables in lyric and text events, and records karaoke
 * marks, "@T" and "@L" lines and the first track name. Ticks sum the delta times and restart at 0
 * for each track. Once every tempo change is gathered the map is built, and each track's end tick
 * is turned into microseconds, the latest becoming endMicros.
 */
#include "lyrics/song_facts.h"

#include <algorithm>
#include <string_view>

namespace kelvaro {
namespace {

constexpr int kMetaText = 0x01;
constexpr int kMetaTrackName = 0x03;
constexpr int kMetaLyric = 0x05;
constexpr int kMetaTempo = 0x51;

constexpr std::string_view kKaraokeMark = "@KMIDI KARAOKE FILE";

// Only ASCII A to Z are folded. Other bytes must match exactly.
bool startsWithIgnoringCase(std::string_view text, std::string_view start) {
  if (text.size() < start.size()) return false;
  return std::equal(start.begin(), start.end(), text.begin(), [](char a, char b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return lower(a) == lower(b);
  });
}

// Whether a lyric event adds characters to a line: anything but line ends
// does, and an empty event adds a space.
bool lyricAddsCharacters(std::string_view text) {
  // "\r\n" adds nothing, while "" (shown as a space) and "la\r" each count as one syllable.
  return text.empty() || text.find_first_not_of("\r\n") != std::string_view::npos;
}

// The same for a karaoke text event: not an "@" line, and something before
// any "@" other than the break marks.
bool textAddsCharacters(std::string_view text) {
  // "/" and "\\" alone add nothing, and "@T Title" adds nothing because nothing comes before its
  // "@". "/la" and "" each count.
  if (text.empty()) return true;
  const std::string_view before = text.substr(0, text.find('@'));
  return before.find_first_not_of("/\\") != std::string_view::npos;
}

}  // namespace

LyricSource SongFacts::songSource() const {
  // A marked karaoke file uses its text events whenever they hold any syllables, even if its lyric
  // events hold more.
  if (karaokeFile && textSyllables > 0) return LyricSource::TextEvents;
  return textSyllables > lyricSyllables ? LyricSource::TextEvents : LyricSource::LyricEvents;
}

SongFacts ReadSongFacts(MidiFileComponent& mf1) {
  SongFacts facts;
  std::vector<TempoChange> changes;
  std::vector<std::pair<int, std::uint64_t>> trackEnds;
  const int trackCount = mf1.TrackCount();
  for (int track = 1; track <= trackCount; ++track) {
    mf1.CurrentTrack(track);
    const std::int32_t messageCount = mf1.MessageCount();
    std::uint64_t tick = 0;
    for (std::int32_t message = 1; message <= messageCount; ++message) {
      mf1.CurrentMessage(message);
      tick += mf1.DeltaTime();
      // Non-meta messages matter only for the delta time they add.
      if (mf1.StatusByte() != kStatusMeta) continue;
      const int kind = mf1.MetaKind();
      const std::string_view text = mf1.MetaText();
      if (kind == kMetaTempo) {
        // A tempo event that TempoOfEvent cannot read is skipped.
        if (const auto micros = TempoOfEvent(text)) changes.push_back({track, tick, *micros});
      } else if (kind == kMetaLyric) {
        if (lyricAddsCharacters(text)) ++facts.lyricSyllables;
      } else if (kind == kMetaText) {
        if (textAddsCharacters(text)) ++facts.textSyllables;
        if (startsWithIgnoringCase(text, kKaraokeMark)) {
          facts.karaokeFile = true;
        } else if (text.starts_with("@T")) {
          facts.titleLines.emplace_back(text.substr(2));
        } else if (text.starts_with("@L") && !facts.language) {
          facts.language.emplace(text.substr(2));
        }
      } else if (kind == kMetaTrackName && !facts.firstTrackName) {
        facts.firstTrackName.emplace(text);
      }
    }
    trackEnds.emplace_back(track, tick);
  }
  facts.tempo = TempoMap(mf1.FileFormat(), mf1.TimeDivision(), std::move(changes));
  for (const auto& [track, tick] : trackEnds)
    facts.endMicros = std::max(facts.endMicros, facts.tempo.micros(track, tick));
  return facts;
}

}  // namespace kelvaro
