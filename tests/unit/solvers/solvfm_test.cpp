// SOLVFM on small networks whose steady state is known: linear networks
// solved to rounding, radiative ones to a root computed here, and the block
// calls, counters and work space around the iterations.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/undefined.hpp"
#include "solvers/solvers.hpp"
#include "support/boxes.hpp"
#include "support/param_names.hpp"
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
  for (int k = 1; k <= store().FLAGS(flag::kThermalNodes); ++k)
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
  std::size_t mark_ = 0;  // listing lines before the solution
  // Counts the block calls from here on, and marks the listing.
  void count_calls() {
    calls_ = {};
    mark_ = listing_.lines().size();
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
  std::optional<double> enbala;   // expected ENBALA (within 1e-9)
  std::vector<double> seen = {};  // the temperatures of node 1 at every VARIABLES1 call
};
TNET_PRINT_CASE_AS(AnalyticCase, name)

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
  return root(
      [](double t) { return 555.63 * (1000.0 - t) - 0.98 * kStefan * (t * t * t * t - std::pow(300.0, 4)); },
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
      {"ExtrapolationLandsOnTheSolution",
       single(20.0),
       {.dampt = 0.1, .inbala = 0.001, .inbalr = 1e-6},
       {{1, 30.0}},
       1e-9,
       12,
       std::nullopt},
      {"ChainAgainstNumbering", chain, {}, chain_expected(), 1e-10, std::nullopt, std::nullopt},
      {"RadiationToZeroKelvin",
       [](mdb::Submodel& top) {
         top.node(1, {.T = 20.0, .QI = kQ300});
         top.node(2, {.T = -273.15, .type = 'B'});
         top.gr(1, 2, 1.0);
       },
       kRadiative,
       {{1, 26.85}},
       1e-6,
       std::nullopt,
       std::nullopt},
      {"NafemsConductionRadiation",
       [](mdb::Submodel& top) {
         top.node(1, {.T = 1000.0, .type = 'B'});
         top.node(2, {.T = 1000.0});
         top.node(3, {.T = 300.0, .type = 'B'});
         top.gl(1, 2, 555.63);
         top.gr(2, 3, 0.98);
       },
       {.relxca = 1e-9, .inbala = 1e-6, .inbalr = 1e-9, .tabs = 0.0},
       {{2, nafems_root()}},
       1e-6,
       std::nullopt,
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
       {},
       {{2, 25.0}},
       1e-10,
       std::nullopt,
       0.0},
      // The one-way conductor leaves D2: it acts on B1 only.
      {"OneWayOutOfTheNode",
       [](mdb::Submodel& top) {
         top.node(1, {.T = 100.0, .type = 'B'});
         top.node(2, {.T = 20.0});
         top.node(3, {.T = 0.0, .type = 'B'});
         top.gf(2, 1, 1.0);
         top.gl(2, 3, 3.0);
       },
       {},
       {{2, 0.0}},
       1e-10,
       std::nullopt,
       std::nullopt},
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
                         [](const ::testing::TestParamInfo<AnalyticCase>& i) {
                           return std::string(i.param.name);
                         });

// ---- The call around the iterations -----------------------------------------

// The first network of the table, with settings changed by the test.
class SolvfmSingle : public SolvfmTest {
 protected:
  void load_single(double qi, const Settings& set = {}) {
    mdb::Model m("STEADY");
    single(qi)(m.main());
    settings(m, set);
    load_model(m);
    count_calls();
  }
  // The boxes and the listing since count_calls().
  std::vector<test::Box> boxes() {
    const auto all = listing_.lines();
    return test::boxes_in({all.begin() + static_cast<std::ptrdiff_t>(mark_), all.end()});
  }
  std::string listing() {
    std::string out;
    const auto all = listing_.lines();
    for (std::size_t k = mark_; k < all.size(); ++k) out += all[k] + "\n";
    return out;
  }
};

// SOLVER "CYTH" set by a caller survives the call; any other value is "SSTH"
// during it (VARIABLES1, VARIABLES2 and OUTPUTS see it) and blank after it.
// MODULE keeps "SOLVFM"; both work-space tops are advanced during the
// iterations, back before the final block calls, and back after the call.
TEST_F(SolvfmSingle, SolverModuleAndWorkSpace) {
  for (const char* before : {"CYTH", "TRTH", ""}) {
    SCOPED_TRACE(before);
    test::reset_all();
    load_single(30.0);
    ModelStore& s = store();
    s.FLAGS(flag::kWorkTop) = 7;
    s.FLAGS(flag::kWorkiTop) = 11;
    cc::SOLVER() = before;
    const std::string during = std::string(before) == "CYTH" ? "CYTH" : "SSTH";
    std::vector<std::string> seen;
    std::vector<std::pair<int, int>> tops;
    auto look = [&] {
      seen.push_back(cc::SOLVER().str());
      tops.emplace_back(s.FLAGS(flag::kWorkTop), s.FLAGS(flag::kWorkiTop));
    };
    test::stub_model().variables1 = look;
    test::stub_model().variables2 = look;
    test::stub_model().outputs = look;
    SOLVFM();
    ASSERT_EQ(seen.size(), 6u);  // two iterations, the convergence branch, the end
    for (const std::string& v : seen) EXPECT_EQ(text::rtrim(v), during);
    // Iterations: the arrays are taken (3 N + P real, 5 N + dimensions
    // integer words: N = 2, P = 3, one GL and the dimension 1 of GF and GR).
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(tops[static_cast<std::size_t>(k)], std::make_pair(7 + 9, 11 + 13)) << k;
    for (int k = 3; k < 6; ++k) EXPECT_EQ(tops[static_cast<std::size_t>(k)], std::make_pair(7, 11)) << k;
    EXPECT_EQ(s.FLAGS(flag::kWorkTop), 7);
    EXPECT_EQ(s.FLAGS(flag::kWorkiTop), 11);
    EXPECT_EQ(cc::SOLVER().trim(), std::string(before) == "CYTH" ? "CYTH" : "");
    EXPECT_EQ(cc::MODULE().trim(), "SOLVFM");
  }
}

// A network already at its steady state converges in the first iteration.
TEST_F(SolvfmSingle, SteadyStartConvergesInOneIteration) {
  mdb::Model m("STEADY");
  single(30.0)(m.main());
  m.main().node(1).T = 35.0;
  settings(m, {});
  load_model(m);
  count_calls();
  SOLVFM();
  EXPECT_EQ(cc::LOOPCT(), 1);
  EXPECT_LT(cc::RELXCC(), 1e-9);
  EXPECT_EQ(calls_.v1, 3);
  EXPECT_EQ(calls_.v2, 1);
  EXPECT_EQ(calls_.out, 1);
}

// Each failed balance multiplies the running criterion by 0.75; RELXCA keeps
// its value. With damping 0.2 the changes shrink by 0.8 per iteration
// (3, 2.4, 1.92, 1.536 ...) and the criterion from 2.5 by 0.75 after each
// failed balance: the temperature test passes in iterations 2, 4, 5, 6, 7
// and 9, where the balance (twice the remaining error) meets INBALA 4.1.
// VARIABLES1 therefore sees LOOPCT twice after each of those iterations.
TEST_F(SolvfmSingle, FailedBalanceShrinksTheRunningCriterion) {
  load_single(30.0, {.dampt = 0.2, .relxca = 2.5, .inbala = 4.1, .inbalr = 1.0});
  std::vector<int> loopct;
  test::stub_model().variables1 = [&] { loopct.push_back(cc::LOOPCT()); };
  SOLVFM();
  EXPECT_EQ(loopct, (std::vector<int>{0, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 9, 9}));
  EXPECT_EQ(cc::RELXCA(), 2.5);
  EXPECT_TRUE(boxes().empty());
}

// NLOOP of 0 or less still runs one iteration, then the FAILURE; the final
// block calls still run.
TEST_F(SolvfmSingle, NloopZeroRunsOneIteration) {
  for (int nloop : {0, -3}) {
    test::reset_all();
    load_single(30.0, {.nloop = nloop});
    SOLVFM();
    EXPECT_EQ(cc::LOOPCT(), 1);
    EXPECT_EQ(calls_.v1, 2);
    EXPECT_EQ(calls_.v2, 1);
    EXPECT_EQ(calls_.out, 1);
    const auto b = boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].severity, "FAILURE");
    EXPECT_EQ(test::flat(b[0].text), test::flat("SOLVFM: Solution failed to converge@NLOOP count exceeded"));
    EXPECT_EQ(b[0].routine, "S3SLVE");
    EXPECT_EQ(b[0].number, 4);
  }
}

// The branches of the extrapolation in the iteration that starts with LOOPCT
// 10. With damping D the first network's error shrinks (or grows) by
// r = 1 - D per iteration, so the new temperature of the k-th iteration is
// 35 - 15 r^k; the extrapolation works on T6 = T(7), T8 = T(9), T' = T(11)
// from T = T(10). NLOOP 11 stops the run right after it (with the FAILURE).
TEST_F(SolvfmSingle, ExtrapolationBranches) {
  auto t = [](double r, int k) { return 35.0 - 15.0 * std::pow(r, k); };
  struct Case {
    const char* name;
    double r;
    double expected;
  };
  auto step = [&](double r) { return 10.0 * (t(r, 11) - t(r, 9)); };  // 10 d2
  const std::vector<Case> cases = {
      // d2 / d1 = r^2 >= 1: T + 10 d2.
      {"growing", 1.05, t(1.05, 10) + step(1.05)},
      // The same, but 10 d2 is beyond the limit of 50.
      {"growing past the limit", 1.1, t(1.1, 10) - 50.0},
      // Aitken lands on 35, but that is more than 10 |d2| away: T + 10 d2.
      {"Aitken capped", 0.98, t(0.98, 10) + step(0.98)},
      // Every second value of an oscillation is geometric: Aitken lands on 35.
      {"oscillating", -0.5, 35.0},
      // The load is taken away in the eleventh iteration, so T' turns back
      // (d1 d2 < 0): T' stays, halfway from T(10) to 20.
      {"turning back", 0.5, 0.5 * (t(0.5, 10) + 20.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::reset_all();
    load_single(30.0, {.dampt = 1.0 - c.r, .nloop = 11, .relxca = 1e-12});
    if (std::string(c.name) == "turning back")
      test::stub_model().variables1 = [] {
        if (cc::LOOPCT() == 10) store().QINT(1) = 0.0;
      };
    SOLVFM();
    EXPECT_EQ(cc::LOOPCT(), 11);
    EXPECT_NEAR(temp(1), c.expected, 1e-9);
  }
}

// The balance of the final state is computed after the last VARIABLES1.
TEST_F(SolvfmSingle, FinalBalanceSeesTheLastVariables1) {
  load_single(30.0);
  int calls = 0;
  test::stub_model().variables1 = [&] {
    if (++calls == 4) store().QINT(1) = 31.0;  // the call at the end
  };
  SOLVFM();
  EXPECT_NEAR(cc::ENBALA(), 1.0, 1e-9);
}

// ---- Departures ---------------------------------------------------------------

// The NLOOP limit reached in an iteration whose temperature test passed but
// whose balance failed is reported as the same FAILURE; the final calls run.
TEST_F(SolvfmSingle, NloopReachedWithTheBalanceFailingReportsTheFailure) {
  load_single(30.0, {.nloop = 2, .inbala = -1.0});
  SOLVFM();
  EXPECT_EQ(cc::LOOPCT(), 2);
  EXPECT_NEAR(temp(1), 35.0, 1e-10);
  const auto b = boxes();
  ASSERT_EQ(b.size(), 1u) << listing_.text();
  EXPECT_EQ(b[0].severity, "FAILURE");
  EXPECT_EQ(test::flat(b[0].text), test::flat("SOLVFM: Solution failed to converge@NLOOP count exceeded"));
  EXPECT_EQ(b[0].routine, "S3SLVE");
  EXPECT_EQ(b[0].number, 4);
  EXPECT_EQ(calls_.v1, 4);
  EXPECT_EQ(calls_.v2, 1);
  EXPECT_EQ(calls_.out, 1);
}

// An energy-balance criterion left undefined: one WARNING at the start
// names it, the iterations run to NLOOP as with a balance that fails, and
// the FAILURE that ends them names the criterion, not NLOOP. The network
// itself converges at once, so only the missing criterion stops it.
TEST_F(SolvfmSingle, UndefinedBalanceCriterionIsNamed) {
  struct Case {
    bool absolute, relative;
    const char* named;
  };
  for (const Case& c :
       {Case{true, false, "INBALA"}, Case{false, true, "INBALR"}, Case{true, true, "INBALA and INBALR"}}) {
    SCOPED_TRACE(c.named);
    test::reset_all();
    load_single(30.0, {.nloop = 5});
    if (c.absolute) SETUND(cc::INBALA());
    if (c.relative) SETUND(cc::INBALR());
    SOLVFM();
    EXPECT_EQ(cc::LOOPCT(), 5);
    EXPECT_NEAR(temp(1), 35.0, 1e-10);
    const auto b = boxes();
    ASSERT_EQ(b.size(), 2u) << listing_.text();
    EXPECT_EQ(b[0].severity, "WARNING");
    EXPECT_EQ(b[0].routine, "SOLVFM");
    EXPECT_EQ(b[0].number, 10);
    EXPECT_EQ(test::flat(b[0].text),
              test::flat("SOLVFM: Control constant " + std::string(c.named) +
                         " not specified@The energy balance cannot be accepted: the iterations end at NLOOP "
                         "with a FAILURE"));
    EXPECT_EQ(b[1].severity, "FAILURE");
    EXPECT_EQ(b[1].routine, "S3SLVE");
    EXPECT_EQ(b[1].number, 4);
    EXPECT_EQ(test::flat(b[1].text),
              test::flat("SOLVFM: Solution failed to converge@Energy balance criterion " +
                         std::string(c.named) + " not specified: the energy balance is never accepted"));
    EXPECT_EQ(calls_.v2, 1);
    EXPECT_EQ(calls_.out, 1);
  }
}

// TABS, DAMPT and (on a model with a radiative conductor) STEFAN left
// undefined end the run at the start, after NLOOP and RELXCA, with no block
// called; without radiation STEFAN is not asked for.
TEST_F(SolvfmSingle, UndefinedPhysicalConstants) {
  struct Case {
    const char* constant;
    bool radiating;
    int number;  // 0: the run is not stopped
  };
  for (const Case c :
       {Case{"TABS", false, 7}, Case{"STEFAN", true, 8}, Case{"STEFAN", false, 0}, Case{"DAMPT", false, 9}}) {
    SCOPED_TRACE(std::string(c.constant) + (c.radiating ? " with GR" : ""));
    test::reset_all();
    mdb::Model m("STEADY");
    single(30.0)(m.main());
    if (c.radiating) {
      m.main().node(3, {.T = -270.0, .type = 'B'});
      m.main().gr(1, 3, 0.01);
    }
    settings(m, {});
    m.cc(c.constant, mdb::undefined());
    load_model(m);
    count_calls();
    if (c.number == 0) {
      SOLVFM();
      EXPECT_TRUE(boxes().empty()) << listing();
      EXPECT_NEAR(temp(1), 35.0, 0.05);  // 30 W over GL 2 from 20 C
      continue;
    }
    test::expect_fatal(SOLVFM);
    const auto b = boxes();
    ASSERT_EQ(b.size(), 1u) << listing();
    EXPECT_EQ(b[0].severity, "FATAL ERROR");
    EXPECT_EQ(
        test::flat(b[0].text),
        test::flat(
            "SOLVFM: Control constant " + std::string(c.constant) +
            " not specified@See User Manual description of SOLVFM for a list of required control constants"));
    EXPECT_EQ(b[0].routine, "SOLVFM");
    EXPECT_EQ(b[0].number, c.number);
    EXPECT_EQ(calls_.v1, 0);
  }
}

// A temperature that is not a number runs away: the negative pivot of a
// negative GL (its square root is NaN) gives the runaway block and the
// FATAL ERROR, with LOOPCT not advanced.
TEST_F(SolvfmSingle, NotANumberIsARunaway) {
  struct Case {
    const char* name;
    std::function<void(mdb::Model&)> spoil;
  };
  const std::vector<Case> cases = {
      {"negative GL",
       [](mdb::Model& m) {
         m.main().node(1, {.T = 20.0, .QI = 30.0});
         m.main().node(2, {.T = 20.0, .type = 'B'});
         m.main().gl(1, 2, -2.0);
         settings(m, {});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::reset_all();
    mdb::Model m("STEADY");
    c.spoil(m);
    load_model(m);
    count_calls();
    test::expect_fatal(SOLVFM);
    const std::string out = listing();
    // Node 1's block comes first (position 1); the boundary node follows it
    // when its temperature is not a number either.
    EXPECT_EQ(
        out.find(" TEMPERATURE GREATER THAN 1.0E10 DETECTED\n\n AT NODE NUMBER          1 IN SUBMODEL\n\n"
                 " STEADY\n\n\n"),
        0u)
        << out;
    const auto b = boxes();
    ASSERT_EQ(b.size(), 1u) << out;
    EXPECT_EQ(b[0].severity, "FATAL ERROR");
    EXPECT_EQ(b[0].text, "SOLVFM: Temperature > 1.0D10 detected");
    EXPECT_EQ(b[0].routine, "S3SLVE");
    EXPECT_EQ(b[0].number, 3);
    EXPECT_EQ(cc::LOOPCT(), 0);
    EXPECT_EQ(calls_.v2, 0);
  }
}

// A thermal-fluid GL in the network: the fluid neighbour (numbered above the
// thermal nodes) has no row; the ordering, the assembly and the balance
// pass over it. Run under the sanitizers, this reads nothing out of bounds.
TEST_F(SolvfmSingle, FluidNeighbourIsPassedOver) {
  mdb::Model m("STEADY");
  single(30.0)(m.main());
  m.main().fnode(100, {.T = 500.0, .fluid = "WATER"});
  m.main().gl(1, 100, 5.0);
  m.main().gl(2, 100, 5.0);
  settings(m, {});
  ASSERT_TRUE(m.problems().empty());
  load_model(m);
  ASSERT_EQ(store().FLAGS(flag::kFluidNodes), 1);
  // The sequences do list the fluid neighbour (number N + 1) with the node.
  ASSERT_EQ(store().NCSP(ncsp::count_word(1, Section::GL)), 2);
  count_calls();
  SOLVFM();
  EXPECT_NEAR(temp(1), 35.0, 1e-10);
  EXPECT_NEAR(cc::ENBALA(), 0.0, 1e-9);
}

// A profile length beyond the range of an integer is compared with DYSTOR in
// 64 bits: message 4 with the true excess.
TEST_F(SolvfmSingle, ProfileBeyondTheIntegerRangeIsShortRealSpace) {
  const std::int64_t p = (std::int64_t{1} << 31) + 5;
  const int n = 65536;
  const std::int64_t e = steady::real_excess(1, n, p, 2147483647);
  EXPECT_EQ(e, 1 + p + 3 * n - 2147483647LL);
  test::expect_fatal([e] { steady::report_short_space(e, 4); });
  const auto b = boxes();
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(
      test::flat(b[0].text),
      test::flat(
          "SOLVFM: Insufficient work space@An extra    196615 words needed, increase DYSTOR on $EXECUTION record, see User Manual description of $EXECUTION block"));
  EXPECT_EQ(b[0].routine, "SOLVFM");
  EXPECT_EQ(b[0].number, 4);
}

}  // namespace
}  // namespace tnet
