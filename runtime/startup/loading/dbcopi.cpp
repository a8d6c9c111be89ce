/*
 * Checks both ranges of an in-place move against NDIM and the array, then moves integers in an
 * order that keeps overlapping ranges intact.
 */
#include "startup/loading/dbcopi.hpp"

#include <algorithm>

namespace tnet {

namespace detail {

bool copy_ranges_ok(int NDIM, int N, int IFROM, int ITO, std::size_t have, int& IERR) {
  IERR = 0;
  if (NDIM <= 0 || N <= 0 || IFROM <= 0 || ITO <= 0) {
    IERR = -1;
    return false;
  }
  const long long limit = std::min<long long>(NDIM, static_cast<long long>(have));
  // With NDIM 10 and N 3, IFROM 8 ends at 10 and passes, while IFROM 9 ends at 11 and gives IERR
  // 1.
  if (static_cast<long long>(IFROM) + N - 1 > limit || static_cast<long long>(ITO) + N - 1 > limit) {
    IERR = 1;
    return false;
  }
  return true;
}

}  // namespace detail

void DBCOPI(int NDIM, int N, int IFROM, int ITO, std::span<int> IARR, int& IERR) {
  if (!detail::copy_ranges_ok(NDIM, N, IFROM, ITO, IARR.size(), IERR) || IFROM == ITO) return;
  const bool up = ITO < IFROM;  // ascending order when moving towards the start
  // With N 3, IFROM 3 and ITO 1, positions 1..3 get the old 3..5, and positions 4 and 5 become 0.
  for (int k = 0; k < N; ++k) {
    const int off = up ? k : N - 1 - k;
    IARR[static_cast<std::size_t>(ITO - 1 + off)] = IARR[static_cast<std::size_t>(IFROM - 1 + off)];
    IARR[static_cast<std::size_t>(IFROM - 1 + off)] = 0;
  }
}

}  // namespace tnet
