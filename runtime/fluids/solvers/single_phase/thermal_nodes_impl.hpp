// What the thermal-node schemes of the single-phase solvers share: the node
// kinds, the load of a node, the balance correction of an arithmetic node,
// the forward-backward update of one node through S4TCLC, and the runaway
// check.
#pragma once

#include <span>
#include <string_view>

#include "store/span1.hpp"

namespace tnet::fluid::detail {

// STATUS "D"; with |CAP| >= 1.0E-37 (capacitive) or below (arithmetic).
[[nodiscard]] bool is_diffusion(int i);
[[nodiscard]] bool is_capacitive(int i);
[[nodiscard]] bool is_arithmetic(int i);

// Q = QALB + QEAR + QINT + QRES + QSOL of thermal node i, as it stands now.
[[nodiscard]] double node_load(int i);

// The correction d that brings an arithmetic node at absolute temperature
// ti into balance with its sums (G, GT, GR, GRT4 of SFGSUM) and load q: the
// linear solution, the radiative one, one Newton step with both, or
// 1.0E20 (0 without load) when it has no coupling.
[[nodiscard]] double arithmetic_correction(double g, double gt, double gr, double grt4, double q, double ti);

// T(i) += the correction of arithmetic node i against T and TF; a result
// above 1.0E10 or not a number ends the run (message 1 of `routine`).
// Returns the correction.
double balance_arithmetic_node(int i, Span1<double> T, Span1<const double> TF, std::string_view routine);

// One S4TCLC update of diffusion node i in T over the step dt, with its
// start-of-step net flow `half` and start temperature `t0`, its sums taken
// by SFGSUM from T and TF; raises RELXCC, NRLXCC. Returns the change.
double forward_backward_update(int i, double dt, double half, double t0, Span1<double> T,
                               Span1<const double> TF);

// The larger of two changes, taking the other when one is not a number.
[[nodiscard]] double larger_change(double a, double b);

// Copies n elements of `from` into `to` (n may be 0).
void copy(Span1<const double> from, Span1<double> to, int n);

}  // namespace tnet::fluid::detail
