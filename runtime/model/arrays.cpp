// User array descriptors and their type checks: APARS, ATYP1, ATYP2.
#include "diagnostics/messages.hpp"
#include "model/arrays_impl.hpp"
#include "model/interpolation.hpp"

namespace tnet {

// Reads the descriptor of array IARR through array_descriptor and passes its two failure codes to
// fatal; IERR keeps the code returned (0, 401 or 402).
void APARS(int IARR, int& ITPTR, int& IDPTR, int& NDIM, std::span<int> IDIMS, int& ISIZE, int& NELEM,
           int& ITYPE, int& IERR) {
  IERR = array_descriptor(store(), IARR, ITPTR, IDPTR, NDIM, IDIMS, ISIZE, NELEM, ITYPE);
  if (IERR == 402) fatal("Invalid array", 1, "APARS");
  if (IERR == 401) fatal("Invalid array size", 2, "APARS");
}

// As APARS, but a type 3 or 4 array is refused with code 303 and a message; the table pointer is
// read into a local and dropped.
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
  // A failure of either descriptor read reaches the caller as 401, whatever code ATYP1 or APARS
  // set.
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
  // The types must match, so the y array cannot be of type 3 or 4 either.
  if (itypey != ITYPEX) {
    IERR = 306;
    SETERX("Array types different", 3, 1, "ATYP2");
    return;
  }
  // IERR 1, with no message, when y holds fewer elements than x has: ISIZEY 5, NELEMX 8 gives 1.
  if (ISIZEY < NELEMX) IERR = 1;
}

}  // namespace tnet
