// The stack machine of the value expressions, one template for the real
// (double) and the integer (32-bit) evaluator. Value stack v and code stack
// c, 1-based, s entries in use; the code beside a value is the operator
// waiting after it: 1 "+", 2 "-", 4 "*", 5 "/", 8 "**", 3 a value just
// closed by ")", and -c an operator c followed by "(" (a barrier that
// reductions do not cross until the matching ")").
#pragma once

#include <climits>
#include <cmath>
#include <span>
#include <string_view>

#include "diagnostics/guard.hpp"

namespace tnet::expr {

inline constexpr int kCapacity = 20;

// Operator codes of the input characters, by their place in "+-)*/(".
inline constexpr std::string_view kOperators = "+-)*/(";
inline constexpr int kPlus = 1, kMinus = 2, kClose = 3, kTimes = 4, kDivide = 5, kOpen = 6, kPower = 8;

// Step errors.
inline constexpr int kLeftOver = 1;         // an operator left over in a reduction
inline constexpr int kValueBeforeOpen = 2;  // a value directly before "("
inline constexpr int kNoValueBefore = 3;    // an operator with no value before it
inline constexpr int kArithmetic = 4;       // a result that is not finite or beyond 32 bits
inline constexpr int kStackFull = 5;        // more than kCapacity entries
// A scan error: a ")" without its "(" before it, or a "(" still open at the
// end of the text (the step itself would take both silently).
inline constexpr int kUnbalanced = 6;
// A scan error: a ")" that closes a "(" with nothing but blanks between
// them (the step would read the pair as the value 0).
inline constexpr int kEmptyGroup = 7;

template <class T>
struct Arithmetic;

// Doubles: any result that is not finite stops the evaluation.
template <>
struct Arithmetic<double> {
  static constexpr std::string_view kReduceRoutine = "SDLMD2";
  static bool combine(int code, double a, double b, double& out) {
    switch (code) {
      case kPlus:
        out = a + b;
        break;
      case kMinus:
        out = a - b;
        break;
      case kTimes:
        out = a * b;
        break;
      default:
        out = a / b;
        break;
    }
    return std::isfinite(out);
  }
  static bool power(double a, double b, double& out) {
    out = std::pow(a, b);
    return std::isfinite(out);
  }
};

// 32-bit integers: division truncates towards zero; a result beyond the
// 32-bit range, a division by zero and 0 to a negative power fail.
template <>
struct Arithmetic<int> {
  static constexpr std::string_view kReduceRoutine = "SDELM2";
  static bool fits(long long x) { return x >= INT_MIN && x <= INT_MAX; }
  static bool combine(int code, int a, int b, int& out) {
    long long r = 0;
    switch (code) {
      case kPlus:
        r = static_cast<long long>(a) + b;
        break;
      case kMinus:
        r = static_cast<long long>(a) - b;
        break;
      case kTimes:
        r = static_cast<long long>(a) * b;
        break;
      default:
        if (b == 0) return false;
        r = static_cast<long long>(a) / b;
        break;
    }
    if (!fits(r)) return false;
    out = static_cast<int>(r);
    return true;
  }
  // The repeated product, computed by squaring. A square that no longer
  // fits in 32 bits but is still needed makes the result too large too.
  static bool power(int a, int b, int& out) {
    if (b < 0) {
      if (a == 0) return false;
      out = a == 1 ? 1 : a == -1 ? (b % 2 != 0 ? -1 : 1) : 0;
      return true;
    }
    long long result = 1, base = a;
    for (int e = b; e > 0;) {
      if ((e & 1) != 0) {
        result *= base;
        if (!fits(result)) return false;
      }
      e >>= 1;
      if (e > 0) {
        base *= base;
        if (!fits(base)) return false;
      }
    }
    out = static_cast<int>(result);
    return true;
  }
};

// The stacks as the machine sees them: element i of v and c, 1-based.
template <class T>
struct Stacks {
  std::span<T> v;
  std::span<int> c;
  int nmax;
  int& s;
  T& V(int i) const { return v[static_cast<std::size_t>(i - 1)]; }
  int& C(int i) const { return c[static_cast<std::size_t>(i - 1)]; }
  bool push(T x, int code) const {
    if (s >= nmax) return false;
    ++s;
    V(s) = x;
    C(s) = code;
    return true;
  }
};

// Reduces the groups above the nearest barrier for operator p; the "*" and
// "/" run on top of the last "+" or "-" is combined first, left to right.
template <class T>
int reduce(int r, int p, const Stacks<T>& k) {
  int& s = k.s;
  PassGuard guard(Arithmetic<T>::kReduceRoutine);
  while (s > 1 && k.C(s - 1) >= 0) {
    guard.pass();
    int a = s - 1;
    while (a > 1 && k.C(a - 1) > 2) --a;
    for (int i = a; i <= s - 1; ++i) {
      const int code = k.C(i);
      if (code != kPlus && code != kMinus && code != kTimes && code != kDivide) return kLeftOver;
      T out{};
      if (!Arithmetic<T>::combine(code, k.V(a), k.V(i + 1), out)) return kArithmetic;
      k.V(a) = out;
    }
    s = a;
    if (s > 1 && p == kClose && k.C(s - 1) < 0 && r <= 0) {
      k.C(s - 1) = -k.C(s - 1);
      return 0;
    }
  }
  return 0;
}

// One step for operator p; q = 1 when no value was pushed before it.
template <class T>
int step(int p, int q, int& r, const Stacks<T>& k) {
  int& s = k.s;
  // A waiting power is applied as soon as its right operand is complete.
  if (s > 1 && q == 0 && k.C(s - 1) == kPower) {
    T out{};
    if (!Arithmetic<T>::power(k.V(s - 1), k.V(s), out)) return kArithmetic;
    k.V(s - 1) = out;
    k.C(s - 1) = k.C(s);
    --s;
  }
  if (p == kPlus || p == kMinus || p == kClose) {
    if (p == kClose) --r;
    if (q == 1) {
      // A sign: a leading one acts on an implicit 0; "-" after an operator
      // multiplies the next operand by -1. After "/" the -1 divides too, so
      // that the run of products, reduced from the left, reads 8/-2 as
      // 8 / (-1) / 2 and not 8 / (-1) * 2.
      if (s == 0 && !k.push(T{0}, kPlus)) return kStackFull;
      if (k.C(s) == kClose) {
        if (p != kClose) k.C(s) = p;
      } else if (p == kMinus) {
        if (!k.push(T{-1}, k.C(s) == kDivide ? kDivide : kTimes)) return kStackFull;
      }
      return 0;
    }
    if (s == 0) return kNoValueBefore;  // a ")" before any value
    if (s > 1 && k.C(s - 1) > 0) {
      const int e = reduce(r, p, k);
      if (e != 0) return e;
    }
    if (s > 1 && k.C(s - 1) < 0 && p == kClose && r <= 0) k.C(s - 1) = -k.C(s - 1);
    k.C(s) = p;
    return 0;
  }
  if (p == kOpen) {
    if (q == 0) return kValueBeforeOpen;
    r = 1;
    if (s == 0 || k.C(s) <= 0) {
      if (!k.push(T{0}, -1)) return kStackFull;
    } else {
      k.C(s) = -k.C(s);
    }
    return 0;
  }
  // "*" or "/".
  if (s == 0) return kNoValueBefore;
  if (q == 0) {  // NOLINT(bugprone-branch-clone): the cases in the order of the operator table
    k.C(s) = p;
  } else if (p == kTimes && k.C(s) == kTimes) {
    k.C(s) = kPower;
  } else if (k.C(s) == kClose) {
    k.C(s) = p;
  } else {
    return kNoValueBefore;
  }
  return 0;
}

// How a scan ended.
enum class Outcome { Value, EndsWithOperator, Operand, StepError };

// Runs the machine over text (its length is the expression's). Operands go
// to read(operand text, value) which returns the reader's status. With
// exponent_signs, a "+" or "-" after "D", "E", "d" or "e" inside an operand
// belongs to it. On Outcome::Operand `status` is the reader's status, on
// Outcome::StepError the step error, kUnbalanced for parentheses that do
// not pair (a surplus ")" as soon as it is met, a missing one at the end),
// or kEmptyGroup for a pair with nothing inside. A ")" after an operator,
// as in (20-)*2, ends its group with that operator and is reported so; so
// is an empty pair after an operator with only ")" after it, as 2*() ends
// the text with that operator.
template <class T, class Read>
Outcome evaluate(std::string_view text, bool exponent_signs, Read read, T& value, int& status) {
  T v[kCapacity];
  int c[kCapacity];
  int s = 0, r = 0, q = 0;
  const Stacks<T> k{std::span<T>(v), std::span<int>(c), kCapacity, s};
  bool pending = false, last_was_operator = false;
  int depth = 0;  // "(" not yet closed
  T operand{};
  status = 0;
  const std::size_t n = text.size();
  auto is_operator = [](char ch) { return kOperators.find(ch) != std::string_view::npos; };
  auto is_exponent = [](char ch) { return ch == 'D' || ch == 'E' || ch == 'd' || ch == 'e'; };
  auto is_blank = [](char ch) { return ch == ' ' || ch == '\t'; };
  // True when the ")" at i closes a "(" with only blanks before it.
  auto closes_empty = [&](std::size_t i) {
    std::size_t j = i;
    while (j > 0 && is_blank(text[j - 1])) --j;
    return j > 0 && text[j - 1] == '(';
  };
  // True when the nearest character before the ")" at i that is not a
  // blank is an operator ("+", "-", "*", "/", the second "*" of "**"): the
  // group ends with it, whatever follows (the step would drop it).
  auto closes_after_operator = [&](std::size_t i) {
    std::size_t j = i;
    while (j > 0 && is_blank(text[j - 1])) --j;
    if (j == 0) return false;
    const char before = text[j - 1];
    return before == '+' || before == '-' || before == '*' || before == '/';
  };
  // True when nothing but ")" and blanks follows position i.
  auto only_closing_after = [&](std::size_t i) {
    for (std::size_t j = i + 1; j < n; ++j)
      if (text[j] != ')' && !is_blank(text[j])) return false;
    return true;
  };

  for (std::size_t i = 0; i <= n;) {
    const bool at_end = i == n;  // stands for the ")" that ends the expression
    if (at_end && last_was_operator) return Outcome::EndsWithOperator;
    if (!at_end && !is_operator(text[i])) {
      std::size_t j = i;
      while (j + 1 < n && (!is_operator(text[j + 1]) || (exponent_signs && is_exponent(text[j]) &&
                                                         (text[j + 1] == '+' || text[j + 1] == '-'))))
        ++j;
      status = read(text.substr(i, j - i + 1), operand);
      if (status != 0) return Outcome::Operand;
      pending = true;
      last_was_operator = false;
      i = j + 1;
      continue;
    }
    const int p = at_end ? kClose : static_cast<int>(kOperators.find(text[i])) + 1;
    if (p != kClose && p != kOpen) last_was_operator = true;
    if (pending) {
      if (!k.push(operand, 0)) {
        status = kStackFull;
        return Outcome::StepError;
      }
      pending = false;
      q = 0;
    } else {
      q = p == kClose ? 0 : 1;
    }
    // The pairing is tested before the step, so that a surplus ")" is
    // reported as such wherever it stands, also before any value.
    if (!at_end) depth += p == kOpen ? 1 : p == kClose ? -1 : 0;
    if (depth < 0) {
      status = kUnbalanced;
      return Outcome::StepError;
    }
    if (!at_end && p == kClose && closes_after_operator(i)) return Outcome::EndsWithOperator;
    if (!at_end && p == kClose && closes_empty(i)) {
      if (last_was_operator && only_closing_after(i)) return Outcome::EndsWithOperator;
      status = kEmptyGroup;
      return Outcome::StepError;
    }
    status = step(p, q, r, k);
    if (status != 0) return Outcome::StepError;
    ++i;
  }
  if (depth != 0) {
    status = kUnbalanced;
    return Outcome::StepError;
  }
  // The closing step at the end reduces what is left.
  for (int pass = 0; s > 1; ++pass) {
    status = pass < kCapacity ? step(kClose, q, r, k) : kLeftOver;
    if (status != 0) return Outcome::StepError;
  }
  if (s == 0) {
    status = kNoValueBefore;
    return Outcome::StepError;
  }
  value = k.V(1);
  return Outcome::Value;
}

}  // namespace tnet::expr
