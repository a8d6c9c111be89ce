// 1-based blocks of the model store. A block is allocated once from the
// model's counts (a count of 0 still gives one element) and never resized.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <new>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#ifndef TNET_CHECK_BOUNDS
#define TNET_CHECK_BOUNDS 0
#endif

namespace tnet {

namespace detail {
// Reports a failed bounds check of the runtime's own code (condition, file
// and line on standard error) and aborts, in every build that checks.
[[noreturn]] void bounds_failed(const char* condition, const char* file, int line);
}  // namespace detail

#if TNET_CHECK_BOUNDS
#define TNET_BOUNDS(cond) \
  ((cond) ? static_cast<void>(0) : ::tnet::detail::bounds_failed(#cond, __FILE__, __LINE__))
#else
#define TNET_BOUNDS(cond) ((void)0)
#endif

// Whether elements first .. first + n - 1 (1-based) lie within 1 .. size
// (none do when size < 0). No sum of an index and a count is formed: it
// could wrap.
constexpr bool window_within(long long first, long long n, long long size) {
  return first >= 1 && n >= 0 && first - 1 <= size && n <= size - (first - 1);
}

// An index outside 1 .. size that a window first .. first + n - 1 beyond
// those bounds names, for a message: its first index when below 1; for a
// negative count its last index, or 0 where that falls within; else its
// last index where that is a long long, or the first index past the end.
constexpr long long window_outside(long long first, long long n, long long size) {
  if (first < 1) return first;
  if (n < 0) return std::min(first - 1 + n, 0LL);
  if (n <= std::numeric_limits<long long>::max() - (first - 1)) return first - 1 + n;
  return std::max(first, size + 1);
}

// The allocator of blocks of numbers: memory comes zeroed from calloc, and
// an element made without a value is left as it is (zero). A large block
// then maps pages that the system zeroes when they are first touched, so a
// block of which a run uses a small part, such as the work space, costs
// nothing for the rest.
template <class T>
struct ZeroedAllocator {
  using value_type = T;
  ZeroedAllocator() = default;
  template <class U>
  explicit ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (void* p = std::calloc(n, sizeof(T))) return static_cast<T*>(p);
    throw std::bad_alloc();
  }
  void deallocate(T* p, std::size_t) noexcept { std::free(p); }
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;  // default-initialised: the zero stays
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <class U>
  bool operator==(const ZeroedAllocator<U>&) const noexcept {
    return true;
  }
};

template <class T>
class Block {
  static constexpr bool kNumbers = std::is_arithmetic_v<T>;
  using Storage = std::vector<T, std::conditional_t<kNumbers, ZeroedAllocator<T>, std::allocator<T>>>;

 public:
  // n elements (at least 1), all `fill`. A block of numbers filled with zero
  // is fresh zeroed memory, written by nobody.
  void allocate(long long n, const T& fill = T{}) {
    const auto count = static_cast<std::size_t>(n < 1 ? 1 : n);
    if constexpr (kNumbers) {
      if (is_zero(fill)) {
        v_ = Storage(count);
        return;
      }
    }
    v_.assign(count, fill);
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
    TNET_BOUNDS(window_within(first, n, size()));
    return {v_.data() + (first - 1), static_cast<std::size_t>(n)};
  }
  std::span<T> all() { return {v_.data(), v_.size()}; }
  std::span<const T> all() const { return {v_.data(), v_.size()}; }
  void fill(const T& x) { std::fill(v_.begin(), v_.end(), x); }

 private:
  // All bits zero (not -0.0).
  static bool is_zero(const T& x) {
    if constexpr (std::is_floating_point_v<T>) return x == T{} && !std::signbit(x);
    return x == T{};
  }

  Storage v_;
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
  CountedBlock() = default;
  ~CountedBlock() = default;
  CountedBlock(const CountedBlock&) = default;
  CountedBlock(CountedBlock&&) noexcept = default;
  // An assigned block counts past both its own writes and those of the
  // block it takes its values from: a store brought back from a copy never
  // shows a count a reader saw with other values.
  CountedBlock& operator=(const CountedBlock& other) {
    if (this != &other) {
      b_ = other.b_;
      writes_ = std::max(writes_, other.writes_) + 1;
    }
    return *this;
  }
  CountedBlock& operator=(CountedBlock&& other) noexcept {
    if (this != &other) {
      b_ = std::move(other.b_);
      writes_ = std::max(writes_, other.writes_) + 1;
    }
    return *this;
  }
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
