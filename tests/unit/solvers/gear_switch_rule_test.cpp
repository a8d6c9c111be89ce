// What SLGEAR and SLGRDJ take for a switch of the network and what for a
// law, on the switch board: board 1 (C 500 J/K, 40 W), massless interface
// 2, baseplate 3 (C 20000 J/K), boundary 99 at 0 C, all from 20 C; GL 2-3
// 0.5, 3-99 1; GL 1-2 set by VARIABLES1 at every call as the row says. A
// switch (a change of more than 20 %) restarts the history, a law keeps it:
//   - a law of 1E-6 per kelvin on GL 1-2 (base 1) that closes to 1E5 at
//     4000 s: as near the exact network after the closing as the same
//     closing without the law (within 1.2 x its error);
//   - GL 1-2 closed to 1E5 for the first step from 4000 s and opened again
//     at the next: the opening is a switch too (near the exact network);
//   - the law alone to 2E5 s, updated at every second call only, or from
//     2000 s on: no more steps than the law from the start (1.1 x);
//   - a staircase of 21 levels from 1 to 1E5 (a factor 10^(1/4) every 100,
//     300 or 1000 s from 4000 s), each level a switch.
// "Exact" is the network solved exactly (massless interface eliminated,
// matrix exponential) from the run's own state at the step end where the
// last change took effect.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "exact_network.hpp"
#include "network.hpp"
#include "solvers/solvers.hpp"
#include "store/control_constants.hpp"
#include "store/store.hpp"
#include "support/param_names.hpp"
#include "support/stub_model.hpp"
#include "transient_fixture.hpp"

namespace tnet {
namespace {

constexpr int kNodes = 4;

struct Solver {
  std::string name;
  void (*solve)();
};
TNET_PRINT_CASE_AS(Solver, name)

struct State {
  double time;
  std::vector<double> t;
};

// GL 1-2 as VARIABLES1 sets it: from the call's number (1, 2, ...), TIMEO
// and the board's temperature.
using Law = std::function<double(long long call, double timeo, double board)>;

struct BoardRun {
  std::vector<State> ends, outputs;
  // The times (TIMEO) at which GL 1-2 took a value other than the call
  // before's by more than 20 %, each with the value it took.
  std::vector<std::pair<double, double>> changes;
  int steps = 0;
};

class GearSwitchRule : public test::TransientSteps, public ::testing::WithParamInterface<Solver> {
 protected:
  BoardRun run(const Law& law, double relxca, double dt, double end, double outint) {
    test::Network n;
    n.nodes = {1, 2, 3, 99};
    n.gl = {{1, 2, 1.0}, {2, 3, 0.5}, {3, 99, 1.0}};
    test::load_network(n);
    ModelStore& s = store();
    s.CAP(1) = 500.0;
    s.CAP(3) = 20000.0;
    for (int i = 1; i <= 3; ++i) s.TEMP(i) = 20.0;
    s.STATUS(4) = 'B';
    s.TEMP(4) = 0.0;
    s.QINT(1) = 40.0;
    test::undefined_controls();
    cc::TABS() = 273.15;
    cc::NLOOP() = 500;
    cc::RELXCA() = relxca;
    cc::DTIMEI() = dt;
    cc::TIMEO() = 0.0;
    cc::TIMEND() = end;
    cc::OUTINT() = outint;
    BoardRun r;
    long long calls = 0;
    double last = 1.0;
    auto temperatures = [] {
      std::vector<double> t;
      for (int i = 1; i <= kNodes; ++i) t.push_back(store().TEMP(i));
      return t;
    };
    test::stub_model().variables1 = [&] {
      const double g = law(++calls, cc::TIMEO(), store().TEMP(1));
      if (std::abs(g - last) > 0.2 * std::max(g, last)) r.changes.emplace_back(cc::TIMEO(), g);
      last = g;
      store().GLIN(1) = g;
    };
    test::stub_model().variables2 = [&] {
      ++r.steps;
      r.ends.push_back({cc::TIMEN(), temperatures()});
    };
    test::stub_model().outputs = [&] { r.outputs.push_back({cc::TIMEN(), temperatures()}); };
    GetParam().solve();
    EXPECT_TRUE(boxes().empty()) << listing_.text();
    return r;
  }

  // The largest distance of an output after the first change from the
  // exact network, each from the state at the step end where the last
  // change before it took effect.
  static double worst(const BoardRun& r) {
    double worst = 0.0;
    for (const State& o : r.outputs) {
      const auto change =
          std::find_if(r.changes.rbegin(), r.changes.rend(), [&](const auto& c) { return c.first < o.time; });
      if (change == r.changes.rend()) continue;
      const auto start =
          std::find_if(r.ends.begin(), r.ends.end(), [&](const State& e) { return e.time == change->first; });
      EXPECT_NE(start, r.ends.end()) << change->first;
      if (start == r.ends.end()) continue;
      test::Linear net{{500.0, 0.0, 20000.0, 0.0},
                       {40.0, 0.0, 0.0, 0.0},
                       {0, 0, 0, 1},
                       {{1, 2, change->second}, {2, 3, 0.5}, {3, 4, 1.0}}};
      const std::vector<double> e = test::exact(net, start->t, o.time - change->first);
      for (int i = 0; i < kNodes; ++i)
        worst = std::max(worst, std::abs(o.t[static_cast<std::size_t>(i)] - e[static_cast<std::size_t>(i)]));
    }
    return worst;
  }
};

constexpr double kPerKelvin = 1.0e-6;

double closing(double timeo) { return timeo >= 4000.0 ? 1.0e5 : 1.0; }

TEST_P(GearSwitchRule, ClosingWithALawAsNearAsWithout) {
  struct Case {
    double dt, relxca;
  };
  for (const Case c : {Case{600.0, 1.0e-3}, Case{60.0, 1.0e-3}, Case{60.0, 1.0e-6}}) {
    const BoardRun plain =
        run([](long long, double timeo, double) { return closing(timeo); }, c.relxca, c.dt, 40000.0, 2000.0);
    const BoardRun law =
        run([](long long, double timeo,
               double board) { return closing(timeo) * (1.0 + kPerKelvin * (board - 20.0)); },
            c.relxca, c.dt, 40000.0, 2000.0);
    const double without = worst(plain), with = worst(law);
    std::printf("%s DTIMEI %g RELXCA %g: closing %.4g K, with the law %.4g K\n", GetParam().name.c_str(),
                c.dt, c.relxca, without, with);
    EXPECT_LE(with, 1.2 * without + 1.0e-3);
  }
}

TEST_P(GearSwitchRule, SwitchUndoneAfterOneStepIsSeen) {
  for (const double relxca : {1.0e-3, 1.0e-6}) {
    double closed_at = -1.0;
    const BoardRun r = run(
        [&](long long, double timeo, double) {
          if (timeo < 4000.0) return 1.0;
          if (closed_at < 0.0) closed_at = timeo;
          return timeo == closed_at ? 1.0e5 : 1.0;
        },
        relxca, 60.0, 12000.0, 1000.0);
    ASSERT_EQ(r.changes.size(), 2u);
    const double w = worst(r);
    std::printf("%s RELXCA %g: undone after one step %.4g K\n", GetParam().name.c_str(), relxca, w);
    EXPECT_LE(w, relxca < 1.0e-4 ? 0.1 : 1.0);
  }
}

TEST_P(GearSwitchRule, LawsKeepTheirHistory) {
  auto law = [](double board) { return 1.0 + kPerKelvin * (board - 20.0); };
  const BoardRun every =
      run([&](long long, double, double board) { return law(board); }, 1.0e-3, 60.0, 2.0e5, 2.0e4);
  double held = 1.0;
  const BoardRun second = run(
      [&](long long call, double, double board) {
        if (call % 2 == 0) held = law(board);
        return held;
      },
      1.0e-3, 60.0, 2.0e5, 2.0e4);
  const BoardRun late =
      run([&](long long, double timeo, double board) { return timeo < 2000.0 ? 1.0 : law(board); }, 1.0e-3,
          60.0, 2.0e5, 2.0e4);
  std::printf("%s steps to 2E5 s: law %d, every second call %d, from 2000 s %d\n", GetParam().name.c_str(),
              every.steps, second.steps, late.steps);
  EXPECT_TRUE(every.changes.empty());
  EXPECT_LE(second.steps, static_cast<int>(1.1 * every.steps));
  EXPECT_LE(late.steps, static_cast<int>(1.1 * every.steps));
}

TEST_P(GearSwitchRule, StaircaseOfSwitches) {
  for (const double every : {100.0, 300.0, 1000.0}) {
    const BoardRun r = run(
        [&](long long, double timeo, double) {
          const int level = timeo < 4000.0 ? 0 : std::min(20, 1 + static_cast<int>((timeo - 4000.0) / every));
          return std::pow(10.0, level / 4.0);
        },
        1.0e-3, 60.0, 4000.0 + 21.0 * every + 4000.0, 100.0);
    const double w = worst(r);
    std::printf("%s staircase every %g s: %.4g K\n", GetParam().name.c_str(), every, w);
    EXPECT_FALSE(r.changes.empty());
    EXPECT_LE(w, 0.75);
  }
}

INSTANTIATE_TEST_SUITE_P(Gear, GearSwitchRule,
                         ::testing::Values(Solver{"SLGEAR", SLGEAR}, Solver{"SLGRDJ", SLGRDJ}),
                         test::NameBy<&Solver::name>{});

}  // namespace
}  // namespace tnet
