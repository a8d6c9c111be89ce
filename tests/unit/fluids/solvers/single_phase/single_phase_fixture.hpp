// Fixture of the single-phase solver tests: small thermal and fluid models
// and the control constants every run of FLTMTS, FLTNTF and FLTNTS needs,
// each test changing only what it is about.
#pragma once

#include <functional>
#include <string_view>

#include "diagnostics/undefined.hpp"
#include "fluids/solvers/single_phase/single_phase.hpp"
#include "store/control_constants.hpp"
#include "support/fluid_harness.hpp"

namespace tnet::test {

// The three solvers by name.
inline std::function<void()> solver_entry(std::string_view name) {
  if (name == "FLTMTS") return &FLTMTS;
  if (name == "FLTNTF") return &FLTNTF;
  return &FLTNTS;
}

class SinglePhaseTest : public FluidLoopTest {
 protected:
  // Loads m and defines the settings of a run from 0 to 10: NLOOP 50,
  // RELXCA, FRLXCA 1E-6, RELXMA 1E-8, FSTEPS 2, DTIMEI 1, OUTINT 5, DAMPT,
  // DAMPM 1, MINFLO 1E-9, MINDP 1E-6, DTPMAX 1E3, RLCOUR 0.5, METHOD 0,
  // NLOOPH and NLOOPT 0 (NLOOP), TIMELA "NO"; DTMIN and DTMAX undefined.
  void load_run(mdb::Model& m) {
    load_fluid(m);
    cc::NLOOP() = 50;
    cc::NLOOPH() = 0;
    cc::NLOOPT() = 0;
    cc::RELXCA() = 1.0e-6;
    cc::FRLXCA() = 1.0e-6;
    cc::RELXMA() = 1.0e-8;
    cc::FSTEPS() = 2;
    cc::DTIMEI() = 1.0;
    cc::OUTINT() = 5.0;
    cc::TIMEO() = 0.0;
    cc::TIMEND() = 10.0;
    cc::DAMPT() = 1.0;
    cc::DAMPM() = 1.0;
    cc::MINFLO() = 1.0e-9;
    cc::MINDP() = 1.0e-6;
    cc::DTPMAX() = 1.0e3;
    cc::RLCOUR() = 0.5;
    cc::METHOD() = 0;
    cc::TIMELA() = "NO";
    SETUND(cc::DTMIN());
    SETUND(cc::DTMAX());
  }

  // A thermal network alone: diffusion node 1 (C, at 0) joined by GL g to
  // boundary node 2 (at 100).
  static void thermal_pair(mdb::Model& m, double C = 10.0, double g = 1.0) {
    m.main().node(1, {.T = 0.0, .C = C});
    m.main().node(2, {.T = 100.0, .type = 'B'});
    m.main().gl(1, 2, g);
  }

  // A water pipe of three nodes 1 -> 2 -> 3 (node 1 "J" holding the
  // pressure) and thermal node 10 coupled to node 2.
  static void water_chain(mdb::Model& m) {
    m.main().fnode(1, pipe_node("WATER", 0.0, 20.0, 0.02, 1.0, 'J'));
    m.main().fnode(2, pipe_node("WATER", 0.0, 20.0, 0.02, 1.0));
    m.main().fnode(3, pipe_node("WATER", 0.0, 20.0, 0.02, 1.0));
    m.main().link(1, 2);
    m.main().link(2, 3);
    m.main().node(10, {.T = 20.0, .C = 100.0});
    m.main().gl(10, 2, 1.0);
  }
};

}  // namespace tnet::test
