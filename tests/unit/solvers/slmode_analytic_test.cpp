// SLMODE on small networks whose answers come from closed forms, the matrix
// exponential or a fine-step integration. Linear networks with constant
// loads are solved exactly at any step (the modal step is the exact
// exponential); what is left is rounding. Radiation enters through loads
// lagged by one step, so there the error is first order in the step.
#include <gtest/gtest.h>

#include <Eigen/Core>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <unsupported/Eigen/MatrixFunctions>
#include <vector>

#include "network.hpp"
#include "reference_networks.hpp"
#include "solvers/solvers.hpp"
#include "store/control_constants.hpp"
#include "store/store.hpp"
#include "support/harness.hpp"
#include "support/stub_model.hpp"

namespace tnet {
namespace {

namespace reference = test::reference;
using test::Network;

class ModalAnalytic : public test::RuntimeTest {
 protected:
  // A run from 0 to `end` in steps of `dt` (DTMIN = DTMAX = dt; the DTIMEI
  // set here is replaced by the solver).
  void settings(double end, double dt) {
    test::undefined_controls();
    cc::TIMEO() = 0.0;
    cc::TIMEND() = end;
    cc::OUTINT() = end;
    cc::DTIMEI() = 1.0;
    cc::DTMIN() = dt;
    cc::DTMAX() = dt;
    cc::NLOOP() = 100;
    cc::RELXCA() = 1.0e-11;
  }
};

// Without loads the difference decays as exp(-g (1/C1 + 1/C2) t) and the
// mean weighted by C stays: at every step size, one step of 300 included.
TEST_F(ModalAnalytic, TwoNodesByConductionAtEveryStep) {
  const double diff = reference::two_nodes_difference(300.0);
  const double mean = reference::kTwoNodesMean;
  for (double dt : {300.0, 100.0, 7.0, 0.5}) {
    test::reset_all();
    reference::two_nodes();
    settings(300.0, dt);
    int steps = 0;
    test::stub_model().variables2 = [&] { ++steps; };
    SLMODE();
    ModelStore& s = store();
    EXPECT_EQ(steps, static_cast<int>(std::ceil(300.0 / dt - 1e-9))) << dt;
    EXPECT_NEAR(s.TEMP(1) - s.TEMP(2), diff, 1e-9 * 80.0) << dt;
    EXPECT_NEAR((200.0 * s.TEMP(1) + 600.0 * s.TEMP(2)) / 800.0, mean, 1e-10 * mean) << dt;
  }
}

// With loads Q1 = 5 and Q2 = 1 (no boundary: one eigenvalue is 0 up to
// rounding): the mean rises by (Q1 + Q2) t / (C1 + C2) and the difference
// goes to its equilibrium d = (Q1/C1 - Q2/C2) / lambda as exp(-lambda t).
// Every step adds dt (Q1 + Q2) to C1 T1 + C2 T2.
TEST_F(ModalAnalytic, TwoNodesWithLoadsBalanceEveryStep) {
  reference::two_nodes();
  ModelStore& s = store();
  s.QINT(1) = 5.0;
  s.QINT(2) = 1.0;
  settings(300.0, 7.0);
  struct Step {
    double dt, energy;
  };
  std::vector<Step> steps;
  double last_energy = reference::kTwoNodesEnergy;
  test::stub_model().variables2 = [&] {
    const double e = s.CAP(1) * s.TEMP(1) + s.CAP(2) * s.TEMP(2);
    steps.push_back({cc::TIMEN() - cc::TIMEO(), e - last_energy});
    last_energy = e;
  };
  SLMODE();
  ASSERT_EQ(steps.size(), 43u);  // 41 steps of 7, then the 13 left as two of 6.5
  for (const Step& st : steps) EXPECT_NEAR(st.energy, st.dt * 6.0, 1e-9);
  const double lambda = reference::kTwoNodesRate;
  const double equilibrium = (5.0 / 200.0 - 1.0 / 600.0) / lambda;
  const double diff = equilibrium + (80.0 - equilibrium) * std::exp(-lambda * 300.0);
  const double mean = (reference::kTwoNodesEnergy + 6.0 * 300.0) / 800.0;
  EXPECT_NEAR(s.TEMP(1) - s.TEMP(2), diff, 1e-9 * 80.0);
  EXPECT_NEAR((200.0 * s.TEMP(1) + 600.0 * s.TEMP(2)) / 800.0, mean, 1e-10 * mean);
}

// Node 1 - node 2 - boundary node 3 at 0 (GL a and b): sums of two
// exponentials whose rates are the eigenvalues of the 2 x 2 system. The
// answer is the same at every step to rounding of the absolute temperatures
// (about 283 K) the modes carry.
TEST_F(ModalAnalytic, ChainToABoundary) {
  const reference::ChainAnswer exact = reference::chain_exact(100.0);
  for (double dt : {100.0, 1.0}) {
    test::reset_all();
    reference::chain_to_boundary();
    ModelStore& s = store();
    settings(100.0, dt);
    SLMODE();
    EXPECT_NEAR(s.TEMP(1), exact.t1, 1e-10) << dt;
    EXPECT_NEAR(s.TEMP(2), exact.t2, 1e-10) << dt;
    EXPECT_EQ(s.TEMP(3), 0.0);
  }
}

// A small linear network given by its nodes, for the references below:
// capacitive nodes 1 .. n, boundary node n + 1; conductors by user number.
struct Linear {
  std::vector<double> c, t0, q;
  std::vector<test::Conductor> gl;
  double boundary = 0.0;
  int n() const { return static_cast<int>(c.size()); }
  void load() const {
    Network net;
    for (int i = 1; i <= n() + 1; ++i) net.nodes.push_back(i);
    net.gl = gl;
    test::load_network(net);
    ModelStore& s = store();
    for (int i = 1; i <= n(); ++i) {
      s.CAP(i) = c[static_cast<std::size_t>(i - 1)];
      s.TEMP(i) = t0[static_cast<std::size_t>(i - 1)];
      s.QINT(i) = q[static_cast<std::size_t>(i - 1)];
    }
    s.STATUS(n() + 1) = 'B';
    s.TEMP(n() + 1) = boundary;
  }
  // The temperatures at t from the matrix exponential of the augmented
  // system d/dt (T, 1) = [[-C^-1 G, C^-1 (Q + G_b Tb)], [0, 0]] (T, 1).
  std::vector<double> exact(double t) const {
    const int m = n() + 1;
    Eigen::MatrixXd a = Eigen::MatrixXd::Zero(m, m);
    for (int i = 0; i < n(); ++i) a(i, n()) = q[static_cast<std::size_t>(i)] / c[static_cast<std::size_t>(i)];
    for (const test::Conductor& k : gl) {
      const int i = k.a - 1, j = k.b - 1;
      const auto add = [&](int row, int other) {
        if (row >= n()) return;
        const double g = k.value / c[static_cast<std::size_t>(row)];
        a(row, row) -= g;
        if (other < n())
          a(row, other) += g;
        else
          a(row, n()) += g * boundary;
      };
      add(i, j);
      add(j, i);
    }
    Eigen::VectorXd x0(m);
    for (int i = 0; i < n(); ++i) x0(i) = t0[static_cast<std::size_t>(i)];
    x0(n()) = 1.0;
    const Eigen::VectorXd x = (a * t).exp() * x0;
    return {x.data(), x.data() + n()};
  }
};

// Three nodes (C 100, 200, 300 at 50, 20, 10) in a chain to a boundary at 0
// (GL 2, 1, 0.5), 10 W on node 1: at every step of 20 s every node is
// within 1E-5 K of the matrix exponential.
TEST_F(ModalAnalytic, ThreeNodeChainFollowsTheMatrixExponential) {
  const Linear chain{{100.0, 200.0, 300.0},
                     {50.0, 20.0, 10.0},
                     {10.0, 0.0, 0.0},
                     {{1, 2, 2.0}, {2, 3, 1.0}, {3, 4, 0.5}},
                     0.0};
  chain.load();
  settings(1000.0, 20.0);
  cc::OUTINT() = 250.0;
  ModelStore& s = store();
  int steps = 0;
  double worst = 0.0;
  test::stub_model().variables2 = [&] {
    const std::vector<double> x = chain.exact(cc::TIMEN());
    for (int i = 1; i <= 3; ++i)
      worst = std::max(worst, std::abs(s.TEMP(i) - x[static_cast<std::size_t>(i - 1)]));
    ++steps;
  };
  SLMODE();
  EXPECT_GE(steps, 50);
  EXPECT_LT(worst, 1e-5);
  // The reference itself: node 3 has moved well away from its start.
  EXPECT_GT(std::abs(chain.exact(1000.0)[2] - 10.0), 5.0);
}

// Twenty nodes of a panel radiating to space at -270 C and to each other,
// conducting along a chain and across it, three of them loaded; the
// reference integrates the full nonlinear balance with RK4 in steps of
// 0.05 s. The modal solution's error is the first-order error of the
// radiation held in lagged loads.
struct Panel {
  static constexpr int kNodes = 20;
  double c[kNodes]{}, t0[kNodes]{}, q[kNodes]{};
  std::vector<test::Conductor> gl, gr;
  Panel() {
    for (int i = 1; i <= kNodes; ++i) {
      c[i - 1] = 100.0 + 40.0 * (i % 5);
      t0[i - 1] = 40.0 - 2.5 * i;
      gr.push_back({i, kNodes + 1, 0.05 + 0.02 * (i % 4)});
      if (i < kNodes) gl.push_back({i, i + 1, 1.0 + 0.25 * (i % 3)});
      if (i + 7 <= kNodes) gl.push_back({i, i + 7, 0.3});
      if (i % 2 == 1 && i + 3 <= kNodes) gr.push_back({i, i + 3, 0.1});
    }
    q[0] = 30.0;
    q[7] = 20.0;
    q[14] = 25.0;
  }
  void load() const {
    Network net;
    for (int i = 1; i <= kNodes + 1; ++i) net.nodes.push_back(i);
    net.gl = gl;
    net.gr = gr;
    test::load_network(net);
    ModelStore& s = store();
    for (int i = 1; i <= kNodes; ++i) {
      s.CAP(i) = c[i - 1];
      s.TEMP(i) = t0[i - 1];
      s.QINT(i) = q[i - 1];
    }
    s.STATUS(kNodes + 1) = 'B';
    s.TEMP(kNodes + 1) = -270.0;
  }
  // dT/dt of every node at t (the boundary last, fixed).
  void rates(const std::vector<double>& t, std::vector<double>& r, double tabs, double stefan) const {
    for (int i = 0; i < kNodes; ++i) r[static_cast<std::size_t>(i)] = q[i];
    r[kNodes] = 0.0;
    for (const test::Conductor& k : gl) {
      const double f =
          k.value * (t[static_cast<std::size_t>(k.b - 1)] - t[static_cast<std::size_t>(k.a - 1)]);
      r[static_cast<std::size_t>(k.a - 1)] += f;
      r[static_cast<std::size_t>(k.b - 1)] -= f;
    }
    for (const test::Conductor& k : gr) {
      const double ta = t[static_cast<std::size_t>(k.a - 1)] + tabs,
                   tb = t[static_cast<std::size_t>(k.b - 1)] + tabs;
      const double f = stefan * k.value * (std::pow(tb, 4) - std::pow(ta, 4));
      r[static_cast<std::size_t>(k.a - 1)] += f;
      r[static_cast<std::size_t>(k.b - 1)] -= f;
    }
    for (int i = 0; i < kNodes; ++i) r[static_cast<std::size_t>(i)] /= c[i];
    r[kNodes] = 0.0;
  }
  std::vector<double> reference(double end, double h, double tabs, double stefan) const {
    std::vector<double> t(t0, t0 + kNodes), k1(kNodes + 1), k2(kNodes + 1), k3(kNodes + 1), k4(kNodes + 1),
        x(kNodes + 1);
    t.push_back(-270.0);
    const auto stage = [&](const std::vector<double>& k, double f) {
      for (std::size_t i = 0; i < t.size(); ++i) x[i] = t[i] + f * h * k[i];
    };
    const int steps = static_cast<int>(std::lround(end / h));
    for (int n = 0; n < steps; ++n) {
      rates(t, k1, tabs, stefan);
      stage(k1, 0.5);
      rates(x, k2, tabs, stefan);
      stage(k2, 0.5);
      rates(x, k3, tabs, stefan);
      stage(k3, 1.0);
      rates(x, k4, tabs, stefan);
      for (std::size_t i = 0; i < t.size(); ++i)
        t[i] += h / 6.0 * (k1[i] + 2.0 * k2[i] + 2.0 * k3[i] + k4[i]);
    }
    return t;
  }
};

// At DTMAX 2 the lag costs about 0.03 K after the panel has cooled by up to
// 88 K; modes that are not exact would add an error that no step removes.
TEST_F(ModalAnalytic, RadiatingPanelNearAFineStepReference) {
  const Panel panel;
  panel.load();
  settings(1000.0, 2.0);
  SLMODE();
  const std::vector<double> ref = panel.reference(1000.0, 0.05, cc::TABS(), cc::STEFAN());
  ModelStore& s = store();
  double worst = 0.0, moved = 0.0;
  for (int i = 1; i <= Panel::kNodes; ++i) {
    worst = std::max(worst, std::abs(s.TEMP(i) - ref[static_cast<std::size_t>(i - 1)]));
    moved = std::max(moved, std::abs(ref[static_cast<std::size_t>(i - 1)] - panel.t0[i - 1]));
  }
  EXPECT_LT(worst, 0.06);
  EXPECT_GT(moved, 80.0);
}

// Two nodes of capacitance C, each radiating through GR g to a boundary at
// 0 K: C dT/dt = -STEFAN g T^4, so T(t) = (T0^-3 + 3 STEFAN g t / C)^(-1/3).
// The modes hold the radiation linearised at the start; its drift enters as
// a load taken at the end of the step before, an error of first order.
double radiative_error(double dt) {
  test::reset_all();
  Network n;
  n.nodes = {1, 2, 3};
  n.gr = {{1, 3, 0.5}, {2, 3, 0.5}};
  test::load_network(n);
  ModelStore& s = store();
  s.STATUS(3) = 'B';
  s.CAP(1) = 1000.0;
  s.CAP(2) = 2000.0;
  s.TEMP(1) = 400.0;
  s.TEMP(2) = 400.0;
  s.TEMP(3) = 0.0;
  test::undefined_controls();
  cc::TABS() = 0.0;
  cc::TIMEO() = 0.0;
  cc::TIMEND() = 2000.0;
  cc::OUTINT() = 2000.0;
  cc::DTIMEI() = 1.0;
  cc::DTMIN() = dt;
  cc::DTMAX() = dt;
  cc::NLOOP() = 100;
  cc::RELXCA() = 1.0e-11;
  SLMODE();
  return s.TEMP(1) - reference::radiating_exact(2000.0);
}

TEST_F(ModalAnalytic, RadiativeCoolingIsFirstOrder) {
  const double e1 = radiative_error(20.0);
  const double e2 = radiative_error(10.0);
  // The node falls from 400 K to about 267 K (time constant at the start
  // C / (4 STEFAN g T^3) = 137 s).
  EXPECT_LT(std::abs(e1), 0.1);
  EXPECT_NEAR(e1 / e2, 2.0, 0.2);
  EXPECT_EQ(cc::TIMEO(), 2000.0);
  EXPECT_EQ(cc::TIMEN(), 2000.0);
  EXPECT_EQ(cc::TIMEM(), 2000.0);
}

// A node without capacitance between two capacitive ones is brought into
// balance after every step: its heat flows sum to zero within RELXCA, by
// the linear and the radiative branch of its sweep.
TEST_F(ModalAnalytic, ArithmeticNodeIsInBalanceAfterEveryStep) {
  Network n;
  n.nodes = {1, 2, 3};
  n.gl = {{1, 2, 2.0}};
  n.gr = {{2, 3, 0.02}};
  test::load_network(n);
  ModelStore& s = store();
  s.CAP(1) = 100.0;
  s.CAP(2) = 0.0;
  s.CAP(3) = 300.0;
  s.TEMP(1) = 80.0;
  s.TEMP(2) = 20.0;
  s.TEMP(3) = -40.0;
  settings(200.0, 5.0);
  cc::RELXCA() = 1.0e-10;
  int checked = 0;
  test::stub_model().variables2 = [&] {
    const double tabs = cc::TABS();
    const double t2 = s.TEMP(2) + tabs, t3 = s.TEMP(3) + tabs;
    const double ql = 2.0 * (s.TEMP(1) - s.TEMP(2));
    const double qr = cc::STEFAN() * 0.02 * (std::pow(t3, 4) - std::pow(t2, 4));
    // A change of 1E-10 in T2 moves the flows by about 2.2E-10.
    EXPECT_NEAR(ql + qr, 0.0, 1e-9) << cc::TIMEN();
    EXPECT_GE(cc::LOOPCT(), 2);
    ++checked;
  };
  SLMODE();
  EXPECT_EQ(checked, 40);
  EXPECT_LT(s.TEMP(1), 80.0);
  EXPECT_GT(s.TEMP(3), -40.0);
}

// A conductor switched off by VARIABLES1 acts through the extra loads from
// the step after the switch: the extra load then cancels the coupling held
// in the modes, and the two nodes keep the temperatures they had at 4.
TEST_F(ModalAnalytic, SwitchedOffConductorActsFromTheNextStep) {
  reference::two_nodes();
  ModelStore& s = store();
  settings(10.0, 4.0);
  cc::DTMIN() = 0.0;
  test::stub_model().variables1 = [&] {
    if (cc::TIMEM() > 4.0) s.GLST(1) = 'I';
  };
  std::vector<double> t1;
  test::stub_model().variables2 = [&] { t1.push_back(s.TEMP(1)); };
  SLMODE();
  ASSERT_EQ(t1.size(), 3u);  // steps end at 4, 7 and 10
  const double lambda = 3.0 * (1.0 / 200.0 + 1.0 / 600.0);
  const double at4 = 40.0 + 60.0 * std::exp(-lambda * 4.0);
  EXPECT_NEAR(t1[0], at4, 1e-10);
  EXPECT_NEAR(t1[1], at4, 1e-10);
  EXPECT_NEAR(t1[2], at4, 1e-10);
}

}  // namespace
}  // namespace tnet
