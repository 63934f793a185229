// The decoding speed of one file held in memory, for comparison with another
// decoder's program on the same file (decoders_vs_encoding_rs.sh):
//
//   decode_file [--widen] ENCODING FORM FILE
//
// ENCODING is any name -f takes (cp936, gbk, gb18030, cp950, cp932, cp949,
// utf-8, ...), FORM utf-16le or utf-8. The whole file is decoded with DecodeText
// in blocks of 256 KiB, each block going on from where the one before stopped
// and the final one last, into one output buffer the size of the whole result;
// for utf-8 each block's units are then written as UTF-8 by EncodeUtf8 (UTF-8
// text itself is checked and copied through, as the filter does). This is
// repeated for about a second and the best pass is printed, in MB (10^6 bytes)
// of input per second. With --widen a second figure follows: the same bytes
// widened to 16 bits one by one into the same buffer, as fast as memory lets
// text become UTF-16.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "code_pages/encoding.h"
#include "code_pages/text_decoder.h"
#include "code_pages/unicode_forms.h"

namespace {

constexpr std::size_t kBlock = 256 << 10;
constexpr auto kMeasureFor = std::chrono::seconds(1);
constexpr int kLeastPasses = 3;

// Keeps the compiler from dropping stores that nothing reads afterwards.
void Keep(const void* data) { asm volatile("" : : "r"(data) : "memory"); }

// The best time of pass, called over and over for about kMeasureFor, in MB of
// bytes per second.
template <typename Pass>
double BestRate(std::size_t bytes, Pass pass) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  Clock::duration best = Clock::duration::max();
  for (int passes = 0; passes < kLeastPasses || Clock::now() - start < kMeasureFor; ++passes) {
    const Clock::time_point begin = Clock::now();
    pass();
    const Clock::duration took = Clock::now() - begin;
    if (took < best) best = took;
  }
  return static_cast<double>(bytes) / std::chrono::duration<double>(best).count() / 1e6;
}

// Decodes text whole into units, block by block, as the filter reads it.
// Returns the units written.
std::size_t DecodeToUtf16(code_pages::Encoding encoding, std::string_view text, char16_t* units) {
  std::size_t at = 0;
  std::size_t written = 0;
  while (at < text.size()) {
    const std::string_view block = text.substr(at, kBlock);
    const bool last = at + block.size() == text.size();
    const code_pages::Decoded decoded =
        code_pages::DecodeText(encoding, block, last, units + written);
    at += decoded.read;
    written += decoded.written;
  }
  return written;
}

// The same through one block of units, which EncodeUtf8 writes into bytes;
// UTF-8 is checked and copied through, as the filter writes it. Returns the
// bytes written.
std::size_t DecodeToUtf8(code_pages::Encoding encoding, std::string_view text,
                         char16_t* block_units, char* bytes) {
  std::size_t at = 0;
  std::size_t written = 0;
  while (at < text.size()) {
    const std::string_view block = text.substr(at, kBlock);
    const bool last = at + block.size() == text.size();
    if (encoding == code_pages::Encoding::kUtf8) {
      const std::size_t valid = code_pages::ValidUtf8Length(block);
      if (valid == block.size() || (!last && block.size() - valid <= 3)) {
        std::memcpy(bytes + written, block.data(), valid);
        at += valid;
        written += valid;
        continue;
      }
    }
    const code_pages::Decoded decoded = code_pages::DecodeText(encoding, block, last, block_units);
    at += decoded.read;
    written += code_pages::EncodeUtf8(block_units, decoded.written, bytes + written);
  }
  return written;
}

void Widen(std::string_view text, char16_t* units) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= text.size(); i += 16) {
    const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(units + i), _mm_unpacklo_epi8(sixteen, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(units + i + 8), _mm_unpackhi_epi8(sixteen, zero));
  }
#endif
  for (; i < text.size(); ++i) units[i] = bytes[i];
}

std::optional<std::string> ReadWhole(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return text;
}

int Usage() {
  std::fprintf(stderr, "usage: decode_file [--widen] ENCODING utf-16le|utf-8 FILE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const bool widen = argc > 1 && std::strcmp(argv[1], "--widen") == 0;
  if (argc != (widen ? 5 : 4)) return Usage();
  char** const arguments = argv + (widen ? 2 : 1);
  const std::optional<code_pages::Encoding> encoding = code_pages::FindEncoding(arguments[0]);
  const std::optional<code_pages::OutputForm> form = code_pages::FindOutputForm(arguments[1]);
  if (!encoding) {
    std::fprintf(stderr, "decode_file: no encoding is called %s\n", arguments[0]);
    return 2;
  }
  if (form != code_pages::OutputForm::kUtf16Le && form != code_pages::OutputForm::kUtf8) {
    return Usage();
  }
  const std::optional<std::string> text = ReadWhole(arguments[2]);
  if (!text) {
    std::fprintf(stderr, "decode_file: cannot read %s\n", arguments[2]);
    return 1;
  }

  // Room for the whole result: a unit a byte at most, three bytes a unit in UTF-8.
  std::vector<char16_t> units(text->size() + kBlock);
  double rate = 0;
  if (form == code_pages::OutputForm::kUtf16Le) {
    rate = BestRate(text->size(), [&] {
      DecodeToUtf16(*encoding, *text, units.data());
      Keep(units.data());
    });
  } else {
    std::vector<char16_t> block_units(kBlock);
    std::vector<char> bytes(3 * text->size() + 16);
    rate = BestRate(text->size(), [&] {
      DecodeToUtf8(*encoding, *text, block_units.data(), bytes.data());
      Keep(bytes.data());
    });
  }
  std::printf("%.1f\n", rate);
  if (widen) {
    std::printf("%.1f\n", BestRate(text->size(), [&] {
                  Widen(*text, units.data());
                  Keep(units.data());
                }));
  }
  return 0;
}
