// Where the windows are first shown. The lyrics window takes the top
// centre of its screen. The main window keeps clear of that place: were the
// lyrics window to open over it, it would hide the main window's controls,
// and the user would have to move a window to reach them.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace kelvaro {

// The lyrics window's outer top-left: its top a twentieth of the screen's
// height down, centred across the screen.
QPoint LyricsFormFirstPlace(const QRect& screen, int outerWidth);

// A window's frame is known only once the window manager has framed it; until
// then room is kept for a frame of about this size (title bar on top).
QMargins FrameAllowance(double dpiX, double dpiY);

// What the main window's first place depends on, all in the screen's logical
// pixels.
struct FirstPlaceInput {
  QRect screen;        // the whole screen: the lyrics window centres on it
  QRect available;     // the screen less its panels and docks
  QSize mainInner;     // the main window's inner size
  QRect mainButtons;   // where its buttons lie, in its inner area
  QRect mainCheckBox;  // the check box and the line below it, likewise
  QSize lyricsInner;   // the lyrics window's inner size
  QMargins frame;      // room kept for each window's frame
  QPoint designed;     // the main window's designed outer top-left
};

// The main window's outer rectangle where the lyrics window first opens.
QRect LyricsFormFirstArea(const FirstPlaceInput& in);

// The main window's outer top-left, inside the available area: first its
// buttons, then its check box, as clear of the lyrics window's first place as
// can be (not covered at all when they can be), then the window
// overlapping that place as little as can be (not at all when the screen has
// room for both), then as near its designed place as can be.
QPoint MainFormFirstPlace(const FirstPlaceInput& in);

// What the check window's first place depends on, in the screen's logical
// pixels.
struct CheckPlaceInput {
  QRect available;     // the screen less its panels and docks
  QSize inner;         // the check window's inner size
  QMargins frame;      // room kept for its frame
  QRect mainWindow;    // the main window's outer rectangle
  QRect lyricsWindow;  // the lyrics window's, or where it will first open
};

// The check window's outer top-left, inside the available area: covering as
// little of the other two windows as can be (none of them when the screen
// has room), then as near the main window's right side, level with its
// top, as can be.
QPoint CheckFormFirstPlace(const CheckPlaceInput& in);

}  // namespace kelvaro
