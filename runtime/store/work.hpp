// Borrowing scratch space from the dynamic storage WORK (doubles) and WORKI
// (integers). Both are stacks whose tops are FLAGS(29) and FLAGS(36). A
// WorkMark saves both tops and restores them when it goes out of scope, on
// every exit. Callers test the room they need (free_real/free_int) and report
// a shortage in their own words before they take it.
#pragma once

#include "store/store.hpp"

namespace tnet {

class WorkMark {
 public:
  WorkMark() : real_top_(store().FLAGS(29)), int_top_(store().FLAGS(36)) {}
  ~WorkMark() {
    store().FLAGS(29) = real_top_;
    store().FLAGS(36) = int_top_;
  }
  WorkMark(const WorkMark&) = delete;
  WorkMark& operator=(const WorkMark&) = delete;

  // Elements still free above the current tops.
  static long long free_real() { return static_cast<long long>(store().FLAGS(28)) - store().FLAGS(29) + 1; }
  static long long free_int() { return static_cast<long long>(store().FLAGS(28)) - store().FLAGS(36) + 1; }

  // Takes n elements; returns the 1-based index of the first in WORK/WORKI.
  int take_real(int n) {
    const int first = store().FLAGS(29);
    store().FLAGS(29) = first + n;
    return first;
  }
  int take_int(int n) {
    const int first = store().FLAGS(36);
    store().FLAGS(36) = first + n;
    return first;
  }

  int saved_real_top() const { return real_top_; }
  int saved_int_top() const { return int_top_; }

 private:
  int real_top_;
  int int_top_;
};

}  // namespace tnet
