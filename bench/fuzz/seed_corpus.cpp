/*
 * Builds the fuzzer's thirty seeds with the SMF builder, in three groups: well-formed files, files
 * real players read although they bend the format, and broken files. Each group function returns
 * its own vector, and SeedCorpus joins them in that fixed order. Shared helpers give several seeds
 * the same tempo track and song track. Every seed name is distinct, because callers use the name
 * as a file name.
 */
#include "bench/fuzz/seed_corpus.h"

#include "support/smf_builder.h"

namespace kelvaro_fuzz {
namespace {

using smf::bytes;
using smf::Track;

// SysEx bodies without the leading F0 and ending in F7; the non-canonical seed writes kGmOn
// verbatim right after F0 and a length of 5.
const smf::Bytes kGmOn = bytes({0x7E, 0x7F, 0x09, 0x01, 0xF7});
const smf::Bytes kGsReset = bytes({0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7});

Track tempoTrack() {
  Track t;
  // The 0x58 meta with 4, 2, 24, 8 is a 4/4 time signature, as the SMF standard lays that event
  // out.
  t.trackName("Tempo").tempo(0).meta(0, 0x58, bytes({4, 2, 24, 8})).endOfTrack(1920);
  return t;
}

// A small song: names, a port, resets, notes with running status, lyrics.
Track songTrack() {
  Track t;
  t.trackName("Piano").port(0, 0).sysex(0, kGmOn).sysex(0, kGsReset);
  t.raw(0, bytes({0xC0, 0x00})).raw(0, bytes({0xB0, 0x07, 0x64}));
  // A lyric meta event sits between the note-on and the running-status events that reuse its
  // status byte.
  t.noteOn(0, 0, 60, 100).lyric(0, "Hel").running(240, 60, 0).running(0, 62, 90).lyric(0, "lo\r");
  t.text(0, "/world")
      .running(240, 62, 0)
      .raw(0, bytes({0xE0, 0x00, 0x40}))
      .raw(0, bytes({0xD0, 0x30}));
  t.escape(0, bytes({0xF0, 0x43, 0x10, 0x4C, 0xF7})).endOfTrack(0);
  return t;
}

Track named(std::string_view name) {
  Track t;
  t.trackName(name).noteOn(0, 0, 60, 64).running(96, 60, 0).endOfTrack();
  return t;
}

std::vector<Seed> wellFormed() {
  std::vector<Seed> seeds;
  Track minimal;
  minimal.endOfTrack();
  seeds.push_back({"format0-minimal", smf::file(0, 96, {minimal})});
  seeds.push_back({"format1-song", smf::file(1, 480, {tempoTrack(), songTrack()})});
  // A header only: the track count is 0 and no MTrk chunk follows.
  seeds.push_back({"no-tracks", smf::header(1, 0, 480)});
  seeds.push_back({"smpte-division", smf::file(0, 0xE728, {named("Timecode")})});

  Track sysexes;
  // The SysEx bodies have four sizes: empty, a lone F7, 31 bytes, and 201 bytes, whose length
  // needs a two-byte number. The empty one comes first, so it is the track's first F0 SysEx.
  sysexes.sysex(0, "").sysex(0, bytes({0xF7})).sysex(0, smf::Bytes(30, '\x11') + "\xF7");
  sysexes.sysex(0, smf::Bytes(200, '\x22') + "\xF7").escape(0, bytes({0x7F})).endOfTrack();
  seeds.push_back({"sysex-sizes", smf::file(1, 480, {tempoTrack(), sysexes})});

  Track late;
  // The file's only SysEx is in the second track, after a delta of 5, and the track name comes
  // after channel events.
  late.noteOn(0, 1, 40, 40).running(10, 40, 0).sysex(5, kGmOn).trackName("Late").endOfTrack();
  seeds.push_back(
      {"sysex-in-second-track", smf::file(1, 480, {named("First"), late, named("Third")})});

  Track texts;
  texts.text(0, "@KMIDI KARAOKE FILE").text(0, "\\Para").lyric(0, "").lyric(0, "line\r\n");
  // The explicit length 5 keeps the NUL inside the name, where a plain C string would end.
  texts.meta(0, 0x03, smf::Bytes("Na\0me", 5))
      .meta(0, 0x7F, bytes({0x00, 0x20, 0x24}))
      .endOfTrack();
  seeds.push_back({"texts-and-nul", smf::file(1, 480, {texts})});
  return seeds;
}

// Files real players read although they bend the format.
std::vector<Seed> lenient() {
  std::vector<Seed> seeds;
  // Built once and reused for the trailing-bytes seed and the RMID seed.
  smf::Bytes song = smf::file(1, 480, {tempoTrack(), songTrack()});

  Track cut = songTrack();
  // The chunk claims 5000 bytes, which is more than the track holds and more than the file has
  // left.
  seeds.push_back({"chunk-length-past-end", smf::header(1, 1, 480) + cut.chunkWithLength(5000)});

  Track open;
  open.trackName("No end").noteOn(0, 0, 60, 64).running(10, 60, 0);
  seeds.push_back({"missing-end-of-track", smf::file(1, 480, {open})});

  Track after;
  // Bytes follow End of Track inside the same track.
  after.sysex(0, kGmOn).endOfTrack().verbatim(bytes({0x00, 0x90, 0x3C, 0x40, 0x55}));
  seeds.push_back({"bytes-after-end-of-track", smf::file(1, 480, {after})});

  Track runningAcrossMeta;
  runningAcrossMeta.noteOn(0, 2, 50, 60)
      .text(0, "x")
      .running(10, 50, 0)
      .sysex(0, kGmOn)
      .running(0, 51, 1);
  runningAcrossMeta.endOfTrack();
  seeds.push_back({"running-status-after-meta", smf::file(0, 480, {runningAcrossMeta})});

  // The MThd chunk is 9 bytes long: the usual 6 plus "xyz".
  seeds.push_back(
      {"long-header", smf::chunk("MThd", smf::be16(1) + smf::be16(1) + smf::be16(480) + "xyz") +
                          songTrack().chunk()});
  // The header promises 5 tracks, but only one follows.
  seeds.push_back({"track-count-mismatch", smf::header(1, 5, 480) + songTrack().chunk()});
  seeds.push_back({"trailing-bytes", song + bytes({0x00, 0x00, 0x00, 0x1A, 0x1A})});
  // The header counts 2 tracks, the MTrk chunks only, with a chunk of another type between them.
  seeds.push_back({"unknown-chunk", smf::header(1, 2, 480) + tempoTrack().chunk() +
                                        smf::chunk("XFIH", "info") + songTrack().chunk()});

  Track odd;
  odd.verbatim(bytes({0x80, 0x00, 0x90, 0x3C, 0x40}));            // delta 0 written in two bytes
  odd.verbatim(bytes({0x00, 0xF0, 0x80, 0x05})).verbatim(kGmOn);  // SysEx length 5 in two bytes
  // This delta is four bytes long: 0x81 0x80 0x80 0x00 gives 1·128³ = 2097152 ticks. The note
  // after it, 3C 00, uses running status.
  odd.verbatim(bytes({0x81, 0x80, 0x80, 0x00, 0x3C, 0x00})).endOfTrack();
  seeds.push_back({"non-canonical-numbers", smf::file(0, 480, {odd})});

  // The extra byte makes the wrapped data an odd size.
  seeds.push_back({"rmid-odd-size", smf::rmid(smf::file(0, 96, {named("RIFF")}) + "x")});
  seeds.push_back({"rmid-song", smf::rmid(song)});

  // A track declaring nearly 4 GiB, read to the end of the file, whose
  // first SysEx grows when replaced: the copy's length must not wrap.
  Track shortSysEx;
  shortSysEx.sysex(0, "").endOfTrack();
  // The declared length is the largest 32-bit value. The file ends long before that.
  const smf::Bytes huge = smf::header(0, 1, 96) + shortSysEx.chunkWithLength(0xFFFFFFFF);
  seeds.push_back({"track-length-ffffffff", huge});
  // Four below the 32-bit maximum, so that any growth from replacing the empty SysEx pushes the
  // length past 2^32 − 1.
  seeds.push_back({"track-length-wraps-by-growth",
                   smf::header(0, 1, 96) + shortSysEx.chunkWithLength(0xFFFFFFFB)});
  seeds.push_back({"rmid-track-length-ffffffff", smf::rmid(huge)});

  // Lyrics whose break characters multiply the text: every "\\" and LF
  // adds an indented line.
  Track breaks;
  // 300 backslashes in a text event and 300 line feeds in a lyric event, followed by a mix of CR
  // and "/".
  breaks.text(0, smf::Bytes(300, '\\')).lyric(0, smf::Bytes(300, '\n')).lyric(0, "a\rb/");
  // Bytes above 0x7F mixed with a "/" and a "\" break.
  breaks.text(0, "caf\xE9/\xE0\xB8\x81\\").endOfTrack();
  seeds.push_back({"lyric-break-runs", smf::file(0, 96, {breaks})});
  return seeds;
}

// Broken files: the component must say what is wrong, and nothing worse.
std::vector<Seed> broken() {
  std::vector<Seed> seeds;
  seeds.push_back({"empty", ""});
  // A RIFF header whose form is WAVE.
  seeds.push_back({"not-midi", "RIFF" + smf::bytes({4, 0, 0, 0}) + "WAVE"});
  // 11 bytes, which is less than the 14-byte header.
  seeds.push_back({"header-cut-short", smf::header(1, 1, 480).substr(0, 11)});
  // The MThd chunk declares a length of 5, one byte short of the three 16-bit fields.
  seeds.push_back({"header-length-5", smf::chunk("MThd", smf::be16(0) + smf::be16(1) + "\x60")});

  Track noStatus;
  // A data byte arrives at delta 0 before any status byte has set a running status.
  noStatus.verbatim(bytes({0x00, 0x3C, 0x40})).endOfTrack();
  seeds.push_back({"data-byte-without-status", smf::file(0, 96, {noStatus})});

  Track pastChunk;
  // The SysEx claims 64 bytes, but only two follow and the chunk ends with no End of Track. Valid
  // tracks surround it.
  pastChunk.trackName("ok").verbatim(bytes({0x00, 0xF0, 0x40, 0x01, 0x02}));
  seeds.push_back(
      {"sysex-length-past-chunk", smf::file(1, 96, {named("Before"), pastChunk, named("After")})});

  Track longNumber;
  // Four continuation bytes 0x81 and then 0x01 make a five-byte delta, one more byte than a
  // variable-length number may have.
  longNumber.verbatim(bytes({0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 0x3C, 0x40})).endOfTrack();
  seeds.push_back({"five-byte-delta", smf::file(0, 96, {longNumber})});

  Track system;
  system.verbatim(bytes({0x00, 0xF2, 0x00, 0x00})).endOfTrack();
  seeds.push_back({"system-common-status", smf::file(0, 96, {system})});
  return seeds;
}

}  // namespace

std::vector<Seed> SeedCorpus() {
  std::vector<Seed> all;
  // Each group is copied out of the initializer list, whose elements are const, so the moves take
  // from that copy.
  for (auto part : {wellFormed(), lenient(), broken()}) {
    for (Seed& s : part) all.push_back(std::move(s));
  }
  return all;
}

}  // namespace kelvaro_fuzz
