#include "cli/json_report.h"

#include <cstdint>
#include <exception>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "cli/buffered_output.h"
#include "cli/command_line.h"
#include "cli/file_encoding.h"
#include "lyrics/lyrics_extraction.h"
#include "midifile/midi_file_component.h"
#include "midifile/path_utf8.h"
#include "report/sysex_scan.h"
#include "text/display_text.h"
#include "text/encoding_guess.h"
#include "text/utf16_text.h"
#include "text/utf8.h"

namespace kelvaro {
namespace {

using Json = nlohmann::ordered_json;

constexpr int kMetaTrackName = 0x03;

// Text that is not UTF-8 (a path on a system that allows any bytes) gets
// U+FFFD rather than stopping the run; path_hex then gives the bytes.
void appendJson(std::string& out, const Json& value) {
  out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A string as the library writes it, without building a value for it: the
// lyrics can hold tens of millions of lines.
void appendJsonString(std::string& out, std::string_view text) {
  if (!IsValidUtf8(text)) {
    appendJson(out, Json(text));
    return;
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  out.push_back('"');
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte < 0x20) {
          out += "\\u00";
          out.push_back(kDigits[byte >> 4]);
          out.push_back(kDigits[byte & 0x0F]);
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
}

// The object's members, written in order: `"key":value` with the comma
// between them.
class JsonObjectWriter {
 public:
  explicit JsonObjectWriter(BufferedOutput& output) : output_(output) { output_.text() += '{'; }
  std::string& key(std::string_view name) {
    std::string& text = output_.text();
    if (members_++ > 0) text += ',';
    appendJson(text, Json(name));
    text += ':';
    return text;
  }
  void member(std::string_view name, const Json& value) { appendJson(key(name), value); }
  void end() {
    output_.text() += "}\n";
    output_.writeIfLarge();
  }

 private:
  BufferedOutput& output_;
  int members_ = 0;
};

// An array written element by element.
class JsonArrayWriter {
 public:
  explicit JsonArrayWriter(BufferedOutput& output) : output_(output) { output_.text() += '['; }
  void add(const Json& value) {
    if (elements_++ > 0) output_.text() += ',';
    appendJson(output_.text(), value);
    output_.writeIfLarge();
  }
  void addString(std::string_view text) {
    if (elements_++ > 0) output_.text() += ',';
    appendJsonString(output_.text(), text);
    output_.writeIfLarge();
  }
  void end() { output_.text() += ']'; }

 private:
  BufferedOutput& output_;
  std::size_t elements_ = 0;
};

// The copy is written by the scan itself, so that --json writes exactly the
// file that --report writes; its text is not wanted here.
class SilentReport : public ReportWindow {
 public:
  SilentReport(const CopyPolicy& copy, const std::filesystem::path& scanned)
      : copy_(copy), scanned_(scanned) {}
  void clearReport() override {}
  void appendReport(std::string_view) override {}
  void appendOwnReport(std::string_view) override {}
  bool writeNewFileChecked() override { return true; }
  bool replaceExistingFile(const std::filesystem::path& file) override {
    return MayReplace(copy_, file, scanned_);
  }
  void yield() override {}

 private:
  const CopyPolicy& copy_;
  const std::filesystem::path& scanned_;
};

// The lyrics member: the caption, and the text's lines as they complete.
// Only the text's start is held, as on the plain output: the extraction
// replaces a text of header lines only by "There are no lyrics in this file",
// and a text longer than kHeldAtMost holds lyrics.
class StreamedJsonLyrics : public LyricsWindow {
 public:
  StreamedJsonLyrics(FileEncoding& encoding, BufferedOutput& output)
      : encoding_(encoding), output_(output) {}

  TextEncoding fileEncoding(std::string_view fileBytes) override {
    return encoding_.decoderFor(fileBytes).encoding();
  }
  void setCaption(std::string_view bytes) override { caption_ = bytes; }
  void clearLyrics() override { held_.clear(); }
  void appendLyrics(std::string_view bytes) override {
    if (lines_) {
      take(bytes);
      return;
    }
    held_ += bytes;
    if (held_.size() > kHeldAtMost) startLines();
  }
  void showWindow() override {}
  void yield() override {}

  // The lyrics member, also after a failure: what was read so far.
  void finish() {
    if (!lines_) startLines();
    // The text begins with CR LF, as every line added to it does; what
    // follows the last CR LF is the last line.
    if (!skippedFirst_ && line_.empty()) skippedFirst_ = true;
    addLine(line_);
    lines_->end();
    output_.text() += '}';
  }

  // Ends what was begun, and nothing more: after running out of memory.
  void abandon() {
    if (!lines_) return;
    lines_->end();
    output_.text() += '}';
  }

  // Written ahead of the lines once the text is long enough to stream.
  void beginMember(JsonObjectWriter& object) { object_ = &object; }

 private:
  static constexpr std::size_t kHeldAtMost = std::size_t{1} << 18;

  void startLines() {
    if (object_ != nullptr) object_->key("lyrics");
    object_ = nullptr;
    std::string& text = output_.text();
    text += "{\"caption\":";
    appendJson(text, Json(DisplayText(caption_)));
    text += ",\"lines\":";
    lines_.emplace(output_);
    std::string held = std::move(held_);
    held_ = std::string();
    take(held);
  }

  // Lines end at CR LF; a CR at the end of a piece waits for the next.
  void take(std::string_view bytes) {
    line_ += bytes;
    std::size_t start = 0;
    for (;;) {
      const std::size_t end = line_.find("\r\n", start);
      if (end == std::string::npos) break;
      const std::string_view line = std::string_view(line_).substr(start, end - start);
      if (!skippedFirst_) {
        skippedFirst_ = true;
        if (!line.empty()) addLine(line);
      } else {
        addLine(line);
      }
      start = end + 2;
    }
    line_.erase(0, start);
  }
  void addLine(std::string_view line) {
    shownLine_.clear();
    AppendDisplayLine(shownLine_, line, encoding_.decoder());
    lines_->addString(shownLine_);
  }

  FileEncoding& encoding_;
  BufferedOutput& output_;
  JsonObjectWriter* object_ = nullptr;
  std::string caption_;
  std::string held_;
  std::string line_;       // the open line
  std::string shownLine_;  // a line as it reads, kept to save allocating one per line
  bool skippedFirst_ = false;
  std::optional<JsonArrayWriter> lines_;
};

// A track name as the report keeps it: UTF-16 as marked UTF-8.
std::string shownName(const std::string& name, const TextEncoding& encoding) {
  if (!NeedsEncoding(name)) return name;
  const std::optional<Utf16Text> utf16 = FindUtf16Text(name, encoding);
  return utf16 ? MarkedUtf8(Utf16ToUtf8(*utf16)) : name;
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
  try {
    for (int track = 1; track <= trackCount && track <= end.track; ++track) {
      if (track == end.track && end.message == 0) break;
      mf1.CurrentTrack(track);
      const std::int32_t messageCount = mf1.MessageCount();
      const std::int32_t last = track == end.track ? end.message - 1 : messageCount;
      for (std::int32_t message = 1; message <= last; ++message) {
        mf1.CurrentMessage(message);
        if (mf1.StatusByte() != kStatusSysEx) continue;
        std::string bytes = "\xF0";
        bytes += mf1.SysExData();
        sysex.add(Json{{"track", track},
                       {"position", message},
                       {"length", bytes.size()},
                       {"data", HexBytes(bytes)}});
      }
    }
  } catch (...) {
    // The object stays whole: the array ends where the walk stopped.
    sysex.end();
    throw;
  }
  sysex.end();
  if (end.failure) std::rethrow_exception(end.failure);
  mf1.Operation(kOperationClose);
}

Json errorObject(const std::exception& failure, const std::string& message) {
  Json error;
  const auto* midi = dynamic_cast<const MidiFileError*>(&failure);
  error["code"] = midi ? Json(static_cast<int>(midi->code())) : Json(nullptr);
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
  const std::string path = PathUtf8(file);
  object.member("path", path);
  if (!IsValidUtf8(path)) object.member("path_hex", HexBytes(path));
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
  const std::string path = PathUtf8(file);
  object.member("path", path);
  if (!IsValidUtf8(path)) object.member("path_hex", HexBytes(path));
  std::optional<StreamedJsonLyrics> lyrics;
  try {
    std::optional<std::string> standardInput;
    if (file == kStandardInputPath) standardInput = ReadStandardInput();
    MidiFileComponent mf1;
    // The file's text is read in one encoding, as the windows show it.
    FileEncoding encoding(request.encoding);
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
        object.member("new_file", PathUtf8(NewFileName(file)));
        result.wroteNewFile = true;
      }
    }
    if (request.lyrics) {
      openFile(mf1, file, standardInput);
      lyrics.emplace(encoding, output);
      lyrics->beginMember(object);
      ShowLyrics(mf1, *lyrics);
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
  object.end();
  output.close();
  return result;
}

}  // namespace kelvaro
