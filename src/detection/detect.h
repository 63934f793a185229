// Which encoding a text is in, chosen among candidates, or that it cannot be
// told: the verdict that lets a conversion never write a wrong guess.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "code_pages/encoding.h"

namespace detection {

using code_pages::Encoding;

// utf-8, cp936, gb18030, cp950: what files made on Chinese Windows are in.
std::span<const Encoding> DefaultCandidates();

// Why a text's encoding cannot be told.
enum class Doubt {
  kNone,         // told: Verdict::encoding
  kTie,          // candidates read it as different texts, none likelier by the margin
  kNoReading,    // no candidate reads the bytes without an error
  kImplausible,  // the one reading left is no likely text (between names it)
  kBinary,       // NUL bytes, control characters, or a known binary format's header
};

struct Verdict {
  Doubt doubt = Doubt::kNone;
  Encoding encoding = Encoding::kUtf8;  // with kNone: the encoding decided on
  bool by_mark = false;                 // a byte-order mark decided
  // With kNone: the candidates that read the bytes as the same text as
  // encoding, encoding first, in the candidates' order; a conversion may take
  // the next when text after the bytes looked at is not valid in the first.
  std::vector<Encoding> same_text;
  // With kTie: the encodings it is between, likeliest first; with
  // kImplausible: the one reading left.
  std::vector<Encoding> between;

  bool Told() const { return doubt == Doubt::kNone; }
};

// Decides text's encoding among candidates, in their order of preference.
// whole: text is all of it; otherwise a character its end cuts off is not
// held against a candidate.
Verdict Detect(std::string_view text, bool whole, std::span<const Encoding> candidates);

}  // namespace detection
