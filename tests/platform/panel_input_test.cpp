// How the file controls answer a user beyond the lists themselves: a name cut
// short shows in full as a tooltip, a folder or file dropped from a file manager
// moves the panel, and a folder that cannot be read is not entered but beeps.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QHelpEvent>
#include <QMimeData>
#include <QToolTip>
#include <string>
#include <vector>

#include "platform/beep.h"
#include "platform/directory_list_box.h"
#include "platform/file_list_box.h"
#include "platform/folder_drop.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace {

// Counts the beeps for as long as it lives.
class BeepCounter {
 public:
  BeepCounter() : previous_(platform::SetBeepHandler([this] { ++count_; })) {}
  BeepCounter(const BeepCounter&) = delete;
  BeepCounter& operator=(const BeepCounter&) = delete;
  ~BeepCounter() { platform::SetBeepHandler(std::move(previous_)); }
  int count() const { return count_; }

 private:
  int count_ = 0;
  platform::BeepHandler previous_;
};

std::string Percent(const std::string& path) {
  return QByteArray::fromStdString(path).toPercentEncoding("/").toStdString();
}

// A list sizes every entry as its last one: a longer name before it is drawn cut
// short with "…"; a longer last one runs past the list's edge.
TEST(FileListBox, NameCutShortShowsInFullAsTooltip) {
  const std::string long_name = "Jay 周杰伦 - 七里香 (现场版) 完整歌词 第二版.lrc";
  const struct {
    const char* why;
    std::vector<std::string> names;  // in the listed order
  } cases[] = {
      {"cut short with an ellipsis", {"a.txt", long_name, "z.txt"}},  // J before z
      {"cut by the list's edge", {"a.txt", long_name}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    test::TempDir dir;
    for (const auto& name : c.names) test::WriteFile(dir / name, "");
    TFileListBox list;
    list.setGeometry(16, 216, 233, 105);  // as in the window
    list.SetMask("*.*");
    list.SetDirectory(dir.path());
    list.show();
    ASSERT_EQ(list.count(), static_cast<int>(c.names.size()));
    const auto tooltip_at = [&](int row) {
      const QRect rect = list.visualItemRect(list.item(row));
      const QPoint at(rect.left() + 5, rect.center().y());
      QHelpEvent help(QEvent::ToolTip, at, list.viewport()->mapToGlobal(at));
      QApplication::sendEvent(list.viewport(), &help);
      return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // The names shown whole first: a tooltip, once shown, fades only after a while.
    EXPECT_EQ(tooltip_at(0), QString()) << "a name shown whole has no tooltip";
    EXPECT_EQ(tooltip_at(1), QString::fromStdString(long_name));
    QToolTip::hideText();
  }
}

TEST(FolderDrop, PathTakenFromTheUriList) {
  const struct {
    const char* why;
    std::string list, path;
  } cases[] = {
      {"a folder", "file:///tmp/songs\r\n", "/tmp/songs"},
      {"escaped space", "file:///tmp/a%20b", "/tmp/a b"},
      {"UTF-8 name", "file:///tmp/%E6%AD%8C%E8%AF%8D", "/tmp/歌词"},
      {"bytes that are not UTF-8", "file:///tmp/%C4%E3%BA%C3", "/tmp/\xC4\xE3\xBA\xC3"},
      {"localhost", "file://localhost/tmp/x", "/tmp/x"},
      {"comment and remote URL first", "# from a file manager\r\nhttp://h/x\r\nfile:///y\r\n",
       "/y"},
      {"another host", "file://elsewhere/tmp/x", ""},
      {"nothing local", "https://example.org/a.txt", ""},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"), QByteArray::fromStdString(c.list));
    EXPECT_EQ(platform::DroppedPath(data), c.path) << c.why;
  }
}

class FolderDropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::mkdir((dir_ / "start").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((dir_ / "songs").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((dir_ / "\xC4\xE3\xBA\xC3").c_str(), 0755), 0);  // 你好 in GBK
    test::WriteFile(dir_ / "songs/a.txt", "x");
    directories_.SetFileList(&files_);
    ASSERT_TRUE(directories_.SetDirectory(dir_ / "start"));
    platform::AcceptFolderDrops(&directories_, &directories_);
    platform::AcceptFolderDrops(&files_, &directories_);
  }

  // Drags a uri-list over view and drops it; returns whether the drop was taken,
  // and with which action.
  std::pair<bool, Qt::DropAction> Drop(QAbstractItemView& view, const std::string& uri_list,
                                       Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction |
                                                                 Qt::LinkAction) {
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"), QByteArray::fromStdString(uri_list));
    const QPoint at(10, 10);
    QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &enter);
    if (!enter.isAccepted()) return {false, Qt::IgnoreAction};
    QDropEvent drop(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &drop);
    return {drop.isAccepted(), drop.dropAction()};
  }

  test::TempDir dir_;
  TDirectoryListBox directories_;
  TFileListBox files_;
  BeepCounter beeps_;
};

TEST_F(FolderDropTest, FolderOrFileDroppedOnEitherListMovesThePanel) {
  const struct {
    const char* why;
    bool onto_files;
    std::string dropped, folder;
  } cases[] = {
      {"folder on the directory list", false, dir_ / "songs", dir_ / "songs"},
      {"folder on the file list", true, dir_ / "songs", dir_ / "songs"},
      {"file on the file list", true, dir_ / "songs/a.txt", dir_ / "songs"},
      {"file on the directory list", false, dir_ / "songs/a.txt", dir_ / "songs"},
      {"folder whose name is not UTF-8", true, dir_ / "\xC4\xE3\xBA\xC3",
       dir_ / "\xC4\xE3\xBA\xC3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    ASSERT_TRUE(directories_.SetDirectory(dir_ / "start"));
    QAbstractItemView& view = c.onto_files ? static_cast<QAbstractItemView&>(files_) : directories_;
    const auto [taken, action] = Drop(view, "file://" + Percent(c.dropped) + "\r\n");
    EXPECT_TRUE(taken);
    EXPECT_EQ(action, Qt::LinkAction) << "a drop is never taken as a move";
    EXPECT_EQ(directories_.Directory(), c.folder);
    EXPECT_EQ(files_.Directory(), c.folder);
  }
  EXPECT_EQ(beeps_.count(), 0);
}

TEST_F(FolderDropTest, DropsThatMoveNothing) {
  // Nothing local, or only a move offered: the drag is refused.
  EXPECT_FALSE(Drop(directories_, "https://example.org/songs/").first);
  EXPECT_FALSE(Drop(files_, "file://" + Percent(dir_ / "songs"), Qt::MoveAction).first);
  // Only a copy offered: taken as one.
  EXPECT_EQ(Drop(files_, "file://" + Percent(dir_ / "songs"), Qt::CopyAction),
            std::make_pair(true, Qt::CopyAction));
  ASSERT_TRUE(directories_.SetDirectory(dir_ / "start"));
  // A folder that is gone: the panel stays and the system beeps.
  EXPECT_TRUE(Drop(files_, "file://" + Percent(dir_ / "gone/x.txt")).first);
  EXPECT_EQ(directories_.Directory(), dir_ / "start");
  EXPECT_EQ(beeps_.count(), 1);
}

// Permission bits bind only a plain user, so this runs as one.
TEST(DirectoryListBox, FolderThatCannotBeReadIsNotEnteredAndBeeps) {
  test::TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  for (const char* name : {"locked", "open"}) ASSERT_EQ(::mkdir((dir / name).c_str(), 0755), 0);
  ASSERT_EQ(::chmod((dir / "locked").c_str(), 0311), 0);  // can be passed through, not read
  const std::string report = test::RunUnprivileged([&] {
    BeepCounter beeps;
    TDirectoryListBox list;
    if (!list.SetDirectory(dir.path())) return std::string("cannot list the folder");
    std::string seen;
    for (const char* name : {"locked", "open"}) {
      const auto found = list.findItems(QString::fromLatin1(name), Qt::MatchExactly);
      if (found.size() != 1) return "no entry " + std::string(name);
      const int rows = list.count();
      emit list.itemActivated(found.front());  // Enter or a double-click on it
      const bool stayed = list.Directory() == dir.path();
      seen += std::string(name) + ": " +
              (stayed ? (list.count() == rows ? "stayed" : "stayed, list changed") : "entered") +
              ", beeps " + std::to_string(beeps.count()) + "; ";
      if (!list.SetDirectory(dir.path())) return std::string("cannot go back");
    }
    return seen;
  });
  EXPECT_EQ(report, "locked: stayed, beeps 1; open: entered, beeps 1; ");
}

}  // namespace
