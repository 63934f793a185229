#include "platform/window_placement.h"

#include <algorithm>

namespace platform {
namespace {

// The least start for a span of length at start that lies within [low, low + room).
int Fit(int start, int length, int low, int room) {
  return std::max(low, std::min(start, low + room - length));
}

}  // namespace

QPoint PlaceOnScreen(const QRect& frame, const QRect& available) {
  return {Fit(frame.left(), frame.width(), available.left(), available.width()),
          Fit(frame.top(), frame.height(), available.top(), available.height())};
}

}  // namespace platform
