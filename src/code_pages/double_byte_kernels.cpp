// Which kernels this CPU runs, and which one each code page's decoder uses.

#include "code_pages/double_byte_kernels.h"

#include <cstdlib>
#include <vector>

#include "code_pages/double_byte_table.h"
#include "code_pages/kernel_target.h"

namespace code_pages::kernels {
namespace {

template <typename CodePage>
std::vector<Kernel> FindSupported() {
  std::vector<Kernel> kernels = {{"portable", FillPortable<CodePage>, CountPortable<CodePage>}};
#if QUILLMERE_KERNELS_X86
  __builtin_cpu_init();
  kernels.push_back({"sse2", FillSse2<CodePage>, CountSse2<CodePage>});
  if (__builtin_cpu_supports("ssse3")) {
    kernels.push_back({"ssse3", FillSsse3<CodePage>, CountSse2<CodePage>});
  }
#endif
#if QUILLMERE_KERNELS_AVX512
  if (RunsAvx512()) {
    kernels.push_back({"avx512", FillAvx512<CodePage>, CountAvx512<CodePage>});
  }
#endif
  return kernels;
}

template <typename CodePage>
std::span<const Kernel> SupportedBy() {
  static const std::vector<Kernel> kSupported = FindSupported<CodePage>();
  return kSupported;
}

// The kernel's name from the environment: QUILLMERE_KERNEL, or the older
// QUILLMERE_CP936_KERNEL, which named it when code page 936 was the only one.
const char* KernelNamed() {
  const char* name = std::getenv("QUILLMERE_KERNEL");
  if (name == nullptr) name = std::getenv("QUILLMERE_CP936_KERNEL");
  return name != nullptr ? name : "";
}

}  // namespace

std::span<const Kernel> Supported(DoubleByteCodePage code_page) {
  switch (code_page) {
    case DoubleByteCodePage::k932:
      return SupportedBy<CodePage932>();
    case DoubleByteCodePage::k936:
      return SupportedBy<CodePage936>();
    case DoubleByteCodePage::k949:
      return SupportedBy<CodePage949>();
    case DoubleByteCodePage::k950:
      return SupportedBy<CodePage950>();
    case DoubleByteCodePage::kGb18030:
      return SupportedBy<CodePageGb18030>();
  }
  return SupportedBy<CodePage936>();
}

const Kernel& Choose(DoubleByteCodePage code_page, std::string_view name) {
  const std::span<const Kernel> kernels = Supported(code_page);
  for (const Kernel& kernel : kernels) {
    if (kernel.name == name) return kernel;
  }
  return kernels.back();
}

const Kernel& Chosen(DoubleByteCodePage code_page) {
  // Taken once for every code page: the name, then each code page's kernel.
  static const std::vector<const Kernel*> kChosen = [] {
    const char* name = KernelNamed();
    std::vector<const Kernel*> chosen;
    for (const auto each :
         {DoubleByteCodePage::k932, DoubleByteCodePage::k936, DoubleByteCodePage::k949,
          DoubleByteCodePage::k950, DoubleByteCodePage::kGb18030}) {
      chosen.push_back(&Choose(each, name));
    }
    return chosen;
  }();
  return *kChosen[static_cast<std::size_t>(code_page)];
}

}  // namespace code_pages::kernels
