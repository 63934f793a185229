// Target regions: the functions defined between QUILLMERE_TARGET_BEGIN("isa")
// and QUILLMERE_TARGET_END are compiled for those instruction sets, whatever
// the compiler's flags, so that a kernel for a newer CPU lives in a program built
// for baseline x86-64 and runs only where the CPU has them (double_byte_kernels.cpp
// asks). Include every other header before the region: a function of a shared
// header compiled inside it could be the copy the linker keeps for every caller.
#pragma once

#define QUILLMERE_PRAGMA(text) _Pragma(#text)
#if defined(__clang__)
#define QUILLMERE_TARGET_BEGIN(isa) \
  QUILLMERE_PRAGMA(clang attribute push(__attribute__((target(isa))), apply_to = function))
#define QUILLMERE_TARGET_END _Pragma("clang attribute pop")
#else
#define QUILLMERE_TARGET_BEGIN(isa) _Pragma("GCC push_options") QUILLMERE_PRAGMA(GCC target(isa))
#define QUILLMERE_TARGET_END _Pragma("GCC pop_options")
#endif

// GCC 12's headers begin some AVX-512 intrinsics from an undefined register
// (__m512i __Y = __Y), which -Wmaybe-uninitialized takes for a read of one:
// code that uses them goes between these.
#if defined(__GNUC__) && !defined(__clang__)
#define QUILLMERE_UNDEFINED_REGISTERS_BEGIN \
  _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wmaybe-uninitialized\"")
#define QUILLMERE_UNDEFINED_REGISTERS_END _Pragma("GCC diagnostic pop")
#else
#define QUILLMERE_UNDEFINED_REGISTERS_BEGIN
#define QUILLMERE_UNDEFINED_REGISTERS_END
#endif

#if defined(__x86_64__)
namespace code_pages {

// Whether this CPU runs the AVX-512 regions here: AVX-512 F, BW, VL, VBMI and
// VBMI2, with BMI, BMI2 and POPCNT. Asked once.
inline bool RunsAvx512() {
  static const bool runs = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
           __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi") &&
           __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
  }();
  return runs;
}

}  // namespace code_pages
#endif
