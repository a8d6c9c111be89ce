// A conductor value or status letter, or a neighbour node taken out, changed
// by VARIABLES1 during a solution takes effect at once (also while some
// conductor is off throughout), although the solvers sum copies of the
// values, and sums of them per node, kept beside their neighbour tables: the
// run gives, step by step, the temperatures of the same run split at the
// change, whose second solver call builds its table from the changed store.
// A solution after the model data were restored (as before a parameter
// case), or in a store allocated anew, sees the values of that store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/units.hpp"
#include "network.hpp"
#include "solvers/solvers.hpp"
#include "startup/dump.hpp"
#include "store/control_constants.hpp"
#include "store/store.hpp"
#include "support/harness.hpp"
#include "support/param_names.hpp"
#include "support/stub_model.hpp"

namespace tnet {
namespace {

// The settings of a solution to `end`.
void set_controls(double end) {
  test::undefined_controls();
  cc::TIMEO() = 0.0;
  cc::TIMEND() = end;
  cc::OUTINT() = end;
  cc::DTIMEI() = 5.0;
  cc::DTMAX() = 5.0;
  cc::NLOOP() = 50;
  cc::RELXCA() = 1.0e-9;
}

// Nodes 1 and 2 (C 100 and 50, at 100 and 20) and boundary node 3 at 0:
// GL 1-2 0.4, 2-3 0.5; GR 1-2 0.5, 1-3 0.2 (TABS 273.15); steps of 5 s.
void load_model(double end) {
  test::Network net;
  net.nodes = {1, 2, 3};
  net.gl = {{1, 2, 0.4}, {2, 3, 0.5}};
  net.gr = {{1, 2, 0.5}, {1, 3, 0.2}};
  test::load_network(net);
  ModelStore& s = store();
  s.STATUS(3) = 'B';
  s.CAP(1) = 100.0;
  s.CAP(2) = 50.0;
  s.TEMP(1) = 100.0;
  s.TEMP(2) = 20.0;
  s.TEMP(3) = 0.0;
  set_controls(end);
}

constexpr double kChange = 40.0, kEnd = 120.0;

struct Case {
  std::string name;
  void (*run)();
  void (*change)();           // of GR 1-2, GL 1-2 or node 3
  void (*setup)() = nullptr;  // before the solution, when some letter starts off
};
TNET_PRINT_CASE_AS(Case, name);

std::vector<Case> cases() {
  struct Solver {
    const char* name;
    void (*run)();
  };
  std::vector<Case> r;
  for (const Solver& s : {Solver{"SLCRNC", SLCRNC}, Solver{"SLFWBK", SLFWBK}, Solver{"SLFRWD", SLFRWD}}) {
    r.push_back({std::string(s.name) + "_GrDoubled", s.run, [] { store().GRAD(1) *= 2.0; }});
    r.push_back({std::string(s.name) + "_GlDoubled", s.run, [] { store().GLIN(1) *= 2.0; }});
    r.push_back({std::string(s.name) + "_GrSwitchedOff", s.run, [] { store().GRST(1) = 'I'; }});
    r.push_back({std::string(s.name) + "_GlSwitchedOff", s.run, [] { store().GLST(1) = 'I'; }});
    // With GR 1-3 off from the start, not every conductor is active before
    // or after the change.
    r.push_back({std::string(s.name) + "_GlSwitchedOffBesideAnOffGr", s.run, [] { store().GLST(1) = 'I'; },
                 [] { store().GRST(2) = 'I'; }});
    r.push_back({std::string(s.name) + "_GlSwitchedOnBesideAnOffGr", s.run, [] { store().GLST(1) = 'A'; },
                 [] {
                   store().GRST(2) = 'I';
                   store().GLST(1) = 'I';
                 }});
    r.push_back({std::string(s.name) + "_NeighbourTakenOutBesideAnOffGr", s.run,
                 [] { store().STATUS(3) = 'X'; }, [] { store().GRST(2) = 'I'; }});
  }
  return r;
}

class ConductorChange : public test::RuntimeTest, public ::testing::WithParamInterface<Case> {
 protected:
  // A fresh model solved to `end` whose VARIABLES2 records the temperatures.
  void start(double end) {
    test::reset_all();
    load_model(end);
    if (GetParam().setup != nullptr) GetParam().setup();
    temps_.clear();
    test::stub_model().variables2 = [this] {
      for (int i = 1; i <= 2; ++i) temps_.push_back(store().TEMP(i));
    };
  }
  // The temperatures of a solution to kEnd from a fresh model.
  std::vector<double> fresh(bool changed) {
    start(kEnd);
    if (changed) GetParam().change();
    GetParam().run();
    return temps_;
  }
  std::vector<double> temps_;  // nodes 1 and 2 at every accepted step
};

TEST_P(ConductorChange, TakesEffectAsInAFreshSolution) {
  // One run; VARIABLES1 changes the conductor once the step starts at kChange.
  start(kEnd);
  bool done = false;
  test::stub_model().variables1 = [&] {
    if (cc::TIMEO() >= kChange && !done) {
      GetParam().change();
      done = true;
    }
  };
  GetParam().run();
  const std::vector<double> changed = temps_;

  // The same run in two solver calls, the conductor changed between them.
  start(kChange);
  GetParam().run();
  GetParam().change();
  cc::TIMEND() = kEnd;
  GetParam().run();
  ASSERT_EQ(temps_.size(), 2 * static_cast<std::size_t>(kEnd / 5.0));
  EXPECT_EQ(changed, temps_);

  // The change matters.
  EXPECT_NE(changed, fresh(false));
}

// A solution with the conductor changed, then the model data restored from
// the scratch file and solved again: the second solution is that of the
// fresh model. Then the same after the store is allocated anew for a model
// of more nodes (its blocks elsewhere): the first solution of the new store
// is again that of the fresh model.
TEST_P(ConductorChange, NextSolutionSeesRestoredOrNewStore) {
  const std::vector<double> plain = fresh(false), changed = fresh(true);
  ASSERT_NE(plain, changed);

  start(kEnd);
  ASSERT_EQ(io::open(2, "CHANGE.COM", io::Form::Unformatted, "UNKNOWN"), 0);
  int ierr = -1;
  DMPCOM(2, ierr);
  ASSERT_EQ(ierr, 0);
  GetParam().change();
  GetParam().run();
  EXPECT_EQ(temps_, changed);
  temps_.clear();
  RSTCOM(2, ierr);
  ASSERT_EQ(ierr, 0);
  set_controls(kEnd);  // the test model's dump holds no control constants
  GetParam().run();
  EXPECT_EQ(temps_, plain);

  test::reset_all();
  test::Network bigger;
  for (int i = 1; i <= 40; ++i) bigger.nodes.push_back(i);
  for (int i = 1; i < 40; ++i) bigger.gl.push_back({i, i + 1, 3.0});
  test::load_network(bigger);
  set_controls(5.0);
  for (int i = 1; i <= 40; ++i) store().CAP(i) = 10.0;
  GetParam().run();
  EXPECT_EQ(fresh(true), changed);
}

INSTANTIATE_TEST_SUITE_P(Solvers, ConductorChange, ::testing::ValuesIn(cases()), test::NameBy<&Case::name>{});

}  // namespace
}  // namespace tnet
