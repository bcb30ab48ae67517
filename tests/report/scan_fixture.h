// What the scan tests share: a folder for the files, the component, a fake
// window, and the report's lines written the way the report holds them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include "midifile/midi_file_component.h"
#include "report/sysex_scan.h"
#include "support/fake_report_window.h"
#include "support/smf_builder.h"

// Each line after its CR LF, so the first line of a report is empty.
inline std::string reportLines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    text += "\r\n";
    text += line;
  }
  return text;
}

// A path as the report shows it: its UTF-8 bytes.
inline std::string shown(const std::filesystem::path& path) {
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

class ScanTest : public ::testing::Test {
 protected:
  std::filesystem::path write(std::string_view name, const smf::Bytes& bytes) {
    const std::filesystem::path path = dir / name;
    smf::writeFile(path, bytes);
    return path;
  }
  // The files in the folder, so a test sees what a scan wrote.
  int fileCount() const {
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++n;
    return n;
  }

  smf::TempDir dir;
  kelvaro::MidiFileComponent mf1;
  FakeReportWindow window;
};
