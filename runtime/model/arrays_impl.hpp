// The user array descriptor reader without its messages, shared by APARS
// (which adds them) and by the interpolation of many tables over one x
// array (which must know beforehand whether a call would print).
#pragma once

#include <algorithm>
#include <span>

#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

// What APARS(IARR, ...) gives in its arguments, without printing: the result
// code 0, 402 (no such array) or 401 (element count not positive or above
// the size) is returned instead of set. s is store(), passed in by callers
// that read many descriptors.
inline int array_descriptor(const ModelStore& s, int IARR, int& ITPTR, int& IDPTR, int& NDIM,
                            std::span<int> IDIMS, int& ISIZE, int& NELEM, int& ITYPE) {
  ITPTR = 0;
  if (IARR < 1 || IARR > s.FLAGS(flag::kArrays)) return 402;
  const int k = s.ARPT(IARR);
  ITYPE = s.AINF(k);
  if (ITYPE == 4) {
    ISIZE = s.AINF(k + 1);
    ITPTR = s.AINF(k + 2);
    NELEM = s.AINF(k + 3);
    IDPTR = s.AINF(k + 4);
    NDIM = s.AINF(k + 5);
    return 0;
  }
  ISIZE = s.AINF(k + 1);
  IDPTR = s.AINF(k + 2);
  NDIM = s.AINF(k + 3);
  // The product saturates at the int range, so a huge count stays huge.
  constexpr long long kLimit = 2147483647LL;
  long long count = NDIM > 0 ? 1 : 0;
  for (int i = 1; i <= NDIM; ++i) {
    const int d = s.AINF(k + 3 + i);
    if (static_cast<std::size_t>(i) <= IDIMS.size()) IDIMS[static_cast<std::size_t>(i - 1)] = d;
    count = std::clamp(count * d, -kLimit, kLimit);
  }
  NELEM = static_cast<int>(count);
  return count > ISIZE || count <= 0 ? 401 : 0;
}

}  // namespace tnet
