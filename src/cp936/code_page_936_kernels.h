// The decoding kernels behind cp936::Decode and DecodeSome. Internal to
// src/cp936 and its tests; every kernel gives exactly what DecodeScalar gives.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "cp936/code_page_936.h"

#if defined(__x86_64__) || (defined(__i386__) && defined(__SSE2__))
#define QUILLMERE_CP936_X86 1
#else
#define QUILLMERE_CP936_X86 0
#endif

// The AVX-512 kernels keep 64-bit masks in general registers: x86-64 only.
#if defined(__x86_64__)
#define QUILLMERE_CP936_AVX512 1
#else
#define QUILLMERE_CP936_AVX512 0
#endif

namespace cp936::kernels {

// Fill kernels decode whole units from the start of in until length bytes are
// used or capacity units are written (capacity > 0, out not null). A pair is never
// split: read stops at the start of a unit. Count kernels return the number of
// code units of all of in.
using FillKernel = DecodeProgress (*)(const unsigned char* in, std::size_t length, char16_t* out,
                                      std::size_t capacity);
using CountKernel = std::size_t (*)(const unsigned char* in, std::size_t length);

struct Kernel {
  std::string_view name;  // as QUILLMERE_CP936_KERNEL names it
  FillKernel fill;
  CountKernel count;  // a plainer kernel's where this one has none of its own
};

// The kernels this CPU runs, from the plainest (portable, always there) to the
// fastest.
std::span<const Kernel> Supported();

// The supported kernel called name, or the fastest when none is: an empty or
// unknown name, or a kernel this CPU does not run.
const Kernel& Choose(std::string_view name);

// The kernel Decode and DecodeSome use: Choose() of the environment variable
// QUILLMERE_CP936_KERNEL (portable, sse2, ssse3 or avx512), taken once; any
// other name (avx2 among them: README, Performance) gives the fastest.
const Kernel& Chosen();

// Branch-light, one unit at a time, for any CPU.
DecodeProgress FillPortable(const unsigned char* in, std::size_t length, char16_t* out,
                            std::size_t capacity);
std::size_t CountPortable(const unsigned char* in, std::size_t length);

#if QUILLMERE_CP936_X86
// 64 bytes at a time with SSE2, which every x86-64 CPU has.
DecodeProgress FillSse2(const unsigned char* in, std::size_t length, char16_t* out,
                        std::size_t capacity);
std::size_t CountSse2(const unsigned char* in, std::size_t length);

// Up to 512 bytes at a time, with SSSE3's byte shuffle.
DecodeProgress FillSsse3(const unsigned char* in, std::size_t length, char16_t* out,
                         std::size_t capacity);
#endif

#if QUILLMERE_CP936_AVX512
// Up to 512 bytes at a time, with AVX-512 F, BW, VL, VBMI and VBMI2: byte and
// word compress, word expand and byte permutes.
DecodeProgress FillAvx512(const unsigned char* in, std::size_t length, char16_t* out,
                          std::size_t capacity);
std::size_t CountAvx512(const unsigned char* in, std::size_t length);
#endif

}  // namespace cp936::kernels
