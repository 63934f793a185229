/*
 * Builds the inputs and expected results of the command's tests and reads back what the command
 * wrote. Conversions go through the system's iconv, run as a separate process, so that expected
 * bytes do not come from the program under test. Loading this code also sets the process's
 * language before main, and the programs started later inherit it.
 */
#include "cli_support.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "support/gb2312_hanzi.h"
#include "support/summary_text.h"
#include "support/temp_dir.h"

namespace test {
namespace {

// The command's messages are looked at in Simplified Chinese, the window's
// words, and so are the system's texts for error numbers, here and in every
// command the tests start: LANGUAGE picks the catalogs under a UTF-8 locale
// that every machine has.
const bool kInChinese = [] {
  ::setenv("LANGUAGE", "zh_CN", 1);
  ::setenv("LC_ALL", "C.UTF-8", 1);
  // Has to follow both setenv calls, as the empty name takes the locale from the environment.
  std::setlocale(LC_ALL, "");
  return true;
}();

}  // namespace

std::string GbkText(std::size_t length, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::string text;
  // The last piece adds at most two bytes to a text still shorter than length, so the result is at
  // most length + 1.
  text.reserve(length + 2);
  while (text.size() < length) {
    // Of ten rolls, six give a hanzi, three a printable ASCII character from 0x20 to 0x7E, and one
    // a line end.
    const auto roll = random() % 10;
    if (roll < 6) {
      sample::AppendGb2312Hanzi(text, random);
    } else if (roll < 9) {
      text.push_back(static_cast<char>(0x20 + random() % 0x5F));
    } else {
      text += "\r\n";
    }
  }
  return text;
}

std::string IconvConverted(std::string_view text) {
  return "\xFF\xFE" + Iconv("CP936", "UTF-16LE", text);
}

std::string Iconv(const std::string& from, const std::string& to, std::string_view text) {
  const Finished iconv = RunProgram("/usr/bin/iconv", {"-f", from, "-t", to}, text);
  // A failure is recorded but does not stop the test, and what iconv wrote until then is still
  // returned.
  EXPECT_EQ(iconv.status, 0) << from << " to " << to << ": " << iconv.err;
  return iconv.out;
}

void WriteTree(const std::string& root, const std::map<std::string, std::string>& files) {
  for (const auto& [path, bytes] : files) {
    const std::filesystem::path full = std::filesystem::path(root) / path;
    std::filesystem::create_directories(full.parent_path());
    WriteFile(full, bytes);
  }
}

std::map<std::string, std::string> TreeContents(const std::string& root) {
  std::map<std::string, std::string> contents;
  std::error_code error;
  // With an error code in place of exceptions, a missing root gives the end iterator at once and
  // the map stays empty.
  for (auto it = std::filesystem::recursive_directory_iterator(root, error);
       it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    const std::string relative = std::filesystem::relative(it->path(), root).string();
    // Asked first, because is_directory follows a link and would list a linked folder as a real
    // one.
    if (it->is_symlink()) {
      contents[relative] = "-> " + std::filesystem::read_symlink(it->path()).string();
    } else if (it->is_directory()) {
      contents[relative + "/"] = "";
    } else {
      contents[relative] = ReadFile(it->path());
    }
  }
  return contents;
}

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.emplace_back(text.substr(0, end));
    // A last line without a line feed is kept, and a final line feed adds no empty line: "a\nb"
    // and "a\nb\n" both give a and b.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::string SummaryLines(int successes, int failures) {
  return SummaryText(successes, failures) + "\n";
}

}  // namespace test
