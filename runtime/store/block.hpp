// 1-based blocks of the model store. A block is allocated once from the
// model's counts (a count of 0 still gives one element) and never resized.
#pragma once

#include <cassert>
#include <cstddef>
#include <span>
#include <vector>

#ifndef TNET_CHECK_BOUNDS
#define TNET_CHECK_BOUNDS 0
#endif

namespace tnet {

#if TNET_CHECK_BOUNDS
#define TNET_BOUNDS(cond) assert(cond)
#else
#define TNET_BOUNDS(cond) ((void)0)
#endif

template <class T>
class Block {
 public:
  void allocate(long long n, const T& fill = T{}) {
    v_.assign(static_cast<std::size_t>(n < 1 ? 1 : n), fill);
  }
  // Element i, 1-based.
  T& operator()(long long i) {
    TNET_BOUNDS(i >= 1 && i <= size());
    return v_[static_cast<std::size_t>(i - 1)];
  }
  const T& operator()(long long i) const {
    TNET_BOUNDS(i >= 1 && i <= size());
    return v_[static_cast<std::size_t>(i - 1)];
  }
  long long size() const { return static_cast<long long>(v_.size()); }
  T* data() { return v_.data(); }
  const T* data() const { return v_.data(); }
  // Elements first .. first + n - 1 (1-based) as a span.
  std::span<T> window(long long first, long long n) {
    TNET_BOUNDS(first >= 1 && n >= 0 && first - 1 + n <= size());
    return {v_.data() + (first - 1), static_cast<std::size_t>(n)};
  }
  std::span<T> all() { return {v_.data(), v_.size()}; }
  std::span<const T> all() const { return {v_.data(), v_.size()}; }
  void fill(const T& x) { std::fill(v_.begin(), v_.end(), x); }

 private:
  std::vector<T> v_;
};

// A block whose mutable accesses are counted: element access, data(),
// all(), window(), fill(), allocate() and block() (the plain block, for a
// routine that takes one to write) each move writes() on, whether or not the
// caller then writes. Const access (and the conversion to a const Block)
// never moves it, so readers that hold values copied from the block know
// from writes() when to copy again. A span or pointer from a mutable access
// counts once, when taken: take it where the writes are.
template <class T>
class CountedBlock {
 public:
  void allocate(long long n, const T& fill = T{}) {
    ++writes_;
    b_.allocate(n, fill);
  }
  T& operator()(long long i) {
    ++writes_;
    return b_(i);
  }
  const T& operator()(long long i) const { return b_(i); }
  long long size() const { return b_.size(); }
  T* data() {
    ++writes_;
    return b_.data();
  }
  const T* data() const { return b_.data(); }
  std::span<T> window(long long first, long long n) {
    ++writes_;
    return b_.window(first, n);
  }
  std::span<T> all() {
    ++writes_;
    return b_.all();
  }
  std::span<const T> all() const { return b_.all(); }
  void fill(const T& x) {
    ++writes_;
    b_.fill(x);
  }
  Block<T>& block() {
    ++writes_;
    return b_;
  }
  const Block<T>& block() const { return b_; }
  operator const Block<T>&() const { return b_; }  // NOLINT(google-explicit-constructor): read-only use

  unsigned long long writes() const { return writes_; }

 private:
  Block<T> b_;
  unsigned long long writes_ = 0;
};

// Two-index block stored column by column: element (i, j) with 1-based i in
// 1..rows.
template <class T>
class Block2 {
 public:
  void allocate(long long rows, long long cols, const T& fill = T{}) {
    rows_ = rows < 1 ? 1 : rows;
    cols_ = cols < 1 ? 1 : cols;
    v_.assign(static_cast<std::size_t>(rows_ * cols_), fill);
  }
  T& operator()(long long i, long long j) {
    TNET_BOUNDS(i >= 1 && i <= rows_ && j >= 1 && j <= cols_);
    return v_[static_cast<std::size_t>((j - 1) * rows_ + (i - 1))];
  }
  const T& operator()(long long i, long long j) const {
    TNET_BOUNDS(i >= 1 && i <= rows_ && j >= 1 && j <= cols_);
    return v_[static_cast<std::size_t>((j - 1) * rows_ + (i - 1))];
  }
  // Linear 1-based access in storage order.
  T& operator()(long long k) {
    TNET_BOUNDS(k >= 1 && k <= size());
    return v_[static_cast<std::size_t>(k - 1)];
  }
  long long rows() const { return rows_; }
  long long cols() const { return cols_; }
  long long size() const { return static_cast<long long>(v_.size()); }
  T* data() { return v_.data(); }
  const T* data() const { return v_.data(); }
  std::span<T> all() { return {v_.data(), v_.size()}; }
  void fill(const T& x) { std::fill(v_.begin(), v_.end(), x); }

 private:
  long long rows_ = 1, cols_ = 1;
  std::vector<T> v_;
};

}  // namespace tnet
