// Pass guard of search and walk loops: a loop counts its passes (the last
// pass that only finds the end included) and calls ERROR with the routine's
// name instead of making its 1,000,000th pass.
#pragma once

#include <string_view>

#include "diagnostics/messages.hpp"

namespace tnet {

class PassGuard {
 public:
  explicit PassGuard(std::string_view routine, long long limit = 999'999)
      : routine_(routine), limit_(limit) {}
  // Call at the top of every pass.
  void pass() {
    if (++count_ > limit_) ERROR(routine_);
  }
  long long count() const { return count_; }

 private:
  std::string_view routine_;
  long long limit_;
  long long count_ = 0;
};

}  // namespace tnet
