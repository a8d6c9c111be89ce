// SLFRWD and SLMODE on a conductance that model code sets from a temperature
// at every VARIABLES1 call (a conductivity that follows the temperature): a
// network change at every step. A step chosen before the change is cut (and
// VARIABLES1 called again for the shorter step) only when it is longer than
// the changed network's stability limit; a step within it is taken as
// chosen, and no step is cut twice.
//
// Node 1 (C 100 J/K, 100 C) - GL 1-2 - massless 2 (50 C) - GL 2-3 1 - node 3
// (C 50 J/K, 20 C) - GL 2 - boundary 0 C: node 3 (C / G 16.7 s) sets the
// limit, and GL 1-2 = 1 + slope (100 - T) follows the board or the
// interface. With the stiff board, node 1 - GL 1-2 - massless 2 - GL 1 -
// boundary: the board sets the limit, 100 / GL 1-2. SLMODE eliminates the
// interface from its rows: node 3's row then holds GL 1-2 in series with
// GL 2-3, so the board's law moves node 3's limit 50 / (3 - 1 / (1 + GL
// 1-2)); with the stiff board its limit is 100 (1 + GL 1-2) / GL 1-2.
// SLFRWD takes that limit of the stiff board too once GL 1-2 ties the
// interface more strongly than its 1 W/K to the boundary (until then GL
// 1-2 counts whole).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "network.hpp"
#include "solvers/solvers.hpp"
#include "store/control_constants.hpp"
#include "store/store.hpp"
#include "support/block_calls.hpp"
#include "support/param_names.hpp"
#include "transient_fixture.hpp"

namespace tnet {
namespace {

// Ends a run that does not end by itself.
struct Hung {};

enum class Law { Constant, FromBoard, FromInterface };

struct Model {
  bool stiff_board = false;
  Law law = Law::Constant;
  double slope = 0.0;
};

// A step end: its time and the three nodes of the chain.
struct StepEnd {
  double time, t1, t2, t3;
};

// The VARIABLES1 calls that opened one step.
struct Opening {
  double timen, dtimeu, gl;
};

struct Trace {
  int variables1 = 0;
  std::vector<std::vector<Opening>> steps;  // the openings of each step, in order
  std::vector<StepEnd> ends;
};

// The model run from 0 to 2000 s (OUTINT 2000, NLOOP 100, RELXCA 1E-6);
// DTIMEI is the step of SLCRNC, which keeps it.
Trace run_model(void (*solve)(), const Model& model, double dtimei = 1.0) {
  // With the stiff board, node 3 is the boundary and node 4 (C 1000 J/K by
  // 0.1 W/K to it, far from its limit) gives SLMODE the two modes it needs.
  test::Network n;
  n.nodes = {1, 2, 3, 4};
  n.gl = {{1, 2, 1.0}, {2, 3, 1.0}, {3, 4, model.stiff_board ? 0.1 : 2.0}};
  test::load_network(n);
  ModelStore& s = store();
  const int boundary = model.stiff_board ? 3 : 4, other = model.stiff_board ? 4 : 3;
  s.STATUS(boundary) = 'B';
  s.TEMP(boundary) = 0.0;
  s.CAP(1) = 100.0;
  s.TEMP(1) = 100.0;
  s.TEMP(2) = 50.0;
  s.CAP(other) = model.stiff_board ? 1000.0 : 50.0;
  s.TEMP(other) = 20.0;
  test::undefined_controls();
  cc::NLOOP() = 100;
  cc::RELXCA() = 1.0e-6;
  cc::DTIMEI() = dtimei;  // asked for by SLMODE; both take the step from the stability limit
  cc::TIMEO() = 0.0;
  cc::TIMEND() = 2000.0;
  cc::OUTINT() = 2000.0;

  Trace r;
  test::BlockRecorder rec;
  bool step_open = false;
  rec.on_variables1 = [&] {
    if (++r.variables1 > (dtimei < 1.0 ? 100000 : 5000)) throw Hung{};
    ModelStore& m = store();
    if (model.law == Law::FromBoard) m.GLIN(1) = 1.0 + model.slope * (100.0 - m.TEMP(1));
    if (model.law == Law::FromInterface) m.GLIN(1) = 1.0 + model.slope * (100.0 - m.TEMP(2));
    // The call at a call's start (TIMEN = TIMEO) opens no step.
    if (!(cc::TIMEN() > cc::TIMEO())) return;
    if (!step_open) r.steps.emplace_back();
    step_open = true;
    r.steps.back().push_back({cc::TIMEN(), cc::DTIMEU(), m.GLIN(1)});
  };
  rec.on_variables2 = [&] {
    step_open = false;
    const ModelStore& m = store();
    r.ends.push_back({cc::TIMEN(), m.TEMP(1), m.TEMP(2), m.TEMP(model.stiff_board ? 1 : 3)});
  };
  try {
    solve();
  } catch (const Hung&) {
    ADD_FAILURE() << "the run hangs at TIMEO " << cc::TIMEO();
  }
  return r;
}

// Steps opened by more than one VARIABLES1 call.
int cut_steps(const Trace& r) {
  return static_cast<int>(std::ranges::count_if(r.steps, [](const auto& o) { return o.size() > 1; }));
}

struct Solver {
  std::string name;
  void (*solve)();
  std::size_t steps;  // with GL 1-2 constant
  // The stability limit at GL 1-2 of the chain and of the stiff board.
  double (*chain_limit)(double gl);
  double (*stiff_limit)(double gl);
};

double no_limit(double) { return 1.0e30; }
double board_limit(double gl) { return 100.0 / gl; }
double reduced_chain_limit(double gl) {
  return std::min(100.0 * (1.0 + gl) / gl, 50.0 / (3.0 - 1.0 / (1.0 + gl)));
}
double reduced_board_limit(double gl) { return std::min(100.0 * (1.0 + gl) / gl, 1.0e4); }
double tied_board_limit(double gl) { return gl > 1.0 ? reduced_board_limit(gl) : board_limit(gl); }

// The steps of r cut exactly when the step chosen before the change is
// longer than limit(GL 1-2 of the change), then to 0.95 x that limit, with
// one more VARIABLES1; the number of cut steps.
int expect_cuts_where_unstable(const Trace& r, double (*limit_of)(double)) {
  int unstable = 0;
  for (std::size_t k = 0; k < r.steps.size(); ++k) {
    SCOPED_TRACE(k);
    const std::vector<Opening>& o = r.steps[k];
    EXPECT_LE(o.size(), 2u);
    const double limit = limit_of(o.front().gl);
    const bool longer = o.front().dtimeu > limit * (1.0 + 1.0e-9);
    unstable += longer ? 1 : 0;
    EXPECT_EQ(o.size() == 2, longer);
    if (o.size() == 2) {
      EXPECT_LT(o[1].timen, o[0].timen);
      EXPECT_NEAR(o[1].dtimeu, 0.95 * limit, 1.0e-9 * limit);
    }
  }
  return unstable;
}
TNET_PRINT_CASE_AS(Solver, name);

class ExplicitStepCut : public test::TransientSteps, public ::testing::WithParamInterface<Solver> {};

// GL 1-2 follows the board, whose limit (100 / GL 1-2 >= 100 s) is never
// SLFRWD's: no step is cut, so VARIABLES1 runs once per step, as with GL
// 1-2 constant, and the steps are the same. Under SLMODE the law moves node
// 3's reduced limit: steps are cut exactly where they are longer than it.
TEST_P(ExplicitStepCut, ConductanceFollowingTheBoardCutsNoStep) {
  const Trace fixed = run_model(GetParam().solve, {});
  const Trace following = run_model(GetParam().solve, {false, Law::FromBoard, 0.05});
  EXPECT_TRUE(boxes().empty()) << listing_.text();
  EXPECT_EQ(fixed.steps.size(), GetParam().steps);
  EXPECT_EQ(cut_steps(fixed), 0);
  const int unstable = expect_cuts_where_unstable(following, GetParam().chain_limit);
  EXPECT_EQ(cut_steps(following), unstable);
  if (GetParam().chain_limit == no_limit) {
    EXPECT_EQ(following.steps.size(), fixed.steps.size());
    EXPECT_EQ(following.variables1, fixed.variables1);
    ASSERT_EQ(following.ends.size(), fixed.ends.size());
    for (std::size_t k = 0; k < fixed.ends.size(); ++k) EXPECT_EQ(following.ends[k].time, fixed.ends[k].time);
  }
  EXPECT_EQ(following.ends.back().time, 2000.0);
  // The law matters.
  EXPECT_GT(fixed.ends[10].t1 - following.ends[10].t1, 1.0);
}

// The board sets the limit and GL 1-2 triples in the first step: a step is
// cut exactly when the step chosen before is longer than 100 / GL 1-2 of the
// changed network, then to 0.95 x that limit, with one more VARIABLES1; the
// step then goes on with the network that call left.
TEST_P(ExplicitStepCut, StiffNodeFollowingItCutsOnlyUnstableSteps) {
  const Trace r = run_model(GetParam().solve, {true, Law::FromBoard, 0.05});
  EXPECT_TRUE(boxes().empty()) << listing_.text();
  const int unstable = expect_cuts_where_unstable(r, GetParam().stiff_limit);
  EXPECT_GT(unstable, 0);
  EXPECT_LE(unstable, 6);  // of about 118 steps
  EXPECT_EQ(r.ends.back().time, 2000.0);
}

// GL 1-2 set from the massless interface's own temperature: each balance
// of the interface moves the conductance the last call set. The run ends,
// with at most two calls in a step. SLFRWD's temperatures lie within 0.01 K
// of those of the same model with a cut after every change (the interface
// balanced at the call's start as here), at the last step end that run
// reached (at 95 s, early in the fast part of the transient, the two step
// sequences part by 0.024 K). SLMODE, whose rows hold the interface
// eliminated, is held to the network's own answer instead: the trapezoid
// on 0.25-s steps, at every step end (0.69 K at slope 0.05: the law's change
// over a step is carried as a load lagged by one step).
struct InterfaceRow {
  std::string name;
  void (*solve)();
  double slope;
  StepEnd reference;
  double tolerance = 0.01;
  bool against_network = false;
};
TNET_PRINT_CASE_AS(InterfaceRow, name);

class InterfaceLaw : public test::TransientSteps, public ::testing::WithParamInterface<InterfaceRow> {};

TEST_P(InterfaceLaw, RunEndsNearTheStepsCutAtEveryChange) {
  const InterfaceRow& row = GetParam();
  const Trace r = run_model(row.solve, {false, Law::FromInterface, row.slope});
  EXPECT_TRUE(boxes().empty()) << listing_.text();
  ASSERT_FALSE(r.ends.empty());
  EXPECT_EQ(r.ends.back().time, 2000.0);
  for (const auto& o : r.steps) EXPECT_LE(o.size(), 2u);
  if (row.against_network) {
    const Trace fine = run_model(SLCRNC, {false, Law::FromInterface, row.slope}, 0.25);
    double worst = 0.0;
    for (const StepEnd& e : r.ends) {
      const auto k = static_cast<std::size_t>(std::lround(e.time / 0.25)) - 1;
      ASSERT_LT(k, fine.ends.size());
      const StepEnd& a = fine.ends[k];
      const StepEnd& b = fine.ends[std::min(k + 1, fine.ends.size() - 1)];
      const double w = b.time > a.time ? (e.time - a.time) / (b.time - a.time) : 0.0;
      worst = std::max(
          {worst, std::abs(e.t1 - (a.t1 + w * (b.t1 - a.t1))), std::abs(e.t3 - (a.t3 + w * (b.t3 - a.t3)))});
    }
    EXPECT_LT(worst, row.tolerance);
    return;
  }
  const auto at = std::ranges::find_if(
      r.ends, [&](const StepEnd& e) { return std::abs(e.time - row.reference.time) < 1.0e-3; });
  ASSERT_NE(at, r.ends.end());
  EXPECT_NEAR(at->t1, row.reference.t1, row.tolerance);
  EXPECT_NEAR(at->t2, row.reference.t2, row.tolerance);
  EXPECT_NEAR(at->t3, row.reference.t3, row.tolerance);
}

INSTANTIATE_TEST_SUITE_P(Solvers, ExplicitStepCut,
                         ::testing::Values(Solver{"SLFRWD", SLFRWD, 127, no_limit, tied_board_limit},
                                           Solver{"SLMODE", SLMODE, 106, reduced_chain_limit,
                                                  reduced_board_limit}),
                         test::NameBy<&Solver::name>{});
INSTANTIATE_TEST_SUITE_P(
    Solvers, InterfaceLaw,
    ::testing::Values(
        InterfaceRow{
            "SLFRWD_Slope005", SLFRWD, 0.05, {95.0, 59.2968715313, 49.7685070934, 18.1807139358}, 0.03},
        InterfaceRow{
            "SLFRWD_Slope001", SLFRWD, 0.01, {253.33333, 30.0780561837, 22.0755894392, 7.9782684443}},
        InterfaceRow{"SLMODE_Slope005", SLMODE, 0.05, {}, 1.0, true},
        InterfaceRow{"SLMODE_Slope001", SLMODE, 0.01, {}, 0.5, true}),
    test::NameBy<&InterfaceRow::name>{});

}  // namespace
}  // namespace tnet
