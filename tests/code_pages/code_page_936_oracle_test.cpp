// The decoder against glibc's iconv ("CP936" to UTF-16LE), an independent
// implementation of the same code page.

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "code_pages/decode_helpers.h"
#include "support/first_difference.h"
#include "support/iconv_decoder.h"

namespace {

class Iconv : public test::IconvDecoder {
 public:
  Iconv() : IconvDecoder("CP936") {}
};

// Every pair iconv maps; returns them for the long-text test.
std::vector<std::string> PairsIconvMaps(Iconv& iconv) {
  std::vector<std::string> pairs;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
      const auto units = iconv.Convert(pair);
      // Both checks matter: a pair iconv refuses has no value, and one that comes out as two units
      // was not read as a pair.
      if (units && units->size() == 1) pairs.push_back(pair);
    }
  }
  return pairs;
}

TEST(CodePage936Oracle, EveryPairIconvMaps) {
  Iconv iconv;
  const auto pairs = PairsIconvMaps(iconv);
  // Without this floor an empty list would let the loop below pass with nothing compared.
  EXPECT_GT(pairs.size(), 21000u) << "iconv maps far fewer pairs than GBK holds";
  for (const auto& pair : pairs) {
    ASSERT_EQ(test::Decode(pair), *iconv.Convert(pair))
        << std::hex << (pair[0] & 0xFF) << " " << (pair[1] & 0xFF);
  }
}

TEST(CodePage936Oracle, LongRandomText) {
  Iconv iconv;
  const auto pairs = PairsIconvMaps(iconv);
  // A fixed seed gives the same text on each run, so a failure can be repeated.
  std::mt19937 random(936);
  std::string text;
  // Six rolls in ten add a pair, three a printable ASCII byte (0x20 to 0x7E), one a line end.
  // Single bytes shift the pairs between odd and even offsets, and since only mapped pairs go in,
  // iconv has to accept the whole text.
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
