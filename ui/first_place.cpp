#include "ui/first_place.h"

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <vector>

#include "ui/twips.h"

namespace kelvaro {
namespace {

// A frame's sides and bottom, and its title bar, in twips: 8 and 32 pixels
// at 96 DPI, what common window managers draw or a little more.
constexpr double kFrameSideTwips = 120;
constexpr double kTitleBarTwips = 480;

std::int64_t area(const QRect& rect) {
  return rect.isEmpty() ? 0 : std::int64_t(rect.width()) * rect.height();
}

// start clamped so that a span of length fits in [low, low + room); at low
// when it cannot fit.
int clampSpan(int start, int length, int low, int room) {
  return std::max(low, std::min(start, low + room - length));
}

}  // namespace

QPoint LyricsFormFirstPlace(const QRect& screen, int outerWidth) {
  return {screen.left() + screen.width() / 2 - outerWidth / 2, screen.top() + screen.height() / 20};
}

QMargins FrameAllowance(double dpiX, double dpiY) {
  const int side = TwipsToPixels(kFrameSideTwips, dpiX);
  return {side, TwipsToPixels(kTitleBarTwips, dpiY), side, TwipsToPixels(kFrameSideTwips, dpiY)};
}

QRect LyricsFormFirstArea(const FirstPlaceInput& in) {
  // The lyrics window places itself before it is framed: it centres its
  // inner width, and its frame then grows to the right and down.
  const QPoint topLeft = LyricsFormFirstPlace(in.screen, in.lyricsInner.width());
  return {topLeft, in.lyricsInner.grownBy(in.frame)};
}

QPoint MainFormFirstPlace(const FirstPlaceInput& in) {
  const QRect lyrics = LyricsFormFirstArea(in);
  const QSize outer = in.mainInner.grownBy(in.frame);
  const QRect& room = in.available;

  // The best place lies against an edge of the room or of the lyrics
  // window, or at the designed place: overlaps change only at those edges.
  const std::vector<int> lefts = {room.left(), room.right() + 1 - outer.width(),
                                  lyrics.left() - outer.width(), lyrics.right() + 1,
                                  in.designed.x()};
  const std::vector<int> tops = {room.top(), room.bottom() + 1 - outer.height(),
                                 lyrics.top() - outer.height(), lyrics.bottom() + 1,
                                 in.designed.y()};

  using Score = std::tuple<std::int64_t, std::int64_t, std::int64_t, int>;
  QPoint best;
  Score bestScore{INT64_MAX, INT64_MAX, INT64_MAX, INT32_MAX};
  for (const int left : lefts) {
    for (const int top : tops) {
      const QPoint place(clampSpan(left, outer.width(), room.left(), room.width()),
                         clampSpan(top, outer.height(), room.top(), room.height()));
      const QRect window(place, outer);
      const QPoint inner = place + QPoint(in.frame.left(), in.frame.top());
      const Score score{area(in.mainButtons.translated(inner) & lyrics),
                        area(in.mainCheckBox.translated(inner) & lyrics), area(window & lyrics),
                        (place - in.designed).manhattanLength()};
      if (score < bestScore) {
        bestScore = score;
        best = place;
      }
    }
  }
  return best;
}

QPoint CheckFormFirstPlace(const CheckPlaceInput& in) {
  const QSize outer = in.inner.grownBy(in.frame);
  const QRect& room = in.available;
  const QPoint wanted(in.mainWindow.right() + 1, in.mainWindow.top());

  // Overlaps change only where an edge of the window meets an edge of the
  // room or of another window.
  std::vector<int> lefts = {room.left(), room.right() + 1 - outer.width(), wanted.x()};
  std::vector<int> tops = {room.top(), room.bottom() + 1 - outer.height(), wanted.y()};
  for (const QRect& other : {in.mainWindow, in.lyricsWindow}) {
    lefts.insert(lefts.end(), {other.left() - outer.width(), other.left(),
                               other.right() + 1 - outer.width(), other.right() + 1});
    tops.insert(tops.end(), {other.top() - outer.height(), other.top(),
                             other.bottom() + 1 - outer.height(), other.bottom() + 1});
  }

  using Score = std::tuple<std::int64_t, int>;
  QPoint best;
  Score bestScore{INT64_MAX, INT32_MAX};
  for (const int left : lefts) {
    for (const int top : tops) {
      const QPoint place(clampSpan(left, outer.width(), room.left(), room.width()),
                         clampSpan(top, outer.height(), room.top(), room.height()));
      const QRect window(place, outer);
      const Score score{area(window & in.mainWindow) + area(window & in.lyricsWindow),
                        (place - wanted).manhattanLength()};
      if (score < bestScore) {
        bestScore = score;
        best = place;
      }
    }
  }
  return best;
}

}  // namespace kelvaro
