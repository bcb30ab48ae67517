// The General MIDI check window, given checks made by hand: what it shows for
// each verdict and for a copy, its keys (Esc, Ctrl+A, Ctrl+C, the end keys).
#include "ui/check_form.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <optional>

#include "headless_main.h"

namespace {

using kelvaro::GmCheck;
using kelvaro::GmCopyComparison;
using kelvaro::GmFinding;
using kelvaro::GmSeverity;
using kelvaro::GmVerdict;

const GmFinding kDrumsOff{.severity = GmSeverity::Error,
                          .rule = "A1",
                          .track = 2,
                          .message = 15,
                          .micros = 3250000,
                          .count = 120,
                          .text = "channel 11 is a drum part: a GM device plays it as a piano"};
const GmFinding kReverb{.severity = GmSeverity::Warning,
                        .rule = "A9",
                        .track = 1,
                        .message = 4,
                        .text = "GS reverb macro: a GM device keeps its own reverb"};
const GmFinding kTarget{
    .severity = GmSeverity::Info, .rule = "A17", .text = "made for a Roland GS device"};
// Notes of several tracks together: a time and no one message.
const GmFinding kVoices{.severity = GmSeverity::Warning,
                        .rule = "A16",
                        .micros = 61500000,
                        .timeOnly = true,
                        .count = 3,
                        .text = "30 notes at once: a GM device must play only 24"};

struct Shown {
  QString verdict;
  QString summary;
  bool findingsShown;
  int rows;
};

Shown shownBy(kelvaro::CheckForm& form) {
  auto* findings = form.findChild<kelvaro::FindingsTable*>(QStringLiteral("Findings"));
  return {form.findChild<QLabel*>(QStringLiteral("Verdict"))->text(),
          form.findChild<QLabel*>(QStringLiteral("Summary"))->text(), findings->isVisible(),
          findings->topLevelItemCount()};
}

}  // namespace

Q_DECLARE_METATYPE(GmCheck)
Q_DECLARE_METATYPE(GmCopyComparison)

class CheckFormTest : public QObject {
  Q_OBJECT

 private slots:
  void eachVerdict_data() {
    QTest::addColumn<GmCheck>("check");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<int>("rows");  // 0: no table
    QTest::newRow("clean, nothing said") << GmCheck{GmVerdict::Clean, "", {}} << "GM clean"
                                         << "Nothing in this file needs fixing: a General MIDI "
                                            "device plays it as it was made."
                                         << 0;
    QTest::newRow("clean, made for GM, a note")
        << GmCheck{GmVerdict::Clean, "GM", {kTarget}} << "GM clean \u2014 made for GM"
        << "Nothing in this file needs fixing: a General MIDI device plays it as it was made. "
           "Worth knowing:"
        << 1;
    QTest::newRow("with losses")
        << GmCheck{GmVerdict::WithLosses, "GS", {kReverb, kTarget}}
        << "Plays on GM with losses \u2014 made for GS"
        << "A General MIDI device plays it, but it sounds different: one warning below." << 2;
    QTest::newRow("needs its device")
        << GmCheck{GmVerdict::NeedsDevice, "GS", {kDrumsOff, kDrumsOff, kReverb}}
        << "Needs its original device \u2014 made for GS"
        << "On a General MIDI device some notes sound wrong or are lost: 2 errors below." << 3;
  }
  void eachVerdict() {
    QFETCH(GmCheck, check);
    QFETCH(QString, verdict);
    QFETCH(QString, summary);
    QFETCH(int, rows);
    kelvaro::CheckForm form;
    form.ShowCheck(QStringLiteral("song.mid"), check);
    form.show();
    QCOMPARE(form.windowTitle(), QStringLiteral("General MIDI check - song.mid"));
    const Shown shown = shownBy(form);
    QCOMPARE(shown.verdict, verdict);
    QCOMPARE(shown.summary, summary);
    QCOMPARE(shown.findingsShown, rows > 0);
    QCOMPARE(shown.rows, rows);
    // The verdict stands out above the rest.
    QVERIFY(form.findChild<QLabel*>(QStringLiteral("Verdict"))->font().pointSizeF() >
            form.findChild<QLabel*>(QStringLiteral("Summary"))->font().pointSizeF());
    QVERIFY(!form.findChild<QWidget*>(QStringLiteral("CopySection"))->isVisible());
  }

  // Each row in the check's order: severity, rule, where, count, what.
  void rowsHoldEachFinding() {
    kelvaro::CheckForm form;
    form.ShowCheck(QStringLiteral("song.mid"),
                   GmCheck{GmVerdict::NeedsDevice, "GS", {kDrumsOff, kReverb, kVoices, kTarget}});
    auto* table = form.findChild<kelvaro::FindingsTable*>(QStringLiteral("Findings"));
    QCOMPARE(table->headerItem()->text(0), QStringLiteral("Severity"));
    QCOMPARE(table->headerItem()->text(4), QStringLiteral("What"));
    const QStringList expected[] = {
        {"error", "A1", "track 2, message 15, 00:03.25", "120",
         "channel 11 is a drum part: a GM device plays it as a piano"},
        {"warning", "A9", "track 1, message 4, 00:00.00", "1",
         "GS reverb macro: a GM device keeps its own reverb"},
        {"warning", "A16", "01:01.50", "3", "30 notes at once: a GM device must play only 24"},
        {"info", "A17", "the whole file", "1", "made for a Roland GS device"}};
    QCOMPARE(table->topLevelItemCount(), 4);
    for (int row = 0; row < 4; ++row) {
      for (int column = 0; column < 5; ++column) {
        QCOMPARE(table->topLevelItem(row)->text(column), expected[row][column]);
      }
    }
  }

  // Ctrl+C copies the selected rows, in the table's order, a line each in
  // the command line's words; Ctrl+A selects them all.
  void copyingRows_data() {
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<bool>("selectAll");
    QTest::addColumn<QString>("copied");
    const QString drums = QStringLiteral(
        "error A1, track 2, message 15, 00:03.25, 120 times: channel 11 is a drum part: a GM "
        "device plays it as a piano\n");
    const QString reverb = QStringLiteral(
        "warning A9, track 1, message 4, 00:00.00: GS reverb macro: a GM device keeps its own "
        "reverb\n");
    const QString target =
        QStringLiteral("info A17, the whole file: made for a Roland GS device\n");
    QTest::newRow("one row") << QList<int>{1} << false << reverb;
    QTest::newRow("two rows picked last first") << QList<int>{2, 0} << false << drums + target;
    QTest::newRow("Ctrl+A") << QList<int>{} << true << drums + reverb + target;
  }
  void copyingRows() {
    QFETCH(QList<int>, selected);
    QFETCH(bool, selectAll);
    QFETCH(QString, copied);
    kelvaro::CheckForm form;
    form.ShowCheck(QStringLiteral("song.mid"),
                   GmCheck{GmVerdict::NeedsDevice, "GS", {kDrumsOff, kReverb, kTarget}});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* table = form.findChild<kelvaro::FindingsTable*>(QStringLiteral("Findings"));
    QApplication::clipboard()->setText(QStringLiteral("before"));
    table->setFocus();
    table->clearSelection();
    for (const int row : selected) table->topLevelItem(row)->setSelected(true);
    if (selectAll) QTest::keySequence(table, QKeySequence::SelectAll);
    QTest::keySequence(table, QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(), copied);
  }

  // With nothing selected, Ctrl+C leaves the clipboard as it was.
  void copyingNothingKeepsTheClipboard() {
    kelvaro::CheckForm form;
    form.ShowCheck(QStringLiteral("song.mid"), GmCheck{GmVerdict::WithLosses, "", {kReverb}});
    form.show();
    auto* table = form.findChild<kelvaro::FindingsTable*>(QStringLiteral("Findings"));
    table->clearSelection();
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keySequence(table, QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
  }

  // Esc closes the window, whichever part has the focus; the end keys end
  // the program.
  void keys_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("ends");
    for (const char* focus : {"Findings", "Fixed", "window"}) {
      QTest::addRow("%s Esc", focus) << focus << QKeySequence(Qt::Key_Escape) << true << false;
      QTest::addRow("%s Ctrl+Q", focus)
          << focus << QKeySequence(Qt::CTRL | Qt::Key_Q) << false << true;
      QTest::addRow("%s Down", focus) << focus << QKeySequence(Qt::Key_Down) << false << false;
    }
  }
  void keys() {
    QFETCH(QString, focus);
    QFETCH(QKeySequence, key);
    QFETCH(bool, closes);
    QFETCH(bool, ends);
    kelvaro::CheckForm form;
    QSignalSpy endKeys(&form, &kelvaro::CheckForm::endKeysPressed);
    form.ShowCheck(
        QStringLiteral("song.mid"), GmCheck{GmVerdict::WithLosses, "GS", {kReverb}},
        kelvaro::CopyCheck{QStringLiteral("song1.mid"), GmCheck{GmVerdict::Clean, "GM", {kTarget}},
                           GmCopyComparison{{kReverb}, {kTarget}}});
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QWidget* target = focus == QLatin1String("window") ? static_cast<QWidget*>(&form)
                                                       : form.findChild<QWidget*>(focus);
    target->setFocus();
    QTest::keySequence(target, key);
    QCOMPARE(form.isVisible(), !closes);
    QCOMPARE(endKeys.count(), ends ? 1 : 0);
  }

  // The copy's check: its verdict, what the GM System On fixed, and what it
  // cannot fix, each as rows or as a plain "nothing".
  void copySection_data() {
    QTest::addColumn<GmCheck>("copy");
    QTest::addColumn<QString>("copyTitle");
    QTest::addColumn<GmCopyComparison>("comparison");
    QTest::addColumn<QString>("fixedTitle");
    QTest::addColumn<int>("fixedRows");  // 0: no table
    QTest::addColumn<QString>("remainingTitle");
    QTest::addColumn<int>("remainingRows");
    QTest::newRow("fixed some, some left")
        << GmCheck{GmVerdict::NeedsDevice, "GS", {kDrumsOff, kTarget}}
        << "The copy song1.mid, with GM System On first: Needs its original device \u2014 made "
           "for GS"
        << GmCopyComparison{{kReverb}, {kDrumsOff, kTarget}} << "What the GM System On fixed" << 1
        << "What it cannot fix" << 2;
    QTest::newRow("fixed nothing")
        << GmCheck{GmVerdict::NeedsDevice, "", {kDrumsOff}}
        << "The copy song1.mid, with GM System On first: Needs its original device"
        << GmCopyComparison{{}, {kDrumsOff}} << "What the GM System On fixed: nothing" << 0
        << "What it cannot fix" << 1;
    QTest::newRow("fixed all") << GmCheck{GmVerdict::Clean, "GM", {}}
                               << "The copy song1.mid, with GM System On first: GM clean \u2014 "
                                  "made for GM"
                               << GmCopyComparison{{kDrumsOff, kReverb}, {}}
                               << "What the GM System On fixed" << 2
                               << "What it cannot fix: nothing" << 0;
  }
  void copySection() {
    QFETCH(GmCheck, copy);
    QFETCH(QString, copyTitle);
    QFETCH(GmCopyComparison, comparison);
    QFETCH(QString, fixedTitle);
    QFETCH(int, fixedRows);
    QFETCH(QString, remainingTitle);
    QFETCH(int, remainingRows);
    kelvaro::CheckForm form;
    form.ShowCheck(QStringLiteral("song.mid"),
                   GmCheck{GmVerdict::NeedsDevice, "GS", {kDrumsOff, kReverb}},
                   kelvaro::CopyCheck{QStringLiteral("song1.mid"), copy, comparison});
    form.show();
    QVERIFY(form.findChild<QWidget*>(QStringLiteral("CopySection"))->isVisible());
    QCOMPARE(form.findChild<QLabel*>(QStringLiteral("CopyTitle"))->text(), copyTitle);
    QCOMPARE(form.findChild<QLabel*>(QStringLiteral("FixedTitle"))->text(), fixedTitle);
    QCOMPARE(form.findChild<QLabel*>(QStringLiteral("RemainingTitle"))->text(), remainingTitle);
    auto* fixed = form.findChild<kelvaro::FindingsTable*>(QStringLiteral("Fixed"));
    auto* remaining = form.findChild<kelvaro::FindingsTable*>(QStringLiteral("Remaining"));
    QCOMPARE(fixed->isVisible(), fixedRows > 0);
    QCOMPARE(fixed->topLevelItemCount(), fixedRows);
    QCOMPARE(remaining->isVisible(), remainingRows > 0);
    QCOMPARE(remaining->topLevelItemCount(), remainingRows);
    if (fixedRows > 0) {
      QCOMPARE(fixed->topLevelItem(0)->text(1), QString::fromStdString(comparison.fixed[0].rule));
    }
    if (remainingRows > 0) {
      QCOMPARE(remaining->topLevelItem(0)->text(1),
               QString::fromStdString(comparison.remaining[0].rule));
    }

    // Shown again without a copy, the section goes.
    form.ShowCheck(QStringLiteral("other.mid"), GmCheck{});
    QVERIFY(!form.findChild<QWidget*>(QStringLiteral("CopySection"))->isVisible());
    QCOMPARE(form.windowTitle(), QStringLiteral("General MIDI check - other.mid"));
  }
};

KELVARO_HEADLESS_TEST_MAIN(CheckFormTest)
#include "check_form_test.moc"
