// SLGEAR and SLGRDJ against references integrated in this file, on models a
// thermal engineer writes, at RELXCA 1E-3 and 1E-6: the error of every
// output must fall with RELXCA to the bound of each row.
//   first steps:  one node (C 100 or 1000 J/K, GL 1 W/K to 0 C, from 100 C)
//                 with DTIMEI 600 or none, outputs every 600 s; the plain
//                 board (board 1, C 500 J/K, 40 W; GL 1-3 1 W/K; baseplate
//                 3, C 20000 J/K; GL 3-99 1 W/K to 0 C) with outputs every
//                 2000 s and no DTIMEI;
//   capacitance:  the switch board (the plain board with a massless
//                 interface 2, GL 1-2 1, 2-3 0.5) with the board's
//                 capacitance x10 from 2000 s, an event time, or crossing a
//                 phase-change band (500 J/K, 5000 between 40 and 45 C,
//                 ramps over 39-40 and 45-46 C);
//   loads:        the plain board without its 40 W, under a triangle load
//                 (0 -> 100 W -> 0 over 6000 s) or an orbit table (150 W,
//                 300-s ramps, an eclipse, over 5400 s), read at TIMEM as a
//                 user writes it; the triangle on a massless node tied to
//                 the board by 1E5 W/K;
//   two calls:    the switch board's GL 1-2 closed to 1E5 at 4000 s between
//                 two calls, against the same switch made within one call.
// Every model runs from 20 C at 0 s to 12000 s, TABS 273.15, NLOOP 500,
// DTIMEI 60, outputs every 500 s, unless stated. The references: classical
// Runge-Kutta on steps of 0.25 s (every time a load or a capacitance jumps
// or bends is a step end), the massless nodes balanced in closed form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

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

using State = std::vector<double>;
using Rates = std::function<State(double t, const State& x)>;

// Classical Runge-Kutta from t0 to t1 in steps of 0.25 s.
State integrate(const Rates& f, double t0, State x, double t1) {
  constexpr double h = 0.25;
  const long steps = std::lround((t1 - t0) / h);
  auto plus = [](const State& a, const State& k, double w) {
    State r = a;
    for (std::size_t i = 0; i < r.size(); ++i) r[i] += w * k[i];
    return r;
  };
  double t = t0;
  for (long s = 0; s < steps; ++s, t = t0 + static_cast<double>(s) * h) {
    const State k1 = f(t, x);
    const State k2 = f(t + h / 2.0, plus(x, k1, h / 2.0));
    const State k3 = f(t + h / 2.0, plus(x, k2, h / 2.0));
    const State k4 = f(t + h, plus(x, k3, h));
    for (std::size_t i = 0; i < x.size(); ++i) x[i] += h * (k1[i] + 2.0 * k2[i] + 2.0 * k3[i] + k4[i]) / 6.0;
  }
  return x;
}

// The reference at every multiple of `outint` up to `end`.
std::vector<State> reference(const Rates& f, State x, double outint, double end) {
  std::vector<State> r{x};
  for (double t = 0.0; t < end - 1.0e-9; t += outint) r.push_back(x = integrate(f, t, x, t + outint));
  return r;
}

// The loads, of the time.
double triangle(double t) {
  const double phase = std::fmod(t, 6000.0);
  return phase < 3000.0 ? phase / 30.0 : (6000.0 - phase) / 30.0;
}
double orbit(double t) {
  const double phase = std::fmod(t, 5400.0);
  if (phase < 300.0) return phase / 2.0;
  if (phase < 3300.0) return 150.0;
  if (phase < 3600.0) return (3600.0 - phase) / 2.0;
  return 0.0;
}
// The phase-change band's capacitance, of the temperature.
double band(double t) {
  if (t <= 39.0 || t >= 46.0) return 500.0;
  if (t < 40.0) return 500.0 + 4500.0 * (t - 39.0);
  if (t <= 45.0) return 5000.0;
  return 5000.0 - 4500.0 * (t - 45.0);
}

// The plain board (nodes 1 board, 3 baseplate) and the switch board (2 the
// massless interface) as rates of (board, baseplate): board capacitance c1,
// its load q, GL 1-2 g12 (0: the plain board's GL 1-3 1).
State board_rates(const State& x, double c1, double q, double g12) {
  const double t1 = x[0], t3 = x[1];
  // The flow from board to baseplate: GL 1-3, or GL 1-2 and 2-3 in series
  // through the massless interface.
  const double g = g12 == 0.0 ? 1.0 : g12 * 0.5 / (g12 + 0.5);
  const double flow = g * (t1 - t3);
  return {(q - flow) / c1, (flow - t3) / 20000.0};
}

struct Solver {
  std::string name;
  void (*run)();
};
TNET_PRINT_CASE_AS(Solver, name)

class GearAccuracy : public test::RuntimeTest, public ::testing::WithParamInterface<Solver> {
 protected:
  // The controls every model here shares.
  static void controls(double relxca, double dtimei = 60.0, double outint = 500.0) {
    test::undefined_controls();
    cc::TABS() = 273.15;
    cc::NLOOP() = 500;
    cc::RELXCA() = relxca;
    if (!std::isnan(dtimei)) cc::DTIMEI() = dtimei;
    cc::TIMEO() = 0.0;
    cc::TIMEND() = 12000.0;
    cc::OUTINT() = outint;
  }
  // The plain board (massless = false: nodes 1, 3, 99 internal 1, 2, 3) or
  // the switch board (nodes 1, 2, 3, 99), with the board's 40 W unless
  // `loaded` is false.
  static void load_board(bool massless, bool loaded = true) {
    test::Network n;
    if (massless) {
      n.nodes = {1, 2, 3, 99};
      n.gl = {{1, 2, 1.0}, {2, 3, 0.5}, {3, 99, 1.0}};
    } else {
      n.nodes = {1, 3, 99};
      n.gl = {{1, 3, 1.0}, {3, 99, 1.0}};
    }
    test::load_network(n);
    ModelStore& s = store();
    const int base = massless ? 3 : 2, sink = base + 1;
    s.CAP(1) = 500.0;
    s.CAP(base) = 20000.0;
    if (massless) s.CAP(2) = 0.0;
    for (int i = 1; i < sink; ++i) s.TEMP(i) = 20.0;
    s.STATUS(sink) = 'B';
    s.TEMP(sink) = 0.0;
    s.QINT(1) = loaded ? 40.0 : 0.0;
  }
  // Runs the solver with outputs of the given nodes recorded; false (after
  // a failure) when the run ended or wrote a message above a WARNING.
  bool run(const std::vector<int>& nodes) {
    outputs.clear();
    rec.on_output = [this, nodes] {
      State t;
      for (const int i : nodes) t.push_back(store().TEMP(i));
      outputs.push_back(t);
    };
    const test::RunEnd end = test::run_end(GetParam().run);
    bool sound = end.status == -1;
    for (const test::Message& m : end.messages) {
      EXPECT_LT(m.severity, 3) << m.trimmed();
      sound = sound && m.severity < 3;
    }
    EXPECT_EQ(end.status, -1) << "the run ended";
    return sound;
  }
  // The largest difference of the outputs from the reference.
  double off(const std::vector<State>& ref) const {
    EXPECT_EQ(outputs.size(), ref.size());
    double worst = 0.0;
    for (std::size_t k = 0; k < std::min(outputs.size(), ref.size()); ++k)
      for (std::size_t i = 0; i < ref[k].size(); ++i) {
        const double e = std::abs(outputs[k][i] - ref[k][i]);
        worst = std::isnan(e) ? std::numeric_limits<double>::infinity() : std::max(worst, e);
      }
    return worst;
  }
  void report(const std::string& row, double relxca, double e) {
    std::printf("%s %s at RELXCA %.0e: %.4g K\n", GetParam().name.c_str(), row.c_str(), relxca, e);
    RecordProperty(row + "_" + std::to_string(relxca), std::to_string(e));
  }

  test::BlockRecorder rec;
  std::vector<State> outputs;
};

// A call's first steps are tested as every later step is: without the test
// the one node was 14.04 K off at 600 s (time constant 100 s; 8.94 K at
// 1000 s) and the plain board 6.99 K at 2000 s, whatever RELXCA.
TEST_P(GearAccuracy, FirstStepsOfACall) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Row {
    const char* name;
    double cap, dtimei;
  };
  for (const Row& row :
       {Row{"one node tau 100 DTIMEI 600", 100.0, 600.0}, Row{"one node tau 100", 100.0, nan},
        Row{"one node tau 1000 DTIMEI 600", 1000.0, 600.0}, Row{"one node tau 1000", 1000.0, nan}})
    for (const double relxca : {1.0e-3, 1.0e-6}) {
      SCOPED_TRACE(std::string(row.name) + " " + std::to_string(relxca));
      test::load_cooling_node();
      store().CAP(1) = row.cap;
      controls(relxca, row.dtimei, 600.0);
      cc::TIMEND() = 3000.0;
      if (!run({1})) continue;
      std::vector<State> exact;
      for (int k = 0; k <= 5; ++k) exact.push_back({100.0 * std::exp(-600.0 * k / row.cap)});
      const double e = off(exact);
      report(row.name, relxca, e);
      EXPECT_LE(e, relxca > 1.0e-4 ? 1.0 : 0.01);
    }
  const Rates plain = [](double, const State& x) { return board_rates(x, 500.0, 40.0, 0.0); };
  const std::vector<State> ref = reference(plain, {20.0, 20.0}, 2000.0, 12000.0);
  for (const double relxca : {1.0e-3, 1.0e-6}) {
    SCOPED_TRACE("plain board " + std::to_string(relxca));
    load_board(false);
    controls(relxca, nan, 2000.0);
    if (!run({1, 2})) continue;
    const double e = off(ref);
    report("plain board OUTINT 2000", relxca, e);
    EXPECT_LE(e, relxca > 1.0e-4 ? 1.0 : 0.01);
  }
}

// A switch made between two calls starts the second call's history as a
// switch within a call (at an event time) starts it again, tested: the
// outputs after it lie as near the reference (within 1.2 times). Untested,
// the second call's first steps were 2.34 K off at RELXCA 1E-3 and DTIMEI
// 600 and 0.104 K at 1E-6 and DTIMEI 60.
TEST_P(GearAccuracy, SwitchBetweenTwoCalls) {
  const Rates open = [](double, const State& x) { return board_rates(x, 500.0, 40.0, 1.0); };
  const Rates closed = [](double, const State& x) { return board_rates(x, 500.0, 40.0, 1.0e5); };
  std::vector<State> ref = reference(open, {20.0, 20.0}, 500.0, 4000.0);
  const std::vector<State> after = reference(closed, ref.back(), 500.0, 8000.0);
  ref.insert(ref.end(), after.begin() + 1, after.end());
  struct Setting {
    double relxca, dtimei;
  };
  for (const Setting& c : {Setting{1.0e-3, 600.0}, Setting{1.0e-6, 60.0}}) {
    SCOPED_TRACE(std::to_string(c.relxca));
    load_board(true);
    controls(c.relxca, c.dtimei);
    test::event_arrays({{5, {4000.0}}});
    rec.on_variables1 = [] { store().GLIN(1) = cc::TIMEO() >= 4000.0 ? 1.0e5 : 1.0; };
    if (!run({1, 3})) continue;
    const double within = off(ref);

    load_board(true);
    controls(c.relxca, c.dtimei);
    cc::TIMEND() = 4000.0;
    rec.on_variables1 = nullptr;
    if (!run({1, 3})) continue;
    std::vector<State> both = outputs;
    store().GLIN(1) = 1.0e5;
    cc::TIMEND() = 12000.0;
    if (!run({1, 3})) continue;
    both.insert(both.end(), outputs.begin() + 1, outputs.end());
    outputs = both;
    const double between = off(ref);
    report("switch within one call", c.relxca, within);
    report("switch between two calls", c.relxca, between);
    EXPECT_LE(between, 1.2 * within);
  }
}

// A capacitance that changes by more than a fifth within a step is a switch
// of the network: the history starts again, tested. Without that the
// board's x10 at 2000 s was 1.69 K off at RELXCA 1E-6 and the phase band
// 7.12 K (SLGEAR; SLGRDJ 0.67 K), and SLGEAR ended FATAL on the band at
// 1E-3.
TEST_P(GearAccuracy, CapacitanceThatChanges) {
  struct Row {
    const char* name;
    std::function<double(double t, double temp)> cap;
  };
  const Row rows[] = {{"x10 at 2000 s", [](double t, double) { return t >= 2000.0 ? 5000.0 : 500.0; }},
                      {"x2 at 2000 s", [](double t, double) { return t >= 2000.0 ? 1000.0 : 500.0; }},
                      {"phase band", [](double, double temp) { return band(temp); }}};
  for (const Row& row : rows) {
    const Rates f = [&row](double t, const State& x) { return board_rates(x, row.cap(t, x[0]), 40.0, 1.0); };
    const std::vector<State> ref = reference(f, {20.0, 20.0}, 500.0, 12000.0);
    for (const double relxca : {1.0e-3, 1.0e-6}) {
      SCOPED_TRACE(std::string(row.name) + " " + std::to_string(relxca));
      load_board(true);
      controls(relxca);
      test::event_arrays({{5, {2000.0}}});
      rec.on_variables1 = [&row] {
        ModelStore& s = store();
        s.CAP(1) = row.cap(cc::TIMEO(), s.TEMP(1));
      };
      if (!run({1, 3})) continue;
      const double e = off(ref);
      report(row.name, relxca, e);
      EXPECT_LE(e, relxca < 1.0e-4 ? 0.05 : 5.0);
    }
  }
}

// The phase band on the plain board at RELXCA 1E-5: on a step of 3.75 s
// at 320 s the corrector's iterates cycled across the band's edge at 39 C
// (each iterate's capacitance, 500 or 615 J/K, sent the next to the other
// side) until NLOOP ended the run. The step is taken again shorter.
TEST_P(GearAccuracy, CorrectorCyclingAcrossABandEdge) {
  const Rates f = [](double, const State& x) { return board_rates(x, band(x[0]), 40.0, 0.0); };
  const std::vector<State> ref = reference(f, {20.0, 20.0}, 500.0, 12000.0);
  load_board(false);
  controls(1.0e-5);
  rec.on_variables1 = [] {
    ModelStore& s = store();
    s.CAP(1) = band(s.TEMP(1));
  };
  if (!run({1, 2})) return;
  const double e = off(ref);
  report("band edge", 1.0e-5, e);
  EXPECT_LE(e, 0.2);
  // The cycling corrector gives its step back as soon as its corrections
  // stop shrinking fast enough: 622 (SLGEAR) and 668 (SLGRDJ) VARIABLES1
  // calls over the run; given back only at NLOOP, 1118 and 1164.
  const std::size_t calls = rec.of('1').size();
  std::printf("%s band edge: %zu VARIABLES1 calls\n", GetParam().name.c_str(), calls);
  EXPECT_LE(calls, 800U);
}

// The loads are those of the step's end, where the formula takes its
// right-hand side. With the loads of the step's middle the triangle was
// 11.5 K off at RELXCA 1E-3 and 2.43 K at 1E-6, the orbit table 15.6 and
// 2.39 K, the triangle on the massless node 3.20 K at 1E-6. With a step
// test blind to the corners of a load the orbit table was 2.68 K off at
// 1E-3, 100 s after the eclipse ends, where a 120-s step at order 3 read
// the load's rise only at its end.
TEST_P(GearAccuracy, TimeVaryingLoads) {
  struct Row {
    const char* name;
    double (*load)(double);
    bool on_massless;
    double tight, loose;  // the bounds at RELXCA 1E-6 and 1E-3
  };
  const Row rows[] = {{"triangle", &triangle, false, 0.1, 2.0},
                      {"orbit table", &orbit, false, 0.1, 2.0},
                      {"triangle on a massless node", &triangle, true, 0.2, 35.0}};
  for (const Row& row : rows) {
    // The massless node's load reaches the board through the tie at once.
    const Rates f = [&row](double t, const State& x) { return board_rates(x, 500.0, row.load(t), 0.0); };
    const std::vector<State> ref = reference(f, {20.0, 20.0}, 500.0, 12000.0);
    for (const double relxca : {1.0e-3, 1.0e-6}) {
      SCOPED_TRACE(std::string(row.name) + " " + std::to_string(relxca));
      test::Network n;
      n.nodes = {1, 3, 4, 99};
      n.gl = {{1, 3, 1.0}, {3, 99, 1.0}, {1, 4, 1.0e5}};
      test::load_network(n);
      ModelStore& s = store();
      s.CAP(1) = 500.0;
      s.CAP(2) = 20000.0;
      s.CAP(3) = 0.0;
      s.TEMP(1) = s.TEMP(2) = s.TEMP(3) = 20.0;
      s.STATUS(4) = 'B';
      s.TEMP(4) = 0.0;
      controls(relxca);
      const int at = row.on_massless ? 3 : 1;
      rec.on_variables1 = [&row, at] { store().QSOL(at) = row.load(cc::TIMEM()); };
      if (!run({1, 2})) continue;
      const double e = off(ref);
      report(row.name, relxca, e);
      EXPECT_LE(e, relxca < 1.0e-4 ? row.tight : row.loose);
    }
  }
}

// The orbit table at RELXCA 5E-3 with DTMIN 60: steps held at DTMIN cross
// the corners of the table. A step at DTMIN whose estimate passes RELXCA is
// taken though the corner's weight would reject it, as no shorter step can
// be taken (the run ended FATAL at 3669 s, "Required timestep is less than
// DTMIN").
TEST_P(GearAccuracy, ACornerAtDtmin) {
  const Rates f = [](double t, const State& x) { return board_rates(x, 500.0, orbit(t), 0.0); };
  const std::vector<State> ref = reference(f, {20.0, 20.0}, 500.0, 12000.0);
  load_board(false, false);
  controls(5.0e-3);
  cc::DTMIN() = 60.0;
  rec.on_variables1 = [] { store().QSOL(1) = orbit(cc::TIMEM()); };
  if (!run({1, 2})) return;
  const double e = off(ref);
  report("orbit table at DTMIN 60", 5.0e-3, e);
  EXPECT_LE(e, 5.0);
}

// The cyclic driver with Gear: panel 1 (C 3000 J/K, the orbit table), box
// 2 (C 8000 J/K, 60 W), radiator 3 (C 2000 J/K), a massless node 4 between
// panel and box (GL 1-4 0.8, 2-4 1.2), GL 2-3 1.5, GR 1-9 1.2, 3-9 0.6 and
// 1-2 0.05 to space 9 at -269.15 C. At RELXCA 1E-5 the last period starts
// within 0.1 K of the true orbit (it converged 3.12 K off with the loads of
// the step's middle and untested first steps); at 1E-7 the cycles settle
// (they moved 0.1 to 2.4 K from cycle to cycle and SOLCYC ended with its
// FAILURE).
constexpr double kStefan = 5.670374419e-8, kSpace = -269.15;
double radiation(double gr, double from, double to) {
  return kStefan * gr * (std::pow(to + 273.15, 4) - std::pow(from + 273.15, 4));
}
State orbit_rates(double t, const State& x) {
  const double t4 = (0.8 * x[0] + 1.2 * x[1]) / 2.0;
  return {
      (orbit(t) + 0.8 * (t4 - x[0]) + radiation(1.2, x[0], kSpace) + radiation(0.05, x[0], x[1])) / 3000.0,
      (60.0 + 1.2 * (t4 - x[1]) + 1.5 * (x[2] - x[1]) + radiation(0.05, x[1], x[0])) / 8000.0,
      (1.5 * (x[1] - x[2]) + radiation(0.6, x[2], kSpace)) / 2000.0};
}

TEST_P(GearAccuracy, CyclicOrbit) {
  State x{60.0, 20.0, 0.0};
  for (int k = 0; k < 40; ++k) x = integrate(orbit_rates, 0.0, x, 5400.0);
  for (const double relxca : {1.0e-5, 1.0e-7}) {
    SCOPED_TRACE(std::to_string(relxca));
    test::Network n;
    n.nodes = {1, 2, 3, 4, 9};
    n.gl = {{1, 4, 0.8}, {2, 4, 1.2}, {2, 3, 1.5}};
    n.gr = {{1, 9, 1.2}, {3, 9, 0.6}, {1, 2, 0.05}};
    test::load_network(n);
    ModelStore& s = store();
    s.STATUS(5) = 'B';
    s.CAP(1) = 3000.0;
    s.CAP(2) = 8000.0;
    s.CAP(3) = 2000.0;
    s.CAP(4) = 0.0;
    s.TEMP(1) = 60.0;
    s.TEMP(2) = s.TEMP(4) = 20.0;
    s.TEMP(3) = 0.0;
    s.TEMP(5) = kSpace;
    s.QINT(2) = 60.0;
    controls(relxca);
    cc::STEFAN() = kStefan;
    cc::TIMEND() = 5400.0;
    cc::OUTINT() = 5400.0;
    rec.on_variables1 = [] { store().QSOL(1) = orbit(cc::TIMEM()); };
    const test::RunEnd end =
        test::run_end([&] { SOLCYC(GetParam().name, 1.0e-3, 1.0e10, 5400.0, 200, " ", "NONE"); });
    ASSERT_EQ(end.status, -1) << "the run ended";
    for (const test::Message& m : end.messages) EXPECT_LT(m.severity, 3) << m.trimmed();
    double e = 0.0;
    for (int i = 1; i <= 3; ++i) e = std::max(e, std::abs(s.TEMP(i) - x[static_cast<std::size_t>(i - 1)]));
    report("cyclic orbit", relxca, e);
    EXPECT_LE(e, 0.1);
  }
}

INSTANTIATE_TEST_SUITE_P(Both, GearAccuracy,
                         ::testing::Values(Solver{"SLGEAR", &SLGEAR}, Solver{"SLGRDJ", &SLGRDJ}),
                         test::NameBy<&Solver::name>{});

}  // namespace
}  // namespace tnet
