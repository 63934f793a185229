// --in-place: a tree converted where it is and undone byte for byte, backups
// named as cp names them, the files it refuses, and failures (a read-only
// folder, a full disk) that leave the originals.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "cli_support.h"
#include "support/temp_dir.h"
#include "support/tmpfs_mount.h"
#include "support/unprivileged.h"

namespace {

using test::Finished;
using test::RunConvert;

// Reads the mode with lstat, so a symbolic link reports its own bits and not those of its target.
// The mask keeps the permission bits together with set-user-ID, set-group-ID and sticky. A path
// that cannot be read gives 0, which matches none of the modes the tests expect, so a file gone
// missing fails the comparison.
mode_t ModeOf(const std::string& path) {
  struct stat status;
  return ::lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

std::string Utf8(std::string_view gbk) { return test::Iconv("CP936", "UTF-8", gbk); }

TEST(InPlace, TreeConvertedThenUndoneByteForByte) {
  test::TempDir dir;
  const std::string root = dir / "歌词";
  const std::map<std::string, std::string> originals{
      {"a.txt", test::GbkText(3000, 1)},      {"b.lrc", "[00:01.00]" + test::GbkText(200, 2)},
      {"sub/c.txt", test::GbkText(70000, 3)}, {"sub/deeper/d.ini", "key=" + test::GbkText(40, 4)},
      {"sub/skip.doc", test::GbkText(50, 5)},  // not a text file: the mask leaves it
  };
  test::WriteTree(root, originals);
  // Two modes that a newly created file would hardly get by default, so a replacement that did not
  // take over the mode of its original is noticed below.
  ASSERT_EQ(::chmod((root + "/a.txt").c_str(), 0600), 0);
  ASSERT_EQ(::chmod((root + "/sub/c.txt").c_str(), 0751), 0);
  const bool root_user = ::geteuid() == 0;
  if (root_user) {
    // Only root may give a file away, so the owner is set and checked for root alone. The new
    // owner differs from the user running the program, which shows that ownership is carried over
    // to the converted file.
    ASSERT_EQ(::chown((root + "/b.lrc").c_str(), 65534, 65534), 0);
  }

  // The dry run lists each file onto itself and writes nothing.
  const Finished plan = RunConvert({"--in-place", "--backup", "-r", "-n", "-j", "1", root});
  EXPECT_EQ(plan.out, root + "/a.txt -> " + root + "/a.txt\n" + root + "/b.lrc -> " + root +
                          "/b.lrc\n" + root + "/sub/c.txt -> " + root + "/sub/c.txt\n" + root +
                          "/sub/deeper/d.ini -> " + root + "/sub/deeper/d.ini\n");
  // TreeContents lists folders as entries too: five files plus "sub/" and "sub/deeper/" make
  // seven. One backup written by the dry run would make it eight.
  EXPECT_EQ(test::TreeContents(root).size(), originals.size() + 2);

  const Finished run = RunConvert({"--in-place", "--backup", "-r", "-t", "utf-8", root});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, test::SummaryLines(4, 0));
  std::map<std::string, std::string> expected;
  // Each converted file stands for two entries, its UTF-8 text and its original under the name
  // with "~". The .doc file stands for one, unchanged and without a backup.
  for (const auto& [name, text] : originals) {
    if (name.ends_with(".doc")) {
      expected[name] = text;
      continue;
    }
    expected[name] = Utf8(text);
    expected[name + "~"] = text;
  }
  expected["sub/"] = expected["sub/deeper/"] = "";
  // The whole tree is compared, so a stray temporary file fails here as surely as a wrong text
  // does.
  EXPECT_EQ(test::TreeContents(root), expected);
  EXPECT_EQ(ModeOf(root + "/a.txt"), 0600u);
  EXPECT_EQ(ModeOf(root + "/sub/c.txt"), 0751u);
  struct stat owned;
  if (root_user && ::stat((root + "/b.lrc").c_str(), &owned) == 0) {
    EXPECT_EQ(owned.st_uid, 65534u);
    EXPECT_EQ(owned.st_gid, 65534u);
  }

  // Again: every file is converted already, and nothing changes.
  const Finished again = RunConvert({"--in-place", "--backup", "-r", "-t", "utf-8", root});
  EXPECT_EQ(again.status, 0) << again.err;
  // Four are skipped, not five: the .doc file is left out by the mask and is not counted. The
  // unchanged tree below also shows that no backup was overwritten with text already converted.
  EXPECT_NE(again.err.find("转换成功 0 个\n转换失败 0 个\n跳过 4 个\n"), std::string::npos)
      << again.err;
  EXPECT_EQ(test::TreeContents(root), expected);

  const Finished undo = RunConvert({"--in-place", "--undo", "-r", "-t", "utf-8", root});
  EXPECT_EQ(undo.status, 0) << undo.err;
  EXPECT_EQ(undo.err, "还原成功 4 个\n还原失败 0 个\n");
  // The expected tree has no name ending in "~": the undo has to take the backups away as well as
  // bring the old text back.
  std::map<std::string, std::string> restored = originals;
  restored["sub/"] = restored["sub/deeper/"] = "";
  EXPECT_EQ(test::TreeContents(root), restored);
  EXPECT_EQ(ModeOf(root + "/a.txt"), 0600u);
  EXPECT_EQ(ModeOf(root + "/sub/c.txt"), 0751u);
}

TEST(InPlace, UndoLeavesAFileChangedSinceItsConversion) {
  test::TempDir dir;
  const std::string kept = test::GbkText(500, 7), changed = test::GbkText(500, 8);
  test::WriteTree(dir.path(), {{"d/kept.txt", kept}, {"d/changed.txt", changed}});
  // A suffix alone is enough to ask for backups; --backup is not given, yet the .orig files are
  // there for the undo.
  ASSERT_EQ(RunConvert({"--in-place", "-S", ".orig", dir / "d"}).status, 0);
  test::WriteFile(dir / "d/changed.txt", "edited since");

  const Finished undo = RunConvert({"--in-place", "--undo", "-S", ".orig", dir / "d"});
  EXPECT_EQ(undo.status, 1);
  EXPECT_EQ(undo.err, "quillmere-convert: " + (dir / "d/changed.txt") +
                          ": 转换之后已被修改，未还原\n还原成功 1 个\n还原失败 1 个\n");
  EXPECT_EQ(test::ReadFile(dir / "d/kept.txt"), kept);
  EXPECT_EQ(test::ReadFile(dir / "d/changed.txt"), "edited since");
  // The refused file keeps its backup, so the original can still be had by hand; the restored one
  // has used its backup up.
  EXPECT_EQ(test::ReadFile(dir / "d/changed.txt.orig"), changed);
  EXPECT_FALSE(test::Exists(dir / "d/kept.txt.orig"));

  // Of numbered backups, the newest is put back; the older stay.
  test::WriteTree(dir.path(), {{"n/a.txt", kept}, {"n/a.txt.~1~", "older"}});
  // The backup .~1~ is there already, so this run takes the next number and writes .~2~.
  ASSERT_EQ(RunConvert({"--in-place", "--backup=numbered", dir / "n/a.txt"}).status, 0);
  EXPECT_EQ(test::ReadFile(dir / "n/a.txt.~2~"), kept);
  // The undo is told neither a suffix nor a kind of backup, and still has to find .~2~ by its
  // name.
  const Finished numbered = RunConvert({"--in-place", "--undo", dir / "n"});
  EXPECT_EQ(numbered.status, 0) << numbered.err;
  EXPECT_EQ(test::ListDirectory(dir / "n"), "a.txt a.txt.~1~");
  EXPECT_EQ(test::ReadFile(dir / "n/a.txt"), kept);
}

// A run stopped after it made the backup (a second name of the original) and
// before it replaced the file: the file has two names, and the next run takes
// the second for its backup, where any other second name is refused.
TEST(InPlace, ABackupLeftByAStoppedRunIsUsedAgain) {
  test::TempDir dir;
  const std::string text = test::GbkText(300, 11);
  test::WriteTree(dir.path(), {{"d/a.txt", text}});
  const std::string file = dir / "d/a.txt";
  // Builds by hand the state a stopped run leaves: one file under two names, with no conversion
  // done.
  ASSERT_EQ(::link(file.c_str(), (file + "~").c_str()), 0);
  EXPECT_EQ(RunConvert({"--in-place", "--undo", file}).status, 0) << "never converted";
  EXPECT_EQ(test::ListDirectory(dir / "d"), "a.txt a.txt~");
  EXPECT_EQ(RunConvert({"--in-place", file}).status, 1) << "without backups, just another name";

  const Finished run = RunConvert({"--in-place", "--backup", file});
  EXPECT_EQ(run.status, 0) << run.err;
  // The two names must part here. Writing the new text into the shared file would change a.txt~
  // along with a.txt and lose the original.
  EXPECT_EQ(test::ReadFile(file), test::IconvConverted(text));
  EXPECT_EQ(test::ReadFile(file + "~"), text);
  EXPECT_EQ(test::ListDirectory(dir / "d"), "a.txt a.txt~");
}

// Each control against cp's own: the same folder, the same backups there
// before, the same names after.
TEST(InPlace, BackupsAreNamedAsCpNamesThem) {
  struct Case {
    std::vector<std::string> options;       // for both commands
    std::vector<std::string> there_before;  // backups of a.txt already there
  };
  // A plain --backup numbers the new backup if numbered ones exist and uses the suffix otherwise:
  // with .~1~ and .~3~ there, the next is .~4~, and the gap at 2 is not filled. "t" and "nu" both
  // mean numbered, so .~9~ is followed by .~10~. "none" and "off" make no backup, even with a
  // suffix given.
  const std::vector<Case> cases{
      {{"--backup"}, {}},
      {{"--backup"}, {"a.txt.~1~", "a.txt.~3~"}},
      {{"--backup=existing"}, {"a.txt~"}},
      {{"--backup=simple"}, {"a.txt~"}},
      {{"--backup=never"}, {"a.txt.~2~"}},
      {{"--backup=numbered"}, {}},
      {{"--backup=t"}, {"a.txt.~9~", "a.txt~"}},
      {{"--backup=nu"}, {"a.txt.~1~"}},
      {{"--backup=none"}, {"a.txt~"}},
      {{"--backup=off", "-S", ".bak"}, {}},
      {{"-S", ".bak"}, {"a.txt.bak"}},
      {{"--suffix=_old", "--backup=simple"}, {}},
  };
  for (const Case& c : cases) {
    const std::string label = testing::PrintToString(c.options);
    test::TempDir dir;
    for (const std::string side : {"cp", "ours"}) {
      // The bytes C4 E3 are one GBK character, so our side has something to convert and therefore
      // a reason to make a backup.
      std::map<std::string, std::string> files{{side + std::string("/a.txt"), "\xc4\xe3"}};
      for (const std::string& name : c.there_before) files[side + std::string("/") + name] = "old";
      test::WriteTree(dir.path(), files);
    }
    test::WriteFile(dir / "new", "new");
    std::vector<std::string> cp_args = c.options;
    cp_args.push_back(dir / "new");
    cp_args.push_back(dir / "cp/a.txt");
    ASSERT_EQ(test::RunProgram("/bin/cp", cp_args).status, 0) << label;
    std::vector<std::string> our_args{"--in-place"};
    our_args.insert(our_args.end(), c.options.begin(), c.options.end());
    our_args.push_back(dir / "ours/a.txt");
    const Finished run = RunConvert(our_args);
    ASSERT_EQ(run.status, 0) << label << run.err;
    // Only the names are compared. The contents differ by design: cp puts "new" in place of a.txt,
    // while ours converts it.
    EXPECT_EQ(test::ListDirectory(dir / "ours"), test::ListDirectory(dir / "cp")) << label;
  }
}

TEST(InPlace, UsageErrors) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--undo", "a", "b"},
           {"--backup", "a", "b"},
           {"--in-place"},
           {"--in-place", "-"},
           {"--in-place", "--backup=sometimes", "a"},
           {"--in-place", "--backup=", "a"},
           {"--in-place", "-S", "../x", "a"},
           {"--in-place", "--undo", "--backup=none", "a"},
       }) {
    // A command line that makes no sense ends with 2 and the usage text, which sets it apart from
    // the 1 given when a file fails.
    const Finished run = RunConvert(args);
    EXPECT_EQ(run.status, 2) << testing::PrintToString(args);
    EXPECT_NE(run.err.find("用法"), std::string::npos) << run.err;
  }
  // "--backup DIR": DIR is a SOURCE, as for cp (the control only after "=").
  test::TempDir dir;
  test::WriteTree(dir.path(), {{"numbered/a.txt", "\xc4\xe3"}});
  // The folder's name is also a valid control word. Were it taken as one, no source would be left
  // and the run would end with 2; the plain a.txt~ shows it was not.
  const Finished run = RunConvert({"--in-place", "--backup", dir / "numbered"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(test::ListDirectory(dir / "numbered"), "a.txt a.txt~");
}

// A link, a file with another name, a folder nobody may write, a disk that is
// full: each named, exit 1, and every original as it was.
TEST(InPlace, FailuresLeaveTheOriginals) {
  test::TempDir dir;
  const std::string text = test::GbkText(2000, 9);
  test::WriteTree(dir.path(), {{"d/linked.txt", text}, {"outside.txt", text}});
  // The second name lies outside the folder being converted, so the run can learn of it only from
  // the link count of linked.txt.
  ASSERT_EQ(::link((dir / "d/linked.txt").c_str(), (dir / "other-name").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "outside.txt").c_str(), (dir / "d/link.txt").c_str()), 0);
  // The messages are compared as one exact text, so a single job keeps them in a fixed order.
  const Finished run = RunConvert({"--in-place", "--backup", "-j", "1", dir / "d"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "quillmere-convert: " + (dir / "d/link.txt") +
                         ": 是符号链接，不原地转换（会改写它指向的文件）\nquillmere-convert: " +
                         (dir / "d/linked.txt") +
                         ": 有多个硬链接，不原地转换（替换会使它与其他名字分开）\n" +
                         test::SummaryLines(0, 2));
  EXPECT_EQ(test::ReadFile(dir / "d/linked.txt"), text);
  EXPECT_EQ(test::ReadFile(dir / "outside.txt"), text);
  EXPECT_EQ(test::ListDirectory(dir / "d"), "link.txt linked.txt");

  // A folder its user may not write: as nobody, whom permission bits bind.
  test::WriteTree(dir.path(), {{"closed/a.txt", text}});
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  // The file itself is writable by everyone and its folder by no one, so the refusal can come only
  // from the folder, where a new file has to be made.
  ASSERT_EQ(::chmod((dir / "closed/a.txt").c_str(), 0666), 0);
  ASSERT_EQ(::chmod((dir / "closed").c_str(), 0555), 0);
  const std::string report = test::RunUnprivileged([&] {
    const Finished closed = RunConvert({"--in-place", "--backup", dir / "closed"});
    return std::to_string(closed.status) + " " + closed.err;
  });
  EXPECT_EQ(report, "1 quillmere-convert: " + (dir / "closed/a.txt") + ": 新建文件失败: " +
                        std::strerror(EACCES) + "\n" + test::SummaryLines(0, 1));
  EXPECT_EQ(test::ListDirectory(dir / "closed"), "a.txt");
  EXPECT_EQ(test::ReadFile(dir / "closed/a.txt"), text);
}

TEST(InPlace, AFullDiskLeavesTheOriginal) {
  test::TempDir dir;
  const std::string disk = dir / "disk";
  ASSERT_EQ(::mkdir(disk.c_str(), 0755), 0);
  // The mount is declared after dir and so is destroyed before it, while the folder it sits on
  // still exists.
  test::TmpfsMount mount(disk, "size=64k");
  if (!mount.mounted()) GTEST_SKIP() << "no tmpfs to fill: " << mount.error();
  // Of the 65536 bytes, the original takes ten pages of 4096 and leaves 24576. A two-byte GBK
  // character stays two bytes in UTF-16 and an ASCII one grows to two, so the conversion needs at
  // least 40000 and runs out of room partway.
  const std::string text = test::GbkText(40000, 10);  // its UTF-16 does not fit beside it
  test::WriteFile(disk + "/big.txt", text);
  const Finished run = RunConvert({"--in-place", "--backup", disk + "/big.txt"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "quillmere-convert: " + disk + "/big.txt: 写入文件失败: " +
                         std::strerror(ENOSPC) + "\n" + test::SummaryLines(0, 1));
  // Neither the half-written text nor a backup may stay behind on the full disk.
  EXPECT_EQ(test::ListDirectory(disk), "big.txt");
  EXPECT_EQ(test::ReadFile(disk + "/big.txt"), text);
}

}  // namespace
