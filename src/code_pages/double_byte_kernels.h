// The decoding kernels behind Decode and DecodeSome (double_byte.h), one
// skeleton for every double-byte code page: each kernel is a template over the
// code page's rules (double_byte_rules.h), instantiated for every code page.
// Internal to src/code_pages and its tests; every kernel gives exactly what
// DecodeScalar gives.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "code_pages/double_byte.h"

#if defined(__x86_64__) || (defined(__i386__) && defined(__SSE2__))
#define QUILLMERE_KERNELS_X86 1
#else
#define QUILLMERE_KERNELS_X86 0
#endif

// The AVX-512 kernels keep 64-bit masks in general registers: x86-64 only.
#if defined(__x86_64__)
#define QUILLMERE_KERNELS_AVX512 1
#else
#define QUILLMERE_KERNELS_AVX512 0
#endif

// X(CodePage) for the rules of every double-byte code page.
#define QUILLMERE_EACH_DOUBLE_BYTE_CODE_PAGE(X) \
  X(CodePage932)                                \
  X(CodePage936)                                \
  X(CodePage949)                                \
  X(CodePage950)                                \
  X(CodePageGb18030)

namespace code_pages::kernels {

// Fill kernels decode whole units from the start of in until length bytes are
// used or capacity units are written (capacity > 0, out not null). A pair is never
// split: read stops at the start of a unit. Count kernels return the number of
// code units of all of in.
using FillKernel = DecodeProgress (*)(const unsigned char* in, std::size_t length, char16_t* out,
                                      std::size_t capacity);
using CountKernel = std::size_t (*)(const unsigned char* in, std::size_t length);

struct Kernel {
  std::string_view name;  // as QUILLMERE_KERNEL names it
  FillKernel fill;
  CountKernel count;  // a plainer kernel's where this one has none of its own
};

// The kernels this CPU runs for the code page, from the plainest (portable,
// always there) to the fastest.
std::span<const Kernel> Supported(DoubleByteCodePage code_page);

// The supported kernel called name, or the fastest when none is: an empty or
// unknown name, or a kernel this CPU does not run.
const Kernel& Choose(DoubleByteCodePage code_page, std::string_view name);

// The kernel Decode and DecodeSome use: Choose() of the environment variable
// QUILLMERE_KERNEL (portable, sse2, ssse3 or avx512; QUILLMERE_CP936_KERNEL when
// it is not set), taken once; any other name (avx2 among them: README,
// Performance) gives the fastest.
const Kernel& Chosen(DoubleByteCodePage code_page);

// Branch-light, one unit at a time, for any CPU.
template <typename CodePage>
DecodeProgress FillPortable(const unsigned char* in, std::size_t length, char16_t* out,
                            std::size_t capacity);
template <typename CodePage>
std::size_t CountPortable(const unsigned char* in, std::size_t length);

#if QUILLMERE_KERNELS_X86
// 64 bytes at a time with SSE2, which every x86-64 CPU has.
template <typename CodePage>
DecodeProgress FillSse2(const unsigned char* in, std::size_t length, char16_t* out,
                        std::size_t capacity);
template <typename CodePage>
std::size_t CountSse2(const unsigned char* in, std::size_t length);

// The number of lead bytes the text ends with, 16 bytes at a time.
template <typename CodePage>
std::size_t LeadRunSse2(const unsigned char* in, std::size_t length);

// Up to 512 bytes at a time, with SSSE3's byte shuffle.
template <typename CodePage>
DecodeProgress FillSsse3(const unsigned char* in, std::size_t length, char16_t* out,
                         std::size_t capacity);
#endif

// What a GB18030 fill wrote: the units, of which the first final_units are
// GB18030's own and the others still marks, and the U+FFFD among the final ones.
struct Gb18030Fill {
  DecodeProgress decoded{0, 0};
  std::size_t final_units = 0;
  std::size_t replaced = 0;
};

#if QUILLMERE_KERNELS_AVX512
// Up to 512 bytes at a time, with AVX-512 F, BW, VL, VBMI and VBMI2: byte and
// word compress, word expand and byte permutes.
template <typename CodePage>
DecodeProgress FillAvx512(const unsigned char* in, std::size_t length, char16_t* out,
                          std::size_t capacity);
template <typename CodePage>
std::size_t CountAvx512(const unsigned char* in, std::size_t length);

// FillAvx512<CodePageGb18030> with room for length units, which puts each
// batch's marks right (gb18030_marks.h) as soon as it is written, while its
// units are in the cache: the batches after it are written where they belong,
// and no unit moves twice. The last bytes' units, from the portable kernel,
// keep their marks.
Gb18030Fill FillGb18030Avx512(const unsigned char* in, std::size_t length, char16_t* out);

#endif

}  // namespace code_pages::kernels
