// SLMODE across switches made by VARIABLES1 on the switch board: board 1 (C
// 500 J/K, 40 W), massless interface 2, baseplate 3 (C 20000 J/K), boundary
// 99 at 0 C, all from 20 C; GL 1-2 and 2-3 0.5, 3-99 1; TABS 273.15, NLOOP
// 500. Each change is made by the first VARIABLES1 whose step starts at or
// after its time (a value set at every call, as users write it).
// - The board cut off: GL 1-2 (1E5) and 2-3 set to 0 from 4000 s, back from
//   8000 s, by value or by the conductors' letters ("I"), at OUTINT 20 to
//   2000, with the change times as kind-5 event times and without: every
//   output near the network solved exactly (the interface eliminated, the
//   matrix exponential) from the run's own state where each change took
//   effect.
// - A capacitance set by model code from 2000 s (the interface given 200
//   J/K, the board made massless): every output near SLCRNC on 10-s steps.
// - VARIABLES1 opens each step and is not called after the last one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "exact_network.hpp"
#include "solvers/solvers.hpp"
#include "support/param_names.hpp"
#include "support/stub_model.hpp"
#include "transient_fixture.hpp"

namespace tnet {
namespace {

// The switch board with GL 1-2 = g12; controls undefined but TABS and NLOOP.
void load_board(double g12) {
  test::Network n;
  n.nodes = {1, 2, 3, 99};
  n.gl = {{1, 2, g12}, {2, 3, 0.5}, {3, 99, 1.0}};
  test::load_network(n);
  ModelStore& s = store();
  s.CAP(1) = 500.0;
  s.CAP(3) = 20000.0;
  s.STATUS(4) = 'B';
  for (int i = 1; i <= 3; ++i) s.TEMP(i) = 20.0;
  s.TEMP(4) = 0.0;
  s.QINT(1) = 40.0;
  test::undefined_controls();
  cc::TABS() = 273.15;
  cc::STEFAN() = 5.670374419e-8;
  cc::NLOOP() = 500;
  cc::TIMEO() = 0.0;
}

struct Output {
  double time;
  std::vector<double> t;  // every node, the boundary last
};

std::vector<double> temperatures() {
  const ModelStore& s = store();
  return {s.TEMP(1), s.TEMP(2), s.TEMP(3), s.TEMP(4)};
}

struct CutRow {
  std::string name;
  bool by_letter, events;
  double outint;
};
TNET_PRINT_CASE_AS(CutRow, name);

std::vector<CutRow> cut_rows() {
  std::vector<CutRow> r;
  for (const bool letter : {false, true})
    for (const bool events : {false, true})
      for (const double outint : {20.0, 100.0, 500.0, 2000.0})
        r.push_back({std::string(letter ? "ByLetter" : "ByValue") + (events ? "_Events" : "") + "_Outint" +
                         std::to_string(static_cast<int>(outint)),
                     letter, events, outint});
  return r;
}

class SlmodeCutOff : public test::TransientSteps, public ::testing::WithParamInterface<CutRow> {};

// The isolated board rises by 40 / 500 K/s (to 419.68 C at 8000 s); the
// baseplate cools alone; the interface keeps its temperature. Every output
// within 0.1 K of exact, no box.
TEST_P(SlmodeCutOff, EveryOutputAtTheExactAnswer) {
  const CutRow& row = GetParam();
  load_board(1.0e5);
  cc::RELXCA() = 1.0e-6;
  cc::DTIMEI() = 600.0;
  cc::TIMEND() = 12000.0;
  cc::OUTINT() = row.outint;
  if (row.events) test::event_arrays({{5, {4000.0}}, {5, {8000.0}}});
  // The phase each change starts: its time and the state where it took effect.
  struct Phase {
    double from;
    std::vector<double> t;
  };
  std::vector<Phase> phases{{0.0, temperatures()}};
  test::stub_model().variables1 = [&] {
    const bool cut = cc::TIMEO() >= 4000.0 && cc::TIMEO() < 8000.0;
    ModelStore& s = store();
    if (row.by_letter) {
      s.GLST(1) = s.GLST(2) = cut ? 'I' : 'A';
    } else {
      s.GLIN(1) = cut ? 0.0 : 1.0e5;
      s.GLIN(2) = cut ? 0.0 : 0.5;
    }
    const std::size_t due = 1 + (cc::TIMEO() >= 4000.0 ? 1 : 0) + (cc::TIMEO() >= 8000.0 ? 1 : 0);
    if (phases.size() < due) phases.push_back({cc::TIMEO(), temperatures()});
  };
  std::vector<Output> out;
  test::stub_model().outputs = [&] { out.push_back({cc::TIMEN(), temperatures()}); };
  SLMODE();
  EXPECT_TRUE(boxes().empty()) << listing_.text();
  ASSERT_EQ(phases.size(), 3u);
  test::Linear tied{{500.0, 0.0, 20000.0, 0.0}, {40.0, 0.0, 0.0, 0.0}, {0, 0, 0, 1}, {}};
  tied.links = {{1, 2, 1.0e5}, {2, 3, 0.5}, {3, 4, 1.0}};
  test::Linear cut = tied;
  cut.held = {0, 1, 0, 1};  // the interface, with no link left, keeps its temperature
  cut.links = {{3, 4, 1.0}};
  double worst = 0.0;
  for (const Output& o : out) {
    SCOPED_TRACE(o.time);
    int p = 0;
    while (p + 1 < 3 && o.time > phases[static_cast<std::size_t>(p + 1)].from) ++p;
    const Phase& ph = phases[static_cast<std::size_t>(p)];
    const std::vector<double> e = test::exact(p == 1 ? cut : tied, ph.t, o.time - ph.from);
    for (int i = 0; i < 3; ++i) {
      const std::size_t k = static_cast<std::size_t>(i);
      worst = std::max(worst, std::abs(o.t[k] - e[k]));
      EXPECT_NEAR(o.t[k], e[k], 0.1) << "node " << i + 1;
    }
  }
  std::printf("SLMODE cut off %s worst %.3g K\n", row.name.c_str(), worst);
}

INSTANTIATE_TEST_SUITE_P(Slmode, SlmodeCutOff, ::testing::ValuesIn(cut_rows()),
                         test::NameBy<&CutRow::name>{});

// A capacitance set by model code from 2000 s: the interface given 200 J/K
// (GL 1-2 = 1), or the board made massless; to 10000 s, RELXCA 1E-3,
// OUTINT 500. Every output within 0.5 K of SLCRNC on 10-s steps, no box.
struct CapRow {
  std::string name;
  int node;
  double cap;
};
TNET_PRINT_CASE_AS(CapRow, name);

class SlmodeCapacitance : public test::TransientSteps, public ::testing::WithParamInterface<CapRow> {
 protected:
  std::vector<Output> run(void (*solve)(), double dt) {
    test::reset_all();
    load_board(1.0);
    cc::RELXCA() = 1.0e-3;
    cc::DTIMEI() = dt;
    cc::TIMEND() = 10000.0;
    cc::OUTINT() = 500.0;
    if (solve == SLCRNC) cc::DTMAX() = dt;
    const CapRow& row = GetParam();
    test::stub_model().variables1 = [&] {
      if (cc::TIMEO() >= 2000.0) store().CAP(row.node) = row.cap;
    };
    std::vector<Output> out;
    test::stub_model().outputs = [&] { out.push_back({cc::TIMEN(), temperatures()}); };
    solve();
    return out;
  }
};

TEST_P(SlmodeCapacitance, EveryOutputNearSlcrncOnShortSteps) {
  const std::vector<Output> ref = run(SLCRNC, 10.0);
  EXPECT_TRUE(boxes().empty()) << listing_.text();
  const std::vector<Output> out = run(SLMODE, 600.0);
  EXPECT_TRUE(boxes().empty()) << listing_.text();
  ASSERT_EQ(out.size(), ref.size());
  double worst = 0.0;
  for (std::size_t k = 0; k < out.size(); ++k) {
    SCOPED_TRACE(out[k].time);
    ASSERT_EQ(out[k].time, ref[k].time);
    for (std::size_t i = 0; i < 3; ++i) {
      worst = std::max(worst, std::abs(out[k].t[i] - ref[k].t[i]));
      EXPECT_NEAR(out[k].t[i], ref[k].t[i], 0.5) << "node " << i + 1;
    }
  }
  std::printf("SLMODE %s worst %.3g K from SLCRNC\n", GetParam().name.c_str(), worst);
}

INSTANTIATE_TEST_SUITE_P(Slmode, SlmodeCapacitance,
                         ::testing::Values(CapRow{"InterfaceGiven200", 2, 200.0},
                                           CapRow{"BoardMadeMassless", 1, 0.0}),
                         test::NameBy<&CapRow::name>{});

// VARIABLES1 opens the call and each step, never after the last one: calls =
// steps + 1, each at a later TIMEN, with and without a massless node (the
// board tied by 1, and by 1 to a capacitive interface of 50 J/K).
class SlmodeVariables1 : public test::TransientSteps {};

TEST_F(SlmodeVariables1, OncePerStepAndTheOpening) {
  for (const bool massless : {true, false}) {
    SCOPED_TRACE(massless);
    test::reset_all();
    load_board(1.0);
    if (!massless) store().CAP(2) = 50.0;
    cc::RELXCA() = 1.0e-3;
    cc::DTIMEI() = 600.0;
    cc::TIMEND() = 3000.0;
    cc::OUTINT() = 500.0;
    std::vector<double> times;
    int steps = 0;
    test::stub_model().variables1 = [&] { times.push_back(cc::TIMEN()); };
    test::stub_model().variables2 = [&] { ++steps; };
    SLMODE();
    EXPECT_TRUE(boxes().empty()) << listing_.text();
    EXPECT_GT(steps, 1);
    EXPECT_EQ(static_cast<int>(times.size()), steps + 1);
    for (std::size_t k = 1; k < times.size(); ++k) EXPECT_GT(times[k], times[k - 1]) << k;
    EXPECT_EQ(times.back(), 3000.0);
  }
}

}  // namespace
}  // namespace tnet
