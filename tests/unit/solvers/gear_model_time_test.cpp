// SLGEAR and SLGRDJ at late model times. Whether a step has reached an
// output time or TIMEND is judged within a part of the step, not of the
// model time, so that a run from a late start gives the run from 0:
//   panels:  panel 1 (C 3000, 60 C, 100 W), box 2 (C 8000, 20 C, 60 W),
//            radiator 3 (C 2000, 0 C), space 4 at -269.15 C; GL 1-2 0.8,
//            2-3 1.5; GR 1-4 1.2, 3-4 0.6; 12000 s, outputs every 600 s;
//   heater:  heater 1 (C 10) on plate 2 (C 500) by GL 2, the plate by GL 1
//            to a 20 C boundary, 100 W on the heater from 90,000 s (an event
//            time), an output every second: the exact answer is a sum of
//            two exponentials;
//   orbit:   the panels with a massless node 4 between panel and box and
//            GR 1-2 0.05, the panel's load a 5400 s orbit, under SOLCYC
//            (conv::orbit_panels).
// Both are loaded as the convergence table's runs load them, and their
// references are the table's reference integrator (tests/unit/convergence/),
// independent of the solvers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "../convergence/models.hpp"
#include "../convergence/reference.hpp"
#include "../convergence/solver_runs.hpp"
#include "cyclic/cyclic.hpp"
#include "network.hpp"
#include "solvers/solvers.hpp"
#include "store/control_constants.hpp"
#include "store/store.hpp"
#include "support/block_calls.hpp"
#include "support/harness.hpp"
#include "support/param_names.hpp"
#include "transient_fixture.hpp"

namespace tnet {
namespace {

namespace conv = test::convergence;

struct Solver {
  std::string name;
  void (*run)();
};
TNET_PRINT_CASE_AS(Solver, name)

// One output: its time and the diffusion nodes' temperatures.
struct Output {
  double time;
  std::vector<double> t;
};

class GearModelTime : public test::RuntimeTest, public ::testing::WithParamInterface<Solver> {
 protected:
  // The controls every model here shares, from `start` to `start` + `span`.
  static void controls(double start, double span, double outint, double relxca) {
    test::undefined_controls();
    cc::STEFAN() = conv::kStefan;
    cc::TABS() = conv::kTabs;
    cc::DAMPT() = 1.0;
    cc::ARITH() = 0.5;
    cc::NLOOP() = 500;
    cc::TIMEO() = start;
    cc::TIMEND() = start + span;
    cc::OUTINT() = outint;
    cc::RELXCA() = relxca;
    cc::DTIMEI() = 1.0;
  }
  // Records nodes 1 .. n at every output.
  void record(int n) {
    outputs.clear();
    rec.on_output = [this, n] {
      std::vector<double> t;
      for (int i = 1; i <= n; ++i) t.push_back(store().TEMP(i));
      outputs.push_back({cc::TIMEN(), t});
    };
  }
  // Runs f, which must return with no message above a WARNING.
  static bool returns(const std::function<void()>& f) {
    const test::RunEnd end = test::run_end(f);
    for (const test::Message& m : end.messages) EXPECT_LT(m.severity, 3) << m.trimmed();
    EXPECT_EQ(end.status, -1) << "the run ended";
    return end.status == -1;
  }

  test::BlockRecorder rec;
  std::vector<Output> outputs;
};

// The panels: panel 0, box 1, radiator 2, space 3 (nodes 1 to 4 when
// loaded).
conv::Model panels() {
  conv::Model m;
  m.nodes = {{3000.0, 60.0, 100.0}, {8000.0, 20.0, 60.0}, {2000.0, 0.0}, {0.0, -269.15, 0.0, true}};
  m.links = {{0, 1, 0.8}, {1, 2, 1.5}, {0, 3, 1.2, true}, {2, 3, 0.6, true}};
  m.end = 12000.0;
  m.outint = 600.0;
  return m;
}

// From every start time the outputs are those of the run from 0, each at
// its own time: the test of a time reached no longer grows with the model
// time (at 3E7 s it was 3000 s, so outputs were extrapolated that far ahead
// of the last step and the call stopped 2516 s short of TIMEND). The same
// holds at negative times, a run that ends at 0 among them. After the call
// TEMP is the state at TIMEND that the last output showed.
TEST_P(GearModelTime, LateStartsGiveTheOutputsOfTheRunFromZero) {
  std::vector<Output> from_zero;
  for (const double start : {0.0, 86400.0, 1.0e7, 3.0e7, -12000.0, -3.0e7}) {
    conv::load(panels());
    controls(start, 12000.0, 600.0, 1.0e-5);
    record(3);
    if (!returns(GetParam().run)) return;
    ASSERT_EQ(outputs.size(), 21u) << start;
    for (std::size_t k = 0; k < outputs.size(); ++k)
      EXPECT_EQ(outputs[k].time, start + 600.0 * static_cast<double>(k)) << start;
    for (int i = 1; i <= 3; ++i) EXPECT_NEAR(store().TEMP(i), outputs.back().t[i - 1], 1e-9) << start;
    if (start == 0.0) {
      from_zero = outputs;
      // The run from 0 against the reference.
      const std::vector<std::vector<double>> x = conv::reference(panels());
      ASSERT_EQ(x.size(), outputs.size());
      for (std::size_t k = 1; k < outputs.size(); ++k)
        for (int i = 0; i < 3; ++i)
          EXPECT_NEAR(outputs[k].t[i], x[k][static_cast<std::size_t>(i)], 0.02)
              << outputs[k].time << " node " << i + 1;
      continue;
    }
    for (std::size_t k = 0; k < outputs.size(); ++k)
      for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(outputs[k].t[i], from_zero[k].t[i], 0.01)
            << start << " at +" << 600.0 * static_cast<double>(k) << " node " << i + 1;
  }
}

// The heater from its switch-on at 90,000 s, a step end: temperatures above
// 20 C, the exact answer of the linear pair.
double heater_exact(double since) {
  // d(x1, x2)/dt = A (x1, x2) + (10, 0).
  const double a11 = -0.2, a12 = 0.2, a21 = 2.0 / 500.0, a22 = -3.0 / 500.0;
  const double tr = a11 + a22, det = a11 * a22 - a12 * a21;
  const double root = std::sqrt(tr * tr / 4.0 - det);
  const double l1 = tr / 2.0 + root, l2 = tr / 2.0 - root;
  // Steady state: A x = -(10, 0).
  const double s1 = -10.0 * a22 / det, s2 = 10.0 * a21 / det;
  // x = s + c1 v1 e^(l1 t) + c2 v2 e^(l2 t), v = (a12, l - a11), x(0) = 0.
  const double v1b = l1 - a11, v2b = l2 - a11;
  // c1 a12 + c2 a12 = -s1; c1 v1b + c2 v2b = -s2.
  const double c1 = (-s1 * v2b / a12 + s2) / (v2b - v1b);
  const double c2 = -s1 / a12 - c1;
  return 20.0 + s1 + a12 * (c1 * std::exp(l1 * since) + c2 * std::exp(l2 * since));
}

// The heater steps 100 W at 90,000 s, a kind-5 event time. With the test of
// a time reached at 1E-4 of the model time (9 s) the outputs at 90,001 to
// 90,009 s were all taken at the step end 90,000 and read 20.00 C. Now each
// output lies in its step: within 1.5 K of the exact answer while the
// history starts again at order 1 through the switch, within 0.05 K from
// 90,020 s, and everywhere with steps of 0.1 s. (The run starts at 89,900 s:
// before the switch the heater is in equilibrium at 20 C.)
TEST_P(GearModelTime, OutputsAfterALoadSwitchAtALateTimeLieInTheirSteps) {
  struct Case {
    double dtmax, bound, bound_from_20s;
  } cases[] = {{1.0, 1.5, 0.05}, {0.1, 0.05, 0.05}};
  for (const Case& c : cases) {
    test::Network n;
    n.nodes = {1, 2, 3};
    n.gl = {{1, 2, 2.0}, {2, 3, 1.0}};
    test::load_network(n);
    test::event_arrays({{5, {90000.0}}});
    ModelStore& s = store();
    s.STATUS(3) = 'B';
    s.CAP(1) = 10.0;
    s.CAP(2) = 500.0;
    s.TEMP(1) = s.TEMP(2) = s.TEMP(3) = 20.0;
    controls(89900.0, 200.0, 1.0, 1.0e-6);
    cc::DTMAX() = c.dtmax;
    rec.on_variables1 = [] { store().QINT(1) = cc::TIMEM() >= 90000.0 ? 100.0 : 0.0; };
    record(1);
    if (!returns(GetParam().run)) return;
    ASSERT_EQ(outputs.size(), 201u);
    double worst = 0.0, worst_late = 0.0;
    for (const Output& o : outputs) {
      const double since = o.time - 90000.0;
      const double exact = since <= 0.0 ? 20.0 : heater_exact(since);
      const double e = std::abs(o.t[0] - exact);
      worst = std::max(worst, e);
      if (since >= 20.0) worst_late = std::max(worst_late, e);
      if (since >= 1.0 && since <= 9.0) {
        EXPECT_GT(o.t[0], 20.5) << o.time;
      }
    }
    EXPECT_LE(worst, c.bound) << c.dtmax;
    EXPECT_LE(worst_late, c.bound_from_20s) << c.dtmax;
    RecordProperty("worst_dtmax_" + std::to_string(c.dtmax), std::to_string(worst));
  }
}

// The orbit model under SOLCYC, started at 0 and at 30,002,400 s (5556
// orbits later: the load's phase is the same), then one period at OUTINT
// 600: both near the periodic reference, the late start as near as the
// early one. (With the old test of a time reached, 3000 s at
// that time, the orbit "converged" 445 K off.)
constexpr double kPeriod = 5400.0;

// The panels with the massless node and the orbit: 450 W on the panel,
// reached over 300 s from the period's start, off at once at 3300 s (an
// event time) for the eclipse.
const conv::Periodic kOrbit{0, conv::Periodic::Kind::OrbitStep, 450.0, kPeriod};

TEST_P(GearModelTime, OrbitUnderSolcycAtALateStart) {
  // The periodic reference at the outputs of one period: the 41st from the
  // start, at the outputs 360 to 369 (every 600 s), on steps of 5 s (within
  // 1E-8 K of steps of a second).
  const conv::Model orbit = conv::orbit_panels(kOrbit, 41.0 * kPeriod, 600.0);
  const std::vector<std::vector<double>> all = conv::reference(orbit, 5.0);
  ASSERT_EQ(all.size(), 370U);
  const std::vector<std::vector<double>> reference(all.begin() + 360, all.end());

  std::vector<double> off;
  for (const double start : {0.0, 5556.0 * kPeriod}) {
    // The loaded event time (3300 s) replaced by the eclipse of the late
    // start's period.
    conv::load(conv::orbit_panels(kOrbit, kPeriod, kPeriod));
    test::event_arrays({{5, {start + 3300.0}}});
    controls(start, kPeriod, kPeriod, 1.0e-6);
    // As the table's model code reads it: the eclipse from the step that
    // starts at it, the load's ramp at the step's middle.
    rec.on_variables1 = [&orbit] {
      store().QINT(1) =
          orbit.load(0, cc::TIMEM(), std::nextafter(cc::TIMEO(), std::numeric_limits<double>::infinity()));
    };
    // Gear's cycles do not settle to DTCRIT: its choices of order and step
    // depend on the start state by jumps, and changes of 0.1 to 0.4 K
    // between cycles persist. SOLCYC then says so with its FAILURE.
    const test::RunEnd cycles =
        test::run_end([&] { SOLCYC(GetParam().name, 1.0e-3, 1.0e10, kPeriod, 200, " ", "NONE"); });
    ASSERT_EQ(cycles.status, -1) << "the run ended";
    for (const test::Message& m : cycles.messages)
      EXPECT_TRUE(m.severity < 3 ||
                  m.trimmed().find("SOLCYC: Failed to converge within MAXCYC") != std::string::npos)
          << m.trimmed();
    cc::OUTINT() = 600.0;
    record(3);
    if (!returns(GetParam().run)) return;
    ASSERT_EQ(outputs.size(), 10u) << start;
    double worst = 0.0;
    for (std::size_t k = 0; k < outputs.size(); ++k) {
      EXPECT_EQ(outputs[k].time, start + 600.0 * static_cast<double>(k));
      for (int i = 0; i < 3; ++i) worst = std::max(worst, std::abs(outputs[k].t[i] - reference[k][i]));
    }
    off.push_back(worst);
    std::printf("%s orbit from %.0f s: %.4g K off\n", GetParam().name.c_str(), start, worst);
    RecordProperty("off_from_" + std::to_string(start), std::to_string(worst));
  }
  ASSERT_EQ(off.size(), 2u);
  // Both solvers are 0.0019 K off from either start: within three times
  // that from each, and the late start within 0.01 K of the early one (the
  // choices of order and step depend on the start state by jumps; SLGRDJ's
  // periods after the eclipse from the two starts once differed by 1.6 K).
  for (const double e : off) EXPECT_LE(e, 0.006);
  EXPECT_LE(std::abs(off[1] - off[0]), 0.01);
}

// A model and the same model shifted to start at 86,400 s (its switches
// shifted too) take the same steps and give the same outputs, within 1E-6
// of the temperature change: the isolated board (board 1 from 400 C, C 500,
// 40 W; massless interface 2; baseplate 3, C 20000; boundary 99 at 0 C; GL
// 1-2 0, closed to 1E5 from 600 s and opened from 1200 s, 2-3 0.5, 3-99 1)
// and the switch board (the same from 20 C, GL 1-2 1 closed to 1E5 from
// 4000 s), at RELXCA 1E-3 and DTIMEI 60, and the isolated board at RELXCA
// 1E-6 and DTIMEI 600. Steps that meet an event time or TIMEND within
// rounding, and a history's slots not yet filled, once depended on the
// model time; so did choices of step from error estimates of 1E-14, the
// rounding of the temperatures (the isolated board at 1E-6 then parted by
// 5.19 K, its switch landing at 721 s from one start and 708 s from the
// other).
TEST_P(GearModelTime, ShiftedStartGivesTheSameOutputs) {
  struct Case {
    const char* name;
    double board, open, end, outint;
    std::vector<double> switches;
    double relxca, dtimei;
  };
  const Case cases[] = {{"isolated board", 400.0, 0.0, 4000.0, 100.0, {600.0, 1200.0}, 1.0e-3, 60.0},
                        {"switch board", 20.0, 1.0, 12000.0, 500.0, {4000.0}, 1.0e-3, 60.0},
                        {"isolated board, tight", 400.0, 0.0, 4000.0, 100.0, {600.0, 1200.0}, 1.0e-6, 600.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::vector<Output>> runs;
    for (const double start : {0.0, 86400.0}) {
      test::Network n;
      n.nodes = {1, 2, 3, 99};
      n.gl = {{1, 2, c.open}, {2, 3, 0.5}, {3, 99, 1.0}};
      test::load_network(n);
      ModelStore& s = store();
      s.CAP(1) = 500.0;
      s.CAP(3) = 20000.0;
      s.TEMP(1) = c.board;
      s.TEMP(2) = s.TEMP(3) = 20.0;
      s.STATUS(4) = 'B';
      s.TEMP(4) = 0.0;
      s.QINT(1) = 40.0;
      controls(start, c.end, c.outint, c.relxca);
      cc::DTIMEI() = c.dtimei;
      rec.on_variables1 = [&c, start] {
        const auto made = std::count_if(c.switches.begin(), c.switches.end(),
                                        [&](double t) { return cc::TIMEO() >= start + t; });
        store().GLIN(1) = made % 2 == 1 ? 1.0e5 : c.open;
      };
      record(3);
      if (!returns(GetParam().run)) return;
      runs.push_back(outputs);
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    double change = 0.0, apart = 0.0;
    for (std::size_t k = 0; k < runs[0].size(); ++k)
      for (int i = 0; i < 3; ++i) {
        change = std::max(change, std::abs(runs[0][k].t[i] - runs[0][0].t[i]));
        apart = std::max(apart, std::abs(runs[0][k].t[i] - runs[1][k].t[i]));
      }
    std::printf("%s %s: apart %.3g K of a change of %.4g K\n", GetParam().name.c_str(), c.name, apart,
                change);
    EXPECT_LE(apart, 1.0e-6 * change);
  }
}

INSTANTIATE_TEST_SUITE_P(Both, GearModelTime,
                         ::testing::Values(Solver{"SLGEAR", &SLGEAR}, Solver{"SLGRDJ", &SLGRDJ}),
                         test::NameBy<&Solver::name>{});

}  // namespace
}  // namespace tnet
