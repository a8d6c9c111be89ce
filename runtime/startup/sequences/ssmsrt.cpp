/*
 * Sorts tables of fixed-width integer records by comparing them word by word on absolute value.
 * SCOMPX gives the three-way order of two records. SSMSRT sorts an index vector with it, gathers
 * the records into a temporary copy in that order and writes the copy back, then scans
 * neighbouring records for equals if asked.
 */
#include "startup/sequences/ssmsrt.hpp"

#include <algorithm>
#include <numeric>
#include <vector>

#include "diagnostics/guard.hpp"

namespace tnet {

namespace {
// Widened to long long so that the magnitude of the most negative int does not overflow.
long long magnitude(int v) { return v < 0 ? -static_cast<long long>(v) : v; }
}  // namespace

void SCOMPX(std::span<const int> A, std::span<const int> B, int W, int& ICMP, int& IERR) {
  ICMP = 0;
  IERR = 0;
  if (W < 1) {
    IERR = -1;
    return;
  }
  PassGuard guard("SCOMPX");
  for (std::size_t j = 0; j < static_cast<std::size_t>(W); ++j) {
    guard.pass();
    // Signs are ignored, so (3, -5) equals (3, 5), and (2, 9) is below (3, 0) because the first
    // differing word decides.
    const long long a = magnitude(A[j]), b = magnitude(B[j]);
    if (a != b) {
      ICMP = a < b ? -1 : 1;
      return;
    }
  }
}

// The order of equal records is free, so a library sort with SCOMPX as the
// comparison takes the place of the partitioning quicksort.
void SSMSRT(int W, int N, std::span<int> TABLE, int& IERR, int& DUP) {
  IERR = 0;
  if (N < 2) return;
  if (W < 1) {
    IERR = -1;
    return;
  }
  const auto w = static_cast<std::size_t>(W);
  const auto n = static_cast<std::size_t>(N);
  auto rec = [&](std::size_t i) { return std::span<const int>(TABLE.data() + i * w, w); };
  auto compare = [&](std::size_t a, std::size_t b) {
    int icmp = 0, ierr = 0;
    SCOMPX(rec(a), rec(b), W, icmp, ierr);
    return icmp;
  };
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Only indices move during the sort, so every comparison reads the unchanged table; the records
  // are moved once, below.
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return compare(a, b) < 0; });
  std::vector<int> sorted(n * w);
  for (std::size_t i = 0; i < n; ++i) std::copy_n(TABLE.data() + order[i] * w, w, sorted.data() + i * w);
  std::copy(sorted.begin(), sorted.end(), TABLE.begin());

  if (DUP == 0) return;
  DUP = 0;
  PassGuard guard("SSMSRT");
  // Equal records now sit next to each other, and compare reads the sorted TABLE, so checking each
  // adjacent pair finds any duplicate.
  for (std::size_t i = 0;; ++i) {
    guard.pass();
    if (i + 1 >= n) break;
    if (compare(i, i + 1) == 0) {
      DUP = 1;
      break;
    }
  }
}

}  // namespace tnet
