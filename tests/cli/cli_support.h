// Helpers of the command's tests: texts in code page 936, their conversion by
// iconv, and whole trees of files written and read back.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "command_process.h"

namespace test {

// Text in code page 936 of about length bytes: GB2312's hanzi (support/gb2312_hanzi.h),
// ASCII and CR LF, the same for the same seed.
std::string GbkText(std::size_t length, std::uint32_t seed);

// FF FE and iconv's conversion of text from CP936 to UTF-16LE: the oracle.
std::string IconvConverted(std::string_view text);

// iconv's conversion of text from one of its charsets to another.
std::string Iconv(const std::string& from, const std::string& to, std::string_view text);

// Writes every file (a path relative to root, folders made as needed).
void WriteTree(const std::string& root, const std::map<std::string, std::string>& files);

// Every regular file under root by its path relative to root, with its bytes;
// a folder by its path with a trailing "/" and no bytes. Links are not followed.
// Empty when root does not exist.
std::map<std::string, std::string> TreeContents(const std::string& root);

// The lines of text, without their line feeds.
std::vector<std::string> Lines(std::string_view text);

// The summary as the command prints it.
std::string SummaryLines(int successes, int failures);

}  // namespace test
