// Edit descriptors: cells of integers, reals and texts, descriptors read at
// run time, and records built from them.
//
// Reals are converted with std::to_chars at the precision the field needs,
// which rounds the exact binary value correctly but sends exact halfway
// cases to the even digit. Such a case is found from the value's bits
// (tie_position); it is then converted with one digit more, which is exact
// and ends in 5, and rounded up by hand.
#include "diagnostics/edit.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

namespace tnet::edit {

namespace {

using Kind = Descriptor::Kind;

constexpr int kNoTie = std::numeric_limits<int>::min();

// Scratch space for digits: on the stack for the usual field widths.
class Scratch {
 public:
  explicit Scratch(std::size_t n) {
    if (n > sizeof local_) {
      heap_.resize(n);
      p_ = heap_.data();
    }
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  char* data() { return p_; }

 private:
  char local_[192];
  std::string heap_;
  char* p_ = local_;
};

// Writes a field left to right.
struct Out {
  char* p;
  void fill(char c, long long n) {
    if (n > 0) {
      std::memset(p, c, static_cast<std::size_t>(n));
      p += n;
    }
  }
  void put(char c) { *p++ = c; }
  void put(std::string_view s) {
    if (!s.empty()) {
      std::memcpy(p, s.data(), s.size());
      p += s.size();
    }
  }
};

void stars(char* dst, int w) { std::memset(dst, '*', static_cast<std::size_t>(w)); }

void right(char* dst, int w, std::string_view s) {
  Out o{dst};
  o.fill(' ', w - static_cast<long long>(s.size()));
  o.put(s);
}

// The decimal position q at which a (finite, above 0) lies exactly halfway
// between two multiples of 10^q, or kNoTie. With a = m * 2^e, m odd: for
// e < 0 the decimal expansion of a has -e decimals ending in 5, a tie at
// q = e + 1; for e >= 0, a is halfway between multiples of 10^q exactly when
// a = (2j + 1) * 5^q * 2^(q - 1), that is q = e + 1 and 5^q divides m.
int tie_position(double a) {
  const auto bits = std::bit_cast<std::uint64_t>(a);
  std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  int e = -1074;
  if (biased != 0) {
    m |= std::uint64_t{1} << 52;
    e = biased - 1075;
  }
  const int tz = std::countr_zero(m);
  m >>= tz;
  e += tz;
  if (e < 0) return e + 1;
  const int q = e + 1;
  if (q > 22) return kNoTie;  // 5^q would exceed any 53-bit m
  std::uint64_t p5 = 1;
  for (int i = 0; i < q; ++i) p5 *= 5;
  return m % p5 == 0 ? q : kNoTie;
}

// Adds one unit in the last place to the decimal digits [first, last) (a
// '.' among them is skipped). True when the carry runs out of the first
// digit (all were 9s, now 0s).
bool increment(char* first, char* last) {
  for (char* p = last; p != first;) {
    --p;
    if (*p == '.') continue;
    if (*p != '9') {
      ++*p;
      return false;
    }
    *p = '0';
  }
  return true;
}

// a (finite, above 0) rounded to n >= 1 significant digits: the n digits are
// left at buf[0..n) (buf holds n + 9 characters) and the decimal exponent of
// the first one is returned: a ~ d1.d2d3... * 10^X.
int round_sig(double a, int n, char* buf) {
  const auto convert = [&](int digits) {
    const auto r = std::to_chars(buf, buf + n + 9, a, std::chars_format::scientific, digits - 1);
    const char* ep = std::find(buf, r.ptr, 'e');
    int x10 = 0;
    std::from_chars(ep + (ep[1] == '+' ? 2 : 1), r.ptr, x10);
    if (digits > 1) std::memmove(buf + 1, buf + 2, static_cast<std::size_t>(digits - 1));
    return x10;
  };
  int x10 = convert(n);
  // Halfway: one digit more is exact and ends in 5; drop it and round up.
  // (A carry, 9.99 -> 1.00e+1, raises X so that this test fails; the carried
  // result is then already the one away from zero.)
  if (tie_position(a) == x10 - (n - 1)) {
    convert(n + 1);
    if (increment(buf, buf + n)) {
      buf[0] = '1';
      ++x10;
    }
  }
  return x10;
}

// a (finite, at least 0) rounded to dec >= 0 decimals: "iii.fff" or "iii",
// written within buf (cap + 2 characters). An empty view when it needs more
// than cap characters.
std::string_view round_fixed(double a, int dec, char* buf, std::size_t cap) {
  const bool tie = a != 0 && tie_position(a) == -dec;
  char* first = buf + 1;  // room for a carry into a new leading digit
  const auto r = std::to_chars(first, first + cap + 1, a, std::chars_format::fixed, tie ? dec + 1 : dec);
  if (r.ec != std::errc{}) return {};
  char* last = r.ptr;
  if (tie) {
    // One decimal more is exact and ends in 5: drop it and round up.
    --last;
    if (dec == 0) --last;  // the point
    if (increment(first, last)) *--first = '1';
  }
  if (static_cast<std::size_t>(last - first) > cap) return {};
  return std::string_view(first, static_cast<std::size_t>(last - first));
}

// NaN and infinities in every real form.
void special(char* dst, int w, double v) {
  if (std::isnan(v)) {
    if (w >= 3) return right(dst, w, "NaN");
  } else if (std::signbit(v)) {
    if (w >= 9) return right(dst, w, "-Infinity");
    if (w >= 4) return right(dst, w, "-Inf");
  } else {
    if (w >= 8) return right(dst, w, "Infinity");
    if (w >= 3) return right(dst, w, "Inf");
  }
  stars(dst, w);
}

// Fixed form: the integer digits ip (empty below 1) and the fraction: d
// digits, the last fp.size() of them fp, zeros before. False (and asterisks)
// when it does not fit.
bool lay_fixed(char* dst, int w, bool neg, std::string_view ip, std::string_view fp, int d) {
  long long len = (neg ? 1 : 0) + static_cast<long long>(ip.size()) + 1 + d;
  const bool zero = ip.empty() && (d == 0 || len + 1 <= w);
  if (zero) ++len;
  if (len > w) {
    stars(dst, w);
    return false;
  }
  Out o{dst};
  o.fill(' ', w - len);
  if (neg) o.put('-');
  if (zero) o.put('0');
  o.put(ip);
  o.put('.');
  o.fill('0', d - static_cast<long long>(fp.size()));
  o.put(fp);
  return true;
}

// Fw.d with scale factor k: the value times 10^k.
void write_F(char* dst, int w, int d, int k, double v) {
  const bool neg = std::signbit(v);
  const double a = std::fabs(v);
  const long long dec = static_cast<long long>(d) + k;
  if (d < 0 || dec < 0 || static_cast<long long>(d) + 1 > w) return stars(dst, w);
  if (a == 0) {
    lay_fixed(dst, w, neg, {}, {}, d);
    return;
  }
  const std::size_t cap = static_cast<std::size_t>(w) + static_cast<std::size_t>(k < 0 ? -k : k) + 4;
  Scratch s(cap + 2);
  const std::string_view t = round_fixed(a, static_cast<int>(dec), s.data(), cap);
  if (t.empty()) return stars(dst, w);  // too many integer digits
  // All digits, the value being digits * 10^-d after scaling.
  std::string_view all = t;
  if (dec > 0) {
    char* p = s.data() + (t.data() - s.data());
    const std::size_t dot = t.size() - static_cast<std::size_t>(dec) - 1;
    std::memmove(p + dot, p + dot + 1, static_cast<std::size_t>(dec));
    all = std::string_view(p, t.size() - 1);
  }
  const std::size_t nf = std::min(all.size(), static_cast<std::size_t>(d));
  std::string_view ip = all.substr(0, all.size() - nf);
  const std::string_view fp = all.substr(all.size() - nf);
  while (!ip.empty() && ip.front() == '0') ip.remove_prefix(1);
  lay_fixed(dst, w, neg, ip, fp, d);
}

// The exponent field: |x| <= 99 as letter, sign and two digits, up to 999
// as sign and three digits; with Ee, letter, sign and e digits. Returns its
// length, 0 when the exponent does not fit.
int exponent_text(int x, int e, char letter, char* out) {
  const int ax = x < 0 ? -x : x;
  char dig[12];
  const auto r = std::to_chars(dig, dig + sizeof dig, ax);
  const int nd = static_cast<int>(r.ptr - dig);
  int n = 0;
  int width = 0;
  if (e > 0) {
    if (nd > e) return 0;
    width = e;
    out[n++] = letter;
  } else if (ax <= 99) {
    width = 2;
    out[n++] = letter;
  } else if (ax <= 999) {
    width = 3;
  } else {
    return 0;
  }
  out[n++] = x < 0 ? '-' : '+';
  for (int i = nd; i < width; ++i) out[n++] = '0';
  std::memcpy(out + n, dig, static_cast<std::size_t>(nd));
  return n + nd;
}

// Layout of the exponent forms with scale factor k (valid: -d < k < d + 2):
// k digits before the point when k > 0, else an optional zero and -k zeros
// after it; sig significant digits in all.
struct ExpShape {
  int before, zeros, sig;
};
ExpShape exp_shape(int d, int k) {
  if (k > 0) return {k, 0, d + 1};
  return {0, -k, d + k};
}

// The exponent form of the digits dig (shape sig of them; all zeros for a
// zero value) with the exponent x10.
void lay_exp(char* dst, int w, bool neg, const ExpShape& sh, const char* dig, int x10, int e, char letter) {
  char ex[16];
  const int nex = exponent_text(x10, e, letter, ex);
  if (nex == 0) return stars(dst, w);
  long long len = (neg ? 1 : 0) + sh.before + 1 + sh.zeros + (sh.sig - sh.before) + nex;
  const bool zero = sh.before == 0 && len + 1 <= w;
  if (zero) ++len;
  if (len > w) return stars(dst, w);
  Out o{dst};
  o.fill(' ', w - len);
  if (neg) o.put('-');
  if (zero) o.put('0');
  o.put(std::string_view(dig, static_cast<std::size_t>(sh.before)));
  o.put('.');
  o.fill('0', sh.zeros);
  o.put(std::string_view(dig + sh.before, static_cast<std::size_t>(sh.sig - sh.before)));
  o.put(std::string_view(ex, static_cast<std::size_t>(nex)));
}

bool exp_valid(int d, int e, int k) { return d >= 0 && e >= 0 && e <= 9 && k > -d && k < d + 2; }

// kPEw.d (also D, and ES with es set): value = mantissa * 10^exponent.
void write_E(char* dst, int w, int d, int e, int k, double v, char letter, bool es) {
  if (es) k = 1;
  if (!exp_valid(d, e, k)) return stars(dst, w);
  const ExpShape sh = exp_shape(d, k);
  if (sh.sig + 4 > w) return stars(dst, w);
  const double a = std::fabs(v);
  Scratch s(static_cast<std::size_t>(sh.sig) + 9);
  int x10 = 0;
  if (a == 0) {
    std::memset(s.data(), '0', static_cast<std::size_t>(sh.sig));
  } else {
    x10 = round_sig(a, sh.sig, s.data()) + 1 - k;
  }
  lay_exp(dst, w, std::signbit(v), sh, s.data(), x10, e, letter);
}

// Gw.d (Gw.dEe): the fixed form, followed by blanks where the exponent
// would stand, when the value rounded to d significant digits lies in
// [0.1, 10^d), or is zero; the exponent form otherwise.
void write_G(char* dst, int w, int d, int e, int k, double v) {
  if (d < 1 || e < 0 || e > 9) return stars(dst, w);
  const int n = e > 0 ? e + 2 : 4;
  const bool neg = std::signbit(v);
  const double a = std::fabs(v);
  const auto fixed = [&](std::string_view ip, std::string_view fp, int dec) {
    if (w - n < 1 || !lay_fixed(dst, w - n, neg, ip, fp, dec)) return stars(dst, w);
    std::memset(dst + w - n, ' ', static_cast<std::size_t>(n));
  };
  if (a == 0) return fixed({}, {}, d - 1);
  Scratch s(static_cast<std::size_t>(d) + 9);
  char* dig = s.data();
  const int x10 = round_sig(a, d, dig);
  const int places = x10 + 1;  // integer digits of the rounded value
  if (places >= 0 && places <= d) {
    const std::string_view all(dig, static_cast<std::size_t>(d));
    return fixed(all.substr(0, static_cast<std::size_t>(places)),
                 all.substr(static_cast<std::size_t>(places)), d - places);
  }
  if (k != 0) return write_E(dst, w, d, e, k, v, 'E', false);
  lay_exp(dst, w, neg, exp_shape(d, 0), dig, places, e, 'E');
}

// Iw.m of the magnitude digits.
void lay_int(char* dst, int w, int m, bool neg, std::string_view digits) {
  if (m == 0 && digits == "0") digits = {};
  const long long nd = std::max<long long>(static_cast<long long>(digits.size()), m);
  const long long len = (neg ? 1 : 0) + nd;
  if (len > w || m > w) return stars(dst, w);
  Out o{dst};
  o.fill(' ', w - len);
  if (neg) o.put('-');
  o.fill('0', nd - static_cast<long long>(digits.size()));
  o.put(digits);
}

void write_int(char* dst, int w, int m, long long v) {
  char buf[24];
  const unsigned long long mag =
      v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  const auto r = std::to_chars(buf, buf + sizeof buf, mag);
  lay_int(dst, w, m, v < 0, std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

// A real under I: its value truncated toward zero.
void write_int(char* dst, int w, int m, double v) {
  if (!std::isfinite(v)) return special(dst, w, v);
  const double t = std::trunc(std::fabs(v));
  const std::size_t cap = static_cast<std::size_t>(w) + 2;
  Scratch s(cap);
  const auto r = std::to_chars(s.data(), s.data() + cap, t, std::chars_format::fixed, 0);
  if (r.ec != std::errc{}) return stars(dst, w);
  lay_int(dst, w, m, v < 0 && t != 0, std::string_view(s.data(), static_cast<std::size_t>(r.ptr - s.data())));
}

// Numbers no field can hold; they also keep the arithmetic below in range.
bool impossible(const Descriptor& f) {
  constexpr int kMaxScale = 1000000;
  return f.d < 0 || f.d > f.w || f.e < 0 || f.e > 9 || f.k < -kMaxScale || f.k > kMaxScale;
}

void write_real(char* dst, const Descriptor& f, double v) {
  if (impossible(f)) return stars(dst, f.w);
  if (f.kind == Kind::I) return write_int(dst, f.w, f.d, v);
  if (!std::isfinite(v)) return special(dst, f.w, v);
  switch (f.kind) {
    case Kind::F:
      return write_F(dst, f.w, f.d, f.k, v);
    case Kind::E:
      return write_E(dst, f.w, f.d, f.e, f.k, v, 'E', false);
    case Kind::D:
      return write_E(dst, f.w, f.d, f.e, f.k, v, 'D', false);
    case Kind::ES:
      return write_E(dst, f.w, f.d, f.e, f.k, v, 'E', true);
    default:
      return write_G(dst, f.w, f.d, f.e, f.k, v);
  }
}

void write_any(char* dst, const Descriptor& f, long long v) {
  if (impossible(f)) return stars(dst, f.w);
  if (f.kind == Kind::I) return write_int(dst, f.w, f.d, v);
  write_real(dst, f, static_cast<double>(v));
}

template <class T>
std::string cell(const Descriptor& f, T v) {
  if (f.w < 1) return {};
  std::string s(static_cast<std::size_t>(f.w), ' ');
  if constexpr (std::is_same_v<T, double>) {
    write_real(s.data(), f, v);
  } else {
    write_any(s.data(), f, v);
  }
  return s;
}

Descriptor make(Kind kind, int w, int d, int k = 0) {
  Descriptor f;
  f.kind = kind;
  f.w = w;
  f.d = d;
  f.k = k;
  return f;
}

// Descriptor text reader, over the text with its blanks removed.
class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}
  bool done() const { return i_ == s_.size(); }
  bool eat(char c) {
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  bool eat(std::string_view t) {
    if (s_.substr(i_, t.size()) == t) {
      i_ += t.size();
      return true;
    }
    return false;
  }
  // An unsigned number of at most 4 digits.
  bool number(int& n) {
    std::size_t j = i_;
    n = 0;
    while (j < s_.size() && j - i_ < 5 && s_[j] >= '0' && s_[j] <= '9') n = n * 10 + (s_[j++] - '0');
    if (j == i_ || j - i_ > 4) return false;
    i_ = j;
    return true;
  }
  std::size_t pos() const { return i_; }
  void seek(std::size_t i) { i_ = i; }

 private:
  std::string_view s_;
  std::size_t i_ = 0;
};

}  // namespace

std::optional<Descriptor> parse_descriptor(std::string_view text) {
  char buf[48];
  std::size_t n = 0;
  for (const char c : text) {
    if (c == ' ' || c == '\t') continue;
    if (n == sizeof buf) return std::nullopt;
    buf[n++] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  std::string_view s(buf, n);
  if (s.size() >= 2 && s.front() == '(' && s.back() == ')') s = s.substr(1, s.size() - 2);
  if (s == "*") return make(Kind::G, 12, 6);

  Reader r(s);
  Descriptor f;
  f.k = 0;
  // Scale factor: [sign] digits P [,]
  {
    const std::size_t start = r.pos();
    const bool minus = r.eat('-');
    if (!minus) r.eat('+');
    int k = 0;
    if (r.number(k) && r.eat('P')) {
      f.k = minus ? -k : k;
      r.eat(',');
    } else {
      r.seek(start);
    }
  }
  if (r.eat("ES")) {
    f.kind = Kind::ES;
  } else if (r.eat('I')) {
    f.kind = Kind::I;
  } else if (r.eat('F')) {
    f.kind = Kind::F;
  } else if (r.eat('E')) {
    f.kind = Kind::E;
  } else if (r.eat('D')) {
    f.kind = Kind::D;
  } else if (r.eat('G')) {
    f.kind = Kind::G;
  } else {
    return std::nullopt;
  }
  if (!r.number(f.w) || f.w < 1) return std::nullopt;
  if (f.kind == Kind::I) {
    f.d = 1;
    if (r.eat('.') && (!r.number(f.d) || f.d > f.w)) return std::nullopt;
    return r.done() ? std::optional<Descriptor>(f) : std::nullopt;
  }
  if (!r.eat('.') || !r.number(f.d)) return std::nullopt;
  f.e = 0;
  if (f.kind != Kind::F && f.kind != Kind::D && r.eat('E')) {
    if (!r.number(f.e) || f.e < 1 || f.e > 9) return std::nullopt;
  }
  if (!r.done()) return std::nullopt;
  switch (f.kind) {
    case Kind::F:
      if (f.d + f.k < 0) return std::nullopt;
      break;
    case Kind::ES:
      break;
    case Kind::G:
      if (f.d < 1) return std::nullopt;
      [[fallthrough]];
    default:  // E, D and the exponent form of G
      if (f.k <= -f.d || f.k >= f.d + 2) return std::nullopt;
      break;
  }
  return f;
}

std::string format(const Descriptor& f, double v) { return cell(f, v); }
std::string format(const Descriptor& f, long long v) { return cell(f, v); }
std::string format(const Descriptor& f, int v) { return cell(f, static_cast<long long>(v)); }

std::string I(int w, long long v) { return cell(make(Kind::I, w, 1), v); }
std::string I(int w, int m, long long v) { return cell(make(Kind::I, w, m), v); }
std::string F(int w, int d, double v) { return cell(make(Kind::F, w, d), v); }
std::string E(int w, int d, double v) { return cell(make(Kind::E, w, d), v); }
std::string PE(int w, int d, double v) { return cell(make(Kind::E, w, d, 1), v); }
std::string G(int w, int d, double v) { return cell(make(Kind::G, w, d), v); }

std::string A(int w, std::string_view s) {
  if (w < 1) return {};
  const auto n = static_cast<std::size_t>(w);
  if (s.size() >= n) return std::string(s.substr(0, n));
  std::string r(n - s.size(), ' ');
  r += s;
  return r;
}

// Records.

char* Record::slot(std::size_t w) {
  if (cur_.size() < pos_ + w) cur_.resize(pos_ + w, ' ');
  char* p = cur_.data() + pos_;
  pos_ += w;
  return p;
}

void Record::put_text(std::string_view s) {
  if (!s.empty()) std::memcpy(slot(s.size()), s.data(), s.size());
}

Record& Record::I(int w, long long v) { return put(make(Kind::I, w, 1), v); }
Record& Record::I(int w, int m, long long v) { return put(make(Kind::I, w, m), v); }
Record& Record::F(int w, int d, double v) { return put(make(Kind::F, w, d), v); }
Record& Record::E(int w, int d, double v) { return put(make(Kind::E, w, d), v); }
Record& Record::PE(int w, int d, double v) { return put(make(Kind::E, w, d, 1), v); }
Record& Record::G(int w, int d, double v) { return put(make(Kind::G, w, d), v); }

Record& Record::put(const Descriptor& f, double v) {
  if (f.w >= 1) write_real(slot(static_cast<std::size_t>(f.w)), f, v);
  return *this;
}

Record& Record::put(const Descriptor& f, long long v) {
  if (f.w >= 1) write_any(slot(static_cast<std::size_t>(f.w)), f, v);
  return *this;
}

Record& Record::put(const std::optional<Descriptor>& f, double v) {
  if (f) return put(*f, v);
  ok_ = false;
  return *this;
}

Record& Record::put(const std::optional<Descriptor>& f, long long v) {
  if (f) return put(*f, v);
  ok_ = false;
  return *this;
}

Record& Record::A(std::string_view s) {
  put_text(s);
  return *this;
}

Record& Record::A(int w, std::string_view s) {
  if (w < 1) return *this;
  const auto n = static_cast<std::size_t>(w);
  char* p = slot(n);
  if (s.size() >= n) {
    std::memcpy(p, s.data(), n);
  } else {
    std::memset(p, ' ', n - s.size());
    if (!s.empty()) std::memcpy(p + (n - s.size()), s.data(), s.size());
  }
  return *this;
}

Record& Record::X(int n) {
  if (n > 0) pos_ += static_cast<std::size_t>(n);
  return *this;
}

Record& Record::TL(int n) {
  if (n > 0) pos_ -= std::min(pos_, static_cast<std::size_t>(n));
  return *this;
}

Record& Record::T(int c) {
  pos_ = c > 1 ? static_cast<std::size_t>(c - 1) : 0;
  return *this;
}

Record& Record::slash() {
  done_.push_back(std::move(cur_));
  cur_.clear();
  pos_ = 0;
  return *this;
}

std::vector<std::string> Record::records() const {
  auto r = done_;
  r.push_back(cur_);
  return r;
}

}  // namespace tnet::edit
