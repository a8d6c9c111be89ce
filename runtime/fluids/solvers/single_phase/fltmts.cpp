// FLTMTS, FLTNTF and FLTNTS: the entries of the single-phase solvers. Each
// names itself in MODULE and SOLVER, checks its settings, takes its work
// storage, sizes its first step, starts up (the first VARIABLES1 calls, the
// advective conductances, the tied-node copy, the stability numbers and the
// first hydraulic solution) and runs its time loop; at the end the times are
// TIMEND and both work-space tops are back where they were.
#include <string>
#include <string_view>

#include "diagnostics/messages.hpp"
#include "diagnostics/undefined.hpp"
#include "fluids/solvers/common/conventions.hpp"
#include "fluids/solvers/common/sums.hpp"
#include "fluids/solvers/single_phase/humid_air_impl.hpp"
#include "fluids/solvers/single_phase/hydraulics_impl.hpp"
#include "fluids/solvers/single_phase/single_phase_impl.hpp"
#include "model_program.hpp"
#include "solvers/frame.hpp"
#include "solvers/services.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

using fluid::SinglePhaseRun;

enum class Kind { Split, Explicit, Iterated };  // FLTMTS, FLTNTF, FLTNTS

struct Counts {
  int nnd, nfn, nfc;
};

Counts counts() {
  const ModelStore& s = store();
  return {s.FLAGS(flag::kThermalNodes), s.FLAGS(flag::kFluidNodes), s.FLAGS(flag::kLinks)};
}

std::string required_text(std::string_view solver, std::string_view constant, std::string_view manual,
                          std::string_view tail = "required control constants") {
  return std::string(solver) + ": Control constant " + std::string(constant) +
         " not specified@See User Manual description of " + std::string(manual) + " for a list of " +
         std::string(tail);
}

// The settings checks of FLTMTS. Returns false when its time check failed
// (a FAILURE after which it gives its storage back and returns).
bool check_split_settings() {
  constexpr std::string_view n = "FLTMTS";
  const bool time_ok = !(cc::TIMEO() >= cc::TIMEND());
  if (!time_ok)
    SETERX("FLTMTS: TIMEND is not greater than TIMEO@See Engineering Manual for control constant definitions",
           3, 1, n);
  if (SDUNDF(cc::OUTINT())) {
    cc::OUTINT() = cc::TIMEND() - cc::TIMEO();
    SETERX(
        "FLTMTS: Control constant OUTINT not specified@Default is TIMEND - TIMEO, see User Manual "
        "description of "
        "SLFRWD for a list of control constants",
        2, 2, n);
  }
  if (cc::NLOOP() == SKUNDF()) fatal(required_text(n, "NLOOP", n), 3, n);
  if (SDUNDF(cc::RELXMA())) fatal(required_text(n, "RELXMA", n), 4, n);
  if (SDUNDF(cc::FRLXCA())) fatal(required_text(n, "FRLXCA", n), 5, n);
  if (cc::FSTEPS() == SKUNDF()) fatal(required_text(n, "FSTEPS", n), 6, n);
  if (SDUNDF(cc::RELXCA())) fatal(required_text(n, "RELXCA", n), 7, n);
  if (SDUNDF(cc::DTIMEI())) fatal(required_text(n, "DTIMEI", "FLTNTS"), 8, n);
  return time_ok;
}

// The settings checks of FLTNTF and FLTNTS, in the order of their numbers.
void check_common_settings(Kind kind, std::string_view n, const Counts& c) {
  const bool tf = kind == Kind::Explicit;
  if (cc::TIMEO() >= cc::TIMEND())
    fatal(std::string(n) +
              ": TIMEND is not greater than TIMEO@See Engineering Manual for control constant definitions",
          1, n);
  if (SDUNDF(cc::OUTINT())) {
    cc::OUTINT() = cc::TIMEND() - cc::TIMEO();
    SETERX(std::string(n) +
               ": Control constant OUTINT not specified@Default is TIMEND - TIMEO, see User Manual "
               "description of " +
               std::string(n) + " for a list of control constants",
           2, 2, n);
  }
  if (cc::NLOOP() == SKUNDF())
    fatal(tf ? required_text(n, "NLOOP", n, "control connstants") : required_text(n, "NLOOP", n), 3, n);
  if (!tf && SDUNDF(cc::DTIMEI())) fatal(required_text(n, "DTIMEI", n), 4, n);
  const auto relxca = [&] {
    if (c.nnd > 0 && SDUNDF(cc::RELXCA()))
      fatal(tf ? required_text(n, "RELXCA", n, "control connstants") : required_text(n, "RELXCA", n),
            tf ? 4 : 7, n);
  };
  if (tf) relxca();
  if (c.nfn > 0 && SDUNDF(cc::RELXMA())) fatal(required_text(n, "RELXMA", n), 5, n);
  if (c.nfn > 0 && SDUNDF(cc::FRLXCA())) fatal(required_text(n, "FRLXCA", n), 6, n);
  if (!tf) relxca();
}

// The real storage an entry needs above W0 (RWTOP at the reservation).
long long real_need(Kind kind, const Counts& c, int size, long long lag) {
  const long long nnd = c.nnd, nfn = c.nfn, nfc = c.nfc;
  switch (kind) {
    case Kind::Split:
      return 15 * nfn + size + 5 * nnd + 2 * nfc + lag + 5;
    case Kind::Explicit: {
      const long long a = size + 8 * nfn + 2 * nfc + nnd;
      const long long b = size + 3 * nnd + 9 * nfn + 3;
      return (a > b ? a : b) + lag;
    }
    case Kind::Iterated: {
      const long long a = size + 4 * nnd + 10 * nfn + lag + 4;
      const long long b = size + nnd + 8 * nfn + 2 * nfc + lag;
      return a > b ? a : b;
    }
  }
  return 0;
}

// The first step of FLTMTS: macro-step and sub-step.
void split_first_step(SinglePhaseRun& run) {
  cc::DTIMUT() = fluid::detail::user_step();
  cc::DTIMIF() = cc::DTIMUT() / cc::FSTEPS();
  cc::TIMEOT() = cc::TIMEO();
  cc::TIMENT() = fluid::detail::step_end(run, cc::TIMEOT(), cc::DTIMUT(), run.tout);
  cc::DTIMUT() = cc::TIMENT() - cc::TIMEOT();
  fluid::detail::check_advance(run, cc::DTIMUT());
  cc::TIMEN() = fluid::detail::step_end(run, cc::TIMEO(), cc::DTIMIF(), run.tout);
  cc::TIMEM() = (cc::TIMEO() + cc::TIMEN()) * 0.5;
  cc::DTIMEU() = cc::TIMEN() - cc::TIMEO();
  fluid::detail::check_advance(run, cc::DTIMEU());
}

// The first step of FLTNTS.
void iterated_first_step(SinglePhaseRun& run) {
  cc::DTIMEU() = fluid::detail::user_step();
  cc::TIMEN() = fluid::detail::step_end(run, cc::TIMEO(), cc::DTIMEU(), run.tout);
  cc::TIMEM() = (cc::TIMEO() + cc::TIMEN()) * 0.5;
  cc::DTIMEU() = cc::TIMEN() - cc::TIMEO();
  fluid::detail::check_advance(run, cc::DTIMEU());
}

// OUTPUTS at the start time: TIMEN (and, `both`, TIMEM) set to TIMEO for
// the call and restored after it.
void output_at_start(bool both) {
  const double timen = cc::TIMEN(), timem = cc::TIMEM();
  cc::TIMEN() = cc::TIMEO();
  if (both) cc::TIMEM() = cc::TIMEO();
  OUTPUT();
  cc::TIMEN() = timen;
  if (both) cc::TIMEM() = timem;
}

void run_solver(Kind kind, std::string_view name) {
  ModelStore& s = store();
  fluid::start_solver(name, fluid::kSinglePhaseKind);
  cc::SUMFLL() = 0;
  cc::SUMTHL() = 0;
  fluid::default_loop_limits();

  const Counts c = counts();
  SinglePhaseRun run;
  run.solver = name;
  run.presence[0] = c.nnd > 0 ? 'Y' : 'N';
  run.presence[1] = c.nfn > 0 ? 'Y' : 'N';
  run.humid = c.nfn > 0 && FTAIRW(s.FTYPE, c.nfn);
  const bool lag = fluid::time_lag_on();
  run.lag_slots = lag ? fluid::kLagSlots : 1;
  const long long lag_length =
      lag ? static_cast<long long>(fluid::kLagSlots) * (c.nfn + 1) + (kind == Kind::Split ? 1 : 0) : 0;

  bool time_ok = true;
  if (kind == Kind::Split)
    time_ok = check_split_settings();
  else
    check_common_settings(kind, name, c);

  {
    fluid::FluidWork work(name);  // gives both tops back on every return
    work.take_event_list();
    run.events = work.events();
    const long long s0 = work.int_top();
    const long long int_segments = kind == Kind::Iterated ? 6LL * c.nfn + c.nnd + c.nfc : 5LL * c.nfn + c.nfc;
    const int int_number = kind == Kind::Split ? 9 : kind == Kind::Explicit ? 7 : 8;
    (void)work.check(s0 + int_segments, int_number);
    const int iseg = work.take_int(int_segments);
    run.ordering = Span1<int>::of(s.WORKI, iseg, 5LL * c.nfn);
    if (kind == Kind::Iterated) {
      run.thermal_settled = Span1<int>::of(s.WORKI, iseg + 5 * c.nfn, c.nnd);
      run.fluid_settled = Span1<int>::of(s.WORKI, iseg + 5 * c.nfn + c.nnd, c.nfn);
      run.link_state = Span1<int>::of(s.WORKI, iseg + 6 * c.nfn + c.nnd, c.nfc);
    } else {
      run.link_state = Span1<int>::of(s.WORKI, iseg + 5 * c.nfn, c.nfc);
    }
    if (c.nfn > 0) {
      Span1<int> o = run.ordering;
      auto seg = [&](int k) { return Span1<int>(o.data() + static_cast<long long>(k) * c.nfn, c.nfn); };
      FPNTRS(c.nfn, seg(4), seg(1), seg(0), seg(2), seg(3), run.size, s.FCSEQ, s.FCSP);
    }
    const long long w0 = work.real_top();
    const int real_number = kind == Kind::Split ? 10 : kind == Kind::Explicit ? 8 : 9;
    (void)work.check(w0 + real_need(kind, c, run.size, lag_length), real_number);
    const int wfn = work.take_real(c.nfn);
    const int wnd = work.take_real(c.nnd);
    run.wfn = Span1<double>::of(s.WORK, wfn, c.nfn);
    run.wnd = Span1<double>::of(s.WORK, wnd, c.nnd);

    if (kind == Kind::Split && cc::FSTEPS() < 1)
      fatal("FLTMTS: Control constant FSTEPS must be greater than zero", 11, name);
    if (!time_ok) {
      fluid::end_solver();
      return;
    }

    const double dtmin = cc::DTMIN();
    run.step_floor = !SDUNDF(dtmin) && dtmin > 0.0 ? dtmin : 1.0e-6 * (cc::TIMEND() - cc::TIMEO());

    // First step.
    if (kind == Kind::Explicit) {
      cc::TIMEN() = cc::TIMEO();
      cc::TIMEM() = cc::TIMEO();
      run.toutu = cc::TIMEO();
    } else {
      run.toutu = cc::TIMEO() + cc::OUTINT();
      run.tout = fluid::detail::min_of_defined(run.toutu, cc::TIMEND());
      LEVTIM(run.events, "OUTPUT", run.event_count(), cc::TIMEO(), run.tout);
      if (kind == Kind::Split)
        split_first_step(run);
      else
        iterated_first_step(run);
    }

    // Start-up.
    STSOLT(fluid::kWhole);
    V10001();
    STSOLT(fluid::kThermal);
    V10001();
    if (c.nfc > 0) SGMCAL(s.FNPAIR, s.FPRESS, s.FTYPE, c.nfc, s.FMFLO, c.nfn, c.nnd, s.FQUAL, s.FTEMP, s.FGM);
    solver::copy_merged_temperatures();
    if (kind == Kind::Split) {
      fluid::CSGHYD(run);
      output_at_start(false);
      fluid::FLSITM(run);
    } else {
      fluid::FFCSGM(run);
      if (kind == Kind::Iterated) {
        output_at_start(true);
        fluid::FLTSIT(run);
      } else {
        fluid::FLTFIT(run);
      }
    }
  }
  cc::TIMEM() = cc::TIMEND();
  cc::TIMEN() = cc::TIMEND();
  cc::TIMEO() = cc::TIMEND();
  fluid::end_solver();
}

}  // namespace

void FLTMTS() { run_solver(Kind::Split, "FLTMTS"); }
void FLTNTF() { run_solver(Kind::Explicit, "FLTNTF"); }
void FLTNTS() { run_solver(Kind::Iterated, "FLTNTS"); }

}  // namespace tnet
