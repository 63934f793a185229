// --in-place killed with SIGKILL at many moments of a run over a folder, and
// then run again: after the kill every file is its original or its whole
// conversion, and after the second run every file is converted once, each
// backup is its original, and no temporary file is left. On the disk here (a
// file without a name until it is placed, backups as second names) and on an
// exFAT stick (hidden temporary names, backups as copies).

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "cli_support.h"
#include "command_process.h"
#include "support/scratch_mount.h"
#include "support/temp_dir.h"

namespace {

using test::CommandProcess;
using test::Finished;

struct Volume {
  const char* name;
  bool exfat;
  std::size_t large_bytes;  // of each of the two large files
};

struct KillCase {
  Volume volume;
  unsigned jobs;
};

std::string PrintCase(const testing::TestParamInfo<KillCase>& info) {
  return std::string(info.param.volume.name) + "Jobs" + std::to_string(info.param.jobs);
}

// The process has ended and waits to be reaped.
bool HasEnded(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t end = line.rfind(')');
  return end == std::string::npos || line.compare(end, 3, ") Z") == 0;
}

void PrintTo(const KillCase& c, std::ostream* out) { *out << c.volume.name << ", -j " << c.jobs; }

class KilledInPlace : public testing::TestWithParam<KillCase> {
 protected:
  // The folder's files: many small ones and two large ones.
  static std::map<std::string, std::string> Originals(std::size_t large_bytes) {
    std::map<std::string, std::string> files;
    for (std::uint32_t i = 0; i < 10; ++i) {
      files["歌" + std::to_string(i) + ".lrc"] = test::GbkText(3000 + 700 * i, i);
    }
    files["sub/小说.txt"] = test::GbkText(large_bytes, 100);
    files["大.txt"] = test::GbkText(large_bytes, 101);
    return files;
  }
};

TEST_P(KilledInPlace, EveryFileOriginalOrConvertedOnce) {
  const KillCase& c = GetParam();
  test::TempDir dir;
  std::string root = dir / "tree";
  std::unique_ptr<test::ScratchMount> stick;
  if (c.volume.exfat) {
    ASSERT_EQ(::mkdir(root.c_str(), 0755), 0);
    stick = std::make_unique<test::ScratchMount>(test::FileSystem::kExfatImage, dir / "stick.img",
                                                 root, std::uint64_t{96} << 20);
    if (!stick->mounted()) GTEST_SKIP() << "no exFAT stick: " << stick->error();
  }
  const std::map<std::string, std::string> originals = Originals(c.volume.large_bytes);
  std::map<std::string, std::string> converted;
  for (const auto& [name, text] : originals) converted[name] = test::IconvConverted(text);
  const std::vector<std::string> args{"--in-place",           "--backup", "-r", "-j",
                                      std::to_string(c.jobs), root};

  // Killed once it has read a few bytes (in the middle of its first file), or
  // once so many files have been replaced: at least one kill must land between
  // the first file replaced and the last.
  auto replaced = [&] {
    std::size_t count = 0;
    for (const auto& [name, text] : originals) {
      std::ifstream file(root + "/" + name, std::ios::binary);
      char mark[2] = {};
      count += file.read(mark, 2) && mark[0] == '\xFF' && mark[1] == '\xFE';
    }
    return count;
  };
  bool stopped_midway = false;
  for (const std::size_t files : {0u, 1u, 2u, 4u, 7u, 10u, 11u}) {
    const std::string moment = "killed after " + std::to_string(files) + " files";
    test::WriteTree(root, originals);
    {
      CommandProcess run(test::ConvertProgram(), args);
      ASSERT_TRUE(CommandProcess::WaitUntil([&] {
        if (HasEnded(run.pid())) return true;
        return files == 0 ? run.BytesRead() > (std::uint64_t{1} << 20) : replaced() >= files;
      })) << moment;
      run.Signal(SIGKILL);
      run.Wait();
    }
    std::size_t done = 0;
    for (const auto& [name, text] : originals) {
      const std::string now = test::ReadFile(root + "/" + name);
      if (now == converted[name]) {
        ++done;
        EXPECT_EQ(test::ReadFile(root + "/" + name + "~"), text) << moment << ": " << name;
      } else {
        EXPECT_EQ(now, text) << moment << ": " << name << " is neither original nor converted";
      }
    }

    stopped_midway = stopped_midway || (done > 0 && done < originals.size());
    std::size_t left = 0;  // temporary files of the killed run
    for (const auto& [name, bytes] : test::TreeContents(root)) {
      left += name.find(".quillmere-") != std::string::npos;
    }
    std::printf("%s: %zu of %zu converted, %zu temporary files left\n", moment.c_str(), done,
                originals.size(), left);

    const Finished again = test::RunConvert(args);
    EXPECT_EQ(again.status, 0) << moment << "\n" << again.err;
    std::map<std::string, std::string> expected;
    for (const auto& [name, text] : originals) {
      expected[name] = converted[name];
      expected[name + "~"] = text;
    }
    expected["sub/"] = "";
    EXPECT_EQ(test::TreeContents(root), expected)
        << moment << " (" << done << " converted by the killed run)";
    // The next round starts from the originals alone.
    for (const auto& [name, text] : originals) std::remove((root + "/" + name + "~").c_str());
  }
  EXPECT_TRUE(stopped_midway) << "no kill landed in the middle of the run";
}

INSTANTIATE_TEST_SUITE_P(Moments, KilledInPlace,
                         testing::Values(KillCase{{"Disk", false, 20u << 20}, 1},
                                         KillCase{{"Disk", false, 20u << 20}, 2},
                                         KillCase{{"ExfatStick", true, 6u << 20}, 2}),
                         PrintCase);

}  // namespace
