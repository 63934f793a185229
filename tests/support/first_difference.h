// Comparing long sequences (decoded text, file contents) so that a failure says
// where they first differ instead of printing both whole:
//
//   EXPECT_PRED_FORMAT2(test::SameSequence, decoded, expected);
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <sstream>

namespace test {

// An element as a number: a byte as the unsigned value it holds.
template <typename T>
unsigned long AsNumber(const T& value) {
  if constexpr (sizeof(T) == 1) {
    return static_cast<unsigned char>(value);
  } else {
    return static_cast<unsigned long>(value);
  }
}

template <typename A, typename B>
::testing::AssertionResult SameSequence(const char* actual_expression,
                                        const char* expected_expression, const A& actual,
                                        const B& expected) {
  const auto actual_size = static_cast<std::size_t>(std::size(actual));
  const auto expected_size = static_cast<std::size_t>(std::size(expected));
  const auto [a, e] =
      std::mismatch(std::begin(actual), std::end(actual), std::begin(expected), std::end(expected));
  if (a == std::end(actual) && e == std::end(expected)) return ::testing::AssertionSuccess();
  const auto at = static_cast<std::size_t>(std::distance(std::begin(actual), a));
  std::ostringstream message;
  message << actual_expression << " (" << actual_size << " elements) differs from "
          << expected_expression << " (" << expected_size << " elements) first at index " << at
          << std::hex;
  if (a != std::end(actual)) message << ": 0x" << AsNumber(*a);
  if (e != std::end(expected)) message << " where 0x" << AsNumber(*e);
  message << " was expected";
  return ::testing::AssertionFailure() << message.str();
}

}  // namespace test
