// The Gear solvers through an eclipse to exactly 0 K and into the sun again.
// A massless antenna (node 3) radiates only to a space node at 0 K: in the
// sun (20 W) it sits at its balance (20 / (STEFAN GR))^(1/4) = 433.37 K, in
// eclipse at 0 K, where its corrector row's diagonal 4 STEFAN Ta^3 GR all
// but vanishes. Two bodies (nodes 1 and 2, C 100 and 200, GL 1 between them
// and to a 20 C boundary) keep a transient part. The sun is out from 500 s
// to 5400 s; both, one or none of these are event times.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "network.hpp"
#include "reference_networks.hpp"
#include "solvers/solvers.hpp"
#include "store/control_constants.hpp"
#include "store/store.hpp"
#include "support/boxes.hpp"
#include "support/harness.hpp"
#include "support/param_names.hpp"
#include "transient_fixture.hpp"

namespace tnet {
namespace {

constexpr double kSun = 20.0, kGr = test::reference::kAntennaGr;
constexpr double kEclipse = 500.0, kSunReturns = 5400.0;

bool sunlit(double t) { return t < kEclipse || t >= kSunReturns; }

// Nodes 1 and 2 in closed form: dT/dt = M (T - 20) with M = [[-1/100,
// 1/100], [1/200, -2/200]], from (50, 20).
struct Bodies {
  double t1, t2;
};
Bodies bodies_exact(double t) {
  const double m11 = -0.01, m12 = 0.01, m21 = 0.005, m22 = -0.01;
  const double tr = m11 + m22, det = m11 * m22 - m12 * m21;
  const double root = std::sqrt(tr * tr / 4.0 - det);
  const double l1 = tr / 2.0 + root, l2 = tr / 2.0 - root;
  // Eigenvectors (m12, l - m11); the start (30, 0) above 20 C.
  const double v1 = l1 - m11, v2 = l2 - m11;
  const double k1 = 30.0 * v2 / (m12 * (v2 - v1)), k2 = -30.0 * v1 / (m12 * (v2 - v1));
  return {20.0 + k1 * m12 * std::exp(l1 * t) + k2 * m12 * std::exp(l2 * t),
          20.0 + k1 * v1 * std::exp(l1 * t) + k2 * v2 * std::exp(l2 * t)};
}

struct Row {
  std::string name;
  std::function<void()> solve;
  double dtimei;
  std::vector<double> events;  // kind-5 event times (step ends)
};
TNET_PRINT_CASE_AS(Row, name)

class GearEclipse : public test::RuntimeTest, public ::testing::WithParamInterface<Row> {};

// The model from 0 s to `timend`, the antenna and the bodies at 20 C and
// 50 C, RELXCA 1E-6.
void load_antenna(const Row& row, double timend) {
  test::reference::antenna(row.events);
  test::undefined_controls();
  cc::TIMEO() = 0.0;
  cc::TIMEND() = timend;
  cc::OUTINT() = 900.0;
  cc::DTIMEI() = row.dtimei;
  cc::NLOOP() = 500;
  cc::RELXCA() = 1.0e-6;
}

// The run reaches 10800 s with no FATAL ERROR: in the first step in the sun
// again, an unbounded Newton step would throw the antenna from the few
// microkelvin of the eclipse to 1E26 K, or, from below 0 K, onto the mirror
// root -433 K of Ta^4. Every accepted step is within 1 K of the exact answer for the load
// that step saw (a step across a switch that is not an event time reads the
// sun at its middle). An output inside a step shows the antenna balanced for
// the load of the output time, 433.37 K in the sun again.
TEST_P(GearEclipse, RunsToTheEndWithEveryStepWithinOneKelvin) {
  const Row& row = GetParam();
  load_antenna(row, 10800.0);
  ModelStore& s = store();
  test::BlockRecorder rec;
  rec.on_variables1 = [] { store().QSOL(3) = sunlit(cc::TIMEM()) ? kSun : 0.0; };
  const double balance = std::pow(kSun / (cc::STEFAN() * kGr), 0.25);
  double worst_step = 0.0, lowest_output = 0.0, worst_output = 0.0;
  int steps = 0;
  rec.on_variables2 = [&] {
    const ModelStore& m = store();
    const Bodies b = bodies_exact(cc::TIMEN());
    const double antenna = m.QSOL(3) > 0.0 ? balance : 0.0;
    worst_step = std::max({worst_step, std::abs(m.TEMP(1) - b.t1), std::abs(m.TEMP(2) - b.t2),
                           std::abs(m.TEMP(3) + cc::TABS() - antenna)});
    ++steps;
  };
  rec.on_output = [&] {
    const double ta = store().TEMP(3) + cc::TABS();
    lowest_output = std::min(lowest_output, ta);
    if (cc::TIMEN() > kSunReturns) worst_output = std::max(worst_output, std::abs(ta - balance));
  };
  const test::RunEnd end = test::run_end(row.solve);
  EXPECT_EQ(end.status, -1) << end.fatal().text;
  for (const test::Box& m : test::boxes_in(listing_.lines())) EXPECT_NE(m.severity, "FATAL ERROR") << m.text;
  EXPECT_EQ(cc::TIMEN(), 10800.0);
  EXPECT_GT(steps, 0);
  EXPECT_LT(worst_step, 1.0);
  // No output dips below 0 K by more than the correctors' margin.
  EXPECT_GE(lowest_output, -10.0 * cc::RELXCA());
  EXPECT_NEAR(s.TEMP(3) + cc::TABS(), balance, 1e-3);
  EXPECT_LT(worst_output, 1e-3);
  RecordProperty("worst_step_K", std::to_string(worst_step));
  RecordProperty("lowest_output_K", std::to_string(lowest_output));
  RecordProperty("worst_output_in_the_sun_K", std::to_string(worst_output));
}

// A start well inside the antenna's balance is left to Newton's own steps:
// the call starts with the antenna balanced on a sixteenth of the sun (the
// opening VARIABLES1's), half its sunlit balance; the first step's
// VARIABLES1 gives the whole sun, its first Newton step overshoots to 1029
// K, above the balance, and falls back to it, and the corrector takes the
// iterations of plain Newton on STEFAN GR Ta^4 = 20 W (counted here)
// rather than fewer, so that runs that never start near 0 K keep their
// results bit for bit.
class GearSunlitStart : public GearEclipse {};

TEST_P(GearSunlitStart, TakesPlainNewtonSteps) {
  const Row& row = GetParam();
  load_antenna(row, 10.0);
  test::BlockRecorder rec;
  int calls = 0;
  rec.on_variables1 = [&] { store().QSOL(3) = ++calls == 1 ? kSun / 16.0 : kSun; };
  int first_loops = 0;
  rec.on_variables2 = [&] {
    if (first_loops == 0) first_loops = cc::LOOPCT();
  };
  const test::RunEnd end = test::run_end(row.solve);
  EXPECT_EQ(end.status, -1) << end.fatal().text;
  const double r = cc::STEFAN() * kGr;
  double ta = std::pow(kSun / 16.0 / r, 0.25);
  int newton = 0;
  for (double d = 1.0; std::abs(d) > cc::RELXCA(); ++newton) {
    d = (kSun - r * std::pow(ta, 4)) / (4.0 * r * std::pow(ta, 3));
    ta += d;
  }
  EXPECT_GT(newton, 2);
  EXPECT_EQ(first_loops, newton);
}

// An orbit of 5400 s with the sun on the antenna for its first 3600 s,
// outputs every 1000 s, most of them inside a step: an output reads the
// interpolated bodies, the antenna balanced for the load of the output's
// VARIABLES1 (433.37 K in the sun, exactly 0 K in eclipse), never below
// 0 K, where the history through the eclipse interpolates to -74 K. With
// both switch times as event times every step reads the load of its own
// part of the orbit, and so does every output.
class GearOrbitOutputs : public GearEclipse {};

TEST_P(GearOrbitOutputs, AntennaBalancedAtEveryOutput) {
  const Row& row = GetParam();
  load_antenna(row, 10800.0);
  cc::OUTINT() = 1000.0;
  test::BlockRecorder rec;
  rec.on_variables1 = [] { store().QSOL(3) = std::fmod(cc::TIMEM(), 5400.0) < 3600.0 ? kSun : 0.0; };
  const double balance = std::pow(kSun / (cc::STEFAN() * kGr), 0.25);
  struct Output {
    double time, antenna, load;
  };
  std::vector<Output> outputs;
  rec.on_output = [&] {
    const ModelStore& m = store();
    outputs.push_back({cc::TIMEN(), m.TEMP(3) + cc::TABS(), m.QSOL(3)});
  };
  const test::RunEnd end = test::run_end(row.solve);
  EXPECT_EQ(end.status, -1) << end.fatal().text;
  EXPECT_TRUE(test::boxes_in(listing_.lines()).empty());
  double worst = 0.0;
  int judged = 0;
  for (const Output& o : outputs) {
    EXPECT_GE(o.antenna, 0.0) << o.time;
    if (std::fmod(o.time, 5400.0) == 0.0 || std::fmod(o.time, 5400.0) == 3600.0) continue;
    ++judged;
    const bool sun = std::fmod(o.time, 5400.0) < 3600.0;
    EXPECT_EQ(o.load, sun ? kSun : 0.0) << o.time;
    EXPECT_NEAR(o.antenna, sun ? balance : 0.0, 0.01) << o.time;
    worst = std::max(worst, std::abs(o.antenna - (sun ? balance : 0.0)));
  }
  EXPECT_EQ(judged, 9);  // 1000 to 8000 s and 10000 s
  RecordProperty("worst_output_K", std::to_string(worst));
}

// An output inside a step (its VARIABLES1, the radiating nodes held at 0 K,
// the antenna balanced) leaves the step end as it was: every step of the
// orbit with outputs every 1000 s ends as with one output at TIMEND, but for
// the rounding of the step end taken back from the history.
TEST_P(GearOrbitOutputs, OutputsLeaveTheStepsAsTheyWere) {
  const Row& row = GetParam();
  struct End {
    double time, t1, t2, t3;
  };
  auto run = [&](double outint) {
    test::reset_all();
    load_antenna(row, 10800.0);
    cc::OUTINT() = outint;
    std::vector<End> ends;
    test::BlockRecorder rec;
    rec.on_variables1 = [] { store().QSOL(3) = std::fmod(cc::TIMEM(), 5400.0) < 3600.0 ? kSun : 0.0; };
    rec.on_variables2 = [&] {
      const ModelStore& m = store();
      ends.push_back({cc::TIMEN(), m.TEMP(1), m.TEMP(2), m.TEMP(3)});
    };
    EXPECT_NO_THROW(row.solve());
    return ends;
  };
  const std::vector<End> with_outputs = run(1000.0), at_the_end = run(10800.0);
  ASSERT_GT(at_the_end.size(), 10U);
  ASSERT_EQ(with_outputs.size(), at_the_end.size());
  for (std::size_t k = 0; k < at_the_end.size(); ++k) {
    const End &a = with_outputs[k], &b = at_the_end[k];
    SCOPED_TRACE(b.time);
    EXPECT_EQ(a.time, b.time);
    EXPECT_NEAR(a.t1, b.t1, 1e-9);
    EXPECT_NEAR(a.t2, b.t2, 1e-9);
    EXPECT_NEAR(a.t3, b.t3, 1e-9);
  }
}

INSTANTIATE_TEST_SUITE_P(Solvers, GearEclipse,
                         ::testing::Values(Row{"SLGEAR_events", SLGEAR, 1.0, {kEclipse, kSunReturns}},
                                           Row{"SLGEAR_eclipse_event", SLGEAR, 1.0, {kEclipse}},
                                           Row{"SLGEAR_no_events", SLGEAR, 1.0, {}},
                                           Row{"SLGRDJ_events", SLGRDJ, 1.0, {kEclipse, kSunReturns}},
                                           Row{"SLGRDJ_eclipse_event", SLGRDJ, 1.0, {kEclipse}},
                                           Row{"SLGRDJ_no_events", SLGRDJ, 1.0, {}}),
                         test::NameBy<&Row::name>{});
INSTANTIATE_TEST_SUITE_P(Solvers, GearOrbitOutputs,
                         ::testing::Values(Row{"SLGEAR_switch_events", SLGEAR, 1.0, {3600.0, 5400.0, 9000.0}},
                                           Row{"SLGEAR_no_events", SLGEAR, 1.0, {}},
                                           Row{"SLGRDJ_switch_events", SLGRDJ, 1.0, {3600.0, 5400.0, 9000.0}},
                                           Row{"SLGRDJ_no_events", SLGRDJ, 1.0, {}}),
                         test::NameBy<&Row::name>{});
INSTANTIATE_TEST_SUITE_P(Solvers, GearSunlitStart,
                         ::testing::Values(Row{"SLGEAR", SLGEAR, 1.0, {}}, Row{"SLGRDJ", SLGRDJ, 1.0, {}}),
                         test::NameBy<&Row::name>{});

}  // namespace
}  // namespace tnet
