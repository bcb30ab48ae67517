// The main window's first place against the lyrics window's, over screens
// from small to large.
#include "ui/first_place.h"

#include <QTest>
#include <cstdint>
#include <utility>

#include "headless_main.h"
#include "ui/check_form.h"
#include "ui/lyrics_form.h"
#include "ui/twips.h"

namespace {

// The windows as designed, on a screen of the given logical size and DPI,
// with a panel of 32 logical pixels along the bottom.
kelvaro::FirstPlaceInput windowsOn(const QSize& logical, double dpi) {
  using kelvaro::TwipsToPixels;
  auto pixels = [dpi](int left, int top, int width, int height) {
    return QRect(TwipsToPixels(left, dpi), TwipsToPixels(top, dpi), TwipsToPixels(width, dpi),
                 TwipsToPixels(height, dpi));
  };
  const QRect screen(QPoint(0, 0), logical);
  return {screen,
          screen.adjusted(0, 0, 0, -TwipsToPixels(480, dpi)),
          QSize(TwipsToPixels(9840, dpi), TwipsToPixels(7695, dpi)),
          pixels(7680, 120, 1215, 495) | pixels(7680, 720, 1215, 495),
          pixels(120, 960, 7095, 255) | pixels(120, 1275, 7095, 255),
          kelvaro::LyricsForm::InnerSize(dpi, dpi),
          kelvaro::FrameAllowance(dpi, dpi),
          QPoint(TwipsToPixels(1470, dpi), TwipsToPixels(495, dpi))};
}

std::int64_t overlap(const QRect& a, const QRect& b) {
  const QRect both = a & b;
  return both.isEmpty() ? 0 : std::int64_t(both.width()) * both.height();
}

// How much of the main window's buttons, then of its check box, the lyrics
// window covers with the main window's inner area at innerAt.
std::pair<std::int64_t, std::int64_t> controlsCovered(const kelvaro::FirstPlaceInput& in,
                                                      const QPoint& innerAt, const QRect& lyrics) {
  return {overlap(in.mainButtons.translated(innerAt), lyrics),
          overlap(in.mainCheckBox.translated(innerAt), lyrics)};
}

}  // namespace

class FirstPlaceTest : public QObject {
  Q_OBJECT

 private slots:
  void lyricsWindowAtTheTopCentre() {
    QCOMPARE(kelvaro::LyricsFormFirstPlace(QRect(0, 0, 1280, 900), 570), QPoint(355, 45));
    // A second screen to the right of the first.
    QCOMPARE(kelvaro::LyricsFormFirstPlace(QRect(1920, 0, 1024, 768), 570), QPoint(2147, 38));
  }

  void mainWindowKeepsClearOfTheLyrics_data() {
    QTest::addColumn<QSize>("logical");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<bool>("roomForBoth");
    QTest::newRow("1024x768") << QSize(1024, 768) << 96.0 << false;
    QTest::newRow("1280x900") << QSize(1280, 900) << 96.0 << false;
    QTest::newRow("1366x768") << QSize(1366, 768) << 96.0 << false;
    // 144 DPI on X11 is a device pixel ratio of 1.5 at 96 logical DPI.
    QTest::newRow("1920x1080 at 144 DPI") << QSize(1280, 720) << 96.0 << false;
    QTest::newRow("1920x1080") << QSize(1920, 1080) << 96.0 << true;
    // Qt scales by the device pixel ratio: 3840x2160 at 2x is 1920x1080
    // logical pixels at 96 DPI; unscaled, it is 3840x2160 at 192 DPI.
    QTest::newRow("3840x2160 at 2x") << QSize(1920, 1080) << 96.0 << true;
    QTest::newRow("3840x2160 at 192 DPI") << QSize(3840, 2160) << 192.0 << true;
    QTest::newRow("1024x768 at 144 DPI") << QSize(1024, 768) << 144.0 << false;
  }
  void mainWindowKeepsClearOfTheLyrics() {
    QFETCH(QSize, logical);
    QFETCH(double, dpi);
    QFETCH(bool, roomForBoth);
    const kelvaro::FirstPlaceInput in = windowsOn(logical, dpi);
    const QRect lyrics = kelvaro::LyricsFormFirstArea(in);
    const QSize outer = in.mainInner.grownBy(in.frame);
    const QPoint place = kelvaro::MainFormFirstPlace(in);
    const QRect window(place, outer);
    const QPoint inner = place + QPoint(in.frame.left(), in.frame.top());

    // Inside the available area wherever it fits in it.
    if (outer.width() <= in.available.width()) {
      QVERIFY(window.left() >= in.available.left() && window.right() <= in.available.right());
    }
    if (outer.height() <= in.available.height()) {
      QVERIFY(window.top() >= in.available.top() && window.bottom() <= in.available.bottom());
    }

    // Over every place inside the available area: the least overlap of all,
    // the least cover of the controls, and the least overlap of the places
    // with that cover.
    std::int64_t least = INT64_MAX;
    std::pair<std::int64_t, std::int64_t> leastCover{INT64_MAX, INT64_MAX};
    std::int64_t leastWithLeastCover = INT64_MAX;
    for (int top = in.available.top(); top + outer.height() - 1 <= in.available.bottom(); ++top) {
      for (int left = in.available.left(); left + outer.width() - 1 <= in.available.right();
           ++left) {
        const QPoint at(left, top);
        const std::int64_t covered = overlap(QRect(at, outer), lyrics);
        least = std::min(least, covered);
        const auto cover =
            controlsCovered(in, at + QPoint(in.frame.left(), in.frame.top()), lyrics);
        if (cover < leastCover) {
          leastCover = cover;
          leastWithLeastCover = covered;
        } else if (cover == leastCover) {
          leastWithLeastCover = std::min(leastWithLeastCover, covered);
        }
      }
    }
    QCOMPARE(least == 0, roomForBoth);
    const QString where = QStringLiteral("main at %1,%2").arg(place.x()).arg(place.y());
    if (least == INT64_MAX) return;  // the window is larger than the room
    QVERIFY2(controlsCovered(in, inner, lyrics) == leastCover, qPrintable(where));
    QCOMPARE(overlap(window, lyrics), leastWithLeastCover);
  }

  // With room for both, the main window stays near its designed place: at the
  // top left, beside the lyrics window.
  void wideScreenPutsTheWindowsSideBySide() {
    const kelvaro::FirstPlaceInput in = windowsOn(QSize(1920, 1080), 96);
    const QPoint place = kelvaro::MainFormFirstPlace(in);
    const QRect lyrics = kelvaro::LyricsFormFirstArea(in);
    QVERIFY(place.x() + in.mainInner.grownBy(in.frame).width() <= lyrics.left());
    QCOMPARE(place.y(), in.designed.y());
  }

  // The check window beside the main and lyrics windows where they first
  // open, or where the user has moved the lyrics window: inside the
  // available area, and over every place there, covering the least of the
  // two; none of them where the screen has room for all three.
  void checkWindowKeepsClearOfTheOtherTwo_data() {
    QTest::addColumn<QSize>("logical");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<QRect>("lyricsMoved");  // null: where it first opens
    QTest::addColumn<bool>("roomForAll");
    QTest::newRow("1024x768") << QSize(1024, 768) << 96.0 << QRect() << false;
    QTest::newRow("1280x900") << QSize(1280, 900) << 96.0 << QRect() << false;
    QTest::newRow("1366x768") << QSize(1366, 768) << 96.0 << QRect() << false;
    QTest::newRow("1920x1080 at 144 DPI") << QSize(1280, 720) << 96.0 << QRect() << false;
    QTest::newRow("1920x1080") << QSize(1920, 1080) << 96.0 << QRect() << true;
    QTest::newRow("3840x2160 at 192 DPI") << QSize(3840, 2160) << 192.0 << QRect() << true;
    QTest::newRow("1920x1080, lyrics moved to the right")
        << QSize(1920, 1080) << 96.0 << QRect(1300, 500, 600, 450) << true;
  }
  void checkWindowKeepsClearOfTheOtherTwo() {
    QFETCH(QSize, logical);
    QFETCH(double, dpi);
    QFETCH(QRect, lyricsMoved);
    QFETCH(bool, roomForAll);
    const kelvaro::FirstPlaceInput windows = windowsOn(logical, dpi);
    const QRect main(kelvaro::MainFormFirstPlace(windows),
                     windows.mainInner.grownBy(windows.frame));
    const QRect lyrics = lyricsMoved.isNull() ? kelvaro::LyricsFormFirstArea(windows) : lyricsMoved;
    const kelvaro::CheckPlaceInput in{windows.available, kelvaro::CheckForm::InnerSize(dpi, dpi),
                                      windows.frame, main, lyrics};
    const QSize outer = in.inner.grownBy(in.frame);
    const QRect window(kelvaro::CheckFormFirstPlace(in), outer);
    QVERIFY(in.available.contains(window));

    std::int64_t least = INT64_MAX;
    for (int top = in.available.top(); top + outer.height() - 1 <= in.available.bottom(); ++top) {
      for (int left = in.available.left(); left + outer.width() - 1 <= in.available.right();
           ++left) {
        const QRect at(QPoint(left, top), outer);
        least = std::min(least, overlap(at, main) + overlap(at, lyrics));
      }
    }
    QCOMPARE(overlap(window, main) + overlap(window, lyrics), least);
    QCOMPARE(least == 0, roomForAll);
  }
};

KELVARO_HEADLESS_TEST_MAIN(FirstPlaceTest)
#include "first_place_test.moc"
