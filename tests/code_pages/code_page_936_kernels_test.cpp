// Which kernel the decoder uses: every kernel this CPU runs can be asked for by
// name, anything else gives the fastest.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "code_pages/double_byte_kernels.h"

namespace {

namespace kernels = code_pages::kernels;

TEST(CodePage936Kernels, PortableFirst) {
  ASSERT_FALSE(kernels::Supported(code_pages::DoubleByteCodePage::k936).empty());
  EXPECT_EQ(kernels::Supported(code_pages::DoubleByteCodePage::k936).front().name, "portable");
#if QUILLMERE_KERNELS_X86
  ASSERT_GE(kernels::Supported(code_pages::DoubleByteCodePage::k936).size(), 2u);
  EXPECT_EQ(kernels::Supported(code_pages::DoubleByteCodePage::k936)[1].name, "sse2")
      << "every x86-64 CPU has SSE2";
#endif
}

TEST(CodePage936Kernels, ChooseByName) {
  for (const kernels::Kernel& kernel : kernels::Supported(code_pages::DoubleByteCodePage::k936)) {
    EXPECT_EQ(&kernels::Choose(code_pages::DoubleByteCodePage::k936, kernel.name), &kernel)
        << kernel.name;
  }
  const kernels::Kernel& fastest = kernels::Supported(code_pages::DoubleByteCodePage::k936).back();
  for (const std::string_view name : {"", "avx1024", "AVX512", "sse2 ", "neon"}) {
    EXPECT_EQ(kernels::Choose(code_pages::DoubleByteCodePage::k936, name).name, fastest.name)
        << '"' << name << '"';
  }
  // A kernel this CPU does not run, or that this build does not have (avx2).
  for (const std::string_view name : {"ssse3", "avx2", "avx512"}) {
    bool supported = false;
    for (const kernels::Kernel& kernel : kernels::Supported(code_pages::DoubleByteCodePage::k936))
      supported |= kernel.name == name;
    if (!supported) {
      EXPECT_EQ(kernels::Choose(code_pages::DoubleByteCodePage::k936, name).name, fastest.name)
          << name;
    }
  }
}

// CTest also runs this with QUILLMERE_CP936_KERNEL=portable.
TEST(CodePage936Kernels, ChosenFromTheEnvironment) {
  const char* name = std::getenv("QUILLMERE_CP936_KERNEL");
  const std::string expected(
      name != nullptr ? name
                      : kernels::Supported(code_pages::DoubleByteCodePage::k936).back().name);
  EXPECT_EQ(kernels::Chosen(code_pages::DoubleByteCodePage::k936).name, expected);
}

}  // namespace
