// In-place movers of the loader and the sequence builders: DBCOPI moves
// integers, DBCOPZ fixed-length texts, from one position of an array to
// another (1-based), clearing the positions left.
#pragma once

#include <cstddef>
#include <span>

#include "diagnostics/guard.hpp"
#include "store/text.hpp"

namespace tnet {

// Moves N items from position IFROM to ITO; the positions left are cleared
// (0, or blanks for DBCOPZ). IERR: -1 when NDIM, N, IFROM or ITO is 0 or
// less; 1 when a range passes NDIM (nothing moved); else 0.
void DBCOPI(int NDIM, int N, int IFROM, int ITO, std::span<int> IARR, int& IERR);

namespace detail {
bool copy_ranges_ok(int NDIM, int N, int IFROM, int ITO, std::size_t have, int& IERR);
}

template <std::size_t L>
void DBCOPZ(int NDIM, int N, int IFROM, int ITO, std::span<FStr<L>> ZARR, int& IERR) {
  if (!detail::copy_ranges_ok(NDIM, N, IFROM, ITO, ZARR.size(), IERR) || IFROM == ITO) return;
  PassGuard guard("DBCOPZ");
  const bool up = ITO < IFROM;  // ascending order when moving towards the start
  for (int k = 0;; ++k) {
    guard.pass();
    if (k >= N) break;
    const int off = up ? k : N - 1 - k;
    ZARR[static_cast<std::size_t>(ITO - 1 + off)] = ZARR[static_cast<std::size_t>(IFROM - 1 + off)];
    ZARR[static_cast<std::size_t>(IFROM - 1 + off)] = FStr<L>();
  }
}

}  // namespace tnet
