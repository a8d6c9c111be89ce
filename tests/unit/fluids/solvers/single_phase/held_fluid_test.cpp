// What model code sets on a held node of the cold plate's loop within a
// step, at any VARIABLES1 call, under the four fluid-loop solvers: the
// inlet's temperature (FGENFI: its enthalpy too), the outlet's pressure, an
// open inlet's mass-source temperature, and the board made a boundary. The
// value holds at every later step end, and the run follows the one with the
// same change made at the opening call of the step in which it was made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "fluids/solvers/two_phase/two_phase.hpp"
#include "model/node_values.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "support/messages.hpp"
#include "tied_walls_fixture.hpp"

namespace tnet {
namespace {

// Water at 60 C and the pipe's pressure, as FINITS forms it.
constexpr double kHotEnthalpy = 251660.75;
// What the board made a boundary at a call of FLTMTS's first sub-step
// costs at most against the run with it made at the macro-step's opening
// (the README's figure), at the outputs to 3000 s.
constexpr double kSubStepDelay = 0.30;

enum class Change {
  InletTemperature,   // FTEMP of the "K" inlet 101 set to 60 C
  InletEnthalpy,      // FENTH of the inlet set to water's at 60 C (FGENFI)
  OutletPressure,     // FPRESS of the "J" outlet 106 raised by 5 kPa
  SourceTemperature,  // the inlet an "F" node fed by its mass source: FRSOR 60 C
  Board,              // the board made a boundary at 50 C
};

const char* name_of(Change c) {
  switch (c) {
    case Change::InletTemperature:
      return "inlet FTEMP";
    case Change::InletEnthalpy:
      return "inlet FENTH";
    case Change::OutletPressure:
      return "outlet FPRESS";
    case Change::SourceTemperature:
      return "source FRSOR";
    case Change::Board:
      return "board B";
  }
  return "";
}

class HeldFluid : public test::ExactRuns {
 protected:
  // One run: the change made at the `call`-th VARIABLES1 call counted from
  // the first whose step starts at or after `from`.
  struct Run {
    int opening = 0;  // the call that opened the step of the change
    // FLTMTS: the first call of the sub-step of the change (after its
    // macro-step's passes, when it is the macro-step's first); else the
    // opening.
    int sub_opening = 0;
    std::vector<double> times;                // outputs after the change
    std::vector<std::vector<double>> values;  // the wall, then the outlet, at each
    std::vector<double> held;                 // the held value at every step end after the change
    bool made = false;
    bool rejected = false;  // a step attempt with the change was rejected
    std::string boxes;
  };

  static double& held_value(Change c) {
    ModelStore& s = store();
    switch (c) {
      case Change::InletTemperature:
        return s.FTEMP(fluid(101));
      case Change::InletEnthalpy:
        return s.FENTH(fluid(101));
      case Change::OutletPressure:
        return s.FPRESS(fluid(106));
      case Change::SourceTemperature:
        return s.FRSOR(fluid(101));
      case Change::Board:
        break;
    }
    return s.TEMP(thermal(10));
  }
  static double set_value(Change c) {
    switch (c) {
      case Change::InletTemperature:
        return 60.0;
      case Change::InletEnthalpy:
        return kHotEnthalpy;
      case Change::OutletPressure:
        return 5000.0;
      case Change::SourceTemperature:
        return 60.0;
      case Change::Board:
        break;
    }
    return 50.0;
  }
  static void make(Change c) {
    if (c == Change::Board) {
      ModelStore& s = store();
      s.STATUS(thermal(10)) = s.STAT2(thermal(10)) = 'B';
    }
    held_value(c) = set_value(c);
  }

  // The cold plate (with the foil when `foil`) loaded for `solver`, the
  // open inlet when the change is the source's.
  void load_plate(const std::string& solver, Change c, double relxca, double timend, bool foil) {
    extend_ = nullptr;
    if (foil)
      extend_ = [](mdb::Model& m) {
        m.main().node(56, {.T = 20.0, .C = 100.0});
        m.main().node(57, {.T = -273.15, .type = 'B'});
        m.main().gr(56, 57, 1.0);
      };
    load_for(solver, test::board(1.0), relxca, timend);
    cc::DTMIN() = 1.0e-3;
    cc::OUTINT() = 1000.0;
    // The inlet's mass source at the inlet's temperature.
    ModelStore& s = store();
    s.FRSOR(fluid(101)) = 20.0;
    if (c == Change::SourceTemperature) s.FLSTT(fluid(101)) = 'F';
    if (solver == "FGENFI") FINITS(" ", 1);
  }

  // Runs `solver` with change c at call `call` counted from the first call
  // whose step (FLTMTS: macro-step) starts at or after `from`; `steps`
  // bounds the steps counted (the run reports whether the call fell in
  // them through `made`).
  Run run(const std::string& solver, Change c, int call, double from, int steps) {
    Run r;
    int calls = 0, keys = 0;
    double key = -1.0;
    bool in_passes = false;  // FLTMTS: within its macro-step's passes
    std::pair<double, double> attempt{-1.0, -1.0};
    double change_step = -1.0;
    blocks_.on_variables1 = [&] {
      const double k = cc::TIMEO();
      if (r.made || !(k >= from)) return;
      ++calls;
      if (k != key) {
        key = k;
        ++keys;
        r.opening = r.sub_opening = calls;
        // A macro-step's opening: its passes ("THERMAL") follow.
        in_passes = solver == "FLTMTS" && cc::TIMEO() == cc::TIMEOT();
      } else if (in_passes && cc::SOLTYP().trim() != "THERMAL") {
        in_passes = false;
        r.sub_opening = calls;
      }
      if (keys > steps || calls != call) return;
      make(c);
      r.made = true;
      change_step = cc::TIMEO();
      attempt = {cc::TIMEO(), cc::TIMEN()};
    };
    blocks_.on_variables2 = [&] {
      if (!r.made) return;
      if (cc::TIMEO() == attempt.first && cc::TIMEN() != attempt.second) r.rejected = true;
      r.held.push_back(held_value(c));
    };
    blocks_.on_output = [&] {
      if (!r.made || !(cc::TIMEN() > change_step)) return;
      r.times.push_back(cc::TIMEN());
      std::vector<double> v;
      for (const test::Wall::Node& n : test::board(1.0).nodes) v.push_back(store().TEMP(thermal(n.number)));
      v.push_back(store().FTEMP(fluid(106)));
      r.values.push_back(v);
    };
    test::MessageRecorder rec;
    entry(solver)();
    for (const test::Message& m : rec.messages())
      if (m.severity >= 2 && m.trimmed().find("RELXCA") == std::string::npos)
        r.boxes += m.routine + " " + std::to_string(m.number) + ": " + m.trimmed() + "\n";
    return r;
  }

  // The largest difference between two runs' outputs at the times both have.
  static double worst(const Run& a, const Run& b) {
    double w = 0.0;
    for (std::size_t i = 0; i < a.times.size(); ++i)
      for (std::size_t j = 0; j < b.times.size(); ++j)
        if (a.times[i] == b.times[j])
          for (std::size_t k = 0; k < a.values[i].size(); ++k)
            w = std::max(w, std::abs(a.values[i][k] - b.values[j][k]));
    return w;
  }
};

class HeldFluidTable : public HeldFluid, public ::testing::WithParamInterface<const char*> {};

TEST_P(HeldFluidTable, ValueSetAtAnyCallOfTwoStepsHoldsAndFollowsTheStepsOpening) {
  // Every VARIABLES1 call of the steps at 1000 s and the next (FLTMTS: its
  // sub-steps, the macro-step's passes counted in its first), every
  // SOLTYP: the held value reads what model code set at every step end
  // after the call (FGENFI's inlet temperature: within 1E-4 K of it, formed
  // again from the enthalpy it set at the node's solved pressure), and
  // every output to 3000 s is within the solvers' convergence bound of the
  // run with the change at the opening call of the step in which it was
  // made. FLTMTS solves the walls once per macro-step: the board made a
  // boundary at a call of a fluid sub-step reads the value from that
  // sub-step's end, the macro-step already solved kept by the other nodes
  // with a capacitance; such a call is held to the run with the change at
  // the sub-step's first call, whose delay against the macro-step's opening
  // is checked apart. Under the sanitizers, RELXCA 1E-3 and the first step.
  const std::string solver = GetParam();
  const bool two_phase = solver == "FGENFI";
  constexpr double kFrom = 1000.0, kEnd = 3000.0;
#ifdef TNET_FLUIDS_REDUCED
  const std::vector<double> tolerances{1.0e-3};
  constexpr int kSteps = 1;
#else
  const std::vector<double> tolerances{1.0e-3, 1.0e-6};
  constexpr int kSteps = 2;
#endif
  for (const Change c : {Change::InletTemperature, Change::InletEnthalpy, Change::OutletPressure,
                         Change::SourceTemperature, Change::Board}) {
    if (c == Change::InletEnthalpy && !two_phase) continue;
    const bool sub_step_delay = c == Change::Board && solver == "FLTMTS";
    for (const double relxca : tolerances) {
      const double bound = relxca > 1.0e-4 ? 0.05 : 1.0e-3;
      std::map<int, Run> openings;
      for (int call = 1;; ++call) {
        SCOPED_TRACE(solver + " " + name_of(c) + " RELXCA " + std::to_string(relxca) + " call " +
                     std::to_string(call));
        load_plate(solver, c, relxca, kEnd, false);
        const Run r = run(solver, c, call, kFrom, kSteps);
        if (!r.made) break;  // past the steps
        EXPECT_EQ(r.boxes, "");
        ASSERT_FALSE(r.held.empty());
        for (const double v : r.held) {
          if (two_phase && c == Change::InletTemperature) {
            // Formed again from the enthalpy at the node's solved
            // pressure at every iteration.
            EXPECT_NEAR(v, set_value(c), 1.0e-4);
          } else {
            EXPECT_EQ(v, set_value(c));
          }
        }
        const int reference = sub_step_delay ? r.sub_opening : r.opening;
        if (reference == call) {
          if (reference != r.opening) {
            // What the sub-step's delay costs against the change at the
            // macro-step's opening.
            ASSERT_TRUE(openings.count(r.opening) == 1);
            EXPECT_LE(worst(r, openings[r.opening]), kSubStepDelay + 0.01);
          }
          openings[call] = r;
          continue;
        }
        ASSERT_TRUE(openings.count(reference) == 1);
        EXPECT_LT(worst(r, openings[reference]), bound);
      }
      // The first sub-step's own first call under FLTMTS's board row.
      EXPECT_EQ(openings.size(), static_cast<std::size_t>(kSteps + (sub_step_delay ? 1 : 0)));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Solvers, HeldFluidTable, ::testing::Values("FLTNTS", "FLTNTF", "FLTMTS", "FGENFI"),
                         [](const ::testing::TestParamInfo<const char*>& p) { return std::string(p.param); });

TEST_F(HeldFluid, EnthalpyOrPressureSetWithinARejectedStepKeepsItsValue) {
  // FGENFI on the cold plate with the foil, whose first step is halved: the
  // inlet's enthalpy (water at 60 C) or the outlet's pressure set at each
  // of the run's first 12 calls, in its first step's rejected attempts: the value
  // reads what was set at every step end, and every output is within 1E-6
  // K of the run with the change at the run's first call where the call
  // fell in a rejected attempt (else within 0.05 K).
  for (const Change c : {Change::InletEnthalpy, Change::OutletPressure}) {
    Run first;
    int rejected = 0;
    for (int call = 1; call <= 12; ++call) {
      SCOPED_TRACE(std::string(name_of(c)) + " call " + std::to_string(call));
      load_plate("FGENFI", c, 1.0e-3, 2000.0, true);
      const Run r = run("FGENFI", c, call, 0.0, 1);
      if (!r.made) break;
      EXPECT_EQ(r.boxes, "");
      ASSERT_FALSE(r.held.empty());
      for (const double v : r.held) EXPECT_EQ(v, set_value(c));
      if (call == 1) {
        first = r;
        continue;
      }
      if (r.rejected) ++rejected;
      EXPECT_LT(worst(r, first), r.rejected ? 1.0e-6 : 0.05);
    }
    EXPECT_GT(rejected, 3);  // the calls fell in rejected attempts
  }
}

class NoStorageTable : public HeldFluid, public ::testing::WithParamInterface<const char*> {};

TEST_P(NoStorageTable, InletWrittenAtEveryCallAndChangedTwiceWithinAStep) {
  // The solver on the cold plate with its pipe nodes 103 and 104 without
  // storage ("H"), the inlet's FTEMP written at every VARIABLES1 call: 20 C
  // up to the step's passes at 1000 s, then 40 C from their call n1 and
  // 60 C from their call n2, for every n1 < n2 among them (FLTNTF: the
  // thermal passes, the fluid passes and the thermal passes run again after
  // them; FLTNTS: its joint implicit passes; FLTMTS: the passes of its first
  // sub-step, the macro-step's counted in it).
  // The nodes without storage are balanced against the step's last start
  // values wherever the second change falls: at the step's end and every
  // later one to 1010 s that ends at the same time, within 1E-4 K of the
  // run with 60 C written from call n1. So too with 60 C from call n1 moved
  // by 1E-9 K at every later call, a value that changes at every call.
  const std::string solver = GetParam();
  constexpr double kFrom = 1000.0, kEnd = 1010.0;
  const int no_storage[] = {103, 104};
  struct Ends {
    std::vector<double> times;
    std::vector<std::vector<double>> fluid;  // nodes 102 .. 106 at each step end
    int calls = 0;                           // the passes' calls of the step at kFrom
    std::string boxes;
  };
  auto run_flips = [&](int n1, int n2, bool jitter = false) {
    load_plate(solver, Change::InletTemperature, 1.0e-6, kEnd, false);
    for (const int n : no_storage) store().FLSTT(fluid(n)) = 'H';
    Ends e;
    double key = -1.0;
    bool past = false;
    blocks_.on_variables1 = [&] {
      double& inlet = store().FTEMP(fluid(101));
      if (!(cc::TIMEO() >= kFrom)) return;
      past = past || (key >= 0.0 && cc::TIMEO() != key);
      key = cc::TIMEO();
      if (past || cc::SOLTYP().trim() != "THERMAL") {
        inlet = past ? 60.0 : 20.0;
        return;
      }
      ++e.calls;
      inlet = e.calls >= n2 ? 60.0 : e.calls >= n1 ? 40.0 : 20.0;
      if (jitter && e.calls >= n2) inlet += 1.0e-9 * (e.calls % 2);
    };
    blocks_.on_variables2 = [&] {
      if (!(cc::TIMEN() > kFrom)) return;
      e.times.push_back(cc::TIMEN());
      std::vector<double> f;
      for (int n = 102; n <= 106; ++n) f.push_back(store().FTEMP(fluid(n)));
      e.fluid.push_back(f);
    };
    test::MessageRecorder rec;
    entry(solver)();
    for (const test::Message& m : rec.messages())
      if (m.severity >= 2 && m.trimmed().find("RELXCA") == std::string::npos)
        e.boxes += m.routine + " " + std::to_string(m.number) + ": " + m.trimmed() + "\n";
    return e;
  };
  // The largest difference at the step ends that two runs share.
  auto differ = [](const Ends& a, const Ends& b) {
    double w = 0.0;
    for (std::size_t k = 0; k < a.times.size() && k < b.times.size() && a.times[k] == b.times[k]; ++k)
      for (std::size_t j = 0; j < a.fluid[k].size(); ++j)
        w = std::max(w, std::abs(a.fluid[k][j] - b.fluid[k][j]));
    return w;
  };
  int pairs = 0;
  for (int n1 = 1;; ++n1) {
    const Ends once = run_flips(n1, n1);
    if (once.calls < n1) break;
    EXPECT_EQ(once.boxes, "");
    ASSERT_FALSE(once.times.empty());
    {
      SCOPED_TRACE("n1 " + std::to_string(n1) + " moved at every later call");
      const Ends e = run_flips(n1, n1, true);
      EXPECT_EQ(e.boxes, "");
      ASSERT_FALSE(e.times.empty());
      ASSERT_EQ(e.times[0], once.times[0]);
      EXPECT_LT(differ(e, once), 1.0e-4);
    }
    for (int n2 = n1 + 1;; ++n2) {
      SCOPED_TRACE("n1 " + std::to_string(n1) + " n2 " + std::to_string(n2));
      const Ends e = run_flips(n1, n2);
      if (e.calls < n2) break;
      ++pairs;
      EXPECT_EQ(e.boxes, "");
      ASSERT_FALSE(e.times.empty());
      ASSERT_EQ(e.times[0], once.times[0]);
      EXPECT_LT(differ(e, once), 1.0e-4);
    }
  }
  EXPECT_GT(pairs, 5);
}

INSTANTIATE_TEST_SUITE_P(Solvers, NoStorageTable, ::testing::Values("FLTNTF", "FLTNTS", "FLTMTS"),
                         [](const ::testing::TestParamInfo<const char*>& p) { return std::string(p.param); });

}  // namespace
}  // namespace tnet
