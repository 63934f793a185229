// The decoding kernels behind cp936::Decode and DecodeSome. Internal to
// src/cp936 and its tests; every kernel gives exactly what DecodeScalar gives.
#pragma once

#include <cstddef>

#include "cp936/code_page_936.h"

#if defined(__x86_64__) || (defined(__i386__) && defined(__SSE2__))
#define QUILLMERE_CP936_X86 1
#else
#define QUILLMERE_CP936_X86 0
#endif

namespace cp936::kernels {

// Fill kernels decode whole units from the start of in until length bytes are
// used or capacity units are written (capacity > 0, out not null). A pair is never
// split: read stops at the start of a unit. Count kernels return the number of
// code units of all of in.

// Branch-light, one unit at a time, for any CPU.
DecodeProgress FillPortable(const unsigned char* in, std::size_t length, char16_t* out,
                            std::size_t capacity);
std::size_t CountPortable(const unsigned char* in, std::size_t length);

#if QUILLMERE_CP936_X86
// 64 bytes at a time with SSE2, which every x86-64 CPU has.
DecodeProgress FillSse2(const unsigned char* in, std::size_t length, char16_t* out,
                        std::size_t capacity);
std::size_t CountSse2(const unsigned char* in, std::size_t length);

// Up to 512 bytes at a time, with SSSE3's byte shuffle; only where HaveSsse3().
DecodeProgress FillSsse3(const unsigned char* in, std::size_t length, char16_t* out,
                         std::size_t capacity);
bool HaveSsse3();
#endif

}  // namespace cp936::kernels
