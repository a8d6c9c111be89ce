// SOLVFM on small networks whose steady state is known: linear networks
// solved to rounding, radiative ones to a root computed here, and the block
// calls, counters and work space around the iterations.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "solvers/solvers.hpp"
#include "support/stub_model.hpp"
#include "unit/solvers/steady_fixture.hpp"

namespace tnet {
namespace {

constexpr double kStefan = 5.670374419e-8;

// The settings every network gives; a case changes what it needs.
struct Settings {
  double dampt = 1.0;
  int nloop = 100;
  double relxca = 0.01;
  double inbala = 1e-6;
  double inbalr = 1e-9;
  double tabs = 273.15;
};

void settings(mdb::Model& m, const Settings& c) {
  m.cc("DAMPT", c.dampt);
  m.cc("NLOOP", c.nloop);
  m.cc("RELXCA", c.relxca);
  m.cc("INBALA", c.inbala);
  m.cc("INBALR", c.inbalr);
  m.cc("STEFAN", kStefan);
  m.cc("TABS", c.tabs);
  m.cc("MLEVEL", 0);
}

// Internal number of a user node number of the main model.
int internal(int user) {
  for (int k = 1; k <= store().FLAGS(1); ++k)
    if (store().NUMBR(k) == user) return k;
  ADD_FAILURE() << "no node " << user;
  return 1;
}
double temp(int user) { return store().TEMP(internal(user)); }

// Counts the block calls of a solution.
struct Calls {
  int v1 = 0, v2 = 0, out = 0;
  int v1_passes = 0;  // VARIABLES1 calls in the iterations (with LOOPCT advanced)
};

class SolvfmTest : public test::SteadyTest {
 protected:
  Calls calls_;
  void count_calls() {
    test::stub_model().variables1 = [this] { ++calls_.v1; };
    test::stub_model().variables2 = [this] { ++calls_.v2; };
    test::stub_model().outputs = [this] { ++calls_.out; };
  }
};

// ---- Analytic networks ----------------------------------------------------

struct Expected {
  int user;
  double t;
};

struct AnalyticCase {
  const char* name;
  std::function<void(mdb::Submodel&)> build;
  Settings set;
  std::vector<Expected> expected;
  double tolerance;
  std::optional<int> loopct;
  std::optional<double> enbala;  // expected ENBALA (within 1e-9)
  std::vector<double> seen = {};  // the temperatures of node 1 at every VARIABLES1 call
};

// The root of f on [lo, hi] by bisection, to the last bit.
double root(const std::function<double(double)>& f, double lo, double hi) {
  for (int k = 0; k < 200; ++k) {
    const double mid = 0.5 * (lo + hi);
    if ((f(lo) < 0) == (f(mid) < 0)) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return 0.5 * (lo + hi);
}

// One D node with a load, a GL of 2 W/K to a boundary at 20; start 20.
std::function<void(mdb::Submodel&)> single(double qi) {
  return [qi](mdb::Submodel& top) {
    top.node(1, {.T = 20.0, .QI = qi});
    top.node(2, {.T = 20.0, .type = 'B'});
    top.gl(1, 2, 2.0);
  };
}

// A chain B(0) - D ... D - B(100) whose order along the chain (users 30, 10,
// 50, 20, 40) differs from the node numbering; GL G, load q on each D node.
constexpr double kChainG = 2.0, kChainQ = 3.0;
const int kChain[] = {30, 10, 50, 20, 40};
void chain(mdb::Submodel& top) {
  top.node(1, {.T = 0.0, .type = 'B'});
  top.node(99, {.T = 100.0, .type = 'B'});
  for (int u : kChain) top.node(u, {.T = 20.0, .QI = kChainQ});
  int prev = 1;
  for (int u : kChain) {
    top.gl(prev, u, kChainG);
    prev = u;
  }
  top.gl(prev, 99, kChainG);
}
std::vector<Expected> chain_expected() {
  std::vector<Expected> e;
  const int n = 5;
  for (int k = 1; k <= n; ++k)
    e.push_back({kChain[k - 1], 100.0 * k / (n + 1) + kChainQ / (2 * kChainG) * k * (n + 1 - k)});
  return e;
}

const double kQ300 = kStefan * 300.0 * 300.0 * 300.0 * 300.0;

double nafems_root() {
  return root([](double t) { return 555.63 * (1000.0 - t) - 0.98 * kStefan * (t * t * t * t - std::pow(300.0, 4)); },
              300.0, 1000.0);
}

const Settings kRadiative{.relxca = 1e-9, .inbala = 1e-6, .inbalr = 1e-9};

std::vector<AnalyticCase> analytic_cases() {
  return {
      {"LoadAndBoundary", single(30.0), {}, {{1, 35.0}}, 1e-10, 2, 0.0},
      // 170 is reached through 70 and 120: each step is limited to 50.
      {"StepLimit", single(300.0), {}, {{1, 170.0}}, 1e-10, 4, 0.0, {20, 70, 120, 170, 170, 170}},
      // Iterations 0-9 damp by 0.1; the extrapolation in the iteration that
      // starts with LOOPCT 10 lands on 30 (the errors are geometric), and the
      // next one confirms it.
      {"ExtrapolationLandsOnTheSolution", single(20.0), {.dampt = 0.1, .inbala = 0.001, .inbalr = 1e-6},
       {{1, 30.0}}, 1e-9, 12, std::nullopt},
      {"ChainAgainstNumbering", chain, {}, chain_expected(), 1e-10, std::nullopt, std::nullopt},
      {"RadiationToZeroKelvin",
       [](mdb::Submodel& top) {
         top.node(1, {.T = 20.0, .QI = kQ300});
         top.node(2, {.T = -273.15, .type = 'B'});
         top.gr(1, 2, 1.0);
       },
       kRadiative, {{1, 26.85}}, 1e-6, std::nullopt, std::nullopt},
      {"NafemsConductionRadiation",
       [](mdb::Submodel& top) {
         top.node(1, {.T = 1000.0, .type = 'B'});
         top.node(2, {.T = 1000.0});
         top.node(3, {.T = 300.0, .type = 'B'});
         top.gl(1, 2, 555.63);
         top.gr(2, 3, 0.98);
       },
       {.relxca = 1e-9, .inbala = 1e-6, .inbalr = 1e-9, .tabs = 0.0}, {{2, nafems_root()}}, 1e-6, std::nullopt,
       std::nullopt},
      // 75 W come in through the one-way conductor and leave into B3.
      {"OneWayIntoTheNode",
       [](mdb::Submodel& top) {
         top.node(1, {.T = 100.0, .type = 'B'});
         top.node(2, {.T = 20.0});
         top.node(3, {.T = 0.0, .type = 'B'});
         top.gf(1, 2, 1.0);
         top.gl(2, 3, 3.0);
       },
       {}, {{2, 25.0}}, 1e-10, std::nullopt, 0.0},
      // The one-way conductor leaves D2: it acts on B1 only.
      {"OneWayOutOfTheNode",
       [](mdb::Submodel& top) {
         top.node(1, {.T = 100.0, .type = 'B'});
         top.node(2, {.T = 20.0});
         top.node(3, {.T = 0.0, .type = 'B'});
         top.gf(2, 1, 1.0);
         top.gl(2, 3, 3.0);
       },
       {}, {{2, 0.0}}, 1e-10, std::nullopt, std::nullopt},
  };
}

class SolvfmAnalytic : public SolvfmTest, public ::testing::WithParamInterface<AnalyticCase> {};

TEST_P(SolvfmAnalytic, ReachesTheSteadyState) {
  const AnalyticCase& c = GetParam();
  mdb::Model m("STEADY");
  c.build(m.main());
  settings(m, c.set);
  load_model(m);
  count_calls();
  std::vector<double> seen;
  test::stub_model().variables1 = [this, &seen] {
    ++calls_.v1;
    seen.push_back(temp(1));
  };
  SOLVFM();
  if (!c.seen.empty()) {
    ASSERT_EQ(seen.size(), c.seen.size());
    for (std::size_t k = 0; k < seen.size(); ++k) EXPECT_NEAR(seen[k], c.seen[k], 1e-10) << k;
  }
  for (const Expected& e : c.expected) EXPECT_NEAR(temp(e.user), e.t, c.tolerance) << "node " << e.user;
  if (c.loopct) {
    EXPECT_EQ(cc::LOOPCT(), *c.loopct);
  }
  if (c.enbala) {
    EXPECT_NEAR(cc::ENBALA(), *c.enbala, 1e-9);
  }
  EXPECT_LE(cc::ENBALA(), c.set.inbala);
  EXPECT_LE(cc::ENBALR(), c.set.inbalr);
  EXPECT_LT(cc::RELXCC(), c.set.relxca);
  EXPECT_EQ(calls_.v2, 1);
  EXPECT_EQ(calls_.out, 1);
  // Once per iteration, once on the convergence branch, once at the end.
  EXPECT_EQ(calls_.v1, cc::LOOPCT() + 2);
  EXPECT_EQ(listing_.text().find("MESSAGE"), std::string::npos) << listing_.text();
}

INSTANTIATE_TEST_SUITE_P(Networks, SolvfmAnalytic, ::testing::ValuesIn(analytic_cases()),
                         [](const ::testing::TestParamInfo<AnalyticCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace tnet
