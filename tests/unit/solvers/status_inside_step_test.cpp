// A node's status changed by model code in the first VARIABLES1 with TIMEM at
// 50 s or later: within SLCRNC's iterations of the step that ends at 50 s,
// at the start of SLFWBK's step from 50 s (its one call per step is at the
// step's middle). Pair: nodes 1 and 2 (C 100 J/K each, from 20 C, 10 W on
// node 1), boundary 99 at 0 C; GL 1-2 the tie (1 or 1E5), 2-99 1; steps of
// 10 s. A member made a boundary at 30 C must read 30 C exactly at every
// output after the change, whether or not it was tied into a group; the
// other, and both after a boundary is made a diffusion node again, must
// follow the same steps solved exactly: each step's balances (the
// trapezoid for a node whose time constant is above ARITH steps, backward
// Euler with its capacitance for one at or below) solved here directly,
// the start half formed with the network the step started with.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "model/status.hpp"
#include "solvers/solvers.hpp"
#include "support/param_names.hpp"
#include "support/stub_model.hpp"
#include "transient_fixture.hpp"

namespace tnet {
namespace {

constexpr double kDt = 10.0, kEnd = 100.0, kChange = 50.0, kHeld = 30.0, kCap = 100.0, kLoad = 10.0;

struct Row {
  std::string name;
  void (*solve)();
  double arith;
  bool inside;  // the change made within the step that ends at kChange (else at the start of the next)
  int member;   // 1 or 2
  bool to_boundary;
  double tie;
};
TNET_PRINT_CASE_AS(Row, name);

std::vector<Row> rows() {
  struct Solver {
    const char* name;
    void (*solve)();
    double arith;
    bool inside;
  };
  std::vector<Row> r;
  for (const Solver& s : {Solver{"SLCRNC_Arith0", SLCRNC, 0.0, true},
                          Solver{"SLCRNC_Arith05", SLCRNC, 0.5, true}, Solver{"SLFWBK", SLFWBK, 0.0, false}})
    for (const int member : {1, 2})
      for (const bool to_boundary : {true, false})
        for (const double tie : {1.0, 1.0e5})
          r.push_back({std::string(s.name) + "_Node" + std::to_string(member) +
                           (to_boundary ? "_ToB" : "_BackToD") + (tie == 1.0 ? "_Tie1" : "_Tie1E5"),
                       s.solve, s.arith, s.inside, member, to_boundary, tie});
  return r;
}

// The flows into nodes 1 and 2 at temperatures t (boundary at 0).
std::array<double, 2> flows(double tie, const std::array<double, 2>& t) {
  return {kLoad + tie * (t[1] - t[0]), tie * (t[0] - t[1]) - t[1]};
}

// The same steps solved exactly: the member is held at the end of the steps
// from the change on (to a boundary) or before it (back to a diffusion
// node).
std::vector<std::array<double, 2>> exact_steps(const Row& row) {
  const int h = row.member - 1;
  std::array<double, 2> t{20.0, 20.0};
  if (!row.to_boundary) t[static_cast<std::size_t>(h)] = kHeld;
  std::vector<std::array<double, 2>> out;
  // The change takes effect at the end of the step ending at kChange (inside)
  // or at the start of the step from kChange.
  const double switch_end = row.inside ? kChange : kChange + kDt;
  for (double t0 = 0.0; t0 < kEnd - 1e-9; t0 += kDt) {
    const double t1 = t0 + kDt;
    const bool held_end = row.to_boundary ? t1 >= switch_end - 1e-9 : t1 < switch_end - 1e-9;
    // Made a boundary at the step's start, the member starts the step held.
    if (row.to_boundary && !row.inside && std::abs(t0 - kChange) < 1e-9)
      t[static_cast<std::size_t>(h)] = kHeld;
    // Time constants at the step's start decide each node's method.
    const std::array<double, 2> g{row.tie, row.tie + 1.0};
    const std::array<double, 2> f0 = flows(row.tie, t);
    Eigen::Matrix2d a = Eigen::Matrix2d::Zero();
    Eigen::Vector2d b = Eigen::Vector2d::Zero();
    for (int i = 0; i < 2; ++i) {
      const std::size_t k = static_cast<std::size_t>(i);
      if (i == h && held_end) {
        a(i, i) = 1.0;
        b(i) = kHeld;
        continue;
      }
      const bool transient = kCap / g[k] > row.arith * kDt;
      const double w = transient ? 0.5 : 1.0;
      // C (T1 - T0) / dt = w F(T1) + (1 - w) F(T0), F linear: F_i = q_i + sum g (Tj - Ti).
      a(i, i) = kCap / kDt + w * g[k];
      a(i, 1 - i) = -w * row.tie;
      b(i) = kCap / kDt * t[k] + w * (i == 0 ? kLoad : 0.0) + (1.0 - w) * f0[k];
    }
    const Eigen::Vector2d x = a.fullPivLu().solve(b);
    t = {x(0), x(1)};
    out.push_back(t);
  }
  return out;
}

class StatusInsideStep : public test::TransientSteps, public ::testing::WithParamInterface<Row> {};

TEST_P(StatusInsideStep, HeldNodeExactOtherAsTheStepsSolvedExactly) {
  const Row& row = GetParam();
  test::Network n;
  n.nodes = {1, 2, 99};
  n.gl = {{1, 2, row.tie}, {2, 99, 1.0}};
  test::load_network(n);
  ModelStore& s = store();
  s.CAP(1) = s.CAP(2) = kCap;
  s.STATUS(3) = 'B';
  s.TEMP(1) = s.TEMP(2) = 20.0;
  s.TEMP(3) = 0.0;
  s.QINT(1) = kLoad;
  const std::string node = "N" + std::to_string(row.member);
  if (!row.to_boundary) {
    s.STATUS(row.member) = 'B';
    s.TEMP(row.member) = kHeld;
  }
  test::undefined_controls();
  cc::NLOOP() = 500;
  cc::RELXCA() = 1.0e-6;
  cc::ARITH() = row.arith;
  cc::DTIMEI() = kDt;
  cc::TIMEO() = 0.0;
  cc::TIMEND() = kEnd;
  cc::OUTINT() = kDt;
  bool changed = false;
  test::stub_model().variables1 = [&] {
    if (changed || cc::TIMEM() < kChange) return;
    changed = true;
    STATST(node, row.to_boundary ? "B" : "D");
    if (row.to_boundary) store().TEMP(row.member) = kHeld;
  };
  std::vector<std::array<double, 2>> out;
  test::stub_model().outputs = [&] {
    if (cc::TIMEN() > 0.0) out.push_back({store().TEMP(1), store().TEMP(2)});
  };
  row.solve();
  EXPECT_TRUE(changed);
  EXPECT_TRUE(boxes().empty()) << listing_.text();
  const std::vector<std::array<double, 2>> exact = exact_steps(row);
  ASSERT_EQ(out.size(), exact.size());
  const std::size_t h = static_cast<std::size_t>(row.member - 1);
  for (std::size_t k = 0; k < out.size(); ++k) {
    const double time = kDt * static_cast<double>(k + 1);
    SCOPED_TRACE(time);
    for (std::size_t i = 0; i < 2; ++i) {
      if (row.to_boundary && i == h && time >= kChange + (row.inside ? 0.0 : kDt)) {
        EXPECT_EQ(out[k][i], kHeld) << "node " << i + 1;
      } else {
        EXPECT_NEAR(out[k][i], exact[k][i], 0.05) << "node " << i + 1;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Solvers, StatusInsideStep, ::testing::ValuesIn(rows()), test::NameBy<&Row::name>{});

}  // namespace
}  // namespace tnet
