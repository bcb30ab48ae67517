// The General MIDI check on small files made here, one a rule: what each
// finding says, where, how often, and the verdict it leads to.
#include "gmcheck/gm_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "midifile/midi_file_component.h"
#include "support/smf_builder.h"

namespace {

using kelvaro::CheckForGm;
using kelvaro::CompareWithCopy;
using kelvaro::GmCheck;
using kelvaro::GmFinding;
using kelvaro::GmSeverity;
using kelvaro::GmVerdict;
using smf::bytes;
using smf::Bytes;
using smf::Track;

// 480 ticks a quarter at 120 a minute: 960 ticks a second.
constexpr int kDivision = 480;

// SysEx data after the F0.
const Bytes kGmOn = bytes({0x7E, 0x7F, 0x09, 0x01, 0xF7});
const Bytes kXgOn = bytes({0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7});

// A Roland GS data set (DT1) of address and data, with its checksum.
Bytes gs(std::initializer_list<int> addressAndData, bool goodChecksum = true) {
  Bytes out = bytes({0x41, 0x10, 0x42, 0x12});
  int sum = 0;
  for (const int b : addressAndData) {
    out.push_back(static_cast<char>(b));
    sum += b;
  }
  const int checksum = (128 - sum % 128) % 128;
  out.push_back(static_cast<char>(goodChecksum ? checksum : (checksum + 1) % 128));
  out.push_back(static_cast<char>(0xF7));
  return out;
}
const Bytes kGsReset = gs({0x40, 0x00, 0x7F, 0x00});

Track& cc(Track& song, std::uint32_t delta, int channel, int number, int value) {
  return song.raw(delta, bytes({0xB0 | channel, number, value}));
}
Track& program(Track& song, std::uint32_t delta, int channel, int number) {
  return song.raw(delta, bytes({0xC0 | channel, number}));
}
// A note of a quarter's length.
Track& note(Track& song, std::uint32_t delta, int channel, int key) {
  return song.noteOn(delta, channel, key, 100).raw(kDivision, bytes({0x80 | channel, key, 0}));
}

GmCheck check(const Bytes& file) {
  kelvaro::MidiFileComponent mf;
  mf.FilePath("song.mid");
  mf.OpenBytes(file);
  mf.Operation(kelvaro::kOperationOpen);
  return CheckForGm(mf);
}

Bytes oneTrack(const std::function<void(Track&)>& body) {
  Track song;
  body(song);
  song.endOfTrack();
  return smf::file(0, kDivision, {song});
}

struct RuleCase {
  const char* name;
  std::function<Bytes()> file;
  const char* rule;
  GmSeverity severity;
  const char* says;  // a part of the finding's text
  int track;
  int message;
  std::int64_t micros;
  std::uint64_t count;
  GmVerdict verdict;
};

std::ostream& operator<<(std::ostream& out, const RuleCase& c) { return out << c.name; }

class RuleTest : public ::testing::TestWithParam<RuleCase> {};

std::string allText(const GmCheck& c) { return kelvaro::GmCheckText(c); }

TEST_P(RuleTest, FindsWhatWhereAndHowOften) {
  const RuleCase& c = GetParam();
  const GmCheck result = check(c.file());
  const auto found =
      std::find_if(result.findings.begin(), result.findings.end(), [&](const GmFinding& f) {
        return f.rule == c.rule && f.text.find(c.says) != std::string::npos;
      });
  ASSERT_NE(found, result.findings.end()) << allText(result);
  EXPECT_EQ(found->severity, c.severity) << found->text;
  EXPECT_EQ(found->track, c.track) << found->text;
  EXPECT_EQ(found->message, c.message) << found->text;
  EXPECT_EQ(found->micros, c.micros) << found->text;
  EXPECT_EQ(found->count, c.count) << found->text;
  EXPECT_EQ(result.verdict, c.verdict) << allText(result);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, RuleTest,
    ::testing::Values(
        RuleCase{"NoReset", [] { return oneTrack([](Track& song) { note(song, 0, 0, 60); }); }, "A1",
                 GmSeverity::Info, "no reset", 0, 0, 0, 1, GmVerdict::Clean},
        RuleCase{"TargetFromTheReset",
                 [] { return oneTrack([](Track& song) { song.sysex(0, kXgOn); note(song, 96, 0, 60); }); },
                 "A1", GmSeverity::Info, "XG System On (made for XG)", 1, 1, 0, 1, GmVerdict::Clean},
        // GM System On then XG System On: both named, and the target is XG.
        RuleCase{"EveryResetInOrder",
                 [] {
                   return oneTrack([](Track& song) {
                     song.sysex(0, kGmOn).sysex(0, kXgOn);
                     note(song, 96, 0, 60);
                   });
                 },
                 "A1", GmSeverity::Info,
                 "with GM System On (General MIDI Level 1 On), then XG System On (made for XG)", 1,
                 1, 0, 1, GmVerdict::WithLosses},
        // A reset after the last note changes nothing that sounds.
        RuleCase{"ResetAfterTheLastNote",
                 [] {
                   return oneTrack([](Track& song) {
                     song.sysex(0, kGmOn);
                     note(song, 96, 0, 60);
                     song.sysex(10, gs({0x40, 0x00, 0x7F, 0x7F}));
                   });
                 },
                 "A2", GmSeverity::Info, "after the last note: nothing you hear changes", 1, 4,
                 610416, 1, GmVerdict::Clean},
        // With no reset, bank 127 is an XG drum kit or a GS MT-32 sound: the
        // channel is not taken for a drum part, and the bank is found.
        RuleCase{"Bank127WithoutAReset",
                 [] {
                   return oneTrack([](Track& song) {
                     cc(song, 0, 0, 0, 127);
                     program(song, 0, 0, 57);
                     note(song, 0, 0, 70);
                   });
                 },
                 "A4", GmSeverity::Error,
                 "is a drum kit on XG devices and an MT-32 sound on GS ones", 1, 2, 0, 1,
                 GmVerdict::NeedsDevice},
        RuleCase{"FirstResetNotGm",
                 [] {
                   return oneTrack([](Track& song) { song.sysex(0, kGsReset); note(song, 96, 0, 60); });
                 },
                 "A2", GmSeverity::Info, "starts with GS Reset, not GM System On", 1, 1, 0, 1,
                 GmVerdict::Clean},
        RuleCase{"LaterResetUndoesGmOn",
                 [] {
                   return oneTrack([](Track& song) {
                     song.sysex(0, kGmOn);
                     note(song, 96, 0, 60);
                     song.sysex(960 - 96 - kDivision, kXgOn);
                     note(song, 96, 0, 60);
                   });
                 },
                 "A2", GmSeverity::Warning, "a later XG System On", 1, 4, 1000000, 1,
                 GmVerdict::WithLosses},
        RuleCase{"BankSelectOnAMelodicChannel",
                 [] {
                   return oneTrack([](Track& song) {
                     cc(song, 0, 2, 0, 8);
                     program(song, 0, 2, 24);
                     note(song, 0, 2, 60);
                     cc(song, 0, 2, 0, 8);
                   });
                 },
                 "A3", GmSeverity::Error, "channel 3 selects banks other than 0", 1, 1, 0, 2,
                 GmVerdict::NeedsDevice},
        RuleCase{"VariationPlaysItsCapitalTone",
                 [] {
                   return oneTrack([](Track& song) {
                     cc(song, 0, 2, 0, 8);
                     program(song, 0, 2, 24);
                     note(song, 0, 2, 60);
                   });
                 },
                 "A4", GmSeverity::Warning,
                 "channel 3: bank 8/0, program 25 is a variation of Acoustic Guitar (nylon)", 1, 2,
                 0, 1, GmVerdict::NeedsDevice},
        // A GS variation in an instrument map other than the first is
        // still a variation; an XG variation is chosen by the LSB alone.
        RuleCase{"GsVariationInAnInstrumentMap",
                 [] {
                   return oneTrack([](Track& song) {
                     song.sysex(0, kGsReset);
                     cc(song, 96, 2, 0, 8);
                     cc(song, 0, 2, 32, 2);
                     program(song, 0, 2, 24);
                     note(song, 0, 2, 60);
                   });
                 },
                 "A4", GmSeverity::Warning,
                 "channel 3: bank 8/2, program 25 is a variation of Acoustic Guitar (nylon)", 1, 4,
                 100000, 1, GmVerdict::NeedsDevice},
        RuleCase{"XgVariationByTheLsb",
                 [] {
                   return oneTrack([](Track& song) {
                     song.sysex(0, kXgOn);
                     cc(song, 96, 0, 32, 1);
                     program(song, 0, 0, 0);
                     note(song, 0, 0, 60);
                   });
                 },
                 "A3", GmSeverity::Error, "channel 1 selects banks other than 0", 1, 2, 100000, 1,
                 GmVerdict::NeedsDevice},
        RuleCase{"XgSoundEffectVoice",
                 [] {
                   return oneTrack([](Track& song) {
                     song.sysex(0, kXgOn);
                     cc(song, 0, 0, 0, 64);
                     program(song, 0, 0, 4);
                     note(song, 96, 0, 60);
                   });
                 },
                 "A4", GmSeverity::Error, "XG sound effect voice: a GM device plays Electric Piano 1",
                 1, 3, 0, 1, GmVerdict::NeedsDevice},
        // The rhythm part is set in the first track; its notes are in the
        // second, at the same tick.
        RuleCase{"GsRhythmPartOffChannel10",
                 [] {
                   Track setup, drums;
                   setup.sysex(0, kGsReset).sysex(0, gs({0x40, 0x1A, 0x15, 0x02})).endOfTrack();
                   program(drums, 0, 10, 0);
                   note(drums, 0, 10, 36);
                   note(drums, 0, 10, 38);
                   drums.endOfTrack();
                   return smf::file(1, kDivision, {setup, drums});
                 },
                 "A5", GmSeverity::Error,
                 "channel 11 is a drum part (by GS Use for Rhythm Part): a GM device plays its "
                 "notes as Acoustic Grand Piano",
                 2, 2, 0, 2, GmVerdict::NeedsDevice},
        // Set in a later track, at an earlier time than the notes: time
        // order, not track order, decides.
        RuleCase{"RhythmPartSetInALaterTrack",
                 [] {
                   Track drums, setup;
                   note(drums, 96, 15, 36);
                   drums.endOfTrack();
                   setup.sysex(0, gs({0x40, 0x1F, 0x15, 0x01})).endOfTrack();
                   return smf::file(1, kDivision, {drums, setup});
                 },
                 "A5", GmSeverity::Error, "channel 16 is a drum part", 1, 1, 100000, 1,
                 GmVerdict::NeedsDevice},
        RuleCase{"Channel10MadeMelodic",
                 [] {
                   return oneTrack([](Track& song) {
                     song.sysex(0, gs({0x40, 0x10, 0x15, 0x00}));
                     note(song, 0, 9, 60);
                   });
                 },
                 "A5", GmSeverity::Error, "channel 10 is made a melodic part", 1, 2, 0, 1,
                 GmVerdict::NeedsDevice},
        RuleCase{"XgDrumBankOffChannel10",
                 [] {
                   return oneTrack([](Track& song) {
                     song.sysex(0, kXgOn);
                     cc(song, 0, 2, 0, 127);
                     program(song, 0, 2, 0);
                     note(song, 96, 2, 36);
                   });
                 },
                 "A5", GmSeverity::Error, "channel 3 is a drum part (by XG drum bank", 1, 4,
                 100000, 1, GmVerdict::NeedsDevice},
        RuleCase{"Gm2DrumKeyOutsideGm1",
                 [] {
                   return oneTrack([](Track& song) {
                     note(song, 0, 9, 27);
                     note(song, 0, 9, 36);
                     note(song, 0, 9, 27);
                   });
                 },
                 "A6", GmSeverity::Error, "drum key 27 (High Q, GM2 and GS kits)", 1, 1, 0, 2,
                 GmVerdict::NeedsDevice},
        RuleCase{"KitOnlyDrumKey",
                 [] { return oneTrack([](Track& song) { note(song, 0, 9, 90); }); }, "A6",
                 GmSeverity::Error, "drum key 90: no GM sound there", 1, 1, 0, 1,
                 GmVerdict::NeedsDevice},
        RuleCase{"DrumKitWithTheStandardMap",
                 [] {
                   return oneTrack([](Track& song) {
                     program(song, 0, 9, 25);
                     note(song, 0, 9, 36);
                   });
                 },
                 "A7", GmSeverity::Warning, "drum kit 26 (TR-808)", 1, 1, 0, 1,
                 GmVerdict::WithLosses},
        RuleCase{"OrchestraKitHasItsOwnMap",
                 [] {
                   return oneTrack([](Track& song) {
                     program(song, 0, 9, 48);
                     note(song, 0, 9, 36);
                   });
                 },
                 "A7", GmSeverity::Error, "drum kit 49 (Orchestra): its keys are other sounds", 1,
                 1, 0, 1, GmVerdict::NeedsDevice},
        RuleCase{"NrpnToneEdit",
                 [] {
                   return oneTrack([](Track& song) {
                     cc(song, 0, 0, 99, 1);
                     cc(song, 0, 0, 98, 8);
                     cc(song, 0, 0, 6, 80);
                     cc(song, 0, 0, 38, 0);
                     cc(song, 0, 0, 6, 90);
                   });
                 },
                 "A8", GmSeverity::Warning, "NRPN 01 08 (vibrato rate)", 1, 3, 0, 2,
                 GmVerdict::WithLosses},
        RuleCase{"RpnBeyondGm1",
                 [] {
                   return oneTrack([](Track& song) {
                     cc(song, 0, 0, 101, 0);
                     cc(song, 0, 0, 100, 5);
                     cc(song, 0, 0, 6, 1);
                     cc(song, 0, 0, 100, 0);  // pitch bend range: GM's own
                     cc(song, 0, 0, 6, 12);
                   });
                 },
                 "A9", GmSeverity::Warning, "RPN 5 (modulation depth range, GM2)", 1, 3, 0, 1,
                 GmVerdict::WithLosses},
        RuleCase{"ReverbSendIsWidelyPlayed",
                 [] { return oneTrack([](Track& song) { cc(song, 0, 0, 91, 40); }); }, "A10",
                 GmSeverity::Info, "controller 91 (Reverb Send Level)", 1, 1, 0, 1,
                 GmVerdict::Clean},
        RuleCase{"ControllerOutsideGm1",
                 [] {
                   return oneTrack([](Track& song) {
                     cc(song, 0, 0, 7, 100);
                     cc(song, 960, 0, 5, 20);
                   });
                 },
                 "A10", GmSeverity::Warning, "controller 5 (Portamento Time)", 1, 2, 1000000, 1,
                 GmVerdict::WithLosses},
        RuleCase{"PolyPressure",
                 [] { return oneTrack([](Track& song) { song.raw(0, bytes({0xA0, 60, 10})); }); },
                 "A11", GmSeverity::Warning, "polyphonic key pressure", 1, 1, 0, 1,
                 GmVerdict::WithLosses},
        // A port that carries only a controller puts no part anywhere.
        RuleCase{"SecondPortWithNotesOnly",
                 [] {
                   Track a, b;
                   a.port(0, 0);
                   cc(a, 0, 0, 64, 127);
                   a.endOfTrack();
                   b.port(0, 1);
                   note(b, 0, 0, 64);
                   b.endOfTrack();
                   return smf::file(1, kDivision, {a, b});
                 },
                 "A1", GmSeverity::Info, "no reset", 0, 0, 0, 1, GmVerdict::Clean},
        RuleCase{"TwoPorts",
                 [] {
                   Track a, b;
                   a.port(0, 0);
                   note(a, 0, 0, 60);
                   a.endOfTrack();
                   b.port(0, 1);
                   note(b, 0, 0, 64);
                   b.endOfTrack();
                   return smf::file(1, kDivision, {a, b});
                 },
                 "A12", GmSeverity::Error, "2 ports (32 channels)", 2, 2, 0, 1,
                 GmVerdict::NeedsDevice},
        RuleCase{"GsEffectSysEx",
                 [] {
                   return oneTrack([](Track& song) {
                     song.sysex(0, kGsReset).sysex(0, gs({0x40, 0x01, 0x30, 0x04}));
                   });
                 },
                 "A13", GmSeverity::Warning, "GS effect settings, such as GS Reverb Macro: Hall 2",
                 1, 2, 0, 1, GmVerdict::WithLosses},
        RuleCase{"OtherMakersSysEx",
                 [] {
                   return oneTrack(
                       [](Track& song) { song.sysex(0, bytes({0x42, 0x30, 0x36, 0x41, 0x00, 0xF7})); });
                 },
                 "A13", GmSeverity::Warning, "SysEx for Korg", 1, 1, 0, 1, GmVerdict::WithLosses},
        RuleCase{"MasterVolume",
                 [] {
                   return oneTrack([](Track& song) {
                     song.sysex(0, kGmOn).sysex(0, bytes({0x7F, 0x7F, 0x04, 0x01, 0x00, 0x64, 0xF7}));
                   });
                 },
                 "A14", GmSeverity::Warning, "Master Volume: not every GM device obeys it", 1, 2,
                 0, 1, GmVerdict::WithLosses},
        RuleCase{"BadRolandChecksum",
                 [] {
                   return oneTrack(
                       [](Track& song) { song.sysex(0, gs({0x40, 0x00, 0x7F, 0x00}, false)); });
                 },
                 "A15", GmSeverity::Warning, "GS Reset: its checksum is wrong", 1, 1, 0, 1,
                 GmVerdict::WithLosses},
        RuleCase{"SysExInEscapePackets",
                 [] {
                   return oneTrack([](Track& song) {
                     song.sysex(0, bytes({0x43, 0x10})).escape(10, bytes({0x4C, 0xF7}));
                   });
                 },
                 "A15", GmSeverity::Warning, "F7 packets", 1, 2, 10416, 1,
                 GmVerdict::WithLosses},
        RuleCase{"MoreThan24Voices",
                 [] {
                   return oneTrack([](Track& song) {
                     for (int key = 40; key < 65; ++key) song.noteOn(0, key % 2, key, 90);
                   });
                 },
                 "A16", GmSeverity::Warning, "up to 25 notes sound at once", 1, 25, 0, 1,
                 GmVerdict::WithLosses},
        // Over 24 from the first chord through a note added later (one run),
        // then below, then over again: two runs, placed at the first.
        RuleCase{"MoreThan24VoicesCountsEachRunOnce",
                 [] {
                   return oneTrack([](Track& song) {
                     for (int key = 40; key < 65; ++key) song.noteOn(0, 0, key, 90);
                     song.noteOn(10, 0, 65, 90);
                     for (int key = 40; key < 66; ++key) song.raw(key == 40 ? 10 : 0, bytes({0x80, key, 0}));
                     for (int key = 40; key < 65; ++key) song.noteOn(key == 40 ? 10 : 0, 0, key, 90);
                   });
                 },
                 "A16", GmSeverity::Warning, "up to 26 notes sound at once", 1, 25, 0, 2,
                 GmVerdict::WithLosses},
        // Two tracks of 13 notes each, sounding together from the second
        // beat: counted at the beat, placed in time alone.
        RuleCase{"MoreThan24VoicesAcrossTracks",
                 [] {
                   Track a, b;
                   for (int key = 40; key < 53; ++key) a.noteOn(key == 40 ? kDivision : 0, 0, key, 90);
                   for (int key = 60; key < 73; ++key) b.noteOn(key == 60 ? kDivision : 0, 1, key, 90);
                   a.endOfTrack(kDivision);
                   b.endOfTrack(kDivision);
                   return smf::file(1, kDivision, {a, b});
                 },
                 "A16", GmSeverity::Warning, "at least 26 notes sound at once", 0, 0, 500000, 1,
                 GmVerdict::WithLosses},
        // 13 notes in each track within one beat, one chord after the
        // other: never more than 13 at once, so no warning, only a note.
        RuleCase{"ChordsOneAfterTheOtherInOneBeat",
                 [] {
                   Track a, b;
                   for (int key = 40; key < 53; ++key) a.noteOn(0, 0, key, 90);
                   for (int key = 40; key < 53; ++key) a.raw(key == 40 ? 100 : 0, bytes({0x80, key, 0}));
                   for (int key = 60; key < 73; ++key) b.noteOn(key == 60 ? 200 : 0, 1, key, 90);
                   for (int key = 60; key < 73; ++key) b.raw(key == 60 ? 100 : 0, bytes({0x81, key, 0}));
                   a.endOfTrack();
                   b.endOfTrack();
                   return smf::file(1, kDivision, {a, b});
                 },
                 "A16", GmSeverity::Info, "up to about 26 notes may sound at once", 0, 0, 0, 1,
                 GmVerdict::Clean},
        RuleCase{"NotesRightAfterAReset",
                 [] {
                   return oneTrack([](Track& song) {
                     song.sysex(0, kGsReset);
                     note(song, 10, 0, 60);
                   });
                 },
                 "A17", GmSeverity::Info, "10 ms after GS Reset", 1, 2, 10416, 1,
                 GmVerdict::Clean}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Bank select that changes no sound: no bank finding, and the verdict the
// rest of the file earns.
struct QuietCase {
  const char* name;
  std::function<Bytes()> file;
  const char* rule;
  GmVerdict verdict;
};

std::ostream& operator<<(std::ostream& out, const QuietCase& c) { return out << c.name; }

class QuietTest : public ::testing::TestWithParam<QuietCase> {};

TEST_P(QuietTest, FindsNothingOfTheRule) {
  const QuietCase& c = GetParam();
  const GmCheck result = check(c.file());
  for (const GmFinding& f : result.findings) EXPECT_NE(f.rule, c.rule) << f.text;
  EXPECT_EQ(result.verdict, c.verdict) << allText(result);
}

INSTANTIATE_TEST_SUITE_P(BankSelect, QuietTest,
                         ::testing::Values(
                             // A bank takes effect at the channel's next program change: none
                             // follows, so every device plays what it played before.
                             QuietCase{"NoProgramChangeAfterIt",
                                       [] {
                                         return oneTrack([](Track& song) {
                                           program(song, 0, 6, 40);
                                           note(song, 0, 6, 60);
                                           cc(song, 0, 6, 0, 8);
                                           note(song, 0, 6, 62);
                                         });
                                       },
                                       "A3", GmVerdict::Clean},
                             QuietCase{"AResetBeforeTheProgramChange",
                                       [] {
                                         return oneTrack([](Track& song) {
                                           cc(song, 0, 2, 0, 8);
                                           song.sysex(0, kGmOn);
                                           program(song, 96, 2, 24);
                                           note(song, 0, 2, 60);
                                         });
                                       },
                                       "A3", GmVerdict::Clean},
                             // On a GS device the LSB picks the instrument map (1 SC-55 to 4
                             // SC-8850); with MSB 0 the program is the map's capital tone, the
                             // instrument a GM device plays too.
                             QuietCase{"GsInstrumentMapIsNoBank",
                                       [] {
                                         return oneTrack([](Track& song) {
                                           song.sysex(0, kGsReset);
                                           cc(song, 96, 0, 0, 0);
                                           cc(song, 0, 0, 32, 2);
                                           program(song, 0, 0, 33);
                                           note(song, 0, 0, 40);
                                         });
                                       },
                                       "A3", GmVerdict::Clean},
                             QuietCase{"GsInstrumentMapIsNoVariation",
                                       [] {
                                         return oneTrack([](Track& song) {
                                           song.sysex(0, gs({0x00, 0x00, 0x7F, 0x00}));
                                           cc(song, 96, 0, 32, 3);
                                           program(song, 0, 0, 33);
                                           note(song, 0, 0, 40);
                                         });
                                       },
                                       "A4", GmVerdict::Clean}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// A file that asks only what GM Level 1 has gets no warning and no error:
// 24 voices at once, notes that end where the next begin, drums on 10.
TEST(GmCheck, GmFileIsClean) {
  const GmCheck result = check(oneTrack([](Track& song) {
    song.sysex(0, kGmOn);
    program(song, 96, 0, 40);
    cc(song, 0, 0, 7, 100);
    cc(song, 0, 0, 10, 64);
    cc(song, 0, 0, 101, 0);
    cc(song, 0, 0, 100, 0);
    cc(song, 0, 0, 6, 2);
    for (int key = 40; key < 64; ++key) song.noteOn(0, key % 2 == 0 ? 0 : 9, key, 90);
    for (int key = 40; key < 64; ++key)
      song.raw(key == 40 ? 480 : 0, bytes({0x90 | (key % 2 == 0 ? 0 : 9), key, 0}));
    for (int key = 40; key < 64; ++key) song.noteOn(0, key % 2 == 0 ? 0 : 9, key, 90);
  }));
  EXPECT_EQ(result.verdict, GmVerdict::Clean) << allText(result);
  EXPECT_EQ(result.madeFor, "GM");
  for (const GmFinding& f : result.findings) EXPECT_EQ(f.severity, GmSeverity::Info) << f.text;
}

TEST(GmCheck, ErrorsComeFirstThenWarningsThenNotes) {
  const GmCheck result = check(oneTrack([](Track& song) {
    cc(song, 0, 0, 91, 40);
    cc(song, 0, 0, 5, 1);
    note(song, 0, 9, 90);
  }));
  ASSERT_GE(result.findings.size(), 3u);
  EXPECT_TRUE(std::is_sorted(
      result.findings.begin(), result.findings.end(),
      [](const GmFinding& x, const GmFinding& y) { return x.severity > y.severity; }))
      << allText(result);
}

struct TargetCase {
  const char* name;
  Bytes firstSysEx;
  const char* madeFor;
};

class TargetTest : public ::testing::TestWithParam<TargetCase> {};

TEST_P(TargetTest, NamesTheDeviceFamily) {
  const GmCheck result = check(oneTrack([](Track& song) {
    if (!GetParam().firstSysEx.empty()) song.sysex(0, GetParam().firstSysEx);
    note(song, 96, 0, 60);
  }));
  EXPECT_EQ(result.madeFor, GetParam().madeFor);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, TargetTest,
    ::testing::Values(
        TargetCase{"Gm", kGmOn, "GM"},
        TargetCase{"Gm2", bytes({0x7E, 0x7F, 0x09, 0x03, 0xF7}), "GM2"},
        TargetCase{"Gs", kGsReset, "GS"}, TargetCase{"Sc88", gs({0x00, 0x00, 0x7F, 0x01}), "SC-88"},
        TargetCase{"Xg", kXgOn, "XG"},
        TargetCase{"Mt32", bytes({0x41, 0x10, 0x16, 0x12, 0x7F, 0x00, 0x00, 0x01, 0x00, 0xF7}),
                   "MT-32"},
        TargetCase{"Nothing", Bytes(), ""},
        // A data request stored in the file sets nothing up.
        TargetCase{"OnlyARequest",
                   bytes({0x41, 0x10, 0x42, 0x11, 0x40, 0x00, 0x00, 0x00, 0x00, 0x10, 0x30, 0xF7}),
                   ""}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The copy has GM System On in place of its first SysEx: the GS Reset's
// note goes, the drums on channel 11 stay.
TEST(GmCheck, CopyComparisonSaysWhatTheGmOnFixedAndWhatItCannot) {
  const auto songStartingWith = [](const Bytes& first) {
    return oneTrack([&](Track& song) {
      song.sysex(0, first).sysex(0, gs({0x40, 0x1A, 0x15, 0x02}));
      note(song, 96, 10, 36);
    });
  };
  const GmCheck original = check(songStartingWith(kGsReset));
  const GmCheck copy = check(songStartingWith(kGmOn));
  const kelvaro::GmCopyComparison comparison = CompareWithCopy(original, copy);
  const auto has = [](const std::vector<GmFinding>& list, const char* rule, const char* says) {
    return std::any_of(list.begin(), list.end(), [&](const GmFinding& f) {
      return f.rule == rule && f.text.find(says) != std::string::npos;
    });
  };
  EXPECT_TRUE(has(comparison.fixed, "A2", "starts with GS Reset"));
  EXPECT_FALSE(has(comparison.fixed, "A5", "channel 11"));
  EXPECT_TRUE(has(comparison.remaining, "A5", "channel 11 is a drum part"));
  for (const GmFinding& f : comparison.remaining) EXPECT_NE(f.severity, GmSeverity::Info);
  EXPECT_EQ(copy.verdict, GmVerdict::NeedsDevice);
}

TEST(GmCheck, TextGivesVerdictTargetAndOneLineAFinding) {
  const GmCheck result = check(oneTrack([](Track& song) {
    song.sysex(0, kGsReset);
    note(song, 96, 9, 27);
    note(song, 0, 9, 27);
  }));
  EXPECT_EQ(kelvaro::GmCheckText(result),
            "Needs its original device (made for GS)\n"
            "error A6, track 1, message 2, 00:00.10, 2 times: drum key 27 (High Q, GM2 and GS "
            "kits): GM Level 1 has no sound there, so a GM device plays nothing or something "
            "else\n"
            "info A1, track 1, message 1, 00:00.00: the file sets up the device with GS Reset "
            "(made for GS)\n"
            "info A2, track 1, message 1, 00:00.00: the file starts with GS Reset, not GM System "
            "On: a GM device ignores it (\"Write new file?\" puts GM System On in its place)\n");
}

TEST(GmCheck, TimesAreMinutesAndSecondsToTheHundredth) {
  EXPECT_EQ(kelvaro::GmTimeText(0), "00:00.00");
  EXPECT_EQ(kelvaro::GmTimeText(1994999), "00:01.99");
  EXPECT_EQ(kelvaro::GmTimeText(1995000), "00:02.00");
  EXPECT_EQ(kelvaro::GmTimeText(61230000), "01:01.23");
  EXPECT_EQ(kelvaro::GmTimeText(6000000000), "100:00.00");
}

// A track that cannot be read fails the check as it fails the report.
TEST(GmCheck, UnreadableTrackThrowsWithTheFile) {
  Bytes file = smf::header(1, 1, kDivision) + "MTrk" + smf::be32(8) + bytes({0x00, 0x90, 0x3C});
  EXPECT_THROW(check(file), kelvaro::MidiFileError);
}

}  // namespace
