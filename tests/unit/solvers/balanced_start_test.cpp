// A solver call that starts with a massless node out of balance. The switch
// board: board 1 (C 500 J/K, 40 W), massless interface 2, baseplate 3 (C
// 20000 J/K), boundary 99 at 0 C; GL 1-2 1E5 (the switch closed), 2-3 0.5,
// 3-99 1. The call starts with the interface off its balance on the closed
// switch: (a) the file holds the switch closed with the board at 60 C and
// every other node at 20 C; (b) SOLVFM solves the open switch (GL 1-2 1),
// and EXECUTION closes it before the transient; (c) the file holds the open
// network's steady state and a thermostat in VARIABLES1 closes the switch
// at the call's first VARIABLES1 (and keeps it closed). Every output, the
// call's start included, must lie within 0.01 K of the same run whose
// interface starts balanced, with no message box; the trapezoid solvers
// also near the network solved exactly (the interface eliminated).
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "solvers/solvers.hpp"
#include "support/param_names.hpp"
#include "support/stub_model.hpp"
#include "transient_fixture.hpp"

namespace tnet {
namespace {

constexpr double kClosed = 1.0e5;

// The board and baseplate after t seconds from (board, base) with the
// switch closed, the interface eliminated: two nodes joined by g12 g23 /
// (g12 + g23), solved by the matrix exponential.
Eigen::Vector2d exact(const Eigen::Vector2d& from, double t) {
  const double g = kClosed * 0.5 / (kClosed + 0.5);
  Eigen::Matrix3d a = Eigen::Matrix3d::Zero();
  a.topLeftCorner<2, 2>() << -g / 500.0, g / 500.0, g / 20000.0, -(g + 1.0) / 20000.0;
  a(0, 2) = 40.0 / 500.0;
  const Eigen::Vector3d x(from(0), from(1), 1.0);
  // exp(a t) by scaling and squaring of its Taylor series.
  const int squarings =
      std::max(0, static_cast<int>(std::ceil(std::log2(a.cwiseAbs().rowwise().sum().maxCoeff() * t))) + 4);
  const Eigen::Matrix3d m = a * (t / std::pow(2.0, squarings));
  Eigen::Matrix3d e = Eigen::Matrix3d::Identity(), term = Eigen::Matrix3d::Identity();
  for (int k = 1; k <= 20; ++k) {
    term = term * m / k;
    e += term;
  }
  for (int k = 0; k < squarings; ++k) e = e * e;
  const Eigen::Vector3d y = e * x;
  return {y(0), y(1)};
}

// The interface in balance between board and baseplate.
double balanced(double board, double g12, double base) { return (g12 * board + 0.5 * base) / (g12 + 0.5); }

enum class Start { File, Steady, Thermostat };

struct Row {
  std::string name;
  void (*solve)();
  double arith, dt;
  Start start;
  bool exact;  // compared with the network solved exactly
};
TNET_PRINT_CASE_AS(Row, name);

std::vector<Row> rows() {
  struct Solver {
    const char* name;
    void (*solve)();
    double arith;
    bool exact, explicit_steps;
  };
  const Solver solvers[] = {
      {"SLCRNC_Arith0", SLCRNC, 0.0, true, false}, {"SLCRNC_Arith05", SLCRNC, 0.5, false, false},
      {"SLFWBK", SLFWBK, 0.0, true, false},        {"SLGEAR", SLGEAR, 0.0, false, false},
      {"SLGRDJ", SLGRDJ, 0.0, false, false},       {"SLFRWD", SLFRWD, 0.0, false, true},
      {"SLMODE", SLMODE, 0.0, false, true}};
  const std::pair<Start, const char*> starts[] = {
      {Start::File, "File"}, {Start::Steady, "Steady"}, {Start::Thermostat, "Thermostat"}};
  std::vector<Row> r;
  for (const Solver& s : solvers)
    for (const auto& [start, start_name] : starts)
      for (const double dt : {600.0, 60.0}) {
        // The explicit solvers' step is their stability limit.
        if (s.explicit_steps && dt == 60.0) continue;
        r.push_back({std::string(s.name) + "_" + start_name + (dt == 600.0 ? "600" : "60"), s.solve, s.arith,
                     dt, start, s.exact});
      }
  return r;
}

struct Output {
  double time, board, interface, base;
};

class BalancedStart : public test::TransientSteps, public ::testing::WithParamInterface<Row> {
 protected:
  // The run of the row to `end` (outputs every `outint`), its interface
  // given its balance before the call when `balanced_interface`.
  std::vector<Output> run(double end, double outint, bool balanced_interface) {
    const Row& row = GetParam();
    test::reset_all();
    test::Network n;
    n.nodes = {1, 2, 3, 99};
    const bool closed_in_file = row.start == Start::File;
    n.gl = {{1, 2, closed_in_file ? kClosed : 1.0}, {2, 3, 0.5}, {3, 99, 1.0}};
    test::load_network(n);
    ModelStore& s = store();
    s.CAP(1) = 500.0;
    s.CAP(3) = 20000.0;
    s.STATUS(4) = 'B';
    s.QINT(1) = 40.0;
    if (closed_in_file) {
      s.TEMP(1) = 60.0;
      s.TEMP(2) = s.TEMP(3) = 20.0;
    } else {
      // The open network's steady state (given, or solved by SOLVFM).
      s.TEMP(1) = 160.0;
      s.TEMP(2) = 120.0;
      s.TEMP(3) = 40.0;
    }
    s.TEMP(4) = 0.0;
    test::undefined_controls();
    cc::STEFAN() = 5.670374419e-8;
    cc::NLOOP() = 500;
    cc::RELXCA() = 1.0e-3;
    cc::ARITH() = row.arith;
    cc::DTIMEI() = row.dt;
    cc::TIMEO() = 0.0;
    cc::TIMEND() = end;
    cc::OUTINT() = outint;
    if (row.start == Start::Steady) {
      cc::INBALA() = 1.0e-3;
      cc::INBALR() = 1.0e-6;
      SOLVFM();
      EXPECT_NEAR(s.TEMP(1), 160.0, 0.01);
      s.GLIN(1) = kClosed;  // as EXECUTION sets it
    }
    if (row.start == Start::Thermostat) {
      // Closes above 150 C and stays closed.
      test::stub_model().variables1 = [] {
        ModelStore& st = store();
        if (st.TEMP(1) > 150.0) st.GLIN(1) = kClosed;
      };
      if (balanced_interface) s.GLIN(1) = kClosed;
    }
    if (balanced_interface) s.TEMP(2) = balanced(s.TEMP(1), kClosed, s.TEMP(3));
    std::vector<Output> out;
    test::stub_model().outputs = [&] {
      const ModelStore& st = store();
      out.push_back({cc::TIMEN(), st.TEMP(1), st.TEMP(2), st.TEMP(3)});
    };
    row.solve();
    return out;
  }
};

TEST_P(BalancedStart, EveryOutputAsFromABalancedInterface) {
  const Row& row = GetParam();
  const bool explicit_steps = row.solve == SLFRWD || row.solve == SLMODE;
  // The explicit solvers step at the tied board's limit, 4.75 ms.
  const double end = explicit_steps ? 1200.0 : 8000.0, outint = explicit_steps ? 600.0 : 2000.0;
  const std::vector<Output> reference = run(end, outint, true);
  const std::vector<Output> out = run(end, outint, false);
  EXPECT_TRUE(boxes().empty()) << listing_.text();
  ASSERT_EQ(out.size(), reference.size());
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(out.front().time, 0.0);
  EXPECT_EQ(out.back().time, end);
  const Eigen::Vector2d start(reference.front().board, reference.front().base);
  double worst = 0.0, worst_exact = 0.0;
  for (std::size_t k = 0; k < out.size(); ++k) {
    const Output& o = out[k];
    const Output& r = reference[k];
    SCOPED_TRACE(o.time);
    EXPECT_EQ(o.time, r.time);
    EXPECT_NEAR(o.board, r.board, 0.01);
    EXPECT_NEAR(o.interface, r.interface, 0.01);
    EXPECT_NEAR(o.base, r.base, 0.01);
    worst = std::max(
        {worst, std::abs(o.board - r.board), std::abs(o.interface - r.interface), std::abs(o.base - r.base)});
    if (!row.exact) continue;
    const Eigen::Vector2d e = exact(start, o.time);
    const double bound = row.dt == 600.0 ? 0.6 : 0.05;
    EXPECT_NEAR(o.board, e(0), bound);
    EXPECT_NEAR(o.base, e(1), bound);
    worst_exact = std::max({worst_exact, std::abs(o.board - e(0)), std::abs(o.base - e(1))});
  }
  std::printf("%s: %.3g K from the balanced start, %.3g K from the exact network\n", row.name.c_str(), worst,
              worst_exact);
}

INSTANTIATE_TEST_SUITE_P(Solvers, BalancedStart, ::testing::ValuesIn(rows()), test::NameBy<&Row::name>{});

TEST(BalancedStartReference, ExactNetworkMatchesTheFiguresByHand) {
  // The closed board from 60 / 20 C: 78.07 C at 600 s.
  EXPECT_NEAR(exact({60.0, 20.0}, 600.0)(0), 78.07, 0.01);
  // From the open network's steady state: 125.97 C at 2000 s.
  EXPECT_NEAR(exact({160.0, 40.0}, 2000.0)(0), 125.97, 0.01);
}

}  // namespace
}  // namespace tnet
