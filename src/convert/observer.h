// How a front end follows one conversion and stops it.
#pragma once

#include <cstdint>

namespace convert {

class Observer {
 public:
  virtual ~Observer() = default;
  // Called after every block (a few hundred kilobytes of text), and every few
  // milliseconds while the conversion waits for a lock or a slow read: of
  // bytes_total source bytes (0 when the source's length is not known),
  // bytes_done are converted. False stops the conversion at once: no part of
  // its text is left, and its outcome is Status::kStopped. Called on the
  // thread that converts.
  virtual bool Continue(std::uint64_t bytes_done, std::uint64_t bytes_total) = 0;
};

// An observer that never stops a conversion.
class Unobserved final : public Observer {
 public:
  bool Continue(std::uint64_t, std::uint64_t) override { return true; }
};

}  // namespace convert
