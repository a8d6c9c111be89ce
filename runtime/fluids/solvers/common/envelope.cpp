// FHSFCT, FHSSUB and the solve drivers FHSKS1 and FHSKSV.
//
// Every sum is subtracted term by term in increasing index, and the inner
// loops start at the larger of the row's first column and the column's
// first row, so no product with an element outside the envelope is formed.
#include "fluids/solvers/common/envelope.hpp"

#include <algorithm>
#include <cmath>

#include "diagnostics/search.hpp"
#include "diagnostics/undefined.hpp"
#include "store/text.hpp"

namespace tnet {

namespace {

// Position in A of element (i, j) of a stored row.
inline long long at(Span1<const int> IDIAG, int i, int j) { return static_cast<long long>(IDIAG(i)) - i + j; }

}  // namespace

void FHSFCT(Span1<const int> IDIAG, Span1<const int> ICOL, int N, Span1<const int> FIRSTR, int /*SIZE*/,
            Span1<double> A, int& IERR) {
  for (int i = 1; i <= N && IERR == 0; ++i) {
    // Row i of L.
    for (int j = ICOL(i); j <= i - 1; ++j) {
      double s = A(at(IDIAG, i, j));
      for (int k = std::max(ICOL(i), FIRSTR(j)); k <= j - 1; ++k)
        s -= A(at(IDIAG, i, k)) * A(at(IDIAG, k, j));
      A(at(IDIAG, i, j)) = s / A(IDIAG(j));
    }
    // Column i of U, the pivot last.
    for (int k = FIRSTR(i); k <= i; ++k) {
      double s = A(at(IDIAG, k, i));
      for (int m = std::max(FIRSTR(i), ICOL(k)); m <= k - 1; ++m)
        s -= A(at(IDIAG, k, m)) * A(at(IDIAG, m, i));
      A(at(IDIAG, k, i)) = s;
      if (k == i && SMINDL(s)) IERR = i;
    }
  }
}

void FHSSUB(Span1<const int> ICOL, Span1<const int> LASTC, Span1<const int> IDIAG, Span1<const double> A,
            int N, int /*SIZE*/, Span1<double> X, int& IERR) {
  for (int i = 1; i <= N; ++i) {
    if (SMINDL(A(IDIAG(i)))) IERR = i;
  }
  if (IERR != 0) return;
  for (int i = 1; i <= N; ++i) {
    double x = X(i);
    for (int k = ICOL(i); k <= i - 1; ++k) x -= A(at(IDIAG, i, k)) * X(k);
    X(i) = x;
  }
  for (int i = N; i >= 1; --i) {
    double x = X(i);
    for (int k = i + 1; k <= LASTC(i); ++k) x -= A(at(IDIAG, i, k)) * X(k);
    X(i) = x / A(IDIAG(i));
  }
}

void FHSKS1(Span1<double> A, Span1<const int> IDIAG, Span1<const int> ICOL, Span1<const int> LASTC, int N,
            Span1<const int> ORDER, Span1<const int> FIRSTR, int SIZE, Span1<double> X, Span1<double> CURR,
            double& DMAX, int& NODE, std::span<char> ROUTIN) {
  NODE = 0;
  DMAX = 0.0;
  int ierr = 0;
  FHSFCT(IDIAG, ICOL, N, FIRSTR, SIZE, A, ierr);
  if (ierr >= 1) {
    NODE = ORDER(ierr);
    text::assign(ROUTIN, "FHSFCT");
  } else {
    FHSSUB(ICOL, LASTC, IDIAG, A, N, SIZE, X, ierr);
    if (ierr >= 1) {
      NODE = ORDER(ierr);
      text::assign(ROUTIN, "FHSSUB");
    } else {
      for (int i = 1; i <= N; ++i) {
        double& current = CURR(ORDER(i));
        const double d = X(i) - current;
        if (std::fabs(d) > std::fabs(DMAX)) DMAX = d;
        current = X(i);
      }
    }
  }
  int zero_error = 0;
  if (SIZE > 0) SZEROD(SIZE, A.span(), zero_error);
}

void FHSKSV(Span1<double> A, int N, int SIZE, Span1<double> X, Span1<double> CURR, double& DMAX, int& NODE,
            std::span<char> ROUTIN, Span1<const int> IWORK) {
  const long long n = std::max(N, 0);
  auto segment = [&](int k) { return Span1<const int>(IWORK.data() + k * n, n); };
  const Span1<const int> order = segment(0);
  const Span1<const int> first = segment(2);
  const Span1<const int> last = segment(3);
  const Span1<const int> diag = segment(4);
  FHSKS1(A, diag, first, last, N, order, first, SIZE, X, CURR, DMAX, NODE, ROUTIN);
}

}  // namespace tnet
