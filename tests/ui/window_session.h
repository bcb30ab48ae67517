// One run of the program's windows for a test: the main window with its
// dialogs answered by the test, and a record of the program's end.
#pragma once

#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <string>

#include "fake_dialogs.h"
#include "support/smf_builder.h"
#include "ui/lyrics_form.h"
#include "ui/main_form.h"
#include "ui/text_view.h"
#include "ui/ui_loop.h"

struct WindowSession {
  smf::TempDir dir;  // first in, last out: removed after the windows are gone
  FakeDialogs dialogs;
  int quits = 0;
  kelvaro::UiLoop loop{[this] { ++quits; }};
  kelvaro::MainForm form{dialogs, loop};

  template <typename T>
  T* control(const char* name) const {
    return form.findChild<T*>(QString::fromLatin1(name));
  }
  kelvaro::TextView* report() const { return control<kelvaro::TextView>("Text1"); }
  QCheckBox* check1() const { return control<QCheckBox>("Check1"); }
  void clickLyrics() const { QTest::mouseClick(control<QPushButton>("Command1"), Qt::LeftButton); }
  // Open, answered with the file.
  void open(const std::filesystem::path& file) {
    dialogs.answers.push_back(file);
    QTest::mouseClick(control<QPushButton>("Command2"), Qt::LeftButton);
  }
  // A file of the test's folder.
  std::filesystem::path write(const std::string& name, const smf::Bytes& bytes) const {
    smf::writeFile(dir / name, bytes);
    return dir / name;
  }
  kelvaro::LyricsForm* lyrics() const { return form.lyricsForm(); }
  kelvaro::TextView* lyricsText() const {
    return lyrics() ? lyrics()->findChild<kelvaro::TextView*>(QStringLiteral("Text1")) : nullptr;
  }
};

// A path as the windows show it.
inline QString shownPath(const std::filesystem::path& path) {
  return QString::fromStdString(path.string());
}
