// The reference networks of the transient solver tests and their answers in
// closed form: two nodes joined by one conductor, a chain of two nodes to a
// boundary, and one node radiating to a boundary at 0 K.
#pragma once

#include <vector>

#include "network.hpp"

namespace tnet::test::reference {

// Two nodes joined by GL 3, capacitances 200 and 600, at 100 and 20.
void two_nodes();
// Without loads their difference decays as exp(-rate t) and the mean
// weighted by C stays.
inline constexpr double kTwoNodesRate = 3.0 * (1.0 / 200.0 + 1.0 / 600.0);
inline constexpr double kTwoNodesEnergy = 200.0 * 100.0 + 600.0 * 20.0;
inline constexpr double kTwoNodesMean = kTwoNodesEnergy / 800.0;
[[nodiscard]] double two_nodes_difference(double t);

// Node 1 (C 100, at 10) - GL 2 - node 2 (C 50, at 0) - GL 1 - boundary node
// 3 at 0, and the GF conductors given.
void chain_to_boundary(const std::vector<Conductor>& gf = {});
// The temperatures of nodes 1 and 2 at t: sums of two exponentials whose
// rates are the eigenvalues of the 2 x 2 system; `slow` is the rate of the
// slower one (negative).
struct ChainAnswer {
  double t1, t2, slow;
};
[[nodiscard]] ChainAnswer chain_exact(double t);

// Node 1 (C 1000, at 400) radiating through GR 0.5 to boundary node 2 at 0.
// With TABS 0: C dT/dt = -STEFAN g T^4, so T(t) = (T0^-3 + 3 STEFAN g t /
// C)^(-1/3).
void radiating_node();
[[nodiscard]] double radiating_exact(double t);

// A massless antenna (node 3) radiating through GR kAntennaGr to a space
// node (99) at exactly 0 K, beside two bodies (nodes 1 and 2, C 100 and 200,
// at 50 C and 20 C) joined to a 20 C boundary (98); kind-5 event times
// `events`. Loads and controls are the caller's.
inline constexpr double kAntennaGr = 0.01;
void antenna(const std::vector<double>& events);

// The bodies of antenna() (nodes 1, 2, boundary 98 as internal 3) with,
// when `tie` > 0, a massless antenna of two nodes: 3 (lit) tied by GL 3-4 of
// `tie` to 4, which radiates through GR kAntennaGr to a space node (99) at
// exactly 0 K (internal 5 and 6 the boundaries); the antenna from 20 C.
void antenna_pair(double tie, const std::vector<double>& events);

// The controls of a run from 0 to `end` in steps of `dt` (DTIMEI and DTMAX),
// converged tightly (NLOOP 200, RELXCA 1E-11) so that only the step's error
// remains; the others undefined.
void fixed_steps(double end, double dt);

// The error at 2000 s of `run` on the radiating node in steps of `dt`, in a
// store started afresh.
[[nodiscard]] double radiating_error(void (*run)(), double dt);

// A bolted joint of two massless nodes: board 1 (C 500, QI 40) - GL 1 - lug
// 2 - GL 1E5 - pad 3 - GL 0.5 - baseplate 4 (C 20000) - GL 1 - boundary 99
// at 0 C (internal 5), all from 20 C; the controls undefined, TIMEO 0,
// TIMEND 4000, OUTINT 1000, DTIMEI 60, NLOOP 500, RELXCA 1E-3.
void bolted_joint();

}  // namespace tnet::test::reference
