// Which kernel the decoder uses: every kernel this CPU runs can be asked for by
// name, anything else gives the fastest.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "cp936/code_page_936_kernels.h"

namespace {

namespace kernels = cp936::kernels;

TEST(CodePage936Kernels, PortableFirst) {
  ASSERT_FALSE(kernels::Supported().empty());
  EXPECT_EQ(kernels::Supported().front().name, "portable");
#if QUILLMERE_CP936_X86
  ASSERT_GE(kernels::Supported().size(), 2u);
  EXPECT_EQ(kernels::Supported()[1].name, "sse2") << "every x86-64 CPU has SSE2";
#endif
}

TEST(CodePage936Kernels, ChooseByName) {
  for (const kernels::Kernel& kernel : kernels::Supported()) {
    EXPECT_EQ(&kernels::Choose(kernel.name), &kernel) << kernel.name;
  }
  const kernels::Kernel& fastest = kernels::Supported().back();
  for (const std::string_view name : {"", "avx1024", "AVX512", "sse2 ", "neon"}) {
    EXPECT_EQ(kernels::Choose(name).name, fastest.name) << '"' << name << '"';
  }
  // A kernel this CPU does not run, or that this build does not have (avx2).
  for (const std::string_view name : {"ssse3", "avx2", "avx512"}) {
    bool supported = false;
    for (const kernels::Kernel& kernel : kernels::Supported()) supported |= kernel.name == name;
    if (!supported) {
      EXPECT_EQ(kernels::Choose(name).name, fastest.name) << name;
    }
  }
}

// CTest also runs this with QUILLMERE_CP936_KERNEL=portable.
TEST(CodePage936Kernels, ChosenFromTheEnvironment) {
  const char* name = std::getenv("QUILLMERE_CP936_KERNEL");
  const std::string expected(name != nullptr ? name : kernels::Supported().back().name);
  EXPECT_EQ(kernels::Chosen().name, expected);
}

}  // namespace
