// The application object: an exception that a handler lets escape is shown in a
// notice with its message, and the message loop goes on.

#include "app/application.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QTimer>
#include <stdexcept>

#include "support/notice_recorder.h"
#include "support/offscreen.h"

namespace {

class Throwing : public QObject {
 public:
  explicit Throwing(bool standard) : standard_(standard) {}
  bool event(QEvent* event) override {
    if (event->type() != QEvent::User) return QObject::event(event);
    if (standard_) throw std::runtime_error("磁盘已满");
    throw 42;
  }

 private:
  bool standard_;
};

TEST(Application, ExceptionFromAHandlerIsShownAndTheLoopGoesOn) {
  test::NoticeRecorder notices;
  Throwing standard(true), other(false);
  QCoreApplication::postEvent(&standard, new QEvent(QEvent::User));
  QCoreApplication::postEvent(&other, new QEvent(QEvent::User));
  QTimer::singleShot(0, [] { QCoreApplication::exit(7); });
  EXPECT_EQ(TApplication::exec(), 7);
  EXPECT_EQ(notices.notices(),
            (std::vector<test::Notice>{{"磁盘已满", "Quillmere"}, {"", "Quillmere"}}));
}

}  // namespace

int main(int argc, char** argv) {
  test::UseOffscreenPlatformUnlessTold();
  ::testing::InitGoogleTest(&argc, argv);
  TApplication application(argc, argv);
  TApplication::setApplicationName(QStringLiteral("Quillmere"));
  return RUN_ALL_TESTS();
}
