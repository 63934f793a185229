// Every double-byte code page against what MultiByteToWideChar(code page, 0)
// gives for all 65,792 one- and two-byte inputs (reference/, made with Wine by
// reference/make_reference.sh): the reference decoder, and every kernel on one
// text that holds every input.

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "code_pages/double_byte.h"
#include "code_pages/double_byte_kernels.h"
#include "support/first_difference.h"

namespace {

using code_pages::DoubleByteCodePage;

struct CodePageCase {
  DoubleByteCodePage code_page;
  const char* reference;  // the file in reference/
};

// The units of each input, in the order of the file: 00-FF, then 0000-FFFF.
std::vector<std::u16string> ReadReference(const std::string& path) {
  std::vector<std::u16string> inputs;
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) return inputs;
  for (;;) {
    const int count = gzgetc(file);
    if (count < 0) break;
    std::u16string units;
    for (int i = 0; i < count; ++i) {
      const int low = gzgetc(file);
      const int high = gzgetc(file);
      if (low < 0 || high < 0) return {};
      units.push_back(static_cast<char16_t>(low | high << 8));
    }
    inputs.push_back(units);
  }
  gzclose(file);
  return inputs;
}

std::string Input(std::size_t index) {
  if (index < 256) return std::string(1, static_cast<char>(index));
  const std::size_t pair = index - 256;
  return {static_cast<char>(pair >> 8), static_cast<char>(pair & 0xFF)};
}

std::u16string DecodeWith(const code_pages::kernels::Kernel& kernel, const std::string& text) {
  std::u16string out(text.size() + 1, u'\0');
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const auto progress = kernel.fill(in, text.size(), out.data(), out.size());
  EXPECT_EQ(progress.read, text.size()) << kernel.name;
  EXPECT_EQ(kernel.count(in, text.size()), progress.written) << kernel.name << " count";
  out.resize(progress.written);
  return out;
}

class PlatformReference : public ::testing::TestWithParam<CodePageCase> {
 protected:
  void SetUp() override {
    reference_ = ReadReference(std::string(QUILLMERE_REFERENCE_DIR) + "/" + GetParam().reference);
    ASSERT_EQ(reference_.size(), 256u + 65536u) << GetParam().reference << " is not whole";
  }
  std::vector<std::u16string> reference_;
};

TEST_P(PlatformReference, EveryOneAndTwoByteInput) {
  for (std::size_t index = 0; index < reference_.size(); ++index) {
    const std::string input = Input(index);
    std::u16string units(4, u'\0');
    units.resize(code_pages::DecodeScalar(GetParam().code_page, input, units.data(), 4));
    ASSERT_EQ(units, reference_[index]) << "input " << std::hex << index;
  }
}

// All inputs one after another, each ended by 00: a lead byte before 00 stands
// alone, as it does at the end of its own input, and the 00 ends every unit, so
// the text's units are each input's units and a U+0000.
TEST_P(PlatformReference, EveryKernelOnAllInputs) {
  std::string text;
  std::u16string expected;
  for (std::size_t index = 0; index < reference_.size(); ++index) {
    text += Input(index);
    text.push_back('\0');
    expected += reference_[index];
    expected.push_back(u'\0');
  }
  for (const auto& kernel : code_pages::kernels::Supported(GetParam().code_page)) {
    EXPECT_PRED_FORMAT2(test::SameSequence, DecodeWith(kernel, text), expected) << kernel.name;
  }
}

INSTANTIATE_TEST_SUITE_P(CodePages, PlatformReference,
                         ::testing::Values(CodePageCase{DoubleByteCodePage::k932, "cp932.bin.gz"},
                                           CodePageCase{DoubleByteCodePage::k936, "cp936.bin.gz"},
                                           CodePageCase{DoubleByteCodePage::k949, "cp949.bin.gz"},
                                           CodePageCase{DoubleByteCodePage::k950, "cp950.bin.gz"}),
                         [](const auto& info) {
                           return std::string(info.param.reference).substr(0, 5);
                         });

}  // namespace
