// The program entry: the application object, the main window, the message loop.

#include <QIcon>
#include <csignal>
#include <memory>

#include "app/application.h"
#include "app/display_check.h"
#include "platform/qt_message_box.h"
#include "ui/tform1.h"

int main(int argc, char** argv) {
  // A write past a file size limit (ulimit -f) fails with EFBIG, which the
  // conversion reports as 写入文件失败 and cleans up, instead of ending the
  // program by SIGXFSZ with a partial file left.
  std::signal(SIGXFSZ, SIG_IGN);
  if (!app::DisplayAvailable()) return 1;
  std::unique_ptr<TApplication> application;
  try {
    application = std::make_unique<TApplication>(argc, argv);
    app::StopWatchingDisplay();
    TApplication::setApplicationName(QStringLiteral("Quillmere"));
    TApplication::setApplicationVersion(QStringLiteral(QUILLMERE_VERSION));
    TApplication::setDesktopFileName(QStringLiteral(QUILLMERE_APP_ID));
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/16/quillmere.png"));
    icon.addFile(QStringLiteral(":/icons/32/quillmere.png"));
    TApplication::setWindowIcon(icon);
    platform::InstallQtMessageBox();

    TForm1 form;
    Form1 = &form;
    platform::InstallQtMessageBox(&form);  // notices from now on over the window
    form.show();
    TApplication::exec();
    Form1 = nullptr;
  } catch (...) {
    Form1 = nullptr;
    TApplication::ShowException(std::current_exception());
  }
  return 0;
}
