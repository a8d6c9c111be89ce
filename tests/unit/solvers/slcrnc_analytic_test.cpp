// SLCRNC on small networks whose answers come from closed forms: radiative
// cooling to a boundary, conduction between two nodes and along a chain to a
// boundary, and the energy balance of each step. The error shrinks with the
// step as a second-order method's does.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "diagnostics/undefined.hpp"
#include "reference_networks.hpp"
#include "solvers/solvers.hpp"
#include "store/control_constants.hpp"
#include "store/store.hpp"
#include "support/harness.hpp"
#include "support/stub_model.hpp"

namespace tnet {
namespace {

namespace reference = test::reference;

using Analytic = test::RuntimeTest;

TEST_F(Analytic, RadiativeCoolingToABoundaryIsSecondOrder) {
  const double e1 = reference::radiating_error(&SLCRNC, 40.0);
  const double e2 = reference::radiating_error(&SLCRNC, 20.0);
  // The node falls from 400 K to about 267 K; the time constant at the start
  // is C / (4 STEFAN g T^3) = 137 s.
  EXPECT_LT(std::abs(e1), 0.1);
  EXPECT_NEAR(e1 / e2, 4.0, 0.3);
  EXPECT_EQ(cc::TIMEO(), 2000.0);
  EXPECT_EQ(cc::TIMEN(), 2000.0);
  EXPECT_EQ(cc::TIMEM(), 2000.0);
}

// ARITH is not a required constant: left undefined it is taken as 0, so the
// node with a capacitance stays transient and cools as with ARITH 0.
TEST_F(Analytic, UndefinedArithIsTakenAsZero) {
  std::vector<double> end;
  for (const bool defined : {true, false}) {
    test::reset_all();
    reference::radiating_node();
    reference::fixed_steps(2000.0, 20.0);
    cc::TABS() = 0.0;
    if (!defined) SETUND(cc::ARITH());
    SLCRNC();
    end.push_back(store().TEMP(1));
  }
  EXPECT_EQ(end[1], end[0]);
  EXPECT_NEAR(end[1], reference::radiating_exact(2000.0), 0.1);
  EXPECT_EQ(listing_.text().find("SLCRNC:"), std::string::npos) << listing_.text();
}

// With loads Q1, Q2 each step adds dt (Q1 + Q2) to C1 T1 + C2 T2 exactly
// (the trapezoidal balance, up to the convergence criterion).
TEST_F(Analytic, EveryStepBalancesTheEnergy) {
  reference::two_nodes();
  ModelStore& s = store();
  s.QINT(1) = 5.0;
  s.QINT(2) = 1.0;
  reference::fixed_steps(300.0, 5.0);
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
  SLCRNC();
  ASSERT_EQ(steps.size(), 60u);
  for (const Step& st : steps) EXPECT_NEAR(st.energy, st.dt * 6.0, 1.0e-6);
}

// Without loads the difference decays and the mean weighted by C stays.
TEST_F(Analytic, TwoNodesByConduction) {
  reference::two_nodes();
  ModelStore& s = store();
  reference::fixed_steps(300.0, 2.0);
  SLCRNC();
  const double diff = reference::two_nodes_difference(300.0);
  EXPECT_NEAR(s.TEMP(1) - s.TEMP(2), diff, 2e-3 * diff);
  EXPECT_NEAR((200.0 * s.TEMP(1) + 600.0 * s.TEMP(2)) / 800.0, reference::kTwoNodesMean, 1e-8);
}

TEST_F(Analytic, ChainToABoundary) {
  reference::chain_to_boundary();
  ModelStore& s = store();
  reference::fixed_steps(100.0, 1.0);
  SLCRNC();
  const reference::ChainAnswer exact = reference::chain_exact(100.0);
  EXPECT_NEAR(s.TEMP(1), exact.t1, 1e-3);
  EXPECT_NEAR(s.TEMP(2), exact.t2, 1e-3);
  EXPECT_EQ(s.TEMP(3), 0.0);
}

}  // namespace
}  // namespace tnet
