// The report box beyond its text: the tooltip that names a SysEx line's
// message, and "Check for General MIDI..." in its context menu, which shows
// the check of the file shown (and of the copy the report wrote) in the
// check window.
#include <QAction>
#include <QHelpEvent>
#include <QLabel>
#include <QTest>
#include <QToolTip>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "gmcheck/gm_check.h"
#include "headless_main.h"
#include "report/sysex_scan.h"
#include "ui/check_form.h"
#include "window_session.h"

using smf::Track;

namespace {

const smf::Bytes kSystemOn = smf::bytes({0x7E, 0x7F, 0x09, 0x01, 0xF7});
const smf::Bytes kGsReset =
    smf::bytes({0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7});

// A Roland message to a Sound Canvas's display: the address, the text and
// the checksum that makes address and data sum to a multiple of 128.
smf::Bytes soundCanvasText(const std::string& text) {
  smf::Bytes addressAndData = smf::bytes({0x10, 0x00, 0x00}) + text;
  int sum = 0;
  for (const char c : addressAndData) sum += static_cast<unsigned char>(c);
  return smf::bytes({0x41, 0x10, 0x45, 0x12}) + addressAndData +
         smf::bytes({(128 - sum % 128) % 128, 0xF7});
}

// One track: a name, then the SysEx.
smf::Bytes songWith(const smf::Bytes& sysex) {
  return smf::file(1, 480, {Track().trackName("Song").sysex(0, sysex).endOfTrack()});
}

// The lines of the report that show a SysEx message.
std::vector<std::size_t> sysExLines(const kelvaro::TextView* box) {
  std::vector<std::size_t> lines;
  for (std::size_t line = 0; line < box->lineCount(); ++line) {
    if (box->lineText(line).startsWith(QStringLiteral("     No "))) lines.push_back(line);
  }
  return lines;
}

// The tooltip shown where the pointer rests on line, as the window system
// asks for it.
QString tipShownOn(kelvaro::TextView* box, std::size_t line) {
  const QPoint at = box->lineRect(line).center();
  QHelpEvent event(QEvent::ToolTip, at, box->viewport()->mapToGlobal(at));
  QCoreApplication::sendEvent(box->viewport(), &event);
  return QToolTip::isVisible() ? QToolTip::text() : QString();
}

const QString kCheckAction = QStringLiteral("Check for &General MIDI...");

}  // namespace

class ReportBoxTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<WindowSession> s;

 private slots:
  void init() {
    s = std::make_unique<WindowSession>();
    s->form.show();
  }
  void cleanup() {
    QToolTip::hideText();
    s.reset();
  }

  // The SysEx line's tooltip names the whole message, its maker and its
  // checksum; no other line of the report has one.
  void sysExLineNamesItsMessage_data() {
    QTest::addColumn<QByteArray>("sysex");
    QTest::addColumn<QString>("tip");
    QTest::newRow("GM System On") << QByteArray::fromStdString(kSystemOn)
                                  << "GM System On (General MIDI Level 1 On)\n"
                                     "Universal Non-Real Time (MMA/AMEI standard messages)";
    QTest::newRow("GS reset, checksum ok")
        << QByteArray::fromStdString(kGsReset) << "GS Reset\nRoland Corporation \u2014 checksum ok";
    QTest::newRow("GS reset, checksum wrong")
        << QByteArray::fromStdString(
               smf::bytes({0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x40, 0xF7}))
        << "GS Reset\nRoland Corporation \u2014 checksum wrong: devices drop this message";
    // The line lists twenty data bytes; the name reads all of them.
    QTest::newRow("display text past the twentieth byte")
        << QByteArray::fromStdString(soundCanvasText("Sing along, all thirty-two of u"))
        << "Sound Canvas display: text (up to 32 characters): \"Sing along, all thirty-two of "
           "u\"\nRoland Corporation \u2014 checksum ok";
    QTest::newRow("a maker's message not known")
        << QByteArray::fromStdString(smf::bytes({0x47, 0x12, 0x34, 0xF7}))
        << "A message Kelvaro does not know\nAkai Electric Co. Ltd.";
    QTest::newRow("unknown manufacturer")
        << QByteArray::fromStdString(smf::bytes({0x60, 0x01, 0x02, 0xF7}))
        << "A message Kelvaro does not know\nManufacturer ID 60, not a known one";
    QTest::newRow("unknown three-byte manufacturer")
        << QByteArray::fromStdString(smf::bytes({0x00, 0x7F, 0x7E, 0x01, 0xF7}))
        << "A message Kelvaro does not know\nManufacturer ID 00 7F 7E, not a known one";
    QTest::newRow("nothing but its end")
        << QByteArray::fromStdString(smf::bytes({0xF7})) << "Empty SysEx (F0 F7, no data)";
    QTest::newRow("not even its end") << QByteArray() << "Empty SysEx (F0 with no data and no F7)";
  }
  void sysExLineNamesItsMessage() {
    QFETCH(QByteArray, sysex);
    QFETCH(QString, tip);
    s->open(s->write("song.mid", songWith(sysex.toStdString())));
    const std::vector<std::size_t> lines = sysExLines(s->report());
    QCOMPARE(lines.size(), std::size_t(1));
    QCOMPARE(tipShownOn(s->report(), lines.front()), tip);
    for (std::size_t line = 0; line < s->report()->lineCount(); ++line) {
      if (line != lines.front()) {
        QVERIFY2(s->report()->lineToolTip(line).isEmpty(), qPrintable(s->report()->lineText(line)));
      }
    }
  }

  // Each line of several names its own message, also after the report box
  // was scrolled; a line that is no SysEx hides the tip.
  void eachLineItsOwnMessage() {
    Track track;
    track.trackName("Song");
    for (int i = 0; i < 60; ++i) track.sysex(0, i % 2 ? kGsReset : kSystemOn);
    s->open(s->write("song.mid", smf::file(1, 480, {track.endOfTrack()})));
    const std::vector<std::size_t> lines = sysExLines(s->report());
    QCOMPARE(lines.size(), std::size_t(60));
    // The box follows the end: the last lines are in view.
    QVERIFY(tipShownOn(s->report(), lines[59]).startsWith(QStringLiteral("GS Reset\n")));
    QVERIFY(tipShownOn(s->report(), lines[58]).startsWith(QStringLiteral("GM System On")));
    // Back to the top, as the user scrolls.
    QTest::keyClick(s->report(), Qt::Key_Home, Qt::ControlModifier);
    QVERIFY(s->report()->lineRect(lines[0]).top() >= 0);
    QVERIFY(tipShownOn(s->report(), lines[0]).startsWith(QStringLiteral("GM System On")));
    QVERIFY(tipShownOn(s->report(), lines[1]).startsWith(QStringLiteral("GS Reset\n")));
    QVERIFY(QToolTip::isVisible());
    // The track's line: the tip goes.
    tipShownOn(s->report(), lines[0] - 1);
    QTRY_VERIFY(!QToolTip::isVisible());
  }

  // Named from the file long after the report: a file changed since is said
  // to be, not named as it is now.
  void fileChangedSinceTheReport() {
    const auto file = s->write("song.mid", songWith(kGsReset));
    s->open(file);
    const std::size_t line = sysExLines(s->report()).front();
    QVERIFY(tipShownOn(s->report(), line).startsWith(QStringLiteral("GS Reset")));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    s->write("song.mid",
             songWith(smf::bytes({0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x40, 0xF7})));
    const QString tip = tipShownOn(s->report(), line);
    QVERIFY2(tip.contains(QStringLiteral("changed since its report was made")), qPrintable(tip));
    QVERIFY2(tip.contains(shownPath(file)), qPrintable(tip));
  }

  // The check is of the file the report shows: none before a first report,
  // and the last good one after a file that could not be read.
  void checkActionIsThereWhenAFileIsShown_data() {
    QTest::addColumn<QStringList>("opened");  // good, or not MIDI
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("checked");  // the file the check window names
    QTest::newRow("no file yet") << QStringList{} << false << "";
    QTest::newRow("a file") << QStringList{"good"} << true << "good.mid";
    QTest::newRow("a file that is not MIDI") << QStringList{"bad"} << false << "";
    QTest::newRow("a file, then one that is not MIDI")
        << QStringList{"good", "bad"} << true << "good.mid";
  }
  void checkActionIsThereWhenAFileIsShown() {
    QFETCH(QStringList, opened);
    QFETCH(bool, enabled);
    QFETCH(QString, checked);
    for (const QString& name : opened) {
      const bool good = name == QLatin1String("good");
      s->open(s->write(name.toStdString() + ".mid",
                       good ? songWith(kGsReset) : smf::Bytes("not a MIDI file")));
    }
    s->dialogs.messages.clear();
    QAction* action = s->reportContextAction(kCheckAction, true);
    QVERIFY(action != nullptr);
    QCOMPARE(action->isEnabled(), enabled);
    QVERIFY(s->dialogs.messages.isEmpty());
    if (!enabled) {
      QVERIFY(s->form.checkForm() == nullptr);
      return;
    }
    QVERIFY(s->form.checkForm() != nullptr);
    QVERIFY(s->form.checkForm()->isVisible());
    QCOMPARE(s->form.checkForm()->windowTitle(), QStringLiteral("General MIDI check - ") + checked);
  }

  // While a scan runs (here, asking whether to replace a file of the copy's
  // name), the action is off; once it has ended, it is on.
  void checkActionIsOffWhileAScanRuns() {
    const auto file = s->write("song.mid", songWith(kGsReset));
    s->write("song1.mid", smf::Bytes("someone else's file"));
    s->check1()->setChecked(true);
    std::optional<bool> enabledMidScan;
    s->dialogs.whileQuestionAsked = [&](const QString&) {
      QAction* action = s->reportContextAction(kCheckAction, false);
      if (action != nullptr) enabledMidScan = action->isEnabled();
    };
    s->open(file);
    QCOMPARE(s->dialogs.questions.size(), 1);
    QCOMPARE(enabledMidScan, std::optional<bool>(false));
    QAction* action = s->reportContextAction(kCheckAction, false);
    QVERIFY(action != nullptr);
    QVERIFY(action->isEnabled());
  }

  // The window shows the check of the file, and with "Write new file?" the
  // copy's: what the GM System On fixed and what it cannot fix.
  void checkWindowShowsTheFileAndItsCopy_data() {
    QTest::addColumn<bool>("writeNewFile");
    QTest::newRow("report alone") << false;
    QTest::newRow("report with its copy") << true;
  }
  void checkWindowShowsTheFileAndItsCopy() {
    QFETCH(bool, writeNewFile);
    const auto file = s->write("song.mid", songWith(kGsReset));
    s->check1()->setChecked(writeNewFile);
    s->open(file);
    s->reportContextAction(kCheckAction, true);
    kelvaro::CheckForm* form = s->form.checkForm();
    QVERIFY(form != nullptr);

    auto checkOf = [](const std::filesystem::path& path) {
      kelvaro::MidiFileComponent component;
      component.FilePath(path);
      component.Operation(kelvaro::kOperationOpen);
      return kelvaro::CheckForGm(component);
    };
    const kelvaro::GmCheck check = checkOf(file);
    QVERIFY(form->findChild<QLabel*>(QStringLiteral("Verdict"))
                ->text()
                .startsWith(QString::fromUtf8(kelvaro::GmVerdictText(check.verdict))));
    QCOMPARE(
        form->findChild<kelvaro::FindingsTable*>(QStringLiteral("Findings"))->topLevelItemCount(),
        int(check.findings.size()));
    auto* section = form->findChild<QWidget*>(QStringLiteral("CopySection"));
    QCOMPARE(section->isVisible(), writeNewFile);
    if (!writeNewFile) return;
    const auto comparison = kelvaro::CompareWithCopy(check, checkOf(kelvaro::NewFileName(file)));
    QVERIFY(form->findChild<QLabel*>(QStringLiteral("CopyTitle"))
                ->text()
                .contains(QStringLiteral("song1.mid")));
    QCOMPARE(form->findChild<kelvaro::FindingsTable*>(QStringLiteral("Fixed"))->topLevelItemCount(),
             int(comparison.fixed.size()));
    QCOMPARE(
        form->findChild<kelvaro::FindingsTable*>(QStringLiteral("Remaining"))->topLevelItemCount(),
        int(comparison.remaining.size()));
  }

  // A file gone since its report: the message names it, and no window shows
  // a check of nothing.
  void fileGoneSinceTheReportIsSaidSo() {
    const auto file = s->write("song.mid", songWith(kGsReset));
    s->open(file);
    std::filesystem::remove(file);
    s->reportContextAction(kCheckAction, true);
    QCOMPARE(s->dialogs.messages.size(), 1);
    QVERIFY2(s->dialogs.messages.front().contains(shownPath(file)),
             qPrintable(s->dialogs.messages.front()));
    QVERIFY(s->form.checkForm() == nullptr);
  }

  // A copy gone since the report: the message names it, and the window
  // shows the file's own check without the copy's.
  void copyGoneSinceTheReportIsSaidSo() {
    const auto file = s->write("song.mid", songWith(kGsReset));
    s->check1()->setChecked(true);
    s->open(file);
    const auto copy = kelvaro::NewFileName(file);
    QVERIFY(std::filesystem::remove(copy));
    s->reportContextAction(kCheckAction, true);
    QCOMPARE(s->dialogs.messages.size(), 1);
    QVERIFY2(s->dialogs.messages.front().contains(shownPath(copy)),
             qPrintable(s->dialogs.messages.front()));
    QVERIFY(s->form.checkForm() != nullptr);
    QVERIFY(s->form.checkForm()->isVisible());
    QVERIFY(!s->form.checkForm()->findChild<QWidget*>(QStringLiteral("CopySection"))->isVisible());
  }

  // Esc closes the check window; the next check shows it again; the end
  // keys there end the program.
  void checkWindowKeys() {
    s->open(s->write("song.mid", songWith(kGsReset)));
    s->reportContextAction(kCheckAction, true);
    kelvaro::CheckForm* form = s->form.checkForm();
    QVERIFY(QTest::qWaitForWindowActive(form));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!form->isVisible());
    QCOMPARE(s->quits, 0);
    s->reportContextAction(kCheckAction, true);
    QCOMPARE(s->form.checkForm(), form);
    QVERIFY(QTest::qWaitForWindowActive(form));
    QTest::keySequence(QApplication::focusWidget(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    QTRY_COMPARE(s->quits, 1);
    QVERIFY(!form->isVisible());
    QVERIFY(!s->form.isVisible());
  }
};

KELVARO_HEADLESS_TEST_MAIN(ReportBoxTest)
#include "report_box_test.moc"
