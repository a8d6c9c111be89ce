// The Gear solvers on two equal units (500 J/K each, from 100 C and 0 C)
// that even out through a tie, each leaking 0.001 W/K to a boundary at 0 C:
// tied by 100 or 1E4 W/K from the start, or switched by model code from
// 0 to 100 W/K in VARIABLES1 from 300 s, an event time (a heat switch
// closing). The mean
// falls by the leak alone and the difference decays as
// exp(-(2 G + g) t / C), so that by the first output after the tie acts
// the units are level within microkelvins. A first step long enough that
// the tie holds the units together must still resolve their evening-out:
// backward Euler over it leaves 1 / (1 + h lambda) of the difference
// (2 K at 100 W/K over 60 s), whatever RELXCA asks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "network.hpp"
#include "solvers/solvers.hpp"
#include "store/control_constants.hpp"
#include "store/store.hpp"
#include "support/param_names.hpp"
#include "support/stub_model.hpp"
#include "transient_fixture.hpp"

namespace tnet {
namespace {

constexpr double kC = 500.0, kLeak = 1.0e-3, kHot = 100.0, kCold = 0.0;
constexpr double kEnd = 1200.0, kOutint = 60.0;
constexpr std::array<double, 3> kSettings{1.0e-3, 1.0e-4, 1.0e-5};
constexpr double kDifferenceFloor = 1.0e-6;  // K: below it the difference need not fall
constexpr double kMeanFloor = 1.0e-4;        // K: the mean's bound at the tighter settings

struct Units {
  double hot, cold;
};

// Mean and difference are the modes of the symmetric pair: the mean decays
// at g / C, the difference at (2 G + g) / C, with G 0 before `closes`.
Units closed_form(double tie, double closes, double t) {
  const double mean = (kHot + kCold) / 2.0 * std::exp(-kLeak / kC * t);
  const double open = std::min(t, closes), shut = t - open;
  const double diff =
      (kHot - kCold) * std::exp(-kLeak / kC * open) * std::exp(-(2.0 * tie + kLeak) / kC * shut);
  return {mean + diff / 2.0, mean - diff / 2.0};
}

struct Row {
  std::string name;
  void (*run)();
  double tie;
  double closes;  // when the tie is switched on (0: tied from the start)
};
TNET_PRINT_CASE_AS(Row, name);

std::vector<Row> rows() {
  std::vector<Row> r;
  struct Solver {
    const char* name;
    void (*run)();
  };
  for (const Solver& s : {Solver{"SLGEAR", SLGEAR}, Solver{"SLGRDJ", SLGRDJ}}) {
    const std::string n = s.name;
    r.push_back({n + "_SwitchClosesAt300", s.run, 100.0, 300.0});
    r.push_back({n + "_Tie1e2", s.run, 100.0, 0.0});
    r.push_back({n + "_Tie1e4", s.run, 1.0e4, 0.0});
  }
  return r;
}

// The worst departures over the outputs of one run from the closed form:
// of the units' difference (the evening-out) and of their mean.
struct Worst {
  double difference = 0.0, mean = 0.0;
};

class GearTiedStart : public test::TransientSteps, public ::testing::WithParamInterface<Row> {
 protected:
  Worst worst_at(double relxca) {
    const Row& row = GetParam();
    test::reset_all();
    test::Network n;
    n.nodes = {1, 2, 99};
    n.gl = {{1, 2, row.closes > 0.0 ? 0.0 : row.tie}, {1, 99, kLeak}, {2, 99, kLeak}};
    test::load_network(n);
    ModelStore& s = store();
    s.CAP(1) = s.CAP(2) = kC;
    s.STATUS(3) = 'B';
    s.TEMP(1) = kHot;
    s.TEMP(2) = kCold;
    s.TEMP(3) = 0.0;
    test::undefined_controls();
    cc::RELXCA() = relxca;
    cc::NLOOP() = 500;
    cc::DTIMEI() = kOutint;
    cc::TIMEO() = 0.0;
    cc::TIMEND() = kEnd;
    cc::OUTINT() = kOutint;
    // The switch closes at an event time, so that a step ends there.
    if (row.closes > 0.0) test::event_arrays({{5, {row.closes}}});
    test::stub_model().variables1 = [&] {
      if (row.closes > 0.0 && cc::TIMEO() >= row.closes) store().GLIN(1) = row.tie;
    };
    Worst worst;
    int outputs = 0;
    test::stub_model().outputs = [&] {
      ++outputs;
      const Units e = closed_form(row.tie, row.closes, cc::TIMEN());
      const double t1 = store().TEMP(1), t2 = store().TEMP(2);
      worst.difference = std::max(worst.difference, std::abs((t1 - t2) - (e.hot - e.cold)));
      worst.mean = std::max(worst.mean, std::abs((t1 + t2) / 2.0 - (e.hot + e.cold) / 2.0));
    };
    row.run();
    EXPECT_TRUE(boxes().empty()) << listing_.text();
    EXPECT_EQ(outputs, static_cast<int>(kEnd / kOutint) + 1);
    return worst;
  }
};

TEST_P(GearTiedStart, EveningOutResolvedToRelxca) {
  // The closed form against the plain figures: level at the mean once tied.
  EXPECT_NEAR(closed_form(100.0, 300.0, 299.0).hot, 99.94, 0.01);
  EXPECT_NEAR(closed_form(100.0, 300.0, 360.0).hot, 50.0 * std::exp(-kLeak / kC * 360.0), 1.0e-6);

  // The evening-out's error within RELXCA of the 100 K evened out and
  // falling with RELXCA. The mean moves by 0.12 K over the run, at a rate
  // the tie leaves alone: its error is held within 2 RELXCA K, or 1E-4 K
  // where SLGEAR's long steps on the slow fall leave 4E-5 to 7E-5 K.
  std::array<double, kSettings.size()> difference{};
  for (std::size_t k = 0; k < kSettings.size(); ++k) {
    SCOPED_TRACE(kSettings[k]);
    const Worst w = worst_at(kSettings[k]);
    difference[k] = w.difference;
    std::printf("%s RELXCA %.0e difference %.3g K mean %.3g K\n", GetParam().name.c_str(), kSettings[k],
                w.difference, w.mean);
    EXPECT_LT(w.difference, kSettings[k] * (kHot - kCold));
    EXPECT_LT(w.mean, std::max(2.0 * kSettings[k], kMeanFloor));
  }
  EXPECT_LT(difference.back(), std::max(difference.front() / 10.0, kDifferenceFloor));
}

INSTANTIATE_TEST_SUITE_P(Pairs, GearTiedStart, ::testing::ValuesIn(rows()), test::NameBy<&Row::name>{});

}  // namespace
}  // namespace tnet
