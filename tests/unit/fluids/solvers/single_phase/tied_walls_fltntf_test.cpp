// Whole runs of FLTNTF on a water pipe cooling wall networks whose nodes are
// tied by strong conductances: each accepted step against the same step
// solved exactly (the forward difference of the nodes with a capacitance,
// then the nodes without one balanced against them and the step's final
// pipe temperatures, one dense linear solve), with and without the ties.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "fluids/solvers/single_phase/single_phase.hpp"
#include "tied_walls_fixture.hpp"

namespace tnet {
namespace {

using test::board;
using test::cooled_pair;
using test::kPipe;
using test::kPipeG;
using test::pair;
using test::relxca_warnings;
using test::Wall;

class ExplicitTiedWalls : public test::TiedWalls {
 protected:
  // The largest difference over the accepted steps between the run and the
  // explicit scheme's steps solved exactly from the reference's own state:
  // a node with a capacitance moves by the forward difference of its start
  // temperatures and the pipe's at the step's start; a node without one
  // then balances against those new values and the step's final pipe.
  double worst_against_explicit_steps(const Wall& w) const {
    const std::size_t n = w.nodes.size();
    std::vector<double> t(n, 20.0), f(kPipe, 20.0);
    double worst = 0.0;
    for (const Step& st : steps_) {
      // Row k: capacitive, x_k = the forward difference; else the balance
      // sum g (x_j - x_k) + sum kPipeG (pipe - x_k) + Q = 0.
      std::vector<double> a(n * n, 0.0), b(n, 0.0);
      for (std::size_t k = 0; k < n; ++k) {
        const Wall::Node& node = w.nodes[k];
        if (node.C > 0.0) {
          double flow = node.Q;
          for (const Wall::Edge& e : w.edges) {
            if (e.a == node.number) flow += e.g * (t[w.index(e.b)] - t[k]);
            if (e.b == node.number) flow += e.g * (t[w.index(e.a)] - t[k]);
          }
          if (w.cooled_at(k))
            for (const double fp : f) flow += kPipeG * (fp - t[k]);
          a[k * n + k] = 1.0;
          b[k] = t[k] + st.dt / node.C * flow;
          continue;
        }
        b[k] = node.Q;
        if (w.cooled_at(k))
          for (const double fp : st.pipe) {
            a[k * n + k] += kPipeG;
            b[k] += kPipeG * fp;
          }
        for (const Wall::Edge& e : w.edges) {
          if (e.a != node.number && e.b != node.number) continue;
          const std::size_t j = w.index(e.a == node.number ? e.b : e.a);
          a[k * n + k] += e.g;
          a[k * n + j] -= e.g;
        }
      }
      t = test::solve(a, b);
      f = st.pipe;
      for (std::size_t k = 0; k < n; ++k) worst = std::max(worst, std::abs(st.wall[k] - t[k]));
    }
    return worst;
  }
};

// The pair to 40000 s; the board, whose node 10 tied by 1E5 sets an
// explicit step of 0.95 x 500 / 1E5 s, to 400 s. Tied by 1E5 and the untied
// controls (ties of 1 W/K), each at RELXCA 1E-3 and 1E-6 (one test each, so
// that the long runs can go in parallel).
struct ExplicitCase {
  Wall wall;
  double timend, relxca;
};

void PrintTo(const ExplicitCase& c, std::ostream* os) {
  *os << c.wall.name << " tie " << c.wall.tie << " to " << c.timend << " s, RELXCA " << c.relxca;
}

class ExplicitTiedWallRuns : public ExplicitTiedWalls, public ::testing::WithParamInterface<ExplicitCase> {};

TEST_P(ExplicitTiedWallRuns, FltntfMatchesTheSameStepsSolvedExactly) {
  const ExplicitCase c = GetParam();
  load(c.wall, c.relxca, 600.0);
  cc::TIMEND() = c.timend;
  cc::OUTINT() = c.timend / 10.0;
  test::MessageRecorder rec;
  FLTNTF();
  ASSERT_FALSE(steps_.empty());
  EXPECT_LT(worst_against_explicit_steps(c.wall), c.relxca > 1.0e-4 ? 0.05 : 0.001);
  EXPECT_EQ(relxca_warnings(rec), 0);
}

std::vector<ExplicitCase> explicit_cases() {
  std::vector<ExplicitCase> cases;
  for (const double relxca : {1.0e-3, 1.0e-6}) {
    cases.push_back({pair(1.0e5), 40000.0, relxca});
    cases.push_back({cooled_pair(1.0e5), 40000.0, relxca});
    cases.push_back({board(1.0e5), 400.0, relxca});
    cases.push_back({pair(1.0), 40000.0, relxca});
    cases.push_back({board(1.0), 40000.0, relxca});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Walls, ExplicitTiedWallRuns, ::testing::ValuesIn(explicit_cases()),
                         [](const ::testing::TestParamInfo<ExplicitCase>& p) {
                           const ExplicitCase& c = p.param;
                           return std::string(c.wall.name) + (c.wall.tie > 1.0 ? "Tied" : "Untied") +
                                  (c.relxca > 1.0e-4 ? "Relxca1em3" : "Relxca1em6");
                         });

TEST_F(ExplicitTiedWalls, FltntfGroupPastTheDenseSizeSettles) {
  // 65 nodes without capacitance tied by 1E5 between board and baseplate,
  // one group solved by the sparse LU: balanced jointly they settle, and the
  // steps follow the explicit steps solved exactly.
  Wall w{"long pair", {{1, 20000.0, 0.0}, {10, 500.0, 40.0}}, {{10, 31, 1.0}, {95, 1, 0.5}}, {1}, 1.0e5};
  for (int k = 31; k <= 95; ++k) w.nodes.push_back({k, 0.0, 0.0});
  for (int k = 31; k < 95; ++k) w.edges.push_back({k, k + 1, 1.0e5});
  load(w, 1.0e-3, 600.0);
  cc::TIMEND() = 400.0;
  cc::OUTINT() = 40.0;
  test::MessageRecorder rec;
  FLTNTF();
  ASSERT_FALSE(steps_.empty());
  EXPECT_LT(worst_against_explicit_steps(w), 0.05);
  EXPECT_EQ(relxca_warnings(rec), 0);
}

}  // namespace
}  // namespace tnet
