// Which report line shows which SysEx message: what the scan tells its window
// for each SysEx line, and the messages read back from the file for a line
// long after the scan.
#include "report/sysex_lines.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "scan_fixture.h"

namespace {

using smf::Track;

const smf::Bytes kSystemOn = smf::bytes({0x7E, 0x7F, 0x09, 0x01, 0xF7});
const smf::Bytes kGsReset =
    smf::bytes({0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7});

// data bytes 1, 2, ... count, then F7
smf::Bytes counting(int count) {
  smf::Bytes data;
  for (int i = 1; i <= count; ++i) data.push_back(static_cast<char>(i));
  data.push_back('\xF7');
  return data;
}

// The report's lines, split at CR LF.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  lines.push_back(text.substr(start));
  return lines;
}

bool isSysExLine(const std::string& line) { return line.rfind("     No ", 0) == 0; }

// A window that keeps where each reported message lies, as the main window
// does.
struct LinesWindow : FakeReportWindow {
  kelvaro::MidiFileComponent& mf1;
  std::filesystem::path file;
  kelvaro::SysExLines lines;
  LinesWindow(kelvaro::MidiFileComponent& component, std::filesystem::path scanned)
      : mf1(component), file(std::move(scanned)) {}
  void clearReport() override {
    FakeReportWindow::clearReport();
    lines.start(file);
  }
  void sysExReported(std::string_view data) override {
    FakeReportWindow::sysExReported(data);
    lines.add(sysExReports.back().first, data, mf1.FileBytes());
  }
};

struct ReportedCase {
  const char* label;
  std::vector<Track> tracks;
  bool writeNewFile;
  // The data of each SysEx line, in report order.
  std::vector<smf::Bytes> data;
};

class ReportedSysExTest : public ScanTest, public ::testing::WithParamInterface<ReportedCase> {};

// Every SysEx line is told of once, right after it is added, with the data
// it shows, and no other line is; the lines read back give the message from
// its F0.
TEST_P(ReportedSysExTest, EachSysExLineWithItsMessage) {
  const ReportedCase& c = GetParam();
  const auto file = write("song.mid", smf::file(1, 96, c.tracks));
  LinesWindow lines(mf1, file);
  lines.checked = c.writeNewFile;

  kelvaro::ScanFile(file, mf1, lines);

  const std::vector<std::string> report = linesOf(lines.text);
  std::vector<std::size_t> sysExLines;
  for (std::size_t i = 0; i < report.size(); ++i) {
    if (isSysExLine(report[i])) sysExLines.push_back(i);
  }
  ASSERT_EQ(lines.sysExReports.size(), c.data.size());
  ASSERT_EQ(sysExLines.size(), c.data.size());
  EXPECT_EQ(lines.lines.size(), c.data.size());
  for (std::size_t i = 0; i < c.data.size(); ++i) {
    EXPECT_EQ(lines.sysExReports[i].first, sysExLines[i]) << i;
    EXPECT_EQ(lines.sysExReports[i].second, c.data[i]) << i;
    const auto message = lines.lines.messageOn(sysExLines[i]);
    ASSERT_TRUE(message.has_value()) << i;
    EXPECT_EQ(message->error, "") << i;
    EXPECT_EQ(message->bytes, "\xF0" + c.data[i]) << i;
  }
  for (std::size_t i = 0; i < report.size(); ++i) {
    if (!isSysExLine(report[i])) {
      EXPECT_FALSE(lines.lines.messageOn(i).has_value()) << i << ": " << report[i];
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Reports, ReportedSysExTest,
    ::testing::Values(
        ReportedCase{"NoSysEx", {Track().trackName("A").tempo(0).endOfTrack()}, false, {}},
        ReportedCase{
            "TwoTracks",
            {Track().trackName("A").sysex(0, kGsReset).endOfTrack(),
             Track().sysex(0, kSystemOn).noteOn(0, 0, 60, 90).sysex(0, kGsReset).endOfTrack()},
            false,
            {kGsReset, kSystemOn, kGsReset}},
        // The line lists twenty data bytes; the message read back is whole.
        ReportedCase{"MoreThanTwentyDataBytes",
                     {Track().sysex(0, counting(300)).endOfTrack()},
                     false,
                     {counting(300)}},
        ReportedCase{"NoClosingF7",
                     {Track().sysex(0, smf::bytes({0x43, 0x00})).endOfTrack()},
                     false,
                     {smf::bytes({0x43, 0x00})}},
        ReportedCase{"EmptyData", {Track().sysex(0, "").endOfTrack()}, false, {""}},
        // A port event walks its track again: each line is told of again.
        ReportedCase{"PortEventWalksItsTrackAgain",
                     {Track().sysex(0, kGsReset).port(0, 1).sysex(0, counting(3)).endOfTrack()},
                     false,
                     {kGsReset, kGsReset, counting(3)}},
        // With "Write new file?" the first SysEx becomes GM System On: its
        // first line shows the file's bytes, its line after the port event
        // the new ones, and each line's message is the one it shows.
        ReportedCase{"ReplacedMessageShownAgain",
                     {Track().sysex(0, kGsReset).port(0, 1).sysex(0, counting(3)).endOfTrack()},
                     true,
                     {kGsReset, kSystemOn, counting(3)}}),
    [](const auto& instance) { return std::string(instance.param.label); });

// The file read back is the file scanned: a file changed or removed since is
// not read as if it were, and the answer names it.
TEST_F(ScanTest, FileChangedOrRemovedSinceTheScanIsSaidSo) {
  for (const bool removed : {false, true}) {
    const auto file =
        write("song.mid", smf::file(1, 96, {Track().sysex(0, kGsReset).endOfTrack()}));
    LinesWindow lines(mf1, file);
    kelvaro::ScanFile(file, mf1, lines);
    ASSERT_EQ(lines.sysExReports.size(), 1u);
    const std::size_t line = lines.sysExReports.front().first;
    ASSERT_EQ(lines.lines.messageOn(line)->bytes, "\xF0" + kGsReset);

    if (removed) {
      std::filesystem::remove(file);
    } else {
      // Another message of the same length in its place, stamped later.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      smf::writeFile(file, smf::file(1, 96, {Track().sysex(0, counting(9)).endOfTrack()}));
    }
    const auto message = lines.lines.messageOn(line);
    ASSERT_TRUE(message.has_value());
    EXPECT_NE(message->error.find(shown(file)), std::string::npos) << message->error;
    EXPECT_NE(message->error.find("changed since its report was made"), std::string::npos)
        << message->error;
    EXPECT_NE(message->bytes, "\xF0" + counting(9));
  }
}

// A new report forgets the lines of the last.
TEST_F(ScanTest, NewReportForgetsTheLinesOfTheLast) {
  const auto first = write("a.mid", smf::file(1, 96, {Track().sysex(0, kGsReset).endOfTrack()}));
  const auto second = write("b.mid", smf::file(1, 96, {Track().tempo(0).endOfTrack()}));
  LinesWindow lines(mf1, first);
  kelvaro::ScanFile(first, mf1, lines);
  const std::size_t line = lines.sysExReports.front().first;
  ASSERT_TRUE(lines.lines.messageOn(line).has_value());
  lines.file = second;
  kelvaro::ScanFile(second, mf1, lines);
  EXPECT_EQ(lines.lines.size(), 0u);
  EXPECT_FALSE(lines.lines.messageOn(line).has_value());
}

}  // namespace
