// The network of a Gear step kept for the outputs inside it: after model
// code changes one value of the network (a load, a boundary's temperature,
// a conductance or a conductor's letter), the kept network differs; the
// first exchange puts the kept value in the store and the second gives the
// store back exactly. A diffusion node's temperature is no part of it. The
// conductances are exchanged only when one of them changed: an exchange for
// a load or a boundary's temperature leaves the store's conductor write
// counter where it was, so that the solvers' neighbour tables, which copy
// the conductances again whenever it moves, do not copy them for nothing.
#include "solvers/step_network.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "network.hpp"
#include "store/store.hpp"
#include "support/harness.hpp"
#include "support/param_names.hpp"

namespace tnet {
namespace {

struct Change {
  std::string name;
  std::function<double&(ModelStore&)> value;  // the value model code changes
  double to;
  bool conductance;  // a conductance (GLIN, GRAD)
};
TNET_PRINT_CASE_AS(Change, name)

std::vector<Change> changes() {
  return {{"Load", [](ModelStore& s) -> double& { return s.QINT(1); }, 35.0, false},
          {"SolarLoad", [](ModelStore& s) -> double& { return s.QSOL(2); }, 7.0, false},
          {"BoundaryTemperature", [](ModelStore& s) -> double& { return s.TEMP(3); }, 45.0, false},
          {"LinearConductance", [](ModelStore& s) -> double& { return s.GLIN(1); }, 9.0, true},
          {"RadiativeConductance", [](ModelStore& s) -> double& { return s.GRAD(1); }, 0.9, true}};
}

bool same_bits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

class StepNetworkTest : public test::RuntimeTest {
 protected:
  // Nodes 1 and 2 (diffusion nodes) and boundary 3: GL 1-2 3, GL 2-3 1,
  // GR 1-3 0.5; 20 W on node 1, 2 W of sun on node 2.
  void SetUp() override {
    test::Network n;
    n.nodes = {1, 2, 3};
    n.gl = {{1, 2, 3.0}, {2, 3, 1.0}};
    n.gr = {{1, 3, 0.5}};
    test::load_network(n);
    ModelStore& s = store();
    s.STATUS(3) = 'B';
    const double t[] = {20.0, 15.0, 10.0};
    for (int i = 1; i <= 3; ++i) s.TEMP(i) = t[i - 1];
    s.QINT(1) = 20.0;
    s.QSOL(2) = 2.0;
    kept_.size(s);
    kept_.keep(s);
  }
  solver::StepNetwork kept_;
};

class StepNetworkExchange : public StepNetworkTest, public ::testing::WithParamInterface<Change> {};

TEST_P(StepNetworkExchange, StepsValueShownThenStoreGivenBack) {
  const Change& c = GetParam();
  ModelStore& s = store();
  const ModelStore& read = s;
  EXPECT_FALSE(kept_.differs(s)) << "nothing changed yet";
  // A diffusion node's temperature moves with the step, not with model code.
  s.TEMP(2) = 16.5;
  EXPECT_FALSE(kept_.differs(s)) << "a diffusion node's temperature";
  double& value = c.value(s);
  const double before = value;
  value = c.to;
  ASSERT_TRUE(kept_.differs(s));
  const unsigned long long writes = read.conductor_writes();
  kept_.exchange(s, true);
  EXPECT_TRUE(same_bits(c.value(s), before)) << "the step's value shown";
  EXPECT_TRUE(same_bits(read.TEMP(2), 16.5)) << "the diffusion node kept";
  if (!c.conductance) {
    EXPECT_EQ(read.conductor_writes(), writes) << "conductances written for a change of none";
    EXPECT_TRUE(same_bits(read.GLIN(1), 3.0));
  }
  kept_.exchange(s, false);
  EXPECT_TRUE(same_bits(c.value(s), c.to)) << "the value model code set, given back";
  EXPECT_TRUE(same_bits(read.TEMP(2), 16.5));
  if (!c.conductance) {
    EXPECT_EQ(read.conductor_writes(), writes);
  }
}

// A conductor switched off by its letter is a change of the conductances.
TEST_F(StepNetworkTest, ConductorsLetterExchanged) {
  ModelStore& s = store();
  const ModelStore& read = s;
  const char before = read.GLST(2);
  s.GLST(2) = 'I';
  ASSERT_TRUE(kept_.differs(s));
  kept_.exchange(s, true);
  EXPECT_EQ(read.GLST(2), before);
  kept_.exchange(s, false);
  EXPECT_EQ(read.GLST(2), 'I');
}

INSTANTIATE_TEST_SUITE_P(OneChange, StepNetworkExchange, ::testing::ValuesIn(changes()),
                         test::NameBy<&Change::name>{});

}  // namespace
}  // namespace tnet
