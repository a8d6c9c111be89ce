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

#include "network.hpp"
#include "solvers/solvers.hpp"
#include "store/control_constants.hpp"
#include "store/store.hpp"
#include "support/harness.hpp"
#include "support/stub_model.hpp"

namespace tnet {
namespace {

using test::Network;

struct Method {
  std::string name;
  void (*run)();
  int order;
};

void PrintTo(const Method& m, std::ostream* os) { *os << m.name; }

class Analytic : public test::RuntimeTest, public ::testing::WithParamInterface<Method> {
 protected:
  // A run from 0 to `end` in steps of `dt`, converged tightly so that only
  // the step's error remains. SLFRWD's step is its stability limit, bounded
  // here by DTMAX.
  void settings(double end, double dt) {
    test::undefined_controls();
    cc::TIMEO() = 0.0;
    cc::TIMEND() = end;
    cc::OUTINT() = end;
    cc::DTIMEI() = dt;
    cc::DTMAX() = dt;
    cc::NLOOP() = 200;
    cc::RELXCA() = 1.0e-11;
  }
  void solve() { GetParam().run(); }
};

// One node of capacitance C radiating through GR g to a boundary at 0 K:
// T(t) = (T0^-3 + 3 STEFAN g t / C)^(-1/3).
double radiative_error(void (*run)(), double dt) {
  test::reset_all();
  Network n;
  n.nodes = {1, 2};
  n.gr = {{1, 2, 0.5}};
  test::load_network(n);
  ModelStore& s = store();
  s.STATUS(2) = 'B';
  s.CAP(1) = 1000.0;
  s.TEMP(1) = 400.0;
  s.TEMP(2) = 0.0;
  test::undefined_controls();
  cc::TABS() = 0.0;
  cc::TIMEO() = 0.0;
  cc::TIMEND() = 2000.0;
  cc::OUTINT() = 2000.0;
  cc::DTIMEI() = dt;
  cc::DTMAX() = dt;
  cc::NLOOP() = 200;
  cc::RELXCA() = 1.0e-11;
  run();
  const double exact = std::pow(std::pow(400.0, -3.0) + 3.0 * cc::STEFAN() * 0.5 * 2000.0 / 1000.0, -1.0 / 3.0);
  return s.TEMP(1) - exact;
}

TEST_P(Analytic, RadiativeCoolingToABoundary) {
  const double e1 = radiative_error(GetParam().run, 40.0);
  const double e2 = radiative_error(GetParam().run, 20.0);
  // Halving the step divides the error by 2^order. The node falls from
  // 400 K to about 267 K with a time constant of 137 s at the start.
  EXPECT_NEAR(e1 / e2, std::pow(2.0, GetParam().order), 0.3);
  EXPECT_LT(std::abs(e1), GetParam().order == 2 ? 0.1 : 3.0);
  EXPECT_EQ(cc::TIMEO(), 2000.0);
  EXPECT_EQ(cc::TIMEN(), 2000.0);
  EXPECT_EQ(cc::TIMEM(), 2000.0);
}

// Two nodes joined by GL 3, capacitances 200 and 600, at 100 and 20.
void two_nodes() {
  Network n;
  n.nodes = {1, 2};
  n.gl = {{1, 2, 3.0}};
  test::load_network(n);
  ModelStore& s = store();
  s.CAP(1) = 200.0;
  s.CAP(2) = 600.0;
  s.TEMP(1) = 100.0;
  s.TEMP(2) = 20.0;
}

// With loads Q1, Q2 each step adds dt (Q1 + Q2) to C1 T1 + C2 T2: the flows
// through the conductor cancel in both schemes.
TEST_P(Analytic, EveryStepBalancesTheEnergy) {
  two_nodes();
  ModelStore& s = store();
  s.QINT(1) = 5.0;
  s.QINT(2) = 1.0;
  settings(300.0, 5.0);
  std::vector<double> errors;
  double last = 200.0 * 100.0 + 600.0 * 20.0;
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
  two_nodes();
  ModelStore& s = store();
  const double dt = GetParam().order == 2 ? 2.0 : 0.5, t = 300.0;
  settings(t, dt);
  solve();
  const double lambda = 3.0 * (1.0 / 200.0 + 1.0 / 600.0);
  const double diff = 80.0 * std::exp(-lambda * t);
  const double leading = GetParam().order == 2 ? -std::pow(lambda, 3) * dt * dt * t / 12.0
                                               : -lambda * lambda * dt * t / 2.0;
  const double relative = (s.TEMP(1) - s.TEMP(2)) / diff - 1.0;
  EXPECT_NEAR(relative, leading, 0.1 * std::abs(leading));
  const double mean = (200.0 * 100.0 + 600.0 * 20.0) / 800.0;
  EXPECT_NEAR((200.0 * s.TEMP(1) + 600.0 * s.TEMP(2)) / 800.0, mean, 1e-8);
}

// A chain node 1 - node 2 - boundary node 3 at 0 (GL a and b): sums of two
// exponentials whose rates are the eigenvalues of the 2 x 2 system.
TEST_P(Analytic, ChainToABoundary) {
  Network n;
  n.nodes = {1, 2, 3};
  n.gl = {{1, 2, 2.0}, {2, 3, 1.0}};
  test::load_network(n);
  ModelStore& s = store();
  const double c1 = 100.0, c2 = 50.0, a = 2.0, b = 1.0;
  s.CAP(1) = c1;
  s.CAP(2) = c2;
  s.STATUS(3) = 'B';
  s.TEMP(1) = 10.0;
  s.TEMP(2) = 0.0;
  s.TEMP(3) = 0.0;
  const double dt = 1.0, t = 100.0;
  settings(t, dt);
  solve();
  const double m11 = -a / c1, m12 = a / c1, m21 = a / c2, m22 = -(a + b) / c2;
  const double tr = m11 + m22, det = m11 * m22 - m12 * m21;
  const double l1 = tr / 2 + std::sqrt(tr * tr / 4 - det), l2 = tr / 2 - std::sqrt(tr * tr / 4 - det);
  const double v1y = l1 - m11, v2y = l2 - m11;
  const double k1 = 10.0 * v2y / (m12 * (v2y - v1y)), k2 = -10.0 * v1y / (m12 * (v2y - v1y));
  const double exact1 = k1 * m12 * std::exp(l1 * t) + k2 * m12 * std::exp(l2 * t);
  const double exact2 = k1 * v1y * std::exp(l1 * t) + k2 * v2y * std::exp(l2 * t);
  // By t the fast mode (rate l2) is below 1E-3 in both. The trapezoidal
  // rule misses its decay by a relative l2^3 dt^2 t / 12, about 1E-5 here;
  // Euler's error is the slow mode's, relative l1^2 dt t / 2.
  const double tol = GetParam().order == 2 ? 5e-5 : 1.2 * l1 * l1 * dt * t / 2.0 * std::abs(exact1) + 1e-3;
  EXPECT_NEAR(s.TEMP(1), exact1, tol);
  EXPECT_NEAR(s.TEMP(2), exact2, tol);
  EXPECT_EQ(s.TEMP(3), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Solvers, Analytic,
                         ::testing::Values(Method{"SLFWBK", &SLFWBK, 2}, Method{"SLFRWD", &SLFRWD, 1}),
                         [](const ::testing::TestParamInfo<Method>& i) { return i.param.name; });

}  // namespace
}  // namespace tnet
