// Borrowing work space from the dynamic storage WORK (doubles) and WORKI
// (integers). Both are stacks whose tops are the FLAGS words flag::kWorkTop
// and flag::kWorkiTop. A WorkMark saves both tops and restores them when it
// goes out of scope, on every exit. Callers test the room they need (free_real/free_int) and report
// a shortage in their own words before they take it.
//
// Checked builds (TNET_CHECK_BOUNDS) fail on a take beyond the room: WORK
// ends at DYSTOR (flag::kDystor) and at its own size, WORKI at its size. Debug
// builds fill the WORK space a mark gives back with NaN, so that a read of
// stale work space shows in the results.
#pragma once

#include <algorithm>
#include <limits>

#include "store/block.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

class WorkMark {
 public:
  WorkMark() : real_top_(store().FLAGS(flag::kWorkTop)), int_top_(store().FLAGS(flag::kWorkiTop)) {}
  ~WorkMark() {
#ifndef NDEBUG
    poison_released_real();
#endif
    store().FLAGS(flag::kWorkTop) = real_top_;
    store().FLAGS(flag::kWorkiTop) = int_top_;
  }
  WorkMark(const WorkMark&) = delete;
  WorkMark& operator=(const WorkMark&) = delete;

  // Elements still free above the current tops.
  static long long free_real() {
    return static_cast<long long>(store().FLAGS(flag::kDystor)) - store().FLAGS(flag::kWorkTop) + 1;
  }
  static long long free_int() {
    return static_cast<long long>(store().FLAGS(flag::kDystor)) - store().FLAGS(flag::kWorkiTop) + 1;
  }
  // The integers take_int can hand out now: free_int() within WORKI as
  // allocated (a test may give WORKI less than DYSTOR).
  static long long room_int() {
    return std::min(free_int(), store().WORKI.size() - store().FLAGS(flag::kWorkiTop) + 1);
  }

  // Takes n elements; returns the 1-based index of the first in WORK/WORKI.
  int take_real(int n) {
    const int first = store().FLAGS(flag::kWorkTop);
    TNET_BOUNDS(n >= 0 && first >= 1 &&
                static_cast<long long>(first) - 1 + n <= store().FLAGS(flag::kDystor) &&
                static_cast<long long>(first) - 1 + n <= store().WORK.size());
    store().FLAGS(flag::kWorkTop) = first + n;
    return first;
  }
  int take_int(int n) {
    const int first = store().FLAGS(flag::kWorkiTop);
    TNET_BOUNDS(n >= 0 && first >= 1 && static_cast<long long>(first) - 1 + n <= store().WORKI.size());
    store().FLAGS(flag::kWorkiTop) = first + n;
    return first;
  }

  int saved_real_top() const { return real_top_; }
  int saved_int_top() const { return int_top_; }

 private:
  // Fills WORK from the saved top up to the current one (what this mark and
  // the marks inside it took) with NaN.
  void poison_released_real() const {
    Block<double>& work = store().WORK;
    const long long from = std::max(1, real_top_);
    const long long to = std::min<long long>(store().FLAGS(flag::kWorkTop) - 1LL, work.size());
    for (long long i = from; i <= to; ++i) work(i) = std::numeric_limits<double>::quiet_NaN();
  }

  int real_top_;
  int int_top_;
};

}  // namespace tnet
