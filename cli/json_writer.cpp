#include "cli/json_writer.h"

#include "text/utf8.h"

namespace kelvaro {

void AppendJson(std::string& out, const Json& value) {
  out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void AppendJsonString(std::string& out, std::string_view text) {
  if (!IsValidUtf8(text)) {
    AppendJson(out, Json(text));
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
  AppendJsonString(output_.text(), text);
  output_.writeIfLarge();
}

}  // namespace kelvaro
