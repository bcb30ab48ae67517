// A lyrics window for tests: it records caption, text, shows and yields, and
// lets a test act during a yield. The text holds the program's own text as it
// came; kept holds the bytes a window keeps, the program's own text marked
// among the file's.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lyrics/lyrics_window.h"

struct FakeLyricsWindow : kelvaro::LyricsWindow {
  std::string caption = "Quavertide - Lyrics Display";  // the caption before a first extraction
  std::string text;
  std::string kept;
  std::vector<std::string> ownTexts;
  int shows = 0;
  int yields = 0;
  std::string textAtFirstShow;
  std::function<void(FakeLyricsWindow&)> onYield;
  std::optional<kelvaro::TextEncoding> chosenEncoding;  // as if chosen by hand
  kelvaro::TextEncoding encoding;                       // the one the text reads in

  std::vector<std::string> textsWhenEncodingAsked;

  kelvaro::TextEncoding fileEncoding(std::string_view fileBytes) override {
    textsWhenEncodingAsked.push_back(text);
    encoding = chosenEncoding ? *chosenEncoding : LyricsWindow::fileEncoding(fileBytes);
    return encoding;
  }

  void setCaption(std::string_view utf8) override { caption = utf8; }
  void clearLyrics() override {
    text.clear();
    kept.clear();
  }
  void appendLyrics(std::string_view bytes) override {
    text += bytes;
    kept += bytes;
  }
  void appendOwnLyrics(std::string_view utf8) override {
    text += utf8;
    kelvaro::AppendOwnText(kept, utf8);
    ownTexts.emplace_back(utf8);
  }
  void showWindow() override {
    if (shows++ == 0) textAtFirstShow = text;
  }
  void yield() override {
    ++yields;
    if (onYield) onYield(*this);
  }
};
