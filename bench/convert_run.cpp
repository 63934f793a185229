// One conversion run through the window, offscreen, as a whole process:
//
//   convert_run SOURCE_DIR DESTINATION_DIR
//
// starts the main window in SOURCE_DIR, moves the destination panel to
// DESTINATION_DIR and clicks Convert; the summary is printed instead of shown.
#include <unistd.h>

#include <QApplication>
#include <QPushButton>
#include <cstdio>
#include <cstdlib>

#include "convert/message_box.h"
#include "ui/tform1.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: convert_run SOURCE_DIR DESTINATION_DIR\n");
    return 2;
  }
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  if (::chdir(argv[1]) != 0) return 1;
  TForm1 form;
  if (!form.DDirectoryLB->SetDirectory(argv[2])) return 1;
  form.ConvertBtn->click();
  return 0;
}
