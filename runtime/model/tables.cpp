// Tables: interpolation along the last dimension (LSINT1) and the locator of
// a sub-array in the structure words (LADTAB).
#include <array>

#include "diagnostics/guard.hpp"
#include "diagnostics/messages.hpp"
#include "diagnostics/undefined.hpp"
#include "model/interpolation.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

// A structure word that leads outside the table: the table cannot be read.
[[noreturn]] void wrong_entry(int number) { fatal("Wrong entry in table", number, "LADTAB"); }

}  // namespace

void LADTAB(std::span<const int> T, int NDIM, std::span<const int> IDX, int LTAB, int NDATA, int& IOFF,
            int& N, int& IERR) {
  // Structure word i; words beyond the table read as 0, which no level
  // accepts.
  auto t = [&](long long i) { return i >= 1 && i <= static_cast<long long>(T.size()) ? T[i - 1] : 0; };
  auto idx = [&](int l) { return IDX[static_cast<std::size_t>(l - 1)]; };
  IERR = 0;
  IOFF = 1;
  N = 0;
  long long check = static_cast<long long>(NDIM) * (NDIM + 1) / 2;
  long long p = static_cast<long long>(t(NDIM + 2)) + NDIM + 1;
  bool chosen = false;  // a level with index 0 has chosen the sub-array
  PassGuard guard("LADTAB");
  for (int l = 1; l <= NDIM && IERR == 0; ++l) {
    guard.pass();
    if (NDATA < 1 || p < 1 || p > LTAB - 1) wrong_entry(6);
    check -= t(l + 1);
    const int k = idx(l);
    if (chosen && k != 0) {
      IERR = 308;
      SETERX("Table parameters out of order", 3, 1, "LADTAB");
      break;
    }
    if (k == 0) {
      chosen = true;
      N = t(p);
      IOFF = t(p + 1);
      if (N < 0) N = -N;
      if (N == 0) wrong_entry(2);
      continue;
    }
    N = t(p);
    if ((N < 0 ? -static_cast<long long>(N) : N) < k) {
      IERR = 309;
      SETERX("Impossible value", 3, 3, "LADTAB");
      break;
    }
    if (l == NDIM) {
      if (N > 0) {
        IOFF = t(p + 2) + k - 1;
        N = N - k + 1;
      } else if (N < 0 && l > 1) {
        IOFF = t(p + 2) + k - 1 + (1 - idx(l - 1)) * N;
        N = k - N - 1;
      } else if (N < 0) {
        wrong_entry(9);  // a one-dimensional table has no level before it
      } else {
        wrong_entry(4);
      }
    } else if (l == NDIM - 1) {
      const int link = t(p + 2);
      if (link > 0)
        p = p + 3LL * k - 1;
      else if (link < 0)
        p = p + 2;
      else
        wrong_entry(5);
    } else {
      p = static_cast<long long>(t(p + k)) + NDIM + 1;
    }
  }
  if (IERR != 0) return;
  if (check != 0)
    wrong_entry(7);
  else if (IOFF < 1 || IOFF > NDATA - 1)
    wrong_entry(8);
}

void LSINT1(int IDPTR, std::span<const int> T, int NDIM, int IORDER, int J, int K, int LTAB, int NDATA,
            double X, double& RESULT, int& ICODE) {
  ICODE = 0;
  if (NDIM < 1 || NDIM > 3) {
    SETERX("Wrong  number of dimensions", 3, 1, "LSINT1");
    return;
  }
  std::array<int, 3> idx{};
  if (NDIM == 2) idx = {K, 0, 0};
  if (NDIM == 3) idx = {J, K, 0};
  int xoff = 0, n = 0, yoff = 0, ny = 0, ierr = 0;
  LADTAB(T, NDIM, idx, LTAB, NDATA, xoff, n, ierr);
  if (ierr == 0) {
    idx[static_cast<std::size_t>(NDIM - 1)] = 1;
    LADTAB(T, NDIM, idx, LTAB, NDATA, yoff, ny, ierr);
  }
  // The argument values and the function values read over the window must
  // lie within the table's data, whatever counts its structure words hold.
  if (ierr == 0 &&
      (static_cast<long long>(xoff) + n - 1 > NDATA || static_cast<long long>(yoff) + n - 1 > NDATA))
    ierr = 403;
  if (ierr != 0) fatal("Failed in FETCH routine", 2, "LSINT1");
  const ModelStore& s = store();
  const std::span<const double> xv = s.ARRR.all().subspan(static_cast<std::size_t>(xoff + IDPTR - 2));
  const std::span<const double> yv = s.ARRR.all().subspan(static_cast<std::size_t>(yoff + IDPTR - 2));
  int first = 0, npts = 0;
  LSPNT1(xv, n, IORDER, X, first, npts, ierr);
  if (ierr == 1) SETERX("Bad order for interpolation", 2, 3, "LSINT1");
  if (ierr == 2) SETERX("Value out of range of data", 2, 4, "LSINT1");
  if (ierr == 10) fatal("First x value undefined", 6, "LSINT1");
  const auto from = static_cast<std::size_t>(first - 1);
  LSLGN1(yv.subspan(from), xv.subspan(from), npts, X, RESULT, ierr);
  if (ierr != 0) {
    SETERX("Division by zero", 3, 5, "LSINT1");
    ICODE = 301;
  }
}

}  // namespace tnet
