// Folders and files dropped onto a panel from a file manager: a folder moves the
// panel's directory list there, a file moves it to the file's folder.
#pragma once

#include <string>

class QAbstractItemView;
class QMimeData;
class TDirectoryListBox;

namespace platform {

// The first local path a drag carries (text/uri-list), with its exact bytes, even
// those that are not UTF-8; empty when it carries none.
std::string DroppedPath(const QMimeData& data);

// The folder a dropped path stands for: the path itself when it is a directory
// (or a link to one), else the folder that holds it.
std::string DroppedFolder(const std::string& path);

// Lets view take such drops, for directories. A drag is taken as a link or a
// copy, never as a move, so the file manager never removes what was dragged.
// A folder that cannot be read is not entered: the system beeps.
void AcceptFolderDrops(QAbstractItemView* view, TDirectoryListBox* directories);

}  // namespace platform
