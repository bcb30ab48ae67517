#include "cli/json_report.h"

#include <charconv>
#include <cstdint>
#include <exception>
#include <new>
#include <optional>
#include <string_view>

#include "cli/buffered_output.h"
#include "cli/command_line.h"
#include "cli/file_encoding.h"
#include "cli/file_text.h"
#include "cli/json_windows.h"
#include "cli/json_writer.h"
#include "cli/standard_input.h"
#include "gmcheck/gm_check.h"
#include "lyrics/lyrics_extraction.h"
#include "midifile/midi_file_component.h"
#include "midifile/path_utf8.h"
#include "report/sysex_scan.h"
#include "sysex/sysex_name.h"
#include "text/display_text.h"
#include "text/encoding_guess.h"
#include "text/utf16_text.h"
#include "text/utf8.h"

namespace kelvaro {
namespace {

constexpr int kMetaTrackName = 0x03;

// A track name as the report keeps it: UTF-16 as marked UTF-8.
std::string shownName(const std::string& name, const TextEncoding& encoding) {
  if (!NeedsEncoding(name)) return name;
  const std::optional<Utf16Text> utf16 = FindUtf16Text(name, encoding);
  return utf16 ? MarkedUtf8(Utf16ToUtf8(*utf16)) : name;
}

void appendNumber(std::string& out, std::int64_t value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

void appendStringOrNull(std::string& out, std::string_view text) {
  if (text.empty()) {
    out += "null";
  } else {
    AppendJsonString(out, text);
  }
}

// A SysEx's checksum state: "ok", "bad", or null for a message without one.
std::string_view checksumJson(ChecksumState state) {
  switch (state) {
    case ChecksumState::Ok:
      return "\"ok\"";
    case ChecksumState::Bad:
      return "\"bad\"";
    case ChecksumState::None:
      break;
  }
  return "null";
}

// One element of the sysex array, written as text: a file can hold millions
// of SysEx messages, and building a JSON value for each costs more than
// reading and naming them. Its fields: track, position, length, data (the
// bytes from the F0 in hex), name, manufacturer and checksum.
void appendSysExEntry(std::string& out, int track, std::int32_t position, std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out += "{\"track\":";
  appendNumber(out, track);
  out += ",\"position\":";
  appendNumber(out, position);
  out += ",\"length\":";
  appendNumber(out, static_cast<std::int64_t>(bytes.size()));
  out += ",\"data\":\"";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) out.push_back(' ');
    const auto byte = static_cast<unsigned char>(bytes[i]);
    out.push_back(kDigits[byte >> 4]);
    out.push_back(kDigits[byte & 0x0F]);
  }
  const SysExName named = NameSysEx(bytes);
  out += "\",\"name\":";
  appendStringOrNull(out, named.name);
  out += ",\"manufacturer\":";
  appendStringOrNull(out, named.manufacturer);
  out += ",\"checksum\":";
  out += checksumJson(named.checksum);
  out.push_back('}');
}

// Opens the file, or the standard input's bytes read once before.
void openFile(MidiFileComponent& mf1, const std::filesystem::path& file,
              const std::optional<std::string>& standardInput) {
  mf1.FilePath(file);
  if (standardInput) mf1.OpenBytes(*standardInput);
}

// Where a walk of the tracks stopped: at a failure, or after the last track.
struct WalkEnd {
  int track = 0;             // the track it stopped in; past the last when done
  std::int32_t message = 0;  // the message that failed; 0 when the track itself did
  std::exception_ptr failure;
};

// Header, tracks and SysEx messages, read member by member as the scan reads
// them, in two walks so that both arrays stream: the tracks first, then the
// SysEx messages up to where the first walk stopped. A failure leaves what
// was read before it in the object, and is thrown at the end.
void addReportFacts(JsonObjectWriter& object, BufferedOutput& output, MidiFileComponent& mf1,
                    const TextDecoder& decoder) {
  object.member("format", mf1.FileFormat());
  object.member("division", mf1.TimeDivision());
  const int trackCount = mf1.TrackCount();

  object.key("tracks");
  JsonArrayWriter tracks(output);
  WalkEnd end{trackCount + 1, 0, nullptr};
  for (int track = 1; track <= trackCount && !end.failure; ++track) {
    std::int32_t message = 0;
    try {
      mf1.CurrentTrack(track);
      const std::int32_t messageCount = mf1.MessageCount();
      std::optional<std::string> name;
      for (message = 1; message <= messageCount; ++message) {
        mf1.CurrentMessage(message);
        const int status = mf1.StatusByte();
        if (status == kStatusMeta) {
          if (!name && mf1.MetaKind() == kMetaTrackName) name = std::string(mf1.MetaText());
        } else if (status == kStatusSysEx) {
          mf1.SysExData();
        }
      }
      Json entry{{"number", track}, {"messages", messageCount}};
      entry["name"] =
          name ? Json(DisplayText(shownName(*name, decoder.encoding()), decoder)) : Json(nullptr);
      entry["name_hex"] = name ? Json(HexBytes(*name)) : Json(nullptr);
      tracks.add(entry);
    } catch (...) {
      end = {track, message, std::current_exception()};
    }
  }
  tracks.end();

  object.key("sysex");
  JsonArrayWriter sysex(output);
  std::string bytes;  // one message from its F0, the buffer kept for them all
  try {
    for (int track = 1; track <= trackCount && track <= end.track; ++track) {
      if (track == end.track && end.message == 0) break;
      mf1.CurrentTrack(track);
      const std::int32_t messageCount = mf1.MessageCount();
      const std::int32_t last = track == end.track ? end.message - 1 : messageCount;
      for (std::int32_t message = 1; message <= last; ++message) {
        mf1.CurrentMessage(message);
        if (mf1.StatusByte() != kStatusSysEx) continue;
        bytes.assign(1, '\xF0');
        bytes += mf1.SysExData();
        appendSysExEntry(sysex.element(), track, message, bytes);
        sysex.elementDone();
      }
    }
  } catch (...) {
    // The object stays whole: the array ends where the walk stopped.
    sysex.end();
    throw;
  }
  sysex.end();
  if (end.failure) std::rethrow_exception(end.failure);
}

// A path member, with its bytes in hex beside it ("path_hex") when the name
// is not UTF-8, so that a script can find the file again.
void addPath(JsonObjectWriter& object, const std::string& key, const std::filesystem::path& file) {
  const std::string path = PathUtf8(file);
  object.member(key, path);
  if (!IsValidUtf8(path)) object.member(key + "_hex", HexBytes(path));
}

Json findingsJson(const std::vector<GmFinding>& findings) {
  Json array = Json::array();
  for (const GmFinding& finding : findings) {
    const bool placed = finding.track > 0;
    array.push_back(
        {{"severity", std::string(GmSeverityText(finding.severity))},
         {"rule", finding.rule},
         {"track", placed ? Json(finding.track) : Json(nullptr)},
         {"message", placed ? Json(finding.message) : Json(nullptr)},
         {"time", placed ? Json(static_cast<double>(finding.micros) / 1e6) : Json(nullptr)},
         {"count", finding.count},
         {"text", finding.text}});
  }
  return array;
}

Json checkJson(const GmCheck& check) {
  return {{"verdict", std::string(GmVerdictText(check.verdict))},
          {"made_for", check.madeFor.empty() ? Json(nullptr) : Json(check.madeFor)},
          {"findings", findingsJson(check.findings)}};
}

// The check, and with a copy the copy's: what its GM System On fixed and
// what it cannot fix. A file the report has open is checked as the report
// read it, not read again.
void addCheck(JsonObjectWriter& object, MidiFileComponent& mf1, const std::filesystem::path& file,
              const std::optional<std::string>& standardInput, bool withCopy) {
  if (!mf1.isOpen()) {
    openFile(mf1, file, standardInput);
    mf1.Operation(kOperationOpen);
  }
  const GmCheck check = CheckForGm(mf1);
  mf1.Operation(kOperationClose);
  Json json = checkJson(check);
  if (withCopy) {
    MidiFileComponent copy;
    copy.FilePath(NewFileName(file));
    copy.Operation(kOperationOpen);
    const GmCheck copyCheck = CheckForGm(copy);
    const GmCopyComparison comparison = CompareWithCopy(check, copyCheck);
    json["copy"] = {
        {"verdict", std::string(GmVerdictText(copyCheck.verdict))},
        {"made_for", copyCheck.madeFor.empty() ? Json(nullptr) : Json(copyCheck.madeFor)},
        {"fixed", findingsJson(comparison.fixed)},
        {"cannot_fix", findingsJson(comparison.remaining)}};
  }
  object.member("check", json);
}

Json errorObject(const std::exception& failure, const std::string& message) {
  Json error;
  const auto* midi = dynamic_cast<const MidiFileError*>(&failure);
  // Running out of memory is the file being too large to hold.
  const bool outOfMemory = dynamic_cast<const std::bad_alloc*>(&failure) != nullptr;
  error["code"] = midi          ? Json(static_cast<int>(midi->code()))
                  : outOfMemory ? Json(static_cast<int>(ErrorCode::FileUnreadable))
                                : Json(nullptr);
  error["message"] = message;
  error["track"] = midi && midi->track() != 0 ? Json(midi->track()) : Json(nullptr);
  error["byte_offset"] = midi && midi->byteOffset() ? Json(*midi->byteOffset()) : Json(nullptr);
  return error;
}

}  // namespace

std::string HexBytes(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(bytes.size() * 3);
  for (const char c : bytes) {
    if (!hex.empty()) hex.push_back(' ');
    const auto byte = static_cast<unsigned char>(c);
    hex.push_back(kDigits[byte >> 4]);
    hex.push_back(kDigits[byte & 0x0F]);
  }
  return hex;
}

std::string JsonOfListingFailure(const std::filesystem::path& file, const std::string& message) {
  std::string line;
  BufferedOutput output([&line](std::string_view bytes) {
    line += bytes;
    return true;
  });
  JsonObjectWriter object(output);
  addPath(object, "path", file);
  object.member("error", Json{{"code", static_cast<int>(ErrorCode::FileUnreadable)},
                              {"message", message},
                              {"track", nullptr},
                              {"byte_offset", nullptr}});
  object.end();
  output.close();
  return line;
}

JsonOfFileResult JsonOfFile(const std::filesystem::path& file, const JsonRequest& request,
                            const TextSink& sink) {
  JsonOfFileResult result;
  BufferedOutput output(sink);
  JsonObjectWriter object(output);
  addPath(object, "path", file);
  // The file's text is read in one encoding, as the windows show it.
  FileEncoding encoding(request.encoding);
  std::optional<JsonLyrics> lyrics;
  try {
    std::optional<std::string> standardInput;
    if (file == kStandardInputPath) standardInput = ReadStandardInput();
    MidiFileComponent mf1;
    if (request.report) {
      openFile(mf1, file, standardInput);
      mf1.Operation(kOperationOpen);
      addReportFacts(object, output, mf1, encoding.decoderFor(mf1.FileBytes()));
      if (request.writeNewFile) {
        if (!request.copy.refusal.empty()) {
          throw MidiFileError(ErrorCode::WriteFailed, request.copy.refusal);
        }
        SilentReport silent(request.copy, file);
        ScanFile(file, mf1, silent);
        addPath(object, "new_file", NewFileName(file));
        result.copy = silent.alreadyThere() ? CopyResult::AlreadyThere : CopyResult::Written;
      }
      if (!request.copyOf.empty()) addPath(object, "copy_of", request.copyOf);
      // The check reads the file as the report did; without it, the file's
      // bytes need not be held any longer.
      if (!request.check) mf1.Operation(kOperationClose);
    }
    bool copyWritten = request.report && request.writeNewFile;
    if (request.check && request.writeNewFile && !request.report) {
      if (!request.copy.refusal.empty()) {
        throw MidiFileError(ErrorCode::WriteFailed, request.copy.refusal);
      }
      openFile(mf1, file, standardInput);
      SilentReport silent(request.copy, file);
      ScanFile(file, mf1, silent);
      addPath(object, "new_file", NewFileName(file));
      result.copy = silent.alreadyThere() ? CopyResult::AlreadyThere : CopyResult::Written;
      copyWritten = true;
    }
    if (request.check) addCheck(object, mf1, file, standardInput, copyWritten);
    if (request.lyrics) {
      openFile(mf1, file, standardInput);
      lyrics.emplace(encoding, output);
      lyrics->beginMember(object);
      ShowLyricsWithTicks(mf1, *lyrics, lyrics->ticks());
      lyrics->finish();
      lyrics.reset();
    }
  } catch (const std::exception& failure) {
    result.error = FailureMessage(file, failure);
    // What the lyrics had so far; out of memory, only what is out already.
    if (lyrics) {
      try {
        if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr) throw failure;
        lyrics->finish();
      } catch (const std::exception&) {
        lyrics->abandon();
      }
    }
    object.member("error", errorObject(failure, result.error));
  }
  // The encoding the text was read in: also for a file read whole whose text
  // never needed one (ASCII); not for one that failed before its text.
  if ((request.report || request.lyrics) && (encoding.decided() || result.error.empty())) {
    object.member("encoding", encoding.inForce().name);
    object.member("encoding_guessed", encoding.guessed());
  }
  object.end();
  output.close();
  return result;
}

}  // namespace kelvaro
