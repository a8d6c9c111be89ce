// The transient solvers refresh their flag arrays only when a status letter
// has changed since the last refresh. Letters changed by VARIABLES1 and by
// STATST between steps must still take effect at once: every run gives, step
// by step, the temperatures of the same run with SLOGST at every refresh.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/status.hpp"
#include "network.hpp"
#include "solvers/solvers.hpp"
#include "store/control_constants.hpp"
#include "store/run_state.hpp"
#include "store/store.hpp"
#include "support/harness.hpp"
#include "support/param_names.hpp"
#include "support/stub_model.hpp"

namespace tnet {
namespace {

// Nodes 1, 2, 3 (C 100, 50, 80 at 100, 20, 50) and boundary node 4 at 0:
// GL 1-2 1.0, 2-4 0.5, 3-4 0.3, 1-3 0.2; GR 1-2 0.5, 3-2 0.3 (TABS 273.15,
// so radiation carries a fair share).
void load_model() {
  test::Network net;
  net.nodes = {1, 2, 3, 4};
  net.gl = {{1, 2, 1.0}, {2, 4, 0.5}, {3, 4, 0.3}, {1, 3, 0.2}};
  net.gr = {{1, 2, 0.5}, {3, 2, 0.3}};
  test::load_network(net);
  test::undefined_controls();
  ModelStore& s = store();
  s.STATUS(4) = 'B';
  const double c[] = {100.0, 50.0, 80.0, 0.0}, t[] = {100.0, 20.0, 50.0, 0.0};
  for (int i = 1; i <= 4; ++i) {
    s.CAP(i) = c[i - 1];
    s.TEMP(i) = t[i - 1];
  }
  cc::TIMEO() = 0.0;
  cc::TIMEND() = 120.0;
  cc::OUTINT() = 120.0;
  cc::DTIMEI() = 5.0;
  cc::DTMAX() = 5.0;
  cc::NLOOP() = 50;
  cc::RELXCA() = 1.0e-9;
}

struct Solver {
  std::string name;
  void (*run)();
};

// What the model's blocks change, and when.
struct Change {
  std::string name;
  std::function<void()> variables1, variables2;
};

// Whether time t is reached: TIMEM in VARIABLES1, the step end in VARIABLES2.
bool after(double t, bool at_step_end = false) { return (at_step_end ? cc::TIMEN() : cc::TIMEM()) >= t; }

std::vector<Change> changes() {
  return {
      {"GrSwitchedOffInVariables1",
       [] {
         if (after(30.0)) store().GRST(1) = 'I';
       },
       {}},
      {"GrOffAndOnAgainInVariables1", [] { store().GRST(1) = after(30.0) && !after(60.0) ? 'I' : 'A'; }, {}},
      {"NodeTakenOutByStatstBetweenSteps",
       {},
       [] {
         if (after(40.0, true)) STATST("N3", "X");
       }},
      {"GlSwitchedOffByStatstBetweenSteps",
       {},
       [] {
         if (after(40.0, true)) STATST("GL(1,2)", "OFF");
       }},
  };
}

struct Case {
  std::string name;
  void (*solver)();
  Change change;
};
TNET_PRINT_CASE_AS(Case, name);

std::vector<Case> cases() {
  std::vector<Case> r;
  for (const Solver& s : {Solver{"SLCRNC", SLCRNC}, Solver{"SLFWBK", SLFWBK}, Solver{"SLFRWD", SLFRWD}})
    for (const Change& c : changes()) r.push_back({s.name + "_" + c.name, s.run, c});
  return r;
}

class FlagRefresh : public test::RuntimeTest, public ::testing::WithParamInterface<Case> {
 protected:
  struct Run {
    std::vector<double> temps;  // nodes 1 to 3 at every accepted step
    long long slogst_calls = 0;
  };

  // One run from a fresh model; `changing` false: the blocks change nothing.
  Run run(bool forced, bool changing = true) {
    test::reset_all();
    load_model();
    run_state().force_flag_refresh = forced;
    Run r;
    const Change& c = GetParam().change;
    test::stub_model().variables1 = changing ? c.variables1 : std::function<void()>{};
    test::stub_model().variables2 = [&] {
      if (changing && c.variables2) c.variables2();
      for (int i = 1; i <= 3; ++i) r.temps.push_back(store().TEMP(i));
    };
    GetParam().solver();
    r.slogst_calls = run_state().flag_refreshes;
    return r;
  }
};

TEST_P(FlagRefresh, TemperaturesEqualThoseOfSlogstAtEveryRefresh) {
  const Run forced = run(true);
  const Run skipping = run(false);
  ASSERT_FALSE(forced.temps.empty());
  EXPECT_EQ(skipping.temps, forced.temps);
  // The change matters, and the refresh did skip SLOGST between changes.
  EXPECT_NE(run(false, false).temps, forced.temps);
  EXPECT_LT(skipping.slogst_calls, 5);
  EXPECT_GT(forced.slogst_calls, 20);
}

INSTANTIATE_TEST_SUITE_P(Solvers, FlagRefresh, ::testing::ValuesIn(cases()), test::NameBy<&Case::name>{});

}  // namespace
}  // namespace tnet
