// Nodes brought into balance by sweeps within the step, against closed
// forms. Nodes joined by conductances far larger than the rest of their
// network: a heavy node tied to a light one, and a pair tied so hard that a
// sweep moves it by only a fraction of its error. SLCRNC (whose
// quasi-steady sweeps take such nodes) and SLFWBK (whose iterations sweep
// every node) must keep the heavy node's capacitance and must not stop
// sweeping before the tied nodes have converged: each run ends within its
// bound of the closed form, or reports that it did not converge, never a
// wrong answer without a message. A quasi-steady node with a capacitance
// takes backward Euler steps.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "cyclic/cyclic.hpp"
#include "network.hpp"
#include "solvers/solvers.hpp"
#include "store/control_constants.hpp"
#include "store/store.hpp"
#include "support/boxes.hpp"
#include "support/harness.hpp"
#include "support/stub_model.hpp"
#include "transient_fixture.hpp"

namespace tnet {
namespace {

// Two diffusion nodes, node 1 tied to node 2 by `tie`, node 2 joined to a
// boundary at 0 by `ground`, a constant load q on node 1.
struct Pair {
  double c1, c2, tie, ground, q, t1, t2;
};

// Node 1's temperature at time t, from the closed form of the linear pair:
// T(t) = T_inf + exp(A t) (T(0) - T_inf) with A = -C^-1 K, the exponential
// of the 2 x 2 matrix through its two real eigenvalues.
double closed_form(const Pair& p, double t) {
  const double a11 = -p.tie / p.c1, a12 = p.tie / p.c1;
  const double a21 = p.tie / p.c2, a22 = -(p.tie + p.ground) / p.c2;
  const double tr = a11 + a22, det = a11 * a22 - a12 * a21;
  // The stiff eigenvalue from the formula, the slow one from the product
  // (no cancellation).
  const double fast = (tr - std::sqrt(tr * tr - 4.0 * det)) / 2.0;
  const double slow = det / fast;
  const double t2_inf = p.q / p.ground, t1_inf = t2_inf + p.q / p.tie;
  const double d1 = p.t1 - t1_inf, d2 = p.t2 - t2_inf;
  // exp(A t) = (e^(slow t) (A - fast I) - e^(fast t) (A - slow I)) / (slow - fast), row 1.
  const double es = std::exp(slow * t), ef = std::exp(fast * t);
  const double e11 = (es * (a11 - fast) - ef * (a11 - slow)) / (slow - fast);
  const double e12 = (es - ef) * a12 / (slow - fast);
  return t1_inf + e11 * d1 + e12 * d2;
}

struct Solver {
  std::string name;
  std::function<void()> solve;
};

const Solver kCrankNicolson{"SLCRNC", SLCRNC};
const Solver kForwardBackward{"SLFWBK", SLFWBK};

// The FAILURE each solver gives for iterations that reach NLOOP.
std::string not_converged_text(const std::string& solver) {
  return solver == "SLCRNC" ? "SLCRNC: Solution failed to converge@NLOOP exceeded"
                            : "SLFWBK: Solution failed to converge for this time step@NLOOP count exceeded";
}

class TiedNodes : public test::RuntimeTest {
 protected:
  // Nodes 1, 2 and boundary node 99 at 0; 0 to 1000 s, OUTINT 250, DTIMEI
  // 10 (no step limits, so every step is 10 s), NLOOP 100, ARITH 0.5.
  void load(const Pair& p, double relxca) {
    test::Network n;
    n.nodes = {1, 2, 99};
    n.gl = {{1, 2, p.tie}, {2, 99, p.ground}};
    test::load_network(n);
    ModelStore& s = store();
    s.STATUS(3) = 'B';
    s.CAP(1) = p.c1;
    s.CAP(2) = p.c2;
    s.TEMP(1) = p.t1;
    s.TEMP(2) = p.t2;
    s.TEMP(3) = 0.0;
    s.QINT(1) = p.q;
    test::undefined_controls();
    cc::TIMEO() = 0.0;
    cc::TIMEND() = 1000.0;
    cc::OUTINT() = 250.0;
    cc::DTIMEI() = 10.0;
    cc::NLOOP() = 100;
    cc::RELXCA() = relxca;
    cc::ARITH() = 0.5;
    outputs.clear();
    test::stub_model().outputs = [this] { outputs.push_back({cc::TIMEN(), store().TEMP(1)}); };
  }
  struct Output {
    double time, t1;
  };
  std::vector<Output> outputs;
};

// Mass and joint: node 1 (C 1000) tied by 1E4 to node 2 (C 1), which loses
// heat through 1 W/K; both from 100 C. Node 1's time constant alone is
// 0.1 s, so it is quasi-steady, but the pair cools with a time constant of
// about 1001 s: node 1 at 77.90, 60.68, 47.27 and 36.82 C at the outputs.
// Every output comes within 1 % of the closed form, without a message.
TEST_F(TiedNodes, HeavyNodeKeepsItsCapacitance) {
  const Pair pair{1000.0, 1.0, 1.0e4, 1.0, 0.0, 100.0, 100.0};
  for (const Solver& solver : {kCrankNicolson, kForwardBackward}) {
    for (double relxca : {1.0e-3, 1.0e-6}) {
      SCOPED_TRACE(solver.name + " RELXCA " + std::to_string(relxca));
      load(pair, relxca);
      solver.solve();
      ASSERT_EQ(outputs.size(), 5u);
      for (const Output& o : outputs) {
        const double exact = closed_form(pair, o.time);
        EXPECT_NEAR(o.t1, exact, 0.01 * std::abs(exact)) << "at " << o.time;
      }
      EXPECT_TRUE(test::boxes_in(listing_.lines()).empty()) << listing_.text();
    }
  }
}

// Tied pair: node 1 (C 10, 5 W) tied to node 2 (C 10), which loses heat
// through 1 W/K; both from 20 C, RELXCA 1E-3. After 1000 s (50 time
// constants) node 1 is at 5 C plus 5 W over the tie. A sweep node by node
// would move the pair by only about 1 / tie of its error; the pair is
// solved as one group, so up to a tie of 1E10 the run ends within 0.1 K of
// the answer without a message. At 1E12 the tie's rounding may instead
// leave steps that report that they did not converge.
TEST_F(TiedNodes, TiedPairConvergesOrSaysSo) {
  struct Case {
    double tie;
    bool may_fail;
  };
  for (const Solver& solver : {kCrankNicolson, kForwardBackward}) {
    for (const Case c : {Case{1.0e4, false}, Case{1.0e6, false}, Case{1.0e8, false}, Case{1.0e10, false},
                         Case{1.0e12, true}}) {
      SCOPED_TRACE(solver.name + " tie " + std::to_string(c.tie));
      const Pair pair{10.0, 10.0, c.tie, 1.0, 5.0, 20.0, 20.0};
      // A fresh run for each case: the listing stops printing a FAILURE
      // after enough of its kind, which would hide a later case's.
      test::reset_all();
      load(pair, 1.0e-3);
      const std::size_t before = test::boxes_in(listing_.lines()).size();
      solver.solve();
      ASSERT_FALSE(outputs.empty());
      const double exact = closed_form(pair, 1000.0);
      EXPECT_NEAR(exact, 5.0 + 5.0 / c.tie, 1e-9);
      const bool close = std::abs(outputs.back().t1 - exact) <= 0.1;
      // The new boxes: FAILUREs for steps that did not converge, and the
      // end-of-run count of them.
      std::vector<test::Box> b = test::boxes_in(listing_.lines());
      b.erase(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(before));
      int reported = 0;
      for (const test::Box& x : b) {
        if (x.severity == "FAILURE") {
          EXPECT_EQ(test::flat(x.text), test::flat(not_converged_text(solver.name)));
          ++reported;
        } else {
          EXPECT_EQ(x.severity, "WARNING");
          EXPECT_NE(x.text.find("RELXCA exceeded"), std::string::npos) << x.text;
        }
      }
      if (c.may_fail) {
        EXPECT_TRUE(close || reported > 0) << "node 1 at " << outputs.back().t1 << " against " << exact;
      } else {
        EXPECT_TRUE(close) << "node 1 at " << outputs.back().t1 << " against " << exact;
        EXPECT_EQ(reported, 0);
      }
    }
  }
}

// The mass and joint under SOLCYC, node 1 loaded with 50 (1 - cos(2 pi t /
// 4000)) W from 50 C: the periodic state, from the closed form of the
// linear pair under a sinusoidal load, has node 1 at the start of a period
// at 50 + 50 / 1E4 + Re X1 C, (i w C + K) X = -50 e1. Node 1 lags its load
// by most of a quarter period and swings by some 27 K, where a massless
// node 1 would follow the load from 0 to 100 C.
TEST_F(TiedNodes, HeavyNodeUnderCycles) {
  const Pair pair{1000.0, 1.0, 1.0e4, 1.0, 0.0, 50.0, 50.0};
  constexpr double kPeriod = 4000.0;
  const double w = 2.0 * std::numbers::pi / kPeriod;
  using C = std::complex<double>;
  const C m11(pair.tie, w * pair.c1), m12(-pair.tie, 0.0), m22(pair.tie + pair.ground, w * pair.c2);
  const C x1 = -50.0 * m22 / (m11 * m22 - m12 * m12);
  const double start = 50.0 / pair.ground + 50.0 / pair.tie + x1.real();
  for (const std::string solver : {"SLCRNC", "SLFWBK"}) {
    SCOPED_TRACE(solver);
    load(pair, 1.0e-3);
    cc::TIMEND() = kPeriod;
    cc::OUTINT() = kPeriod;
    test::stub_model().variables1 = [w] { store().QSOL(1) = 50.0 * (1.0 - std::cos(w * cc::TIMEM())); };
    const std::size_t before = test::boxes_in(listing_.lines()).size();
    SOLCYC(solver, 0.01, 1.0e10, kPeriod, 100, " ", "NONE");
    EXPECT_EQ(test::boxes_in(listing_.lines()).size(), before) << listing_.text();
    EXPECT_NEAR(store().TEMP(1), start, 0.3);
  }
}

// With ARITH very large every node is quasi-steady; a node with a
// capacitance keeps it, so SLCRNC takes backward Euler steps: node 1 (C 100
// from 100 C, 1 W/K to 0 C) after 100 steps of 10 s is at
// 100 / (1 + 10 / 100)^100 C.
TEST_F(TiedNodes, AllQuasiSteadyIsBackwardEuler) {
  test::load_cooling_node();
  test::undefined_controls();
  cc::TIMEO() = 0.0;
  cc::TIMEND() = 1000.0;
  cc::OUTINT() = 1000.0;
  cc::DTIMEI() = 10.0;
  cc::NLOOP() = 100;
  cc::RELXCA() = 1.0e-9;
  cc::ARITH() = 1.0e10;
  SLCRNC();
  EXPECT_NEAR(store().TEMP(1), 100.0 * std::pow(1.1, -100.0), 1e-9);
  EXPECT_TRUE(test::boxes_in(listing_.lines()).empty()) << listing_.text();
}

}  // namespace
}  // namespace tnet
