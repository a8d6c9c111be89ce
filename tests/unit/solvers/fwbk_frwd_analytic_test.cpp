// SLFWBK and SLFRWD on the reference networks with closed-form answers:
// radiative cooling to a boundary, two nodes by conduction, a chain to a
// boundary, and the energy balance of each step. The forward-backward scheme
// is the trapezoidal rule with the loads at the middle of the step (second
// order); forward differences are Euler's explicit method (first order).
// The tolerances are the leading error terms of those methods.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "reference_networks.hpp"
#include "solvers/solvers.hpp"
#include "store/control_constants.hpp"
#include "store/store.hpp"
#include "support/harness.hpp"
#include "support/stub_model.hpp"

namespace tnet {
namespace {

namespace reference = test::reference;

struct Method {
  std::string name;
  void (*run)();
  int order;
};

void PrintTo(const Method& m, std::ostream* os) { *os << m.name; }

class Analytic : public test::RuntimeTest, public ::testing::WithParamInterface<Method> {
 protected:
  void solve() { GetParam().run(); }
};

// One node radiating to a boundary at 0 K; SLFRWD's step is its stability
// limit, bounded here by DTMAX as the other's.
TEST_P(Analytic, RadiativeCoolingToABoundary) {
  const double e1 = reference::radiating_error(GetParam().run, 40.0);
  const double e2 = reference::radiating_error(GetParam().run, 20.0);
  // Halving the step divides the error by 2^order. The node falls from
  // 400 K to about 267 K with a time constant of 137 s at the start.
  EXPECT_NEAR(e1 / e2, std::pow(2.0, GetParam().order), 0.3);
  EXPECT_LT(std::abs(e1), GetParam().order == 2 ? 0.1 : 3.0);
  EXPECT_EQ(cc::TIMEO(), 2000.0);
  EXPECT_EQ(cc::TIMEN(), 2000.0);
  EXPECT_EQ(cc::TIMEM(), 2000.0);
}

// With loads Q1, Q2 each step adds dt (Q1 + Q2) to C1 T1 + C2 T2: the flows
// through the conductor cancel in both schemes.
TEST_P(Analytic, EveryStepBalancesTheEnergy) {
  reference::two_nodes();
  ModelStore& s = store();
  s.QINT(1) = 5.0;
  s.QINT(2) = 1.0;
  reference::fixed_steps(300.0, 5.0);
  std::vector<double> errors;
  double last = reference::kTwoNodesEnergy;
  test::stub_model().variables2 = [&] {
    const double e = s.CAP(1) * s.TEMP(1) + s.CAP(2) * s.TEMP(2);
    errors.push_back(e - last - (cc::TIMEN() - cc::TIMEO()) * 6.0);
    last = e;
  };
  solve();
  ASSERT_EQ(errors.size(), 60u);
  for (const double e : errors) EXPECT_NEAR(e, 0.0, 1.0e-6);
}

// Without loads the difference decays as exp(-lambda t), lambda = g (1/C1 +
// 1/C2), and the mean weighted by C stays. One step multiplies it by
// (1 - lambda dt / 2) / (1 + lambda dt / 2) (trapezoidal) or 1 - lambda dt
// (Euler): relative errors at t of -lambda^3 dt^2 t / 12 and
// -lambda^2 dt t / 2 to leading order.
TEST_P(Analytic, TwoNodesByConduction) {
  reference::two_nodes();
  ModelStore& s = store();
  const double dt = GetParam().order == 2 ? 2.0 : 0.5, t = 300.0;
  reference::fixed_steps(t, dt);
  solve();
  const double lambda = reference::kTwoNodesRate;
  const double diff = reference::two_nodes_difference(t);
  const double leading =
      GetParam().order == 2 ? -std::pow(lambda, 3) * dt * dt * t / 12.0 : -lambda * lambda * dt * t / 2.0;
  const double relative = (s.TEMP(1) - s.TEMP(2)) / diff - 1.0;
  EXPECT_NEAR(relative, leading, 0.1 * std::abs(leading));
  EXPECT_NEAR((200.0 * s.TEMP(1) + 600.0 * s.TEMP(2)) / 800.0, reference::kTwoNodesMean, 1e-8);
}

// A chain node 1 - node 2 - boundary node 3 at 0 (GL a and b): sums of two
// exponentials whose rates are the eigenvalues of the 2 x 2 system.
TEST_P(Analytic, ChainToABoundary) {
  reference::chain_to_boundary();
  ModelStore& s = store();
  const double dt = 1.0, t = 100.0;
  reference::fixed_steps(t, dt);
  solve();
  const reference::ChainAnswer exact = reference::chain_exact(t);
  // By t the fast mode (rate l2) is below 1E-3 in both. The trapezoidal
  // rule misses its decay by a relative l2^3 dt^2 t / 12, about 1E-5 here;
  // Euler's error is the slow mode's, relative l1^2 dt t / 2 (l1 the slow
  // rate).
  const double tol =
      GetParam().order == 2 ? 5e-5 : 1.2 * exact.slow * exact.slow * dt * t / 2.0 * std::abs(exact.t1) + 1e-3;
  EXPECT_NEAR(s.TEMP(1), exact.t1, tol);
  EXPECT_NEAR(s.TEMP(2), exact.t2, tol);
  EXPECT_EQ(s.TEMP(3), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Solvers, Analytic,
                         ::testing::Values(Method{"SLFWBK", &SLFWBK, 2}, Method{"SLFRWD", &SLFRWD, 1}),
                         [](const ::testing::TestParamInfo<Method>& i) { return i.param.name; });

}  // namespace
}  // namespace tnet
