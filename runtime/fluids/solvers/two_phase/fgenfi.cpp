// FGENFI: entry of the two-phase solver. Settings checks, the work space
// (the ordering of the fluid nodes into sub-networks and the skyline
// profile in WORKI, the state copies and equation arrays in WORK), the
// initial densities and link enthalpies, the start-up calls of VARIABLES1,
// and the hand-over to the time loop FGFIIT.
#include <algorithm>
#include <string>

#include "diagnostics/guard.hpp"
#include "diagnostics/messages.hpp"
#include "diagnostics/undefined.hpp"
#include "fluids/properties/properties.hpp"
#include "fluids/solvers/common/conventions.hpp"
#include "fluids/solvers/common/fluid_walk.hpp"
#include "fluids/solvers/common/initial_states.hpp"
#include "fluids/solvers/common/sums.hpp"
#include "fluids/solvers/two_phase/two_phase_impl.hpp"
#include "model/walkers.hpp"
#include "model_program.hpp"
#include "solvers/services.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/run_state.hpp"

namespace tnet {

namespace {

constexpr std::string_view kName = "FGENFI";

constexpr std::string_view kNoFluidNodes =
    "FGENFI: No fluid nodes in the model@Nothing is solved; the times are set to TIMEND";

// FGENFI's message texts are blank-padded to at least 250 characters.
std::string padded(std::string_view text) {
  std::string messg(text);
  messg.resize(std::max<std::size_t>(messg.size(), 250), ' ');
  return messg;
}

void report(std::string_view text, int severity, int number) {
  SETERX(padded(text), severity, number, kName);
}

void require(bool undefined, std::string_view constant, int number) {
  if (undefined) fatal(padded(solver::not_specified_text(kName, constant, kName)), number, kName);
}

// The WARNING on fluid nodes whose state nobody formed, the FATAL ERROR on
// a step length that nothing defines, and on a constant the solver reads.
constexpr int kUnformedNumber = 13;
constexpr int kNoStepNumber = 14;
constexpr int kReadConstantNumber = 15;

// The constants without a default that the solver reads on this model:
// one left undefined would enter the state as a NaN. DAMPM (written by the
// iteration), GRAVX, GRAVY (not read) and MINDP stay optional.
void require_read_constants(int nnd, int nfn, int nfc) {
  require(SDUNDF(cc::TIMEO()), "TIMEO", kReadConstantNumber);
  require((nnd > 0 || nfn > 0) && SDUNDF(cc::TABS()), "TABS", kReadConstantNumber);
  require(nfn > 0 && SDUNDF(cc::PABS()), "PABS", kReadConstantNumber);
  require(nfc > 0 && SDUNDF(cc::GRAVZ()), "GRAVZ", kReadConstantNumber);
  require(nfc > 0 && SDUNDF(cc::MINFLO()), "MINFLO", kReadConstantNumber);
  require(SDUNDF(cc::DAMPT()) && fluid::has_diffusion_node(), "DAMPT", kReadConstantNumber);
  // The step after an accepted one is DTIMEI, else RLCOUR x the Courant
  // limit of the links, else (no links) DTMAX.
  if (!SDUNDF(cc::DTIMEI())) return;
  if (nfc > 0 && SDUNDF(cc::RLCOUR()))
    fatal(padded(
              "FGENFI: Neither DTIMEI nor RLCOUR is specified@The step length is DTIMEI, or RLCOUR times the "
              "Courant limit of the mass flow links: set one of them"),
          kNoStepNumber, kName);
  if (nfc <= 0 && SDUNDF(cc::DTMAX()))
    fatal(padded("FGENFI: Neither DTIMEI nor DTMAX is specified@Without mass flow links the step length is "
                 "DTIMEI, or DTMAX: set one of them"),
          kNoStepNumber, kName);
}

// Every fluid node whose state nobody formed (FINITS, a fluid solver, model
// code that set its enthalpy) holds the model data file's enthalpy: it is
// completed from its descriptor as FINITS completes it. A node whose
// temperature and pressure a single-phase solver solved keeps them (or the
// enthalpy model code set since): its quality, regime and source enthalpy
// are completed from them. One WARNING names the number of both.
void complete_unformed_states(int nfn) {
  const ModelStore& s = store();
  const FormedFluidStates& marks = run_state().formed_fluid_states;
  for (int j = 1; j <= nfn; ++j)
    if (!marks.solved(j) && marks.changed_since_load(j, s.FENTH(j))) mark_fluid_state_formed(j);
  int unformed = 0;
  for (int j = 1; j <= nfn; ++j)
    if (!fluid_state_formed(j)) ++unformed;
  if (unformed == 0) return;
  report(
      "FGENFI: Fluid state not formed@" + std::to_string(unformed) +
          " fluid nodes hold a state not fully formed by FINITS or a fluid solver; one a single-phase solver "
          "solved is completed from its solved temperature and pressure, any other from its state descriptor "
          "as FINITS completes it. Call FINITS in INITIAL for the fluid nodes",
      2, kUnformedNumber);
  for (int j = 1; j <= nfn; ++j) {
    if (fluid_state_formed(j)) continue;
    if (marks.solved(j)) {
      fluid::complete_solved_state(j);
    } else {
      fluid::complete_node_state(j);
    }
  }
}

// The settings checks in their order; false when the end time fails (the
// solution is then skipped).
bool check_settings(int nnd) {
  require(SUNDCK(cc::NLOOP()), "NLOOP", 1);
  require(nnd >= 1 && SDUNDF(cc::RELXCA()), "RELXCA", 2);
  require(SDUNDF(cc::FRLXCA()), "FRLXCA", 3);
  require(SDUNDF(cc::RELXMA()), "RELXMA", 4);
  const ModelStore& s = store();
  require_read_constants(nnd, s.FLAGS(flag::kFluidNodes), s.FLAGS(flag::kLinks));
  bool ok = true;
  if (cc::TIMEND() <= cc::TIMEO()) {  // false when either is undefined
    report(solver::end_time_text(kName), 3, 5);
    ok = false;
  }
  if (SDUNDF(cc::OUTINT())) {
    cc::OUTINT() = cc::TIMEND() - cc::TIMEO();
    report(solver::outint_text(kName, kName, "; see"), 2, 6);
  }
  fluid::default_loop_limits();
  return ok;
}

// The real segments from the top W0, in their numbered order.
void lay_out_real(fluid::FluidWork& work, fluid::TwoPhaseWork& W, int nfn, int nfc, int nnd) {
  Block<double>& WORK = store().WORK;
  auto take = [&](long long n) { return Span1<double>::of(WORK, work.take_real(n), n); };
  W.drhodp = take(nfn);
  W.drhodh = take(nfn);
  W.rho0 = take(nfn);
  W.rho = take(nfn);
  W.mflow0 = take(nfc);
  W.p0 = take(nfn);
  W.pnew = take(nfn);
  W.h0 = take(nfn);
  W.hnew = take(nfn);
  W.area0 = take(nfn);
  W.msor0 = take(nfn);
  W.matrix = take(W.size);
  W.rhs = take(nfn);
  W.submass = take(W.nsub);
  W.cmflh0 = take(nfc);
  W.ftemp0 = take(nfn);
  W.drhodp0 = take(nfn);
  W.drhodh0 = take(nfn);
  W.qual0 = take(nfn);
  W.kcon = take(nfc);
  W.cb = take(nfc);
  W.ca = take(nfc);
  W.cs = take(nfc);
  W.vol0 = take(nfn);
  W.volrate = take(nfn);
  W.temp0 = take(nnd);
  W.qflow0 = take(nnd);
  W.gprev = take(nnd);
  W.gtprev = take(nnd);
  W.tprev = take(nnd);
}

// The call's balanced start (fluid::TiedPasses::balanced_start), before the
// output at the start time that FGFIIT's first pass makes, over the step
// the call starts with. A runaway ends the run as the passes' do; the
// passes balance the nodes again within the step, so sweeps that did not
// settle are not reported here.
void balanced_start(fluid::TwoPhaseWork& W, int nnd) {
  ModelStore& s = store();
  const double dt = SDUNDF(cc::DTIMEI())
                        ? cc::DTMAX()
                        : fluid::at_least(fluid::at_most(cc::DTIMEI(), cc::DTMAX()), cc::DTMIN());
  const solver::MasslessBalance::Start start =
      W.tied.balanced_start(Span1<double>(s.TEMP.window(1, nnd)),
                            Span1<const double>(s.FTEMP.window(1, s.FLAGS(flag::kFluidNodes))), dt);
  if (start.moved && start.outcome.runaway != 0)
    solver::runaway_fatal("FGENFI", start.outcome.runaway, 1, "FBTCL3", 255);
}

}  // namespace

void FGENFI() {
  ModelStore& s = store();
  fluid::start_solver(kName, fluid::kTwoPhaseKind);
  const double timeo = cc::TIMEO();
  cc::DTIMEU() = 0.0;
  cc::LOOPCT() = 0;
  cc::SUMTHL() = 0;
  cc::SUMFLL() = 0;

  const int nnd = s.FLAGS(flag::kThermalNodes);
  const int nfn = s.FLAGS(flag::kFluidNodes);
  const int nfc = s.FLAGS(flag::kLinks);
  const bool solve = check_settings(nnd);

  fluid::TwoPhaseWork W;
  {
    // Gives both tops back on every exit, the skipped solution included.
    fluid::FluidWork work(kName);
    work.take_event_list();
    W.events = work.events();
    const long long ineed = static_cast<long long>(work.int_top()) + 7LL * nfn + nfc;
    work.check(ineed, 7);
    Block<int>& WORKI = s.WORKI;
    auto take = [&](long long n) { return Span1<int>::of(WORKI, work.take_int(n), n); };
    W.order = take(nfn);
    W.inverse = take(nfn);
    W.first_row = take(nfn);
    W.last_col = take(nfn);
    W.diag = take(nfn);
    W.first_col = take(nfn);
    W.sub_ends = take(nfn);
    W.link_state = take(nfc);
    FPNTER(s.FLAGS(flag::kFcseqLength), s.FCSEQ, s.FCSP, nfn, nnd, s.STATUS, W.diag, W.first_col, W.last_col,
           W.inverse, W.order, W.nsub, W.sub_ends, W.first_row, W.size);

    const long long rneed =
        static_cast<long long>(work.real_top()) + 17LL * nfn + 6LL * nfc + 5LL * nnd + W.nsub + W.size;
    work.check(rneed, 8, true);

    if (solve) {
      cc::TIMEN() = timeo;
      cc::TIMEM() = timeo;
      lay_out_real(work, W, nfn, nfc, nnd);
      if (nnd > 0) W.tied.open();
      complete_unformed_states(nfn);
      // What model code set since the solver last stored or took it.
      W.held.open();
      W.held.take(W);
      if (nfn > 0) {
        FGFIIN(s.FENTH, s.FPRESS, s.FTYPE, nfn, nnd, cc::PABS(), s.FQUAL, cc::TABS(), s.FTEMP, W.drhodh,
               W.drhodp, W.rho);
        if (nfc > 0)
          MHXINI(s.FENTH, s.FLAGS(flag::kFcseqLength), s.FNPAIR, s.FPRESS, s.FCSEQ, s.FCSP, s.FTYPE, nnd,
                 s.FMFLO, s.CMTYPE, nfc, nfn, nnd, s.STATUS, s.CPHSON, s.CPHSX, s.FQUAL, s.CMFLH, s.CMFLX);
      }
      STSOLT(fluid::kWhole);
      V10001();
      W.held.take(W);
      STSOLT(fluid::kThermal);
      V10001();
      W.held.take(W);
      SSNCNT(s.FLAGS(flag::kCseqLength), s.FLAGS(flag::kMergedTableLength), static_cast<int>(s.TEMP.size()),
             s.CSEQ.all(), s.TEMP.all());
      if (nnd > 0) balanced_start(W, nnd);
      if (nnd > 0) SCKCSG(s.CAP, nnd, s.STATUS, cc::CSGMIN(), cc::NCSGMN(), cc::STEFAN(), cc::TABS());
      // Without fluid nodes the time loop has no matrix and runs no step;
      // say so rather than let the times jump to TIMEND silently.
      if (nfn <= 0) report(kNoFluidNodes, 2, 9);
      FGFIIT(W, timeo, timeo);
    }
  }
  if (solve) {
    cc::TIMEM() = cc::TIMEND();
    cc::TIMEN() = cc::TIMEND();
    cc::TIMEO() = cc::TIMEND();
  }
  fluid::end_solver();
}

void FPNTER(int /*LFCSEQ*/, const Block<int>& FCSEQ, const Block<int>& FCSP, int NFN, int NDIM,
            const Block<char>& STATUS, Span1<int> IDIAG, Span1<int> ICOL, Span1<int> LASTC, Span1<int> INVORD,
            Span1<int> ORDER, int& NSUB, Span1<int> NSUBE, Span1<int> FIRSTR, int& SIZE) {
  NSUB = 0;
  SIZE = 0;
  if (NFN <= 0) return;
  for (int i = 1; i <= NFN; ++i) INVORD(i) = ORDER(i) = NSUBE(i) = 0;
  INVORD(1) = ORDER(1) = FIRSTR(1) = ICOL(1) = 1;
  int next = 2, search = 2, start = 1;
  NSUB = 1;
  PassGuard search_guard("FPNTER", 9'999'999);
  for (int r = 1; r <= NFN; ++r) {
    if (r == 1) {
      LASTC(1) = 1;
      IDIAG(1) = 1;
    } else {
      LASTC(r) = std::max(LASTC(r - 1), r);
    }
    // Every node reached from row r's node gets the next solution index.
    PassGuard walk_guard("FPNTER", 9'999'999);
    int isect = 1, iptr = 0, link = 0, m = 0;
    for (;;) {
      walk_guard.pass();
      SFUNPK(0, static_cast<int>(FCSEQ.size()), NFN, NDIM, ORDER(r), STATUS, FCSEQ, FCSP, isect, iptr, link,
             m);
      if (isect != 1 || iptr == 0) break;
      if (INVORD(m) == 0) {
        const int q = next++;
        INVORD(m) = q;
        ORDER(q) = m;
        FIRSTR(q) = r;
        ICOL(q) = r;
      }
      LASTC(r) = std::max(LASTC(r), INVORD(m));
    }
    if (r + 1 == next && r + 1 <= NFN) {
      // No node is waiting: row r closes its sub-network and stores every
      // column from the sub-network's first row.
      NSUBE(NSUB) = r;
      IDIAG(r) += ICOL(r) - start;
      ICOL(r) = start;
      FIRSTR(r + 1) = r + 1;
      ICOL(r + 1) = r + 1;
      ++next;
      ++NSUB;
      start = r + 1;
      while (INVORD(search) != 0) {
        search_guard.pass();
        ++search;
      }
      ORDER(r + 1) = search;
      INVORD(search) = r + 1;
    }
    if (r + 1 <= NFN) IDIAG(r + 1) = IDIAG(r) + LASTC(r) - ICOL(r + 1) + 2;
  }
  NSUBE(NSUB) = NFN;
  IDIAG(NFN) += ICOL(NFN) - start;
  ICOL(NFN) = start;
  SIZE = IDIAG(NFN);
}

void FGFIIN(const Block<double>& FENTH, const Block<double>& FPRESS, const Block<Name24>& FTYPE, int NFN,
            int NND, double PABS, const Block<double>& FQUAL, double TABS, const Block<double>& FTEMP,
            Span1<double> DRDH, Span1<double> DRDP, Span1<double> RHO) {
  for (int i = 1; i <= NFN; ++i)
    XDRHO(FENTH(i), FTYPEI(FTYPE(i).view()), NND + i, PABS, FPRESS(i), FQUAL(i), TABS, FTEMP(i), DRDH(i),
          DRDP(i), RHO(i));
}

void MHXINI(const Block<double>& FENTH, int /*LFCSEQ*/, const Block2<int>& FNPAIR,
            const Block<double>& FPRESS, const Block<int>& FCSEQ, const Block<int>& FCSP,
            const Block<Name24>& FTYPE, int /*NDIM*/, const Block<double>& FMFLO, const Block<int>& CMTYPE,
            int /*NFC*/, int NFN, int NND, const Block<char>& /*STATUS*/, const Block2<int>& CPHSON,
            const Block2<double>& CPHSX, const Block<double>& FQUAL, Block<double>& CMFLH,
            Block<double>& CMFLX) {
  for (int n = 1; n <= NFN; ++n) {
    detail::walk_links(FCSEQ, FCSP, n, "MHXINI", [&](int, int k) {
      const double m = FMFLO(k);
      const int end = m >= 0.0 ? 1 : 2;  // the upstream end
      if (FNPAIR(end, k) != n) return true;
      if (CMTYPE(k) == fluid::kMomentumLink && CPHSON(end, k) == 1) {
        const int ifluid = FTYPEI(FTYPE(n).view());
        const double x = CPHSX(end, k);
        const double ts = XTEMPS(FPRESS(n), ifluid, NND + n);
        const double hl = XENTHS(FPRESS(n), ts, 0.0, ifluid, NND + n);
        const double hv = XENTHS(FPRESS(n), ts, 1.0, ifluid, NND + n);
        CMFLX(k) = x;
        CMFLH(k) = (1.0 - x) * hl + x * hv;
      } else {
        CMFLH(k) = FENTH(n);
        CMFLX(k) = FQUAL(n);
      }
      return true;
    });
  }
}

void SCKCSG(const Block<double>& CAP, int NND, const Block<char>& STATUS, double& CSGMIN, int& NCSGMN,
            double STEFAN, double TABS) {
  CSGMIN = SRLMAX();
  PassGuard guard("SCKCSG");
  for (int i = 1; i <= NND; ++i) {
    guard.pass();
    if (STATUS(i) != 'D' || SMINRL(CAP(i))) continue;
    double sumg = 0.0;
    SRGSUM(i, STEFAN, TABS, sumg);
    if (SMINRL(sumg)) continue;
    if (CAP(i) / sumg < CSGMIN) {
      CSGMIN = CAP(i) / sumg;
      NCSGMN = i;
    }
  }
  guard.pass();
}

}  // namespace tnet
