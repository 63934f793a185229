/*
 * Checks how the path helpers normalise, join and split paths, with the root as the recurring edge
 * case.
 */
#include "platform/path.h"

#include <gtest/gtest.h>

namespace {

TEST(Path, CleanAbsolutePaths) {
  const std::pair<const char*, const char*> cases[] = {
      {"/", "/"},
      {"//", "/"},
      {"/a/b/", "/a/b"},
      {"/a//b/./c", "/a/b/c"},
      {"/a/b/../c", "/a/c"},
      {"/..", "/"},
      {"/a/../..", "/"},
      {"/\xC4\xE3/", "/\xC4\xE3"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(platform::CleanPath(in), out) << in;
  // x/.. cancels out to the current directory, and the result starts with a slash: relative input
  // comes out absolute.
  EXPECT_EQ(platform::CleanPath("x/.."), platform::CleanPath("."));
  EXPECT_EQ(platform::CleanPath(".").front(), '/');
}

TEST(Path, JoinUsesOneSlashAtTheRoot) {
  EXPECT_EQ(platform::JoinPath("/", "a.txt"), "/a.txt");
  EXPECT_EQ(platform::JoinPath("/music", "a.txt"), "/music/a.txt");
  EXPECT_EQ(platform::BaseName("/music/a b"), "a b");
  EXPECT_EQ(platform::BaseName("/"), "/");
}

}  // namespace
