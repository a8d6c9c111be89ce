// User array descriptors and their type checks: APARS, ATYP1, ATYP2.
#include <algorithm>

#include "diagnostics/messages.hpp"
#include "model/interpolation.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

void APARS(int IARR, int& ITPTR, int& IDPTR, int& NDIM, std::span<int> IDIMS, int& ISIZE, int& NELEM,
           int& ITYPE, int& IERR) {
  const ModelStore& s = store();
  ITPTR = 0;
  IERR = 0;
  if (IARR < 1 || IARR > s.FLAGS(flag::kArrays)) {
    IERR = 402;
    SETERX("Invalid array", 4, 1, "APARS");
    return;
  }
  const int k = s.ARPT(IARR);
  ITYPE = s.AINF(k);
  if (ITYPE == 4) {
    ISIZE = s.AINF(k + 1);
    ITPTR = s.AINF(k + 2);
    NELEM = s.AINF(k + 3);
    IDPTR = s.AINF(k + 4);
    NDIM = s.AINF(k + 5);
    return;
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
  if (count > ISIZE || count <= 0) {
    IERR = 401;
    SETERX("Invalid array size", 4, 2, "APARS");
  }
}

void ATYP1(int IARR, int& IDPTR, int& NDIM, std::span<int> IDIMS, int& ISIZE, int& NELEM, int& ITYPE,
           int& IERR) {
  int itptr = 0;
  APARS(IARR, itptr, IDPTR, NDIM, IDIMS, ISIZE, NELEM, ITYPE, IERR);
  if (IERR != 0) return;
  if (ITYPE == 3 || ITYPE == 4) {
    IERR = 303;
    SETERX("Character/Table array, invalid", 3, 1, "ATYP1");
  }
}

void ATYP2(int IXARR, int IYARR, int& IXDPTR, int& IYDPTR, int& NDIMX, int& NDIMY, std::span<int> IDIMSX,
           std::span<int> IDIMSY, int& ISIZEX, int& ISIZEY, int& NELEMX, int& ITYPEX, int& IERR) {
  ATYP1(IXARR, IXDPTR, NDIMX, IDIMSX, ISIZEX, NELEMX, ITYPEX, IERR);
  if (IERR != 0) {
    IERR = 401;
    return;
  }
  int itptr = 0, nelemy = 0, itypey = 0;
  APARS(IYARR, itptr, IYDPTR, NDIMY, IDIMSY, ISIZEY, nelemy, itypey, IERR);
  if (IERR != 0) {
    IERR = 401;
    return;
  }
  if (itypey != ITYPEX) {
    IERR = 306;
    SETERX("Array types different", 3, 1, "ATYP2");
    return;
  }
  if (ISIZEY < NELEMX) IERR = 1;
}

}  // namespace tnet
