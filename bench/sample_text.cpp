/*
 * Builds random texts that come out the same in each run, and keeps them for the life of the
 * process. SampleText looks in its cache and calls Build only for a new pair of sample and size.
 */
#include "sample_text.h"

#include <map>
#include <random>
#include <utility>

#include "support/gb2312_hanzi.h"

namespace bench {
namespace {

void AppendAscii(std::string& text, std::mt19937& random) {
  // 0x5F values from 0x20 give 0x20 to 0x7E, space to tilde.
  text.push_back(static_cast<char>(0x20 + random() % 0x5F));
}

std::string Build(Sample sample, std::size_t size) {
  // The fixed seed makes the text repeatable.
  std::mt19937 random(936);
  std::string text;
  // The last round can start at size - 1 and add a pair and a line break, ending at size + 3.
  text.reserve(size + 4);
  std::size_t column = 0;
  while (text.size() < size) {
    switch (sample) {
      case Sample::kAscii:
        AppendAscii(text, random);
        break;
      case Sample::kHalfChinese:
        if (random() % 2) {
          sample::AppendGb2312Hanzi(text, random);
        } else {
          AppendAscii(text, random);
        }
        break;
      case Sample::kChinese:
        if (random() % 100 < 95) {
          sample::AppendGb2312Hanzi(text, random);
        } else {
          AppendAscii(text, random);
        }
        break;
    }
    // Counts characters, not bytes.
    if (sample != Sample::kHalfChinese && ++column == 40) {
      text += "\r\n";
      column = 0;
    }
  }
  // End on a whole character: a pair cut in two would end the text with a lone lead byte.
  while (text.size() > size) {
    text.resize(text.size() - (static_cast<unsigned char>(text.back()) >= 0x80 ? 2 : 1));
  }
  // Dropping a pair can leave the text one byte short; a space fills it.
  text.resize(size, ' ');
  return text;
}

}  // namespace

const std::string& SampleText(Sample sample, std::size_t size) {
  // References into a std::map stay valid when other texts are added.
  static std::map<std::pair<Sample, std::size_t>, std::string> cache;
  auto [it, added] = cache.try_emplace({sample, size});
  if (added) it->second = Build(sample, size);
  return it->second;
}

const char* SampleName(Sample sample) {
  switch (sample) {
    case Sample::kAscii:
      return "ascii";
    case Sample::kHalfChinese:
      return "half_chinese";
    case Sample::kChinese:
      return "chinese_95";
  }
  return "?";
}

}  // namespace bench
