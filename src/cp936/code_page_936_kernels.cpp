// Which kernels this CPU runs, and which one the decoder uses.

#include "cp936/code_page_936_kernels.h"

#include <cstdlib>
#include <vector>

namespace cp936::kernels {
namespace {

// The order matters: Choose falls back to the last entry, so a faster kernel must be added after
// the slower ones.
std::vector<Kernel> FindSupported() {
  std::vector<Kernel> kernels = {{"portable", FillPortable, CountPortable}};
#if QUILLMERE_CP936_X86
  __builtin_cpu_init();
  kernels.push_back({"sse2", FillSse2, CountSse2});
  if (__builtin_cpu_supports("ssse3")) kernels.push_back({"ssse3", FillSsse3, CountSse2});
#endif
#if QUILLMERE_CP936_AVX512
  // Each feature is asked for on its own because a CPU can have some without the others, and an
  // instruction it lacks would end the process.
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
      __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi") &&
      __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt")) {
    kernels.push_back({"avx512", FillAvx512, CountAvx512});
  }
#endif
  return kernels;
}

}  // namespace

std::span<const Kernel> Supported() {
  // Built on the first call and not changed afterwards, so the spans and Kernel references handed
  // out stay valid.
  static const std::vector<Kernel> kSupported = FindSupported();
  return kSupported;
}

const Kernel& Choose(std::string_view name) {
  const std::span<const Kernel> kernels = Supported();
  for (const Kernel& kernel : kernels) {
    if (kernel.name == name) return kernel;
  }
  return kernels.back();
}

const Kernel& Chosen() {
  // getenv gives null for an unset variable, and a string_view must not be built from null.
  static const Kernel& kChosen = []() -> const Kernel& {
    const char* name = std::getenv("QUILLMERE_CP936_KERNEL");
    return Choose(name != nullptr ? name : "");
  }();
  return kChosen;
}

}  // namespace cp936::kernels
