// Lists a directory the way a folder panel does (text mask), as a whole process,
// for comparison with `find DIR -maxdepth 1 -type f`:
//
//   list_files DIR     prints the number of entries listed
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "platform/file_list_box.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: list_files DIR\n");
    return 2;
  }
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  TFileListBox list;
  list.SetMask("*.txt;*.lrc;*.ini");
  list.SetDirectory(argv[1]);
  std::printf("%d\n", list.count());
  return 0;
}
