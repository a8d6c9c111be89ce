// The pieces the thermal-node schemes of the single-phase solvers share:
// node kinds, loads, the arithmetic-node balance (FSTARH and STSTAB), one
// forward-backward node update through S4TCLC, and the element-wise
// helpers AADDR2, ASUBR2 and GTMXDF.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "diagnostics/guard.hpp"
#include "diagnostics/undefined.hpp"
#include "fluids/solvers/common/sums.hpp"
#include "fluids/solvers/single_phase/thermal_nodes_impl.hpp"
#include "fluids/solvers/single_phase/thermal_schemes_impl.hpp"
#include "solvers/arith.hpp"
#include "solvers/node_arith.hpp"
#include "solvers/node_fatal.hpp"
#include "solvers/services.hpp"
#include "solvers/tied_groups.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"

namespace tnet {

namespace fluid::detail {

bool is_diffusion(int i) { return store().STATUS(i) == 'D'; }
bool is_capacitive(int i) { return is_diffusion(i) && !SMINRL(store().CAP(i)); }
bool is_arithmetic(int i) { return is_diffusion(i) && SMINRL(store().CAP(i)); }

double node_load(int i) { return solver::node_load(store(), i); }

// The fluid solvers' balance in its defined order of operations, which
// differs from the thermal solvers' solver::balance_change.
double arithmetic_correction(double g, double gt, double gr, double grt4, double q, double ti) {
  const bool no_g = SMINRL(g), no_gr = SMINRL(gr);
  if (no_g && no_gr) return std::abs(q) > 1.0e-37 ? 1.0e20 : 0.0;
  if (no_gr) return (gt + q) / g - ti;
  if (no_g) return solver::root4((q + grt4) / gr) - ti;
  return (gt + q + grt4 - g * ti - gr * solver::pow4(ti)) / (4.0 * gr * solver::pow3(ti) + g);
}

double balance_arithmetic_node(int i, Span1<double> T, Span1<const double> TF, std::string_view routine) {
  double g = 0.0, gt = 0.0, gr = 0.0, grt4 = 0.0;
  const double tabs = cc::TABS();
  SFGSUM(0, i, T.span(), TF.span(), cc::STEFAN(), tabs, g, gt, gr, grt4);
  const double d = arithmetic_correction(g, gt, gr, grt4, node_load(i), T(i) + tabs);
  T(i) += d;
  if (solver::runaway(T(i))) solver::runaway_fatal("", i, 1, routine);
  return d;
}

double forward_backward_update(int i, double dt, double half, double t0, Span1<double> T,
                               Span1<const double> TF) {
  ModelStore& s = store();
  const double tabs = cc::TABS();
  double g = 0.0, gt = 0.0, gr = 0.0, grt4 = 0.0;
  SFGSUM(0, i, T.span(), TF.span(), cc::STEFAN(), tabs, g, gt, gr, grt4);
  // S4TCLC finds the node's net flow at WORK(IHALF + NODE) and its start
  // temperature at WORK(ISAVE + NODE): a two-element array with the
  // offsets chosen so that node i reads elements 1 and 2.
  const std::array<double, 2> w{half, t0};
  double change = 0.0;
  S4TCLC(s.CAP.all(), cc::DAMPT(), dt, 2, cc::NLOOPT(), static_cast<int>(T.size()), i, s.QALB.all(),
         s.QEAR.all(), s.QINT.all(), 1 - i, s.QRES.all(), s.QSOL.all(), cc::RELXCA(), g, gt, gr, grt4, tabs,
         2 - i, T.span(), w, cc::RELXCC(), cc::NRLXCC(), change);
  return change;
}

double larger_change(double a, double b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return a > b ? a : b;
}

void copy(Span1<const double> from, Span1<double> to, int n) {
  for (int k = 1; k <= n; ++k) to(k) = from(k);
}

}  // namespace fluid::detail

void FSTARH(Span1<double> T, Span1<const double> TF, fluid::TiedPasses& TIED) {
  const int nnd = store().FLAGS(flag::kThermalNodes);
  const double relxca = cc::RELXCA(), tabs = cc::TABS();
  // Where some unit's κ is above 0.5, or a group's joint solve failed,
  // each node is judged by its own corrections after the pass; else RELXCC
  // is the largest correction.
  solver::NodeStop& stop = TIED.arithmetic_stop();
  double& relxcc = cc::RELXCC();
  relxcc = 0.0;
  double scale = 0.0;
  auto balance = [&](int i) {
    scale = std::max(scale, std::abs(T(i) + tabs));
    const double d = fluid::detail::balance_arithmetic_node(i, T, TF, "FSTARH");
    if (TIED.arithmetic_per_node()) stop.note(i, d);
    solver::keep_largest(d, i, relxcc, cc::NRLXCC());
  };
  for (int i = 1; i <= nnd; ++i) {
    if (!fluid::detail::is_arithmetic(i)) continue;
    const int g = TIED.arithmetic_group_of(i);
    if (g == 0) {
      balance(i);
      continue;
    }
    // A group is solved at its first member still without capacitance
    // (a member that model code has made a boundary is held), in one joint
    // step; node by node once its matrix could not be solved.
    if (TIED.arithmetic_entry(g) != i) continue;
    for (const int m : TIED.arithmetic_members(g)) scale = std::max(scale, std::abs(T(m) + tabs));
    TIED.solve_arithmetic(
        g, [&] { return TIED.joint_arithmetic(g, T, TF, "FSTARH") >= 0.0; }, balance);
  }
  if (!TIED.arithmetic_per_node()) return;
  fluid::TiedPasses::report(stop.judge_all(nnd, fluid::detail::is_arithmetic, scale, relxca), relxca);
}

void AADDR2(Span1<const double> X, Span1<const double> Y, int N, Span1<double> Z, int& IERR) {
  PassGuard guard("AADDR2");
  for (int k = 1; k <= N; ++k) {
    guard.pass();
    Z(k) = X(k) + Y(k);
  }
  IERR = 0;
}

void ASUBR2(Span1<const double> X, Span1<const double> Y, int N, Span1<double> Z, int& IERR) {
  PassGuard guard("ASUBR2");
  for (int k = 1; k <= N; ++k) {
    guard.pass();
    Z(k) = X(k) - Y(k);
  }
  IERR = 0;
}

double GTMXDF(Span1<const double> X, Span1<const double> Y, int N) {
  PassGuard guard("GTMXDF");
  double largest = 0.0;
  for (int k = 1; k <= N; ++k) {
    guard.pass();
    const double d = std::abs(X(k) - Y(k));
    if (d > largest) largest = d;
  }
  return largest;
}

}  // namespace tnet
