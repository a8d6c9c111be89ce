// The cold plate's wall networks under the four fluid solvers that carry
// thermal nodes, each run's temperatures at its output times against the
// whole network (wall and pipe) solved exactly by the matrix exponential;
// and FLTNTS's passes running out on a network that every unit would let
// settle on its change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "model/node_values.hpp"
#include "store/layout.hpp"
#include "tied_walls_fixture.hpp"

namespace tnet {
namespace {

using test::board;
using test::chain;
using test::exact_network;
using test::pair;
using test::relxca_warnings;
using test::Wall;

class TiedWallsExact : public test::ExactRuns {
 protected:
  // Runs `solver` on w for both tolerances to TIMEND 40000: outputs every
  // 4000 s, each within 0.3 K of the exact network; no RELXCA WARNING
  // unless FLTMTS.
  void expect_follows_exact(const std::string& solver, const Wall& w) {
    for (const double relxca : {1.0e-3, 1.0e-6}) {
      SCOPED_TRACE(std::string(w.name) + " tie " + std::to_string(w.tie) + " " + solver + " RELXCA " +
                   std::to_string(relxca));
      const double timend = 40000.0;
      load_for(solver, w, relxca, timend);
      const Water water_used = water();
      test::MessageRecorder rec;
      entry(solver)();
      std::vector<double> outputs;
      for (double t = 4000.0; t <= timend; t += 4000.0) outputs.push_back(t);
      ASSERT_EQ(times_, outputs);
      EXPECT_LT(worst_against_exact(w, water_used), 0.3);
      EXPECT_EQ(relxca_warnings(rec), 0);
    }
  }
};

TEST(MatrixExponential, RotatesAndDecaysAsAnalytically) {
  // exp of [[0, w], [-w, 0]] t is the rotation by w t; exp of a diagonal
  // holds the exponentials of its entries, a stiff one decaying to 0.
  const double wt = 37.0;
  const std::vector<double> r = test::expm({0.0, wt, -wt, 0.0}, 2);
  EXPECT_NEAR(r[0], std::cos(wt), 1.0e-12);
  EXPECT_NEAR(r[1], std::sin(wt), 1.0e-12);
  EXPECT_NEAR(r[2], -std::sin(wt), 1.0e-12);
  EXPECT_NEAR(r[3], std::cos(wt), 1.0e-12);
  const std::vector<double> d = test::expm({-4.0e6, 0.0, 0.0, -4.0}, 2);
  EXPECT_EQ(d[0], 0.0);
  EXPECT_NEAR(d[3], std::exp(-4.0), 1.0e-9 * std::exp(-4.0));  // 23 squarings
  EXPECT_EQ(d[1], 0.0);
  EXPECT_EQ(d[2], 0.0);
}

TEST_F(TiedWallsExact, ExactNetworkReachesTheSteadyBalance) {
  // Long after the start the exact network is the steady solution of the
  // same balances, and the pipe carries off every watt of the wall's load.
  for (const Wall& w : {board(1.0), pair(1.0e5), chain(1.0)}) {
    SCOPED_TRACE(w.name);
    const double cp = 4180.0, rho = 998.0;
    const std::vector<double> late = exact_network(w, cp, rho, {1.0e4, 1.0e8}).back();
    // Steady: the wall's balances with the pipe's temperatures from its own
    // (massless) balances, solved on all nodes at once.
    const std::size_t nw = w.nodes.size(), n = nw + test::kPipe;
    std::vector<double> a(n * n, 0.0), b(n, 0.0);
    auto at = [&](int number) {
      for (std::size_t k = 0; k < nw; ++k)
        if (w.nodes[k].number == number) return k;
      return n;
    };
    auto couple = [&](std::size_t i, std::size_t j, double g) {
      a[i * n + i] += g;
      a[i * n + j] -= g;
      a[j * n + j] += g;
      a[j * n + i] -= g;
    };
    double load = 0.0;
    for (std::size_t k = 0; k < nw; ++k) load += (b[k] = w.nodes[k].Q);
    for (const Wall::Edge& e : w.edges) couple(at(e.a), at(e.b), e.g);
    for (std::size_t p = nw; p < n; ++p) {
      a[p * n + p] += test::kFlow * cp;
      if (p == nw)
        b[p] += test::kFlow * cp * test::kInlet;
      else
        a[p * n + p - 1] -= test::kFlow * cp;
      for (const int c : w.cooled) couple(at(c), p, test::kPipeG);
    }
    const std::vector<double> steady = test::solve(a, b);
    for (std::size_t k = 0; k < nw; ++k) EXPECT_NEAR(late[k], steady[k], 1.0e-6 * steady[k]);
    EXPECT_NEAR(steady[n - 1], test::kInlet + load / (test::kFlow * cp), 1.0e-9);
  }
}

// The untied controls (ties of 1 W/K) under the four solvers and the tied
// walls (1E5) under FLTNTS, each for RELXCA 1E-3 and 1E-6 and DTIMEI 600:
// at every output within 0.3 K of the exact network (the Crank-Nicolson
// error of 600 s steps is 0.26 K at the first output), and no RELXCA
// WARNING.

TEST_F(TiedWallsExact, FltntsFollowsTheExactNetwork) {
  for (const Wall& w : {board(1.0), pair(1.0), chain(1.0), board(1.0e5), pair(1.0e5), chain(1.0e5)})
    expect_follows_exact("FLTNTS", w);
}

TEST_F(TiedWallsExact, FltmtsFollowsTheExactNetworkUntied) {
  for (const Wall& w : {board(1.0), pair(1.0), chain(1.0)}) expect_follows_exact("FLTMTS", w);
}

TEST_F(TiedWallsExact, FltntfFollowsTheExactNetworkUntied) {
  for (const Wall& w : {board(1.0), pair(1.0), chain(1.0)}) expect_follows_exact("FLTNTF", w);
}

TEST_F(TiedWallsExact, FgenfiFollowsTheExactNetworkUntied) {
  for (const Wall& w : {board(1.0), pair(1.0), chain(1.0)}) expect_follows_exact("FGENFI", w);
}

TEST_F(TiedWallsExact, FltntsPassesEndingUnsettledAreCounted) {
  // Every unit of this chain settles on its own change (κ at most 0.4: a
  // node's C / DTIMEU of 1.67 W/K against its 0.2 W/K to its neighbours,
  // the end node's 1 W/K to the pipe counted as to swept nodes). With one
  // pass per step the passes end at their limit: each step's last change
  // is then above RELXCA, so the step is counted and the run ends with the
  // WARNING; with NLOOP 100 the same run settles without it.
  struct Case {
    int nloop, method;
    bool counted;
  };
  for (const Case c : {Case{1, 0, true}, Case{1, 1, true}, Case{100, 0, false}, Case{100, 1, false}}) {
    SCOPED_TRACE("NLOOP " + std::to_string(c.nloop) + " METHOD " + std::to_string(c.method));
    const Wall w = chain(0.1);
    load_for("FLTNTS", w, 1.0e-3, 40000.0);
    cc::NLOOP() = c.nloop;
    cc::METHOD() = c.method;
    int steps = 0, above = 0, at_limit = 0;
    blocks_.on_variables2 = [&] {
      ++steps;
      if (cc::RELXCC() > cc::RELXCA()) ++above;
      if (cc::SUMTHL() >= c.nloop) ++at_limit;
    };
    test::MessageRecorder rec;
    FLTNTS();
    ASSERT_GT(steps, 0);
    if (c.counted) {
      EXPECT_EQ(at_limit, steps);
      EXPECT_EQ(above, steps);
      // The fluid passes and the hydraulics run out too; their counts
      // have WARNINGs of their own.
      ASSERT_EQ(relxca_warnings(rec), 1);
      const auto m = std::find_if(rec.messages().begin(), rec.messages().end(), [](const test::Message& x) {
        return x.trimmed().find("RELXCA") != std::string::npos;
      });
      EXPECT_EQ(m->routine, "FLTSIT");
      EXPECT_EQ(m->number, 2);
      EXPECT_EQ(m->severity, 2);
      EXPECT_EQ(m->trimmed(), "FLTNTS: RELXCA exceeded in more than 10% of time steps");
    } else {
      EXPECT_EQ(at_limit, 0);
      EXPECT_EQ(above, 0);
      EXPECT_EQ(relxca_warnings(rec), 0);
    }
  }
}

TEST_F(TiedWallsExact, FltntsWallNodeTiedToTheFluidItself) {
  // Node 50 (100 W) conductively tied to pipe node 103. A light node on a
  // tie of 1E5 W/K (its C / DTIMEI 6E-4 of the tie) leaves the fluid and
  // thermal passes handing the load back and forth: they run out in about
  // one step of four and the run ends with the RELXCA WARNING, though its
  // outputs follow the exact network. A node whose C / DTIMEI is of the
  // order of its tie settles quietly.
  struct Case {
    double C, tie;
    bool warned;
  };
  for (const Case c : {Case{10.0, 1.0e5, true}, Case{1.0e5, 1.0e3, false}}) {
    SCOPED_TRACE("C " + std::to_string(c.C) + " tie " + std::to_string(c.tie));
    const Wall w{"wetted", {{50, c.C, 100.0}}, {{50, 103, c.tie}}, {}, c.tie};
    load_for("FLTNTS", w, 1.0e-3, 40000.0);
    const Water water_used = water();
    test::MessageRecorder rec;
    FLTNTS();
    ASSERT_EQ(times_.size(), 10u);
    EXPECT_LT(worst_against_exact(w, water_used), 0.05);
    EXPECT_EQ(relxca_warnings(rec), c.warned ? 1 : 0);
  }
}

}  // namespace
}  // namespace tnet
