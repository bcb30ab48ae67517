// The two windows where they are first shown, on the screen the test is
// started with: offscreen (-platform offscreen:configfile=screens/NAME.json)
// or on a real X display with a window manager (scripts/on-display), whose
// frames and DPI are the real ones. The lyrics window never covers the main
// window's buttons, and where the screen has room for both, none of the main
// window. On a real display, a click on the main window while the lyrics
// window is in front, delivered by the X server through the window manager,
// only brings the main window forward. The check window opens clear of both
// where the screen has room for all three.
#include <QAction>
#include <QCheckBox>
#include <QGuiApplication>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <memory>
#include <optional>

#include "headless_main.h"
#include "ui/check_form.h"
#include "ui/first_place.h"
#include "window_session.h"

namespace {

QRect onScreen(const QWidget* widget) {
  return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// A point of area that the cover leaves visible, if any.
std::optional<QPoint> visiblePoint(const QRect& area, const QRect& cover) {
  for (int y = area.top() + 2; y < area.bottom() - 1; y += 2) {
    for (int x = area.left() + 2; x < area.right() - 1; x += 4) {
      if (!cover.contains(x, y)) return QPoint(x, y);
    }
  }
  return std::nullopt;
}

// A real click through the X server, as the window manager sees one; at is
// in logical pixels, the server's are the device's.
void clickThroughTheServer(const QPoint& at, qreal ratio) {
  const QPoint device = (QPointF(at) * ratio).toPoint();
  QCOMPARE(QProcess::execute(
               QStringLiteral("xdotool"),
               {QStringLiteral("mousemove"), QString::number(device.x()),
                QString::number(device.y()), QStringLiteral("click"), QStringLiteral("1")}),
           0);
}

}  // namespace

class FirstShownTest : public QObject {
  Q_OBJECT

 private slots:
  void lyricsWindowLeavesTheMainWindowClear() {
    auto s = std::make_unique<WindowSession>();
    s->form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s->form));
    const QScreen* screen = s->form.screen();
    qInfo("%s screen %dx%d at %.1fx", qPrintable(QGuiApplication::platformName()),
          screen->geometry().width(), screen->geometry().height(), screen->devicePixelRatio());
    const QRect main = s->form.frameGeometry();
    QVERIFY(screen->availableGeometry().contains(main) ||
            main.height() > screen->availableGeometry().height());

    s->clickLyrics();
    QVERIFY(QTest::qWaitForWindowExposed(s->lyrics()));
    // The window manager frames the window after it is shown.
    QTest::qWait(200);
    const QRect lyrics = s->lyrics()->frameGeometry();
    // Still at the top centre, as designed.
    QVERIFY(qAbs(lyrics.top() - screen->geometry().height() / 20) <= 2);
    QVERIFY(qAbs(lyrics.center().x() - screen->geometry().center().x()) <= 4);

    for (const char* name : {"Command1", "Command2"}) {
      QVERIFY2(!lyrics.intersects(onScreen(s->control<QPushButton>(name))), name);
    }
    const bool roomForBoth =
        screen->availableGeometry().width() >= lyrics.right() + 1 + main.width() ||
        screen->availableGeometry().height() >= lyrics.bottom() + 1 + main.height();
    if (roomForBoth) QVERIFY(!lyrics.intersects(main));
    QCOMPARE(s->quits, 0);
  }

  void checkWindowLeavesTheOtherTwoClear() {
    auto s = std::make_unique<WindowSession>();
    s->form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s->form));
    s->open(s->write("song.mid", smf::file(1, 480, {smf::Track().tempo(0).endOfTrack()})));
    s->clickLyrics();
    QVERIFY(QTest::qWaitForWindowExposed(s->lyrics()));
    QTest::qWait(200);
    QVERIFY(s->reportContextAction(QStringLiteral("Check for &General MIDI..."), true) != nullptr);
    kelvaro::CheckForm* check = s->form.checkForm();
    QVERIFY(check != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(check));
    QTest::qWait(200);  // framed by the window manager

    const QRect main = s->form.frameGeometry();
    const QRect lyrics = s->lyrics()->frameGeometry();
    const QRect shown = check->frameGeometry();
    const QRect room = check->screen()->availableGeometry();
    qInfo("main %d,%d %dx%d; lyrics %d,%d %dx%d; check %d,%d %dx%d", main.x(), main.y(),
          main.width(), main.height(), lyrics.x(), lyrics.y(), lyrics.width(), lyrics.height(),
          shown.x(), shown.y(), shown.width(), shown.height());
    QVERIFY(room.contains(shown) || shown.height() > room.height());
    // Whether the screen has room for the check window beside the other two
    // where they are: at its size framed, or with the room the program keeps
    // for a frame it does not know yet, whichever is larger.
    const QSize placed =
        check->size().grownBy(kelvaro::FrameAllowance(check->logicalDpiX(), check->logicalDpiY()));
    const QSize size = shown.size().expandedTo(placed);
    bool roomForAll = false;
    for (int top = room.top(); !roomForAll && top + size.height() - 1 <= room.bottom(); top += 4) {
      for (int left = room.left(); left + size.width() - 1 <= room.right(); left += 4) {
        const QRect at(QPoint(left, top), size);
        if (!at.intersects(main) && !at.intersects(lyrics)) {
          roomForAll = true;
          break;
        }
      }
    }
    if (roomForAll) {
      QVERIFY(!shown.intersects(main));
      QVERIFY(!shown.intersects(lyrics));
    }
    QCOMPARE(s->quits, 0);
  }

  void clickThatBringsTheMainWindowForwardOnlyDoesThat_data() {
    QTest::addColumn<QString>("target");
    QTest::newRow("check box") << "Check1";
    QTest::newRow("surface") << "surface";
  }
  void clickThatBringsTheMainWindowForwardOnlyDoesThat() {
    QFETCH(QString, target);
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
      QSKIP("needs a real display: scripts/on-display");
    }
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) QSKIP("no xdotool");
    auto s = std::make_unique<WindowSession>();
    s->form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s->form));
    QTest::qWait(300);
    s->clickLyrics();
    QVERIFY(QTest::qWaitForWindowActive(s->lyrics()));
    QTest::qWait(200);
    const QRect lyrics = s->lyrics()->frameGeometry();

    // Where the user sees the check box, or the surface below its line.
    const bool surface = target == QLatin1String("surface");
    const QRect area = surface ? QRect(s->form.mapToGlobal(QPoint(0, s->report()->y() - 12)),
                                       QSize(s->report()->width(), 10))
                               : onScreen(s->check1());
    const std::optional<QPoint> at = visiblePoint(area, lyrics);
    if (!at) QSKIP("the lyrics window covers all of it on this screen");

    clickThroughTheServer(*at, s->form.devicePixelRatioF());
    QTRY_VERIFY(s->form.isActiveWindow());
    QTest::qWait(100);
    QVERIFY(!s->check1()->isChecked());
    QCOMPARE(s->quits, 0);

    // The main window in front, the next click acts.
    QTest::qWait(400);
    clickThroughTheServer(*at, s->form.devicePixelRatioF());
    if (surface) {
      QTRY_COMPARE(s->quits, 1);
    } else {
      QTRY_VERIFY(s->check1()->isChecked());
      QCOMPARE(s->quits, 0);
    }
  }
};

KELVARO_HEADLESS_TEST_MAIN(FirstShownTest)
#include "first_shown_test.moc"
