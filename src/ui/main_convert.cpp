// The Convert command: every file the source panel lists, converted into the
// destination panel's directory under the same name, then a summary.

#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QScopedValueRollback>

#include "convert/convert_file.h"
#include "convert/message_box.h"
#include "convert/notices.h"
#include "convert/run_notices.h"
#include "listing/path.h"
#include "ui/main.h"
#include "ui/run_progress.h"

namespace {

// True when both paths name the same directory on disk, whatever their text
// (a link, a bind mount, a file system that ignores letter case).
bool SameDirectoryOnDisk(const std::string& a, const std::string& b) {
  struct stat first, second;
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// A file, not a directory, exists under path.
bool FileExists(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

// The busy pointer for as long as it lives (notices show the normal one meanwhile).
class BusyCursor {
 public:
  BusyCursor() { QApplication::setOverrideCursor(Qt::BusyCursor); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

void TForm1::ConvertBtnClick(QObject*) {
  // Notices are application-modal, so the window takes no input during a run;
  // this guard keeps a run from ever starting inside another all the same.
  if (running_) return;
  const QScopedValueRollback running(running_, true);

  STxtCheckBox->setChecked(true);
  if (SFileLB->count() == 0) {
    convert::MessageBox(notice::kNothingToConvert, notice::kCaption);
    return;
  }
  const std::string source_dir = SFileLB->Directory();
  const std::string destination_dir = DFileLB->Directory();
  if (source_dir == destination_dir || SameDirectoryOnDisk(source_dir, destination_dir)) {
    convert::MessageBox(notice::kSameDirectory, notice::kCaption);
    return;
  }

  int successes = 0;
  int failures = 0;
  {
    const BusyCursor busy;
    ui::RunProgress progress(this, SFileLB->count(), progress_timing);
    for (int index = 0; index < SFileLB->count(); ++index) {
      const std::string& name = SFileLB->Name(index);
      if (!progress.NextFile(index, name)) break;  // 取消: the run stops before this file
      const std::string source = listing::JoinPath(source_dir, name);
      // Only the highlighted entry is looked for first: the user pointed at it, so
      // its loss ends the run; any other missing file is the routine's failure.
      if (index == SFileLB->ItemIndex() && !FileExists(source)) {
        convert::MessageBox(notice::kFileMissing, notice::kCaption);
        break;
      }
      const int result = ConvertFileToUnicode(source, listing::JoinPath(destination_dir, name));
      // Stopped inside the file: it was not written and counts as neither.
      if (progress.StoppedInsideFile()) break;
      if (result == 0) {
        ++successes;
      } else {
        ++failures;
      }
    }
  }

  DTxtCheckBox->setChecked(false);
  DTxtCheckBox->setChecked(true);
  convert::MessageBox(notice::Summary(successes, failures), notice::kSummaryCaption);
}
