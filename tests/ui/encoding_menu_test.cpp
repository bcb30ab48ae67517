// The "Encoding" submenu of both text boxes: a choice by hand shows the text
// already in the boxes again at once, from the bytes the windows keep, with
// no read of the file and no write; it holds for the file it was made for,
// and the checked item shows the encoding in force.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "headless_main.h"
#include "support/script_samples.h"
#include "window_session.h"

using smf::Track;

namespace {

const smf::ScriptSample& sample(const char* script) {
  for (const auto& s : smf::ScriptSamples()) {
    if (QString::fromLatin1(s.script) == QString::fromLatin1(script)) return s;
  }
  return smf::ScriptSamples().front();
}

smf::Bytes song(const smf::ScriptSample& s) {
  Track track;
  track.trackName(s.bytes(s.trackName));
  for (const char* line : s.lines) track.text(0, s.bytes(line) + "/");
  return smf::file(1, 480, {track.endOfTrack()});
}

// The texts of the Encoding submenu of the box's context menu; the item whose
// text starts with choice, if any, is chosen. checked: the checked item's
// text, before the choice.
QStringList useEncodingMenu(kelvaro::TextView* box, const QString& choice = {},
                            QString* checked = nullptr) {
  QStringList items;
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu != nullptr);
    auto* submenu = menu->findChild<QMenu*>(QStringLiteral("Encoding"));
    QVERIFY(submenu != nullptr);
    for (QAction* action : submenu->actions()) {
      if (action->isSeparator()) continue;
      items << action->text();
      if (checked != nullptr && action->isChecked()) *checked = action->text();
      if (!choice.isEmpty() && action->text().startsWith(choice)) action->trigger();
    }
    menu->close();
  });
  emit box->customContextMenuRequested(QPoint(5, 5));
  return items;
}

}  // namespace

class EncodingMenuTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<WindowSession> s;

 private slots:
  void init() {
    s = std::make_unique<WindowSession>();
    s->form.show();
  }
  void cleanup() { s.reset(); }

  void automaticShowsTheGuessAndTheCommonEncodings() {
    s->open(s->write("song.kar", song(sample("Japanese"))));
    const QStringList items = useEncodingMenu(s->report());
    QCOMPARE(items.value(0), QStringLiteral("Automatic (Japanese, Shift-JIS)"));
    QCOMPARE(items.size(), 15);
    QCOMPARE(items.value(1), QStringLiteral("Western (Windows-1252)"));
    QCOMPARE(items.value(2), QStringLiteral("Western (Mac Roman)"));
    QCOMPARE(items.value(14), QStringLiteral("Unicode (UTF-8)"));
    QVERIFY(s->report()->toPlainText().contains(QStringLiteral("Name: カントリー・ロード")));
  }

  void choiceReshowsBothBoxesWithoutReadingOrWriting() {
    const auto file = s->write("song.kar", song(sample("Japanese")));
    s->open(file);
    s->clickLyrics();
    QVERIFY(s->lyricsText()->toPlainText().contains(QStringLiteral("この道ずっとゆけば")));
    // Gone from the disk: only the bytes in the windows are left to show.
    std::filesystem::remove(file);
    s->check1()->setChecked(true);

    useEncodingMenu(s->lyricsText(), QStringLiteral("Western (Windows-1252)"));

    const QString mojibake = QStringLiteral("Name: ƒJƒ“ƒgƒŠ\u0081[");
    QVERIFY2(s->report()->toPlainText().contains(mojibake), qPrintable(s->report()->toPlainText()));
    QVERIFY(!s->lyricsText()->toPlainText().contains(QStringLiteral("この道")));
    QVERIFY(s->lyricsText()->toPlainText().contains(QStringLiteral("\n          ‚±‚Ì“¹")));
    QVERIFY(s->dialogs.messages.isEmpty());
    QVERIFY(std::filesystem::is_empty(s->dir.path()));

    // Back to Automatic: the guess again, still from the kept bytes.
    const QStringList items = useEncodingMenu(s->report(), QStringLiteral("Automatic"));
    QCOMPARE(items.value(0), QStringLiteral("Automatic (Japanese, Shift-JIS)"));
    QVERIFY(s->report()->toPlainText().contains(QStringLiteral("Name: カントリー・ロード")));
    QVERIFY(s->lyricsText()->toPlainText().contains(QStringLiteral("この道ずっとゆけば")));
    QVERIFY(std::filesystem::is_empty(s->dir.path()));
  }

  // A choice made for one file never garbles the next: the next file is
  // guessed afresh in both windows, and the menu says so. The first file, read
  // again, keeps its choice.
  void choiceHoldsForItsFileOnly() {
    const auto chinese = s->write("chinese.kar", song(sample("ChineseTraditional")));
    const auto russian = s->write("russian.kar", song(sample("Russian")));
    s->open(chinese);
    useEncodingMenu(s->report(), QStringLiteral("Western (Windows-1252)"));
    QString checked;
    useEncodingMenu(s->report(), {}, &checked);
    QCOMPARE(checked, QStringLiteral("Western (Windows-1252)"));
    const QString chineseByHand = s->report()->toPlainText();

    s->open(russian);
    QVERIFY2(s->report()->toPlainText().contains(QStringLiteral("Name: Калинка")),
             qPrintable(s->report()->toPlainText()));
    useEncodingMenu(s->report(), {}, &checked);
    QCOMPARE(checked, QStringLiteral("Automatic (Cyrillic, Windows-1251)"));
    s->clickLyrics();
    QVERIFY(s->lyricsText()->toPlainText().contains(QStringLiteral("Калинка")));
    useEncodingMenu(s->lyricsText(), {}, &checked);
    QCOMPARE(checked, QStringLiteral("Automatic (Cyrillic, Windows-1251)"));

    s->open(chinese);
    QCOMPARE(s->report()->toPlainText(), chineseByHand);
  }

  // A choice for the file in one box leaves the other box, still showing an
  // earlier file, as it is.
  void choiceLeavesAnotherFilesTextAlone() {
    s->open(s->write("song.kar", song(sample("Japanese"))));
    s->clickLyrics();
    const QString lyrics = s->lyricsText()->toPlainText();
    QVERIFY(lyrics.contains(QStringLiteral("この道ずっとゆけば")));
    s->open(s->write("russian.kar", song(sample("Russian"))));

    useEncodingMenu(s->report(), QStringLiteral("Western (Windows-1252)"));

    QVERIFY(s->report()->toPlainText().contains(QStringLiteral("Name: Êàëèíêà")));
    QCOMPARE(s->lyricsText()->toPlainText(), lyrics);
    QString checked;
    useEncodingMenu(s->lyricsText(), {}, &checked);
    QCOMPARE(checked, QStringLiteral("Automatic (Japanese, Shift-JIS)"));
  }
};

KELVARO_HEADLESS_TEST_MAIN(EncodingMenuTest)
#include "encoding_menu_test.moc"
