// Interpolation in user arrays: INTRP1 (a real array of (x, y) pairs, or a
// one-dimensional table) and INTCYC (separate x and y arrays covering one
// period, the argument folded into it), offered to model code, with
// intcyc_tables (INTCYC over many y arrays sharing one x array); below them
// the array descriptor reader, the type checks, the window finders, the
// Lagrange evaluators, linear interpolation in pairs and the table routines.
//
// User arrays are numbered 1..FLAGS word flag::kArrays over the whole model;
// ARPT(n) is the position of array n's descriptor in AINF. Kinds: 1 integer,
// 2 real, 3 character, 4 table, 5 and 6 event-time arrays (real). The x
// values ascend; trailing elements without data hold the undefined value
// and count as lying beyond the data.
//
// Internal result codes: 203 bad order, 204 out of range, 301 division by
// zero, 302 wrong dimensions, 303 wrong arithmetic type, 304 wrong number of
// dimensions, 305 x values out of order, 306 array types different, 308
// table parameters out of order, 309 impossible value, 401 descriptor
// failure, 402 invalid array, 403 wrong entry in table.
#pragma once

#include <span>

namespace tnet {

// Dimensions a descriptor may give that the readers hand out.
inline constexpr int kMaxArrayDims = 7;
// The most points a Lagrange window holds.
inline constexpr int kMaxWindow = 10;

// The value at X in array IARR: IORDER 1 linear, otherwise Lagrange over
// IORDER + 1 points (at most 10); 0 when the array is rejected.
[[nodiscard]] double INTRP1(double X, int IARR, int IORDER);

// The value at X + OFFSET folded into one PERIOD from the first x value, by
// Lagrange over IORDER + 1 points (at most 10) in the x array IXARR and y
// array IYARR; 0 when the arrays are rejected. Keeps nothing between calls.
[[nodiscard]] double INTCYC(double X, int IXARR, int IYARR, int IORDER, double PERIOD, double OFFSET);

// One y array of an intcyc_tables call and the element its value goes to.
// RESULT lies outside the user arrays' data (ARRR), so that writing it
// cannot change what later tables of the same call read.
struct CyclicTable {
  int IYARR;
  double* RESULT;
};

// *RESULT = INTCYC(X, IXARR, IYARR, IORDER, PERIOD, OFFSET) for each table
// of TABLES in turn, with the same values bit for bit and the same messages
// in the same order, but the x array's checks, the fold, the window search
// and the Lagrange factors made once: per table only the weighted sum
// remains, the y arrays' descriptors being kept resolved across calls (in
// the run state, resolved again once AINF, ARPT, the number of arrays or
// the store change). When the shared steps would print anything (or the
// window has two equal x values), every table goes through INTCYC; a table
// whose own checks would print goes through INTCYC at its turn. Allocates
// only when the kept descriptors are dropped or a call has more tables
// than any before it.
void intcyc_tables(double X, int IXARR, std::span<const CyclicTable> TABLES, int IORDER, double PERIOD,
                   double OFFSET);

// The descriptor of array IARR. A table: ISIZE its structure words, ITPTR
// their position in ARRI, NELEM its data values, IDPTR their position in
// ARRR, NDIM. Other kinds: IDIMS(1..NDIM) (as many as IDIMS holds), NELEM
// their product, ITPTR 0. IERR 0, 402 (no such array) or 401 (element
// count not positive or above the size), both FATAL.
void APARS(int IARR, int& ITPTR, int& IDPTR, int& NDIM, std::span<int> IDIMS, int& ISIZE, int& NELEM,
           int& ITYPE, int& IERR);

// APARS and a check that the array is not a character array or a table
// (FAILURE, IERR 303).
void ATYP1(int IARR, int& IDPTR, int& NDIM, std::span<int> IDIMS, int& ISIZE, int& NELEM, int& ITYPE,
           int& IERR);

// ATYP1 on the x array, APARS on the y array, and the pair checks: either
// failing gives 401; kinds that differ 306 (FAILURE); a y array smaller
// than the x array's element count 1 (no message).
void ATYP2(int IXARR, int IYARR, int& IXDPTR, int& IYDPTR, int& NDIMX, int& NDIMY, std::span<int> IDIMSX,
           std::span<int> IDIMSY, int& ISIZEX, int& ISIZEY, int& NELEMX, int& ITYPEX, int& IERR);

// The window of NPTS points from IFIRST around X among XV(1..N) (LSPNT1) or
// the x values of N pairs (LSPNT2). IERR 0; 1 bad order (NPTS cut); 2 X
// outside the data (NPTS 1 at the nearer end); 10 first x undefined (no
// window).
void LSPNT1(std::span<const double> XV, int N, int IORDER, double X, int& IFIRST, int& NPTS, int& IERR);
void LSPNT2(std::span<const double> PAIRS, int N, int IORDER, double X, int& IFIRST, int& NPTS, int& IERR);

// The Lagrange value at X over NPTS points (y values YV and x values XV, or
// pairs). IERR 1 when two x values coincide (their factor is left out).
void LSLGN1(std::span<const double> YV, std::span<const double> XV, int NPTS, double X, double& RESULT,
            int& IERR);
void LSLGN2(std::span<const double> PAIRS, int NPTS, double X, double& RESULT, int& IERR);

// Linear interpolation in N pairs with the end values outside the data.
// ICODE 0, 204 (out of range, WARNING) or 305 (x values out of order,
// FAILURE, result 0).
void LS1INT(std::span<const double> PAIRS, int N, double X, double& RESULT, int& ICODE);

// Interpolation at X along the last dimension of a table of NDIM (1 to 3)
// dimensions whose structure words are T(1..LTAB) and whose NDATA data
// values start at ARRR(IDPTR); the leading indices are fixed at K (2
// dimensions) or J, K (3 dimensions). ICODE 0 or 301 (division by zero).
void LSINT1(int IDPTR, std::span<const int> T, int NDIM, int IORDER, int J, int K, int LTAB, int NDATA,
            double X, double& RESULT, int& ICODE);

// The data offset IOFF and value count N of the sub-array that IDX(1..NDIM)
// selects in a table of structure words T(1..LTAB) and NDATA data values.
// IERR 0, 308, 309 (FAILURE) or 403 (FATAL).
void LADTAB(std::span<const int> T, int NDIM, std::span<const int> IDX, int LTAB, int NDATA, int& IOFF,
            int& N, int& IERR);

}  // namespace tnet
