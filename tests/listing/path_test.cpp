/*
 * Checks how paths are cleaned, joined and split, with the root as the edge case throughout: it
 * keeps its slash, is its own parent and base name, and ".." cannot climb above it.
 */
#include "listing/path.h"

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
  for (const auto& [in, out] : cases) EXPECT_EQ(listing::CleanPath(in), out) << in;
  // Both relative paths come out as the same absolute path, and "x" need not exist.
  EXPECT_EQ(listing::CleanPath("x/.."), listing::CleanPath("."));
  EXPECT_EQ(listing::CleanPath(".").front(), '/');
}

TEST(Path, JoinUsesOneSlashAtTheRoot) {
  EXPECT_EQ(listing::JoinPath("/", "a.txt"), "/a.txt");
  EXPECT_EQ(listing::JoinPath("/music", "a.txt"), "/music/a.txt");
  EXPECT_EQ(listing::BaseName("/music/a b"), "a b");
  EXPECT_EQ(listing::BaseName("/"), "/");
  EXPECT_EQ(listing::ParentPath("/music/a b"), "/music");
  EXPECT_EQ(listing::ParentPath("/a.txt"), "/");
  EXPECT_EQ(listing::ParentPath("/"), "/");
}

}  // namespace
