// UTF-16 units written as UTF-8 eight at a time on x86, for EncodeUtf8
// (unicode_forms.h). Internal to src/code_pages and its tests.
#pragma once

#include <cstddef>

#if defined(__x86_64__) || (defined(__i386__) && defined(__SSE2__))
#define QUILLMERE_UTF8_WRITER_X86 1
#else
#define QUILLMERE_UTF8_WRITER_X86 0
#endif

#if QUILLMERE_UTF8_WRITER_X86
namespace code_pages {

struct Utf8Written {
  std::size_t used = 0;  // units taken
  std::size_t put = 0;   // bytes written
};

// Whether this CPU runs WriteUtf8Sse41 (SSSE3 and SSE4.1).
bool HasUtf8WriterSse41();

// Writes the units of characters of one, two or three bytes in UTF-8, eight
// at a time, until fewer than ten units are left or eight hold a surrogate
// (what EncodeUtf8 writes one at a time). Output has room for 3 bytes a unit
// and one more; up to 16 bytes past the last written may change, all within
// that room.
Utf8Written WriteUtf8Sse41(const char16_t* units, std::size_t count, unsigned char* out);

#if defined(__x86_64__)
// The same 32 at a time, until fewer than 37 units are left or 32 hold a
// surrogate (what WriteUtf8Sse41 then takes on), with AVX-512 where
// RunsAvx512() (kernel_target.h) says so; up to 64 bytes past the last written
// may change.
Utf8Written WriteUtf8Avx512(const char16_t* units, std::size_t count, unsigned char* out);
#endif

}  // namespace code_pages
#endif
