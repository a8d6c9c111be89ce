// Whole runs of FLTMTS on a water pipe cooling wall networks whose nodes are
// tied by strong conductances. FLTMTS solves the wall once per macro-step
// with the pipe held at its temperatures of the macro-step's start, and only
// interpolates it in the fluid sub-steps; so each macro-step is compared
// with the same macro-step solved exactly: the trapezoid of the nodes with a
// capacitance and the balance of those without, both against the pipe as
// the macro-step holds it, one dense linear solve.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fluids/solvers/single_phase/single_phase.hpp"
#include "tied_walls_fixture.hpp"

namespace tnet {
namespace {

using test::board;
using test::chain;
using test::cooled_pair;
using test::kPipe;
using test::kPipeG;
using test::pair;
using test::relxca_warnings;
using test::Wall;

class TiedWallsFltmts : public test::TiedWalls {
 protected:
  // An accepted macro-step: its length, the pipe's and the wall's
  // temperatures at its end (the pipe's are those the next macro-step
  // holds), and the pipe's at the start of its last sub-step (those its
  // nodes without capacitance last balanced against).
  struct MacroStep {
    double dt;
    std::vector<double> pipe, wall, last_sub_pipe;
  };

  // The tied-wall run of the fixture, each macro-step captured at the
  // VARIABLES2 call of its last sub-step.
  void load_macro(const Wall& w, double relxca, double dtimei) {
    load(w, relxca, dtimei);
    macros_.clear();
    sub_pipe_.assign(kPipe, 20.0);
    blocks_.on_variables2 = [this, w] {
      const ModelStore& s = store();
      std::vector<double> pipe;
      for (int n = 102; n <= 101 + kPipe; ++n) pipe.push_back(s.FTEMP(fluid(n)));
      if (cc::TIMENT() - cc::TIMEN() > 1.0e-4 * cc::DTIMIF()) {
        sub_pipe_ = pipe;
        return;
      }
      MacroStep m{cc::TIMENT() - cc::TIMEOT(), pipe, {}, sub_pipe_};
      for (const Wall::Node& n : w.nodes) m.wall.push_back(s.TEMP(thermal(n.number)));
      macros_.push_back(m);
      sub_pipe_ = pipe;
    };
  }

  // The largest difference over the macro-steps between the run and the
  // same macro-steps solved exactly, the pipe held at its temperatures of
  // the macro-step's start in both halves of the trapezoid; the nodes
  // without capacitance then balanced again against the pipe at the start
  // of the last sub-step.
  double worst_against_same_macro_steps(const Wall& w) const {
    const std::size_t n = w.nodes.size();
    std::vector<double> t(n, 20.0), f(kPipe, 20.0);
    double worst = 0.0;
    for (const MacroStep& m : macros_) {
      // Row k: C/dt (Ti - Ti0) = w (sum g (Tj - Ti)) + (1 - w) (the same at
      // the start) + Q, w = 1/2 with a capacitance, 1 without.
      std::vector<double> a(n * n, 0.0), b(n, 0.0);
      for (std::size_t k = 0; k < n; ++k) {
        const Wall::Node& node = w.nodes[k];
        const bool capacitive = node.C > 0.0;
        const double wt = capacitive ? 0.5 : 1.0, c = node.C / m.dt;
        a[k * n + k] += c;
        b[k] = node.Q + c * t[k];
        auto couple = [&](double g, std::size_t j, double tj0, bool held) {
          a[k * n + k] += wt * g;
          if (held)
            b[k] += wt * g * tj0;
          else
            a[k * n + j] -= wt * g;
          if (capacitive) b[k] += 0.5 * g * (tj0 - t[k]);
        };
        if (w.cooled_at(k))
          for (const double fp : f) couple(kPipeG, 0, fp, true);
        for (const Wall::Edge& e : w.edges) {
          if (e.a != node.number && e.b != node.number) continue;
          const std::size_t j = w.index(e.a == node.number ? e.b : e.a);
          couple(e.g, j, t[j], false);
        }
      }
      t = test::solve(a, b);
      f = m.pipe;
      // Row k of the balance: a node with a capacitance keeps its value.
      std::fill(a.begin(), a.end(), 0.0);
      for (std::size_t k = 0; k < n; ++k) {
        const Wall::Node& node = w.nodes[k];
        if (node.C > 0.0) {
          a[k * n + k] = 1.0;
          b[k] = t[k];
          continue;
        }
        b[k] = node.Q;
        if (w.cooled_at(k))
          for (const double fp : m.last_sub_pipe) {
            a[k * n + k] += kPipeG;
            b[k] += kPipeG * fp;
          }
        for (const Wall::Edge& e : w.edges) {
          if (e.a != node.number && e.b != node.number) continue;
          a[k * n + k] += e.g;
          a[k * n + w.index(e.a == node.number ? e.b : e.a)] -= e.g;
        }
      }
      t = test::solve(a, b);
      for (std::size_t k = 0; k < n; ++k) worst = std::max(worst, std::abs(m.wall[k] - t[k]));
    }
    return worst;
  }

  std::vector<MacroStep> macros_;
  std::vector<double> sub_pipe_;  // the pipe at the latest sub-step's end
};

TEST_F(TiedWallsFltmts, MatchesTheSameMacroStepsSolvedExactly) {
  // Tied by 1E5 and the untied controls (ties of 1 W/K); the chain of 65
  // nodes is one group past the dense joint solve's size.
  for (const Wall& w : {board(1.0e5), pair(1.0e5), chain(1.0e5), cooled_pair(1.0e5), board(1.0), pair(1.0),
                        chain(1.0), chain(1.0e5, 65)}) {
    for (const double relxca : {1.0e-3, 1.0e-6}) {
      for (const double dtimei : {600.0, 60.0}) {
        SCOPED_TRACE(std::string(w.name) + " tie " + std::to_string(w.tie) + " RELXCA " +
                     std::to_string(relxca) + " DTIMEI " + std::to_string(dtimei));
        load_macro(w, relxca, dtimei);
        test::MessageRecorder rec;
        FLTMTS();
        ASSERT_FALSE(macros_.empty());
        EXPECT_LT(worst_against_same_macro_steps(w), relxca > 1.0e-4 ? 0.05 : 0.001);
        EXPECT_EQ(relxca_warnings(rec), 0);
      }
    }
  }
}

TEST_F(TiedWallsFltmts, SubStepBalancePassesEachCallVariables1AndCount) {
  // The untied pair with a load on massless node 20 that VARIABLES1 raises
  // with TIMEM, so that the interpolated sub-step leaves nodes 20 and 21
  // out of balance. They settle only by the stop test of their own
  // corrections, so each sub-step repeats FSTARH: every further pass
  // follows a VARIABLES1 of its own ("THERMAL"), and SUMTHL counts the
  // passes. Between two VARIABLES2 calls SUMTHL is then the "THERMAL" calls
  // (the macro-step's passes, FSTARH's further passes, the fluid passes)
  // plus FSTARH's first pass and the fluid set-up. At each VARIABLES2 both
  // nodes balance within the tolerance.
  const Wall w = pair(1.0);
  load(w, 1.0e-6, 600.0);
  cc::TIMEND() = 1200.0;
  blocks_.on_variables1 = [this] { store().QINT(thermal(20)) = 0.01 * cc::TIMEM(); };
  std::vector<int> sumthl;
  std::vector<double> imbalance;
  blocks_.on_variables2 = [&] {
    const ModelStore& s = store();
    sumthl.push_back(cc::SUMTHL());
    const double t1 = s.TEMP(thermal(1)), t10 = s.TEMP(thermal(10)), t20 = s.TEMP(thermal(20)),
                 t21 = s.TEMP(thermal(21)), q20 = s.QINT(thermal(20));
    imbalance.push_back(
        std::max(std::abs(t10 - 2.0 * t20 + t21 + q20), std::abs(t20 - 1.5 * t21 + 0.5 * t1)));
  };
  test::MessageRecorder rec;
  FLTMTS();
  ASSERT_EQ(sumthl.size(), 8u);
  // The VARIABLES1 calls of each sub-step after the first: the sub-step's
  // own (blank), then FSTARH's further passes ("THERMAL") before the next
  // blank call.
  std::vector<std::vector<std::string>> sub_steps(1);
  for (const test::BlockCall& c : blocks_.calls()) {
    if (c.block == '2') sub_steps.emplace_back();
    if (c.block == '1') sub_steps.back().push_back(c.soltyp);
  }
  for (std::size_t k = 1; k < sumthl.size(); ++k) {
    SCOPED_TRACE(k);
    const std::vector<std::string>& calls = sub_steps[k];
    const long thermal = std::count(calls.begin(), calls.end(), "THERMAL");
    EXPECT_EQ(sumthl[k], thermal + 2);
    // Past the macro-step's own passes (at a macro-step's start), the
    // sub-step's blank call and FSTARH's further passes.
    std::size_t at =
        k % 4 == 0 ? static_cast<std::size_t>(std::find(calls.begin() + 1, calls.end(), "") - calls.begin())
                   : 0;
    ASSERT_LT(at, calls.size());
    EXPECT_EQ(calls[at], "");
    std::size_t further = 0;
    while (at + 1 + further < calls.size() && calls[at + 1 + further] == "THERMAL") ++further;
    EXPECT_GE(further, 2u) << "FSTARH repeated until its nodes settle";
    EXPECT_EQ(calls.at(at + 1 + further), "") << "SOLTYP blank again after the passes";
  }
  for (const double d : imbalance) EXPECT_LT(d, 1.0e-5);
  EXPECT_EQ(relxca_warnings(rec), 0);
}

TEST_F(TiedWallsFltmts, MacroStepsShortenToDtpmax) {
  // The untied board warms about 48 K in a macro-step of 600 s: with DTPMAX
  // 10 or 30 each macro-step is shortened until its change is within
  // DTPMAX, and the run follows FLTNTS under the same DTPMAX.
  const Wall w = board(1.0);
  std::vector<std::vector<double>> outputs;
  auto record_outputs = [&] {
    outputs.clear();
    blocks_.on_output = [&] {
      std::vector<double> t;
      for (const Wall::Node& n : w.nodes) t.push_back(store().TEMP(thermal(n.number)));
      outputs.push_back(t);
    };
  };
  for (const double dtpmax : {10.0, 30.0}) {
    SCOPED_TRACE("DTPMAX " + std::to_string(dtpmax));
    load(w, 1.0e-3, 600.0);
    cc::DTPMAX() = dtpmax;
    cc::DTMIN() = 1.0e-3;
    record_outputs();
    test::MessageRecorder rec;
    FLTNTS();
    const std::vector<std::vector<double>> iterated = outputs;

    load_macro(w, 1.0e-3, 600.0);
    cc::DTPMAX() = dtpmax;
    cc::DTMIN() = 1.0e-3;
    record_outputs();
    blocks_.clear();
    FLTMTS();
    EXPECT_TRUE(rec.messages().empty());
    EXPECT_EQ(cc::TIMEO(), 40000.0);
    EXPECT_LE(blocks_.of('2').size(), 400u);
    ASSERT_EQ(outputs.size(), iterated.size());
    double worst = 0.0;
    for (std::size_t k = 0; k < outputs.size(); ++k)
      for (std::size_t j = 0; j < w.nodes.size(); ++j)
        worst = std::max(worst, std::abs(outputs[k][j] - iterated[k][j]));
    EXPECT_LT(worst, 0.05);
    std::vector<double> start(w.nodes.size(), 20.0);
    double largest = 0.0;
    for (const MacroStep& m : macros_) {
      for (std::size_t j = 0; j < w.nodes.size(); ++j)
        largest = std::max(largest, std::abs(m.wall[j] - start[j]));
      start = m.wall;
    }
    EXPECT_LE(largest, dtpmax);
    EXPECT_GT(largest, 0.5 * dtpmax);
  }
}

}  // namespace
}  // namespace tnet
