// A value that model code sets in VARIABLES2 from the step that reaches an
// event time (a boundary's temperature, a conductance at a massless node, a
// load on a massless node) holds for the steps after it: every output shows
// the run whose VARIABLES1 sets it once, at the first call from that time.
// The other solvers print at step ends only; the Gear solvers interpolate
// outputs inside a step, which show the network of that step, not the one
// VARIABLES2 set at its end for the steps after it. Every solver gives the
// set-once run bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "network.hpp"
#include "solvers/solvers.hpp"
#include "store/control_constants.hpp"
#include "store/store.hpp"
#include "support/param_names.hpp"
#include "transient_fixture.hpp"

namespace tnet {
namespace {

enum class Set { kBoundary, kConductance, kLoad };

struct Case {
  std::string name;
  void (*solve)();
  Set set;
  bool interpolates;  // prints outputs inside a step (the Gear solvers)
};
TNET_PRINT_CASE_AS(Case, name)

std::vector<Case> cases() {
  struct Solver {
    const char* name;
    void (*solve)();
    bool interpolates = false;
  };
  const Solver solvers[] = {{"SLCRNC", SLCRNC}, {"SLFWBK", SLFWBK},       {"SLFRWD", SLFRWD},
                            {"SLMODE", SLMODE}, {"SLGEAR", SLGEAR, true}, {"SLGRDJ", SLGRDJ, true}};
  const char* names[] = {"Boundary", "Conductance", "Load"};
  std::vector<Case> r;
  for (const Solver& s : solvers)
    for (const Set set : {Set::kBoundary, Set::kConductance, Set::kLoad})
      r.push_back({std::string(s.name) + "_" + names[static_cast<int>(set)], s.solve, set, s.interpolates});
  return r;
}

constexpr double kEvent = 3130.0, kEnd = 6000.0, kOutint = 300.0;

// A battery (node 1: 2000 J/K from 20 C, 20 W) on a massless interface
// (node 2) by GL 1-2 of 3 W/K, the interface on a panel (node 3: 4000 J/K
// from 10 C) by GL 2-3 of 2, and the panel on a structure (node 4) held at
// 20 C by GL 3-4 of 1. From the event time on, the structure is at 45 C, GL
// 1-2 is 9 W/K, or the interface carries 10 W.
class Variables2Outputs : public test::RuntimeTest, public ::testing::WithParamInterface<Case> {
 protected:
  struct Output {
    double time, t1, t2, t3, t4;
  };
  // Where model code sets the value: never, once in VARIABLES1 from the
  // event time on, or in VARIABLES2 from the step that reaches it.
  enum class Where { kNever, kVariables1, kVariables2 };
  // The ends of the accepted steps (VARIABLES2's TIMEN) of the last run.
  std::vector<double> step_ends_;
  std::vector<Output> run(const Case& c, Where where) {
    test::reset_all();
    test::Network n;
    n.nodes = {1, 2, 3, 4};
    n.gl = {{1, 2, 3.0}, {2, 3, 2.0}, {3, 4, 1.0}};
    test::load_network(n);
    ModelStore& s = store();
    s.STATUS(4) = 'B';
    s.CAP(1) = 2000.0;
    s.CAP(2) = 0.0;
    s.CAP(3) = 4000.0;
    s.TEMP(1) = 20.0;
    s.TEMP(2) = 15.0;
    s.TEMP(3) = 10.0;
    s.TEMP(4) = 20.0;
    s.QINT(1) = 20.0;
    test::undefined_controls();
    test::event_arrays({{5, {kEvent}}});
    cc::TIMEO() = 0.0;
    cc::TIMEND() = kEnd;
    cc::OUTINT() = kOutint;
    cc::DTIMEI() = 10.0;
    cc::NLOOP() = 500;
    cc::RELXCA() = 1.0e-3;
    test::BlockRecorder rec;
    const auto set = [&c] {
      ModelStore& m = store();
      switch (c.set) {
        case Set::kBoundary:
          m.TEMP(4) = 45.0;
          break;
        case Set::kConductance:
          m.GLIN(1) = 9.0;
          break;
        case Set::kLoad:
          m.QINT(2) = 10.0;
          break;
      }
    };
    step_ends_.clear();
    rec.on_variables2 = [this, set, where] {
      step_ends_.push_back(cc::TIMEN());
      if (where == Where::kVariables2 && cc::TIMEN() >= kEvent) set();
    };
    if (where == Where::kVariables1) {
      rec.on_variables1 = [set] {
        if (cc::TIMEO() >= kEvent) set();
      };
    }
    std::vector<Output> out;
    rec.on_output = [&out] {
      const ModelStore& m = store();
      out.push_back({cc::TIMEN(), m.TEMP(1), m.TEMP(2), m.TEMP(3), m.TEMP(4)});
    };
    c.solve();
    return out;
  }
};

TEST_P(Variables2Outputs, EveryOutputAsWhenSetOnce) {
  const Case& c = GetParam();
  const std::vector<Output> once = run(c, Where::kVariables1);
  EXPECT_TRUE(test::boxes_in(listing_.lines()).empty()) << listing_.text();
  const std::vector<Output> later = run(c, Where::kVariables2);
  EXPECT_TRUE(test::boxes_in(listing_.lines()).empty()) << listing_.text();
  // A Gear solver's step that ends at the event time holds an output
  // strictly inside it: the case the outputs' network is for.
  const auto event_end = std::find(step_ends_.begin(), step_ends_.end(), kEvent);
  ASSERT_NE(event_end, step_ends_.end()) << "no step ends at the event time";
  const double event_start = event_end == step_ends_.begin() ? 0.0 : *(event_end - 1);
  ASSERT_EQ(later.size(), once.size());
  ASSERT_EQ(once.size(), static_cast<std::size_t>(kEnd / kOutint) + 1);
  double worst = 0.0;
  for (std::size_t k = 0; k < once.size(); ++k) {
    const Output& a = once[k];
    const Output& b = later[k];
    SCOPED_TRACE(a.time);
    EXPECT_EQ(b.time, a.time);
    EXPECT_EQ(b.t1, a.t1);
    EXPECT_EQ(b.t2, a.t2);
    EXPECT_EQ(b.t3, a.t3);
    EXPECT_EQ(b.t4, a.t4);
    worst = std::max(
        {worst, std::abs(b.t1 - a.t1), std::abs(b.t2 - a.t2), std::abs(b.t3 - a.t3), std::abs(b.t4 - a.t4)});
  }
  std::printf("%s: worst %.3g K from the run that sets it once\n", c.name.c_str(), worst);
  const bool inside = std::any_of(once.begin(), once.end(),
                                  [&](const Output& o) { return o.time > event_start && o.time < kEvent; });
  EXPECT_EQ(inside, c.interpolates) << "the step " << event_start << " -> " << kEvent << " s";
  // The value changes the run: the panel (a boundary's temperature) or the
  // interface (a conductance or a load at it) departs from the run that
  // never sets it.
  const std::vector<Output> never = run(c, Where::kNever);
  double moved = 0.0;
  for (std::size_t k = 0; k < never.size() && k < once.size(); ++k)
    moved = std::max(moved,
                     std::abs(c.set == Set::kBoundary ? once[k].t3 - never[k].t3 : once[k].t2 - never[k].t2));
  EXPECT_GT(moved, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Solvers, Variables2Outputs, ::testing::ValuesIn(cases()),
                         test::NameBy<&Case::name>{});

}  // namespace
}  // namespace tnet
