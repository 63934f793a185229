// The Convert command: every file the source panel lists, converted into the
// destination panel's directory under the same name, then a summary.

#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QScopedValueRollback>
#include <vector>

#include "convert/message_box.h"
#include "convert/notices.h"
#include "convert/outcome_notice.h"
#include "listing/path.h"
#include "run/conversion_run.h"
#include "ui/run_progress.h"
#include "ui/tform1.h"

namespace {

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

void TForm1::ReadPanelsAgain() {
  SDriveCB->ReadAgain();
  DDriveCB->ReadAgain();
  SDirectoryLB->ReadAgain();
  DDirectoryLB->ReadAgain();
}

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
  // Another folder has taken the destination's place since it was listed (its
  // volume was unmounted, say): nothing is converted; both panels are read again,
  // so that the user sees where the files would now go, and decides again.
  if (!DFileLB->ListsItsDirectory()) {
    ReadPanelsAgain();
    return;
  }
  const std::string source_dir = SFileLB->Directory();
  const std::string destination_dir = DFileLB->Directory();
  std::vector<std::string> sources;
  for (int index = 0; index < SFileLB->count(); ++index) {
    sources.push_back(listing::JoinPath(source_dir, SFileLB->Name(index)));
  }
  run::ConversionRun run(source_dir, destination_dir, sources);
  if (run.DestinationIsSource()) {
    convert::MessageBox(notice::kSameDirectory, notice::kCaption);
    return;
  }

  {
    const BusyCursor busy;
    ui::RunProgress progress(this, SFileLB->count(), progress_timing);
    for (int index = 0; index < SFileLB->count(); ++index) {
      const std::string& name = SFileLB->Name(index);
      if (!progress.NextFile(index, name)) break;  // 取消: the run stops before this file
      const std::string source = listing::JoinPath(source_dir, name);
      // Only the highlighted entry is looked for first: the user pointed at it, so
      // its loss ends the run; any other missing file is the conversion's failure.
      if (index == SFileLB->ItemIndex() && !FileExists(source)) {
        progress.ShowNow();
        convert::MessageBox(notice::kFileMissing, notice::kCaption);
        break;
      }
      const convert::Outcome outcome =
          run.Convert(source, listing::JoinPath(destination_dir, name), &progress);
      // Stopped inside the file: nothing of it was written and it counts as neither.
      if (outcome.status == convert::Status::kStopped) break;
      // A notice opens over the progress window showing the file it is about.
      if (!convert::NoticeText(outcome).empty()) progress.ShowNow();
      convert::ShowNotice(outcome);
    }
    // What was written is on the disk before the summary says so: a write that
    // fails only now (a stick pulled out, a disk full underneath) is a failure.
    if (!run.FlushAndCount()) convert::MessageBox(notice::kWriteFailed, notice::kCaption);
  }

  DTxtCheckBox->setChecked(false);
  DTxtCheckBox->setChecked(true);
  convert::MessageBox(notice::Summary(run.Successes(), run.Failures()), notice::kSummaryCaption);
}
