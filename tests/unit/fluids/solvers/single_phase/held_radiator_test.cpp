// The guide's radiator (section 8.5 of the user's guide: water held or fed
// at 60 C through four pipe nodes warming four radiating panels, DTIMEI 10,
// to 4000 s) under FGENFI: the inlet written at every VARIABLES1 call runs
// as the run that writes it once; FGENFI after a single-phase solver,
// without FINITS, runs as the same chain with FINITS; and the size of
// FGENFI's first-order transient against FLTNTS's at the guide's step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "fluids/solvers/two_phase/two_phase.hpp"
#include "model/node_values.hpp"
#include "single_phase_fixture.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "support/messages.hpp"

namespace tnet {
namespace {

class HeldRadiator : public test::SinglePhaseTest {
 protected:
  // What one run records at each output after the start: the panels 61 ..
  // 64, the outlet 106, the inlet's FTEMP; and its accepted steps.
  struct Run {
    std::vector<double> times;
    std::vector<std::vector<double>> values;  // panels, then the outlet
    std::vector<double> inlet;
    int steps = 0;
    int unformed = 0;  // FGENFI's "Fluid state not formed" WARNINGs
    std::string unformed_text;
    std::string boxes;
  };

  // The radiator as the guide prints it: the inlet held (`K`) or, `open`,
  // an ordinary node fed by its mass source (0.01 kg/s at FRSOR 60 C);
  // every fluid node at 60 C; FINITS in INITIAL when `finits`.
  void load_radiator(bool open, bool finits) {
    mdb::Model m("RADIATOR");
    test::add_radiator(m, open ? 'F' : 'K', 60.0, 0.01);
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
    if (finits) FINITS(" ", 1);
  }

  // Runs the solvers named in `chain` one after the other, each to its end
  // time (the last to TIMEND), `v1` at every VARIABLES1 call. A run past
  // `cap` steps is ended there.
  Run run(const std::vector<std::pair<std::string, double>>& chain, const std::function<void()>& v1 = {},
          int cap = 5000) {
    Run r;
    blocks_.on_variables1 = [&] {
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
      for (int k = 1; k <= 4; ++k) v.push_back(s.TEMP(thermal(60 + k)));
      v.push_back(s.FTEMP(fluid(106)));
      r.values.push_back(v);
      r.inlet.push_back(s.FTEMP(fluid(101)));
    };
    test::MessageRecorder rec;
    for (const auto& [solver, end] : chain) {
      cc::TIMEND() = end;
      if (solver == "FGENFI") {
        FGENFI();
      } else {
        test::solver_entry(solver)();
      }
      if (r.steps >= cap) break;
    }
    for (const test::Message& m : rec.messages()) {
      if (m.routine == "FGENFI" && m.number == 13) {
        ++r.unformed;
        r.unformed_text = m.trimmed();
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
};

constexpr int kOutlet = 4;  // the outlet among a run's values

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

}  // namespace
}  // namespace tnet
