// What the fuzz harnesses share: a failed check, and files read and written
// whole.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kelvaro_fuzz {

// A check that did not hold: the harness's answer, not the program's.
struct Finding {
  std::string what;
};

inline void require(bool ok, const std::string& what) {
  if (!ok) throw Finding{what};
}

// Runs a harness's checks: the finding, or any exception the program let
// out, is the answer; nothing when every check held.
template <typename Checks>
std::optional<std::string> FindingOf(Checks&& checks) {
  try {
    checks();
  } catch (const Finding& f) {
    return f.what;
  } catch (const std::exception& e) {
    return std::string("unexpected exception: ") + e.what();
  }
  return std::nullopt;
}

inline std::string readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A temporary file the program under test wrote into, from its start.
inline std::string readAll(std::FILE* file) {
  std::string out;
  std::rewind(file);
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) out.append(buffer, n);
  return out;
}

inline void writeBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("the harness cannot write " + path.string());
}

}  // namespace kelvaro_fuzz
