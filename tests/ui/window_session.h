// One run of the program's windows for a test: the main window with its
// dialogs answered by the test, and a record of the program's end.
#pragma once

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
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
  // A click on the main window acts once the window is in front: one that
  // brings it forward from behind the lyrics window does nothing more.
  void bringForward() {
    const QWidget* active = QApplication::activeWindow();
    if (active == nullptr || active == &form) return;
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTest::qWait(300);  // past the moment in which a click only activates
  }
  void clickLyrics() {
    bringForward();
    QTest::mouseClick(control<QPushButton>("Command1"), Qt::LeftButton);
  }
  // Open, answered with the file.
  void open(const std::filesystem::path& file) {
    bringForward();
    dialogs.answers.push_back(file);
    QTest::mouseClick(control<QPushButton>("Command2"), Qt::LeftButton);
  }
  // A file of the test's folder.
  std::filesystem::path write(const std::string& name, const smf::Bytes& bytes) const {
    smf::writeFile(dir / name, bytes);
    return dir / name;
  }
  // The report box's context menu, as the user opens it: its action named
  // text, if any, triggered once the menu has closed when trigger is set.
  QAction* reportContextAction(const QString& text, bool trigger) {
    QAction* found = nullptr;
    QTimer::singleShot(0, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      QVERIFY(menu != nullptr);
      for (QAction* action : menu->actions()) {
        if (action->text() == text) found = action;
      }
      menu->close();
    });
    emit report()->customContextMenuRequested(QPoint(5, 5));
    if (found != nullptr && trigger) found->trigger();
    return found;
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
