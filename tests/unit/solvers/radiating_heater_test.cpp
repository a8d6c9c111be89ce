// A heater radiating to a plate under SLCRNC and SLFWBK: the radiative
// conductance between them, weak at the start temperatures, is strong at
// the step's answer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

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

// One step of both nodes from t0 over dt, by Newton's method on the two
// balances: backward Euler (SLCRNC's quasi-steady nodes), or the trapezoid
// with its forward half at the step's start (SLFWBK).
struct Pair {
  double heater, plate;
};
Pair exact_step(Pair t0, double dt, bool trapezoid) {
  const double a = 500.0 / dt;
  auto flows = [](double t1, double t3) {
    const double q = kStefan * (std::pow(t1 + kTabs, 4) - std::pow(t3 + kTabs, 4));
    return Pair{2000.0 - q, q - 2.0 * (t3 - 20.0)};
  };
  const Pair f0 = flows(t0.heater, t0.plate);
  const double w = trapezoid ? 0.5 : 1.0;
  double t1 = t0.heater, t3 = t0.plate;
  for (int k = 0; k < 200; ++k) {
    const Pair f = flows(t1, t3);
    const double r1 = a * (t1 - t0.heater) - w * f.heater - (1.0 - w) * f0.heater;
    const double r3 = a * (t3 - t0.plate) - w * f.plate - (1.0 - w) * f0.plate;
    const double d1 = 4.0 * kStefan * std::pow(t1 + kTabs, 3), d3 = 4.0 * kStefan * std::pow(t3 + kTabs, 3);
    // J = dR/dT.
    const double j11 = a + w * d1, j13 = -w * d3, j31 = -w * d1, j33 = a + w * (d3 + 2.0);
    const double det = j11 * j33 - j13 * j31;
    t1 -= (j33 * r1 - j13 * r3) / det;
    t3 -= (-j31 * r1 + j11 * r3) / det;
  }
  return {t1, t3};
}

class RadiatingHeater : public test::RuntimeTest {};

// The reference against the backward Euler step of 500 s worked out once.
TEST(RadiatingHeaterReference, FirstStepOf500Seconds) {
  const Pair first = exact_step({20.0, 20.0}, 500.0, false);
  EXPECT_NEAR(first.heater, 529.75, 0.005);
  EXPECT_NEAR(first.plate, 516.75, 0.005);
}

// At 20 C, where the groups are formed, the linearised GR (5.7 W/K) is
// below 10 times the plate's anchor, so both nodes are swept one by one
// (under SLCRNC with ARITH 0.5, both quasi-steady);
// each node's Newton step takes its own slope 4 STEFAN GR Ta^3 at its own,
// lower, temperature while its neighbour's radiation enters as Taj^4, so
// the two leapfrog each other (318 / 766 C after the first sweep, 2E14 C
// after the fifth) and the first step ended with "Temperature > 1.0D10"
// where its answer is 529.75 / 516.75 C. The groups are formed again at
// the sweeps' temperatures once they have warmed: every step then within
// 0.05 K of the same steps solved exactly, without a message, also where
// the nodes are iterated as transient ones (ARITH 0) and under SLFWBK (which
// ended its steps with "Solution failed to converge").
TEST_F(RadiatingHeater, EveryStepWithinTheExactSteps) {
  struct Case {
    const char* name;
    bool crank_nicolson;
    double arith;  // SLCRNC's: 0.5 both nodes quasi-steady, 0 both transient
  };
  for (const Case c :
       {Case{"SLCRNC", true, 0.5}, Case{"SLCRNC ARITH 0", true, 0.0}, Case{"SLFWBK", false, 0.5}}) {
    SCOPED_TRACE(c.name);
    heater_and_plate();
    cc::ARITH() = c.arith;
    cc::TIMEND() = 6000.0;
    cc::OUTINT() = 600.0;
    const std::size_t seen = test::boxes_in(listing_.lines()).size();
    std::vector<std::pair<double, Pair>> steps;  // each step's length and end
    double from = 0.0;
    test::BlockRecorder rec;
    rec.on_variables2 = [&] {
      steps.push_back({cc::TIMEN() - from, {store().TEMP(1), store().TEMP(2)}});
      from = cc::TIMEN();
    };
    const test::RunEnd end = test::run_end([&] {
      if (c.crank_nicolson)
        SLCRNC();
      else
        SLFWBK();
    });
    EXPECT_EQ(end.status, -1) << end.fatal().text;
    const std::vector<test::Box> boxes = test::boxes_in(listing_.lines());
    for (std::size_t k = seen; k < boxes.size(); ++k) ADD_FAILURE() << boxes[k].text;
    ASSERT_FALSE(steps.empty());
    Pair t{20.0, 20.0};
    for (const auto& [dt, got] : steps) {
      t = exact_step(t, dt, !c.crank_nicolson || c.arith == 0.0);
      EXPECT_NEAR(got.heater, t.heater, 0.05);
      EXPECT_NEAR(got.plate, t.plate, 0.05);
    }
    EXPECT_NEAR(from, 6000.0, 1e-6);
  }
}

}  // namespace
}  // namespace tnet
