// UTF-8 checked and read 64 bytes at a time with AVX-512, where RunsAvx512()
// (kernel_target.h) says the CPU can, for DecodeUtf8 and ValidUtf8Length
// (unicode_forms.h). Internal to src/code_pages and its tests.
#pragma once

#include <cstddef>

#if defined(__x86_64__)
#define QUILLMERE_UTF8_READER_AVX512 1
#else
#define QUILLMERE_UTF8_READER_AVX512 0
#endif

#if QUILLMERE_UTF8_READER_AVX512
namespace code_pages {

struct Utf8Read {
  std::size_t read = 0;     // bytes taken: whole, valid characters
  std::size_t written = 0;  // units written
};

// From the start of a character: how many bytes of text are whole, valid
// characters, found 64 bytes at a time; it stops before a block of 64 that
// holds a byte that is not valid or a character of four bytes, or where fewer
// than 64 bytes are left, at the start of a character. What is left is the
// caller's.
std::size_t ValidUtf8Avx512(const unsigned char* text, std::size_t length);

// Reads whole, valid characters from the start of text into units (one a
// character) as ValidUtf8Avx512 finds them, but stops where fewer than 66
// bytes are left. Output has room for length units.
Utf8Read ReadUtf8Avx512(const unsigned char* text, std::size_t length, char16_t* output);

}  // namespace code_pages
#endif
