// SLMODE with a capacitance that model code changes during the run, against
// a reference computed here: the same equations, C(T, t) dT/dt = flow with
// the massless interface balanced in closed form, integrated by classical
// Runge-Kutta on 0.25-s steps (no solver code of ours).
// Plain board: board 1 (C 500 J/K, 40 W), GL 1-3 1, baseplate 3 (C 20000
// J/K), GL 3-99 1 to boundary 99 at 0 C. Switch board: the same with a
// massless interface 2 between them (GL 1-2 1, 2-3 0.5). From 20 C, TABS
// 273.15, NLOOP 500, RELXCA 1E-3, DTIMEI 60, to 12000 s. VARIABLES1 sets the
// board's capacitance:
// - to 10, 2 and 1.5 times its own from 2000 s (a kind-5 event time): every
//   output within 0.1 K of the reference (a capacitance that grows past
//   twice the modes' made the lagged load diverge);
// - following the board's temperature, a ramp 500 -> 2000 J/K over 20-120 C
//   and a phase band (5000 J/K over 40-45 C, linear over 39-40 and 45-46 C),
//   at OUTINT 500 and 2000: at the default steps every output within the
//   reference's own range over the run widened by 5 K (no divergence, no
//   ring); with DTPMAX 1 K within 1 K of the reference at every output; with
//   DTPMAX 0.25 K no worse than with 1 K.
// And the plain board's GL 1-3 following the board's temperature (1 W/K at
// 20 C to 0.1 W/K at 60 C) at DTMAX undefined, 125 and 31.25 s.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "solvers/solvers.hpp"
#include "support/param_names.hpp"
#include "support/stub_model.hpp"
#include "transient_fixture.hpp"

namespace tnet {
namespace {

constexpr double kEnd = 12000.0;
constexpr double kLoad = 40.0;
constexpr double kBoard = 500.0, kBase = 20000.0;

enum class Law { kStep, kRamp, kBand, kConductance };

// The board's capacitance at temperature t (C) in a step that starts at
// `from` (s).
double board_capacitance(Law law, double factor, double t, double from) {
  switch (law) {
    case Law::kStep:
      return from >= 2000.0 ? factor * kBoard : kBoard;
    case Law::kRamp:
      return kBoard + 1500.0 * std::clamp((t - 20.0) / 100.0, 0.0, 1.0);
    case Law::kConductance:
      return kBoard;
    case Law::kBand: {
      const double up = std::clamp(t - 39.0, 0.0, 1.0), down = std::clamp(46.0 - t, 0.0, 1.0);
      return kBoard + (5000.0 - kBoard) * std::min(up, down);
    }
  }
  return kBoard;
}

// The board's conductance to the baseplate (GL 1-3 of the plain board) at
// the board's temperature t (C): 1 W/K up to 20 C, 0.1 W/K from 60 C, linear
// between (the conductance law).
double board_conductance(Law law, double t) {
  if (law != Law::kConductance) return 1.0;
  return 1.0 - 0.9 * std::clamp((t - 20.0) / 40.0, 0.0, 1.0);
}

struct Row {
  std::string name;
  bool interface;  // the switch board
  Law law;
  double factor;  // the step's
  double outint;
};
TNET_PRINT_CASE_AS(Row, name);

// The board and the baseplate (and the interface, balanced) at time t.
struct State {
  double board, base;
};
double interface_of(const State& x) { return (1.0 * x.board + 0.5 * x.base) / 1.5; }

// Node temperatures in the solver's internal order, the boundary left out.
std::vector<double> nodes_of(const Row& row, const State& x) {
  if (row.interface) return {x.board, interface_of(x), x.base};
  return {x.board, x.base};
}

struct Reference {
  std::vector<std::vector<double>> outputs;  // at 0, OUTINT, 2 OUTINT .. kEnd
  std::vector<double> low, high;             // each node's range over the run
};

Reference reference(const Row& row) {
  const double h = 0.25;
  auto rate = [&](const State& x, double from) {
    const double to_base =
        row.interface ? interface_of(x) - x.board : board_conductance(row.law, x.board) * (x.base - x.board);
    const double q_board = kLoad + to_base;
    const double q_base = (row.interface ? 0.5 * (interface_of(x) - x.base) : -to_base) - x.base;
    return State{q_board / board_capacitance(row.law, row.factor, x.board, from), q_base / kBase};
  };
  auto plus = [](const State& x, const State& k, double s) {
    return State{x.board + s * k.board, x.base + s * k.base};
  };
  Reference r;
  State x{20.0, 20.0};
  auto note = [&] {
    const std::vector<double> t = nodes_of(row, x);
    if (r.low.empty()) r.low = r.high = t;
    for (std::size_t i = 0; i < t.size(); ++i) {
      r.low[i] = std::min(r.low[i], t[i]);
      r.high[i] = std::max(r.high[i], t[i]);
    }
  };
  note();
  r.outputs.push_back(nodes_of(row, x));
  const long long per_output = std::llround(row.outint / h), steps = std::llround(kEnd / h);
  for (long long k = 0; k < steps; ++k) {
    const double from = static_cast<double>(k) * h;
    const State k1 = rate(x, from), k2 = rate(plus(x, k1, h / 2), from), k3 = rate(plus(x, k2, h / 2), from),
                k4 = rate(plus(x, k3, h), from);
    x.board += h / 6.0 * (k1.board + 2.0 * k2.board + 2.0 * k3.board + k4.board);
    x.base += h / 6.0 * (k1.base + 2.0 * k2.base + 2.0 * k3.base + k4.base);
    note();
    if ((k + 1) % per_output == 0) r.outputs.push_back(nodes_of(row, x));
  }
  return r;
}

class SlmodeCapacitanceLaw : public test::TransientSteps, public ::testing::WithParamInterface<Row> {
 protected:
  struct Output {
    double time;
    std::vector<double> t;
  };
  // A run of SLMODE on the row's board with DTPMAX and DTMAX (undefined
  // when 0).
  std::vector<Output> run(double dtpmax, double dtmax = 0.0) {
    const Row& row = GetParam();
    test::reset_all();
    test::Network n;
    if (row.interface) {
      n.nodes = {1, 2, 3, 99};
      n.gl = {{1, 2, 1.0}, {2, 3, 0.5}, {3, 99, 1.0}};
    } else {
      n.nodes = {1, 3, 99};
      n.gl = {{1, 3, 1.0}, {3, 99, 1.0}};
    }
    test::load_network(n);
    ModelStore& s = store();
    const int nodes = static_cast<int>(n.nodes.size());
    for (int i = 1; i < nodes; ++i) s.TEMP(i) = 20.0;
    s.CAP(1) = kBoard;
    s.CAP(nodes - 1) = kBase;
    s.STATUS(nodes) = 'B';
    s.TEMP(nodes) = 0.0;
    s.QINT(1) = kLoad;
    test::undefined_controls();
    cc::TABS() = 273.15;
    cc::NLOOP() = 500;
    cc::RELXCA() = 1.0e-3;
    cc::DTIMEI() = 60.0;
    if (dtpmax > 0.0) cc::DTPMAX() = dtpmax;
    if (dtmax > 0.0) cc::DTMAX() = dtmax;
    cc::TIMEO() = 0.0;
    cc::TIMEND() = kEnd;
    cc::OUTINT() = row.outint;
    if (row.law == Law::kStep) test::event_arrays({{5, {2000.0}}});
    test::stub_model().variables1 = [&row] {
      ModelStore& m = store();
      m.CAP(1) = board_capacitance(row.law, row.factor, m.TEMP(1), cc::TIMEO());
      if (row.law == Law::kConductance) m.GLIN(1) = board_conductance(row.law, m.TEMP(1));
    };
    std::vector<Output> out;
    test::stub_model().outputs = [&] {
      std::vector<double> t;
      for (int i = 1; i < nodes; ++i) t.push_back(store().TEMP(i));
      out.push_back({cc::TIMEN(), t});
    };
    // A run that ends (a runaway's FATAL ERROR) fails here and leaves its
    // outputs so far.
    EXPECT_EQ(test::run_end([] { SLMODE(); }).status, -1) << listing_.text();
    EXPECT_TRUE(boxes().empty()) << listing_.text();
    return out;
  }

  // The largest error of the outputs against the reference (every output
  // present, at its time).
  static double worst(const std::vector<Output>& out, const Reference& ref, double outint) {
    EXPECT_EQ(out.size(), ref.outputs.size());
    double w = 0.0;
    for (std::size_t k = 0; k < std::min(out.size(), ref.outputs.size()); ++k) {
      EXPECT_DOUBLE_EQ(out[k].time, static_cast<double>(k) * outint);
      for (std::size_t i = 0; i < out[k].t.size(); ++i) {
        const double e = std::abs(out[k].t[i] - ref.outputs[k][i]);
        w = std::isnan(e) ? INFINITY : std::max(w, e);
      }
    }
    return w;
  }
};

// The capacitance stepped at an event time: the modes formed again, every
// output within 0.1 K.
class SlmodeCapacitanceStep : public SlmodeCapacitanceLaw {};

TEST_P(SlmodeCapacitanceStep, EveryOutputNearTheReference) {
  const Row& row = GetParam();
  const Reference ref = reference(row);
  const double w = worst(run(0.0), ref, row.outint);
  EXPECT_LT(w, 0.1);
  std::printf("SLMODE %s worst %.3g K\n", row.name.c_str(), w);
}

std::vector<Row> step_rows() {
  std::vector<Row> r;
  for (const bool interface : {false, true})
    for (const auto& [name, factor] :
         std::vector<std::pair<std::string, double>>{{"Times10", 10.0}, {"Times2", 2.0}, {"Times1_5", 1.5}})
      r.push_back({std::string(interface ? "SwitchBoard_" : "PlainBoard_") + name, interface, Law::kStep,
                   factor, 500.0});
  return r;
}

INSTANTIATE_TEST_SUITE_P(Slmode, SlmodeCapacitanceStep, ::testing::ValuesIn(step_rows()),
                         test::NameBy<&Row::name>{});

// A capacitance that follows the board's temperature.
TEST_P(SlmodeCapacitanceLaw, BoundedAtTheDefaultsAndConvergingWithDtpmax) {
  const Row& row = GetParam();
  const Reference ref = reference(row);
  const std::vector<Output> plain = run(0.0);
  for (const Output& o : plain) {
    SCOPED_TRACE(o.time);
    for (std::size_t i = 0; i < o.t.size(); ++i) {
      EXPECT_GE(o.t[i], ref.low[i] - 5.0) << "node " << i + 1;
      EXPECT_LE(o.t[i], ref.high[i] + 5.0) << "node " << i + 1;
    }
  }
  const double at_defaults = worst(plain, ref, row.outint);
  const double at_1 = worst(run(1.0), ref, row.outint);
  const double at_quarter = worst(run(0.25), ref, row.outint);
  EXPECT_LT(at_1, 1.0);
  EXPECT_LE(at_quarter, at_1);
  std::printf("SLMODE %s worst %.3g K at the defaults, %.3g K at DTPMAX 1, %.3g K at DTPMAX 0.25\n",
              row.name.c_str(), at_defaults, at_1, at_quarter);
}

std::vector<Row> law_rows() {
  std::vector<Row> r;
  for (const auto& [name, law] :
       std::vector<std::pair<std::string, Law>>{{"Ramp", Law::kRamp}, {"PhaseBand", Law::kBand}})
    for (const bool interface : {false, true})
      for (const double outint : {500.0, 2000.0})
        r.push_back({std::string(name) + (interface ? "_SwitchBoard" : "_PlainBoard") + "_Outint" +
                         std::to_string(static_cast<int>(outint)),
                     interface, law, 1.0, outint});
  return r;
}

INSTANTIATE_TEST_SUITE_P(Slmode, SlmodeCapacitanceLaw, ::testing::ValuesIn(law_rows()),
                         test::NameBy<&Row::name>{});

// A conductance that follows the board's temperature down to a tenth of its
// start: the modes formed again as it drifts, the outputs converging as DTMAX
// shrinks, near first order from 125 to 31.25 s (carried as a lagged load
// from the start's modes all the way, the error falls only to 0.38 of it).
class SlmodeConductanceLaw : public SlmodeCapacitanceLaw {};

TEST_P(SlmodeConductanceLaw, ConvergesAsDtmaxShrinks) {
  const Row& row = GetParam();
  const Reference ref = reference(row);
  const double loose = worst(run(0.0), ref, row.outint);
  const double mid = worst(run(0.0, 125.0), ref, row.outint);
  const double tight = worst(run(0.0, 31.25), ref, row.outint);
  std::printf("SLMODE %s worst %.3g K at the defaults, %.3g K at DTMAX 125, %.3g K at DTMAX 31.25\n",
              row.name.c_str(), loose, mid, tight);
  EXPECT_LT(mid, loose);
  EXPECT_LE(tight, 0.3 * mid);
}

INSTANTIATE_TEST_SUITE_P(Slmode, SlmodeConductanceLaw,
                         ::testing::Values(Row{"Outint500", false, Law::kConductance, 1.0, 500.0},
                                           Row{"Outint2000", false, Law::kConductance, 1.0, 2000.0}),
                         test::NameBy<&Row::name>{});

}  // namespace
}  // namespace tnet
