/*
 * Decodes by two routes that must give the same units: a plain scalar loop, and block kernels
 * picked by build target and CPU. In both, capacity 0 selects counting, so it is tested before the
 * null check, and a fill always has a usable output. DecodeSome shares the fill kernel but has no
 * counting mode.
 */
#include "cp936/code_page_936.h"

#include "cp936/code_page_936_kernels.h"
#include "cp936/code_page_936_rules.h"
#include "cp936/code_page_936_table.h"

namespace cp936 {
namespace {

template <bool kFill>
std::size_t DecodeScalarImpl(const unsigned char* in, std::size_t length, char16_t* out,
                             std::size_t capacity) {
  std::size_t i = 0;
  std::size_t written = 0;
  while (i < length) {
    if constexpr (kFill) {
      if (written == capacity) break;
    }
    const unsigned char byte = in[i];
    char16_t unit;
    // A lead byte with nothing after it, or with 00 after it, is decoded alone; the 00 stays
    // unread and becomes the next unit. So 81 00 gives two units, 81 41 one.
    if (IsLead(byte) && i + 1 < length && in[i + 1] != 0) {
      // Each lead byte owns a row of 256 entries: 82 41 reads entry 1 * 256 + 65 = 321.
      unit = kPairTable[(byte - kFirstLead) * 256 + in[i + 1]];
      i += 2;
    } else {
      unit = SingleByte(byte);
      i += 1;
    }
    if constexpr (kFill) out[written] = unit;
    ++written;
  }
  return written;
}

}  // namespace

std::size_t DecodeScalar(std::string_view text, char16_t* output, std::size_t capacity) {
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  if (capacity == 0) return DecodeScalarImpl<false>(in, text.size(), nullptr, 0);
  if (output == nullptr) return 0;
  return DecodeScalarImpl<true>(in, text.size(), output, capacity);
}

namespace {

// The fill kernel for this CPU. Chosen once: no set-up on
// any call after the first.
DecodeProgress Fill(const unsigned char* in, std::size_t length, char16_t* out,
                    std::size_t capacity) {
#if QUILLMERE_CP936_X86
  // A function-local static is initialised once even when several threads arrive here together.
  static const auto kFill = kernels::HaveSsse3() ? kernels::FillSsse3 : kernels::FillSse2;
  return kFill(in, length, out, capacity);
#else
  return kernels::FillPortable(in, length, out, capacity);
#endif
}

std::size_t Count(const unsigned char* in, std::size_t length) {
#if QUILLMERE_CP936_X86
  return kernels::CountSse2(in, length);
#else
  return kernels::CountPortable(in, length);
#endif
}

}  // namespace

std::size_t Decode(std::string_view text, char16_t* output, std::size_t capacity) {
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  if (capacity == 0) return Count(in, text.size());
  if (output == nullptr) return 0;
  return Fill(in, text.size(), output, capacity).written;
}

DecodeProgress DecodeSome(std::string_view text, char16_t* output, std::size_t capacity) {
  if (capacity == 0 || output == nullptr) return {0, 0};
  return Fill(reinterpret_cast<const unsigned char*>(text.data()), text.size(), output, capacity);
}

}  // namespace cp936
