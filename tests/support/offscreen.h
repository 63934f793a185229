// The widget tests run on Qt's offscreen platform unless QT_QPA_PLATFORM says
// otherwise: call before the application object is made.
#pragma once

#include <cstdlib>

namespace test {

inline void UseOffscreenPlatformUnlessTold() { ::setenv("QT_QPA_PLATFORM", "offscreen", 0); }

}  // namespace test
