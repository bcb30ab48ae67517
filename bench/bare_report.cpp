// kelvaro_bare_report FILE: the SysEx report of FILE printed straight from a
// bare decode loop, in the layout `kelvaro --report` prints (header lines,
// one line per track, one per SysEx, the end line). The reference point that
// `kelvaro --report` is timed against: the least work that prints the same
// facts. Text from the file is printed as raw bytes.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bare_decode.h"

namespace {

// A number written with a leading space when it is not negative.
std::string str(long long n) { return (n >= 0 ? " " : "") + std::to_string(n); }

std::string lastChars(const std::string& s, std::size_t k) {
  return s.size() <= k ? s : s.substr(s.size() - k);
}

void appendHex(std::string& out, unsigned char byte) {
  static constexpr char digits[] = "0123456789ABCDEF";
  if (byte >= 16) out += digits[byte >> 4];
  out += digits[byte & 15];
}

// Report text on its way to standard output, written in blocks of about
// 64 KiB.
class Report {
 public:
  void add(std::string_view line) { lineBuffer() += line; }
  // The text, a new line begun, for the caller to append the line's parts.
  std::string& lineBuffer() {
    if (text_.size() >= 65536) flush();
    text_ += '\n';
    return text_;
  }
  void flush() {
    std::fwrite(text_.data(), 1, text_.size(), stdout);
    text_.clear();
  }

 private:
  std::string text_;
};

int fail(Report& report, const char* path, const std::string& what) {
  report.flush();
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %s\n", path, what.c_str());
  return 1;
}

// What one pass over a track adds to the report. The header line carries the
// track's message count, known only at the pass's end, so the pass records
// its lines and they are written after it.
struct Line {
  enum class Kind { Header, Name, SysEx } kind;
  long long message;      // for SysEx lines
  std::string_view data;  // the name, or the SysEx data
};

struct Pass {
  long long count = 0;
  bool stoppedAtPort = false;  // the track's first port event in the scan ends the pass
  std::vector<Line> lines;
};

bool walkTrack(std::string_view body, bool portHandled, Pass& pass) {
  pass.count = 0;
  pass.stoppedAtPort = false;
  pass.lines.clear();
  bool shown = false;
  return bare::forEachEvent(body, [&](const bare::Event& e) {
    long long k = ++pass.count;
    if (pass.stoppedAtPort) return true;  // counting only
    if (e.status == 0xFF) {
      if (e.metaKind == 0x51 && !shown) {
        pass.lines.push_back({Line::Kind::Header, 0, {}});
        shown = true;
      } else if (e.metaKind == 0x03) {
        pass.lines.push_back({Line::Kind::Name, 0, e.data});
        shown = true;
      } else if (e.metaKind == 0x21 && !portHandled) {
        pass.stoppedAtPort = true;
      }
    } else if (e.status == 0xF0) {
      if (!shown) pass.lines.push_back({Line::Kind::Header, 0, {}});
      shown = true;
      pass.lines.push_back({Line::Kind::SysEx, k, e.data});
    }
    return true;
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kelvaro_bare_report FILE\n");
    return 2;
  }
  const char* path = argv[1];
  Report report;
  auto file = bare::readWholeFile(path);
  if (!file) return fail(report, path, "cannot read the file");
  auto layout = bare::locateTracks(file->view());
  if (!layout) return fail(report, path, "not a Standard MIDI File");

  int trackCount = static_cast<int>(layout->tracks.size());
  report.add(std::string(" File name: ") + path);
  report.add(" No of tracks: " + str(trackCount));
  report.add(" Track Format: " + str(layout->format) + " Time Format: " + str(layout->division));

  std::string headerPending;
  bool headerShown = false;
  bool portHandled = false;
  Pass pass;
  for (int i = 1; i <= trackCount; ++i) {
    std::string_view body = layout->tracks[static_cast<std::size_t>(i - 1)];
    do {
      if (!headerShown) report.add(headerPending);
      if (!walkTrack(body, portHandled, pass)) {
        return fail(report, path, "track " + std::to_string(i) + " holds an undecodable event");
      }
      portHandled = portHandled || pass.stoppedAtPort;
      headerPending = " " + lastChars("  " + str(i), 3) +
                      " Messages: " + lastChars("    " + str(pass.count), 6) + " Name: ";
      headerShown = false;
      for (const Line& line : pass.lines) {
        headerShown = true;
        if (line.kind == Line::Kind::Header) {
          report.add(headerPending);
        } else if (line.kind == Line::Kind::Name) {
          report.lineBuffer().append(headerPending).append(line.data);
        } else {
          std::string& out = report.lineBuffer();
          out.append("     No ").append(str(line.message)).append(" - Length: ");
          out.append(str(static_cast<long long>(line.data.size()) + 1)).append(" - F0");
          for (std::size_t j = 0; j < line.data.size() && j < 20; ++j) {
            out += ' ';
            appendHex(out, static_cast<unsigned char>(line.data[j]));
          }
        }
      }
    } while (pass.stoppedAtPort);
  }
  if (!headerShown) report.add(headerPending);
  report.add("\n End of MID File");
  report.add("");
  report.flush();
  return 0;
}
