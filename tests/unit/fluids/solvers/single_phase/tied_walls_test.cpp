// Whole runs of FLTNTS on a water pipe cooling wall networks whose nodes are
// tied by strong conductances: each accepted step against the same step
// solved exactly (the scheme's equations on the step's own fluid
// temperatures, one dense linear solve), with and without the ties.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fluids/solvers/single_phase/single_phase.hpp"
#include "tied_walls_fixture.hpp"

namespace tnet {
namespace {

using test::board;
using test::chain;
using test::pair;
using test::relxca_warnings;
using test::TiedWalls;
using test::Wall;

TEST_F(TiedWalls, FltntsMatchesTheSameStepsSolvedExactly) {
  // Tied by 1E5 and the untied controls (ties of 1 W/K); METHOD 1 and 2 on
  // the tied board and pair at 1E-3. The chain of 65 nodes is one group past
  // the dense joint solve's size.
  struct Case {
    Wall wall;
    int method;
    std::vector<double> tolerances;
  };
  const std::vector<double> both{1.0e-3, 1.0e-6}, loose{1.0e-3};
  const Case cases[] = {{board(1.0e5), 0, both},  {pair(1.0e5), 0, both},     {chain(1.0e5), 0, both},
                        {board(1.0), 0, both},    {pair(1.0), 0, both},       {chain(1.0), 0, both},
                        {board(1.0e5), 1, loose}, {board(1.0e5), 2, loose},   {pair(1.0e5), 1, loose},
                        {pair(1.0e5), 2, loose},  {chain(1.0e5, 65), 0, both}};
  for (const Case& c : cases) {
    for (const double relxca : c.tolerances) {
      for (const double dtimei : {600.0, 60.0}) {
        SCOPED_TRACE(std::string(c.wall.name) + " tie " + std::to_string(c.wall.tie) + " METHOD " +
                     std::to_string(c.method) + " RELXCA " + std::to_string(relxca) + " DTIMEI " +
                     std::to_string(dtimei));
        load(c.wall, relxca, dtimei);
        cc::METHOD() = c.method;
        test::MessageRecorder rec;
        FLTNTS();
        ASSERT_FALSE(steps_.empty());
        EXPECT_LT(worst_against_same_steps(c.wall), relxca > 1.0e-4 ? 0.05 : 0.001);
        EXPECT_EQ(relxca_warnings(rec), 0);
      }
    }
  }
}

}  // namespace
}  // namespace tnet
