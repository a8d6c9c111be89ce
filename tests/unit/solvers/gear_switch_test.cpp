// SLGEAR and SLGRDJ across a change of the network made by VARIABLES1, on
// the switch board: board 1 (C 500 J/K, 40 W), massless interface 2,
// baseplate 3 (C 20000 J/K), boundary 99 at 0 C, all from 20 C; GL 1-2 1
// W/K, 2-3 0.5, 3-99 1. A switch of GL 1-2 to 1E5 and back, by its value or
// by the letter of a second GL 1-2 of 1E5 beside it; the baseplate held at
// 0 C by STATST and released; a baseplate that is a boundary in the file,
// released; a baseplate held and released with a mount (C 100 J/K, GL 10)
// on it. The isolated board: GL 1-2 0 when open (its letter off, by letter),
// closed by 1E5 once or three times, a jump of some 300 K on the 1000-s
// scale of the board on the baseplate, at DTIMEI 600, 60 and none (Gear's
// restarted first step then runs to the next output time unless its error
// test cuts it). Each change is made by the first VARIABLES1 of the step that starts
// at or after its time (GL 1-2's value is set at every call, as users write
// it; the letters and the held temperature only then, so a node made a
// boundary must keep the temperature it was given once). After each change
// every output must lie near the network solved exactly (the massless
// interface eliminated, the matrix exponential) from the run's own state at
// the start of the step where the change took effect, with no message box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "exact_network.hpp"
#include "model/status.hpp"
#include "solvers/solvers.hpp"
#include "support/param_names.hpp"
#include "support/stub_model.hpp"
#include "transient_fixture.hpp"

namespace tnet {
namespace {

constexpr double kOpen = 1.0, kClosed = 1.0e5, kEnd = 40000.0;

// The internal numbers: board, interface, baseplate, (mount,) boundary.
constexpr int kBoard = 1, kInterface = 2, kBase = 3, kMount = 4;

enum class Change { Value, Letter, Hold, FileBoundary };

struct Row {
  std::string name;
  void (*solve)();
  Change change;
  bool closed_at_start;       // Value, Letter: GL 1-2 closed before the first change
  std::vector<double> times;  // the changes (Hold: held, then released)
  bool mount;
  double open;  // GL 1-2 when open (Value; by letter the first GL 1-2 beside the switched one)
  double tabs, relxca, dt;
  double switch_bound, release_bound;
};
TNET_PRINT_CASE_AS(Row, name);

std::vector<Row> rows() {
  struct Case {
    std::string name;
    Change change;
    bool closed;
    std::vector<double> times;
    bool mount;
  };
  std::vector<Row> r;
  struct Solver {
    const char* name;
    void (*solve)();
  };
  const Solver solvers[] = {{"SLGEAR", SLGEAR}, {"SLGRDJ", SLGRDJ}};
  const std::vector<Case> cases = {
      {"ClosingByValue", Change::Value, false, {4000.0}, false},
      {"OpeningByValue", Change::Value, true, {4000.0}, false},
      {"ThreeByValue", Change::Value, false, {4000.0, 12000.0, 20000.0}, false},
      {"ClosingByLetter", Change::Letter, false, {4000.0}, false},
      {"OpeningByLetter", Change::Letter, true, {4000.0}, false},
      {"ThreeByLetter", Change::Letter, false, {4000.0, 12000.0, 20000.0}, false},
      {"HeldReleased", Change::Hold, false, {4000.0, 8000.0}, false},
      {"FileBoundaryReleased", Change::FileBoundary, false, {4000.0}, false},
      {"HeldReleasedMount", Change::Hold, false, {4000.0, 8000.0}, true},
  };
  for (const Solver s : solvers)
    for (const Case& c : cases)
      for (const double tabs : {0.0, 273.15})
        for (const double relxca : {1.0e-3, 1.0e-6})
          for (const double dt : {600.0, 60.0}) {
            const bool tight = relxca < 1.0e-4;
            double after_switch = tight ? 0.1 : 1.0, after_release = tight ? 0.2 : 2.0;
            if (c.mount) after_release = tight ? 15.0 : 4.0;
            if (dt == 600.0) after_switch = after_release = 5.0;
            r.push_back({std::string(s.name) + "_" + c.name + (tabs == 0.0 ? "_Tabs0" : "_Tabs273") +
                             (tight ? "_Relxca1E6" : "_Relxca1E3") + (dt == 600.0 ? "_Dt600" : "_Dt60"),
                         s.solve, c.change, c.closed, c.times, c.mount, kOpen, tabs, relxca, dt, after_switch,
                         after_release});
          }
  // The isolated board: within 4 K of exact after each closing at RELXCA
  // 1E-3, 0.1 K at 1E-6, whatever DTIMEI (NaN: none). The interface jumps
  // by some 800 K at the third closing; with the history started from its
  // old balance the jump stayed in the differences, the order stayed 1 for
  // five steps of about 0.8 K error each (the step test scales a node's
  // error by the largest absolute temperature it has had, about 1080 K)
  // and the run at DTIMEI 60 was 4.42 K off.
  const std::vector<Case> isolated = {
      {"IsolatedClosingByValue", Change::Value, false, {4000.0}, false},
      {"IsolatedThreeByValue", Change::Value, false, {4000.0, 12000.0, 20000.0}, false},
      {"IsolatedClosingByLetter", Change::Letter, false, {4000.0}, false},
      {"IsolatedThreeByLetter", Change::Letter, false, {4000.0, 12000.0, 20000.0}, false},
  };
  for (const Solver s : solvers)
    for (const Case& c : isolated)
      for (const double relxca : {1.0e-3, 1.0e-6})
        for (const double dt : {600.0, 60.0, std::nan("")}) {
          const bool tight = relxca < 1.0e-4;
          const double bound = tight ? 0.1 : 4.0;
          r.push_back({std::string(s.name) + "_" + c.name + (tight ? "_Relxca1E6" : "_Relxca1E3") +
                           (std::isnan(dt) ? "_NoDt"
                            : dt == 600.0  ? "_Dt600"
                                           : "_Dt60"),
                       s.solve, c.change, c.closed, c.times, c.mount, 0.0, 273.15, relxca, dt, bound, bound});
        }
  return r;
}

// The state of every node at a time.
struct State {
  double time;
  std::vector<double> t;
};

class GearSwitch : public test::TransientSteps, public ::testing::WithParamInterface<Row> {
 protected:
  // Loads the board of the row; the number of nodes.
  int load() {
    const Row& row = GetParam();
    test::Network n;
    n.nodes = {1, 2, 3};
    if (row.mount) n.nodes.push_back(4);
    n.nodes.push_back(99);
    n.gl = {{1, 2, row.change == Change::Value && row.closed_at_start ? kClosed : row.open},
            {2, 3, 0.5},
            {3, 99, 1.0}};
    if (row.change == Change::Letter) n.gl.push_back({1, 2, kClosed});
    if (row.mount) n.gl.push_back({3, 4, 10.0});
    test::load_network(n);
    ModelStore& s = store();
    const int nodes = static_cast<int>(n.nodes.size());
    if (row.change == Change::Letter && !row.closed_at_start) s.GLST(4) = 'X';
    s.CAP(kBoard) = 500.0;
    s.CAP(kBase) = 20000.0;
    if (row.mount) s.CAP(kMount) = 100.0;
    for (int i = 1; i < nodes; ++i) s.TEMP(i) = 20.0;
    s.STATUS(nodes) = 'B';
    s.TEMP(nodes) = 0.0;
    if (row.change == Change::FileBoundary) s.STATUS(kBase) = 'B';
    s.QINT(kBoard) = 40.0;
    test::undefined_controls();
    cc::TABS() = row.tabs;
    cc::STEFAN() = 5.670374419e-8;
    cc::NLOOP() = 500;
    cc::RELXCA() = row.relxca;
    if (!std::isnan(row.dt)) cc::DTIMEI() = row.dt;
    cc::TIMEO() = 0.0;
    cc::TIMEND() = kEnd;
    cc::OUTINT() = 2000.0;
    links_ = n.gl;
    return nodes;
  }

  // Whether GL 1-2 is closed after `phase` changes.
  bool closed(int phase) const { return GetParam().closed_at_start != (phase % 2 == 1); }

  // What VARIABLES1 sets for `phase` changes made.
  void apply(int phase) {
    const Row& row = GetParam();
    ModelStore& s = store();
    switch (row.change) {
      case Change::Value:
        s.GLIN(1) = closed(phase) ? kClosed : row.open;
        break;
      case Change::Letter:
        if (phase > 0) STATST("GL(1,2,2)", closed(phase) ? "ON" : "OFF");
        break;
      case Change::Hold:
        if (phase == 1) {
          STATST("N3", "B");
          s.TEMP(kBase) = 0.0;
        } else if (phase == 2) {
          STATST("N3", "D");
        }
        break;
      case Change::FileBoundary:
        if (phase == 1) STATST("N3", "D");
        break;
    }
  }

  // The network after `phase` changes.
  test::Linear network(int phase, int nodes) const {
    const Row& row = GetParam();
    test::Linear net;
    net.cap.assign(static_cast<std::size_t>(nodes), 0.0);
    net.load.assign(static_cast<std::size_t>(nodes), 0.0);
    net.held.assign(static_cast<std::size_t>(nodes), 0);
    net.cap[kBoard - 1] = 500.0;
    net.cap[kBase - 1] = 20000.0;
    if (row.mount) net.cap[kMount - 1] = 100.0;
    net.load[kBoard - 1] = 40.0;
    net.held[static_cast<std::size_t>(nodes - 1)] = 1;
    if ((row.change == Change::Hold && phase == 1) || (row.change == Change::FileBoundary && phase == 0))
      net.held[kBase - 1] = 1;
    auto internal = [&](int user) { return user == 99 ? nodes : user; };
    for (std::size_t k = 0; k < links_.size(); ++k) {
      double g = links_[k].value;
      if (k == 0 && row.change == Change::Value) g = closed(phase) ? kClosed : row.open;
      if (k == 3 && row.change == Change::Letter && !closed(phase)) continue;
      net.links.push_back({internal(links_[k].a), internal(links_[k].b), g});
    }
    return net;
  }

  std::vector<test::Conductor> links_;
};

TEST_P(GearSwitch, EveryOutputAfterEachChangeNearTheExactNetwork) {
  const Row& row = GetParam();
  const int nodes = load();
  auto temperatures = [&] {
    std::vector<double> t(static_cast<std::size_t>(nodes));
    for (int i = 1; i <= nodes; ++i) t[static_cast<std::size_t>(i - 1)] = store().TEMP(i);
    return t;
  };
  // The changes as VARIABLES1 makes them (by TIMEO, the start of the step),
  // the states at the accepted step ends and the outputs.
  int applied = 0;
  std::vector<double> took_effect;
  // The steps rejected (a later VARIABLES1 call from the same TIMEO to an
  // earlier TIMEN), all and the first ones after a change.
  // The call after the one that made a change starts the restarted step:
  // no rejection.
  int rejected = 0, rejected_first = 0;
  double call_timeo = -1.0, call_timen = -1.0;
  bool restarting = false;
  test::stub_model().variables1 = [&] {
    if (cc::TIMEO() == call_timeo && cc::TIMEN() < call_timen && !restarting) {
      ++rejected;
      if (!took_effect.empty() && took_effect.back() == cc::TIMEO()) ++rejected_first;
    }
    restarting = false;
    call_timeo = cc::TIMEO();
    call_timen = cc::TIMEN();
    const int phase = static_cast<int>(
        std::count_if(row.times.begin(), row.times.end(), [](double t) { return cc::TIMEO() >= t; }));
    if (phase > applied) {
      took_effect.push_back(cc::TIMEO());
      restarting = true;
    }
    if (phase > applied || row.change == Change::Value) apply(phase);
    applied = phase;
  };
  std::vector<State> ends, outputs;
  test::stub_model().variables2 = [&] { ends.push_back({cc::TIMEN(), temperatures()}); };
  test::stub_model().outputs = [&] { outputs.push_back({cc::TIMEN(), temperatures()}); };
  row.solve();
  EXPECT_TRUE(boxes().empty()) << listing_.text();
  ASSERT_EQ(took_effect.size(), row.times.size());

  double worst = 0.0;
  int compared = 0;
  for (std::size_t c = 0; c < took_effect.size(); ++c) {
    const int phase = static_cast<int>(c) + 1;
    const double from = took_effect[c];
    const double until = c + 1 < took_effect.size() ? took_effect[c + 1] : kEnd;
    const auto start = std::find_if(ends.begin(), ends.end(), [&](const State& e) { return e.time == from; });
    ASSERT_NE(start, ends.end()) << from;
    std::vector<double> state = start->t;
    const test::Linear net = network(phase, nodes);
    if (net.held[kBase - 1] != 0 && row.change == Change::Hold) state[kBase - 1] = 0.0;
    const bool release = row.change == Change::FileBoundary || (row.change == Change::Hold && phase == 2);
    const double bound = release ? row.release_bound : row.switch_bound;
    for (const State& o : outputs) {
      if (o.time <= from || o.time > until) continue;
      SCOPED_TRACE(o.time);
      const std::vector<double> e = test::exact(net, state, o.time - from);
      for (int i = 1; i <= nodes; ++i) {
        const double d = std::abs(o.t[static_cast<std::size_t>(i - 1)] - e[static_cast<std::size_t>(i - 1)]);
        worst = std::max(worst, d);
        EXPECT_NEAR(o.t[static_cast<std::size_t>(i - 1)], e[static_cast<std::size_t>(i - 1)], bound)
            << "node " << i;
      }
      ++compared;
    }
  }
  EXPECT_GT(compared, 0);
  std::printf("%s worst %.4g K, %d steps rejected, %d of them first steps after a change\n", row.name.c_str(),
              worst, rejected, rejected_first);
}

INSTANTIATE_TEST_SUITE_P(Gear, GearSwitch, ::testing::ValuesIn(rows()), test::NameBy<&Row::name>{});

// A conductance that follows a temperature at every VARIABLES1 call (a
// conductivity that depends on temperature) is no switch: the history is
// kept, and the run takes no more steps than with the history kept at
// every step. Node 1 (C 100 J/K, 100 C) - GL 1-2 = 1 + 0.05 (100 - T1) -
// massless 2 (50 C) - GL 1 - node 3 (C 50 J/K, 20 C) - GL 2 - boundary 4 at
// 0 C, 0 to 2000 s, RELXCA 1E-6.
struct LawRow {
  std::string name;
  void (*solve)();
  int steps;  // with the history kept at every step
};
TNET_PRINT_CASE_AS(LawRow, name);

class GearLaw : public test::TransientSteps, public ::testing::WithParamInterface<LawRow> {};

TEST_P(GearLaw, KeepsItsHistory) {
  const LawRow& row = GetParam();
  test::Network n;
  n.nodes = {1, 2, 3, 4};
  n.gl = {{1, 2, 1.0}, {2, 3, 1.0}, {3, 4, 2.0}};
  test::load_network(n);
  ModelStore& s = store();
  s.CAP(1) = 100.0;
  s.CAP(3) = 50.0;
  s.STATUS(4) = 'B';
  s.TEMP(1) = 100.0;
  s.TEMP(2) = 50.0;
  s.TEMP(3) = 20.0;
  s.TEMP(4) = 0.0;
  test::undefined_controls();
  cc::NLOOP() = 100;
  cc::RELXCA() = 1.0e-6;
  cc::DTIMEI() = 10.0;
  cc::TIMEO() = 0.0;
  cc::TIMEND() = 2000.0;
  cc::OUTINT() = 2000.0;
  test::stub_model().variables1 = [] { store().GLIN(1) = 1.0 + 0.05 * (100.0 - store().TEMP(1)); };
  int steps = 0;
  test::stub_model().variables2 = [&] { ++steps; };
  row.solve();
  EXPECT_TRUE(boxes().empty()) << listing_.text();
  std::printf("%s %d steps\n", row.name.c_str(), steps);
  EXPECT_LE(steps, static_cast<int>(1.1 * row.steps));
}

// The same law read from a table of steps (rounded to 0.1 W/K): each jump
// (under 10 %) is a law, not a switch, so the history is kept: every output
// (each 100 s) within 0.015 K of a fine-step (0.01 s) Runge-Kutta
// integration of the rounded law (0.0143 K; the reference moves by 1E-5 K
// at 0.002 s). The worst output is the first, at 100 s (node 3), where g
// crosses 19 levels while the call's first steps are DTIMEI long at order
// 1 with no error test; from 200 s on every output is within 0.004 K. The
// kinks of the table cost the order and step choice steps: 289 against
// the smooth law's 70; with every step tested against its error estimate,
// the steps that cross a jump of the table are taken again shorter: 563
// steps, every output within 0.004 K. The loads hold still, so no jump is
// weighted as a corner of a load (with every jump so weighted: 770 steps,
// every output within 0.0096 K).
TEST_P(GearLaw, TableOfStepsKeepsItsHistory) {
  const LawRow& row = GetParam();
  test::Network n;
  n.nodes = {1, 2, 3, 4};
  n.gl = {{1, 2, 1.0}, {2, 3, 1.0}, {3, 4, 2.0}};
  test::load_network(n);
  ModelStore& s = store();
  s.CAP(1) = 100.0;
  s.CAP(3) = 50.0;
  s.STATUS(4) = 'B';
  s.TEMP(1) = 100.0;
  s.TEMP(2) = 50.0;
  s.TEMP(3) = 20.0;
  s.TEMP(4) = 0.0;
  test::undefined_controls();
  cc::NLOOP() = 100;
  cc::RELXCA() = 1.0e-6;
  cc::DTIMEI() = 10.0;
  cc::TIMEO() = 0.0;
  cc::TIMEND() = 2000.0;
  cc::OUTINT() = 100.0;
  auto table = [](double t1) { return std::round(10.0 * (1.0 + 0.05 * (100.0 - t1))) / 10.0; };
  test::stub_model().variables1 = [&] { store().GLIN(1) = table(store().TEMP(1)); };
  int steps = 0;
  test::stub_model().variables2 = [&] { ++steps; };
  std::vector<State> outputs;
  test::stub_model().outputs = [&] { outputs.push_back({cc::TIMEN(), {store().TEMP(1), store().TEMP(3)}}); };
  row.solve();
  EXPECT_TRUE(boxes().empty()) << listing_.text();
  // The reference: nodes 1 and 3, the massless node 2 at its balance.
  auto rates = [&](double t1, double t3, double& r1, double& r3) {
    const double g = table(t1), t2 = (g * t1 + t3) / (g + 1.0);
    r1 = g * (t2 - t1) / 100.0;
    r3 = ((t2 - t3) + 2.0 * (0.0 - t3)) / 50.0;
  };
  double t1 = 100.0, t3 = 20.0, worst = 0.0;
  const double h = 0.01;
  long long done = 0;
  for (const State& o : outputs) {
    const long long until = std::llround(o.time / h);
    for (; done < until; ++done) {
      double a1, a3, b1, b3, c1, c3, d1, d3;
      rates(t1, t3, a1, a3);
      rates(t1 + 0.5 * h * a1, t3 + 0.5 * h * a3, b1, b3);
      rates(t1 + 0.5 * h * b1, t3 + 0.5 * h * b3, c1, c3);
      rates(t1 + h * c1, t3 + h * c3, d1, d3);
      t1 += h * (a1 + 2.0 * b1 + 2.0 * c1 + d1) / 6.0;
      t3 += h * (a3 + 2.0 * b3 + 2.0 * c3 + d3) / 6.0;
    }
    worst = std::max({worst, std::abs(o.t[0] - t1), std::abs(o.t[1] - t3)});
  }
  std::printf("%s table of steps: %d steps, %.4g K off\n", row.name.c_str(), steps, worst);
  EXPECT_LE(worst, 0.015);
  EXPECT_LE(steps, 620);
}

INSTANTIATE_TEST_SUITE_P(Gear, GearLaw,
                         ::testing::Values(LawRow{"SLGEAR", SLGEAR, 73}, LawRow{"SLGRDJ", SLGRDJ, 74}),
                         test::NameBy<&LawRow::name>{});

}  // namespace
}  // namespace tnet
