// Fixture of the two-phase solver tests: a loaded fluid model with the
// control constants FGENFI requires, and a TwoPhaseWork over test-owned
// vectors for calling the step manager and the thermal pass on their own.
#pragma once

#include <vector>

#include "diagnostics/undefined.hpp"
#include "fluids/solvers/two_phase/two_phase_impl.hpp"
#include "model/node_values.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "support/fluid_harness.hpp"

namespace tnet::test {

class TwoPhaseTest : public FluidLoopTest {
 protected:
  // Loads m, completes the fluid states (FINITS) and sets what a two-phase run needs: TIMEO 0, TIMEND 10,
  // OUTINT 10, DTIMEI 1, NLOOP 100, NLOOPT 20, RELXCA 1E-3, FRLXCA 1E-3,
  // RELXMA 1E-3, DAMPT 1, MINDP 1E-6, MINFLO 1E-9, QTRSOL "NO"; DTMIN,
  // DTMAX and RLCOUR undefined.
  void load_two_phase(mdb::Model& m) {
    load_fluid(m);
    FINITS(" ", 1);  // enthalpies, qualities and volumes from the given states
    cc::TIMEO() = 0.0;
    cc::TIMEND() = 10.0;
    cc::OUTINT() = 10.0;
    cc::DTIMEI() = 1.0;
    cc::NLOOP() = 100;
    cc::NLOOPT() = 20;
    cc::RELXCA() = 1.0e-3;
    cc::FRLXCA() = 1.0e-3;
    cc::RELXMA() = 1.0e-3;
    cc::DAMPT() = 1.0;
    cc::MINDP() = 1.0e-6;
    cc::MINFLO() = 1.0e-9;
    cc::QTRSOL() = "NO";
    SETUND(cc::DTMIN());
    SETUND(cc::DTMAX());
    SETUND(cc::RLCOUR());
  }

  // A TwoPhaseWork whose every segment is a test-owned vector sized from
  // the loaded model (no ordering: only the step manager and the thermal
  // pass use it).
  fluid::TwoPhaseWork& vectors() {
    const ModelStore& s = store();
    const int nfn = s.FLAGS(flag::kFluidNodes), nfc = s.FLAGS(flag::kLinks),
              nnd = s.FLAGS(flag::kThermalNodes);
    storage_.assign(30, {});
    int next = 0;
    auto seg = [&](int n) {
      std::vector<double>& v = storage_[static_cast<std::size_t>(next++)];
      v.assign(static_cast<std::size_t>(n), 0.0);
      return Span1<double>(v.data(), n);
    };
    fluid::TwoPhaseWork& W = w_;
    for (Span1<double>* p :
         {&W.drhodp, &W.drhodh, &W.rho0, &W.rho, &W.p0, &W.pnew, &W.h0, &W.hnew, &W.area0, &W.msor0, &W.rhs,
          &W.ftemp0, &W.drhodp0, &W.drhodh0, &W.qual0, &W.vol0, &W.volrate})
      *p = seg(nfn);
    for (Span1<double>* p : {&W.mflow0, &W.cmflh0, &W.kcon, &W.cb, &W.ca, &W.cs}) *p = seg(nfc);
    for (Span1<double>* p : {&W.temp0, &W.qflow0, &W.gprev, &W.gtprev, &W.tprev}) *p = seg(nnd);
    W.events = events_;
    return W;
  }

  fluid::TwoPhaseWork w_;
  std::vector<std::vector<double>> storage_;
  std::vector<int> events_;
};

}  // namespace tnet::test
