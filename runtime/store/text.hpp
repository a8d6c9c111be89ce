// Fixed-length, blank-padded text: the one helper set for names, labels and
// settings. Owned text is FStr<N>; views into a block or into GLOC are
// TextRef. Comparisons treat the shorter operand as padded with blanks.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/block.hpp"

namespace tnet {
namespace text {

// Text without its trailing blanks (only the space character counts).
inline std::string_view rtrim(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return s.substr(0, n);
}

inline bool is_blank(std::string_view s) { return rtrim(s).empty(); }

// Order by character code, the shorter operand padded with blanks.
inline int compare(std::string_view a, std::string_view b) {
  const std::size_t n = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char ca = i < a.size() ? static_cast<unsigned char>(a[i]) : ' ';
    const unsigned char cb = i < b.size() ? static_cast<unsigned char>(b[i]) : ' ';
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return 0;
}

inline bool equal(std::string_view a, std::string_view b) { return compare(a, b) == 0; }

// Assign with blank padding or cut at the destination's length.
inline void assign(std::span<char> dst, std::string_view src) {
  const std::size_t n = std::min(dst.size(), src.size());
  std::copy_n(src.data(), n, dst.data());
  std::fill(dst.begin() + static_cast<std::ptrdiff_t>(n), dst.end(), ' ');
}

inline void blank(std::span<char> dst) { std::fill(dst.begin(), dst.end(), ' '); }

// Text padded with blanks or cut to exactly n characters.
inline std::string padded(std::string_view s, std::size_t n) {
  std::string r(n, ' ');
  std::copy_n(s.data(), std::min(n, s.size()), r.data());
  return r;
}

}  // namespace text

// A mutable view of fixed-length text inside a block (a name, a label, a
// character control constant). Assignment pads or cuts; the view never
// changes length.
class TextRef {
 public:
  TextRef(char* p, std::size_t n) : p_(p), n_(n) {}
  TextRef(std::span<char> s) : p_(s.data()), n_(s.size()) {}  // NOLINT(google-explicit-constructor)

  std::size_t size() const { return n_; }
  char* data() const { return p_; }
  std::string_view view() const { return {p_, n_}; }
  std::string_view trim() const { return text::rtrim(view()); }
  std::string str() const { return std::string(view()); }
  std::span<char> span() const { return {p_, n_}; }
  operator std::string_view() const { return view(); }  // NOLINT(google-explicit-constructor)
  char& operator[](std::size_t i) const { return p_[i]; }

  TextRef& operator=(std::string_view s) {
    text::assign(span(), s);
    return *this;
  }
  TextRef& operator=(const TextRef& o) {  // copies the text, not the view
    if (this != &o) text::assign(span(), o.view());
    return *this;
  }
  TextRef(const TextRef&) = default;

  bool blank() const { return text::is_blank(view()); }
  friend bool operator==(const TextRef& a, std::string_view b) { return text::equal(a.view(), b); }

 private:
  char* p_;
  std::size_t n_;
};

// Owned fixed-length text of N characters, blank-padded. Exactly N bytes, so
// a block of FStr<N> is one contiguous N x count character array.
template <std::size_t N>
struct FStr {
  std::array<char, N> c;

  FStr() { c.fill(' '); }
  FStr(std::string_view s) { text::assign(c, s); }    // NOLINT(google-explicit-constructor)
  FStr(const char* s) : FStr(std::string_view(s)) {}  // NOLINT(google-explicit-constructor)
  FStr& operator=(std::string_view s) {
    text::assign(c, s);
    return *this;
  }
  FStr& operator=(const char* s) { return *this = std::string_view(s); }

  static constexpr std::size_t size() { return N; }
  char* data() { return c.data(); }
  const char* data() const { return c.data(); }
  std::string_view view() const { return {c.data(), N}; }
  std::string_view trim() const { return text::rtrim(view()); }
  std::string str() const { return std::string(view()); }
  std::span<char> span() { return c; }
  TextRef ref() { return TextRef(c.data(), N); }
  operator std::string_view() const { return view(); }  // NOLINT(google-explicit-constructor)
  char& operator[](std::size_t i) { return c[i]; }
  char operator[](std::size_t i) const { return c[i]; }
  bool blank() const { return text::is_blank(view()); }

  friend bool operator==(const FStr& a, std::string_view b) { return text::equal(a.view(), b); }
};

// A list of fixed-length texts viewed in place: count elements of one length
// laid end to end (a block of names, a window of one, a single name).
// Element i (1-based) is a TextRef into the list.
class TextList {
 public:
  TextList(char* p, std::size_t length, long long count) : p_(p), len_(length), n_(count) {}
  template <std::size_t N>
  TextList(std::span<FStr<N>> s)  // NOLINT(google-explicit-constructor)
      : p_(reinterpret_cast<char*>(s.data())), len_(N), n_(static_cast<long long>(s.size())) {
    static_assert(sizeof(FStr<N>) == N);
  }
  template <std::size_t N>
  TextList(Block<FStr<N>>& b) : TextList(b.all()) {}  // NOLINT(google-explicit-constructor)
  template <std::size_t N>
  TextList(std::vector<FStr<N>>& v)
      : TextList(std::span<FStr<N>>(v)) {}  // NOLINT(google-explicit-constructor)
  template <std::size_t N>
  TextList(FStr<N>& one) : p_(one.data()), len_(N), n_(1) {}          // NOLINT(google-explicit-constructor)
  TextList(TextRef one) : p_(one.data()), len_(one.size()), n_(1) {}  // NOLINT(google-explicit-constructor)

  std::size_t length() const { return len_; }  // of one element
  long long size() const { return n_; }        // number of elements
  TextRef operator()(long long i) const {
    TNET_BOUNDS(i >= 1 && i <= n_);
    return TextRef(p_ + static_cast<std::size_t>(i - 1) * len_, len_);
  }
  // Elements first .. first + n - 1 (1-based).
  TextList window(long long first, long long n) const {
    TNET_BOUNDS(window_within(first, n, n_));
    return TextList(p_ + static_cast<std::size_t>(first - 1) * len_, len_, n);
  }

 private:
  char* p_;
  std::size_t len_;
  long long n_;
};

}  // namespace tnet
