// A thermal switch next to a massless node, closed or opened by VARIABLES1
// during a run, against the network solved exactly. Board 1 (C 500 J/K, 40
// W), massless interface 2, baseplate 3 (C 20000 J/K), boundary 99 at 0 C,
// all from 20 C; GL 1-2 1 W/K, 2-3 0.5, 3-99 1. From 4000 s GL 1-2 is 1E5
// ("closing"; "opening" goes from 1E5 to 1). With the interface eliminated
// the board and the baseplate are a linear system of two nodes joined by
// g12 g23 / (g12 + g23), solved here by its eigenvectors; every output after
// the switch must lie within the bound of the row, with no message box.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "reference_networks.hpp"
#include "solvers/solvers.hpp"
#include "support/param_names.hpp"
#include "support/stub_model.hpp"
#include "transient_fixture.hpp"

namespace tnet {
namespace {

constexpr double kSwitch = 4000.0;

struct Pair {
  double board, base;
};

// The board and baseplate after t seconds from `from`, joined by g.
Pair exact_pair(Pair from, double g, double t) {
  Eigen::Matrix2d a;
  a << -g / 500.0, g / 500.0, g / 20000.0, -(g + 1.0) / 20000.0;
  const Eigen::Vector2d b(40.0 / 500.0, 0.0);
  const Eigen::Vector2d steady = -a.fullPivLu().solve(b);
  const Eigen::EigenSolver<Eigen::Matrix2d> es(a);
  const Eigen::Matrix2d v = es.eigenvectors().real();
  const Eigen::Vector2d lambda = es.eigenvalues().real();
  const Eigen::Vector2d c = v.fullPivLu().solve(Eigen::Vector2d(from.board, from.base) - steady);
  const Eigen::Vector2d x =
      steady + v * Eigen::Vector2d(c(0) * std::exp(lambda(0) * t), c(1) * std::exp(lambda(1) * t));
  return {x(0), x(1)};
}

// The board and baseplate after t seconds from `from` with GL 1-2 = g12.
Pair exact_segment(Pair from, double g12, double t) { return exact_pair(from, g12 * 0.5 / (g12 + 0.5), t); }

// The exact answer at time t, the switch at kSwitch.
Pair exact(double before, double after, double t) {
  const Pair start{20.0, 20.0};
  if (t <= kSwitch) return exact_segment(start, before, t);
  return exact_segment(exact_segment(start, before, kSwitch), after, t - kSwitch);
}

// The switch board loaded with GL 1-2 = g12, every node at its start
// temperature, the control constants undefined.
void load_board(double g12) {
  test::Network n;
  n.nodes = {1, 2, 3, 99};
  n.gl = {{1, 2, g12}, {2, 3, 0.5}, {3, 99, 1.0}};
  test::load_network(n);
  ModelStore& s = store();
  s.CAP(1) = 500.0;
  s.CAP(3) = 20000.0;
  s.STATUS(4) = 'B';
  for (int i = 1; i <= 3; ++i) s.TEMP(i) = 20.0;
  s.TEMP(4) = 0.0;
  s.QINT(1) = 40.0;
  test::undefined_controls();
}

struct Output {
  double time, board, base;
};

enum class At { StepStart, Iterations };

struct Row {
  std::string name;
  void (*solve)();
  double arith, dt, end, outint;
  bool closing;
  double bound;
  At at = At::StepStart;
  // The output at the end of the step the switch was made in, read with the
  // switch made for the whole step (At::Iterations).
  double switch_step_bound = 0.0;
};
TNET_PRINT_CASE_AS(Row, name);

std::vector<Row> rows() {
  std::vector<Row> r;
  for (const bool closing : {true, false}) {
    const std::string way = closing ? "Closing" : "Opening";
    for (const double dt : {600.0, 60.0}) {
      const std::string at = dt == 600.0 ? "600" : "60";
      const bool coarse = dt == 600.0;
      r.push_back(
          {"SLCRNC_Arith0_" + way + at, SLCRNC, 0.0, dt, 40000.0, 2000.0, closing, coarse ? 0.5 : 0.05});
      r.push_back({"SLFWBK_" + way + at, SLFWBK, 0.0, dt, 40000.0, 2000.0, closing, coarse ? 0.5 : 0.05});
      // Backward Euler on the tied board.
      const double half = closing ? (coarse ? 2.5 : 0.3) : (coarse ? 1.0 : 0.15);
      r.push_back({"SLCRNC_Arith05_" + way + at, SLCRNC, 0.5, dt, 40000.0, 2000.0, closing, half});
      // The Gear solver starts its history again at the switch, which takes
      // effect at the end of a step grown to over 700 s by 4000 s: 8.4 K
      // closing at DTIMEI 600, most of it the switch's delay.
      r.push_back({"SLGEAR_" + way + at, SLGEAR, 0.0, dt, 40000.0, 2000.0, closing, 10.0});
    }
    r.push_back({"SLFRWD_" + way, SLFRWD, 0.0, 600.0, 4400.0, 20.0, closing, 0.5});
    // SLMODE with the interface eliminated from its rows forms its modes
    // again at the switch: the network's own answer.
    r.push_back({"SLMODE_" + way, SLMODE, 0.0, 600.0, 4400.0, 20.0, closing, 1.0e-6});
  }
  // The switch made by the first VARIABLES1 with TIMEM at 4000 s or later:
  // within SLCRNC's iterations of the step that ends at 4000 s.
  for (const double dt : {600.0, 60.0}) {
    const std::string at = dt == 600.0 ? "600" : "60";
    r.push_back({"SLCRNC_InIterations_Closing" + at, SLCRNC, 0.0, dt, 40000.0, 2000.0, true,
                 dt == 600.0 ? 1.5 : 0.15, At::Iterations, dt == 600.0 ? 6.5 : 0.8});
  }
  return r;
}

// A run of the board from 0 s to `end` with GL 1-2 = before, made `after` by
// the first VARIABLES1 that sees the time (TIMEO at the step start, or
// TIMEM within the iterations) at kSwitch or later; the outputs of the board
// and the baseplate.
std::vector<Output> run_board(void (*solve)(), double arith, double dt, double end, double outint,
                              double before, double after, At at) {
  test::reset_all();
  load_board(before);
  cc::STEFAN() = 5.670374419e-8;
  cc::NLOOP() = 500;
  cc::RELXCA() = 1.0e-3;
  cc::ARITH() = arith;
  cc::DTIMEI() = dt;
  cc::TIMEO() = 0.0;
  cc::TIMEND() = end;
  cc::OUTINT() = outint;
  // Model code as a user writes it: GL 1-2 set at every call.
  test::stub_model().variables1 = [=] {
    const double t = at == At::StepStart ? cc::TIMEO() : cc::TIMEM();
    store().GLIN(1) = t >= kSwitch ? after : before;
  };
  std::vector<Output> out;
  test::stub_model().outputs = [&] { out.push_back({cc::TIMEN(), store().TEMP(1), store().TEMP(3)}); };
  solve();
  return out;
}

class SwitchBoard : public test::TransientSteps, public ::testing::WithParamInterface<Row> {
 protected:
  // The run of the row, the switch made when `switched` (else the network
  // before it throughout); the outputs of the board and the baseplate.
  std::vector<Output> run(bool switched) {
    const Row& row = GetParam();
    const double before = row.closing ? 1.0 : 1.0e5, after = row.closing ? 1.0e5 : 1.0;
    return run_board(row.solve, row.arith, row.dt, row.end, row.outint, before, switched ? after : before,
                     row.at);
  }
};

TEST_P(SwitchBoard, EveryOutputAfterTheSwitchNearTheExactAnswer) {
  const Row& row = GetParam();
  const double before = row.closing ? 1.0 : 1.0e5, after = row.closing ? 1.0e5 : 1.0;
  if (row.closing) {
    // The reference itself, against the figures of the network solved by hand.
    EXPECT_NEAR(exact(before, after, 4000.0).board, 132.05, 0.01);
    EXPECT_NEAR(exact(before, after, 6000.0).board, 106.81, 0.01);
  }
  const std::vector<Output> plain = run(false);
  const std::vector<Output> out = run(true);
  EXPECT_TRUE(boxes().empty()) << listing_.text();
  ASSERT_EQ(out.size(), plain.size());
  int after_switch = 0;
  double worst = 0.0;
  for (std::size_t k = 0; k < out.size(); ++k) {
    const Output& o = out[k];
    SCOPED_TRACE(o.time);
    const bool before_switch = row.at == At::StepStart ? o.time <= kSwitch : o.time < kSwitch;
    if (before_switch) {
      // Before the switch: the run without it, bit for bit.
      EXPECT_EQ(o.board, plain[k].board);
      EXPECT_EQ(o.base, plain[k].base);
      continue;
    }
    if (o.time <= kSwitch) {
      // The step the switch was made in.
      const double off = o.board - exact(before, after, o.time).board;
      EXPECT_NEAR(off, 0.0, row.switch_step_bound);
      std::printf("%s the step of the switch %.4g K\n", row.name.c_str(), off);
      continue;
    }
    ++after_switch;
    const Pair e = exact(before, after, o.time);
    worst = std::max({worst, std::abs(o.board - e.board), std::abs(o.base - e.base)});
    EXPECT_NEAR(o.board, e.board, row.bound);
    EXPECT_NEAR(o.base, e.base, row.bound);
  }
  EXPECT_GT(after_switch, 0);
  RecordProperty("worst", std::to_string(worst));
  std::printf("%s worst %.4g K\n", row.name.c_str(), worst);
}

// The board tied by 1E5 to its interface, which model code holds at 80 C
// from 4000 s (TIMEND 6000 s, OUTINT 2000 s): the network takes the board to
// 80 C (80.0004 with its 40 W) at once. The trapezoid (SLCRNC with ARITH 0,
// SLFWBK) carries the board's 19.8 K above 80 C at the hold into every later
// step, its sign flipped at each, at any DTIMEI far above the tie's C / G (5
// ms), and never lets it grow; with ARITH > 0 the tied board takes backward
// Euler steps and is at 80 C from the first.
struct HeldRow {
  std::string name;
  void (*solve)();
  double arith, dt;
  bool rings;
};
TNET_PRINT_CASE_AS(HeldRow, name);

class HeldInterface : public test::TransientSteps, public ::testing::WithParamInterface<HeldRow> {};

TEST_P(HeldInterface, TrapezoidRingsWithoutGrowingArithSettles) {
  const HeldRow& row = GetParam();
  load_board(1.0e5);
  cc::STEFAN() = 5.670374419e-8;
  cc::NLOOP() = 500;
  cc::RELXCA() = 1.0e-3;
  cc::ARITH() = row.arith;
  cc::DTIMEI() = row.dt;
  cc::TIMEO() = 0.0;
  cc::TIMEND() = 6000.0;
  cc::OUTINT() = 2000.0;
  test::stub_model().variables1 = [] {
    if (cc::TIMEO() < kSwitch) return;
    store().STATUS(2) = 'B';
    store().TEMP(2) = 80.0;
  };
  std::vector<Output> held;
  test::stub_model().variables2 = [&] {
    if (cc::TIMEN() > kSwitch) held.push_back({cc::TIMEN(), store().TEMP(1), store().TEMP(3)});
  };
  row.solve();
  EXPECT_TRUE(boxes().empty()) << listing_.text();
  ASSERT_GE(held.size(), 3u);
  const double steady = 80.0 + 40.0 / 1.0e5;
  for (std::size_t k = 0; k < held.size(); ++k) {
    SCOPED_TRACE(held[k].time);
    const double off = held[k].board - steady;
    if (!row.rings) {
      EXPECT_NEAR(off, 0.0, 0.01);
      continue;
    }
    EXPECT_LT(std::abs(off), 19.82);
    EXPECT_GT(std::abs(off), 19.0);
    if (k > 0) {
      EXPECT_LT(off * (held[k - 1].board - steady), 0.0);
    }
  }
  std::printf("%s after the hold: %.2f, %.2f C\n", row.name.c_str(), held[0].board, held[1].board);
}

// SLGRDJ against SLGEAR on the same board: tied by 1E5 throughout (TIMEND
// 40000 s, OUTINT 4000 s), or with the switch closing or opening at 4000 s.
// Stepped node by node, SLGRDJ's corrector left the tied board and
// interface where they were: 96.6 K off at DTIMEI 600, and no convergence
// within NLOOP at 60.
struct GrdjRow {
  std::string name;
  double dt, before, after, outint, bound;
};
TNET_PRINT_CASE_AS(GrdjRow, name);

std::vector<GrdjRow> grdj_rows() {
  std::vector<GrdjRow> r;
  for (const double dt : {600.0, 60.0}) {
    const std::string at = dt == 600.0 ? "600" : "60";
    r.push_back({"Tied" + at, dt, 1.0e5, 1.0e5, 4000.0, 0.5});
    r.push_back({"Closing" + at, dt, 1.0, 1.0e5, 2000.0, 1.0});
    r.push_back({"Opening" + at, dt, 1.0e5, 1.0, 2000.0, 1.0});
  }
  return r;
}

class GrdjBoard : public test::TransientSteps, public ::testing::WithParamInterface<GrdjRow> {};

TEST_P(GrdjBoard, EveryOutputNearSlgear) {
  const GrdjRow& row = GetParam();
  const std::vector<Output> gear =
      run_board(SLGEAR, 0.0, row.dt, 40000.0, row.outint, row.before, row.after, At::StepStart);
  ASSERT_TRUE(boxes().empty()) << listing_.text();
  const std::vector<Output> grdj =
      run_board(SLGRDJ, 0.0, row.dt, 40000.0, row.outint, row.before, row.after, At::StepStart);
  EXPECT_TRUE(boxes().empty()) << listing_.text();
  ASSERT_EQ(grdj.size(), gear.size());
  double worst = 0.0;
  for (std::size_t k = 0; k < grdj.size(); ++k) {
    SCOPED_TRACE(grdj[k].time);
    EXPECT_EQ(grdj[k].time, gear[k].time);
    worst = std::max({worst, std::abs(grdj[k].board - gear[k].board), std::abs(grdj[k].base - gear[k].base)});
    EXPECT_NEAR(grdj[k].board, gear[k].board, row.bound);
    EXPECT_NEAR(grdj[k].base, gear[k].base, row.bound);
  }
  std::printf("SLGRDJ %s worst %.4g K from SLGEAR\n", row.name.c_str(), worst);
}

// The switch made between two calls (EXECUTION, say, after a call to
// 4000 s): the second call's first step sees the network that differs from
// the one the first call ended with, and gives the answers of the one run
// whose VARIABLES1 switches at 4000 s, bit for bit.
class SwitchBetweenCalls : public test::RuntimeTest {};

TEST_F(SwitchBetweenCalls, FirstStepOfTheNextCallAsInOneRun) {
  for (void (*solve)() : {SLCRNC, SLFWBK}) {
    std::vector<Output> runs[2];
    for (const bool split : {false, true}) {
      test::reset_all();
      load_board(1.0);
      cc::NLOOP() = 500;
      cc::RELXCA() = 1.0e-3;
      cc::DTIMEI() = 600.0;
      cc::TIMEO() = 0.0;
      cc::OUTINT() = 2000.0;
      std::vector<Output>& out = runs[split ? 1 : 0];
      test::stub_model().outputs = [&] {
        if (cc::TIMEN() > kSwitch) out.push_back({cc::TIMEN(), store().TEMP(1), store().TEMP(3)});
      };
      if (split) {
        cc::TIMEND() = kSwitch;
        solve();
        store().GLIN(1) = 1.0e5;
        cc::TIMEND() = 40000.0;
        solve();
      } else {
        test::stub_model().variables1 = [] {
          if (cc::TIMEO() >= kSwitch) store().GLIN(1) = 1.0e5;
        };
        cc::TIMEND() = 40000.0;
        solve();
      }
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    ASSERT_FALSE(runs[0].empty());
    for (std::size_t k = 0; k < runs[0].size(); ++k) {
      EXPECT_EQ(runs[0][k].board, runs[1][k].board) << runs[0][k].time;
      EXPECT_EQ(runs[0][k].base, runs[1][k].base) << runs[0][k].time;
    }
    EXPECT_NEAR(runs[0].front().board, exact(1.0, 1.0e5, runs[0].front().time).board, 0.5);
  }
}

// SLMODE on the board with its interface eliminated from the modal rows.
class ModalBoard : public test::TransientSteps {
 protected:
  // The board tied by 1E5 throughout, TIMEND `end`, OUTINT `outint`; model
  // code in `variables1`.
  std::vector<Output> run_tied(double end, double outint, std::function<void()> variables1 = {}) {
    load_board(1.0e5);
    cc::STEFAN() = 5.670374419e-8;
    cc::NLOOP() = 500;
    cc::RELXCA() = 1.0e-3;
    cc::DTIMEI() = 600.0;
    cc::TIMEO() = 0.0;
    cc::TIMEND() = end;
    cc::OUTINT() = outint;
    if (variables1) test::stub_model().variables1 = std::move(variables1);
    std::vector<Output> out;
    test::stub_model().outputs = [&] { out.push_back({cc::TIMEN(), store().TEMP(1), store().TEMP(3)}); };
    SLMODE();
    return out;
  }
};

// The board moves at its own rate: every output within 0.1 K of the network
// solved exactly, with steps from the reduced rows (0.95 x 500 / 0.5 s), far
// from the step guard.
TEST_F(ModalBoard, TiedBoardAtTheExactAnswer) {
  const std::vector<Output> out = run_tied(12000.0, 20.0);
  EXPECT_TRUE(boxes().empty()) << listing_.text();
  ASSERT_EQ(out.size(), 601u);
  double worst = 0.0;
  for (const Output& o : out) {
    SCOPED_TRACE(o.time);
    const Pair e = exact_segment({20.0, 20.0}, 1.0e5, o.time);
    worst = std::max({worst, std::abs(o.board - e.board), std::abs(o.base - e.base)});
    EXPECT_NEAR(o.board, e.board, 0.1);
    EXPECT_NEAR(o.base, e.base, 0.1);
  }
  std::printf("SLMODE tied board worst %.4g K\n", worst);
}

// The baseplate made a boundary at 0 C by VARIABLES1 from 4000 s and a
// diffusion node again from 8000 s: the modes are formed again at each
// change; it reads 0 C while held, and the board follows the network solved
// exactly throughout.
TEST_F(ModalBoard, BaseplateHeldByModelCode) {
  const std::vector<Output> out = run_tied(12000.0, 100.0, [] {
    ModelStore& s = store();
    const bool held = cc::TIMEO() >= 4000.0 && cc::TIMEO() < 8000.0;
    if (held && s.STATUS(3) != 'B') {
      s.STATUS(3) = 'B';
      s.TEMP(3) = 0.0;
    } else if (!held && s.STATUS(3) == 'B') {
      s.STATUS(3) = 'D';
    }
  });
  EXPECT_TRUE(boxes().empty()) << listing_.text();
  ASSERT_EQ(out.size(), 121u);
  const double g = 1.0e5 * 0.5 / (1.0e5 + 0.5);
  const Pair at_hold = exact_segment({20.0, 20.0}, 1.0e5, 4000.0);
  // The board alone against the held baseplate: 40 / g + (T - 40 / g) exp(-g t / 500).
  auto held_board = [&](double t) {
    return 40.0 / g + (at_hold.board - 40.0 / g) * std::exp(-g * t / 500.0);
  };
  const Pair at_release{held_board(4000.0), 0.0};
  double worst = 0.0;
  for (const Output& o : out) {
    SCOPED_TRACE(o.time);
    if (o.time > 4000.0 && o.time <= 8000.0) {
      EXPECT_EQ(o.base, 0.0);
      EXPECT_NEAR(o.board, held_board(o.time - 4000.0), 0.5);
      continue;
    }
    const Pair e = o.time <= 4000.0 ? exact_segment({20.0, 20.0}, 1.0e5, o.time)
                                    : exact_pair(at_release, g, o.time - 8000.0);
    if (o.time > 8000.0) worst = std::max({worst, std::abs(o.board - e.board), std::abs(o.base - e.base)});
    EXPECT_NEAR(o.board, e.board, 0.5);
    EXPECT_NEAR(o.base, e.base, 0.5);
  }
  std::printf("SLMODE held baseplate worst after the release %.4g K\n", worst);
}

// A bolted joint as two massless nodes tied by 1E5: board 1 (500 J/K, 40 W)
// - GL 1 - lug 2 - GL 1E5 - pad 3 - GL 0.5 - baseplate 4 (20000 J/K) - GL 1
// - boundary 0 C, from 20 C (DTIMEI 60, OUTINT 1000): the joint balanced as
// a group, the board and baseplate within 0.5 K of the network solved
// exactly to 4000 s.
TEST_F(ModalBoard, BoltedJointAtTheExactAnswer) {
  test::reference::bolted_joint();
  cc::STEFAN() = 5.670374419e-8;
  struct Joint {
    double time, board, lug, pad, base;
  };
  std::vector<Joint> out;
  test::stub_model().outputs = [&] {
    const ModelStore& m = store();
    out.push_back({cc::TIMEN(), m.TEMP(1), m.TEMP(2), m.TEMP(3), m.TEMP(4)});
  };
  SLMODE();
  EXPECT_TRUE(boxes().empty()) << listing_.text();
  ASSERT_EQ(out.size(), 5u);
  const double g = 1.0 / (1.0 + 1.0e-5 + 2.0);
  for (const Joint& o : out) {
    SCOPED_TRACE(o.time);
    const Pair e = exact_pair({20.0, 20.0}, g, o.time);
    EXPECT_NEAR(o.board, e.board, 0.5);
    EXPECT_NEAR(o.base, e.base, 0.5);
    // The joint at its balance with the board and baseplate reached.
    const double lug = (o.board + 1.0e5 * o.pad) / (1.0 + 1.0e5);
    const double pad = (1.0e5 * o.lug + 0.5 * o.base) / (1.0e5 + 0.5);
    EXPECT_NEAR(o.lug, lug, 0.01);
    EXPECT_NEAR(o.pad, pad, 0.01);
  }
  EXPECT_NEAR(exact_pair({20.0, 20.0}, g, 4000.0).board, 132.05, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Solvers, SwitchBoard, ::testing::ValuesIn(rows()), test::NameBy<&Row::name>{});
INSTANTIATE_TEST_SUITE_P(Solvers, HeldInterface,
                         ::testing::Values(HeldRow{"SLCRNC_Arith0_600", SLCRNC, 0.0, 600.0, true},
                                           HeldRow{"SLFWBK_600", SLFWBK, 0.0, 600.0, true},
                                           HeldRow{"SLCRNC_Arith0_60", SLCRNC, 0.0, 60.0, true},
                                           HeldRow{"SLFWBK_60", SLFWBK, 0.0, 60.0, true},
                                           HeldRow{"SLCRNC_Arith05_600", SLCRNC, 0.5, 600.0, false},
                                           HeldRow{"SLCRNC_Arith05_60", SLCRNC, 0.5, 60.0, false}),
                         test::NameBy<&HeldRow::name>{});
INSTANTIATE_TEST_SUITE_P(Gear, GrdjBoard, ::testing::ValuesIn(grdj_rows()), test::NameBy<&GrdjRow::name>{});

}  // namespace
}  // namespace tnet
