// Borrowing scratch space from the dynamic storage WORK (doubles) and WORKI
// (integers). Both are stacks whose tops are FLAGS(29) and FLAGS(36). A
// WorkMark saves both tops and restores them when it goes out of scope, on
// every exit. Callers test the room they need (free_real/free_int) and report
// a shortage in their own words before they take it.
#pragma once

#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

class WorkMark {
 public:
  WorkMark() : real_top_(store().FLAGS(flag::kWorkTop)), int_top_(store().FLAGS(flag::kWorkiTop)) {}
  ~WorkMark() {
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

  // Takes n elements; returns the 1-based index of the first in WORK/WORKI.
  int take_real(int n) {
    const int first = store().FLAGS(flag::kWorkTop);
    store().FLAGS(flag::kWorkTop) = first + n;
    return first;
  }
  int take_int(int n) {
    const int first = store().FLAGS(flag::kWorkiTop);
    store().FLAGS(flag::kWorkiTop) = first + n;
    return first;
  }

  int saved_real_top() const { return real_top_; }
  int saved_int_top() const { return int_top_; }

 private:
  int real_top_;
  int int_top_;
};

}  // namespace tnet
