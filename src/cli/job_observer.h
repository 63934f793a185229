// One job's conversion as it goes: its bytes into the progress line, and a
// stop signal ending it at once.
#pragma once

#include <cstdint>

#include "cli/interrupt.h"
#include "cli/progress_meter.h"
#include "convert/observer.h"

namespace cli {

class JobObserver final : public convert::Observer {
 public:
  explicit JobObserver(ProgressMeter& meter) : meter_(meter) {}
  bool Continue(std::uint64_t bytes_done, std::uint64_t) override {
    if (bytes_done > reported_) {
      meter_.AddBytes(bytes_done - reported_);
      reported_ = bytes_done;
    }
    return !StopRequested();
  }
  std::uint64_t reported() const { return reported_; }

 private:
  ProgressMeter& meter_;
  std::uint64_t reported_ = 0;  // bytes already counted in the meter
};

}  // namespace cli
