#include "ui/ui_loop.h"

#include <QList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "headless_main.h"

class UiLoopTest : public QObject {
  Q_OBJECT

 private slots:
  // A zero timer keeps the event loop busy, so no yield may skip its pass.
  void eachYieldRunsTheEventLoopWhileTimersFire() {
    kelvaro::UiLoop loop([] {});
    int yieldNumber = 0;
    QList<int> seenAt;
    QTimer timer;
    connect(&timer, &QTimer::timeout, [&] {
      if (seenAt.isEmpty() || seenAt.back() != yieldNumber) seenAt.append(yieldNumber);
    });
    timer.start(0);
    for (yieldNumber = 1; yieldNumber <= 5; ++yieldNumber) loop.yield();
    QCOMPARE(seenAt, (QList<int>{1, 2, 3, 4, 5}));
  }

  // A window painted during a pass is the command's own work, not input: the
  // next yield waits for its frame as after an idle pass.
  void paintingDoesNotMakeTheNextPassDue() {
    QWidget window;
    window.resize(200, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    kelvaro::UiLoop loop([] {});
    loop.runEvents();
    int painted = 0;
    struct PaintCounter : QObject {
      int& count;
      explicit PaintCounter(int& c) : count(c) {}
      bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count;
        return false;
      }
    } counter(painted);
    window.installEventFilter(&counter);
    window.update();
    loop.runEvents();
    QVERIFY(painted > 0);
    QVERIFY(!loop.eventsDue());
  }

  void endingThrowsAtTheNextYieldWithoutRunningEvents() {
    int quits = 0;
    kelvaro::UiLoop loop([&] { ++quits; });
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    loop.endProgram();
    loop.endProgram();
    QCOMPARE(quits, 1);
    QVERIFY(loop.ending());
    QVERIFY_THROWS_EXCEPTION(kelvaro::ProgramEnding, loop.yield());
    loop.runEvents();
    QVERIFY2(!fired, "no pass of the event loop once the program ends");
  }

  void endAskedDuringAPassEndsThatYield() {
    int quits = 0;
    kelvaro::UiLoop loop([&] { ++quits; });
    QTimer::singleShot(0, [&] { loop.endProgram(); });
    QVERIFY_THROWS_EXCEPTION(kelvaro::ProgramEnding, loop.yield());
    QCOMPARE(quits, 1);
  }
};

KELVARO_HEADLESS_TEST_MAIN(UiLoopTest)
#include "ui_loop_test.moc"
