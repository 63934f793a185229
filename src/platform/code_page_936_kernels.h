// The decoding kernels behind platform::cp936::Decode and DecodeSome, one set per
// instruction set. Internal to src/platform and its tests; every kernel gives
// exactly what DecodeScalar gives.
#pragma once

#include <cstddef>

#include "platform/code_page_936.h"

#if defined(__SSE2__) || defined(_M_X64)
#define QUILLMERE_CP936_SSE2 1
#else
#define QUILLMERE_CP936_SSE2 0
#endif

namespace platform::cp936::kernels {

// Fill kernels: decode whole units from the start of in until length bytes are
// used or capacity units are written (capacity > 0, out not null). A pair is never
// split: read stops at the start of a unit.
using FillKernel = DecodeProgress (*)(const unsigned char* in, std::size_t length, char16_t* out,
                                      std::size_t capacity);
// Count kernels: the number of code units of the whole of in.
using CountKernel = std::size_t (*)(const unsigned char* in, std::size_t length);

// Branch-light, one unit at a time, for any CPU.
DecodeProgress FillPortable(const unsigned char* in, std::size_t length, char16_t* out,
                            std::size_t capacity);
std::size_t CountPortable(const unsigned char* in, std::size_t length);

#if QUILLMERE_CP936_SSE2
// 64 bytes at a time with SSE2 (every x86-64 CPU has it).
DecodeProgress FillSse2(const unsigned char* in, std::size_t length, char16_t* out,
                        std::size_t capacity);
std::size_t CountSse2(const unsigned char* in, std::size_t length);
#endif

}  // namespace platform::cp936::kernels
