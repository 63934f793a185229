#include "sample_text.h"

#include <map>
#include <random>
#include <utility>

namespace bench {
namespace {

// A random character of GB2312's level-1 and level-2 hanzi (B0-F7 x A1-FE, less
// D7FA-D7FE, which GB2312 leaves empty and iconv refuses).
void AppendHanzi(std::string& text, std::mt19937& random) {
  unsigned lead, trail;
  do {
    lead = 0xB0 + random() % (0xF7 - 0xB0 + 1);
    trail = 0xA1 + random() % (0xFE - 0xA1 + 1);
  } while (lead == 0xD7 && trail > 0xF9);
  text.push_back(static_cast<char>(lead));
  text.push_back(static_cast<char>(trail));
}

void AppendAscii(std::string& text, std::mt19937& random) {
  text.push_back(static_cast<char>(0x20 + random() % 0x5F));
}

std::string Build(Sample sample, std::size_t size) {
  std::mt19937 random(936);
  std::string text;
  text.reserve(size + 4);
  std::size_t column = 0;
  while (text.size() < size) {
    switch (sample) {
      case Sample::kAscii:
        AppendAscii(text, random);
        break;
      case Sample::kHalfChinese:
        if (random() % 2) {
          AppendHanzi(text, random);
        } else {
          AppendAscii(text, random);
        }
        break;
      case Sample::kChinese:
        if (random() % 100 < 95) {
          AppendHanzi(text, random);
        } else {
          AppendAscii(text, random);
        }
        break;
    }
    if (sample != Sample::kHalfChinese && ++column == 40) {
      text += "\r\n";
      column = 0;
    }
  }
  // End on a whole character: a pair cut in two would end the text with a lone lead byte.
  while (text.size() > size) {
    text.resize(text.size() - (static_cast<unsigned char>(text.back()) >= 0x80 ? 2 : 1));
  }
  text.resize(size, ' ');
  return text;
}

}  // namespace

const std::string& SampleText(Sample sample, std::size_t size) {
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
