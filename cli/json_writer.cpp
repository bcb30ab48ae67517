#include "cli/json_writer.h"

#include "text/utf8.h"

namespace kelvaro {

void AppendJson(std::string& out, const Json& value) {
  out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

namespace {

// Escaped UTF-8 text between a JSON string's quotes. Escapes are of single
// bytes, so the text may be cut anywhere.
void appendJsonStringBody(std::string& out, std::string_view text) {
  static constexpr char kDigits[] = "0123456789abcdef";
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
}

// A long string's pieces go out as they are escaped, so that the output
// never holds it whole.
constexpr std::size_t kStringPiece = std::size_t{1} << 16;

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
  if (!IsValidUtf8(text)) {
    AppendJson(out, Json(text));
    return;
  }
  out.push_back('"');
  appendJsonStringBody(out, text);
  out.push_back('"');
}

std::string& JsonObjectWriter::key(std::string_view name) {
  std::string& text = output_.text();
  if (members_++ > 0) text += ',';
  AppendJson(text, Json(name));
  text += ':';
  return text;
}

void JsonObjectWriter::end() {
  output_.text() += "}\n";
  output_.writeIfLarge();
}

void JsonArrayWriter::add(const Json& value) {
  if (elements_++ > 0) output_.text() += ',';
  AppendJson(output_.text(), value);
  output_.writeIfLarge();
}

std::string& JsonArrayWriter::element() {
  if (elements_++ > 0) output_.text() += ',';
  return output_.text();
}

void JsonArrayWriter::addString(std::string_view text) {
  if (elements_++ > 0) output_.text() += ',';
  if (!IsValidUtf8(text)) {
    AppendJsonString(output_.text(), text);
  } else {
    output_.text().push_back('"');
    while (!text.empty()) {
      const std::string_view piece = text.substr(0, kStringPiece);
      appendJsonStringBody(output_.text(), piece);
      output_.writeIfLarge();
      text.remove_prefix(piece.size());
    }
    output_.text().push_back('"');
  }
  output_.writeIfLarge();
}

}  // namespace kelvaro
