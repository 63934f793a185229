// Runs widget tests inside a QApplication.
#include <gtest/gtest.h>

#include <QApplication>

#include "support/offscreen.h"

int main(int argc, char** argv) {
  test::UseOffscreenPlatformUnlessTold();
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
