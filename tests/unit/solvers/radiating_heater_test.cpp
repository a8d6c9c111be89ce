// A heater radiating to a plate under SLCRNC, both nodes quasi-steady: the
// radiative conductance between them, weak at the start temperatures, is
// strong at the step's answer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "network.hpp"
#include "solvers/solvers.hpp"
#include "store/control_constants.hpp"
#include "store/store.hpp"
#include "support/block_calls.hpp"
#include "support/boxes.hpp"
#include "support/harness.hpp"

namespace tnet {
namespace {

constexpr double kStefan = 5.670374419e-8, kTabs = 273.15;

// Heater 1 (C 500, QI 2000 W) radiating through GR 1 m2 to plate 3 (C 500),
// which GL 2 ties to structure 98, a boundary at 20 C; all from 20 C.
void heater_and_plate() {
  test::Network n;
  n.nodes = {1, 3, 98};
  n.gl = {{3, 98, 2.0}};
  n.gr = {{1, 3, 1.0}};
  test::load_network(n);
  ModelStore& s = store();
  s.STATUS(3) = 'B';
  s.CAP(1) = 500.0;
  s.CAP(2) = 500.0;
  s.TEMP(1) = s.TEMP(2) = s.TEMP(3) = 20.0;
  s.QINT(1) = 2000.0;
  test::undefined_controls();
  cc::TABS() = kTabs;
  cc::STEFAN() = kStefan;
  cc::DAMPT() = 1.0;
  cc::NLOOP() = 500;
  cc::RELXCA() = 1.0e-3;
  cc::ARITH() = 0.5;
  cc::DTIMEI() = 600.0;
  cc::TIMEO() = 0.0;
  cc::TIMEND() = 1000.0;
  cc::OUTINT() = 1000.0;
}

// The backward Euler step of both nodes from 20 C over dt, by Newton's
// method on the two balances (the quasi-steady nodes' own equations).
struct Pair {
  double heater, plate;
};
Pair backward_euler(double dt) {
  const double a = 500.0 / dt;
  double t1 = 500.0, t3 = 500.0;
  for (int k = 0; k < 100; ++k) {
    const double a1 = t1 + kTabs, a3 = t3 + kTabs;
    const double q = kStefan * (std::pow(a1, 4) - std::pow(a3, 4));
    const double f1 = a * (t1 - 20.0) - 2000.0 + q;
    const double f3 = a * (t3 - 20.0) - q + 2.0 * (t3 - 20.0);
    const double d1 = 4.0 * kStefan * std::pow(a1, 3), d3 = 4.0 * kStefan * std::pow(a3, 3);
    // J = dF/dT.
    const double j11 = a + d1, j13 = -d3, j31 = -d1, j33 = a + d3 + 2.0;
    const double det = j11 * j33 - j13 * j31;
    t1 -= (j33 * f1 - j13 * f3) / det;
    t3 -= (-j31 * f1 + j11 * f3) / det;
  }
  return {t1, t3};
}

class RadiatingHeater : public test::RuntimeTest {};

// The first step (500 s: the stretch to the 1000 s output is halved) ends
// with "SLCRNC: Temperature > 1.0D10 detected" in S9ARTH, where the step's
// answer is 529.75 / 516.75 C. At 20 C, where the groups are formed, the
// linearised GR (5.7 W/K) is below 10 times the plate's anchor (C / DTIMEU +
// GL = 3 W/K), so both nodes are swept one by one; each node's Newton step
// takes its own slope 4 STEFAN GR Ta^3 at its own, lower, temperature while
// its neighbour's radiation enters as Taj^4, so the two leapfrog each other:
// 318 / 766 C after the first sweep, 1591 / 3161 C after the second, 2E14 C
// after the fifth. Solved jointly (the pair's group), the sweeps reach the
// step's answer from 20 C in six sweeps.
TEST_F(RadiatingHeater, DISABLED_FirstQuasiSteadyStepSettles) {
  heater_and_plate();
  test::BlockRecorder rec;
  bool first = true;
  Pair step{};
  rec.on_variables2 = [&] {
    if (!first) return;
    first = false;
    step = {store().TEMP(1), store().TEMP(2)};
  };
  const test::RunEnd end = test::run_end([] { SLCRNC(); });
  EXPECT_EQ(end.status, -1) << end.fatal().text;
  for (const test::Box& m : test::boxes_in(listing_.lines())) EXPECT_NE(m.severity, "FATAL ERROR") << m.text;
  const Pair exact = backward_euler(500.0);
  EXPECT_NEAR(exact.heater, 529.75, 0.005);
  EXPECT_NEAR(exact.plate, 516.75, 0.005);
  EXPECT_NEAR(step.heater, exact.heater, 0.05);
  EXPECT_NEAR(step.plate, exact.plate, 0.05);
}

}  // namespace
}  // namespace tnet
