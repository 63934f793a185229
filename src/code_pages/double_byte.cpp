#include "code_pages/double_byte.h"

#include "code_pages/double_byte_kernels.h"
#include "code_pages/double_byte_table.h"
#include "code_pages/gb18030_rules.h"

namespace code_pages {
namespace {

// Calls act with the rules of code_page (a value of their type).
template <typename Act>
decltype(auto) WithRules(DoubleByteCodePage code_page, Act&& act) {
  switch (code_page) {
    case DoubleByteCodePage::k932:
      return act(CodePage932{});
    case DoubleByteCodePage::k949:
      return act(CodePage949{});
    case DoubleByteCodePage::k950:
      return act(CodePage950{});
    case DoubleByteCodePage::k936:
      break;
  }
  return act(CodePage936{});
}

template <typename CodePage, bool kFill>
std::size_t DecodeScalarWith(const unsigned char* in, std::size_t length, char16_t* out,
                             std::size_t capacity) {
  std::size_t i = 0;
  std::size_t written = 0;
  while (i < length) {
    if constexpr (kFill) {
      if (written == capacity) break;
    }
    const unsigned char byte = in[i];
    const bool lead = IsLead<CodePage>(byte);
    char16_t unit;
    if (lead && i + 1 < length && in[i + 1] != 0) {
      unit = CodePage::kFirstUnits[byte | in[i + 1] << 8];
      i += 2;
    } else {
      unit = lead ? CodePage::kDefault : CodePage::SingleByte(byte);
      i += 1;
    }
    if constexpr (kFill) out[written] = unit;
    ++written;
  }
  return written;
}

template <typename CodePage>
Replaced CountReplacedWith(const unsigned char* in, std::size_t length) {
  Replaced replaced;
  std::size_t i = 0;
  while (i < length) {
    const unsigned char byte = in[i];
    if (!IsLead<CodePage>(byte)) {
      ++i;
      continue;
    }
    if (i + 1 == length || in[i + 1] == 0) {
      ++replaced.units;
      ++i;
      continue;
    }
    const unsigned pair = byte << 8 | in[i + 1];
    bool unmapped = CodePage::kFirstUnits[byte | in[i + 1] << 8] == CodePage::kDefault;
    if constexpr (requires { CodePage::kPairOfTheDefault; }) {
      unmapped = unmapped && pair != CodePage::kPairOfTheDefault;
    }
    if (unmapped) {
      ++replaced.units;
      if (gb18030::IsDigit(in[i + 1]) && i + 3 < length && IsLead<CodePage>(in[i + 2]) &&
          gb18030::IsDigit(in[i + 3])) {
        ++replaced.four_byte_sequences;
        ++replaced.units;  // the second pair of the four bytes
        i += 2;
      }
    }
    i += 2;
  }
  return replaced;
}

const unsigned char* Bytes(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

}  // namespace

std::size_t DecodeScalar(DoubleByteCodePage code_page, std::string_view text, char16_t* output,
                         std::size_t capacity) {
  return WithRules(code_page, [&](auto rules) -> std::size_t {
    using CodePage = decltype(rules);
    if (capacity == 0)
      return DecodeScalarWith<CodePage, false>(Bytes(text), text.size(), nullptr, 0);
    if (output == nullptr) return 0;
    return DecodeScalarWith<CodePage, true>(Bytes(text), text.size(), output, capacity);
  });
}

std::size_t Decode(DoubleByteCodePage code_page, std::string_view text, char16_t* output,
                   std::size_t capacity) {
  const kernels::Kernel& kernel = kernels::Chosen(code_page);
  if (capacity == 0) return kernel.count(Bytes(text), text.size());
  if (output == nullptr) return 0;
  return kernel.fill(Bytes(text), text.size(), output, capacity).written;
}

DecodeProgress DecodeSome(DoubleByteCodePage code_page, std::string_view text, char16_t* output,
                          std::size_t capacity) {
  if (capacity == 0 || output == nullptr) return {0, 0};
  return kernels::Chosen(code_page).fill(Bytes(text), text.size(), output, capacity);
}

// A byte that is not a lead byte ends a unit (it stands alone or ends a pair),
// so the lead bytes after the last such byte pair up from there.
std::size_t Decodable(DoubleByteCodePage code_page, std::string_view text) {
  return WithRules(code_page, [&](auto rules) -> std::size_t {
    using CodePage = decltype(rules);
    std::size_t run = 0;
    while (run < text.size() && IsLead<CodePage>(Bytes(text)[text.size() - 1 - run])) ++run;
    return run % 2 == 1 ? text.size() - 1 : text.size();
  });
}

Replaced CountReplaced(DoubleByteCodePage code_page, std::string_view text) {
  return WithRules(code_page, [&](auto rules) {
    return CountReplacedWith<decltype(rules)>(Bytes(text), text.size());
  });
}

bool HasReplaced(DoubleByteCodePage code_page, std::string_view text, const char16_t* units) {
#if QUILLMERE_KERNELS_X86
  if (code_page == DoubleByteCodePage::k936) {
    const kernels::UnreplacedScan scan = kernels::UnreplacedSse2936(Bytes(text), text.size());
    return scan.found || CountReplaced(code_page, text.substr(scan.passed)).units > 0;
  }
  if (units != nullptr) {
    return WithRules(code_page, [&](auto rules) {
      using CodePage = decltype(rules);
      const std::size_t looked =
          kernels::FindReplacedSse2<CodePage>(Bytes(text), text.size(), units);
      return looked == kernels::kReplacedFound ||
             CountReplacedWith<CodePage>(Bytes(text) + looked, text.size() - looked).units > 0;
    });
  }
#endif
  static_cast<void>(units);
  return CountReplaced(code_page, text).units > 0;
}

std::size_t UnreplacedStart936(std::string_view text) {
#if QUILLMERE_KERNELS_X86
  return kernels::UnreplacedSse2936(Bytes(text), text.size()).passed;
#else
  static_cast<void>(text);
  return 0;
#endif
}

char16_t DefaultUnit(DoubleByteCodePage code_page) {
  return WithRules(code_page, [](auto rules) { return decltype(rules)::kDefault; });
}

}  // namespace code_pages
