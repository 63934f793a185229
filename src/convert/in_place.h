// A file converted where it is, under its own name, and the conversion undone
// from the backup it left. The text goes into a hidden temporary file beside
// the file, which takes the file's name in one rename once it is complete and
// on the disk: whenever the process dies, the file is the original or the whole
// conversion, never a part. The file keeps its permission bits and, where the
// process may give it, its owner.
#pragma once

#include <string>

#include "convert/backup_name.h"
#include "convert/conversion.h"
#include "convert/observer.h"
#include "convert/outcome.h"

namespace convert {

struct InPlaceRequest {
  std::string path;
  Conversion conversion;
  Observer* observer = nullptr;  // none: never stopped
  bool keep_times = false;       // the converted file keeps the original's times
  // The original kept under its backup name (backup_name.h) before the
  // conversion takes its place; kNone: not kept.
  BackupControl backup = BackupControl::kNone;
  std::string suffix = "~";
};

// Converts the file at request.path in its place. Refused, and left as it is:
// a symbolic link (Refusal::kSymbolicLink: it leads to a file elsewhere), a file
// with other hard links (kHardLinked: the rename would split it from them),
// anything but a regular file, and a file this process may not write or that
// has no write permission bit. A backup is a second name for the original where
// the file system has hard links, a copy elsewhere; a backup that already is
// the original (a run stopped before it replaced the file) is used again. The
// outcome's path is the file, or the backup's name when it could not be made.
Outcome ConvertInPlace(const InPlaceRequest& request);

// Puts back the original of the file at request.path from its newest backup
// (request.backup and request.suffix say which that is), when the file still is
// exactly request.conversion of the backup: the backup takes the file's name in
// one rename. Status::kChanged, and nothing touched, when it is not;
// kSkipped when it has no backup, or its backup is the file itself (it was
// never converted).
Outcome UndoInPlace(const InPlaceRequest& request);

}  // namespace convert
