// A report window for tests: it records the report text and the yields, and
// lets a test act during a yield (tick "Write new file?", fail). The text
// holds the program's own text as it came; kept holds the bytes a window
// keeps, the program's own text marked among the file's.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "report/report_window.h"

struct FakeReportWindow : kelvaro::ReportWindow {
  std::string text = "Text1";  // what the report box holds before a first scan
  std::string kept;
  std::vector<std::string> ownTexts;
  bool checked = false;
  int yields = 0;
  std::function<void(FakeReportWindow&)> onYield;
  // When the scan asked for the file's encoding: the report text by then.
  std::vector<std::string> textsWhenEncodingAsked;

  kelvaro::TextEncoding encoding;  // the one the text reads in
  // Each SysEx the scan reported: the line it was told of (the report's
  // last, counted from 0) and the data.
  std::vector<std::pair<std::size_t, std::string>> sysExReports;

  kelvaro::TextEncoding fileEncoding(std::string_view fileBytes) override {
    textsWhenEncodingAsked.push_back(text);
    encoding = ReportWindow::fileEncoding(fileBytes);
    return encoding;
  }
  void clearReport() override {
    text.clear();
    kept.clear();
  }
  void appendReport(std::string_view bytes) override {
    text += bytes;
    kept += bytes;
  }
  void appendOwnReport(std::string_view utf8) override {
    text += utf8;
    kelvaro::AppendOwnText(kept, utf8);
    ownTexts.emplace_back(utf8);
  }
  bool writeNewFileChecked() override { return checked; }
  void sysExReported(std::string_view data) override {
    std::size_t lastLine = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos;
         at = text.find("\r\n", at + 2)) {
      ++lastLine;
    }
    sysExReports.emplace_back(lastLine, data);
  }
  void yield() override {
    ++yields;
    if (onYield) onYield(*this);
  }
};
