// SLGEAR and SLGRDJ on small networks with answers from closed forms: the
// backward-Euler step of order 1 (SLGEAR's first iteration solves it exactly
// on a linear network), radiative cooling to a boundary, conduction between
// two nodes and along a chain, the energy balance of every step, and the
// periodic state that SOLCYC finds with each.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "cyclic/cyclic.hpp"
#include "diagnostics/undefined.hpp"
#include "network.hpp"
#include "reference_networks.hpp"
#include "solvers/solvers.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "support/boxes.hpp"
#include "support/harness.hpp"
#include "support/stub_model.hpp"

namespace tnet {
namespace {

namespace reference = test::reference;
using test::Network;

struct Solver {
  const char* name;
  void (*run)();
};
void PrintTo(const Solver& s, std::ostream* o) { *o << s.name; }
const Solver kGear{"SLGEAR", &SLGEAR};
const Solver kGrdj{"SLGRDJ", &SLGRDJ};

class GearAnalytic : public test::RuntimeTest, public ::testing::WithParamInterface<Solver> {
 protected:
  void settings(double end, double relxca) {
    test::undefined_controls();
    cc::TIMEO() = 0.0;
    cc::TIMEND() = end;
    cc::OUTINT() = end;
    cc::DTIMEI() = 0.01;
    cc::NLOOP() = 200;
    cc::RELXCA() = relxca;
  }
  void run() { GetParam().run(); }
  bool dense() const { return std::string(GetParam().name) == "SLGEAR"; }
  int steps = 0;
  void count_steps() {
    test::stub_model().variables2 = [this] { ++steps; };
  }
};

// Node 1 (C 100, at 10) joined by GL 2 to node 2 (C 50, at 0), node 2 by GL
// 1 to boundary node 3 at 0; node 2 also receives GF 0.5 from node 1 and
// carries the load 3. The first step, of order 1, solves
//   (C1/h + a) T1 - a T2 = C1/h T1'
//   -(a + f) T1 + (C2/h + a + b + f) T2 = C2/h T2' + Q2
// (the GF conductor stands only in node 2's row).
constexpr double kC1 = 100.0, kC2 = 50.0, kA = 2.0, kB = 1.0, kF = 0.5, kQ2 = 3.0;

void linear_chain() {
  reference::chain_to_boundary({{1, 2, kF}});  // the GF acts on its second node
  store().QINT(2) = kQ2;
}

// The backward-Euler step of h from (10, 0).
void backward_euler(double h, double& t1, double& t2) {
  const double a11 = kC1 / h + kA, a12 = -kA, a21 = -(kA + kF), a22 = kC2 / h + kA + kB + kF;
  const double r1 = kC1 / h * 10.0, r2 = kQ2;
  const double det = a11 * a22 - a12 * a21;
  t1 = (r1 * a22 - a12 * r2) / det;
  t2 = (a11 * r2 - a21 * r1) / det;
}

// SLGEAR's first iteration from the prediction (the start temperatures)
// gives the exact solution of the step; the second one a correction of
// rounding size, within RELXCA. The first step is tested against an
// explicit-Euler step and, at this RELXCA, taken again shorter: the
// accepted step's own length h is the one solved.
TEST_P(GearAnalytic, FirstStepIsBackwardEuler) {
  linear_chain();
  settings(8.0, 1.0e-9);
  cc::DTIMEI() = 4.0;
  struct Iterate {
    double timen, t1, t2;
  };
  std::vector<Iterate> iterates;
  int loopct = 0;
  double h = 0.0, v1 = 0.0, v2 = 0.0;
  test::stub_model().variables1 = [&] {
    if (cc::TIMEN() > 0.0) iterates.push_back({cc::TIMEN(), store().TEMP(1), store().TEMP(2)});
  };
  test::stub_model().variables2 = [&] {
    if (h != 0.0) return;
    h = cc::TIMEN();
    loopct = cc::LOOPCT();
    v1 = store().TEMP(1);
    v2 = store().TEMP(2);
  };
  run();
  ASSERT_GT(h, 0.0);
  EXPECT_LT(h, 4.0);
  double e1 = 0.0, e2 = 0.0;
  backward_euler(h, e1, e2);
  if (dense()) {
    std::vector<Iterate> accepted;
    for (const Iterate& it : iterates)
      if (it.timen == h) accepted.push_back(it);
    ASSERT_EQ(accepted.size(), 2u);
    EXPECT_NEAR(accepted[1].t1, e1, 1e-12);
    EXPECT_NEAR(accepted[1].t2, e2, 1e-12);
    EXPECT_EQ(loopct, 2);
  }
  // SLGRDJ converges on the same step, to within its criterion.
  EXPECT_NEAR(v1, e1, 1e-8);
  EXPECT_NEAR(v2, e2, 1e-8);
}

// The same on a radiative node: C (T - T0) / h = -STEFAN g T^4 (boundary at
// 0 K), whose root the test finds by bisection, h the accepted first step.
TEST_P(GearAnalytic, FirstRadiativeStepIsBackwardEuler) {
  reference::radiating_node();
  settings(100.0, 1.0e-10);
  cc::TABS() = 0.0;
  cc::DTIMEI() = 20.0;
  double first = 0.0, h = 0.0;
  test::stub_model().variables2 = [&] {
    if (h != 0.0) return;
    h = cc::TIMEN();
    first = store().TEMP(1);
  };
  run();
  ASSERT_GT(h, 0.0);
  const double sigma = cc::STEFAN();
  auto residual = [&](double t) { return 1000.0 * (t - 400.0) / h + sigma * 0.5 * std::pow(t, 4.0); };
  double lo = 300.0, hi = 400.0;
  for (int k = 0; k < 200; ++k) (residual((lo + hi) / 2) > 0 ? hi : lo) = (lo + hi) / 2;
  EXPECT_NEAR(first, lo, 1e-9);
}

// C dT/dt = -STEFAN g T^4 to a boundary at 0 K: T(t) = (T0^-3 + 3 STEFAN g t
// / C)^(-1/3). The steps follow RELXCA: the error per step is of the order
// of RELXCA x the node's scale (400 K), so the error of the run is within
// the steps times that.
TEST_P(GearAnalytic, RadiativeCooling) {
  reference::radiating_node();
  ModelStore& s = store();
  std::vector<double> errors;
  for (double relxca : {1e-6, 1e-8}) {
    s.TEMP(1) = 400.0;
    settings(2000.0, relxca);
    cc::TABS() = 0.0;
    steps = 0;
    count_steps();
    run();
    errors.push_back(std::abs(s.TEMP(1) - reference::radiating_exact(2000.0)));
    EXPECT_LT(errors.back(), steps * relxca * 400.0);
  }
  EXPECT_LT(errors[1], errors[0]);
}

// Two nodes joined by GL 3, capacitances 200 and 600, at 100 and 20: the
// difference decays as exp(-g (1/C1 + 1/C2) t); the mean weighted by C
// stays, as every step's balance keeps it.
TEST_P(GearAnalytic, TwoNodesByConduction) {
  reference::two_nodes();
  ModelStore& s = store();
  settings(300.0, 1.0e-8);
  steps = 0;
  count_steps();
  run();
  EXPECT_NEAR(s.TEMP(1) - s.TEMP(2), reference::two_nodes_difference(300.0), steps * 1.0e-8 * 373.15);
  EXPECT_NEAR((200.0 * s.TEMP(1) + 600.0 * s.TEMP(2)) / 800.0, reference::kTwoNodesMean,
              dense() ? 1e-9 : 1e-7);
}

// With loads, every step adds (Q1 + Q2) dt to C1 T1 + C2 T2: the formulas
// are exact for the linear growth of the energy.
TEST_P(GearAnalytic, EveryStepBalancesTheEnergy) {
  reference::two_nodes();
  ModelStore& s = store();
  s.QINT(1) = 5.0;
  s.QINT(2) = 1.0;
  settings(300.0, 1.0e-8);
  std::vector<double> gains;
  const double e0 = reference::kTwoNodesEnergy;
  test::stub_model().variables2 = [&] {
    gains.push_back(s.CAP(1) * s.TEMP(1) + s.CAP(2) * s.TEMP(2) - e0 - 6.0 * cc::TIMEN());
  };
  run();
  ASSERT_GT(gains.size(), 10u);
  // SLGRDJ stops each step with corrections of up to RELXCA left: up to
  // RELXCA (C1 + C2) per step.
  const double allowed = dense() ? 1e-6 : static_cast<double>(gains.size()) * 1.0e-8 * 800.0;
  for (double g : gains) EXPECT_NEAR(g, 0.0, allowed);
}

// Node 1 - node 2 - boundary node 3 at 0 (GL a and b): the temperatures are
// sums of two exponentials whose rates are the eigenvalues of the 2 x 2
// system.
TEST_P(GearAnalytic, ChainToABoundary) {
  reference::chain_to_boundary();
  ModelStore& s = store();
  settings(100.0, 1.0e-8);
  steps = 0;
  count_steps();
  run();
  const reference::ChainAnswer exact = reference::chain_exact(100.0);
  EXPECT_NEAR(s.TEMP(1), exact.t1, steps * 1.0e-8 * 283.15);
  EXPECT_NEAR(s.TEMP(2), exact.t2, steps * 1.0e-8 * 283.15);
  EXPECT_EQ(s.TEMP(3), 0.0);
}

// SOLCYC repeats each Gear solver to the periodic state of node 1 (C 1000,
// GL 2 to a boundary at 0) under the load 10 + 5 sin(2 pi t / 600):
// T = Q0 / g - Q1 C w / (g^2 + (C w)^2) at the start of a period. The step
// choices differ from cycle to cycle, so the ends of two cycles differ by a
// few thousandths: DTCRIT 0.01.
TEST_P(GearAnalytic, CyclicDriverRunsEachSolver) {
  constexpr double kC = 1000.0, kG = 2.0, kQ0 = 10.0, kQ1 = 5.0, kPeriod = 600.0;
  Network n;
  n.nodes = {1, 2};
  n.gl = {{1, 2, kG}};
  test::load_network(n);
  ModelStore& s = store();
  s.STATUS(2) = 'B';
  s.CAP(1) = kC;
  settings(kPeriod, 1.0e-8);
  SETUND(cc::TIMEND());
  test::stub_model().variables1 = [&] {
    s.QINT(1) = kQ0 + kQ1 * std::sin(2.0 * std::numbers::pi * cc::TIMEM() / kPeriod);
  };
  std::string kind;
  double longest = 0.0;
  test::stub_model().variables2 = [&] {
    kind = std::string(cc::SOLVER().trim());
    longest = std::max(longest, cc::DTIMEU());
  };
  SOLCYC(GetParam().name, 1.0e-2, 1.0e10, kPeriod, 500, " ", "NONE");
  const double w = 2.0 * std::numbers::pi / kPeriod;
  const double exact = kQ0 / kG - kQ1 * kC * w / (kG * kG + kC * w * kC * w);
  // The correctors evaluate the loads at the middle of the step (TIMEM):
  // they lag by up to half the longest step, which shifts the swing of
  // amplitude Q1 / sqrt(g^2 + (C w)^2) by up to that lag times w. The cycles
  // stop within DTCRIT of each other (each one takes 0.3 of the distance
  // left, exp(-g / C x 600)).
  const double lag = longest / 2.0 * w * kQ1 / std::sqrt(kG * kG + kC * w * kC * w);
  EXPECT_NEAR(s.TEMP(1), exact, lag + 1.0e-2);
  EXPECT_EQ(kind, "CYTH");
  EXPECT_EQ(cc::MODULE().trim(), GetParam().name);
  EXPECT_TRUE(cc::SOLVER().blank());
  EXPECT_EQ(s.FLAGS(flag::kWorkTop), 1);
  EXPECT_TRUE(test::boxes_in(listing_.lines()).empty()) << listing_.text();
}

std::string solver_name(const ::testing::TestParamInfo<Solver>& p) { return p.param.name; }
INSTANTIATE_TEST_SUITE_P(Both, GearAnalytic, ::testing::Values(kGear, kGrdj), solver_name);

// SLGEAR's Jacobian of nd diffusion nodes needs 12 N + nd (nd - 1) + N
// doubles from the solver's top: with 41 for N = 3, nd = 2 and only 40 free,
// the first iteration ends the run.
TEST(GearCorrector, JacobianThatDoesNotFit) {
  test::reset_all();
  test::TempDir dir;
  test::ListingCapture listing;
  linear_chain();
  test::undefined_controls();
  cc::TIMEO() = 0.0;
  cc::TIMEND() = 8.0;
  cc::OUTINT() = 8.0;
  cc::DTIMEI() = 4.0;
  cc::NLOOP() = 20;
  cc::RELXCA() = 1e-9;
  ModelStore& s = store();
  s.FLAGS(flag::kWorkTop) = s.FLAGS(flag::kDystor) - 40 + 1;
  int v1 = 0;
  test::stub_model().variables1 = [&] { ++v1; };
  EXPECT_THROW(SLGEAR(), test::RunEnded);
  EXPECT_EQ(v1, 2);  // the start's and the first iteration's
  const std::vector<test::Box> m = test::boxes_in(listing.lines());
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].severity, "FATAL ERROR");
  EXPECT_EQ(m[0].number, 1);
  EXPECT_EQ(m[0].routine, "S5JINT");
  EXPECT_EQ(
      m[0].text,
      "SLGEAR: Insufficient double precision work space@Increase DYSTOR on $EXECUTION record, see User Manual description of $EXECUTION block");
  // One double more and it fits.
  s.FLAGS(flag::kWorkTop) -= 1;
  cc::TIMEO() = 0.0;
  SLGEAR();
  EXPECT_EQ(cc::TIMEO(), 8.0);
}

}  // namespace
}  // namespace tnet
