// What SLFWBK's step start and S4TCLC share: the Newton passes that bring a
// node without capacitance, joined by both linear and radiative conductors,
// into balance.
#pragma once

namespace tnet::solver {

// Damped Newton passes on G Ta + R Ta^4 = H + Q + S (Ta = x + TABS) from
// x = t; they stop after NLOOP passes, when a correction is at most
// 100 RELXCA, when x runs away (NaN included), or after one pass when
// METHOD has the bit 1024. Returns x.
[[nodiscard]] double arithmetic_newton(double t, double g, double h, double r, double s, double q,
                                       double tabs, double dampt, int nloop, double relxca);

}  // namespace tnet::solver
