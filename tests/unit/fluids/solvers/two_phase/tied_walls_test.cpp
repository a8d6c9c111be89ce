// Whole runs of FGENFI on a water pipe cooling wall networks whose nodes are
// tied by strong conductances: each accepted step against the same step
// solved exactly (the thermal scheme's equations on the step's own fluid
// temperatures, one dense linear solve), with and without the ties, and the
// number of steps the coupled iteration needs to settle them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fluids/solvers/two_phase/two_phase.hpp"
#include "model/node_values.hpp"
#include "support/messages.hpp"
#include "unit/fluids/solvers/single_phase/tied_walls_fixture.hpp"

namespace tnet {
namespace {

using test::board;
using test::chain;
using test::cooled_pair;
using test::pair;
using test::relxca_warnings;
using test::TiedWalls;
using test::Wall;

// The tied-wall run with its fluid states completed (FINITS: enthalpies and
// qualities from the given pressures and temperatures), as FGENFI needs.
class TiedWallsTwoPhase : public TiedWalls {
 protected:
  void load_two_phase(const Wall& w, double relxca, double dtimei) {
    load(w, relxca, dtimei);
    FINITS(" ", 1);
  }
};

// The messages of the step manager (non-convergence at the minimum step).
int step_boxes(const test::MessageRecorder& rec) {
  int count = 0;
  for (const test::Message& m : rec.messages())
    if (m.routine == "FFITST") ++count;
  return count;
}

TEST_F(TiedWallsTwoPhase, FgenfiMatchesTheSameStepsSolvedExactly) {
  // Tied by 1E5 and the untied controls (ties of 1 W/K). At DTIMEI 600 the
  // tied pair and the untied board and pair settle in at most twice the
  // controls' 70 steps. The chain's cooled node 38 and the cooled pair's
  // node 21 are tied nodes the pipe cools, with and without a capacitance.
  struct Case {
    Wall wall;
    bool counted;
  };
  const Case cases[] = {{board(1.0e5), false},       {pair(1.0e5), true},      {chain(1.0e5), false},
                        {board(1.0), true},          {pair(1.0), true},        {chain(1.0), false},
                        {cooled_pair(1.0e5), false}, {chain(1.0e5, 65), false}};
  for (const Case& c : cases) {
    for (const double relxca : {1.0e-3, 1.0e-6}) {
      for (const double dtimei : {600.0, 60.0}) {
        SCOPED_TRACE(std::string(c.wall.name) + " tie " + std::to_string(c.wall.tie) + " RELXCA " +
                     std::to_string(relxca) + " DTIMEI " + std::to_string(dtimei));
        load_two_phase(c.wall, relxca, dtimei);
        test::MessageRecorder rec;
        FGENFI();
        ASSERT_FALSE(steps_.empty());
        EXPECT_LT(worst_against_same_steps(c.wall), relxca > 1.0e-4 ? 0.05 : 0.001);
        EXPECT_EQ(relxca_warnings(rec), 0);
        EXPECT_EQ(step_boxes(rec), 0);
        EXPECT_TRUE(rec.messages().empty());  // the pipe's states within their properties' ranges
        if (c.counted && dtimei > 100.0) {
          EXPECT_LE(steps_.size(), 140u);
        }
      }
    }
  }
}

TEST_F(TiedWallsTwoPhase, FgenfiGroupPastTheDenseSizeConvergesAtFullSteps) {
  // 65 nodes tied by 1E5, one group solved by the sparse LU: every
  // iteration converges at the full step, none is halved towards DTMIN
  // (1E-3) and the step manager has nothing to say.
  const Wall w = chain(1.0e5, 65);
  load_two_phase(w, 1.0e-3, 600.0);
  cc::DTMIN() = 1.0e-3;
  cc::TIMEND() = 600.0;
  cc::OUTINT() = 600.0;
  test::MessageRecorder rec;
  FGENFI();
  ASSERT_FALSE(steps_.empty());
  EXPECT_DOUBLE_EQ(steps_.front().dt, 600.0);
  EXPECT_EQ(step_boxes(rec), 0);
  EXPECT_EQ(relxca_warnings(rec), 0);
}

TEST_F(TiedWallsTwoPhase, FgenfiRunawayInATiedGroupSaysSo) {
  // Node 5 (C 500 J/K, 1E15 W) tied by 1E5 to massless node 6: their group
  // is solved first, jointly, and its runaway ends the run as the node's
  // own update would.
  const Wall hot{"hot",
                 {{5, 500.0, 1.0e15}, {6, 0.0, 0.0}, {40, 20000.0, 0.0}},
                 {{5, 6, 1.0e5}, {6, 40, 0.5}},
                 {40},
                 1.0e5};
  load_two_phase(hot, 1.0e-3, 600.0);
  const test::Message msg = fatal_keeping_tops([] { FGENFI(); });
  EXPECT_EQ(msg.routine, "FBTCL3");
  EXPECT_EQ(msg.number, 1);
  EXPECT_EQ(msg.trimmed(), "FGENFI: Temperature > 1.0D10 detected@ Node 5 in main model");
}

}  // namespace
}  // namespace tnet
