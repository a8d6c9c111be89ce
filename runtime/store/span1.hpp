// A 1-based view of arrays laid out in the work space (WORK, WORKI): element
// i of the view is element first + i - 1 of the block it was taken from.
// Bounds are checked in checked builds (TNET_BOUNDS).
#pragma once

#include <cstddef>
#include <span>
#include <type_traits>

#include "store/block.hpp"

namespace tnet {

template <class T>
class Span1 {
 public:
  Span1() = default;
  Span1(std::span<T> s)
      : p_(s.data()), n_(static_cast<long long>(s.size())) {}  // NOLINT(google-explicit-constructor)
  Span1(T* p, long long n) : p_(p), n_(n) {}
  // A read-only view of a writable one.
  template <class U>
  requires std::is_same_v<const U, T> Span1(Span1<U> o)
      : p_(o.data()), n_(o.size()) {}  // NOLINT(google-explicit-constructor)
  // Elements first .. first + n - 1 (1-based) of a block.
  static Span1 of(Block<std::remove_const_t<T>>& b, long long first, long long n) {
    return Span1(b.window(first, n));
  }

  T& operator()(long long i) const {
    TNET_BOUNDS(i >= 1 && i <= n_);
    return p_[i - 1];
  }
  long long size() const { return n_; }
  T* data() const { return p_; }
  std::span<T> span() const { return {p_, static_cast<std::size_t>(n_)}; }

 private:
  T* p_ = nullptr;
  long long n_ = 0;
};

}  // namespace tnet
