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

// What tells the three entries apart in their messages.
struct EntryPlan {
  Kind kind;
  std::string_view name;
  int end_time_severity;                  // FLTNTF and FLTNTS end the run on a failed end time
  std::string_view outint_manual;         // the description the OUTINT WARNING names
  int int_work_number, real_work_number;  // of "Insufficient work space"
  int too_small_number;                   // of "Time step too small"
  int below_zero_number;                  // of "Temperature below absolute zero"
  int read_constant_number;               // of a constant it reads left undefined
};

constexpr EntryPlan kSplit{.kind = Kind::Split,
                           .name = "FLTMTS",
                           .end_time_severity = 3,
                           .outint_manual = "SLFRWD",  // FLTMTS's text names SLFRWD's description
                           .int_work_number = 9,
                           .real_work_number = 10,
                           .too_small_number = 12,
                           .below_zero_number = 13,
                           .read_constant_number = 14};
constexpr EntryPlan kExplicit{.kind = Kind::Explicit,
                              .name = "FLTNTF",
                              .end_time_severity = 4,
                              .outint_manual = "FLTNTF",
                              .int_work_number = 7,
                              .real_work_number = 8,
                              .too_small_number = 9,
                              .below_zero_number = 10,
                              .read_constant_number = 11};
constexpr EntryPlan kIterated{.kind = Kind::Iterated,
                              .name = "FLTNTS",
                              .end_time_severity = 4,
                              .outint_manual = "FLTNTS",
                              .int_work_number = 8,
                              .real_work_number = 9,
                              .too_small_number = 10,
                              .below_zero_number = 11,
                              .read_constant_number = 12};

// FLTNTF's wording of the list its NLOOP and RELXCA texts point to.
constexpr std::string_view kExplicitList = "control connstants";

struct Counts {
  int nnd, nfn, nfc;
};

Counts counts() {
  const ModelStore& s = store();
  return {s.FLAGS(flag::kThermalNodes), s.FLAGS(flag::kFluidNodes), s.FLAGS(flag::kLinks)};
}

// FATAL ERROR `number` of the entry `n` when `undefined`: the constant is
// required.
void require(bool undefined, std::string_view n, std::string_view constant, int number,
             std::string_view manual, std::string_view list = "required control constants") {
  if (undefined) fatal(solver::not_specified_text(n, constant, manual, list), number, n);
}

// The end-time check (message 1; an undefined TIMEO or TIMEND passes it) and
// the OUTINT default (message 2) of every entry. False when the check failed.
bool check_times(const EntryPlan& p) {
  const bool time_ok = !(cc::TIMEO() >= cc::TIMEND());
  if (!time_ok) SETERX(solver::end_time_text(p.name), p.end_time_severity, 1, p.name);
  if (SDUNDF(cc::OUTINT())) {
    cc::OUTINT() = cc::TIMEND() - cc::TIMEO();
    SETERX(solver::outint_text(p.name, p.outint_manual), 2, 2, p.name);
  }
  return time_ok;
}

// The settings checks of FLTMTS after check_times.
void check_split_settings() {
  constexpr std::string_view n = "FLTMTS";
  require(cc::NLOOP() == SKUNDF(), n, "NLOOP", 3, n);
  require(SDUNDF(cc::RELXMA()), n, "RELXMA", 4, n);
  require(SDUNDF(cc::FRLXCA()), n, "FRLXCA", 5, n);
  require(cc::FSTEPS() == SKUNDF(), n, "FSTEPS", 6, n);
  require(SDUNDF(cc::RELXCA()), n, "RELXCA", 7, n);
  require(SDUNDF(cc::DTIMEI()), n, "DTIMEI", 8, "FLTNTS");  // FLTMTS's text names FLTNTS's description
}

// The settings checks of FLTNTF and FLTNTS after check_times, in the order
// of their numbers.
void check_common_settings(const EntryPlan& p, const Counts& c) {
  const bool tf = p.kind == Kind::Explicit;
  const std::string_view n = p.name;
  const std::string_view list = tf ? kExplicitList : "required control constants";
  require(cc::NLOOP() == SKUNDF(), n, "NLOOP", 3, n, list);
  require(!tf && SDUNDF(cc::DTIMEI()), n, "DTIMEI", 4, n);
  const auto relxca = [&] { require(c.nnd > 0 && SDUNDF(cc::RELXCA()), n, "RELXCA", tf ? 4 : 7, n, list); };
  if (tf) relxca();
  require(c.nfn > 0 && SDUNDF(cc::RELXMA()), n, "RELXMA", 5, n);
  require(c.nfn > 0 && SDUNDF(cc::FRLXCA()), n, "FRLXCA", 6, n);
  if (!tf) relxca();
}

// The constants without a default that the entry reads on this model: one
// left undefined would enter the state as a NaN. DAMPT damps the thermal
// passes and FLTMTS's and FLTNTS's implicit fluid-node updates (FLTNTF's
// explicit ones are not damped); the links' hydraulics read the gravity
// head, the smallest flow and pressure difference and the flow damping.
void require_read_constants(const EntryPlan& p, const Counts& c) {
  const std::string_view n = p.name;
  const int number = p.read_constant_number;
  require(SDUNDF(cc::TIMEO()), n, "TIMEO", number, n);
  require((c.nnd > 0 || c.nfn > 0) && SDUNDF(cc::TABS()), n, "TABS", number, n);
  require(c.nfn > 0 && SDUNDF(cc::PABS()), n, "PABS", number, n);
  const bool damped = p.kind == Kind::Explicit ? false : c.nfn > 0 || fluid::has_diffusion_node();
  require(damped && SDUNDF(cc::DAMPT()), n, "DAMPT", number, n);
  if (c.nfc <= 0) return;
  require(SDUNDF(cc::GRAVX()), n, "GRAVX", number, n);
  require(SDUNDF(cc::GRAVY()), n, "GRAVY", number, n);
  require(SDUNDF(cc::GRAVZ()), n, "GRAVZ", number, n);
  require(SDUNDF(cc::MINFLO()), n, "MINFLO", number, n);
  require(SDUNDF(cc::MINDP()), n, "MINDP", number, n);
  require(SDUNDF(cc::DAMPM()), n, "DAMPM", number, n);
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
  cc::TIMENT() = solver::step_end(run.events, cc::TIMEOT(), cc::DTIMUT(), run.output.next);
  cc::DTIMUT() = cc::TIMENT() - cc::TIMEOT();
  solver::check_advance(run.solver, run.too_small_number, cc::DTIMUT());
  cc::TIMEN() = solver::step_end(run.events, cc::TIMEO(), cc::DTIMIF(), run.output.next);
  cc::TIMEM() = (cc::TIMEO() + cc::TIMEN()) * 0.5;
  cc::DTIMEU() = cc::TIMEN() - cc::TIMEO();
  solver::check_advance(run.solver, run.too_small_number, cc::DTIMEU());
}

// The first step of FLTNTS.
void iterated_first_step(SinglePhaseRun& run) {
  cc::DTIMEU() = fluid::detail::user_step();
  cc::TIMEN() = solver::step_end(run.events, cc::TIMEO(), cc::DTIMEU(), run.output.next);
  cc::TIMEM() = (cc::TIMEO() + cc::TIMEN()) * 0.5;
  cc::DTIMEU() = cc::TIMEN() - cc::TIMEO();
  solver::check_advance(run.solver, run.too_small_number, cc::DTIMEU());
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

void run_solver(const EntryPlan& plan) {
  const Kind kind = plan.kind;
  const std::string_view name = plan.name;
  ModelStore& s = store();
  fluid::start_solver(name, fluid::kSinglePhaseKind);
  cc::SUMFLL() = 0;
  cc::SUMTHL() = 0;
  fluid::default_loop_limits();

  const Counts c = counts();
  SinglePhaseRun run;
  run.solver = name;
  run.too_small_number = plan.too_small_number;
  run.below_zero_number = plan.below_zero_number;
  run.presence[0] = c.nnd > 0 ? 'Y' : 'N';
  run.presence[1] = c.nfn > 0 ? 'Y' : 'N';
  run.humid = c.nfn > 0 && FTAIRW(s.FTYPE, c.nfn);
  const bool lag = fluid::time_lag_on();
  run.lag_slots = lag ? fluid::kLagSlots : 1;
  const long long lag_length =
      lag ? static_cast<long long>(fluid::kLagSlots) * (c.nfn + 1) + (kind == Kind::Split ? 1 : 0) : 0;

  const bool time_ok = check_times(plan);
  if (kind == Kind::Split)
    check_split_settings();
  else
    check_common_settings(plan, c);
  require_read_constants(plan, c);

  {
    fluid::FluidWork work(name);  // gives both tops back on every return
    work.take_event_list();
    run.events = work.events();
    const long long s0 = work.int_top();
    const long long int_segments = kind == Kind::Iterated ? 6LL * c.nfn + c.nnd + c.nfc : 5LL * c.nfn + c.nfc;
    (void)work.check(s0 + int_segments, plan.int_work_number);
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
    (void)work.check(w0 + real_need(kind, c, run.size, lag_length), plan.real_work_number);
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

    run.step_floor = fluid::step_floor();

    // First step.
    if (kind == Kind::Explicit) {
      cc::TIMEN() = cc::TIMEO();
      cc::TIMEM() = cc::TIMEO();
      run.output.regular = cc::TIMEO();  // FLTFIT's first step outputs at TIMEO
    } else {
      run.output.start(run.events, cc::TIMEO());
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
    fluid::StepState st;
    if (run.thermal()) st.tied.open();
    if (kind == Kind::Split) {
      fluid::CSGHYD(run);
      fluid::detail::balanced_start(run, st, cc::DTIMUT());
      output_at_start(false);
      fluid::FLSITM(run, st);
    } else {
      fluid::FFCSGM(run);
      if (kind == Kind::Iterated) {
        fluid::detail::balanced_start(run, st, cc::DTIMEU());
        output_at_start(true);
        fluid::FLTSIT(run, st);
      } else {
        fluid::FLTFIT(run, st);
      }
    }
  }
  cc::TIMEM() = cc::TIMEND();
  cc::TIMEN() = cc::TIMEND();
  cc::TIMEO() = cc::TIMEND();
  fluid::end_solver();
}

}  // namespace

void FLTMTS() { run_solver(kSplit); }
void FLTNTF() { run_solver(kExplicit); }
void FLTNTS() { run_solver(kIterated); }

}  // namespace tnet
