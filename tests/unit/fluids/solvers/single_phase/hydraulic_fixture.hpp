// Fixture of the single-phase hydraulic tests: a loaded fluid model, the
// control constants the iteration reads, and the work arrays of one
// hydraulic solution laid out as a single-phase solver lays them out
// (ordering and link states in WORKI, FHDYAR's segments and the node
// vectors in WORK), given back when the fixture ends.
#pragma once

#include <memory>

#include "fluids/solvers/single_phase/hydraulics_impl.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/work.hpp"
#include "support/fluid_harness.hpp"

namespace tnet::test {

class HydraulicTest : public FluidLoopTest {
 protected:
  // Loads m and sets the iteration's constants: RELXMA 1E-8, NLOOPH 200,
  // DAMPM 1, MINDP 1E-6, MINFLO 1E-9, DTIMEU 1, MODULE "FLTNTS".
  void load_hydraulic(mdb::Model& m) {
    load_fluid(m);
    cc::RELXMA() = 1.0e-8;
    cc::NLOOPH() = 200;
    cc::DAMPM() = 1.0;
    cc::MINDP() = 1.0e-6;
    cc::MINFLO() = 1.0e-9;
    cc::DTIMEU() = 1.0;
    cc::MODULE() = "FLTNTS";
  }

  // Takes the work arrays (FPNTRS and FHDYAR as a solver calls them) and
  // clears the matrix. Call once, after loading.
  HydraulicWork& work() {
    if (mark_) return w_;
    ModelStore& s = store();
    const int nfn = s.FLAGS(flag::kFluidNodes), nfc = s.FLAGS(flag::kLinks);
    mark_ = std::make_unique<WorkMark>();
    const int iw = mark_->take_int(5 * nfn + nfc);
    w_.ordering = Span1<int>::of(s.WORKI, iw, 5LL * nfn);
    w_.link_state = Span1<int>::of(s.WORKI, iw + 5 * nfn, nfc);
    Span1<int> o = w_.ordering;
    auto seg = [&](int k) { return Span1<int>(o.data() + static_cast<long long>(k) * nfn, nfn); };
    FPNTRS(nfn, seg(4), seg(1), seg(0), seg(2), seg(3), w_.size, s.FCSEQ, s.FCSP);
    int top = s.FLAGS(flag::kWorkTop);
    int imat = 0, ipres = 0, iscon = 0, imat2 = 0, ikcon = 0, irhs = 0;
    FHDYAR(nfc, nfn, w_.size, top, imat, ipres, iscon, imat2, ikcon, irhs);
    const int first = mark_->take_real(top - s.FLAGS(flag::kWorkTop) + 3 * nfn);
    w_.matrix = Span1<double>::of(s.WORK, imat, w_.size);
    w_.pressure = Span1<double>::of(s.WORK, ipres, nfn);
    w_.scon = Span1<double>::of(s.WORK, iscon, nfc);
    w_.kcon = Span1<double>::of(s.WORK, ikcon, nfc);
    w_.rhs = Span1<double>::of(s.WORK, irhs, nfn);
    w_.rhof = Span1<double>::of(s.WORK, top, nfn);
    w_.visf = Span1<double>::of(s.WORK, top + nfn, nfn);
    w_.volc = Span1<double>::of(s.WORK, top + 2 * nfn, nfn);
    for (long long i = first; i < first + (top - first) + 3LL * nfn; ++i) s.WORK(i) = 0.0;
    return w_;
  }

  // One hydraulic solution (FLHYSL) with the tops checked.
  void solve(int itrans, int& iconv, int& npass) {
    HydraulicWork& w = work();
    expect_tops_kept([&] { FLHYSL(w, itrans, iconv, npass); });
  }

  void TearDown() override { mark_.reset(); }

  HydraulicWork w_;
  std::unique_ptr<WorkMark> mark_;
};

}  // namespace tnet::test
