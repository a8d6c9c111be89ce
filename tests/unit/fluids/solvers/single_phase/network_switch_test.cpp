// Networks that change during a run under the four fluid-loop solvers with
// thermal nodes: a conductance switched by VARIABLES1 at the start of a
// step against the whole network solved exactly with the switch, a node
// made a boundary by VARIABLES1 inside a step's passes, and a wall driven
// below absolute zero.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "store/layout.hpp"
#include "tied_walls_fixture.hpp"

namespace tnet {
namespace {

using test::board;
using test::chain;
using test::pair;
using test::Switch;
using test::Wall;

const char* const kSolvers[] = {"FGENFI", "FLTMTS", "FLTNTF", "FLTNTS"};

class NetworkSwitch : public test::ExactRuns {
 protected:
  // From the first VARIABLES1 call with TIMEO at or after sw.time on, the
  // conductances of sw as set by model code.
  void switch_at(const Switch& sw) {
    std::vector<std::pair<int, double>> set;
    for (const Wall::Edge& e : sw.set) set.emplace_back(gl(e.a, e.b), e.g);
    blocks_.on_variables1 = [set, time = sw.time] {
      if (!(cc::TIMEO() >= time)) return;
      for (const auto& [index, g] : set) store().GLIN(index) = g;
    };
  }

  // Runs `solver`: false, with a failure naming its messages, when a FATAL
  // ERROR ended the run.
  static bool ends(const std::string& solver, const test::MessageRecorder& rec) {
    try {
      entry(solver)();
    } catch (...) {
      ADD_FAILURE() << "the run ended early:\n" << at_least(rec, 3);
      return false;
    }
    return true;
  }

  // The messages of a run at or above `severity`, one per line.
  static std::string at_least(const test::MessageRecorder& rec, int severity) {
    std::string out;
    for (const test::Message& m : rec.messages())
      if (m.severity >= severity)
        out += m.routine + " " + std::to_string(m.number) + ": " + m.trimmed() + "\n";
    return out;
  }
};

TEST_F(NetworkSwitch, ClosingFollowsTheExactNetwork) {
  // The board's GL 10-20 (1 W/K to its massless interface 20) and the
  // pair's GL 20-21 (1.5 W/K between the massless 20 and 21) closed to 1E5
  // by the VARIABLES1 that opens the step at 4000 s. Every output after the
  // switch within 0.1 K of the network solved exactly with the switch (0.06
  // K at most), no FAILURE or FATAL ERROR. FLTNTF, whose steps the tied
  // board limits to 4.75 ms, runs to 4400 s.
  struct Case {
    Wall wall;
    Switch sw;
  };
  const Case cases[] = {{board(1.0), {4000.0, {{10, 20, 1.0e5}}}}, {pair(1.5), {4000.0, {{20, 21, 1.0e5}}}}};
  for (const char* solver : kSolvers)
    for (const Case& c : cases)
      for (const double relxca : {1.0e-3, 1.0e-6}) {
        SCOPED_TRACE(std::string(solver) + " " + c.wall.name + " RELXCA " + std::to_string(relxca));
        const bool explicit_steps = std::string(solver) == "FLTNTF";
        load_for(solver, c.wall, relxca, explicit_steps ? 4400.0 : 40000.0);
        cc::DTMIN() = 1.0e-3;
        if (explicit_steps) cc::OUTINT() = 200.0;
        switch_at(c.sw);
        const Water water_used = water();
        test::MessageRecorder rec;
        if (!ends(solver, rec)) continue;
        ASSERT_FALSE(times_.empty());
        EXPECT_EQ(times_.back(), cc::TIMEND());
        EXPECT_LT(worst_against_exact(c.wall, water_used, c.sw.time, &c.sw), 0.1);
        EXPECT_EQ(at_least(rec, 3), "");
      }
}

TEST_F(NetworkSwitch, ClosingBetweenCallsFollowsTheExactNetwork) {
  // The board's interface closed between two calls of the solver, as
  // EXECUTION would between a run to 4000 s and the next: the second call's
  // first step balances the interface again against the closed network.
  const Wall w = board(1.0);
  const Switch sw{4000.0, {{10, 20, 1.0e5}}};
  for (const char* solver : kSolvers) {
    SCOPED_TRACE(solver);
    const bool explicit_steps = std::string(solver) == "FLTNTF";
    load_for(solver, w, 1.0e-3, 4000.0);
    cc::DTMIN() = 1.0e-3;
    if (explicit_steps) cc::OUTINT() = 200.0;
    const Water water_used = water();
    test::MessageRecorder rec;
    if (!ends(solver, rec)) continue;
    store().GLIN(gl(10, 20)) = 1.0e5;
    cc::TIMEND() = explicit_steps ? 4400.0 : 12000.0;
    if (!ends(solver, rec)) continue;
    EXPECT_EQ(times_.back(), cc::TIMEND());
    EXPECT_LT(worst_against_exact(w, water_used, sw.time, &sw), 0.1);
    EXPECT_EQ(at_least(rec, 3), "");
  }
}

TEST_F(NetworkSwitch, ClosingWithinARepeatedStepFollowsTheExactNetwork) {
  // The board's interface closed by the 1st, 3rd or 5th VARIABLES1 call of
  // the step (FLTMTS: macro-step) at 4000 s, under a DTPMAX of 10 K that
  // the board's fall after the closing exceeds: the step is solved again,
  // shorter, from its start, which the interface must reach balanced on the
  // closed network however far the first attempt got (0.05 K off the
  // exact network; 0.19 K where the repeat starts from the interface
  // balanced on the open contact).
  const Wall w = board(1.0);
  const Switch sw{4000.0, {{10, 20, 1.0e5}}};
  for (const char* solver : {"FLTMTS", "FLTNTS"})
    for (const int call : {1, 3, 5}) {
      SCOPED_TRACE(std::string(solver) + " call " + std::to_string(call));
      load_for(solver, w, 1.0e-3, 12000.0);
      cc::DTMIN() = 1.0e-3;
      cc::DTPMAX() = 10.0;
      const int tie = gl(10, 20);
      int calls = 0;
      blocks_.on_variables1 = [&calls, call, tie] {
        if (cc::TIMEO() >= 4000.0 && ++calls >= call) store().GLIN(tie) = 1.0e5;
      };
      const Water water_used = water();
      test::MessageRecorder rec;
      if (!ends(solver, rec)) continue;
      EXPECT_EQ(times_.back(), cc::TIMEND());
      EXPECT_LT(worst_against_exact(w, water_used, sw.time, &sw), 0.1);
      EXPECT_EQ(at_least(rec, 3), "");
    }
}

TEST_F(NetworkSwitch, ChainTiedFromASwitchRingsAsTheTrapezoid) {
  // The chain 31-38 (1000 J/K each, 10 W into 31, 38 cooled) whose seven
  // 1 W/K links become ties of 1E5 at 4000 s. Its nodes all have a
  // capacitance: nothing is balanced again, and the trapezoid's 600 s steps
  // (amplification about -1 on the chain's stiff modes) carry the chain's
  // gradient at the switch on, flipping its sign at each step, where the
  // network evens it out at once. The joint steps solve each step of the
  // trapezoid on the switched network exactly.
  Switch sw{4000.0, {}};
  for (int k = 31; k < 38; ++k) sw.set.push_back({k, k + 1, 1.0e5});
  for (const char* solver : {"FLTNTS", "FLTMTS", "FGENFI"}) {
    SCOPED_TRACE(solver);
    const Wall w = chain(1.0);
    load_for(solver, w, 1.0e-6, 40000.0);
    cc::DTMIN() = 1.0e-3;
    switch_at(sw);
    const Water water_used = water();
    test::MessageRecorder rec;
    if (!ends(solver, rec)) continue;
    // About 12.9 K at the outputs, as the trapezoid of the same steps rings.
    const double worst = worst_against_exact(w, water_used, sw.time, &sw);
    EXPECT_GT(worst, 12.0);
    EXPECT_LT(worst, 13.5);
    // FLTMTS's steps are its sub-steps, not the thermal macro-steps.
    if (std::string(solver) != "FLTMTS") {
      EXPECT_LT(worst_against_same_steps(w, &sw), 1.0e-3);
    }
    EXPECT_EQ(at_least(rec, 3), "");
  }
}

TEST_F(NetworkSwitch, MemberMadeABoundaryInsideAStepIsHeld) {
  // The pair tied by 1E5 from the start; model code makes one of its
  // massless members a boundary at 50 C by the second VARIABLES1 call of the
  // thermal passes after 4000 s (inside a step). That member reads 50 C
  // exactly at every output after it, whichever member it is (a group is no
  // longer solved through its first member alone), and the run ends
  // without a FAILURE or FATAL ERROR.
  struct Case {
    const char* solver;
    int method;
  };
  const Case cases[] = {{"FGENFI", 0}, {"FLTMTS", 0}, {"FLTNTF", 0}, {"FLTNTS", 0}, {"FLTNTS", 1}};
  for (const Case c : cases)
    for (const int member : {20, 21}) {
      SCOPED_TRACE(std::string(c.solver) + " METHOD " + std::to_string(c.method) + " member " +
                   std::to_string(member));
      const Wall w = pair(1.0e5);
      const bool explicit_steps = std::string(c.solver) == "FLTNTF";
      load_for(c.solver, w, 1.0e-6, explicit_steps ? 4400.0 : 40000.0);
      cc::DTMIN() = 1.0e-3;
      cc::METHOD() = c.method;
      if (explicit_steps) cc::OUTINT() = 200.0;
      int thermal_calls = 0;
      double held_from = -1.0;
      blocks_.on_variables2 = [&] { thermal_calls = 0; };
      blocks_.on_variables1 = [&, member] {
        if (!(cc::TIMEO() >= 4000.0) || held_from >= 0.0 || cc::SOLTYP().trim() != "THERMAL") return;
        if (++thermal_calls < 2) return;
        // As STATST does for a node of an active submodel.
        ModelStore& st = store();
        st.STATUS(thermal(member)) = 'B';
        st.STAT2(thermal(member)) = 'B';
        st.TEMP(thermal(member)) = 50.0;
        held_from = cc::TIMEO();
      };
      test::MessageRecorder rec;
      if (!ends(c.solver, rec)) continue;
      ASSERT_GE(held_from, 4000.0) << "no second thermal call after 4000 s";
      EXPECT_EQ(at_least(rec, 3), "");
      const std::size_t k = w.index(member);
      int after = 0;
      for (std::size_t t = 0; t < times_.size(); ++t) {
        if (!(times_[t] > held_from)) continue;
        ++after;
        EXPECT_EQ(temps_[t][k], 50.0) << "at " << times_[t];
      }
      EXPECT_GT(after, 0);
    }
}

TEST_F(NetworkSwitch, WallBelowAbsoluteZeroEndsTheRun) {
  // The board's massless interface drained by a 1 kW load balances at about
  // -646 C in the first step and drags the board below 0 K with it: though
  // neither radiates, a fluid loop's wall below 0 K ends the run, naming the
  // first such node.
  struct Case {
    const char* solver;
    int number;
  };
  for (const Case c : {Case{"FGENFI", 12}, Case{"FLTMTS", 13}, Case{"FLTNTF", 10}, Case{"FLTNTS", 11}}) {
    SCOPED_TRACE(c.solver);
    Wall w = board(1.0);
    w.nodes[w.index(20)].Q = -1000.0;
    load_for(c.solver, w, 1.0e-3, 40000.0);
    const test::Message fatal = fatal_keeping_tops([&] { entry(c.solver)(); });
    EXPECT_EQ(fatal.routine, c.solver);
    EXPECT_EQ(fatal.number, c.number);
    EXPECT_EQ(fatal.trimmed().rfind(std::string(c.solver) + ": Temperature below absolute zero@", 0), 0u)
        << fatal.trimmed();
    EXPECT_NE(fatal.trimmed().find("in main model"), std::string::npos) << fatal.trimmed();
  }
}

}  // namespace
}  // namespace tnet
