// The guide's radiator (section 8.5 of the user's guide: water held or fed
// at 60 C through four pipe nodes warming four radiating panels, DTIMEI 10,
// to 4000 s) under FGENFI: the inlet written at every VARIABLES1 call runs
// as the run that writes it once; FGENFI after a single-phase solver,
// without FINITS, runs as the same chain with FINITS; the size of FGENFI's
// first-order transient against FLTNTS's at the guide's step; and a held
// pressure formed at every call from the loop's state. Then, on the
// radiator and the cold plate, a held value set between a solver's call
// and FGENFI's, whichever solver ran first, is taken as the same value
// written at FGENFI's first VARIABLES1 call.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "fluids/properties/properties.hpp"
#include "fluids/solvers/two_phase/two_phase.hpp"
#include "model/node_values.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "support/messages.hpp"
#include "tied_walls_fixture.hpp"

namespace tnet {
namespace {

class HeldRadiator : public test::ExactRuns {
 protected:
  // What one run records at each output after the start: the walls (the
  // panels 61 .. 64, the cold plate's baseplate, board and interface), the
  // outlet 106, the inlet's FTEMP; and its accepted steps.
  struct Run {
    std::vector<double> times;
    std::vector<std::vector<double>> values;  // walls, then the outlet
    std::vector<double> inlet;
    std::vector<double> inlet_enthalpy;
    int steps = 0;
    int calls = 0;     // VARIABLES1 calls
    int unformed = 0;  // FGENFI's "Fluid state not formed" WARNINGs
    std::string unformed_text;
    std::string boxes;  // the other WARNINGs and worse, RELXCA's aside
  };
  // One solver call of a chain: the solver, its end time and what model
  // code does before it.
  struct Call {
    std::string solver;
    double end;
    std::function<void()> before = {};
  };

  // The radiator as the guide prints it: the inlet held (`K`) or, `open`,
  // an ordinary node fed by its mass source (0.01 kg/s at FRSOR 60 C);
  // every fluid node at 60 C; FINITS in INITIAL when `finits`. With
  // `tank`, beside the loop a water node 107 at 60 C holding its pressure
  // (`J`) without links.
  void load_radiator(bool open, bool finits, bool tank = false) {
    mdb::Model m("RADIATOR");
    test::add_radiator(m, open ? 'F' : 'K', 60.0, 0.01);
    if (tank) m.main().fnode(107, test::pipe_node("WATER", 0.0, 60.0, 0.1, 0.5, 'J'));
    load_run(m);
    cc::TIMEND() = 4000.0;
    cc::OUTINT() = 400.0;
    cc::DTIMEI() = 10.0;
    cc::DTMIN() = 1.0e-3;
    cc::FSTEPS() = 4;
    cc::NLOOP() = 100;
    cc::RELXCA() = 1.0e-3;
    cc::FRLXCA() = 1.0e-3;
    cc::RELXMA() = 1.0e-3;
    cc::STEFAN() = 5.67e-8;
    cc::QTRSOL() = "NO";
    walls_ = {61, 62, 63, 64};
    if (finits) FINITS(" ", 1);
  }

  // The cold plate (the board wall, water at 20 C, 0.05 kg/s into the held
  // inlet or, `open`, fed by the inlet's mass source at FR 20 C) to 4000 s,
  // DTIMEI 100; FINITS in INITIAL when `finits`.
  void load_plate(bool open, bool finits) {
    load(test::board(1.0), 1.0e-3, 100.0);
    cc::TIMEND() = 4000.0;
    cc::OUTINT() = 500.0;
    cc::DTMIN() = 1.0e-3;
    cc::FRLXCA() = 1.0e-3;
    cc::RELXMA() = 1.0e-3;
    cc::QTRSOL() = "NO";
    ModelStore& s = store();
    s.FRSOR(fluid(101)) = 20.0;
    if (open) s.FLSTT(fluid(101)) = 'F';
    walls_ = {1, 10, 20};
    if (finits) FINITS(" ", 1);
  }

  // Runs the solvers named in `chain` one after the other, each to its end
  // time (the last to TIMEND), `v1` at every VARIABLES1 call. A run past
  // `cap` steps is ended there.
  Run run(const std::vector<Call>& chain, const std::function<void()>& v1 = {}, int cap = 5000) {
    Run r;
    blocks_.on_variables1 = [&] {
      ++r.calls;
      if (v1) v1();
    };
    blocks_.on_variables2 = [&] {
      if (++r.steps >= cap) cc::TIMEND() = cc::TIMEN();
    };
    blocks_.on_output = [&] {
      if (!(cc::TIMEN() > 0.0)) return;
      const ModelStore& s = store();
      r.times.push_back(cc::TIMEN());
      std::vector<double> v;
      for (const int n : walls_) v.push_back(s.TEMP(thermal(n)));
      v.push_back(s.FTEMP(fluid(106)));
      if (watched_ != 0) v.push_back(s.FTEMP(fluid(watched_)));
      r.values.push_back(v);
      r.inlet.push_back(s.FTEMP(fluid(101)));
      r.inlet_enthalpy.push_back(s.FENTH(fluid(101)));
    };
    test::MessageRecorder rec;
    for (const Call& c : chain) {
      if (c.before) c.before();
      cc::TIMEND() = c.end;
      entry(c.solver)();
      if (r.steps >= cap) break;
    }
    for (const test::Message& m : rec.messages()) {
      if (m.routine == "FGENFI" && m.number == 13) {
        ++r.unformed;
        r.unformed_text = m.trimmed();
        continue;
      }
      if (m.severity >= 2 && m.trimmed().find("RELXCA") == std::string::npos)
        r.boxes += m.routine + " " + std::to_string(m.number) + ": " + m.trimmed() + "\n";
    }
    return r;
  }

  // The largest difference between two runs at the same outputs (index
  // `only` of the values, or all of them).
  static double worst(const Run& a, const Run& b, int only = -1) {
    EXPECT_EQ(a.times, b.times);
    double w = 0.0;
    for (std::size_t i = 0; i < a.times.size() && i < b.times.size(); ++i)
      for (std::size_t k = 0; k < a.values[i].size(); ++k)
        if (only < 0 || static_cast<int>(k) == only)
          w = std::max(w, std::abs(a.values[i][k] - b.values[i][k]));
    return w;
  }

  std::vector<int> walls_;  // the thermal nodes a run records
  int watched_ = 0;         // a fluid node a run records after the outlet
};

constexpr int kOutlet = 4;  // the outlet among a radiator run's values

TEST_F(HeldRadiator, HeldInletWrittenAtEveryCallRunsAsTheSingleWrite) {
  // The held inlet written at every VARIABLES1 call: 60 C (the value it
  // holds) from the start, then 80 C from 2000 s; against the run without
  // the write and the run that writes 80 C once, at the first call from
  // 2000 s. The outlet within 0.1 K (every output within 0.05 K, the
  // solver's bound at RELXCA 1E-3), no more than 1.5 times the steps, the
  // inlet's FTEMP within 1E-4 K of the value written at every output.
  load_radiator(false, true);
  const Run none = run({{"FGENFI", 4000.0}});
  ASSERT_EQ(none.times.size(), 10u);
  load_radiator(false, true);
  bool written = false;
  const Run once = run({{"FGENFI", 4000.0}}, [&] {
    if (!written && cc::TIMEO() >= 2000.0) {
      store().FTEMP(fluid(101)) = 80.0;
      written = true;
    }
  });
  load_radiator(false, true);
  const Run every = run(
      {{"FGENFI", 4000.0}}, [&] { store().FTEMP(fluid(101)) = cc::TIMEO() >= 2000.0 ? 80.0 : 60.0; }, 1000);
  EXPECT_EQ(every.boxes, "");
  ASSERT_EQ(every.times, once.times);
  EXPECT_LT(worst(every, once, kOutlet), 0.1);
  EXPECT_LT(worst(every, once), 0.05);
  EXPECT_LE(every.steps, 1.5 * once.steps);
  for (std::size_t k = 0; k < every.times.size(); ++k)
    EXPECT_NEAR(every.inlet[k], every.times[k] > 2000.0 ? 80.0 : 60.0, 1.0e-4) << every.times[k];
  // Before 2000 s: the run without the write.
  for (std::size_t k = 0; k < every.times.size() && every.times[k] <= 2000.0; ++k)
    for (std::size_t j = 0; j < every.values[k].size(); ++j)
      EXPECT_NEAR(every.values[k][j], none.values[k][j], 0.05) << every.times[k];
  // The new value is taken: the outlet warms.
  EXPECT_GT(every.values.back()[kOutlet], none.values.back()[kOutlet] + 10.0);
}

TEST_F(HeldRadiator, TemperatureAndEnthalpyWrittenTogetherTheEnthalpyWins) {
  // From 2000 s the held inlet's FTEMP 70 C and FENTH of water at 80 C
  // written at every VARIABLES1 call: the enthalpy wins, and writing both
  // again is no change. Against the enthalpy alone written at every call:
  // every output within 0.05 K, no more than 1.5 times the steps (no step
  // halved for want of convergence), the inlet's FTEMP the enthalpy's
  // 80 C at every output from 2000 s.
  auto enthalpy_at_80 = [] {
    const ModelStore& s = store();
    const int i = fluid(101), node = s.FLAGS(flag::kThermalNodes) + i, f = FTYPEI(s.FTYPE(i));
    const double p = s.FPRESS(i);
    return XENTH(p, 80.0, XGXPT(p, 80.0, f, node), f, node);
  };
  double h80 = 0.0;
  auto write = [&](bool temperature) {
    return [&, temperature] {
      if (cc::TIMEO() < 2000.0) return;
      if (h80 == 0.0) h80 = enthalpy_at_80();
      store().FENTH(fluid(101)) = h80;
      if (temperature) store().FTEMP(fluid(101)) = 70.0;
    };
  };
  load_radiator(false, true);
  const Run alone = run({{"FGENFI", 4000.0}}, write(false));
  load_radiator(false, true);
  h80 = 0.0;
  const Run both = run({{"FGENFI", 4000.0}}, write(true), 1000);
  EXPECT_EQ(both.boxes, alone.boxes);
  ASSERT_EQ(both.times, alone.times);
  EXPECT_LT(worst(both, alone), 0.05);
  EXPECT_LE(both.steps, 1.5 * alone.steps);
  for (std::size_t k = 0; k < both.times.size(); ++k) {
    if (both.times[k] > 2000.0) {
      EXPECT_NEAR(both.inlet[k], 80.0, 1.0e-3) << both.times[k];
    }
  }
  EXPECT_GT(both.values.back()[kOutlet], 55.0);  // 42 C with the inlet at 60 C
}

TEST_F(HeldRadiator, FgenfiAfterASinglePhaseSolverWithoutFinitsRunsAsTheChainWithFinits) {
  // Each single-phase solver to 2000 s, then FGENFI to 4000 s, the inlet
  // open (fed by its mass source) or held: without FINITS within 0.01 K of
  // the same chain with FINITS, FGENFI's WARNING where it completed the
  // nodes' quality, regime and source enthalpy (none with FINITS).
  for (const char* solver : {"FLTNTS", "FLTNTF", "FLTMTS"}) {
    for (const bool open : {true, false}) {
      SCOPED_TRACE(std::string(solver) + (open ? " open inlet" : " held inlet"));
      load_radiator(open, true);
      const Run with = run({{solver, 2000.0}, {"FGENFI", 4000.0}});
      EXPECT_EQ(with.unformed, 0);
      load_radiator(open, false);
      const Run without = run({{solver, 2000.0}, {"FGENFI", 4000.0}});
      EXPECT_EQ(without.unformed, 1);
      // It says what was done: the solved nodes completed from their solved
      // temperature and pressure.
      EXPECT_NE(without.unformed_text.find("completed from its solved temperature and pressure"),
                std::string::npos)
          << without.unformed_text;
      ASSERT_GE(without.times.size(), 10u);  // 2000 s output by both calls
      EXPECT_LT(worst(without, with), 0.01);
      // The source feeds water at 60 C: the outlet stays above 40 C.
      EXPECT_GT(without.values.back()[kOutlet], 40.0);
    }
  }
}

TEST_F(HeldRadiator, FgenfiIsFirstOrderInItsStep) {
  // The guide's figure: the largest difference over the outputs (panels
  // and outlet) from FLTNTS at DTIMEI 0.5 and RELXCA 1E-6, of FGENFI at
  // DTIMEI 10 and 1 and of FLTNTS at 10. FGENFI's fluid energy is taken at
  // the step's end (the walls by Crank-Nicolson): its error falls with the
  // step, about tenfold from 10 s to 1 s.
  load_radiator(false, true);
  cc::DTIMEI() = 0.5;
  cc::RELXCA() = 1.0e-6;
  cc::FRLXCA() = 1.0e-6;
  const Run fine = run({{"FLTNTS", 4000.0}}, {}, 100000);
  load_radiator(false, true);
  const double fltnts10 = worst(run({{"FLTNTS", 4000.0}}), fine);
  load_radiator(false, true);
  const double fgenfi10 = worst(run({{"FGENFI", 4000.0}}), fine);
  std::printf("radiator against FLTNTS at 0.5 s: FGENFI 10 s %.4f K, FLTNTS 10 s %.4f K\n", fgenfi10,
              fltnts10);
  EXPECT_LT(fltnts10, 0.02);
  EXPECT_GT(fgenfi10, 0.1);
  EXPECT_LT(fgenfi10, 0.3);
#ifndef TNET_FLUIDS_REDUCED
  load_radiator(false, true);
  cc::DTIMEI() = 1.0;
  const double fgenfi1 = worst(run({{"FGENFI", 4000.0}}, {}, 100000), fine);
  std::printf("radiator against FLTNTS at 0.5 s: FGENFI 1 s %.4f K\n", fgenfi1);
  EXPECT_LT(fgenfi1, 0.03);
  EXPECT_GT(fgenfi10 / fgenfi1, 5.0);
#endif
}

TEST_F(HeldRadiator, HeldPressureFormedAtEveryCallConvergesWithTheLoop) {
  // The outlet's held pressure formed at every VARIABLES1 call from the
  // last pipe node, 1000 Pa per degree: a change whose flow change on the
  // outlet's link stays below RELXMA is taken without holding the step
  // open, so that FGENFI runs in no more than 2.5 times the calls of the
  // run without the rule, within its own first-order bound of FLTNTS's run
  // of the rule at DTIMEI 0.5 and RELXCA 1E-6.
  auto rule = [this] { store().FPRESS(fluid(106)) = 1000.0 * store().FTEMP(fluid(105)); };
  load_radiator(false, true);
  cc::DTIMEI() = 0.5;
  cc::RELXCA() = 1.0e-6;
  cc::FRLXCA() = 1.0e-6;
  const Run fine = run({{"FLTNTS", 4000.0}}, rule, 100000);
  load_radiator(false, true);
  const Run plain = run({{"FGENFI", 4000.0}});
  load_radiator(false, true);
  const Run formed = run({{"FGENFI", 4000.0}}, rule);
  std::printf("radiator, outlet pressure formed at every call: %d VARIABLES1 calls, %d without the rule\n",
              formed.calls, plain.calls);
  EXPECT_EQ(formed.boxes, "");
  EXPECT_LE(formed.calls, 2.5 * plain.calls);
  EXPECT_LT(worst(formed, fine), 0.21);
  EXPECT_GT(store().FPRESS(fluid(106)), 30000.0);  // the rule's pressure is held
}

TEST_F(HeldRadiator, HeldPressureJumpWithinAStepIsSolvedBeforeTheStepCloses) {
  // A held pressure raised at the last VARIABLES1 call the step from
  // 2000 s makes without the raise (a thermal pass after the step's last
  // enthalpy and pressure solves, long after the call's first
  // linearisation), and written again at every later call, against the
  // same from the step's first call: every output from 2000 s within
  // 0.01 K, the node's FTEMP too. The outlet's 20 kPa moves its link's flow far beyond RELXMA; the
  // tank without links has no flow to measure (1 MPa warms its water by
  // V dp: about 0.24 K in its enthalpy).
  struct Case {
    const char* what;
    int node;
    double jump;
  };
  for (const Case& c : {Case{"outlet", 106, 2.0e4}, Case{"tank without links", 107, 1.0e6}}) {
    SCOPED_TRACE(c.what);
    watched_ = c.node;
    // The run with the raise at the `at`-th call of the step from 2000 s
    // (none when 0); `calls` counts that step's calls.
    int calls = 0;
    auto jump_at = [&](int at) {
      load_radiator(false, true, true);
      const double raised = store().FPRESS(fluid(c.node)) + c.jump;
      double step = -1.0;
      bool on = false;
      calls = 0;
      return run({{"FGENFI", 4000.0}}, [&] {
        if (step < 0.0 && cc::TIMEO() >= 2000.0) step = cc::TIMEO();
        if (cc::TIMEO() == step) ++calls;
        on = on || (at > 0 && cc::TIMEO() == step && calls >= at);
        if (on) store().FPRESS(fluid(c.node)) = raised;
      });
    };
    jump_at(0);
    const int last = calls;
    const Run first = jump_at(1);
    const Run within = jump_at(last);
    EXPECT_GT(calls, last);  // the step went on after the raise
    EXPECT_EQ(within.boxes, first.boxes);
    ASSERT_EQ(within.times, first.times);
    double w = 0.0;
    for (std::size_t k = 0; k < within.times.size(); ++k)
      for (std::size_t j = 0; j < within.values[k].size(); ++j)
        if (within.times[k] >= 2000.0) w = std::max(w, std::abs(within.values[k][j] - first.values[k][j]));
    std::printf("radiator, %s pressure raised within a step: %.2e K from the raise at its first call\n",
                c.what, w);
    EXPECT_LT(w, 0.01);
  }
  watched_ = 0;
}

// The held value a chain sets: the inlet's FTEMP or FENTH (held, "K"), the
// open inlet's FRSOR, the outlet's FPRESS.
enum class Held { Temperature, Enthalpy, Source, Pressure };

struct Row {
  bool radiator;  // else the cold plate
  Held held;
};

void PrintTo(const Row& r, std::ostream* os) {
  const char* held[] = {"FTEMP", "FENTH", "FRSOR", "FPRESS"};
  *os << (r.radiator ? "radiator " : "cold plate ") << held[static_cast<int>(r.held)];
}

std::string row_name(const ::testing::TestParamInfo<Row>& p) {
  const char* held[] = {"Ftemp", "Fenth", "Frsor", "Fpress"};
  return std::string(p.param.radiator ? "Radiator" : "ColdPlate") + held[static_cast<int>(p.param.held)];
}

class HeldChain : public HeldRadiator, public ::testing::WithParamInterface<Row> {
 protected:
  void load_model(bool finits) {
    const Row& row = GetParam();
    const bool open = row.held == Held::Source;
    if (row.radiator) {
      load_radiator(open, finits);
    } else {
      load_plate(open, finits);
    }
  }
  static double& value(Held h) {
    ModelStore& s = store();
    switch (h) {
      case Held::Temperature:
        return s.FTEMP(fluid(101));
      case Held::Enthalpy:
        return s.FENTH(fluid(101));
      case Held::Source:
        return s.FRSOR(fluid(101));
      case Held::Pressure:
        break;
    }
    return s.FPRESS(fluid(106));
  }
  // The row's value of temperature T (a pressure for the outlet's rows):
  // water's enthalpy at T and the inlet's pressure for FENTH.
  static double as_held(Held h, double T) {
    if (h == Held::Pressure) return T;
    if (h != Held::Enthalpy) return T;
    const ModelStore& s = store();
    const int i = fluid(101), node = s.FLAGS(flag::kThermalNodes) + i, f = FTYPEI(s.FTYPE(i));
    const double p = s.FPRESS(i);
    return XENTH(p, T, XGXPT(p, T, f, node), f, node);
  }
  // The value the chains set, and the one the model holds.
  [[nodiscard]] double hot() const {
    if (GetParam().held == Held::Pressure) return 20000.0;
    return GetParam().radiator ? 80.0 : 40.0;
  }
  [[nodiscard]] double cold() const {
    if (GetParam().held == Held::Pressure) return 0.0;
    return GetParam().radiator ? 60.0 : 20.0;
  }

  // `chain` run with the row's value set before its last call, and as the
  // reference with the value written at that call's first VARIABLES1 call
  // instead: the walls and the outlet at every output after the set within
  // 0.01 K of the reference's, the same messages, the held inlet's FTEMP
  // within 1E-4 K of the value set (of the value it holds when the outlet's
  // pressure is set: its enthalpy is formed again at the new pressure),
  // FGENFI's one WARNING of a state not formed exactly where FINITS was not
  // called; a held FENTH as set, bit for bit (set before any solver solved
  // the pressure, its temperature at the solved pressure within 0.01 K:
  // 1.7E-4 K on the radiator, 4.7E-3 K on the cold plate).
  void expect_taken(std::vector<Call> chain, bool finits) {
    const Held h = GetParam().held;
    const double t = hot();
    double from = 0.0;
    for (std::size_t k = 0; k + 1 < chain.size(); ++k) from = chain[k].end;
    load_model(finits);
    bool armed = false;
    chain.back().before = [&] { armed = true; };
    const Run ref = run(chain, [&] {
      if (!armed) return;
      value(h) = as_held(h, t);
      armed = false;
    });
    load_model(finits);
    double set = 0.0;
    chain.back().before = [&] { set = value(h) = as_held(h, t); };
    const Run row = run(chain);
    EXPECT_EQ(row.boxes, ref.boxes);
    EXPECT_EQ(row.unformed, finits ? 0 : 1) << row.boxes;
    ASSERT_EQ(row.times, ref.times);
    ASSERT_FALSE(row.times.empty());
    double w = 0.0;
    for (std::size_t k = 0; k < row.times.size(); ++k) {
      if (row.times[k] <= from) continue;
      for (std::size_t j = 0; j < row.values[k].size(); ++j)
        w = std::max(w, std::abs(row.values[k][j] - ref.values[k][j]));
      if (h == Held::Enthalpy) {
        EXPECT_EQ(row.inlet_enthalpy[k], set) << row.times[k];
      }
      if (h == Held::Temperature || h == Held::Enthalpy) {
        EXPECT_NEAR(row.inlet[k], t, h == Held::Enthalpy && chain.size() == 1 ? 0.01 : 1.0e-4)
            << row.times[k];
      } else if (h == Held::Pressure) {
        EXPECT_NEAR(row.inlet[k], 60.0, 1.0e-4) << row.times[k];
      }
    }
    EXPECT_LT(w, 0.01);
    // Taken: the inlet ends nearer the value set than the value held.
    if (h == Held::Pressure) {
      EXPECT_EQ(store().FPRESS(fluid(106)), t);
    } else {
      EXPECT_LT(std::abs(row.inlet.back() - t), 0.1 * std::abs(row.inlet.back() - cold()));
    }
  }
};

TEST_P(HeldChain, SetAfterASolverCallIsTakenByFgenfi) {
  const Held h = GetParam().held;
  // The set before FGENFI's first call, then each first solver to 2000 s
  // (after FGENFI to 1000 s, or not), the set, FGENFI to 4000 s; with and
  // without FINITS.
  for (const bool finits : {true, false}) {
    SCOPED_TRACE(std::string("FGENFI alone") + (finits ? " after FINITS" : " without FINITS"));
    expect_taken({{"FGENFI", 4000.0}}, finits);
  }
  for (const char* first : {"FLTNTS", "FLTNTF", "FLTMTS", "FGENFI"}) {
    for (const bool finits : {true, false}) {
      for (const bool before : {false, true}) {
        SCOPED_TRACE(std::string(first) + (finits ? " after FINITS" : " without FINITS") +
                     (before ? ", FGENFI to 1000 s before" : ""));
        std::vector<Call> chain;
        if (before) chain.push_back({"FGENFI", 1000.0});
        chain.push_back({first, 2000.0});
        chain.push_back({"FGENFI", 4000.0});
        expect_taken(chain, finits);
      }
    }
  }
  if (h == Held::Enthalpy) return;
  SCOPED_TRACE(
      "set back: the value set, FGENFI to 1000 s, the held value set, FLTNTS to 2000 s, the value set");
  const double t = hot(), c = cold();
  expect_taken({{"FGENFI", 1000.0, [&] { value(h) = t; }},
                {"FLTNTS", 2000.0, [&] { value(h) = c; }},
                {"FGENFI", 4000.0}},
               true);
}

TEST_P(HeldChain, SetAfterFgenfiIsTakenByASinglePhaseSolver) {
  // FGENFI to 2000 s, the set, each single-phase solver to 4000 s; with and
  // without FINITS. A single-phase solver forms the held inlet's enthalpy
  // from its temperature: no enthalpy is set.
  const Held h = GetParam().held;
  if (h == Held::Enthalpy) return;
  for (const char* second : {"FLTNTS", "FLTNTF", "FLTMTS"}) {
    for (const bool finits : {true, false}) {
      SCOPED_TRACE(std::string("FGENFI, then ") + second + (finits ? " after FINITS" : " without FINITS"));
      expect_taken({{"FGENFI", 2000.0}, {second, 4000.0}}, finits);
      std::printf("%s FGENFI then %s%s: outlet %.12f C at 4000 s\n",
                  ::testing::PrintToString(GetParam()).c_str(), second, finits ? "" : " without FINITS",
                  store().FTEMP(fluid(106)));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Chains, HeldChain,
                         ::testing::Values(Row{true, Held::Temperature}, Row{true, Held::Enthalpy},
                                           Row{true, Held::Source}, Row{true, Held::Pressure},
                                           Row{false, Held::Temperature}, Row{false, Held::Enthalpy},
                                           Row{false, Held::Source}),
                         row_name);

}  // namespace
}  // namespace tnet
