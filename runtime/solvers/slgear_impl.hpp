// Internals shared by the Gear solvers SLGEAR and SLGRDJ: the history of one
// call (time ring, difference ring, order, step-ratio products) as the step
// loop keeps it and the correctors read it, and the two correctors.
//
// Work space, from the solver's WORK top, in columns of N doubles (named in
// `col` below).
#pragma once

#include <string_view>

#include "solvers/frame.hpp"
#include "store/span1.hpp"

namespace tnet::solver::gear {

inline constexpr int kRing = 8;
inline constexpr int kMaxOrder = 6;

// The work-space columns, 1-based; column 1 is unused.
namespace col {
// The difference ring: ring slot s (0-based) is column kRingFirst + s.
inline constexpr int kRingFirst = 2;
inline constexpr int kRingLast = kRingFirst + kRing - 1;
// The history term B.
inline constexpr int kHistory = 10;
// The residual, then the correction.
inline constexpr int kCorrection = 11;
// The node scales.
inline constexpr int kScale = 12;
// The correctors' space from here on: SLGEAR's dense Jacobian, SLGRDJ's
// diagonal.
inline constexpr int kCorrector = 13;
}  // namespace col

struct History {
  int n = 0;                     // thermal nodes
  long long top = 0;             // the solver's WORK top: column 1 starts there
  double times[kRing]{};         // accepted times; slots never filled hold 0
  int pos = 0;                   // slot of t_n
  int order = 1;                 // k
  double beta[kMaxOrder + 2]{};  // beta_0 .. beta_7 of the current step

  // The slot j places before t_n.
  int slot(int j) const { return ((pos - j) % kRing + kRing) % kRing; }
  // t_(n-j).
  double t_back(int j) const { return times[slot(j)]; }
  // Column q (1-based, `col`) of the work space: N doubles.
  Span1<double> column(int q) const;
  // The difference phi_j (phi_0 the absolute temperatures at t_n).
  Span1<double> phi(int j) const { return column(slot(j) + col::kRingFirst); }
};

// A call of a Gear solver, its frame, start sequence and step loop: with the
// dense corrector (SLGEAR) or the diagonal one (SLGRDJ).
void run_gear(bool dense);

// What a corrector hands back besides TEMP, RELXCC, NRLXCC and LOOPCT.
struct Correction {
  double alpha = 0.0;      // sum over m = 1..k of 1 / (t_(n+1) - t_(n+1-m))
  bool converged = false;  // the last iteration met RELXCA
  bool compact = false;    // the corrections (col::kCorrection) are by diffusion node (i-th in place i)
};

// SLGEAR's corrector: Newton iterations on all diffusion nodes at once with
// the dense Jacobian. Returns converged, or ends the run.
Correction S5CORR(const Frame& frame, const History& h);
// SLGRDJ's corrector: diagonal Newton steps node by node; gives up (not
// converged) as soon as the largest correction grows.
Correction S6CORR(const Frame& frame, const History& h);

// Pieces both correctors share.

// The history term (S5JINT, S6JINT) at TIMEN: returns alpha and fills
// column col::kHistory with B, for the diffusion nodes only (0 elsewhere)
// or for all.
double history_term(const History& h, bool diffusion_only, std::string_view guard);

// Residual F and diagonal J of diffusion node i at the current temperatures.
// With `row` (N places, zeroed by the caller), each neighbour's
// off-diagonal entry -dF/dT_j is added at its place (fluid neighbours have
// none).
struct Balance {
  double f, diagonal;
};
Balance node_balance(int i, double alpha, double b, double* row, std::string_view guard);

// Update of one iteration (S5CONV, S6CONV): TEMP of the diffusion nodes plus
// their corrections (by node, or compact), RELXCC and NRLXCC. Ends the run
// on a temperature that is not a number, then on one above 1.0E10 (a
// runaway that the step test, which sees only the last correction, would
// accept). True when RELXCC meets RELXCA;
// ends the run when it does not and NLOOP iterations are done.
bool update_and_test(const Frame& frame, Span1<const double> delta, bool compact, std::string_view routine);

}  // namespace tnet::solver::gear
