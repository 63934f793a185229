// The decoder against glibc's iconv ("CP936" to UTF-16LE), an independent
// implementation of the same code page.

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "code_pages/decode_helpers.h"
#include "support/first_difference.h"

namespace {

class Iconv {
 public:
  Iconv() : cd_(iconv_open("UTF-16LE", "CP936")) {
    EXPECT_NE(cd_, reinterpret_cast<iconv_t>(-1)) << "glibc has no CP936 converter";
  }
  ~Iconv() { iconv_close(cd_); }
  // The text's code units, or nothing when iconv does not map all of it.
  std::optional<std::u16string> Convert(const std::string& text) {
    std::vector<char> out(text.size() * 4 + 8);
    char* in = const_cast<char*>(text.data());
    std::size_t in_left = text.size();
    char* put = out.data();
    std::size_t out_left = out.size();
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd_, &in, &in_left, &put, &out_left) == static_cast<std::size_t>(-1)) return {};
    std::u16string units((out.size() - out_left) / 2, u'\0');
    std::memcpy(units.data(), out.data(), units.size() * 2);
    return units;
  }

 private:
  iconv_t cd_;
};

// Every pair iconv maps; returns them for the long-text test.
std::vector<std::string> PairsIconvMaps(Iconv& iconv) {
  std::vector<std::string> pairs;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
      const auto units = iconv.Convert(pair);
      if (units && units->size() == 1) pairs.push_back(pair);
    }
  }
  return pairs;
}

TEST(CodePage936Oracle, EveryPairIconvMaps) {
  Iconv iconv;
  const auto pairs = PairsIconvMaps(iconv);
  EXPECT_GT(pairs.size(), 21000u) << "iconv maps far fewer pairs than GBK holds";
  for (const auto& pair : pairs) {
    ASSERT_EQ(test::Decode(pair), *iconv.Convert(pair))
        << std::hex << (pair[0] & 0xFF) << " " << (pair[1] & 0xFF);
  }
}

TEST(CodePage936Oracle, LongRandomText) {
  Iconv iconv;
  const auto pairs = PairsIconvMaps(iconv);
  std::mt19937 random(936);
  std::string text;
  while (text.size() < (1 << 20)) {
    const auto roll = random() % 10;
    if (roll < 6) {
      text += pairs[random() % pairs.size()];
    } else if (roll < 9) {
      text.push_back(static_cast<char>(0x20 + random() % 0x5F));
    } else {
      text += "\r\n";
    }
  }
  const auto expected = iconv.Convert(text);
  ASSERT_TRUE(expected.has_value());
  EXPECT_PRED_FORMAT2(test::SameSequence, test::Decode(text), *expected);
}

}  // namespace
