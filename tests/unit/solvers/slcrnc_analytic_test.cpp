// SLCRNC on small networks whose answers come from closed forms: radiative
// cooling to a boundary, conduction between two nodes and along a chain to a
// boundary, and the energy balance of each step. The error shrinks with the
// step as a second-order method's does.
#include <gtest/gtest.h>

#include <cmath>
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

class Analytic : public test::RuntimeTest {
 protected:
  // Common settings of a run from 0 to `end` in steps of `dt`, converged
  // tightly so that only the step's error remains.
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
};

// One node of capacitance C radiating through GR g to a boundary at 0 K:
// C dT/dt = -STEFAN g T^4, so T(t) = (T0^-3 + 3 STEFAN g t / C)^(-1/3).
double radiative_error(double dt) {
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
  SLCRNC();
  const double sigma = cc::STEFAN();
  const double exact = std::pow(std::pow(400.0, -3.0) + 3.0 * sigma * 0.5 * 2000.0 / 1000.0, -1.0 / 3.0);
  return s.TEMP(1) - exact;
}

TEST_F(Analytic, RadiativeCoolingToABoundaryIsSecondOrder) {
  const double e1 = radiative_error(40.0);
  const double e2 = radiative_error(20.0);
  // The node falls from 400 K to about 267 K; the time constant at the start
  // is C / (4 STEFAN g T^3) = 137 s.
  EXPECT_LT(std::abs(e1), 0.1);
  EXPECT_NEAR(e1 / e2, 4.0, 0.3);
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

// With loads Q1, Q2 each step adds dt (Q1 + Q2) to C1 T1 + C2 T2 exactly
// (the trapezoidal balance, up to the convergence criterion).
TEST_F(Analytic, EveryStepBalancesTheEnergy) {
  two_nodes();
  ModelStore& s = store();
  s.QINT(1) = 5.0;
  s.QINT(2) = 1.0;
  settings(300.0, 5.0);
  struct Step {
    double dt, energy;
  };
  std::vector<Step> steps;
  double last_energy = 200.0 * 100.0 + 600.0 * 20.0;
  test::stub_model().variables2 = [&] {
    const double e = s.CAP(1) * s.TEMP(1) + s.CAP(2) * s.TEMP(2);
    steps.push_back({cc::TIMEN() - cc::TIMEO(), e - last_energy});
    last_energy = e;
  };
  SLCRNC();
  ASSERT_EQ(steps.size(), 60u);
  for (const Step& st : steps) EXPECT_NEAR(st.energy, st.dt * 6.0, 1.0e-6);
}

// Without loads the difference decays as exp(-g (1/C1 + 1/C2) t) and the
// mean weighted by C stays.
TEST_F(Analytic, TwoNodesByConduction) {
  two_nodes();
  ModelStore& s = store();
  settings(300.0, 2.0);
  SLCRNC();
  const double lambda = 3.0 * (1.0 / 200.0 + 1.0 / 600.0);
  const double diff = 80.0 * std::exp(-lambda * 300.0);
  const double mean = (200.0 * 100.0 + 600.0 * 20.0) / 800.0;
  EXPECT_NEAR(s.TEMP(1) - s.TEMP(2), diff, 2e-3 * diff);
  EXPECT_NEAR((200.0 * s.TEMP(1) + 600.0 * s.TEMP(2)) / 800.0, mean, 1e-8);
}

// A chain node 1 - node 2 - boundary node 3 at 0 (GL a and b): the two
// temperatures are sums of two exponentials whose rates are the eigenvalues
// of the 2 x 2 system, computed here in closed form.
TEST_F(Analytic, ChainToABoundary) {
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
  settings(100.0, 1.0);
  SLCRNC();
  // dT/dt = M T with M = [[-a/c1, a/c1], [a/c2, -(a+b)/c2]].
  const double m11 = -a / c1, m12 = a / c1, m21 = a / c2, m22 = -(a + b) / c2;
  const double tr = m11 + m22, det = m11 * m22 - m12 * m21;
  const double l1 = tr / 2 + std::sqrt(tr * tr / 4 - det), l2 = tr / 2 - std::sqrt(tr * tr / 4 - det);
  // Eigenvectors (m12, l - m11); T(0) = (10, 0) = k1 v1 + k2 v2.
  const double v1y = l1 - m11, v2y = l2 - m11;
  const double k1 = 10.0 * v2y / (m12 * (v2y - v1y)), k2 = -10.0 * v1y / (m12 * (v2y - v1y));
  const double t = 100.0;
  const double exact1 = k1 * m12 * std::exp(l1 * t) + k2 * m12 * std::exp(l2 * t);
  const double exact2 = k1 * v1y * std::exp(l1 * t) + k2 * v2y * std::exp(l2 * t);
  EXPECT_NEAR(s.TEMP(1), exact1, 1e-3);
  EXPECT_NEAR(s.TEMP(2), exact2, 1e-3);
  EXPECT_EQ(s.TEMP(3), 0.0);
}

}  // namespace
}  // namespace tnet
