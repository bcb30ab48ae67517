#include <QCheckBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <iterator>
#include <memory>

#include "headless_main.h"
#include "window_session.h"

using smf::Track;

namespace {

const smf::Bytes kSystemOn = smf::bytes({0x7E, 0x7F, 0x09, 0x01, 0xF7});
const smf::Bytes kGsReset = smf::bytes({0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7});

// Track names in Windows-1252 and in UTF-8, and one GS reset.
smf::Bytes twoTrackSong(const smf::Bytes& sysex = kGsReset) {
  Track first;
  first.trackName("Caf\xE9").tempo(0).endOfTrack();
  Track second;
  second.trackName("Caf\xC3\xA9").sysex(0, sysex).noteOn(0, 0, 60, 90).endOfTrack();
  return smf::file(1, 480, {first, second});
}

QString twoTrackReport(const std::filesystem::path& file) {
  return QStringLiteral("\n File name: ") + shownPath(file) +
         QStringLiteral(
             "\n No of tracks:  2"
             "\n Track Format:  1 Time Format:  480"
             "\n"
             "\n   1 Messages:      3 Name: Caf\u00E9"
             "\n   2 Messages:      4 Name: Caf\u00E9"
             "\n     No  2 - Length:  11 - F0 41 10 42 12 40 0 7F 0 41 F7"
             "\n"
             "\n End of MID File");
}

// Tracks that each hold a SysEx, so every track adds lines after its yield.
smf::Bytes manyTracks(int count) {
  std::vector<Track> tracks(count);
  for (auto& t : tracks) t.sysex(0, kGsReset).endOfTrack();
  return smf::file(1, 96, tracks);
}

}  // namespace

class MainFormTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<WindowSession> s;

 private slots:
  void init() {
    s = std::make_unique<WindowSession>();
    s->form.show();
  }
  void cleanup() {
    s.reset();
  }

  void startingState() {
    QCOMPARE(s->form.windowTitle(), QStringLiteral("Kelvaro"));
    QCOMPARE(s->report()->toPlainText(), QStringLiteral("Text1"));
    QVERIFY(!s->report()->isReadOnly());
    QVERIFY(!s->check1()->isChecked());
    QCOMPARE(s->check1()->text(), QStringLiteral("Write new file?"));
    QCOMPARE(s->control<QPushButton>("Command1")->text(), QStringLiteral("Lyrics"));
    QCOMPARE(s->control<QPushButton>("Command2")->text(), QStringLiteral("Open"));
    QVERIFY(s->form.currentFileName().empty());
    QVERIFY(s->lyrics() == nullptr);
  }

  void tabOrder() {
    QWidget* const order[] = {s->control<QWidget>("Command1"), s->control<QWidget>("Command2"),
                              s->control<QWidget>("Text1"), s->control<QWidget>("Check1")};
    QCOMPARE(s->form.focusWidget(), order[0]);
    // The chain also holds the report box's own parts; only the controls count.
    QList<QWidget*> chain;
    QWidget* w = order[0];
    do {
      if (std::find(std::begin(order), std::end(order), w) != std::end(order)) chain.append(w);
      w = w->nextInFocusChain();
    } while (w != order[0]);
    QCOMPARE(chain, QList<QWidget*>(std::begin(order), std::end(order)));
  }

  void layout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("pixels");  // at 96 DPI, 15 twips to the pixel
    QTest::newRow("Command1") << "Command1" << QRect(512, 8, 81, 33);
    QTest::newRow("Command2") << "Command2" << QRect(512, 48, 81, 33);
    QTest::newRow("Text1") << "Text1" << QRect(0, 112, 657, 401);
    QTest::newRow("Check1") << "Check1" << QRect(8, 64, 473, 17);
  }
  void layout() {
    if (s->form.logicalDpiX() != 96 || s->form.logicalDpiY() != 96) QSKIP("laid out for 96 DPI");
    QFETCH(QString, name);
    QFETCH(QRect, pixels);
    QCOMPARE(s->control<QWidget>(name.toLatin1().constData())->geometry(), pixels);
    QCOMPARE(s->form.size(), QSize(656, 513));
  }

  void resizingLeavesControlsInPlace() {
    const QRect before = s->report()->geometry();
    s->form.resize(300, 900);
    QCOMPARE(s->report()->geometry(), before);
  }

  void fonts() {
    const QFont formFont = s->form.font();
    QVERIFY(formFont.bold());
    QCOMPARE(formFont.pointSizeF(), 8.25);
    QCOMPARE(s->check1()->font(), formFont);

    const QFont reportFont = s->report()->font();
    QCOMPARE(reportFont.pointSizeF(), 9.75);
    QVERIFY(!reportFont.bold());
    // Whatever family the machine gives, the columns must line up.
    const QFontMetrics metrics(reportFont);
    QCOMPARE(metrics.horizontalAdvance(QLatin1Char('i')), metrics.horizontalAdvance('W'));
  }

  void reportBoxScrollsInsteadOfWrapping() {
    QCOMPARE(s->report()->lineWrapMode(), QPlainTextEdit::NoWrap);
    QCOMPARE(s->report()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(s->report()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  }

  void openShowsTheReport() {
    const auto file = s->write("song.mid", twoTrackSong());
    s->open(file);
    QCOMPARE(s->report()->toPlainText(), twoTrackReport(file));
    QCOMPARE(s->form.currentFileName(), file);
    QVERIFY(!std::filesystem::exists(s->dir / "song1.mid"));
    // The view stays at the top of the new report.
    QCOMPARE(s->report()->verticalScrollBar()->value(), 0);
    QCOMPARE(s->report()->textCursor().position(), 0);
  }

  void openStartsInTheFolderOfTheLastFile() {
    std::filesystem::create_directory(s->dir / "first");
    std::filesystem::create_directory(s->dir / "second");
    const auto a = s->write("first/a.mid", twoTrackSong());
    const auto b = s->write("second/b.mid", twoTrackSong());
    s->open(a);
    s->open(b);
    s->dialogs.answers.push_back(std::nullopt);
    QTest::mouseClick(s->control<QPushButton>("Command2"), Qt::LeftButton);
    QCOMPARE(s->dialogs.startFolders.size(), std::size_t(3));
    QVERIFY(s->dialogs.startFolders[0].empty());
    QCOMPARE(s->dialogs.startFolders[1], s->dir / "first");
    QCOMPARE(s->dialogs.startFolders[2], s->dir / "second");
  }

  void openingAgainReplacesTheReport() {
    const auto file = s->write("song.mid", twoTrackSong());
    s->open(file);
    s->report()->setPlainText(QStringLiteral("edited by hand"));
    s->open(file);
    QCOMPARE(s->report()->toPlainText(), twoTrackReport(file));
  }

  void cancelChangesNothing() {
    const auto file = s->write("song.mid", twoTrackSong());
    s->check1()->setChecked(true);
    s->open(file);
    std::filesystem::remove(s->dir / "song1.mid");
    const QString report = s->report()->toPlainText();

    s->dialogs.answers.push_back(std::nullopt);
    QTest::mouseClick(s->control<QPushButton>("Command2"), Qt::LeftButton);

    QCOMPARE(s->dialogs.startFolders.size(), std::size_t(2));
    QCOMPARE(s->report()->toPlainText(), report);
    QCOMPARE(s->form.currentFileName(), file);
    QVERIFY2(!std::filesystem::exists(s->dir / "song1.mid"), "a cancel must not rewrite");
    QVERIFY(s->dialogs.messages.isEmpty());
  }

  void fileThatIsNotMidiShowsTheMessage() {
    const auto file = s->write("notes.mid", "plain text, not MIDI");
    s->open(file);
    QCOMPARE(s->dialogs.messages.size(), 1);
    QVERIFY2(s->dialogs.messages[0].contains(QStringLiteral("notes.mid")),
             qPrintable(s->dialogs.messages[0]));
    QCOMPARE(s->report()->toPlainText(), QStringLiteral("Text1"));
    QCOMPARE(s->form.currentFileName(), file);
  }

  void failureMidwayKeepsTheLinesSoFar() {
    // The first track's line is added after the yield that starts the
    // second, just before the second fails to decode.
    Track quiet;
    quiet.noteOn(0, 0, 60, 90).endOfTrack();
    Track broken;
    broken.raw(0, smf::bytes({0x40, 0x40}));
    const auto file = s->write("broken.mid", smf::file(1, 96, {quiet, broken}));
    const QString linesSoFar =
        QStringLiteral("\n File name: ") + shownPath(file) +
        QStringLiteral("\n No of tracks:  2\n Track Format:  1 Time Format:  96\n"
                       "\n   1 Messages:      2 Name: ");
    QString shownWithMessage;
    s->dialogs.whileMessageShown = [&](const QString&) {
      shownWithMessage = s->report()->toPlainText();
    };

    s->open(file);

    QCOMPARE(s->dialogs.messages.size(), 1);
    QVERIFY2(s->dialogs.messages[0].contains(QStringLiteral("track 2")),
             qPrintable(s->dialogs.messages[0]));
    QCOMPARE(shownWithMessage, linesSoFar);
    QCOMPARE(s->report()->toPlainText(), linesSoFar);
    // The program goes on: the next Open works.
    s->open(s->write("song.mid", twoTrackSong()));
    QCOMPARE(s->report()->toPlainText(), twoTrackReport(s->dir / "song.mid"));
  }

  void writeNewFileWritesTheChangedCopy() {
    const smf::Bytes original = twoTrackSong();
    const auto file = s->write("song.kar", original);
    s->check1()->setChecked(true);
    s->open(file);
    QCOMPARE(smf::readFile(s->dir / "song1.mid"), twoTrackSong(kSystemOn));
    QCOMPARE(smf::readFile(file), original);
    QCOMPARE(s->form.currentFileName(), file);
    QCOMPARE(s->report()->toPlainText(), twoTrackReport(file));
  }

  void fileFromTheCommandLine() {
    const auto file = s->write("song.mid", twoTrackSong());
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(s->dir.path());
    s->form.OpenFile("song.mid");
    std::filesystem::current_path(previous);
    QCOMPARE(s->form.currentFileName(), file);
    QCOMPARE(s->report()->toPlainText(), twoTrackReport(file));
    s->dialogs.answers.push_back(std::nullopt);
    QTest::mouseClick(s->control<QPushButton>("Command2"), Qt::LeftButton);
    QCOMPARE(s->dialogs.startFolders.back(), s->dir.path());
  }

  void eachYieldShowsTheLinesSoFar() {
    const auto file = s->write("many.mid", manyTracks(3));
    QStringList seen;
    QTimer watcher;
    connect(&watcher, &QTimer::timeout, [&] { seen.append(s->report()->toPlainText()); });
    watcher.start(0);
    s->open(file);
    watcher.stop();
    QVERIFY(seen.size() >= 3);
    // At the second yield the first track's lines are in the box.
    QVERIFY2(seen[1].endsWith(QStringLiteral(
                 "\n   1 Messages:      2 Name: \n     No  1 - Length:  11 - F0 41 10 42 12 40 0 "
                 "7F 0 41 F7")),
             qPrintable(seen[1]));
  }

  void commandsAreIgnoredWhileAScanRuns() {
    const auto file = s->write("many.mid", manyTracks(3));
    QTimer::singleShot(0, [&] {
      s->dialogs.answers.push_back(file);
      QTest::mouseClick(s->control<QPushButton>("Command2"), Qt::LeftButton);
      QTest::mouseClick(s->control<QPushButton>("Command1"), Qt::LeftButton);
    });
    s->open(file);
    QCOMPARE(s->dialogs.startFolders.size(), std::size_t(1));
    QVERIFY(s->lyrics() == nullptr);
    QCOMPARE(s->dialogs.answers.size(), std::size_t(1));
  }

  void clicks_data() {
    QTest::addColumn<QPoint>("where");
    QTest::addColumn<bool>("ends");
    QTest::newRow("bare surface") << QPoint(200, 20) << true;
    QTest::newRow("right of the buttons") << QPoint(620, 30) << true;
    QTest::newRow("on the Open button's place") << QPoint(520, 60) << false;
    QTest::newRow("on the empty end of the check box") << QPoint(400, 70) << false;
  }
  void clicks() {
    QFETCH(QPoint, where);
    QFETCH(bool, ends);
    QTest::mouseClick(&s->form, Qt::LeftButton, {}, where);
    QCOMPARE(s->quits, ends ? 1 : 0);
    QCOMPARE(s->form.isVisible(), !ends);
  }

  void checkBoxTogglesOnItsEmptyEnd() {
    QTest::mouseClick(s->check1(), Qt::LeftButton, {}, QPoint(s->check1()->width() - 5, 8));
    QVERIFY(s->check1()->isChecked());
    QCOMPARE(s->quits, 0);
  }

  void surfaceClickEndsTheProgramMidScan() {
    s->clickLyrics();
    QVERIFY(s->lyrics()->isVisible());
    const auto file = s->write("many.mid", manyTracks(5));
    s->check1()->setChecked(true);
    QString shownAtEnd;
    QTimer::singleShot(0, [&] {
      QTest::mouseClick(&s->form, Qt::LeftButton, {}, QPoint(200, 20));
      shownAtEnd = s->report()->toPlainText();
    });

    s->open(file);

    QCOMPARE(s->quits, 1);
    QVERIFY(!s->form.isVisible());
    QVERIFY(!s->lyrics()->isVisible());
    QVERIFY2(!std::filesystem::exists(s->dir / "many1.mid"), "the scan went no further");
    QCOMPARE(s->report()->toPlainText(), shownAtEnd);
    QVERIFY(!shownAtEnd.contains(QStringLiteral("End of MID File")));
    // No handler runs any more.
    s->form.show();
    s->dialogs.answers.push_back(file);
    QTest::mouseClick(s->control<QPushButton>("Command2"), Qt::LeftButton);
    s->clickLyrics();
    QCOMPARE(s->dialogs.startFolders.size(), std::size_t(1));
    QVERIFY(!s->lyrics()->isVisible());
  }

  void closingByTheFrameEndsTheProgram() {
    s->clickLyrics();
    s->form.close();
    QCOMPARE(s->quits, 1);
    QVERIFY(!s->form.isVisible());
    QVERIFY(!s->lyrics()->isVisible());
  }
};

KELVARO_HEADLESS_TEST_MAIN(MainFormTest)
#include "main_form_test.moc"
