// Whole runs of the single-phase solvers against physics: a pumped, heated
// and cooled water ring (equal flows, the heat balance at steady state and
// over a transient, the three solvers agreeing), the advection of a
// temperature step through a long pipe with and without the transport time
// lag, and the cyclic driver running each solver.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "cyclic/cyclic.hpp"
#include "fluids/properties/properties.hpp"
#include "fluids/solvers/single_phase/single_phase.hpp"
#include "single_phase_fixture.hpp"
#include "store/layout.hpp"

namespace tnet {
namespace {

using test::SinglePhaseTest;

constexpr double kQ = 100.0;       // W into ring node 3
constexpr double kSinkG = 20.0;    // W/K from ring node 6 to the sink
constexpr double kSinkT = 10.0;    // sink temperature
constexpr double kWallC = 2000.0;  // J/K of the wall on ring node 4
constexpr int kRing = 7;

double cp_of(int j) {
  const ModelStore& s = store();
  return XCP(s.FPRESS(j), s.FTEMP(j), s.FQUAL(j), FTYPEI(s.FTYPE(j).view()), 0);
}
double rho_of(int j) {
  const ModelStore& s = store();
  return XRHO(s.FPRESS(j), s.FTEMP(j), s.FQUAL(j), FTYPEI(s.FTYPE(j).view()), 0);
}

class Physics : public SinglePhaseTest {
 protected:
  // Seven water nodes in a ring 1 -> 2 -> ... -> 7 -> 1 (node 1 "J"), a
  // pump of 2000 Pa on link 1-2, local losses on every link; Q into node
  // 3; node 6 joined by GL to the sink (boundary node 20); node 4 by GL 5
  // to the wall (node 21, C 2000). Everything starts at 20.
  void load_ring(std::string_view solver) {
    mdb::Model m("RING");
    for (int n = 1; n <= kRing; ++n)
      m.main().fnode(n, test::pipe_node("WATER", 0.0, 20.0, 0.02, 1.0, n == 1 ? 'J' : 'F'));
    for (int n = 1; n <= kRing; ++n) m.main().link(n, n % kRing + 1).gp = 1.0e-3;
    m.main().node(20, {.T = kSinkT, .type = 'B'});
    m.main().node(21, {.T = 20.0, .C = kWallC});
    m.main().gl(20, 6, kSinkG);
    m.main().gl(21, 4, 5.0);
    load_run(m);
    ModelStore& s = store();
    s.FPSRC(link(1, 2)) = 2000.0;
    s.FQSOR(fluid(3)) = kQ;
    cc::DAMPM() = 0.5;
    cc::RELXMA() = 1.0e-6;
    cc::DTIMEI() = 10.0;
    cc::DTMAX() = 10.0;
    cc::FSTEPS() = 2;
    cc::OUTINT() = 1000.0;
    cc::TIMELA() = "NO";
    (void)solver;
  }

  // Fluid mass x cp x temperature summed with the wall's C x T.
  double stored_heat() {
    const ModelStore& s = store();
    double e = kWallC * s.TEMP(thermal(21));
    for (int n = 1; n <= kRing; ++n) {
      const int j = fluid(n);
      e += rho_of(j) * s.FVOL(j) * cp_of(j) * s.FTEMP(j);
    }
    return e;
  }
  double fluid_mass() {
    double mass = 0.0;
    for (int n = 1; n <= kRing; ++n) mass += rho_of(fluid(n)) * store().FVOL(fluid(n));
    return mass;
  }
};

TEST_F(Physics, WaterRingOverATransientKeepsItsHeatBalance) {
  // Over 300 s: the heat stored in fluid and wall equals the heat put in
  // less the heat given to the sink (trapezoid over the accepted steps).
  for (const char* solver : {"FLTMTS", "FLTNTF", "FLTNTS"}) {
    SCOPED_TRACE(solver);
    load_ring(solver);
    cc::TIMEND() = 300.0;
    const double e0 = stored_heat();
    const double mass0 = fluid_mass();
    const int sink_node = fluid(6);
    double sink = 0.0, t_last = 0.0, q_last = kSinkG * (20.0 - kSinkT);
    blocks_.on_variables2 = [&] {
      const double q = kSinkG * (store().FTEMP(sink_node) - kSinkT);
      sink += 0.5 * (q + q_last) * (cc::TIMEN() - t_last);
      q_last = q;
      t_last = cc::TIMEN();
    };
    expect_tops_kept(test::solver_entry(solver));
    EXPECT_EQ(t_last, 300.0);
    const double gained = stored_heat() - e0;
    const double expected = kQ * 300.0 - sink;
    EXPECT_NEAR(gained, expected, 0.02 * kQ * 300.0) << "sink " << sink;
    // The J node holds the pressure and takes up the expansion only: the
    // mass changes by less than the density change over a few kelvins.
    EXPECT_NEAR(fluid_mass(), mass0, 2.0e-3 * mass0);
  }
}

TEST_F(Physics, WaterRingAtSteadyState) {
  // Equal flows; the heat reaches the sink; the rise across the heated node
  // is Q / (M cp); the three solvers agree.
  std::map<std::string, std::vector<double>> temperatures;
  for (const char* solver : {"FLTMTS", "FLTNTF", "FLTNTS"}) {
    SCOPED_TRACE(solver);
    load_ring(solver);
    cc::TIMEND() = 8000.0;
    cc::DTMAX() = 40.0;
    cc::DTIMEI() = 40.0;
    test::solver_entry(solver)();
    const ModelStore& s = store();
    const double flow = s.FMFLO(link(1, 2));
    EXPECT_GT(flow, 0.0);
    for (int n = 1; n <= kRing; ++n) EXPECT_NEAR(s.FMFLO(link(n, n % kRing + 1)), flow, 1.0e-5 * flow) << n;
    EXPECT_NEAR(kSinkG * (s.FTEMP(fluid(6)) - kSinkT), kQ, 0.01 * kQ);
    const double cp = 0.5 * (cp_of(fluid(2)) + cp_of(fluid(3)));
    EXPECT_NEAR(s.FTEMP(fluid(3)) - s.FTEMP(fluid(2)), kQ / (flow * cp), 0.01 * kQ / (flow * cp));
    std::vector<double>& t = temperatures[solver];
    for (int n = 1; n <= kRing; ++n) t.push_back(s.FTEMP(fluid(n)));
    t.push_back(s.TEMP(thermal(21)));
  }
  for (std::size_t k = 0; k < temperatures["FLTNTS"].size(); ++k) {
    EXPECT_NEAR(temperatures["FLTMTS"][k], temperatures["FLTNTS"][k], 0.02) << k;
    EXPECT_NEAR(temperatures["FLTNTF"][k], temperatures["FLTNTS"][k], 0.02) << k;
  }
}

// ---- Advection and the transport time lag ---------------------------------------

class Advection : public SinglePhaseTest {
 protected:
  static constexpr double kFlow = 0.1;     // kg/s
  static constexpr double kStep = 1000.0;  // time of the inlet step

  // Inlet node 1 ("K", energy held) fed by a mass source of 0.1 kg/s, a
  // long pipe node 2 (D 0.05, L 10) and an outlet node 3 ("J"). Inlet and
  // outlet (L 1) are long enough that FLTNTF's explicit step stays at DTMAX
  // and its hundred lag slots reach back further than the pipe's residence
  // time. The inlet is at 20 and steps to 50 at t = 1000.
  void load_pipe(bool lag) {
    mdb::Model m("PIPE");
    m.main().fnode(1, test::pipe_node("WATER", 0.0, 20.0, 0.05, 1.0, 'K'));
    m.main().fnode(2, test::pipe_node("WATER", 0.0, 20.0, 0.05, 10.0));
    m.main().fnode(3, test::pipe_node("WATER", 0.0, 20.0, 0.05, 1.0, 'J'));
    m.main().link(1, 2).gp = 1.0e-2;
    m.main().link(2, 3).gp = 1.0e-2;
    load_run(m);
    ModelStore& s = store();
    s.FMSOR(fluid(1)) = kFlow;
    s.FRSOR(fluid(1)) = 20.0;
    cc::DAMPM() = 0.5;
    cc::RELXMA() = 1.0e-6;
    cc::DTIMEI() = 10.0;
    cc::DTMAX() = 10.0;
    cc::FSTEPS() = 1;
    cc::OUTINT() = 500.0;
    cc::TIMEND() = 4000.0;
    cc::TIMELA() = lag ? "YES" : "NO";
    const int inlet = fluid(1);
    blocks_.on_variables1 = [inlet] {
      const double t = cc::TIMEM() >= kStep ? 50.0 : 20.0;
      store().FTEMP(inlet) = t;
      store().FRSOR(inlet) = t;
    };
    const int pipe = fluid(2);
    blocks_.on_variables2 = [this, pipe] { history_[cc::TIMEN()] = store().FTEMP(pipe); };
  }
  // The pipe node's temperature at the accepted time nearest to t.
  double at(double t) const {
    auto it = history_.lower_bound(t);
    return it->second;
  }
  std::map<double, double> history_;
};

TEST_F(Advection, AStepTravelsWithTheLagAndSpreadsWithoutIt) {
  // Without the lag the pipe node is a first-order lag of time constant
  // tau = m / W; with it the inlet temperature of tau earlier enters.
  for (const char* solver : {"FLTMTS", "FLTNTF", "FLTNTS"}) {
    for (bool lag : {false, true}) {
      SCOPED_TRACE(std::string(solver) + (lag ? " lag" : " no lag"));
      history_.clear();
      load_pipe(lag);
      test::solver_entry(solver)();
      const ModelStore& s = store();
      const int pipe = fluid(2);
      const double tau = rho_of(pipe) * s.FVOL(pipe) / kFlow;  // about 196 s
      EXPECT_NEAR(s.FMFLO(link(1, 2)), kFlow, 1.0e-4 * kFlow);
      if (lag && std::string_view(solver) == "FLTNTF") {
        // The explicit update takes the delayed inlet temperature itself.
        EXPECT_NEAR(at(kStep + 0.5 * tau), 20.0, 1.0);
        EXPECT_NEAR(at(kStep + 1.5 * tau), 50.0, 1.0);
      } else if (lag) {
        // The implicit schemes balance the node on the mean of the current
        // and the delayed inlet temperature: towards 35 for one residence
        // time, then towards 50.
        const double at_tau = 20.0 + 15.0 * (1.0 - std::exp(-1.0));
        EXPECT_NEAR(at(kStep + 0.5 * tau), 20.0 + 15.0 * (1.0 - std::exp(-0.5)), 1.0);
        EXPECT_NEAR(at(kStep + 2.0 * tau), 50.0 - (50.0 - at_tau) * std::exp(-1.0), 1.0);
      } else {
        EXPECT_NEAR(at(kStep + 0.5 * tau), 20.0 + 30.0 * (1.0 - std::exp(-0.5)), 1.5);
        EXPECT_NEAR(at(kStep + tau), 20.0 + 30.0 * (1.0 - std::exp(-1.0)), 1.5);
      }
      EXPECT_NEAR(s.FTEMP(pipe), 50.0, 0.05);
    }
  }
}

// ---- A pipe of short nodes at long steps ------------------------------------------

// Ten water nodes of 0.02 m (D 0.01 m) carry 0.05 kg/s: 0.031 s of residence
// per node, far below steps of 1 and 10 s. Crank-Nicolson's factor per step
// on such a node is near -1; the implicit schemes must not ring.
class ShortPipe : public SinglePhaseTest {
 protected:
  static constexpr double kFlow = 0.05;  // kg/s
  static constexpr int kNodes = 10;
  static constexpr double kHeated = 40.09;  // C at the outlet by the heat balance

  // Inlet node 1 ("K", at tin, fed by the mass source), pipe nodes 2..11,
  // outlet node 12 ("J", holding the pressure), all starting at 20 C. With
  // `heated` the pipe nodes share the heat that takes the flow from 20 C to
  // kHeated (its enthalpy rise, from the property library).
  void load(bool lag, double dt, bool heated, double tin) {
    mdb::Model m("SHORT");
    m.main().fnode(1, test::pipe_node("WATER", 0.0, 20.0, 0.01, 0.02, 'K'));
    for (int n = 2; n <= kNodes + 1; ++n) m.main().fnode(n, test::pipe_node("WATER", 0.0, 20.0, 0.01, 0.02));
    m.main().fnode(kNodes + 2, test::pipe_node("WATER", 0.0, 20.0, 0.01, 0.02, 'J'));
    for (int n = 1; n <= kNodes + 1; ++n) m.main().link(n, n + 1).gp = 1.0e-2;
    load_run(m);
    ModelStore& s = store();
    s.FMSOR(fluid(1)) = kFlow;
    const double rise = XENTH(0.0, kHeated, 0.0, 2, 0) - XENTH(0.0, 20.0, 0.0, 2, 0);
    for (int n = 2; n <= kNodes + 1; ++n) s.FQSOR(fluid(n)) = heated ? kFlow * rise / kNodes : 0.0;
    cc::DAMPM() = 0.5;
    cc::RELXMA() = 1.0e-6;
    cc::DTIMEI() = dt;
    cc::DTMAX() = dt;
    cc::FSTEPS() = 1;
    cc::OUTINT() = 10.0;
    cc::TIMEND() = 60.0;
    cc::TIMELA() = lag ? "YES" : "NO";
    const int inlet = fluid(1);
    blocks_.on_variables1 = [inlet, tin] {
      store().FTEMP(inlet) = tin;
      store().FRSOR(inlet) = tin;
    };
    const int outlet = fluid(kNodes + 1);
    blocks_.on_output = [this, outlet] { outputs_.push_back(store().FTEMP(outlet)); };
    blocks_.on_variables2 = [this, outlet] { steps_.push_back(store().FTEMP(outlet)); };
  }
  std::vector<double> outputs_, steps_;
};

TEST_F(ShortPipe, NoRingingAtStepsLongerThanTheResidenceTime) {
  // A heated pipe reads the balance's outlet temperature at every output
  // after the first (at 0 s); an inlet step from 20 to 30 C does not
  // overshoot, at any accepted step. FLTNTS at steps of 1 and 10 s; FLTNTF,
  // explicit, takes its own stable steps below DTMAX.
  struct Run {
    const char* solver;
    bool lag;
    double dt;
  };
  const Run runs[] = {{"FLTNTS", false, 1.0},
                      {"FLTNTS", false, 10.0},
                      {"FLTNTS", true, 1.0},
                      {"FLTNTS", true, 10.0},
                      {"FLTNTF", false, 10.0}};
  for (const Run& r : runs) {
    SCOPED_TRACE(std::string(r.solver) + (r.lag ? " lag" : " no lag") + " dt " + std::to_string(r.dt));
    outputs_.clear();
    steps_.clear();
    load(r.lag, r.dt, true, 20.0);
    test::solver_entry(r.solver)();
    ASSERT_EQ(outputs_.size(), 7u);
    for (std::size_t k = 1; k < outputs_.size(); ++k)
      EXPECT_NEAR(outputs_[k], kHeated, 0.5) << "output " << k;

    outputs_.clear();
    steps_.clear();
    load(r.lag, r.dt, false, 30.0);
    test::solver_entry(r.solver)();
    ASSERT_FALSE(steps_.empty());
    for (std::size_t k = 0; k < steps_.size(); ++k) EXPECT_LT(steps_[k], 30.5) << "step " << k;
    EXPECT_NEAR(steps_.back(), 30.0, 0.05);
  }
}

TEST_F(ShortPipe, SplitStepsKeepCrankNicolson) {
  // FLTMTS's fluid sub-steps keep Crank-Nicolson whatever the residence
  // time: with one 10 s sub-step per step the heated pipe's outlet still
  // alternates about the balance, as it always did, with and without the
  // lag.
  const double before[] = {20.0,
                           58.801873068014942,
                           22.637056748713018,
                           56.302146066257983,
                           25.015377660619563,
                           54.049241648478215,
                           27.156288293450473};
  for (bool lag : {false, true}) {
    SCOPED_TRACE(lag ? "lag" : "no lag");
    outputs_.clear();
    load(lag, 10.0, true, 20.0);
    FLTMTS();
    ASSERT_EQ(outputs_.size(), std::size(before));
    for (std::size_t k = 0; k < outputs_.size(); ++k)
      EXPECT_NEAR(outputs_[k], before[k], 1e-9 * before[k]) << "output " << k;
  }
}

// ---- The cyclic driver -----------------------------------------------------------

TEST_F(Physics, CyclicDriverRunsEachSolver) {
  // A small ring heated by Q (1 + sin(2 pi t / P)) and cooled to the sink:
  // the cycles converge; during them SOLVER reads "CYFL1P"; after them the
  // tops, TIMEO and TIMEND are back.
  constexpr double kPeriod = 200.0;
  for (const char* solver : {"FLTMTS", "FLTNTF", "FLTNTS"}) {
    SCOPED_TRACE(solver);
    mdb::Model m("CYCLE");
    for (int n = 1; n <= 3; ++n)
      m.main().fnode(n, test::pipe_node("WATER", 0.0, 20.0, 0.02, 0.2, n == 1 ? 'J' : 'F'));
    for (int n = 1; n <= 3; ++n) m.main().link(n, n % 3 + 1).gp = 1.0e-3;
    m.main().node(20, {.T = kSinkT, .type = 'B'});
    m.main().gl(20, 3, kSinkG);
    load_run(m);
    ModelStore& s = store();
    s.FPSRC(link(1, 2)) = 2000.0;
    cc::DAMPM() = 0.5;
    cc::RELXMA() = 1.0e-6;
    cc::DTIMEI() = 5.0;
    cc::DTMAX() = 5.0;
    cc::OUTINT() = kPeriod;
    const int heated = fluid(2);
    std::vector<std::string> kinds;
    blocks_.on_variables1 = [&] {
      store().FQSOR(heated) = kQ * (1.0 + std::sin(2.0 * std::numbers::pi * cc::TIMEM() / kPeriod));
      kinds.push_back(std::string(cc::SOLVER().trim()));
    };
    test::MessageRecorder rec;
    expect_tops_kept([&] { SOLCYC(solver, 0.01, 1.0e10, kPeriod, 40, " ", "NONE"); });
    for (const test::Message& msg : rec.messages()) EXPECT_LT(msg.severity, 3) << msg.trimmed();
    ASSERT_FALSE(kinds.empty());
    for (std::size_t k = 1; k < kinds.size(); ++k) EXPECT_EQ(kinds[k], "CYFL1P") << k;
    EXPECT_EQ(cc::TIMEO(), 0.0);
    EXPECT_EQ(cc::SOLVER().trim(), "");
    // Over one cycle at periodic steady state the mean heat to the sink is Q.
    EXPECT_NEAR(s.FTEMP(fluid(3)), kSinkT + kQ / kSinkG, 0.5 * kQ / kSinkG);
  }
}

}  // namespace
}  // namespace tnet
