// Where a window goes so that all of it, frame included, is on the screen.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>

namespace platform {

// The frame a window manager puts around a window, at the most, as long as the
// real one is not known yet (before the window is first shown).
inline constexpr QMargins kLargestLikelyFrame(8, 32, 8, 8);

// The top-left corner for a frame so that it lies wholly within available: its
// own when it does already, else moved by the least distance there is. A frame
// larger than available keeps its top-left corner (and so its title bar) on it.
QPoint PlaceOnScreen(const QRect& frame, const QRect& available);

}  // namespace platform
