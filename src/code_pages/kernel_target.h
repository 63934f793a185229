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
