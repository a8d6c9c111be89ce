// Radiating models under the transient solvers: each run returns, without a
// message above a WARNING, with the answer within its bound at every output
// (a wrong answer never passes as a success). The models are two nodes of 2000 J/K
// between a boundary at 20 C and deep space (-270 C), which makes explicit
// steps sensitive to the slope of the radiative flow:
//   radiator pair: 268 W on each node from 5 C, weakly tied (GL 0.1, 0.05 to
//                  the boundary): its steady state, from the closed balance;
//   load step:     from -100 C, GL 1 between them and 0.5 to the boundary,
//                  900 W on node 1 from 1000 s (in some rows an event time
//                  there makes it a step end);
//   orbit:         the same nodes under SOLCYC, 900 W on node 1 for 3300 s
//                  of every 5400 s, then one period from the periodic state.
// The references of the load step and the orbit come from a fine-step
// (1 s) Runge-Kutta integration in this file, independent of the solvers.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "cyclic/cyclic.hpp"
#include "diagnostics/undefined.hpp"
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

constexpr double kStefan = 5.670374419e-8;
constexpr double kTabs = 273.15;
constexpr double kCap = 2000.0;
constexpr double kBoundary = 20.0, kSpace = -270.0;
constexpr double kGr = 0.85;
constexpr double kPeriod = 5400.0, kSunlit = 3300.0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The two-node network: conductances and the load of each node over time.
struct Pair {
  double g12, g_boundary;
  std::function<double(double)> q1, q2;
  double start;
};

const Pair kRadiatorPair{0.1, 0.05, [](double) { return 268.0; }, [](double) { return 268.0; }, 5.0};
const Pair kLoadStep{1.0, 0.5, [](double t) { return t >= 1000.0 ? 900.0 : 0.0; }, [](double) { return 0.0; },
                     -100.0};
const Pair kOrbit{1.0, 0.5, [](double t) { return std::fmod(t, kPeriod) < kSunlit ? 900.0 : 0.0; },
                  [](double) { return 0.0; }, 20.0};

using State = std::array<double, 2>;

State rates(const Pair& p, double t, const State& x) {
  const double space4 = std::pow(kSpace + kTabs, 4);
  auto flow = [&](double ti, double tj, double q) {
    return q + p.g12 * (tj - ti) + p.g_boundary * (kBoundary - ti) +
           kStefan * kGr * (space4 - std::pow(ti + kTabs, 4));
  };
  return {flow(x[0], x[1], p.q1(t)) / kCap, flow(x[1], x[0], p.q2(t)) / kCap};
}

// Classical Runge-Kutta over [t, t + span] in steps of 1 s; the loads step
// at whole seconds, so each step sees one load.
State integrate(const Pair& p, double t, State x, double span) {
  constexpr double h = 1.0;
  for (int k = 0; k < static_cast<int>(std::lround(span / h)); ++k, t += h) {
    const double tm = t + 0.5 * h;  // the load of the step (a step at t + h belongs to the next)
    auto at = [&](double, const State& y) { return rates(p, tm, y); };
    const State k1 = at(t, x);
    const State k2 = at(t, {x[0] + 0.5 * h * k1[0], x[1] + 0.5 * h * k1[1]});
    const State k3 = at(t, {x[0] + 0.5 * h * k2[0], x[1] + 0.5 * h * k2[1]});
    const State k4 = at(t, {x[0] + h * k3[0], x[1] + h * k3[1]});
    for (int i = 0; i < 2; ++i) x[i] += h / 6.0 * (k1[i] + 2.0 * k2[i] + 2.0 * k3[i] + k4[i]);
  }
  return x;
}

// The radiator pair's steady state: both nodes alike, 268 W + 0.05 (20 - T)
// = STEFAN GR (Ta^4 - Tspace^4), by bisection.
double radiator_steady_state() {
  double lo = -50.0, hi = 50.0;
  auto f = [](double t) {
    return 268.0 + 0.05 * (kBoundary - t) -
           kStefan * kGr * (std::pow(t + kTabs, 4) - std::pow(kSpace + kTabs, 4));
  };
  for (int k = 0; k < 200; ++k) {
    const double mid = 0.5 * (lo + hi);
    (f(mid) > 0.0 ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

// Node 1's temperature at each output time of a run.
struct Output {
  double time, t1;
};

enum class Model { kRadiators, kStep, kOrbiting };

struct Row {
  std::string name;
  Model model;
  void (*solver)();
  const char* solver_name;
  double outint;
  double bound;  // K, at every output from `from` on (the radiator pair: at the end)
  double from = 0.0;
  double dtmax = kNaN;  // undefined
  double event = kNaN;  // a step end (kind 5 array); none
};
TNET_PRINT_CASE_AS(Row, name)

const Row kRows[] = {
    {"RadiatorPair_SLMODE", Model::kRadiators, SLMODE, "SLMODE", 30000.0, 0.5},
    {"RadiatorPair_SLFRWD", Model::kRadiators, SLFRWD, "SLFRWD", 30000.0, 0.5},
    {"RadiatorPair_SLGEAR", Model::kRadiators, SLGEAR, "SLGEAR", 30000.0, 0.5},
    {"LoadStep_SLMODE", Model::kStep, SLMODE, "SLMODE", 3000.0, 3.0},
    {"LoadStep_SLFRWD", Model::kStep, SLFRWD, "SLFRWD", 3000.0, 1.0},
    // A 600 s step (set by the outputs: 0.95 x the limit at -92 C is 720 s)
    // whose middle falls before the load misses it, and the next, from the
    // same cold limit, overshoots: 76 and 109 K off at 1200 and 1800 s, the
    // explicit method's error over a step of the order of the time constant.
    // From the next output on the answer is back within the bound; DTMAX, or
    // an event time at the load step (below), buys accuracy across it.
    {"LoadStep_SLFRWD_outint600", Model::kStep, SLFRWD, "SLFRWD", 600.0, 20.0, 2400.0},
    {"LoadStep_SLFRWD_outint600_dtmax100", Model::kStep, SLFRWD, "SLFRWD", 600.0, 20.0, 0.0, 100.0},
    // With a step end at the load's time each step sees one load: the step
    // from 1200 s starts from the limit of the warmed node and is halved, so
    // every output holds the bound (13.9 K at 1200 s, the largest). A step
    // taken from the previous step's start temperatures, or counting the
    // radiation at its secant, runs past the limit there.
    {"LoadStep_SLFRWD_outint600_event", Model::kStep, SLFRWD, "SLFRWD", 600.0, 20.0, 0.0, kNaN, 1000.0},
    {"LoadStep_SLFRWD_event", Model::kStep, SLFRWD, "SLFRWD", 3000.0, 0.2, 0.0, kNaN, 1000.0},
    {"LoadStep_SLMODE_event", Model::kStep, SLMODE, "SLMODE", 3000.0, 0.5, 0.0, kNaN, 1000.0},
    {"LoadStep_SLCRNC", Model::kStep, SLCRNC, "SLCRNC", 3000.0, 1.0},
    {"LoadStep_SLFWBK", Model::kStep, SLFWBK, "SLFWBK", 3000.0, 1.0},
    {"LoadStep_SLGEAR", Model::kStep, SLGEAR, "SLGEAR", 3000.0, 1.0},
    {"Orbit_SLMODE", Model::kOrbiting, SLMODE, "SLMODE", 900.0, 20.0},
    // Its largest error, 23 K, is at 3600 s, after the load has gone at 3300 s.
    {"Orbit_SLFRWD", Model::kOrbiting, SLFRWD, "SLFRWD", 900.0, 25.0},
};

const Pair& pair_of(Model m) {
  return m == Model::kRadiators ? kRadiatorPair : m == Model::kStep ? kLoadStep : kOrbit;
}

class RadiatingModel : public test::RuntimeTest {
 protected:
  // Nodes 1, 2 (internal 1, 2), boundaries 3 at 20 C and 4 in deep space.
  void load(const Pair& p, double end, double outint, double dtmax, double event) {
    test::Network n;
    n.nodes = {1, 2, 3, 4};
    n.gl = {{1, 2, p.g12}, {1, 3, p.g_boundary}, {2, 3, p.g_boundary}};
    n.gr = {{1, 4, kGr}, {2, 4, kGr}};
    test::load_network(n);
    if (!std::isnan(event)) test::event_arrays({{5, {event}}});
    ModelStore& s = store();
    s.STATUS(3) = s.STATUS(4) = 'B';
    s.CAP(1) = s.CAP(2) = kCap;
    s.TEMP(1) = s.TEMP(2) = p.start;
    s.TEMP(3) = kBoundary;
    s.TEMP(4) = kSpace;
    test::undefined_controls();
    cc::STEFAN() = kStefan;
    cc::TABS() = kTabs;
    cc::TIMEO() = 0.0;
    cc::TIMEND() = end;
    cc::OUTINT() = outint;
    cc::DTIMEI() = 1.0;
    cc::DTMAX() = dtmax;
    cc::NLOOP() = 500;
    cc::RELXCA() = 1.0e-8;
    rec.on_variables1 = [&p] {
      store().QSOL(1) = p.q1(cc::TIMEM());
      store().QSOL(2) = p.q2(cc::TIMEM());
    };
    rec.on_variables2 = [this] { ++steps; };
    rec.on_output = [this] { outputs.push_back({cc::TIMEN(), store().TEMP(1)}); };
  }

  // Runs f, which must return with no message above a WARNING; false
  // (after the test failure) when it did not return. The messages it gave
  // are kept in `messages`.
  bool run(const std::function<void()>& f) {
    const test::RunEnd end = test::run_end(f);
    for (const test::Message& m : end.messages) EXPECT_LT(m.severity, 3) << m.trimmed();
    EXPECT_EQ(end.status, -1) << "the run ended";
    messages = end.messages;
    return end.status == -1;
  }

  test::BlockRecorder rec;
  std::vector<test::Message> messages;
  std::vector<Output> outputs;
  long long steps = 0;
};

class RadiatingAnswer : public RadiatingModel, public ::testing::WithParamInterface<Row> {};

TEST_P(RadiatingAnswer, WithinItsBoundOrAFatalError) {
  const Row& r = GetParam();
  const Pair& p = pair_of(r.model);
  switch (r.model) {
    case Model::kRadiators: {
      load(p, 300000.0, r.outint, r.dtmax, r.event);
      if (!run(r.solver)) return;
      // The answer falls from 5 C to the steady state without overshoot:
      // every output lies between them, and the last one is the steady state.
      const double steady = radiator_steady_state();
      EXPECT_NEAR(steady, 0.173, 5e-4);
      for (const Output& o : outputs) {
        EXPECT_GE(o.t1, steady - r.bound) << o.time;
        EXPECT_LE(o.t1, p.start + r.bound) << o.time;
      }
      EXPECT_NEAR(store().TEMP(1), steady, r.bound);
      EXPECT_NEAR(store().TEMP(2), steady, r.bound);
      break;
    }
    case Model::kStep: {
      load(p, 30000.0, r.outint, r.dtmax, r.event);
      if (!run(r.solver)) return;
      ASSERT_EQ(outputs.size(), static_cast<std::size_t>(std::lround(30000.0 / r.outint)) + 1);
      State x{p.start, p.start};
      double t = 0.0;
      for (const Output& o : outputs) {
        x = integrate(p, t, x, o.time - t);
        t = o.time;
        if (o.time >= r.from) {
          EXPECT_NEAR(o.t1, x[0], r.bound) << o.time;
        }
      }
      EXPECT_NEAR(x[0], 80.2, 0.05);  // the reference's end
      break;
    }
    case Model::kOrbiting: {
      load(p, kPeriod, r.outint, r.dtmax, r.event);
      if (!run([&] { SOLCYC(r.solver_name, 0.01, 1.0e10, kPeriod, 200, " ", "NONE"); })) return;
      // One period from the state reached, against the periodic reference.
      outputs.clear();
      cc::TIMEO() = 0.0;
      cc::TIMEND() = kPeriod;
      if (!run(r.solver)) return;
      State x{p.start, p.start};
      for (int k = 0; k < 60; ++k) x = integrate(p, 0.0, x, kPeriod);
      ASSERT_EQ(outputs.size(), 7u);
      double t = 0.0, lowest = x[0], highest = x[0];
      for (const Output& o : outputs) {
        x = integrate(p, t, x, o.time - t);
        t = o.time;
        lowest = std::min(lowest, x[0]);
        highest = std::max(highest, x[0]);
        EXPECT_NEAR(o.t1, x[0], r.bound) << o.time;
      }
      // The periodic answer swings from about -79 to 80 C.
      EXPECT_LT(lowest, -60.0);
      EXPECT_GT(highest, 60.0);
      break;
    }
  }
  RecordProperty("steps", std::to_string(steps));
}

INSTANTIATE_TEST_SUITE_P(Models, RadiatingAnswer, ::testing::ValuesIn(kRows), test::NameBy<&Row::name>{});

// SLFRWD with DTMIN above 0.95 x CSGMIN keeps DTMIN as its step and says so
// once per call: the radiator pair in steps of 1000 s, where the limit lies
// near 465 s (442 s at the start). The limit of a node is
// C / (GL + 4 STEFAN GR Ta^3) at its temperature, the warmer node's the
// smaller; the second call starts with node 2 the warmer, so its box names
// node 2. Below the limit DTMIN changes nothing and no box appears.
TEST_F(RadiatingModel, SlfrwdDtminAboveTheStabilityLimit) {
  auto share = [](double t) {
    const double ta = t + kTabs;
    return 0.95 * kCap / (kRadiatorPair.g12 + kRadiatorPair.g_boundary + 4.0 * kStefan * kGr * ta * ta * ta);
  };
  auto e_format = [](double x) {
    char cell[32];
    std::snprintf(cell, sizeof cell, "%.4E", x);
    return std::string(cell);
  };
  struct Case {
    double dtmin;
    bool warns;
  };
  for (const Case c : {Case{1000.0, true}, Case{400.0, false}}) {
    SCOPED_TRACE(c.dtmin);
    load(kRadiatorPair, 300000.0, 30000.0, kNaN, kNaN);
    cc::DTMIN() = c.dtmin;
    for (int call = 1; call <= 2; ++call) {
      SCOPED_TRACE(call);
      if (call == 2) {
        store().TEMP(2) = store().TEMP(1) + 2.0;
        cc::TIMEO() = 0.0;
        cc::TIMEND() = 300000.0;
      }
      const int limiting = call == 1 ? 1 : 2;
      const double expected_share = share(store().TEMP(limiting));
      steps = 0;
      if (!run(SLFRWD)) return;
      std::vector<test::Message> boxes;
      for (const test::Message& m : messages)
        if (m.routine == "S7TIME" && m.number == 8) boxes.push_back(m);
      if (!c.warns) {
        EXPECT_TRUE(boxes.empty());
        EXPECT_GT(steps, 300);
        continue;
      }
      EXPECT_EQ(steps, 300);  // every step is DTMIN
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].severity, 2);
      EXPECT_EQ(boxes[0].trimmed(),
                "SLFRWD: DTMIN exceeds the stability limit@DTMIN = 1.0000E+03, 0.95 x CSGMIN = " +
                    e_format(expected_share) + "@ Node " + std::to_string(limiting) + " in main model");
    }
  }
}

}  // namespace
}  // namespace tnet
