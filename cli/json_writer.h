// JSON written piece by piece into a file's output as it is read: an object's
// members and an array's elements go out in order, never gathered into one
// value, since a file's arrays (its SysEx messages, its lyrics lines) can run
// to millions of entries.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "cli/buffered_output.h"

namespace kelvaro {

using Json = nlohmann::ordered_json;

// Text that is not UTF-8 (a path on a system that allows any bytes) gets
// U+FFFD rather than stopping the run; path_hex then gives the bytes.
void AppendJson(std::string& out, const Json& value);

// A string as the library writes it, without building a value for it.
void AppendJsonString(std::string& out, std::string_view text);

// The object's members, written in order: `"key":value` with the comma
// between them.
class JsonObjectWriter {
 public:
  explicit JsonObjectWriter(BufferedOutput& output) : output_(output) { output_.text() += '{'; }
  // Writes the key; the value is appended to the text returned.
  std::string& key(std::string_view name);
  void member(std::string_view name, const Json& value) { AppendJson(key(name), value); }
  void end();

 private:
  BufferedOutput& output_;
  int members_ = 0;
};

// An array written element by element.
class JsonArrayWriter {
 public:
  explicit JsonArrayWriter(BufferedOutput& output) : output_(output) { output_.text() += '['; }
  void add(const Json& value);
  void addString(std::string_view text);
  // An element the caller writes as JSON text itself, for the arrays that
  // run to millions of small objects: the comma is written, the text to
  // append to is returned, and elementDone() ends the element.
  std::string& element();
  void elementDone() { output_.writeIfLarge(); }
  void end() { output_.text() += ']'; }

 private:
  BufferedOutput& output_;
  std::size_t elements_ = 0;
};

}  // namespace kelvaro
