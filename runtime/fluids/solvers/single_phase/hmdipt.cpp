// HMDIPT and HMDNTF: the humidity solution of one step. The half-implicit
// form (FLTMTS, FLTNTS) iterates the vapour balance, the conversions and the
// condensation, relaxed by DAMPM, until the sum of the vapour fractions
// settles; the explicit form (FLTNTF) makes one pass.
#include <cmath>

#include "diagnostics/messages.hpp"
#include "diagnostics/undefined.hpp"
#include "fluids/solvers/common/conventions.hpp"
#include "fluids/solvers/single_phase/humid_air_impl.hpp"
#include "model_program.hpp"
#include "store/control_constants.hpp"
#include "store/run_state.hpp"

namespace tnet {

namespace {

constexpr double kSettled = 1.0e-5;  // relative change of the vapour sum that ends the iteration

// Passes the first n entries of a block to HUMFSP, which takes spans; here it is always FSPHUM
// over the NFN fluid nodes.
Span1<double> view(Block<double>& b, int n) { return Span1<double>(b.window(1, n)); }

// Gives 0 when n is 0, which ends the humidity iteration on its first pass.
double sum(Span1<const double> x, int n) {
  double total = 0.0;
  for (int i = 1; i <= n; ++i) total += x(i);
  return total;
}

// The iteration has no bound of its own: NLOOP passes end it, with one
// WARNING per solver run.
void report_not_converged() {
  // start_humid_air clears this flag, so each solver run gives at most one such WARNING.
  if (run_state().hmdipt_warned) return;
  run_state().hmdipt_warned = true;
  SETERX("Humidity iteration not converged within NLOOP passes@The step goes on with the last iterate", 2, 1,
         "HMDIPT");
}

}  // namespace

void HMDIPT(double DAMPM, double DTIMEU, Span1<const double> VOLC, const Block<char>& FLST, int LFCSEQ,
            const Block<double>& FMSOR, const Block2<int>& FNPAIR, const Block<char>& FLSTT,
            const Block<double>& FPRESS, const Block<int>& FCSEQ, const Block<int>& FCSP,
            const Block<Name24>& FTYPE, const Block<double>& FWSOR, const Block<double>& GLIN,
            const Block<double>& FMFLO, int NFC, int NGL, int NFN, int NND, const Block<char>& STATUS,
            double PABS, Span1<const double> RHOF, const Block<double>& TEMP, const Block<double>& FTEMP,
            const Block<double>& FVOL, const Block<double>& FWVSNK, Block<double>& FSPHUM, Span1<double> WFN,
            Block<double>& FPHI, Span1<double> WND, Span1<double> VAPFN, Span1<double> VAPF0) {
  // Mode 0 turns each humidity ratio into a vapour mass fraction, x = w / (w + 1), as the step's
  // starting fractions.
  HUMFSP(NFN, 0, VAPF0, view(FSPHUM, NFN));
  // VAPFN starts from the step's start values, so the half-implicit sweep has a value for every
  // node.
  for (int i = 1; i <= NFN; ++i) VAPFN(i) = VAPF0(i);
  STSOLT(fluid::kHumid);
  double s = 0.0;
  // s starts at 0, so the first pass sees a relative change of 1 and the loop makes at least two
  // passes unless the sum is near 0.
  for (int pass = 1;; ++pass) {
    V10001();
    WVMCON(DTIMEU, VOLC, FLST, LFCSEQ, FMSOR, FNPAIR, FLSTT, FCSEQ, FCSP, FWSOR, 1, FMFLO, WFN, VAPF0, NFC,
           NFN, NND, STATUS, RHOF, FVOL, FWVSNK, VAPFN);
    // The new fractions go back to humidity ratios, then to relative humidities at FTEMP.
    HUMFSP(NFN, 1, VAPFN, view(FSPHUM, NFN));
    HUMRSP(FPRESS, FTYPE, NFN, NND, PABS, 0, FTEMP, FPHI, FSPHUM);
    // With DAMPM 0.5, WFN becomes 0.25 of the new rate plus 0.75 of the old.
    if (NND != 0)
      CNDNSE(DAMPM, FTYPE, GLIN, NGL, NFN, NND, PABS, FSPHUM, TEMP, WFN, WND, LFCSEQ, FPRESS, FCSEQ, FCSP,
             STATUS, FTEMP);
    const double previous = s;
    s = sum(VAPFN, NFN);
    // The 1.0E-37 test avoids dividing by a zero vapour sum.
    if (std::abs(s) <= 1.0e-37 || std::abs((s - previous) / s) <= kSettled) break;
    if (pass >= cc::NLOOP()) {
      report_not_converged();
      break;
    }
  }
}

// One pass with WVMCON explicit (IMPL 0), and CNDNSE with R = 1, so the new condensation rates
// replace WFN outright.
void HMDNTF(double DTIMEU, Span1<const double> VOLC, const Block<char>& FLST, int LFCSEQ,
            const Block<double>& FMSOR, const Block2<int>& FNPAIR, const Block<char>& FLSTT,
            const Block<double>& FPRESS, const Block<int>& FCSEQ, const Block<int>& FCSP,
            const Block<Name24>& FTYPE, const Block<double>& FWSOR, const Block<double>& GLIN,
            const Block<double>& FMFLO, int NFC, int NGL, int NFN, int NND, const Block<char>& STATUS,
            double PABS, Span1<const double> RHOF, const Block<double>& TEMP, const Block<double>& FTEMP,
            const Block<double>& FVOL, const Block<double>& FWVSNK, Block<double>& FSPHUM, Span1<double> WFN,
            Block<double>& FPHI, Span1<double> WND, Span1<double> VAPFN, Span1<double> VAPF0) {
  HUMFSP(NFN, 0, VAPF0, view(FSPHUM, NFN));
  STSOLT(fluid::kHumid);
  V10001();
  WVMCON(DTIMEU, VOLC, FLST, LFCSEQ, FMSOR, FNPAIR, FLSTT, FCSEQ, FCSP, FWSOR, 0, FMFLO, WFN, VAPF0, NFC, NFN,
         NND, STATUS, RHOF, FVOL, FWVSNK, VAPFN);
  HUMFSP(NFN, 1, VAPFN, view(FSPHUM, NFN));
  HUMRSP(FPRESS, FTYPE, NFN, NND, PABS, 0, FTEMP, FPHI, FSPHUM);
  if (NND != 0)
    CNDNSE(1.0, FTYPE, GLIN, NGL, NFN, NND, PABS, FSPHUM, TEMP, WFN, WND, LFCSEQ, FPRESS, FCSEQ, FCSP, STATUS,
           FTEMP);
}

}  // namespace tnet
