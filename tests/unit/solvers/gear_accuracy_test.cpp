// SLGEAR and SLGRDJ: what their accuracy rows in the convergence table
// (tests/unit/convergence/) cannot show, on the table's models against its
// reference:
//   two calls:    the switch board's GL 1-2 closed to 1E5 at 4000 s between
//                 two calls, against the same switch made within one call;
//   band edge:    the plain board crossing the phase-change band at RELXCA
//                 1E-5, where the corrector's iterates cycled across the
//                 band's edge: the corrector gives its step back once its
//                 corrections stop shrinking, and only its VARIABLES1 calls
//                 show it (the table's PhaseChangeBand rows, whose middle
//                 setting is RELXCA 1E-5, end FATAL only when the step is
//                 not given back at NLOOP either);
//   DTMIN:        the orbit table at RELXCA 5E-3 with DTMIN 60, steps held
//                 at DTMIN across the table's corners;
//   cyclic:       SOLCYC with Gear on a panel under the orbit table, a box
//                 and a radiator, against 40 periods of the reference.
// The models are loaded into the store as the table's runs load them
// (nodes 1, 2, ... in the model's order). The boards (plain: board 1, C 500
// J/K, 40 W, GL 1 W/K to baseplate 2, C 20000 J/K, GL 1 W/K to node 3 at 0
// C; switch: with a massless interface 2 between board and baseplate 3, GL
// 1-2 1, 2-3 0.5) run from 20 C at 0 s to 12000 s, TABS 273.15, NLOOP 500,
// DTIMEI 60, outputs every 500 s, unless stated.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "../convergence/models.hpp"
#include "../convergence/reference.hpp"
#include "../convergence/solver_runs.hpp"
#include "cyclic/cyclic.hpp"
#include "network.hpp"
#include "solvers/solvers.hpp"
#include "store/control_constants.hpp"
#include "store/store.hpp"
#include "support/block_calls.hpp"
#include "support/harness.hpp"
#include "support/param_names.hpp"
#include "transient_fixture.hpp"

namespace tnet {
namespace {

using State = std::vector<double>;
namespace conv = test::convergence;

// The reference of `m` at each of its outputs, of the nodes `nodes`
// (0-based, in the model's order).
std::vector<State> reference_of(const conv::Model& m, const std::vector<int>& nodes) {
  std::vector<State> r;
  for (const State& all : conv::reference(m)) {
    State x;
    for (const int i : nodes) x.push_back(all[static_cast<std::size_t>(i)]);
    r.push_back(x);
  }
  return r;
}

struct Solver {
  std::string name;
  void (*run)();
};
TNET_PRINT_CASE_AS(Solver, name)

class GearAccuracy : public test::RuntimeTest, public ::testing::WithParamInterface<Solver> {
 protected:
  // The controls every model here shares.
  static void controls(double relxca, double dtimei = 60.0, double outint = 500.0) {
    test::undefined_controls();
    cc::TABS() = 273.15;
    cc::NLOOP() = 500;
    cc::RELXCA() = relxca;
    if (!std::isnan(dtimei)) cc::DTIMEI() = dtimei;
    cc::TIMEO() = 0.0;
    cc::TIMEND() = 12000.0;
    cc::OUTINT() = outint;
  }
  // Runs the solver with outputs of the given nodes recorded; false (after
  // a failure) when the run ended or wrote a message above a WARNING.
  bool run(const std::vector<int>& nodes) {
    outputs.clear();
    rec.on_output = [this, nodes] {
      State t;
      for (const int i : nodes) t.push_back(store().TEMP(i));
      outputs.push_back(t);
    };
    const test::RunEnd end = test::run_end(GetParam().run);
    bool sound = end.status == -1;
    for (const test::Message& m : end.messages) {
      EXPECT_LT(m.severity, 3) << m.trimmed();
      sound = sound && m.severity < 3;
    }
    EXPECT_EQ(end.status, -1) << "the run ended";
    return sound;
  }
  // The largest difference of the outputs from the reference.
  double off(const std::vector<State>& ref) const {
    EXPECT_EQ(outputs.size(), ref.size());
    double worst = 0.0;
    for (std::size_t k = 0; k < std::min(outputs.size(), ref.size()); ++k)
      for (std::size_t i = 0; i < ref[k].size(); ++i) {
        const double e = std::abs(outputs[k][i] - ref[k][i]);
        worst = std::isnan(e) ? std::numeric_limits<double>::infinity() : std::max(worst, e);
      }
    return worst;
  }
  void report(const std::string& row, double relxca, double e) {
    std::printf("%s %s at RELXCA %.0e: %.4g K\n", GetParam().name.c_str(), row.c_str(), relxca, e);
    RecordProperty(row + "_" + std::to_string(relxca), std::to_string(e));
  }

  test::BlockRecorder rec;
  std::vector<State> outputs;
};

// A switch made between two calls starts the second call's history as a
// switch within a call (at an event time) starts it again, tested: the
// outputs after it lie as near the reference (within 1.2 times). Untested,
// the second call's first steps were 2.34 K off at RELXCA 1E-3 and DTIMEI
// 600 and 0.104 K at 1E-6 and DTIMEI 60.
TEST_P(GearAccuracy, SwitchBetweenTwoCalls) {
  const conv::Model board = conv::named("LinearMassless");
  conv::Model closing = board;
  closing.switches = {{0, 4000.0, 1.0e9, false, 1.0e5}};
  const std::vector<State> ref = reference_of(closing, {0, 2});
  struct Setting {
    double relxca, dtimei;
  };
  for (const Setting& c : {Setting{1.0e-3, 600.0}, Setting{1.0e-6, 60.0}}) {
    SCOPED_TRACE(std::to_string(c.relxca));
    conv::load(board);
    controls(c.relxca, c.dtimei);
    test::event_arrays({{5, {4000.0}}});
    rec.on_variables1 = [] { store().GLIN(1) = cc::TIMEO() >= 4000.0 ? 1.0e5 : 1.0; };
    if (!run({1, 3})) continue;
    const double within = off(ref);

    conv::load(board);
    controls(c.relxca, c.dtimei);
    cc::TIMEND() = 4000.0;
    rec.on_variables1 = nullptr;
    if (!run({1, 3})) continue;
    std::vector<State> both = outputs;
    store().GLIN(1) = 1.0e5;
    cc::TIMEND() = 12000.0;
    if (!run({1, 3})) continue;
    both.insert(both.end(), outputs.begin() + 1, outputs.end());
    outputs = both;
    const double between = off(ref);
    report("switch within one call", c.relxca, within);
    report("switch between two calls", c.relxca, between);
    EXPECT_LE(between, 1.2 * within);
  }
}

// The phase band on the plain board at RELXCA 1E-5: on a step of 3.75 s
// at 320 s the corrector's iterates cycled across the band's edge at 39 C
// (each iterate's capacitance, 500 or 615 J/K, sent the next to the other
// side) until NLOOP ended the run. The step is now given back, and taken
// again shorter, as soon as the corrections stop shrinking; at NLOOP it is
// given back too. Without the early give-up the runs still go through
// (given back at NLOOP) and stay as near the reference: only the calls
// counted here see it. The convergence table's PhaseChangeBand rows see
// the give-back at NLOOP: without both, they end FATAL.
TEST_P(GearAccuracy, CorrectorCyclingAcrossABandEdge) {
  const conv::Model band = conv::named("PhaseChangeBand");
  conv::load(band);
  controls(1.0e-5);
  rec.on_variables1 = [&band] {
    ModelStore& s = store();
    s.CAP(1) = band.capacitance(0, s.TEMP(1), cc::TIMEO());
  };
  if (!run({1, 2})) return;
  // The cycling corrector gives its step back as soon as its corrections
  // stop shrinking fast enough: 913 (SLGEAR) and 959 (SLGRDJ) VARIABLES1
  // calls over the run, the inside probes' among them; given back only at
  // NLOOP, 1409 and 1455.
  const std::size_t calls = rec.of('1').size();
  std::printf("%s band edge: %zu VARIABLES1 calls\n", GetParam().name.c_str(), calls);
  EXPECT_LE(calls, 1050U);
}

// The orbit table at RELXCA 5E-3 with DTMIN 60: steps held at DTMIN cross
// the corners of the table. A step at DTMIN whose estimate passes RELXCA is
// taken though the corner's weight would reject it, as no shorter step can
// be taken (the run ended FATAL at 3669 s, "Required timestep is less than
// DTMIN").
TEST_P(GearAccuracy, ACornerAtDtmin) {
  const conv::Model orbit = conv::named("OrbitLoad");
  const std::vector<State> ref = reference_of(orbit, {0, 1});
  conv::load(orbit);
  controls(5.0e-3);
  cc::DTMIN() = 60.0;
  rec.on_variables1 = [&orbit] { store().QSOL(1) = orbit.load(0, cc::TIMEM(), cc::TIMEM()); };
  if (!run({1, 2})) return;
  const double e = off(ref);
  report("orbit table at DTMIN 60", 5.0e-3, e);
  EXPECT_LE(e, 5.0);
}

// The cyclic driver with Gear on the orbit panels (conv::orbit_panels):
// panel 1 (C 3000 J/K, the orbit table), box 2 (C 8000 J/K, 60 W), radiator
// 3 (C 2000 J/K), a massless node 4 between panel and box (GL 1-4 0.8, 2-4
// 1.2), GL 2-3 1.5, GR 1-5 1.2, 3-5 0.6 and 1-2 0.05 to space 5 at -269.15
// C. At RELXCA 1E-5 the last period starts
// within 0.1 K of the true orbit (it converged 3.12 K off with the loads of
// the step's middle and untested first steps); at 1E-7 the cycles settle
// (they moved 0.1 to 2.4 K from cycle to cycle and SOLCYC ended with its
// FAILURE).
TEST_P(GearAccuracy, CyclicOrbit) {
  // The reference over 40 periods from the start is the periodic orbit's
  // start (on steps of 5 s: the errors below are those against steps of a
  // second to four digits).
  const conv::Model m =
      conv::orbit_panels({0, conv::Periodic::Kind::Orbit, 150.0, 5400.0}, 40.0 * 5400.0, 40.0 * 5400.0);
  const State x = conv::reference(m, 5.0).back();
  for (const double relxca : {1.0e-5, 1.0e-7}) {
    SCOPED_TRACE(std::to_string(relxca));
    conv::load(m);
    const ModelStore& s = store();
    controls(relxca);
    cc::STEFAN() = conv::kStefan;
    cc::TIMEND() = 5400.0;
    cc::OUTINT() = 5400.0;
    rec.on_variables1 = [&m] { store().QSOL(1) = m.load(0, cc::TIMEM(), cc::TIMEM()); };
    const test::RunEnd end =
        test::run_end([&] { SOLCYC(GetParam().name, 1.0e-3, 1.0e10, 5400.0, 200, " ", "NONE"); });
    ASSERT_EQ(end.status, -1) << "the run ended";
    for (const test::Message& msg : end.messages) EXPECT_LT(msg.severity, 3) << msg.trimmed();
    double e = 0.0;
    for (int i = 1; i <= 3; ++i) e = std::max(e, std::abs(s.TEMP(i) - x[static_cast<std::size_t>(i - 1)]));
    report("cyclic orbit", relxca, e);
    EXPECT_LE(e, 0.1);
  }
}

INSTANTIATE_TEST_SUITE_P(Both, GearAccuracy,
                         ::testing::Values(Solver{"SLGEAR", &SLGEAR}, Solver{"SLGRDJ", &SLGRDJ}),
                         test::NameBy<&Solver::name>{});

}  // namespace
}  // namespace tnet
