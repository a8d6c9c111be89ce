// The envelope (skyline) solver of the fluid networks' linear systems: one
// row per fluid node, in a solution order, each row stored from its first to
// its last non-zero column, rows one after another without gaps. Element
// (i, j) of a stored row lies at diag(i) - i + j. The factorisation is done in
// place into a unit lower and an upper triangle, without pivoting.
//
// All arrays below are indexed by solution index, except the current values,
// which are indexed by fluid node.
#pragma once

#include <span>

#include "store/span1.hpp"

namespace tnet {

// Factorises the matrix in place (row i of L, then column i of U). FIRSTR(j)
// is the first row whose stretch holds column j above the diagonal. IERR must
// be 0 on entry; it returns 0 or the solution index of a zero pivot
// (|pivot| < 1.0E-37), where the factorisation stopped.
void FHSFCT(Span1<const int> IDIAG, Span1<const int> ICOL, int N, Span1<const int> FIRSTR, int SIZE,
            Span1<double> A, int& IERR);

// Solves L U x = b with the factors: b in X on entry, x on return. Any zero
// diagonal of U sets IERR to the last such index and leaves X untouched.
void FHSSUB(Span1<const int> ICOL, Span1<const int> LASTC, Span1<const int> IDIAG, Span1<const double> A,
            int N, int SIZE, Span1<double> X, int& IERR);

// Factorises, substitutes and copies the solution into CURR (by fluid node).
// DMAX is the largest change (signed, the first of equal magnitudes kept);
// NODE is 0, or the fluid node of the failing row, ROUTIN then naming the
// routine that failed ("FHSFCT" or "FHSSUB", blank-padded or cut). The matrix
// is zero on return, whatever happened.
void FHSKS1(Span1<double> A, Span1<const int> IDIAG, Span1<const int> ICOL, Span1<const int> LASTC, int N,
            Span1<const int> ORDER, Span1<const int> FIRSTR, int SIZE, Span1<double> X, Span1<double> CURR,
            double& DMAX, int& NODE, std::span<char> ROUTIN);

// FHSKS1 with the ordering taken from the five segments of N words of IWORK:
// solution order, inverse order, first column (also first row), last column,
// diagonal position.
void FHSKSV(Span1<double> A, int N, int SIZE, Span1<double> X, Span1<double> CURR, double& DMAX, int& NODE,
            std::span<char> ROUTIN, Span1<const int> IWORK);

}  // namespace tnet
