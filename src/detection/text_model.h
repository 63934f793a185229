// How likely a reading of bytes is as text: the cost (minus the natural
// logarithm of its likelihood) of its characters in each language the model
// knows, from the tables of model_tables.h, and in a model of any other
// script's letters for what is not Chinese, Japanese or Korean.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "detection/model_tables.h"

namespace detection {

// After the languages of model_tables.h: text of any other script, whose
// letters are likelier after letters of the same script.
inline constexpr std::size_t kOtherScripts = kLanguages;

struct TextCost {
  std::array<double, kLanguages + 1> in;  // the cost in each language, and in kOtherScripts
  std::size_t characters = 0;             // characters beyond ASCII, which alone cost anything

  // The cost in the language it is likeliest in.
  double Lowest() const;
  // Lowest() a character beyond ASCII: about 5 to 8 for real text, above 11 for
  // characters picked at random.
  double PerCharacter() const;
};

// The cost of units as text.
TextCost CostOf(std::u16string_view units);

}  // namespace detection
