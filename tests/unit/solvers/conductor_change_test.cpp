// A conductor value changed by VARIABLES1 during a solution takes effect at
// once, although the solvers sum copies of the values kept beside their
// neighbour tables: the run gives, step by step, the temperatures of the
// same run split at the change, whose second solver call builds its table
// from the changed store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network.hpp"
#include "solvers/solvers.hpp"
#include "store/control_constants.hpp"
#include "store/store.hpp"
#include "support/harness.hpp"
#include "support/param_names.hpp"
#include "support/stub_model.hpp"

namespace tnet {
namespace {

// Nodes 1 and 2 (C 100 and 50, at 100 and 20) and boundary node 3 at 0:
// GL 1-2 0.4, 2-3 0.5; GR 1-2 0.5, 1-3 0.2 (TABS 273.15); steps of 5 s.
void load_model(double end) {
  test::Network net;
  net.nodes = {1, 2, 3};
  net.gl = {{1, 2, 0.4}, {2, 3, 0.5}};
  net.gr = {{1, 2, 0.5}, {1, 3, 0.2}};
  test::load_network(net);
  test::undefined_controls();
  ModelStore& s = store();
  s.STATUS(3) = 'B';
  s.CAP(1) = 100.0;
  s.CAP(2) = 50.0;
  s.TEMP(1) = 100.0;
  s.TEMP(2) = 20.0;
  s.TEMP(3) = 0.0;
  cc::TIMEO() = 0.0;
  cc::TIMEND() = end;
  cc::OUTINT() = end;
  cc::DTIMEI() = 5.0;
  cc::DTMAX() = 5.0;
  cc::NLOOP() = 50;
  cc::RELXCA() = 1.0e-9;
}

constexpr double kChange = 40.0, kEnd = 120.0;

struct Solver {
  std::string name;
  void (*run)();
};
TNET_PRINT_CASE_AS(Solver, name);

class ConductorChange : public test::RuntimeTest, public ::testing::WithParamInterface<Solver> {
 protected:
  // A fresh model solved to `end` whose VARIABLES2 records the temperatures.
  void start(double end) {
    test::reset_all();
    load_model(end);
    temps_.clear();
    test::stub_model().variables2 = [this] {
      for (int i = 1; i <= 2; ++i) temps_.push_back(store().TEMP(i));
    };
  }
  std::vector<double> temps_;  // nodes 1 and 2 at every accepted step
};

TEST_P(ConductorChange, DoubledGradTakesEffectAsInAFreshSolution) {
  // One run; VARIABLES1 doubles GR 1-2 once the step starts at kChange.
  start(kEnd);
  bool doubled = false;
  test::stub_model().variables1 = [&] {
    if (cc::TIMEO() >= kChange && !doubled) {
      store().GRAD(1) = 2.0 * store().GRAD(1);
      doubled = true;
    }
  };
  GetParam().run();
  const std::vector<double> changed = temps_;

  // The same run in two solver calls, GR 1-2 doubled between them.
  start(kChange);
  GetParam().run();
  store().GRAD(1) = 2.0 * store().GRAD(1);
  cc::TIMEND() = kEnd;
  GetParam().run();
  ASSERT_EQ(temps_.size(), 2 * static_cast<std::size_t>(kEnd / 5.0));
  EXPECT_EQ(changed, temps_);

  // The change matters.
  start(kEnd);
  GetParam().run();
  EXPECT_NE(changed, temps_);
}

INSTANTIATE_TEST_SUITE_P(Solvers, ConductorChange,
                         ::testing::Values(Solver{"SLCRNC", SLCRNC}, Solver{"SLFWBK", SLFWBK},
                                           Solver{"SLFRWD", SLFRWD}),
                         test::NameBy<&Solver::name>{});

}  // namespace
}  // namespace tnet
