// A load switched at set times in model code (the cold plate's board 40 W
// on and off every 3000 s) under the four fluid-loop solvers with thermal
// nodes, against the network solved exactly with the switches at their
// times: which time model code tests, with and without event times at the
// switches (the user's guide, section 8.4).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "store/control_constants.hpp"
#include "tied_walls_fixture.hpp"

namespace tnet {
namespace {

constexpr double kPeriod = 3000.0, kLoad = 40.0, kEnd = 40000.0;

class SwitchTiming : public test::ExactRuns {
 protected:
  // The switch times from kPeriod to kEnd, and the exact network's
  // switches: the board off at odd multiples of kPeriod, on at even ones.
  static std::vector<double> switch_times() {
    std::vector<double> t;
    for (double s = kPeriod; s < kEnd; s += kPeriod) t.push_back(s);
    return t;
  }
  static std::vector<test::Switch> switches() {
    std::vector<test::Switch> out;
    int k = 1;
    for (const double s : switch_times()) out.push_back({s, {}, {{10, k++ % 2 == 1 ? 0.0 : kLoad}}});
    return out;
  }

  // The worst difference from the exact network over the outputs (every
  // 4000 s, so that most switches fall between them) of `solver`, its model code testing `time` (TIMEO, or
  // FLTMTS's macro-step start TIMEOT), with or without event times at the switches.
  double worst(const std::string& solver, bool macro_start, bool events) {
    const test::Wall w = test::board(1.0);
    extend_ = [events](mdb::Model& m) {
      if (events) m.main().event_array("SWITCHES", 5, {kPeriod, kPeriod});  // from 3000 s every 3000 s
    };
    load_for(solver, w, 1.0e-3, kEnd);
    extend_ = nullptr;
    cc::DTMIN() = 1.0e-3;
    cc::OUTINT() = 4000.0;
    const Water water_used = water();
    blocks_.on_variables1 = [macro_start] {
      const double t = macro_start ? cc::TIMEOT() : cc::TIMEO();
      const bool on = static_cast<long long>(std::floor(t / kPeriod)) % 2 == 0;
      store().QINT(thermal(10)) = on ? kLoad : 0.0;
    };
    entry(solver)();
    EXPECT_EQ(cc::TIMEO(), kEnd);
    return worst_against_exact(w, water_used, 0.0, switches());
  }
};

TEST_F(SwitchTiming, EventTimesAtTheSwitchesMakeThemExact) {
  // Under FLTNTS, FLTNTF and FGENFI model code tests TIMEO; under FLTMTS
  // TIMEOT (and TIMEO, the same here: the switches fall at macro-step
  // openings). DTIMEI 600, outputs every 4000 s: without event times a
  // switch between outputs waits for the first step (macro-step) that
  // starts after it, up to 400 s late, 9.9 K off; with event times every
  // solver is within 1 K of the exact network at every output (0.35 K, the
  // trapezoid's own error over 600 s steps). FLTNTF's steps are its
  // stability limit (about 1.6 s) either way.
  struct Case {
    const char* solver;
    bool macro_start;
    double without, with;  // worst K at the outputs without and with event times
  };
  const Case cases[] = {
      {"FLTNTS", false, 9.87, 0.34}, {"FLTNTF", false, 0.01, 0.02}, {"FGENFI", false, 9.87, 0.35},
      {"FLTMTS", true, 9.87, 0.34},  {"FLTMTS", false, 9.87, 0.34},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.solver) + (c.macro_start ? " TIMEOT" : " TIMEO"));
    const double without = worst(c.solver, c.macro_start, false);
    const double with = worst(c.solver, c.macro_start, true);
    EXPECT_NEAR(without, c.without, 0.05);
    EXPECT_NEAR(with, c.with, 0.05);
    EXPECT_LT(with, 1.0);
  }
}

}  // namespace
}  // namespace tnet
