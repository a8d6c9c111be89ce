// INTRP1 and INTCYC with their window finders, Lagrange evaluators and the
// linear interpolation in pairs; intcyc_tables, INTCYC over many y arrays
// that share one x array.
#include "model/interpolation.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "diagnostics/guard.hpp"
#include "diagnostics/messages.hpp"
#include "diagnostics/undefined.hpp"
#include "model/arrays_impl.hpp"
#include "store/layout.hpp"
#include "store/run_state.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

// The window search over n x values read by x(i), 1-based.
template <class XAt>
void find_window(XAt x, int N, int IORDER, double X, int& IFIRST, int& NPTS, int& IERR) {
  IERR = 0;
  IFIRST = 1;
  NPTS = 1;
  if (SLUNDF(x(1))) {
    IERR = 10;
    return;
  }
  // Trailing elements without data lie beyond it: the search and the window
  // keep to the defined points, so that no window reaches an undefined x.
  if (SLUNDF(x(N))) {
    int lo = 1, hi = N;  // x(lo) defined, x(hi) undefined
    while (hi - lo > 1) {
      const int mid = (lo + hi) / 2;
      (SLUNDF(x(mid)) ? hi : lo) = mid;
    }
    N = lo;
  }
  if (IORDER < 0) {
    IERR = 1;
  } else {
    const int m = N < kMaxWindow ? N : kMaxWindow;
    if (IORDER < m) {
      NPTS = IORDER + 1;
    } else {
      NPTS = m;
      IERR = 1;
    }
  }
  if (X < x(1)) {
    NPTS = 1;
    IFIRST = 1;
    IERR = 2;
    return;
  }
  if (X > x(N)) {
    NPTS = 1;
    IFIRST = N;
    IERR = 2;
    return;
  }
  // Bisection; the moves are selections rather than branches, since the
  // side taken is as good as random (INTCYC's hot path).
  int lo = 1, hi = N;
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    const double xm = x(mid);
    const bool undefined = SLUNDF(xm);
    const bool above = xm > X;
    hi = undefined ? mid - 1 : (above ? mid : hi);
    lo = (undefined || above) ? lo : mid;
  }
  if (NPTS == 1) {
    IFIRST = lo;
    return;
  }
  const double half = NPTS / 2.0;
  if (half > lo) {
    IFIRST = 1;
  } else if (half > N - lo) {
    IFIRST = N - NPTS + 1;
  } else {
    IFIRST = lo - NPTS / 2 + 1;
    // An odd point goes to the nearer side, to the lower side on a tie.
    if (NPTS % 2 == 1 && x(IFIRST + NPTS - 1) - X >= X - x(IFIRST - 1)) IFIRST = lo - NPTS / 2;
  }
}

// The Lagrange sum over npts points read by x(i) and y(i), 1-based.
template <class XAt, class YAt>
void lagrange(XAt x, YAt y, int NPTS, double X, double& RESULT, int& IERR) {
  IERR = 0;
  if (NPTS <= 1) {
    RESULT = y(1);
    return;
  }
  double sum = 0.0;
  for (int i = 1; i <= NPTS; ++i) {
    double term = y(i);
    for (int j = 1; j <= NPTS; ++j) {
      if (j == i) continue;
      const double d = x(i) - x(j);
      if (std::fabs(d) <= 1.0e-37) {
        IERR = 1;
        continue;
      }
      term *= (X - x(j)) / d;
    }
    sum += term;
  }
  RESULT = sum;
}

// t folded into [x1, x1 + P]; rem(a, P) = a - P trunc(a / P) keeps the
// sign of a, so a t below x1 by whole periods folds to x1 + P.
double fold_into_period(double t, double x1, double P) {
  if (t > x1 + P) {
    const double a = t - x1;
    return x1 + (a - P * std::trunc(a / P));
  }
  if (t < x1) {
    const double a = t - x1;
    return x1 + P + (a - P * std::trunc(a / P));
  }
  return t;
}

}  // namespace

void LSPNT1(std::span<const double> XV, int N, int IORDER, double X, int& IFIRST, int& NPTS, int& IERR) {
  find_window([&](int i) { return XV[static_cast<std::size_t>(i - 1)]; }, N, IORDER, X, IFIRST, NPTS, IERR);
}

void LSPNT2(std::span<const double> PAIRS, int N, int IORDER, double X, int& IFIRST, int& NPTS, int& IERR) {
  find_window([&](int i) { return PAIRS[static_cast<std::size_t>(2 * i - 2)]; }, N, IORDER, X, IFIRST, NPTS,
              IERR);
}

void LSLGN1(std::span<const double> YV, std::span<const double> XV, int NPTS, double X, double& RESULT,
            int& IERR) {
  lagrange([&](int i) { return XV[static_cast<std::size_t>(i - 1)]; },
           [&](int i) { return YV[static_cast<std::size_t>(i - 1)]; }, NPTS, X, RESULT, IERR);
}

void LSLGN2(std::span<const double> PAIRS, int NPTS, double X, double& RESULT, int& IERR) {
  lagrange([&](int i) { return PAIRS[static_cast<std::size_t>(2 * i - 2)]; },
           [&](int i) { return PAIRS[static_cast<std::size_t>(2 * i - 1)]; }, NPTS, X, RESULT, IERR);
}

void LS1INT(std::span<const double> PAIRS, int N, double X, double& RESULT, int& ICODE) {
  auto x = [&](int i) { return PAIRS[static_cast<std::size_t>(2 * i - 2)]; };
  auto y = [&](int i) { return PAIRS[static_cast<std::size_t>(2 * i - 1)]; };
  ICODE = 0;
  PassGuard guard("LS1INT");
  int i = 1;
  for (;; ++i) {
    guard.pass();
    if (i > N || SLUNDF(x(i)) || x(i) >= X) break;
  }
  if (i == 1) {
    RESULT = y(1);
    ICODE = 204;
    SETERX("Value out of range of data", 2, 1, "LS1INT");
    return;
  }
  if (i > N || SLUNDF(x(i))) {  // past the data: the last defined point
    RESULT = y(i - 1);
    ICODE = 204;
    SETERX("Value out of range of data", 2, 3, "LS1INT");
    return;
  }
  if (x(i - 1) >= x(i)) {
    RESULT = 0.0;
    ICODE = 305;
    SETERX("X2 is less than X1", 3, 2, "LS1INT");
    return;
  }
  if (x(i) - x(i - 1) < 1.0e-37) {
    RESULT = y(i - 1);
    return;
  }
  RESULT = y(i) - (y(i) - y(i - 1)) * (x(i) - X) / (x(i) - x(i - 1));
}

double INTRP1(double X, int IARR, int IORDER) {
  double result = 0.0;
  std::array<int, kMaxArrayDims> dims{};
  int itptr = 0, idptr = 0, ndim = 0, isize = 0, nelem = 0, itype = 0, ierr = 0;
  APARS(IARR, itptr, idptr, ndim, dims, isize, nelem, itype, ierr);
  if (ierr != 0) fatal("Failed in FETCH routine", 1, "INTRP1");
  const ModelStore& s = store();
  if (itype == 2) {
    if (ndim != 2) {
      SETERX("Wrong number of dimensions", 3, 2, "INTRP1");
      return result;
    }
    if (dims[0] != 2) {
      SETERX("Wrong dimensions", 3, 3, "INTRP1");
      return result;
    }
    const int n = isize / 2;
    const std::span<const double> pairs = s.ARRR.all().subspan(static_cast<std::size_t>(idptr - 1));
    if (IORDER == 1) {
      LS1INT(pairs, n, X, result, ierr);
      return result;
    }
    int first = 0, npts = 0;
    LSPNT2(pairs, n, IORDER, X, first, npts, ierr);
    if (ierr == 1) SETERX("Bad order for interpolation", 2, 4, "INTRP1");
    if (ierr == 2) SETERX("Value out of range of data", 2, 5, "INTRP1");
    if (ierr == 10) fatal("First x value undefined", 9, "INTRP1");
    LSLGN2(pairs.subspan(2 * static_cast<std::size_t>(first - 1)), npts, X, result, ierr);
    if (ierr != 0) SETERX("Division by zero", 3, 6, "INTRP1");
    return result;
  }
  if (itype == 4) {
    if (ndim != 1) {
      SETERX("Wrong number of dimensions", 3, 7, "INTRP1");
      return result;
    }
    const std::span<const int> t =
        s.ARRI.all().subspan(static_cast<std::size_t>(itptr - 1), static_cast<std::size_t>(isize));
    LSINT1(idptr, t, ndim, IORDER, 0, 0, isize, nelem, X, result, ierr);
    return result;
  }
  SETERX("Wrong arithmetic type", 3, 8, "INTRP1");
  return result;
}

double INTCYC(double X, int IXARR, int IYARR, int IORDER, double PERIOD, double OFFSET) {
  double result = 0.0;
  std::array<int, kMaxArrayDims> xdims{}, ydims{};
  int ixdptr = 0, iydptr = 0, ndimx = 0, ndimy = 0, isizex = 0, isizey = 0, nelemx = 0, itypex = 0, ierr = 0;
  ATYP2(IXARR, IYARR, ixdptr, iydptr, ndimx, ndimy, xdims, ydims, isizex, isizey, nelemx, itypex, ierr);
  if (ierr != 0) fatal("Failed in FETCH routine", 1, "INTCYC");
  if (itypex != 2) {
    SETERX("Wrong arithmetic type", 3, 2, "INTCYC");
    return result;
  }
  if (ndimx != 1) {
    SETERX("Wrong number of dimensions", 3, 3, "INTCYC");
    return result;
  }
  // Written so that an undefined (not-a-number) period fails it too.
  if (!(PERIOD > 0.0)) fatal("Period is not positive", 8, "INTCYC");
  const ModelStore& s = store();
  const std::span<const double> xv = s.ARRR.all().subspan(static_cast<std::size_t>(ixdptr - 1));
  const std::span<const double> yv = s.ARRR.all().subspan(static_cast<std::size_t>(iydptr - 1));

  const double t = fold_into_period(X + OFFSET, xv[0], PERIOD);
  int first = 0, npts = 0;
  LSPNT1(xv, xdims[0], IORDER, t, first, npts, ierr);
  if (ierr == 1) SETERX("Bad order for interpolation", 2, 4, "INTCYC");
  if (ierr == 2) SETERX("Value out of range of data", 2, 5, "INTCYC");
  if (ierr == 10) fatal("First x value undefined", 7, "INTCYC");
  const auto from = static_cast<std::size_t>(first - 1);
  LSLGN1(yv.subspan(from), xv.subspan(from), npts, t, result, ierr);
  if (ierr != 0) SETERX("Division by zero", 3, 6, "INTCYC");
  return result;
}

namespace {

// What INTCYC computes from the x array alone, the same for every y array
// of one intcyc_tables call: the element count a y array must reach, the
// window, and each window term's factors (t - x(j)) / (x(i) - x(j)) in the
// order the Lagrange sum multiplies them.
struct CyclicWindow {
  int nelemx = 0;
  int first = 1;
  int npts = 1;
  std::array<std::array<double, kMaxWindow - 1>, kMaxWindow> factors{};
};

// INTCYC's steps before its y array is read, without printing: false when
// any of them would print a message or end the run (the calls then go
// through INTCYC to print it).
bool silent_window(double X, int IXARR, int IORDER, double PERIOD, double OFFSET, CyclicWindow& w) {
  std::array<int, kMaxArrayDims> xdims{};
  int itptr = 0, ixdptr = 0, ndimx = 0, isizex = 0, itypex = 0;
  const ModelStore& s = store();
  if (array_descriptor(s, IXARR, itptr, ixdptr, ndimx, xdims, isizex, w.nelemx, itypex) != 0) return false;
  // INTCYC's own checks after ATYP1's: a real array passes ATYP1's.
  if (itypex != 2 || ndimx != 1 || !(PERIOD > 0.0)) return false;
  const std::span<const double> xv = s.ARRR.all().subspan(static_cast<std::size_t>(ixdptr - 1));
  const double t = fold_into_period(X + OFFSET, xv[0], PERIOD);
  int ierr = 0;
  find_window([&](int i) { return xv[static_cast<std::size_t>(i - 1)]; }, xdims[0], IORDER, t, w.first,
              w.npts, ierr);
  if (ierr != 0) return false;
  const std::span<const double> x = xv.subspan(static_cast<std::size_t>(w.first - 1));
  for (int i = 0; i < w.npts; ++i) {
    int k = 0;
    for (int j = 0; j < w.npts; ++j) {
      if (j == i) continue;
      const double d = x[static_cast<std::size_t>(i)] - x[static_cast<std::size_t>(j)];
      if (std::fabs(d) <= 1.0e-37) return false;  // "Division by zero" for every table
      w.factors[static_cast<std::size_t>(i)][static_cast<std::size_t>(k++)] =
          (t - x[static_cast<std::size_t>(j)]) / d;
    }
  }
  return true;
}

// The Lagrange sum of LSLGN1 over the window whose first y value is y[0],
// each term's product in the same order; NPTS the window's point count, or
// 0 where it is known at run time only.
template <int NPTS>
double window_value(const CyclicWindow& w, const double* y) {
  const int npts = NPTS > 0 ? NPTS : w.npts;
  if (npts <= 1) return y[0];
  double sum = 0.0;
  for (int i = 0; i < npts; ++i) {
    double term = y[i];
    const auto& f = w.factors[static_cast<std::size_t>(i)];
    for (int k = 0; k < npts - 1; ++k) term *= f[static_cast<std::size_t>(k)];
    sum += term;
  }
  return sum;
}

// The kept descriptors of the store's arrays, all unresolved again when
// AINF, ARPT or the number of arrays changed since they were resolved.
ResolvedArrays& resolved_arrays(const ModelStore& s) {
  ResolvedArrays& r = run_state().resolved_arrays;
  const int arrays = s.FLAGS(flag::kArrays);
  if (r.writes != s.array_writes() || r.arrays != arrays) {
    r.entries.assign(static_cast<std::size_t>(std::max(arrays, 0)), ResolvedArrays::Entry{});
    r.writes = s.array_writes();
    r.arrays = arrays;
  }
  return r;
}

// What ATYP2 needs of y array IARR (1..FLAGS(flag::kArrays)): its data start
// and size when it is a real array whose descriptor APARS accepts.
ResolvedArrays::Entry resolve(const ModelStore& s, int IARR) {
  std::array<int, kMaxArrayDims> dims{};
  int itptr = 0, idptr = 0, ndim = 0, isize = 0, nelem = 0, itype = 0;
  if (array_descriptor(s, IARR, itptr, idptr, ndim, dims, isize, nelem, itype) != 0 || itype != 2)
    return {0, ResolvedArrays::kNotReal};
  return {idptr - 1, isize};
}

}  // namespace

void intcyc_tables(double X, int IXARR, std::span<const CyclicTable> TABLES, int IORDER, double PERIOD,
                   double OFFSET) {
  CyclicWindow w;
  const bool shared = silent_window(X, IXARR, IORDER, PERIOD, OFFSET, w);
  const ModelStore& s = store();
  ResolvedArrays& r = resolved_arrays(s);
  if (r.window_starts.size() < TABLES.size()) r.window_starts.resize(TABLES.size());
  // Each table's window from its kept descriptor: null where the calls go
  // through INTCYC, since its checks of the x array or of this y array
  // (ATYP2's) would print.
  const double* const window = s.ARRR.data() + (w.first - 1);
  for (std::size_t k = 0; k < TABLES.size(); ++k) {
    const double* start = nullptr;
    const auto i = static_cast<std::size_t>(TABLES[k].IYARR) - 1;  // an invalid number wraps past the end
    if (shared && i < r.entries.size()) {
      ResolvedArrays::Entry& e = r.entries[i];
      if (e.size == ResolvedArrays::kUnresolved) e = resolve(s, TABLES[k].IYARR);
      if (e.size >= w.nelemx) start = window + e.start;
    }
    r.window_starts[k] = start;
  }
  // The values, in the tables' order; linear interpolation (two points) is
  // the common case and gets its sum unrolled.
  auto evaluate = [&](auto value) {
    for (std::size_t k = 0; k < TABLES.size(); ++k) {
      const CyclicTable& table = TABLES[k];
      // std::less: a total order over pointers into unrelated objects.
      [[maybe_unused]] const std::less<const double*> before;  // read by checked builds only
      TNET_BOUNDS(before(table.RESULT, s.ARRR.data()) ||
                  !before(table.RESULT, s.ARRR.data() + s.ARRR.size()));
      const double* const y = r.window_starts[k];
      *table.RESULT = y != nullptr ? value(y) : INTCYC(X, IXARR, table.IYARR, IORDER, PERIOD, OFFSET);
    }
  };
  if (w.npts == 2)
    evaluate([&w](const double* y) { return window_value<2>(w, y); });
  else
    evaluate([&w](const double* y) { return window_value<0>(w, y); });
}

}  // namespace tnet
