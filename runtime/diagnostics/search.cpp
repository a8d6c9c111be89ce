/*
 * Runs linear and binary searches over 1-based lists of integers, blank-padded texts and
 * multi-word integer records, compares integer records word by word, and finds a substring outside
 * quoted or bracketed parts. Each public search first turns a zero or negative count into error 1,
 * checks its bounds, sets error 0, then hands per-entry lambdas to linear_search or binary_search,
 * which set found and position. Their loops pass a PassGuard named after the calling routine once
 * per iteration.
 */
#include "diagnostics/search.hpp"

#include <algorithm>
#include <cstddef>

#include "diagnostics/guard.hpp"
#include "diagnostics/strings.hpp"

namespace tnet {

namespace {

// Only called after N <= 0 has been rejected, so the cast to size_t cannot wrap a negative count.
[[maybe_unused]] bool fits(int N, std::size_t size) { return static_cast<std::size_t>(N) <= size; }

void nothing_searched(int& error, int& found, int& position) {
  error = 1;
  found = 0;
  position = 0;
}

// Linear search from the first entry; equal(i) tells whether entry i
// matches.
template <class Equal>
void linear_search(std::string_view routine, int N, Equal equal, int& found, int& position) {
  PassGuard guard(routine);
  found = 0;
  position = 0;
  // The guard is passed before the end test, so the pass that only finds the end counts too; i is
  // long long so i > N holds even when N is INT_MAX.
  for (long long i = 1;; ++i) {
    guard.pass();
    if (i > N) return;
    if (equal(i)) {
      found = 1;
      position = static_cast<int>(i);
      return;
    }
  }
}

// Binary search over entries 1..N (N >= 1). order(i) is negative when entry
// i is below the key, 0 when equal, positive when above; same_back(i) tells
// whether entry i equals the key while walking back over a run of equal
// entries.
template <class Order, class SameBack>
void binary_search(std::string_view routine, int N, Order order, SameBack same_back, int& found,
                   int& position) {
  found = 0;
  const int first = order(1);
  if (first == 0) {
    found = 1;
    position = 1;
    return;
  }
  if (first > 0) {
    position = 1;
    return;
  }
  // k stays 0 until an equal entry is known; 0 is never a valid 1-based index.
  long long k = 0;
  const int last = order(N);
  if (last == 0) {
    k = N;
  } else if (last < 0) {
    position = N + 1;
    return;
  } else {
    // Invariant: entry low is below the key and entry high above it, and the loop stops once they
    // are adjacent. Example: entries 10,20,30,40,50, key 35: mid 3 gives low 3, mid 4 gives high
    // 4, so position 4.
    PassGuard bisect(routine);
    long long low = 1;
    long long high = N;
    for (;;) {
      bisect.pass();
      if (high - low < 2) break;
      const long long mid = (low + high) / 2;
      const int c = order(mid);
      if (c == 0) {
        k = mid;
        break;
      }
      if (c < 0) {
        low = mid;
      } else {
        high = mid;
      }
    }
    if (k == 0) {
      position = static_cast<int>(high);  // entry low below the key, entry high above
      return;
    }
  }
  // Any equal entry may be hit first, so this walks back to the start of the run: entries
  // 1,2,2,2,3, key 2, hit at 3, steps to 2, stops because entry 1 differs.
  PassGuard walk(routine);
  for (;;) {
    walk.pass();
    // k <= 1 stops the walk before it can ask for entry 0.
    if (k <= 1 || !same_back(k - 1)) break;
    --k;
  }
  found = 1;
  position = static_cast<int>(k);
}

// Reduces any comparison result to -1, 0 or +1.
int sign_of(int c) { return (c > 0) - (c < 0); }

// Word by word from the first, as signed integers.
int compare_words(const int* a, const int* b, int n) {
  for (int i = 0; i < n; ++i) {
    // A count of 0 or less returns 0 without reading either array.
    if (a[i] != b[i]) return a[i] > b[i] ? 1 : -1;
  }
  return 0;
}

}  // namespace

void SRFNDZ(TextList list, int N, std::string_view key, int& error, int& found, int& position) {
  if (N <= 0) return nothing_searched(error, found, position);
  TNET_BOUNDS(N <= list.size());
  error = 0;
  linear_search(
      "SRFNDZ", N, [&](long long i) { return text::equal(list(i).view(), key); }, found, position);
}

void SRFNDI(std::span<const int> list, int N, int key, int& error, int& found, int& position) {
  if (N <= 0) return nothing_searched(error, found, position);
  TNET_BOUNDS(fits(N, list.size()));
  error = 0;
  linear_search(
      "SRFNDI", N, [&](long long i) { return list[static_cast<std::size_t>(i - 1)] == key; }, found,
      position);
}

void SOFNDI(std::span<const int> list, int N, int key, int& error, int& found, int& position) {
  if (N <= 0) return nothing_searched(error, found, position);
  TNET_BOUNDS(fits(N, list.size()));
  error = 0;
  auto entry = [&](long long i) { return list[static_cast<std::size_t>(i - 1)]; };
  // Written as two comparisons rather than a subtraction, so extreme int values cannot overflow.
  binary_search(
      "SOFNDI", N, [&](long long i) { return entry(i) < key ? -1 : (entry(i) > key ? 1 : 0); },
      [&](long long i) { return entry(i) == key; }, found, position);
}

void SOFNDZ(TextList list, int N, std::string_view key, int& error, int& found, int& position) {
  if (N <= 0) return nothing_searched(error, found, position);
  TNET_BOUNDS(N <= list.size());
  error = 0;
  binary_search(
      "SOFNDZ", N, [&](long long i) { return sign_of(text::compare(list(i).view(), key)); },
      [&](long long i) { return text::equal(list(i).view().substr(0, 255), key); }, found, position);
}

void SOFNDM(std::span<const int> TABLE, int NW, int NREC, std::span<const int> key, int& error, int& found,
            int& position) {
  if (NREC <= 0 || NW <= 0) return nothing_searched(error, found, position);
  // The product is taken in size_t, so NW times NREC cannot overflow int.
  TNET_BOUNDS(static_cast<std::size_t>(NW) * static_cast<std::size_t>(NREC) <= TABLE.size());
  TNET_BOUNDS(fits(NW, key.size()));
  error = 0;
  // Record i starts at word (i - 1) * NW of TABLE.
  auto order = [&](long long i) {
    return compare_words(TABLE.data() + static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(NW),
                         key.data(), NW);
  };
  binary_search(
      "SOFNDM", NREC, order, [&](long long i) { return order(i) == 0; }, found, position);
}

void SCOMPI(std::span<const int> A, std::span<const int> B, int N, int& result, int& error) {
  // Set before the count test, so the error path also returns result 0.
  result = 0;
  if (N <= 0) {
    error = 1;
    return;
  }
  TNET_BOUNDS(fits(N, A.size()) && fits(N, B.size()));
  error = 0;
  result = compare_words(A.data(), B.data(), N);
}

void SQNDEX(std::string_view text, std::string_view sub, int& position) {
  const long long len = static_cast<long long>(text.size());
  // 1-based position of the next c at or after position from, 0 when none.
  auto next = [&](char c, long long from) -> long long {
    if (from > len) return 0;
    const std::size_t at = text.find(c, static_cast<std::size_t>(from - 1));
    return at == std::string_view::npos ? 0 : static_cast<long long>(at) + 1;
  };
  PassGuard guard("SQNDEX");
  long long p = 1;
  for (;;) {
    guard.pass();
    // A segment runs from p to the next quote, that quote included, or to the end of the text.
    // Example: "a'b'c", sub "c": segment "a'" fails, the closing quote is at 4, p becomes 5 and
    // "c" is found at 5.
    long long q = next('\'', p);
    // An empty text gives q 0, so p <= q fails and the next test ends the loop.
    if (q == 0) q = len;
    if (p <= q) {
      const std::size_t at =
          text.substr(static_cast<std::size_t>(p - 1), static_cast<std::size_t>(q - p + 1)).find(sub);
      if (at != std::string_view::npos) {
        position = static_cast<int>(p + static_cast<long long>(at));
        return;
      }
    }
    // With at most one character after the quote there is no room for a closing quote followed by
    // more text.
    if (q > len - 2) break;
    const long long close = next('\'', q + 1);
    if (close == 0 || close >= len) break;
    p = close + 1;
  }
  position = 0;
}

void SBQNDX(std::string_view text, std::string_view sub, int& position) {
  int last = 0;
  SLNLEN(text, last);
  const long long n = last;
  // Trailing blanks, as SLNLEN measures them, are left out of the search.
  const std::string_view t = text.substr(0, static_cast<std::size_t>(n));
  // 1-based position of the next c at or after position from within 1..n,
  // 0 when none.
  auto next = [&](char c, long long from) -> long long {
    if (from > n) return 0;
    const std::size_t at = t.find(c, static_cast<std::size_t>(from - 1));
    return at == std::string_view::npos ? 0 : static_cast<long long>(at) + 1;
  };
  long long p = 1;
  do {
    const long long bracket = next('(', p);
    const long long quote = next('\'', p);
    // Whichever of "(" and a quote comes first ends the segment.
    const bool is_bracket = bracket != 0 && (quote == 0 || bracket < quote);
    const long long s = is_bracket ? bracket : (quote != 0 ? quote : n);
    if (p <= s) {
      const std::size_t at =
          t.substr(static_cast<std::size_t>(p - 1), static_cast<std::size_t>(s - p + 1)).find(sub);
      if (at != std::string_view::npos) {
        position = static_cast<int>(p + static_cast<long long>(at));
        return;
      }
    }
    if (s >= n) break;
    if (is_bracket) {
      // Skip to the matching ")", counting nested brackets; without one the
      // rest of the text is skipped.
      long long depth = 1;
      long long at = s;
      // Stays n + 1 when no matching ")" is found, so the loop ends.
      p = n + 1;
      for (;;) {
        const long long open = next('(', at + 1);
        const long long close = next(')', at + 1);
        if (close == 0) break;
        if (open != 0 && open < close) {
          ++depth;
          at = open;
        } else {
          --depth;
          at = close;
          if (depth == 0) {
            p = close + 1;
            break;
          }
        }
      }
    } else {
      const long long close = next('\'', s + 1);
      // A quote with no closing quote skips the rest of the text.
      p = close != 0 ? close + 1 : n + 1;
    }
  } while (p <= n);
  position = 0;
}

}  // namespace tnet
