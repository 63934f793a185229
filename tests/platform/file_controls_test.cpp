// The file controls: what the file list lists and when it reads the directory
// again, the directory list's entries and the order of its change notification,
// and the drive selector.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/directory_list_box.h"
#include "platform/drive_combo_box.h"
#include "platform/file_list_box.h"
#include "support/temp_dir.h"
#include "support/tmpfs_mount.h"

namespace {

// The names as the list holds them, byte for byte and in row order; Shown gives the text the user
// sees, which differs for a name that is not UTF-8.
std::vector<std::string> Names(const TFileListBox& list) {
  std::vector<std::string> names;
  for (int i = 0; i < list.count(); ++i) names.push_back(list.Name(i));
  return names;
}

std::vector<std::string> Shown(const QListWidget& list) {
  std::vector<std::string> shown;
  for (int i = 0; i < list.count(); ++i) shown.push_back(list.item(i)->text().toStdString());
  return shown;
}

// Binding creates the socket's file, which stays after the descriptor is closed. The ASSERT
// returns from this helper only, so the calling test goes on after a failure.
void MakeSocket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
  ::close(fd);
}

using Strings = std::vector<std::string>;

TEST(FileListBox, ListsOnlyVisibleRegularFilesThatMatch) {
  test::TempDir dir;
  for (const char* name : {"b.LRC", "a.txt", "c.ini", "d.doc", ".hidden.txt", "B.txt"}) {
    test::WriteFile(dir / name, "x");
  }
  // The directory, the FIFO and the socket have names that match the mask, so only their type can
  // keep them out.
  ASSERT_EQ(::mkdir((dir / "x.txt").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo((dir / "fifo.txt").c_str(), 0644), 0);
  MakeSocket(dir / "socket.txt");
  // Link targets are relative to the folder of the link. A link is judged by what it leads to:
  // link.txt reaches a regular file and is listed, while dirlink.txt reaches a directory and
  // dangling.txt nothing.
  ASSERT_EQ(::symlink("a.txt", (dir / "link.txt").c_str()), 0);
  ASSERT_EQ(::symlink("x.txt", (dir / "dirlink.txt").c_str()), 0);
  ASSERT_EQ(::symlink("missing", (dir / "dangling.txt").c_str()), 0);

  TFileListBox list;
  list.SetMask("*.txt;*.lrc;*.ini");
  list.SetDirectory(dir.path());
  // The order ignores case: b.LRC comes before B.txt because "b.lrc" sorts before "b.txt".
  EXPECT_EQ(Names(list), (Strings{"a.txt", "b.LRC", "B.txt", "c.ini", "link.txt"}));
  EXPECT_EQ(Shown(list), Names(list));
  EXPECT_EQ(list.ItemIndex(), -1);

  // The wider mask adds d.doc alone; the hidden file and the entries of other types stay out
  // whatever the mask.
  list.SetMask("*.*");
  EXPECT_EQ(Names(list), (Strings{"a.txt", "b.LRC", "B.txt", "c.ini", "d.doc", "link.txt"}));
}

TEST(FileListBox, FileMatchingTwoPatternsIsListedTwice) {
  test::TempDir dir;
  test::WriteFile(dir / "a.txt", "");
  TFileListBox list;
  list.SetMask("*.txt;a.*");
  list.SetDirectory(dir.path());
  EXPECT_EQ(Names(list), (Strings{"a.txt", "a.txt"}));
}

TEST(FileListBox, ReadsAgainOnlyWhenDirectoryOrMaskChanges) {
  test::TempDir dir, other;
  test::WriteFile(dir / "a.txt", "");
  TFileListBox list;
  list.SetMask("*.txt");
  list.SetDirectory(dir.path());
  // Created after the list has read the directory, so its absence below shows that none of the
  // three calls read again.
  test::WriteFile(dir / "new.txt", "");

  list.SetDirectory(dir.path());
  list.SetDirectory(dir.path() + "/");  // the same directory, written another way
  list.SetMask("*.txt");
  EXPECT_EQ(Names(list), (Strings{"a.txt"}));

  // A mask that differs only in case matches the same files but still counts as a change, so
  // new.txt appears.
  list.SetMask("*.TXT");
  EXPECT_EQ(Names(list), (Strings{"a.txt", "new.txt"}));
  test::WriteFile(dir / "newer.txt", "");
  // Going to another directory and back reads again, which brings in newer.txt.
  list.SetDirectory(other.path());
  list.SetDirectory(dir.path());
  EXPECT_EQ(Names(list), (Strings{"a.txt", "new.txt", "newer.txt"}));
}

TEST(FileListBox, NameThatIsNotUtf8KeepsItsBytes) {
  test::TempDir dir;
  const std::string name = "\xC4\xE3\xBA\xC3.txt";  // 你好 in GBK
  test::WriteFile(dir / name, "x");
  TFileListBox list;
  list.SetMask("*.txt");
  list.SetDirectory(dir.path());
  ASSERT_EQ(Names(list), (Strings{name}));
  EXPECT_EQ(Shown(list), (Strings{"你好.txt"}));
  // The name from the list still opens the file because its bytes are unchanged; the shown text
  // would name a file that does not exist.
  EXPECT_EQ(test::ReadFile(dir / list.Name(0)), "x");
}

TEST(FileListBox, HighlightedEntryIsTheSelectedOne) {
  test::TempDir dir;
  test::WriteFile(dir / "a.txt", "");
  test::WriteFile(dir / "b.txt", "");
  TFileListBox list;
  list.SetDirectory(dir.path());
  // NoUpdate moves the current row without selecting it, and ItemIndex must follow the selection.
  list.setCurrentRow(1, QItemSelectionModel::NoUpdate);
  EXPECT_EQ(list.ItemIndex(), -1);
  list.SetItemIndex(1);
  EXPECT_EQ(list.ItemIndex(), 1);
}

TEST(DirectoryListBox, ShowsPathThenVisibleSubdirectories) {
  test::TempDir dir;
  for (const char* name : {"b", "A", ".hidden", "c"})
    ASSERT_EQ(::mkdir((dir / name).c_str(), 0755), 0);
  test::WriteFile(dir / "file", "");
  ASSERT_EQ(::symlink("c", (dir / "link").c_str()), 0);

  TDirectoryListBox list;
  // The path is cleaned before it is kept: "b/../" leads back to the directory itself.
  ASSERT_TRUE(list.SetDirectory(dir / "b/../"));
  EXPECT_EQ(list.Directory(), dir.path());
  Strings expected{"/"};
  // One row for the root and one for each part of the path: /tmp/x would give "/", "tmp" and "x".
  // The subdirectories follow.
  for (const auto& part : QString::fromStdString(dir.path()).split('/', Qt::SkipEmptyParts)) {
    expected.push_back(part.toStdString());
  }
  const std::size_t path_entries = expected.size();
  // Sorted without regard to case. The link counts because it leads to a directory; the file and
  // the hidden directory do not.
  for (const char* name : {"A", "b", "c", "link"}) expected.push_back(name);
  EXPECT_EQ(Shown(list), expected);
  // The current row is the directory itself, the last of the path entries.
  EXPECT_EQ(list.currentRow(), static_cast<int>(path_entries) - 1);

  // Emitting the signal stands in for the user's activation of a row. Row path_entries is "A", so
  // one more is "b".
  emit list.itemActivated(list.item(static_cast<int>(path_entries) + 1));  // "b"
  EXPECT_EQ(list.Directory(), dir / "b");
  emit list.itemActivated(list.item(0));
  EXPECT_EQ(list.Directory(), "/");
}

TEST(DirectoryListBox, FileListFollowsBeforeOnChangeRuns) {
  test::TempDir one, two;
  test::WriteFile(two / "x.txt", "");
  TDirectoryListBox directories;
  TFileListBox files;
  directories.SetFileList(&files);
  // Entered before the handler is connected, so this first change is not recorded.
  ASSERT_TRUE(directories.SetDirectory(one.path()));

  std::vector<std::pair<std::string, int>> seen;
  QObject::connect(&directories, &TDirectoryListBox::OnChange, [&](QObject* sender) {
    EXPECT_EQ(sender, &directories);
    // The file list is read inside the handler, so the expected count of 1 shows that it had
    // already moved to the new directory and listed x.txt.
    seen.emplace_back(files.Directory(), files.count());
  });
  ASSERT_TRUE(directories.SetDirectory(two.path()));
  ASSERT_TRUE(directories.SetDirectory(two.path()));  // no change, no event
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, int>>{{two.path(), 1}}));
}

TEST(DirectoryListBox, DirectoryThatCannotBeListedIsNotEntered) {
  test::TempDir dir;
  TDirectoryListBox list;
  int changes = 0;
  QObject::connect(&list, &TDirectoryListBox::OnChange, [&] { ++changes; });
  ASSERT_TRUE(list.SetDirectory(dir.path()));
  // A refused move returns false, keeps the old directory and raises no event, so changes stays at
  // the 1 from the first call.
  EXPECT_FALSE(list.SetDirectory(dir / "gone"));
  EXPECT_EQ(list.Directory(), dir.path());
  EXPECT_EQ(changes, 1);
}

TEST(DriveComboBox, ChoosingAFileSystemMovesToWhereItWasLeft) {
  test::TempDir dir;
  const std::string volume = dir / "volume";
  ASSERT_EQ(::mkdir(volume.c_str(), 0755), 0);
  // Mounting may not be permitted where the test runs, and then the test is skipped. The mount is
  // declared after dir and so is destroyed before it.
  const test::TmpfsMount mount(volume, "size=1m");
  if (!mount.mounted()) GTEST_SKIP() << mount.error();
  ASSERT_EQ(::mkdir((volume + "/deep").c_str(), 0755), 0);

  TDriveComboBox drives;  // reads the file systems mounted now
  TDirectoryListBox directories;
  drives.SetDirList(&directories);
  ASSERT_TRUE(directories.SetDirectory(dir.path()));
  // The selector follows the directory list: dir lies outside the new mount, so the drive is not
  // volume.
  const std::string first_drive = drives.Drive();
  EXPECT_NE(first_drive, volume);
  EXPECT_EQ(drives.itemText(0), QStringLiteral("/"));

  drives.SetDrive(volume);
  EXPECT_EQ(directories.Directory(), volume);
  // Leaves the volume while in "deep", so that choosing it again below must return there and not
  // to its root, as the first choice did.
  ASSERT_TRUE(directories.SetDirectory(volume + "/deep"));
  ASSERT_TRUE(directories.SetDirectory(dir.path()));  // back onto the first file system
  EXPECT_EQ(drives.Drive(), first_drive);
  drives.SetDrive(volume);
  EXPECT_EQ(directories.Directory(), volume + "/deep");
  EXPECT_EQ(drives.Drive(), volume);
}

// A mount point whose path is not UTF-8 (GBK bytes) is listed like any other,
// shown readably.
TEST(DriveComboBox, ListsAMountPointWhosePathIsNotUtf8) {
  test::TempDir dir;
  const std::string volume = dir / "\xB8\xE8\xB4\xCA";  // 歌词 in GBK
  ASSERT_EQ(::mkdir(volume.c_str(), 0755), 0);
  const test::TmpfsMount mount(volume, "size=1m");
  if (!mount.mounted()) GTEST_SKIP() << mount.error();

  TDriveComboBox drives;
  TDirectoryListBox directories;
  drives.SetDirList(&directories);
  ASSERT_TRUE(directories.SetDirectory(dir.path()));
  // The drive is chosen and reported by its raw bytes; only the text shown is decoded.
  drives.SetDrive(volume);
  EXPECT_EQ(directories.Directory(), volume);
  EXPECT_EQ(drives.Drive(), volume);
  EXPECT_EQ(drives.currentText().toStdString(),
            dir.path() + "/歌词");  // shown as code page 936, as names are
}

}  // namespace
