#include <QAction>
#include <QApplication>
#include <QByteArrayList>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <memory>

#include "headless_main.h"
#include "ui/twips.h"
#include "window_session.h"

using smf::Track;

namespace {

const QColor kCyan(0, 255, 255);

// Lyric lines over two tracks, one in Windows-1252.
smf::Bytes song() {
  Track one;
  one.lyric(0, "Hel").lyric(0, "lo\r").lyric(0, "caf\xE9\r");
  Track two;
  two.lyric(0, "second\r").lyric(0, "third\r").lyric(0, "last");
  return smf::file(1, 96, {one.endOfTrack(), two.endOfTrack()});
}

QString songText(const std::filesystem::path& file) {
  return QStringLiteral("\n           File name: ") + shownPath(file) +
         QStringLiteral(
             "\n           No of tracks:  2"
             "\n           Track Format:  1 Time Format:  96"
             "\n"
             "\n          Hello"
             "\n          caf\u00E9"
             "\n          second"
             "\n          third"
             "\n          last"
             "\n          ");
}

// A dark theme: light text on dark text areas and windows.
QPalette darkPalette() {
  QPalette dark = QApplication::palette();
  dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
  dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
  dark.setColor(QPalette::Base, QColor(0x18, 0x18, 0x18));
  dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
  return dark;
}

}  // namespace

class LyricsFormTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<WindowSession> s;
  // The lyrics window of the opened song, shown and active.
  void showSong() {
    s->open(s->write("song.kar", song()));
    s->clickLyrics();
    QVERIFY(QTest::qWaitForWindowActive(s->lyrics()));
  }

 private slots:
  void init() {
    s = std::make_unique<WindowSession>();
    s->form.show();
  }
  void cleanup() { s.reset(); }

  void lyricsBeforeAnyOpen() {
    QVERIFY(s->lyrics() == nullptr);
    s->clickLyrics();
    QVERIFY(s->lyrics() != nullptr);
    QVERIFY(s->lyrics()->isVisible());
    QCOMPARE(s->lyrics()->windowTitle(), QStringLiteral("Quavertide - Lyrics Display"));
    QCOMPARE(s->lyricsText()->toPlainText(), QString());
    QVERIFY(s->dialogs.messages.isEmpty());
  }

  void looks() {
    s->clickLyrics();
    const kelvaro::LyricsForm* form = s->lyrics();
    QCOMPARE(form->palette().color(QPalette::Window), kCyan);
    QVERIFY(form->autoFillBackground());
    QCOMPARE(s->lyricsText()->palette().color(QPalette::Base), kCyan);
    QCOMPARE(s->lyricsText()->palette().color(QPalette::Text),
             QApplication::palette().color(QPalette::Text));
    QVERIFY(form->font().bold());
    QCOMPARE(form->font().pointSizeF(), 8.25);
    QCOMPARE(s->lyricsText()->font(), form->font());
    QVERIFY(!form->windowIcon().isNull());
    QVERIFY(form->windowIcon().cacheKey() != s->form.windowIcon().cacheKey());
  }

  void showsTheLyricsOfTheOpenedFile() {
    showSong();
    const auto file = s->dir / "song.kar";
    QCOMPARE(s->lyrics()->windowTitle(),
             QStringLiteral("Quavertide Lyric Display - ") + shownPath(file));
    QCOMPARE(s->lyricsText()->toPlainText(), songText(file));
    QVERIFY(s->lyrics()->isVisible());
  }

  void sameWindowEveryTime() {
    showSong();
    kelvaro::LyricsForm* first = s->lyrics();
    s->lyrics()->hide();
    s->clickLyrics();
    QCOMPARE(s->lyrics(), first);
    QVERIFY(first->isVisible());
    QCOMPARE(s->lyricsText()->toPlainText(), songText(s->dir / "song.kar"));
  }

  void placedAtTheTopCentreThenLeftWhereMoved() {
    s->clickLyrics();
    const QRect screen = s->lyrics()->screen()->geometry();
    const QRect frame = s->lyrics()->frameGeometry();
    QCOMPARE(frame.top(), screen.height() / 20);
    // Centred; the frame's own width is known only once the window is shown.
    const int frameSides = frame.width() - s->lyrics()->width();
    QVERIFY2(qAbs(frame.left() - (screen.width() / 2 - frame.width() / 2)) <= frameSides / 2,
             qPrintable(QStringLiteral("left %1").arg(frame.left())));

    s->lyrics()->move(40, 70);
    s->lyrics()->hide();
    s->clickLyrics();
    QCOMPARE(s->lyrics()->pos(), QPoint(40, 70));
  }

  void textBoxFollowsTheSize_data() {
    QTest::addColumn<int>("innerWidth");
    QTest::addColumn<int>("outerHeight");
    QTest::addColumn<int>("textBoxHeight");  // at 96 DPI, 15 twips to the pixel
    // The outer height less 400 twips, rounded; 100 twips when below 1.
    QTest::newRow("designed") << 570 << 406 << 379;
    QTest::newRow("wide and tall") << 900 << 600 << 573;
    QTest::newRow("27 px leaves 5 twips") << 200 << 27 << 0;
    QTest::newRow("26 px is below 400 twips") << 200 << 26 << 7;
    QTest::newRow("tiny") << 120 << 14 << 7;
  }
  void textBoxFollowsTheSize() {
    QFETCH(int, innerWidth);
    QFETCH(int, outerHeight);
    QFETCH(int, textBoxHeight);
    s->clickLyrics();
    kelvaro::LyricsForm* form = s->lyrics();
    if (form->logicalDpiY() != 96) QSKIP("figures for 96 DPI");
    const int frameHeight = form->frameGeometry().height() - form->height();
    form->resize(innerWidth, outerHeight - frameHeight);
    QCOMPARE(form->frameGeometry().height(), outerHeight);
    QCOMPARE(s->lyricsText()->geometry(), QRect(0, 0, innerWidth, textBoxHeight));
  }

  // The rule holds from the first show on, once the window has its frame.
  void textBoxFollowsTheRuleFromTheFirstShow() {
    showSong();
    kelvaro::LyricsForm* form = s->lyrics();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    const double dpiY = form->logicalDpiY();
    const int outerHeight = form->frameGeometry().height();
    const double height = std::round(kelvaro::PixelsToTwips(outerHeight, dpiY) - 400);
    QCOMPARE(s->lyricsText()->height(), kelvaro::TwipsToPixels(height, dpiY));
    QCOMPARE(s->lyricsText()->width(), form->width());
  }

  void darkThemeTextStaysReadable_data() {
    QTest::addColumn<bool>("darkBeforeTheWindow");
    QTest::newRow("dark from the start") << true;
    QTest::newRow("turning dark later") << false;
  }
  void darkThemeTextStaysReadable() {
    QFETCH(bool, darkBeforeTheWindow);
    const QPalette light = QApplication::palette();
    if (darkBeforeTheWindow) QApplication::setPalette(darkPalette());
    showSong();
    if (!darkBeforeTheWindow) QApplication::setPalette(darkPalette());
    const QPalette shown = s->lyricsText()->palette();
    const QPalette window = s->lyrics()->palette();
    QApplication::setPalette(light);
    QCOMPARE(shown.color(QPalette::Base), kCyan);
    QCOMPARE(shown.color(QPalette::Text), QColor(Qt::black));
    QCOMPARE(window.color(QPalette::Window), kCyan);
    QCOMPARE(window.color(QPalette::WindowText), QColor(Qt::black));
  }

  void textBoxHasAnAccessibleNameAndDescription() {
    s->clickLyrics();
    QCOMPARE(s->lyricsText()->accessibleName(), QStringLiteral("Lyrics"));
    QVERIFY(!s->lyricsText()->accessibleDescription().isEmpty());
  }

  void escapeHides_data() {
    QTest::addColumn<bool>("fromTheTextBox");
    QTest::newRow("from the text box") << true;
    QTest::newRow("from the window") << false;
  }
  void escapeHides() {
    QFETCH(bool, fromTheTextBox);
    showSong();
    QWidget* target = fromTheTextBox ? static_cast<QWidget*>(s->lyricsText()) : s->lyrics();
    QTest::keyClick(target, Qt::Key_Escape);
    QVERIFY(!s->lyrics()->isVisible());
    QVERIFY(s->form.isVisible());
    QCOMPARE(s->quits, 0);
    // Hidden, it keeps caption and text; the next command shows it again.
    s->clickLyrics();
    QVERIFY(s->lyrics()->isVisible());
  }

  void pageKeysFocusTheTextBox_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Page Up") << int(Qt::Key_PageUp);
    QTest::newRow("Page Down") << int(Qt::Key_PageDown);
  }
  void pageKeysFocusTheTextBox() {
    QFETCH(int, key);
    showSong();
    s->lyricsText()->clearFocus();
    QVERIFY(s->lyrics()->focusWidget() != s->lyricsText());
    QTest::keyClick(s->lyrics(), Qt::Key(key));
    QCOMPARE(s->lyrics()->focusWidget(), s->lyricsText());
    QVERIFY(s->lyrics()->isVisible());
  }

  // The keys that end the program from the main window end it from here too.
  void endKeysEndTheProgram_data() {
    QTest::addColumn<QKeySequence>("key");
    QTest::newRow("Ctrl+Q") << QKeySequence(Qt::CTRL | Qt::Key_Q);
    QTest::newRow("Ctrl+W") << QKeySequence(Qt::CTRL | Qt::Key_W);
    QTest::newRow("Quit as the platform has it")
        << QKeySequence::keyBindings(QKeySequence::Quit).value(0);
  }
  void endKeysEndTheProgram() {
    QFETCH(QKeySequence, key);
    if (key.isEmpty()) QSKIP("the platform has no such key");
    showSong();
    QTest::keySequence(s->lyrics(), key);
    QTRY_COMPARE(s->quits, 1);
    QVERIFY(!s->lyrics()->isVisible());
    QVERIFY(!s->form.isVisible());
  }

  // Syllables in UTF-16 are the text they are, among syllables in the file's
  // encoding, and bytes like those that once marked decoded text are no mark.
  void syllablesShowAsTheFileWroteThem_data() {
    QTest::addColumn<QByteArrayList>("syllables");
    QTest::addColumn<QString>("line");  // the whole line, a pattern
    QTest::newRow("UTF-16 among Windows-1252")
        << QByteArrayList{"caf\xE9 ", QByteArray("\xFF\xFE\xE9\0t\0\xE9\0\r\0", 10)}
        << QStringLiteral(" {10}caf\u00E9 \u00E9t\u00E9");
    QTest::newRow("bytes like marks around a letter")
        << QByteArrayList{"x\xFE\xFF" "A\xFF\xFE\r"} << QStringLiteral(" {10}x[^A]{2}A[^A]{2}");
  }
  void syllablesShowAsTheFileWroteThem() {
    QFETCH(QByteArrayList, syllables);
    QFETCH(QString, line);
    Track track;
    for (const QByteArray& syllable : syllables) {
      track.lyric(0, std::string_view(syllable.constData(), syllable.size()));
    }
    s->open(s->write("song.kar", smf::file(1, 96, {track.endOfTrack()})));
    s->clickLyrics();
    const QStringList lines = s->lyricsText()->toPlainText().split(QLatin1Char('\n'));
    QVERIFY2(lines.indexOf(QRegularExpression(line)) >= 0,
             qPrintable(lines.join(QLatin1Char('|'))));
  }

  // "Save Lyrics As..." from its keys or the box's context menu: the dialog
  // proposes song.lrc beside the song, and the form chosen is written.
  void saveLyricsAs_data() {
    QTest::addColumn<bool>("fromMenu");
    QTest::addColumn<int>("form");
    QTest::newRow("LRC, Ctrl+S") << false << int(kelvaro::LyricsFileForm::Lrc);
    QTest::newRow("enhanced LRC, menu") << true << int(kelvaro::LyricsFileForm::EnhancedLrc);
    QTest::newRow("plain text, Ctrl+S") << false << int(kelvaro::LyricsFileForm::PlainText);
  }
  void saveLyricsAs() {
    QFETCH(bool, fromMenu);
    QFETCH(int, form);
    showSong();
    const auto target = s->dir / "saved.txt";
    s->dialogs.lyricsFileAnswers.push_back(
        FakeDialogs::LyricsFileChoice{target, kelvaro::LyricsFileForm(form)});
    if (fromMenu) {
      QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu != nullptr);
        for (QAction* action : menu->actions()) {
          if (action->text() == QStringLiteral("&Save Lyrics As...")) {
            menu->close();
            action->trigger();
            return;
          }
        }
        menu->close();
        QFAIL("no Save Lyrics As... in the context menu");
      });
      emit s->lyricsText()->customContextMenuRequested(QPoint(5, 5));
    } else {
      QTest::keySequence(s->lyricsText(), QKeySequence::Save);
    }
    QCOMPARE(s->dialogs.proposedLyricsFiles,
             std::vector<std::filesystem::path>{s->dir / "song.lrc"});
    QVERIFY(s->dialogs.messages.isEmpty());
    const QString saved = QString::fromStdString(smf::readFile(target));
    switch (kelvaro::LyricsFileForm(form)) {
      case kelvaro::LyricsFileForm::Lrc:
        QVERIFY2(saved.contains(QStringLiteral("\n[00:00.00]Hello\n[00:00.00]caf\u00E9\n")),
                 qPrintable(saved));
        QVERIFY(!saved.contains(QLatin1Char('<')));
        break;
      case kelvaro::LyricsFileForm::EnhancedLrc:
        QVERIFY2(saved.contains(QStringLiteral("[00:00.00]<00:00.00>Hel<00:00.00>lo\n")),
                 qPrintable(saved));
        break;
      case kelvaro::LyricsFileForm::PlainText:
        // The window's lines exactly as shown.
        QCOMPARE(saved.trimmed(), s->lyricsText()->toPlainText().trimmed());
        break;
    }
  }

  // A file of the chosen name is replaced only when the user says so; a
  // cancelled dialog writes nothing.
  void saveLyricsAsAsksBeforeReplacing_data() {
    QTest::addColumn<bool>("replace");
    QTest::newRow("No keeps it") << false;
    QTest::newRow("Yes replaces it") << true;
  }
  void saveLyricsAsAsksBeforeReplacing() {
    QFETCH(bool, replace);
    showSong();
    const auto target = s->write("song.lrc", "kept");
    s->dialogs.lyricsFileAnswers.push_back(std::nullopt);  // Cancel first
    QTest::keySequence(s->lyricsText(), QKeySequence::Save);
    QVERIFY(s->dialogs.questions.isEmpty());
    s->dialogs.lyricsFileAnswers.push_back(
        FakeDialogs::LyricsFileChoice{target, kelvaro::LyricsFileForm::Lrc});
    s->dialogs.yesNoAnswers.push_back(replace);
    QTest::keySequence(s->lyricsText(), QKeySequence::Save);
    QCOMPARE(s->dialogs.questions,
             QStringList{shownPath(target) + QStringLiteral(" already exists. Replace it?")});
    QCOMPARE(smf::readFile(target) == "kept", !replace);
  }

  // Before any file was opened there is nothing to save: a message, no file.
  void saveLyricsAsWithoutASong() {
    s->clickLyrics();
    QVERIFY(QTest::qWaitForWindowExposed(s->lyrics()));
    QTest::keySequence(s->lyricsText(), QKeySequence::Save);
    QCOMPARE(s->dialogs.messages.size(), 1);
    QVERIFY(s->dialogs.proposedLyricsFiles.empty());
  }

  void clickOnTheSurfaceHides() {
    showSong();
    const int belowTextBox = s->lyricsText()->geometry().bottom() + 5;
    QTest::mouseClick(s->lyrics(), Qt::LeftButton, {}, QPoint(30, 60));
    QVERIFY2(s->lyrics()->isVisible(), "that place belongs to the text box");
    QTest::mouseClick(s->lyrics(), Qt::LeftButton, {}, QPoint(30, belowTextBox));
    QVERIFY(!s->lyrics()->isVisible());
    QCOMPARE(s->quits, 0);
  }

  void closingByTheFrameHides() {
    showSong();
    kelvaro::LyricsForm* form = s->lyrics();
    QVERIFY(form->close());
    QVERIFY(!form->isVisible());
    QCOMPARE(s->quits, 0);
    QVERIFY(s->form.isVisible());
    s->clickLyrics();
    QCOMPARE(s->lyrics(), form);
    QVERIFY(form->isVisible());
  }

  void keysChangeNothing_data() {
    QTest::addColumn<QKeySequence>("keys");
    QTest::newRow("typing") << QKeySequence(QStringLiteral("x"));
    QTest::newRow("Enter") << QKeySequence(Qt::Key_Return);
    QTest::newRow("Backspace") << QKeySequence(Qt::Key_Backspace);
    QTest::newRow("Delete") << QKeySequence(QKeySequence::Delete);
    QTest::newRow("Cut") << QKeySequence(QKeySequence::Cut);
    QTest::newRow("Paste") << QKeySequence(QKeySequence::Paste);
    QTest::newRow("Undo") << QKeySequence(QKeySequence::Undo);
    QTest::newRow("Tab") << QKeySequence(Qt::Key_Tab);
  }
  void keysChangeNothing() {
    QFETCH(QKeySequence, keys);
    showSong();
    const QString text = s->lyricsText()->toPlainText();
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    for (bool selected : {false, true}) {
      if (selected) s->lyricsText()->selectAll();
      QTest::keySequence(s->lyricsText(), keys);
      QCOMPARE(s->lyricsText()->toPlainText(), text);
    }
  }

  void textCanBeSelectedAndCopied() {
    showSong();
    kelvaro::TextView* box = s->lyricsText();
    box->setCaret({});
    for (int i = 0; i < 5; ++i) QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_End, Qt::ShiftModifier);
    QCOMPARE(box->selectedText(), QStringLiteral("          Hello"));
    QTest::keySequence(box, QKeySequence::Copy);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("          Hello"));
  }

  void activationClearsTheSelection() {
    showSong();
    s->form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&s->form));
    s->lyricsText()->selectAll();
    s->lyrics()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(s->lyrics()));
    QVERIFY(!s->lyricsText()->hasSelection());
    QVERIFY(s->lyricsText()->hasFocus());
  }

  void hiddenDuringTheExtractionStaysHiddenUntilTheEnd() {
    s->open(s->write("song.kar", song()));
    bool escapeSent = false;
    QList<bool> visibleAfterEscape;
    QTimer watcher;
    connect(&watcher, &QTimer::timeout, [&] {
      kelvaro::LyricsForm* form = s->lyrics();
      if (form == nullptr) return;
      if (!escapeSent && form->isVisible()) {
        QTest::keyClick(s->lyricsText(), Qt::Key_Escape);
        escapeSent = true;
      } else if (escapeSent) {
        visibleAfterEscape.append(form->isVisible());
      }
    });
    QTest::qWait(15);  // a frame since the last pass: the first yield runs one
    watcher.start(0);
    s->clickLyrics();
    watcher.stop();

    QVERIFY(escapeSent);
    QVERIFY2(visibleAfterEscape.size() >= 2, "yields after the window was hidden");
    QVERIFY(!visibleAfterEscape.contains(true));
    QVERIFY2(s->lyrics()->isVisible(), "the command shows the window at its end");
    QCOMPARE(s->lyricsText()->toPlainText(), songText(s->dir / "song.kar"));
  }

  void failureIsTrappedAndTheProgramGoesOn() {
    Track words;
    words.lyric(0, "Hello\r").endOfTrack();
    Track broken;
    broken.raw(0, smf::bytes({0x40, 0x40}));
    const auto file = s->write("broken.kar", smf::file(1, 96, {words, broken}));
    s->open(file);
    QCOMPARE(s->dialogs.messages.size(), 1);  // the main window's scan

    s->clickLyrics();
    QCOMPARE(s->dialogs.messages.size(), 2);
    QVERIFY(s->dialogs.messages[1].contains(QStringLiteral("track 2")));
    QVERIFY(s->lyrics()->isVisible());
    QVERIFY(s->lyricsText()->toPlainText().endsWith(QStringLiteral("\n          Hello")));
    QCOMPARE(s->quits, 0);

    s->open(s->write("song.kar", song()));
    s->clickLyrics();
    QCOMPARE(s->lyricsText()->toPlainText(), songText(s->dir / "song.kar"));
  }
};

KELVARO_HEADLESS_TEST_MAIN(LyricsFormTest)
#include "lyrics_form_test.moc"
