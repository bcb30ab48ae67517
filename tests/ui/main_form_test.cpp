#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <iterator>
#include <memory>
#include <thread>

#include "headless_main.h"
#include "ui/twips.h"
#include "window_session.h"

using smf::Track;

namespace {

const smf::Bytes kSystemOn = smf::bytes({0x7E, 0x7F, 0x09, 0x01, 0xF7});
const smf::Bytes kGsReset =
    smf::bytes({0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7});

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
// Tracks of one GS reset each; the first track's SysEx may be another.
smf::Bytes manyTracks(int count, const smf::Bytes& first = kGsReset) {
  std::vector<Track> tracks(count);
  for (auto& t : tracks) t.sysex(0, &t == &tracks.front() ? first : kGsReset).endOfTrack();
  return smf::file(1, 96, tracks);
}

// Files as a file manager drags them.
std::unique_ptr<QMimeData> dragOf(const QList<QUrl>& urls) {
  auto data = std::make_unique<QMimeData>();
  data->setUrls(urls);
  return data;
}

QUrl urlOf(const std::filesystem::path& file) {
  return QUrl::fromLocalFile(QString::fromStdString(file.string()));
}

// Whether the widget takes the drag, and then the drop.
bool drop(QWidget* target, const QMimeData& data) {
  const QPoint at(target->width() / 2, target->height() / 2);
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
  QCoreApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, {});
  QCoreApplication::sendEvent(target, &dropped);
  return dropped.isAccepted();
}

// A caption as the button shows it: "&" marks the underlined letter of a
// mnemonic, "&&" is a shown "&".
QString shownCaption(const QAbstractButton* button) {
  const QString text = button->text();
  QString shown;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
    shown += text[i];
  }
  return shown;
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
  void cleanup() { s.reset(); }

  void startingState() {
    QCOMPARE(s->form.windowTitle(), QStringLiteral("Kelvaro"));
    QCOMPARE(s->report()->toPlainText(), QStringLiteral("Text1"));
    QVERIFY(!s->check1()->isChecked());
    QCOMPARE(shownCaption(s->check1()), QStringLiteral("Write new file?"));
    QCOMPARE(shownCaption(s->control<QPushButton>("Command1")), QStringLiteral("Lyrics"));
    QCOMPARE(shownCaption(s->control<QPushButton>("Command2")), QStringLiteral("Open"));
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

  // The window cannot shrink past its controls, nor grow past its design, and
  // it has no maximize button.
  void windowKeepsItsControlsInReach() {
    const QSize least = s->form.minimumSize();
    for (const char* name : {"Command1", "Command2", "Check1"}) {
      const QRect control = s->control<QWidget>(name)->geometry();
      QVERIFY2(control.right() < least.width() && control.bottom() < least.height(), name);
    }
    const QRect report = s->report()->geometry();
    QVERIFY(report.top() + report.height() / 3 < least.height());
    // The report box's vertical scroll bar, at its right edge, stays in view.
    QVERIFY(report.right() - s->report()->verticalScrollBar()->width() < least.width());
    s->form.resize(100, 100);
    QCOMPARE(s->form.size(), least);
    // Nor can it grow past its design, which would only add surface.
    const QSize designed(kelvaro::TwipsToPixels(9840, s->form.logicalDpiX()),
                         kelvaro::TwipsToPixels(7695, s->form.logicalDpiY()));
    s->form.resize(3000, 3000);
    QCOMPARE(s->form.size(), designed);
    const Qt::WindowFlags flags = s->form.windowFlags();
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
  }

  // Keys, whichever control has the focus: what each does.
  void keys_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<QString>("does");  // open, lyrics, check, end
    for (const char* focus : {"Command1", "Text1", "Check1"}) {
      QTest::addRow("%s Ctrl+O", focus) << focus << QKeySequence(QKeySequence::Open) << "open";
      QTest::addRow("%s Ctrl+Q", focus) << focus << QKeySequence(Qt::CTRL | Qt::Key_Q) << "end";
      QTest::addRow("%s Ctrl+W", focus) << focus << QKeySequence(Qt::CTRL | Qt::Key_W) << "end";
      QTest::addRow("%s Alt+O", focus) << focus << QKeySequence(Qt::ALT | Qt::Key_O) << "open";
      QTest::addRow("%s Alt+L", focus) << focus << QKeySequence(Qt::ALT | Qt::Key_L) << "lyrics";
      QTest::addRow("%s Alt+W", focus) << focus << QKeySequence(Qt::ALT | Qt::Key_W) << "check";
    }
    QTest::newRow("Quit as the platform has it")
        << "Command2" << QKeySequence::keyBindings(QKeySequence::Quit).value(0) << "end";
    QTest::newRow("Close as the platform has it")
        << "Command2" << QKeySequence::keyBindings(QKeySequence::Close).value(0) << "end";
  }
  void keys() {
    QFETCH(QString, focus);
    QFETCH(QKeySequence, key);
    QFETCH(QString, does);
    if (key.isEmpty()) QSKIP("the platform has no such key");
    s->form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&s->form));
    s->control<QWidget>(focus.toLatin1().constData())->setFocus();
    s->dialogs.answers.push_back(std::nullopt);
    QTest::keySequence(&s->form, key);
    if (does == QLatin1String("open")) {
      QTRY_COMPARE(s->dialogs.startFolders.size(), std::size_t(1));
    } else if (does == QLatin1String("lyrics")) {
      QTRY_VERIFY(s->lyrics() != nullptr && s->lyrics()->isVisible());
    } else if (does == QLatin1String("check")) {
      QTRY_VERIFY(s->check1()->isChecked());
    }
    QTest::qWait(20);
    QCOMPARE(s->quits, does == QLatin1String("end") ? 1 : 0);
    QCOMPARE(s->dialogs.startFolders.size(), std::size_t(does == QLatin1String("open") ? 1 : 0));
    QCOMPARE(s->lyrics() != nullptr, does == QLatin1String("lyrics"));
    QCOMPARE(s->check1()->isChecked(), does == QLatin1String("check"));
    // The report box took no key as text.
    QCOMPARE(s->report()->toPlainText(), QStringLiteral("Text1"));
  }

  // A click on the main window while the lyrics window is in front, or
  // just as the window system brings the main window forward for it, only
  // brings it forward; the next click acts.
  void clickThatActivatesOnlyBringsItForward_data() {
    QTest::addColumn<QString>("target");  // a control, or the surface
    QTest::addColumn<bool>("activatedFirst");
    for (const char* target : {"Check1", "Command2", "surface"}) {
      QTest::addRow("%s, lyrics window in front", target) << target << false;
      QTest::addRow("%s, activated just before", target) << target << true;
    }
  }
  void clickThatActivatesOnlyBringsItForward() {
    QFETCH(QString, target);
    QFETCH(bool, activatedFirst);
    const auto file = s->write("song.kar", twoTrackSong());
    s->open(file);
    QTest::qWait(300);  // the window has been on screen a while
    s->clickLyrics();
    QVERIFY(QTest::qWaitForWindowActive(s->lyrics()));
    if (activatedFirst) {
      s->form.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&s->form));
    }
    const bool surface = target == QLatin1String("surface");
    QWidget* widget = surface ? &s->form : s->control<QWidget>(target.toLatin1().constData());
    // Below the check box's line, left of the buttons: the window's own surface.
    const QPoint at = surface ? QPoint(20, s->report()->y() - 4) : widget->rect().center();
    const std::size_t opened = s->dialogs.startFolders.size();
    auto click = [&] {
      s->dialogs.answers.push_back(std::nullopt);
      QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    };
    click();
    QTRY_VERIFY(s->form.isActiveWindow());
    QVERIFY(!s->check1()->isChecked());
    QCOMPARE(s->dialogs.startFolders.size(), opened);
    QCOMPARE(s->quits, 0);

    QTest::qWait(300);
    click();
    QCOMPARE(s->check1()->isChecked(), target == QLatin1String("Check1"));
    QCOMPARE(s->dialogs.startFolders.size(), opened + (target == QLatin1String("Command2")));
    QCOMPARE(s->quits, surface ? 1 : 0);
  }

  void resizingLeavesControlsInPlace() {
    const QRect before = s->report()->geometry();
    // As low as the window goes: the report box runs past its bottom.
    s->form.resize(s->form.width(), s->form.minimumHeight());
    QVERIFY(s->form.height() < before.bottom());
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
    QCOMPARE(s->report()->caret(), kelvaro::TextView::Place{});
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
    const QString linesSoFar = QStringLiteral("\n File name: ") + shownPath(file) +
                               QStringLiteral(
                                   "\n No of tracks:  2\n Track Format:  1 Time Format:  96\n"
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

  // After a scan that wrote the copy, a line below the check box names it:
  // no box to close, nothing in the report. Its tip holds the whole path.
  void newFileLineNamesTheCopy_data() {
    QTest::addColumn<QString>("scanned");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("line");  // empty: no line
    QTest::newRow("song.mid") << "song.mid" << true << "New file written: song1.mid";
    QTest::newRow("song.midi") << "song.midi" << true << "New file written: song.1.mid";
    QTest::newRow("ab") << "ab" << true << "New file written: 1.mid";
    QTest::newRow("unchecked") << "song.mid" << false << "";
    QTest::newRow("not MIDI") << "notes.mid" << true << "";
  }
  void newFileLineNamesTheCopy() {
    QFETCH(QString, scanned);
    QFETCH(bool, checked);
    QFETCH(QString, line);
    auto* shown = s->control<QLabel>("NewFileLine");
    QVERIFY(shown != nullptr);
    QVERIFY(!shown->isVisible());
    const bool midi = scanned != QLatin1String("notes.mid");
    const auto file = s->write(scanned.toStdString(), midi ? twoTrackSong() : "not MIDI");
    s->check1()->setChecked(checked);
    s->open(file);
    QCOMPARE(shown->isVisible(), !line.isEmpty());
    if (!line.isEmpty()) {
      QCOMPARE(shown->text(), line);
      const QString copy = line.section(QStringLiteral(": "), 1);
      QVERIFY(std::filesystem::exists(s->dir / copy.toStdString()));
      QCOMPARE(shown->toolTip(), QDir::toNativeSeparators(shownPath(s->dir / copy.toStdString())));
      QVERIFY(!s->report()->toPlainText().contains(copy));
      QVERIFY(s->dialogs.messages.isEmpty());
      // Below the check box, above the report box, and no surface to click.
      QVERIFY(shown->y() >= s->check1()->geometry().bottom());
      QVERIFY(shown->geometry().bottom() < s->report()->y());
      QTest::mouseClick(&s->form, Qt::LeftButton, {}, shown->geometry().center());
      QCOMPARE(s->quits, 0);
    }
    // The next scan that writes nothing takes the line away.
    s->check1()->setChecked(false);
    s->open(s->write("other.mid", twoTrackSong()));
    QVERIFY(!shown->isVisible());
  }

  // track.mid and track1.mid are two songs: the copy of track.mid asks
  // before it replaces the stranger, and No (the default) keeps it.
  void strangerWithTheCopysNameIsAskedAbout_data() {
    QTest::addColumn<bool>("replace");
    QTest::newRow("No keeps it") << false;
    QTest::newRow("Yes replaces it") << true;
  }
  void strangerWithTheCopysNameIsAskedAbout() {
    QFETCH(bool, replace);
    const auto file = s->write("track.mid", manyTracks(60));
    const smf::Bytes stranger = manyTracks(2);
    const auto other = s->write("track1.mid", stranger);
    s->dialogs.yesNoAnswers.push_back(replace);
    // The question comes with the whole report on screen, its end in view.
    int rangeAsked = -1;
    s->dialogs.whileQuestionAsked = [&](const QString&) {
      rangeAsked = s->report()->verticalScrollBar()->maximum();
    };
    s->check1()->setChecked(true);
    s->open(file);
    QCOMPARE(s->dialogs.questions,
             QStringList{shownPath(other) + QStringLiteral(" already exists. Replace it?")});
    QVERIFY(rangeAsked > 0);
    QCOMPARE(rangeAsked, s->report()->verticalScrollBar()->maximum());
    QCOMPARE(smf::readFile(other), replace ? manyTracks(60, kSystemOn) : stranger);
    QVERIFY(s->report()->toPlainText().endsWith(QStringLiteral("\n\n End of MID File")));
    QVERIFY(s->dialogs.messages.isEmpty());
    // Only a copy that was written is announced.
    QCOMPARE(s->control<QLabel>("NewFileLine")->isVisible(), replace);
  }

  // A copy already there, byte for byte, is left alone without a question.
  void copyAlreadyThereIsNotWrittenAgain() {
    const auto file = s->write("song.mid", twoTrackSong());
    const auto copy = s->write("song1.mid", twoTrackSong(kSystemOn));
    std::filesystem::last_write_time(
        copy, std::filesystem::file_time_type::clock::now() - std::chrono::hours(24));
    // As the file system keeps it, which may be coarser than what was set.
    const auto old = std::filesystem::last_write_time(copy);
    s->check1()->setChecked(true);
    s->open(file);
    QVERIFY(s->dialogs.questions.isEmpty());
    QVERIFY(s->dialogs.messages.isEmpty());
    QCOMPARE(std::filesystem::last_write_time(copy), old);
    QCOMPARE(s->control<QLabel>("NewFileLine")->text(),
             QStringLiteral("Copy already there: song1.mid"));
  }

  // A name in UTF-16 is the text it is, and the file's own bytes show as
  // the file wrote them, whatever they hold: bytes like those that once
  // marked decoded text among the file's are no mark.
  void namesShowAsTheFileWroteThem_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("shown");  // the name's whole line, a pattern
    QTest::newRow("UTF-16 with a byte-order mark") << QByteArray(
                                                          "\xFF\xFE"
                                                          "A\0\xE9\0",
                                                          6)
                                                   << QStringLiteral(".*Name: A\u00E9");
    QTest::newRow("bytes like marks around a letter") << QByteArray(
                                                             "x\xFE\xFF"
                                                             "A\xFF\xFE")
                                                      << QStringLiteral(".*Name: x[^A]{2}A[^A]{2}");
  }
  void namesShowAsTheFileWroteThem() {
    QFETCH(QByteArray, name);
    QFETCH(QString, shown);
    Track track;
    track.trackName(std::string_view(name.constData(), name.size())).endOfTrack();
    s->open(s->write("names.mid", smf::file(1, 480, {track})));
    const QStringList lines = s->report()->toPlainText().split(QLatin1Char('\n'));
    QVERIFY2(lines.indexOf(QRegularExpression(shown)) >= 0,
             qPrintable(lines.join(QLatin1Char('|'))));
  }

  void fileFromTheCommandLine_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("name") << QStringLiteral("song.mid");
    // Typed with '/' at a Windows prompt: shown with the system's separators.
    QTest::newRow("folder and name") << QStringLiteral("sub/song.mid");
  }
  void fileFromTheCommandLine() {
    QFETCH(QString, typed);
    std::filesystem::create_directory(s->dir / "sub");
    auto file = s->write(typed.toStdString(), twoTrackSong());
    file.make_preferred();
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(s->dir.path());
    s->form.OpenFile(typed.toStdString());
    std::filesystem::current_path(previous);
    // Compared as text: paths compare equal whichever separators they hold.
    QCOMPARE(shownPath(s->form.currentFileName()), shownPath(file));
    QCOMPARE(s->report()->toPlainText(), twoTrackReport(file));
    s->dialogs.answers.push_back(std::nullopt);
    QTest::mouseClick(s->control<QPushButton>("Command2"), Qt::LeftButton);
    QCOMPARE(s->dialogs.startFolders.back(), file.parent_path());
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

  // While a scan or an extraction runs, the buttons it does not take are
  // greyed out and the pointer is busy; a click on them does nothing, not even
  // end the program. All is back after, the focus included.
  void busyLookWhileACommandRuns_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("scan") << "Command2";
    QTest::newRow("lyrics") << "Command1";
  }
  void busyLookWhileACommandRuns() {
    QFETCH(QString, command);
    const auto file = s->write("many.mid", manyTracks(3));
    s->open(file);
    auto* lyrics = s->control<QPushButton>("Command1");
    auto* open = s->control<QPushButton>("Command2");
    auto* button = command == QLatin1String("Command1") ? lyrics : open;
    s->form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&s->form));
    button->setFocus();
    QTest::qWait(15);  // a frame since the last pass: the first yield runs one
    bool greyedOut = false;
    Qt::CursorShape pointer = Qt::ArrowCursor;
    QTimer::singleShot(0, [&] {
      greyedOut = !lyrics->isEnabled() && !open->isEnabled();
      pointer = QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape()
                                                  : Qt::ArrowCursor;
      QTest::mouseClick(open, Qt::LeftButton);
      QTest::mouseClick(lyrics, Qt::LeftButton);
    });
    s->dialogs.answers.push_back(file);
    QTest::keyClick(button, Qt::Key_Space);
    QTRY_VERIFY(lyrics->isEnabled() && open->isEnabled());
    QVERIFY(greyedOut);
    // Over both windows and their text boxes, and back at the end.
    QCOMPARE(pointer, Qt::BusyCursor);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QCOMPARE(s->form.cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(s->form.focusWidget(), button);
    QCOMPARE(s->quits, 0);
    QCOMPARE(s->dialogs.startFolders.size(),
             std::size_t(command == QLatin1String("Command2") ? 2 : 1));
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

  void enterPressesTheFocusedButton_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    for (const char* button : {"Command1", "Command2"}) {
      QTest::addRow("%s Return", button) << button << int(Qt::Key_Return);
      QTest::addRow("%s keypad Enter", button) << button << int(Qt::Key_Enter);
      QTest::addRow("%s Space", button) << button << int(Qt::Key_Space);
    }
  }
  void enterPressesTheFocusedButton() {
    QFETCH(QString, button);
    QFETCH(int, key);
    auto* target = s->control<QPushButton>(button.toLatin1().constData());
    target->setFocus();
    s->dialogs.answers.push_back(std::nullopt);
    const Qt::KeyboardModifiers modifiers =
        key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    QTest::keyClick(target, Qt::Key(key), modifiers);
    if (button == QLatin1String("Command1")) {
      QTRY_VERIFY(s->lyrics() != nullptr && s->lyrics()->isVisible());
      QVERIFY(s->dialogs.startFolders.empty());
    } else {
      QTRY_COMPARE(s->dialogs.startFolders.size(), std::size_t(1));
      QVERIFY(s->lyrics() == nullptr);
    }
  }

  void enterWithAModifierOrOnTheCheckBoxPressesNothing() {
    auto* open = s->control<QPushButton>("Command2");
    open->setFocus();
    QTest::keyClick(open, Qt::Key_Return, Qt::ControlModifier);
    s->check1()->setFocus();
    QTest::keyClick(s->check1(), Qt::Key_Return);
    QTest::qWait(200);  // past the pressed look of a click, had there been one
    QVERIFY(s->dialogs.startFolders.empty());
    QVERIFY(!s->check1()->isChecked());
  }

  // The focused button draws its focus ring from the start, before any key.
  void focusRingShowsAtStart() {
    auto* lyrics = s->control<QPushButton>("Command1");
    s->form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&s->form));
    QVERIFY(lyrics->hasFocus());
    const QImage focused = lyrics->grab().toImage();
    s->control<QPushButton>("Command2")->setFocus(Qt::MouseFocusReason);
    const QImage unfocused = lyrics->grab().toImage();
    QVERIFY(focused != unfocused);
  }

  void droppedFileOpens_data() {
    QTest::addColumn<bool>("onTheReportBox");
    QTest::newRow("on the window") << false;
    QTest::newRow("on the report box") << true;
  }
  void droppedFileOpens() {
    QFETCH(bool, onTheReportBox);
    const auto first = s->write("first.mid", twoTrackSong());
    const auto second = s->write("second.mid", twoTrackSong());
    // A web link is not a file; of the files, the first is opened.
    const auto data =
        dragOf({QUrl(QStringLiteral("https://example.org/a.mid")), urlOf(first), urlOf(second)});
    QWidget* target = onTheReportBox ? s->report()->viewport() : &s->form;

    QVERIFY(drop(target, *data));

    QTRY_COMPARE(shownPath(s->form.currentFileName()), shownPath(first));
    QCOMPARE(s->report()->toPlainText(), twoTrackReport(first));
    QVERIFY(s->dialogs.startFolders.empty());
    // Open then starts where the dropped file is.
    s->dialogs.answers.push_back(std::nullopt);
    QTest::mouseClick(s->control<QPushButton>("Command2"), Qt::LeftButton);
    QCOMPARE(s->dialogs.startFolders.back(), s->dir.path());
  }

  // A link is text for the report box to take, as any text box does, but no
  // file to open; the window's surface refuses it.
  void dropWithoutAFileOpensNothing() {
    const auto link = dragOf({QUrl(QStringLiteral("https://example.org/a.mid"))});
    QVERIFY(!drop(&s->form, *link));
    QMimeData text;
    text.setText(QStringLiteral("some words"));
    QVERIFY(!drop(&s->form, text));
    drop(s->report()->viewport(), *link);
    QCoreApplication::processEvents();
    QVERIFY(s->form.currentFileName().empty());
    QVERIFY(!s->report()->toPlainText().contains(QStringLiteral("File name:")));
    QVERIFY(s->dialogs.messages.isEmpty());
  }

  void dropIsRefusedWhileAScanRuns() {
    const auto many = s->write("many.mid", manyTracks(3));
    const auto other = s->write("other.mid", twoTrackSong());
    bool taken = true;
    QTimer::singleShot(0, [&] { taken = drop(&s->form, *dragOf({urlOf(other)})); });
    s->open(many);
    QCoreApplication::processEvents();
    QVERIFY(!taken);
    QCOMPARE(s->form.currentFileName(), many);
    QVERIFY(s->report()->toPlainText().contains(QStringLiteral("No of tracks:  3")));
  }

  void controlsHaveAccessibleNamesAndDescriptions_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("accessibleName");  // empty: the control's caption
    QTest::newRow("Command1") << "Command1" << QString();
    QTest::newRow("Command2") << "Command2" << QString();
    QTest::newRow("Text1") << "Text1"
                           << "Report";
    QTest::newRow("Check1") << "Check1" << QString();
  }
  void controlsHaveAccessibleNamesAndDescriptions() {
    QFETCH(QString, name);
    QFETCH(QString, accessibleName);
    const QWidget* control = s->control<QWidget>(name.toLatin1().constData());
    QCOMPARE(control->accessibleName(), accessibleName);
    QVERIFY(!control->accessibleDescription().isEmpty());
  }

  void longScanShowsItsProgressInTheTitle() {
    const auto file = s->write("many.mid", manyTracks(4));
    QStringList titles;
    QTimer watcher;
    connect(&watcher, &QTimer::timeout, [&] {
      // The first yield outlasts the quiet start; later ones record the title.
      if (titles.isEmpty()) {
        std::this_thread::sleep_for(
            std::chrono::milliseconds(kelvaro::RunProgress::kQuietMilliseconds + 50));
      }
      titles.append(s->form.windowTitle());
    });
    watcher.start(0);
    s->open(file);
    watcher.stop();
    const QRegularExpression progress(QStringLiteral("^(25|50|75)% - Kelvaro$"));
    QVERIFY2(titles.indexOf(progress) >= 0, qPrintable(titles.join(QLatin1Char('|'))));
    QCOMPARE(s->form.windowTitle(), QStringLiteral("Kelvaro"));
  }

  // Set once the window is drawn, for the window and the dialogs alike.
  void windowIconIsTheApplications() {
    QTRY_VERIFY(!s->form.windowIcon().isNull());
    const QIcon icon = s->form.windowIcon();
    QCOMPARE(QApplication::windowIcon().cacheKey(), icon.cacheKey());
    for (int size : {16, 32, 48, 256}) {
      QCOMPARE(icon.pixmap(size, size).size(), QSize(size, size));
    }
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
