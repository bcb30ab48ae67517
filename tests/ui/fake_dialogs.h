// Dialogs answered by the test: queued answers for the Open dialog and for
// questions (No when none is queued, as the real default), and the messages
// and questions shown, with a hook that runs while a message box would be up.
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "ui/dialogs.h"

struct FakeDialogs : kelvaro::Dialogs {
  std::deque<std::optional<std::filesystem::path>> answers;  // nullopt: Cancel
  std::vector<std::filesystem::path> startFolders;           // one per Open dialog
  QStringList messages;
  std::function<void(const QString&)> whileMessageShown;
  // Answers to the Save dialog of the lyrics (nullopt: Cancel), and the
  // files it proposed.
  std::deque<std::optional<LyricsFileChoice>> lyricsFileAnswers;
  std::vector<std::filesystem::path> proposedLyricsFiles;
  std::deque<bool> yesNoAnswers;  // true: Yes
  QStringList questions;
  std::function<void(const QString&)> whileQuestionAsked;

  std::optional<std::filesystem::path> chooseMidiFile(
      QWidget*, const std::filesystem::path& folder) override {
    startFolders.push_back(folder);
    if (answers.empty()) return std::nullopt;
    auto answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::optional<LyricsFileChoice> chooseLyricsFile(QWidget*,
                                                   const std::filesystem::path& proposed) override {
    proposedLyricsFiles.push_back(proposed);
    if (lyricsFileAnswers.empty()) return std::nullopt;
    auto answer = lyricsFileAnswers.front();
    lyricsFileAnswers.pop_front();
    return answer;
  }
  void showMessage(QWidget*, const QString& text) override {
    messages.append(text);
    if (whileMessageShown) whileMessageShown(text);
  }
  bool askYesNo(QWidget*, const QString& question) override {
    questions.append(question);
    if (whileQuestionAsked) whileQuestionAsked(question);
    if (yesNoAnswers.empty()) return false;
    const bool answer = yesNoAnswers.front();
    yesNoAnswers.pop_front();
    return answer;
  }
};
