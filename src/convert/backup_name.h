// The names backups take, as cp and mv give them (--backup=CONTROL, --suffix):
// NAME~ (simple), NAME.~N~ (numbered), or numbered where a numbered backup of
// NAME exists already (existing).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace convert {

enum class BackupControl { kNone, kNumbered, kExisting, kSimple };

// The control called name: none/off, numbered/t, existing/nil, simple/never,
// or an unambiguous start of one of them, as cp takes it.
std::optional<BackupControl> FindBackupControl(std::string_view name);

// The control and suffix a run uses when the options name none: cp's
// environment variables VERSION_CONTROL and SIMPLE_BACKUP_SUFFIX, or existing
// and "~".
BackupControl DefaultBackupControl();
std::string DefaultBackupSuffix();

// The name the next backup of path takes (kNone: empty).
std::string NextBackupName(const std::string& path, BackupControl control, std::string_view suffix);

// The newest backup of path there is: the highest-numbered NAME.~N~ (numbered,
// or existing when there is one), or NAME plus suffix (simple, or existing
// without numbered ones). Empty when there is none.
std::string NewestBackup(const std::string& path, BackupControl control, std::string_view suffix);

// The backups of path there are (path plus suffix, path.~N~), each with the
// name it takes as a backup of renamed, a new name of the same file in the
// same folder.
std::vector<std::pair<std::string, std::string>> BackupsRenamed(const std::string& path,
                                                                const std::string& renamed,
                                                                std::string_view suffix);

// name is the backup of another name in folder: it ends in suffix or in .~N~,
// and the name before that is there too.
bool IsBackupOfAnother(const std::string& folder, std::string_view name, std::string_view suffix);

}  // namespace convert
