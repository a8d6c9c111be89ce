// FLSITM and FMTIME: the time loop of FLTMTS and its step manager. The
// thermal network advances in macro-steps (DTIMUT, TIMEOT to TIMENT), each
// solved once by FLTNMT; the fluid network in sub-steps (DTIMEU, TIMEO to
// TIMEN) of nominally DTIMIF, each with its hydraulics, fluid-node
// temperatures and humid-air passes, while the thermal temperatures are
// interpolated inside the macro-step (the nodes without capacitance then
// balanced against the sub-step's fluid by FSTARH passes repeated until they
// settle). A sub-step counts against RELXCA when its macro-step's passes or
// its own ended unsettled. A first sub-step rejected because the
// macro-step's change exceeds DTPMAX shortens the macro-step, which is then
// solved again from its start; a sub-step rejected inside a macro-step (only
// after a first sub-step taken at the floor) repeats the sub-step shorter.
//
// The end tests are measured against the sub-step: the loop runs while
// TIMEND - TIMEO > 1.0E-4 DTIMIF and a macro-step is complete when TIMENT -
// TIMEN <= 1.0E-4 DTIMIF, so that large and negative times end as small
// positive ones do.
#include "diagnostics/interrupt.hpp"
#include "diagnostics/undefined.hpp"
#include "fluids/solvers/common/conventions.hpp"
#include "fluids/solvers/common/link_services.hpp"
#include "fluids/solvers/single_phase/fluid_schemes_impl.hpp"
#include "fluids/solvers/single_phase/humid_air_impl.hpp"
#include "fluids/solvers/single_phase/hydraulics_impl.hpp"
#include "fluids/solvers/single_phase/single_phase_impl.hpp"
#include "fluids/solvers/single_phase/thermal_nodes_impl.hpp"
#include "fluids/solvers/single_phase/thermal_schemes_impl.hpp"
#include "model_program.hpp"
#include "solvers/services.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "store/work.hpp"

namespace tnet::fluid {

using detail::copy;
using detail::fluid_temperatures;
using detail::thermal_temperatures;

namespace {

constexpr double kEndTolerance = 1.0e-4;  // of DTIMIF

// The arithmetic nodes of the sub-step's thermal temperatures T balanced
// against the fluid temperatures TF: FSTARH passes over the arithmetic
// groups of st.tied (rebuilt here, with a fresh stop test) until RELXCC <=
// RELXCA or NLOOPT passes, the first after the sub-step's own VARIABLES1,
// each further one after a VARIABLES1 of its own ("THERMAL", blank again
// after them). RELXCC is then the larger of the macro-step's and the
// passes', each above RELXCA where its passes ended unsettled, so that the
// sub-step is counted when either did. Returns the passes made.
int arithmetic_passes(Span1<double> T, Span1<const double> TF, StepState& st) {
  st.tied.rebuild_arithmetic(T, TF);
  int passes = 0;
  for (;;) {
    if (passes > 0) {
      STSOLT(kThermal);
      V10001();
      if (st.tied.changed()) {
        // Model code changed the network between the passes: they take
        // the temperatures it holds, and their groups, κ and stop history
        // are formed again.
        TiedPasses::take_held(T);
        st.tied.rebuild_arithmetic(T, TF);
      }
    }
    FSTARH(T, TF, st.tied);
    ++passes;
    // FSTARH leaves RELXCC above RELXCA while its nodes are unsettled.
    if (cc::RELXCC() <= cc::RELXCA() || passes >= cc::NLOOPT()) break;
  }
  if (passes > 1) STSOLT(kWhole);
  if (st.macro_relxcc > cc::RELXCC()) {
    cc::RELXCC() = st.macro_relxcc;
    cc::NRLXCC() = st.macro_nrlxcc;
  }
  return passes;
}

// A rejected step's length `dt` scaled by 0.95 DTPMAX / DTHMAX, then
// raised to DTMIN and lowered to DTMAX (FMTIME's order; FSTIME clamps the
// other way round).
double shrunk(double dt, const StepState& st) {
  return at_most(at_least(dt * 0.95 * cc::DTPMAX() / st.dthmax, cc::DTMIN()), cc::DTMAX());
}

// The next sub-step from TIMEO inside the macro-step: DTIMIF while more
// than two of them remain, the rest of the macro-step when no more than
// one does, else half of what remains.
void next_sub_step(const SinglePhaseRun& run) {
  const double r = cc::TIMENT() - cc::TIMEO();
  if (r * 1.0001 > 2.0 * cc::DTIMIF())
    cc::TIMEN() = cc::TIMEO() + cc::DTIMIF();
  else if (r <= cc::DTIMIF() * 1.0001)
    cc::TIMEN() = cc::TIMENT();
  else
    cc::TIMEN() = cc::TIMEO() + r * 0.5;
  cc::TIMEM() = (cc::TIMEO() + cc::TIMEN()) * 0.5;
  cc::DTIMEU() = cc::TIMEN() - cc::TIMEO();
  if (cc::TIMEND() - cc::TIMEO() > kEndTolerance * cc::DTIMIF())
    solver::check_advance(run.solver, run.too_small_number, cc::DTIMEU());
}

// The macro-step from TIMEOT shortened after its change DTHMAX exceeded
// DTPMAX, and its first sub-step chosen again.
void shorten_macro_step(const SinglePhaseRun& run, const StepState& st) {
  cc::DTIMUT() = detail::floored(run, shrunk(cc::DTIMUT(), st), cc::DTIMUT());
  cc::TIMENT() = cc::TIMEOT() + cc::DTIMUT();
  solver::check_advance(run.solver, run.too_small_number, cc::DTIMUT());
  next_sub_step(run);
}

}  // namespace

void FMTIME(SinglePhaseRun& run, StepVectors& v, StepState& st) {
  st.accepted = detail::accept_step(run, st) ? 1 : 0;
  if (st.accepted == 0 && st.macro_done == 1 && run.step_floor * 1.0001 >= cc::DTIMUT()) {
    // A macro-step at the floor is taken whatever its sub-step's length.
    ++st.ndtp;
    st.accepted = 1;
  }
  if (st.accepted == 0) {
    if (st.macro_done == 1) {
      // The first sub-step: the macro-step's change is what exceeded DTPMAX,
      // so the macro-step itself is shortened and solved again from its start.
      shorten_macro_step(run, st);
      detail::balance_for_repeat(run, st);
      if (run.thermal()) copy(thermal_temperatures(), v.t0);
    } else {
      cc::DTIMEU() = detail::floored(run, shrunk(cc::DTIMEU(), st), cc::DTIMEU());
      cc::TIMEN() = cc::TIMEO() + cc::DTIMEU();
      cc::TIMEM() = (cc::TIMEO() + cc::TIMEN()) * 0.5;
    }
    if (run.thermal()) copy(v.t0, v.tsub);
    if (run.fluid()) copy(v.f0, v.fn);
    return;
  }
  detail::check_state(run, v.tsub, v.fn, "FMTIME");
  if (run.thermal()) {
    // A node that model code made a boundary within the sub-step keeps the
    // temperature it set.
    const Span1<double> temp = thermal_temperatures();
    for (long long i = 1; i <= temp.size(); ++i)
      if (detail::is_diffusion(static_cast<int>(i))) temp(i) = v.tsub(i);
    check_absolute_zero(run.solver, run.below_zero_number);
  }
  if (run.fluid()) store_solved_fluid(v.fn);
  V20001();
  copy(thermal_temperatures(), v.tsub);
  copy(thermal_temperatures(), v.t0);
  copy(fluid_temperatures(), v.fn);
  copy(fluid_temperatures(), v.f0);
  run.output.output_rule(run.events, solver::OutputSchedule::Clock::AfterOutput);
  stop_if_interrupted();
  cc::TIMEO() = cc::TIMEN();

  const double tolerance = kEndTolerance * cc::DTIMIF();
  if (cc::TIMENT() - cc::TIMEN() <= tolerance) {
    st.macro_done = 1;
    cc::TIMEOT() = cc::TIMEO();
    cc::TIMENT() = solver::step_end(run.events, cc::TIMEOT(), detail::user_step(), run.output.next);
    cc::DTIMUT() = cc::TIMENT() - cc::TIMEOT();
    if (cc::TIMEND() - cc::TIMEO() > tolerance)
      solver::check_advance(run.solver, run.too_small_number, cc::DTIMUT());
  } else {
    st.macro_done = 0;
  }

  next_sub_step(run);
  detail::count_criteria(st);
}

void FLSITM(SinglePhaseRun& run, StepState& st) {
  ModelStore& s = store();
  const int nnd = s.FLAGS(flag::kThermalNodes);
  const int nfn = s.FLAGS(flag::kFluidNodes);
  const int nfc = s.FLAGS(flag::kLinks);
  const bool hydraulics = nfn > 0 && nfc > 0;
  cc::FCSGMN() = SRLMAX();
  if (nnd > 0) st.tied.hold_released_to_macro_end();  // FLTMTS holds a node released within a macro-step

  WorkMark mark;  // T1
  StepVectors v;
  v.t0 = detail::take_vector(mark, nnd);     // TSTART
  v.twork = detail::take_vector(mark, nnd);  // TWORK
  v.tsub = detail::take_vector(mark, nnd);   // TSUB
  v.tn = detail::take_vector(mark, nnd);     // TMACRO
  v.cpf = detail::take_vector(mark, nfn);
  v.rhof = detail::take_vector(mark, nfn);
  v.visf = detail::take_vector(mark, nfn);
  v.fwork = detail::take_vector(mark, nfn);  // FWORK
  v.f0 = detail::take_vector(mark, nfn);     // FACC
  v.fn = detail::take_vector(mark, nfn);     // FSUB
  v.volc = detail::take_vector(mark, nfn);
  st.lag.nhist = run.lag_slots;
  if (time_lag_on())
    st.lag.history = detail::take_vector(mark, static_cast<long long>(nfn + 1) * run.lag_slots);
  HydraulicWork hw;
  if (hydraulics) {
    hw = detail::hydraulic_work(run, mark, v.rhof, v.visf, v.volc);
    v.quality = hw.pressure;  // scratch of the hydraulics outside its pass
  } else {
    v.quality = detail::take_vector(mark, nfn);  // no hydraulic segments: scratch of its own
  }
  v.vapf0 = detail::take_vector(mark, nfn);
  v.vapfn = detail::take_vector(mark, nfn);
  v.wfn = run.wfn;
  v.wnd = run.wnd;
  for (long long i = 1; i <= nfn; ++i) v.volc(i) = 0.0;  // no volume change until CVOLST has run

  copy(thermal_temperatures(), v.t0);
  copy(thermal_temperatures(), v.tsub);
  copy(fluid_temperatures(), v.f0);
  copy(fluid_temperatures(), v.fn);
  for (long long i = 1; i <= nfn; ++i) v.wfn(i) = 0.0;
  for (long long i = 1; i <= nnd; ++i) v.wnd(i) = 0.0;
  if (run.humid) start_humid_air(v.wfn, v.wnd);

  const FluidSchemeVectors fv{v.f0, v.fn, v.fwork, v.t0, v.tsub, v.cpf, v.rhof, v.volc};
  st.lag.clock = 0.0;
  do {
    cc::SUMFLL() = 0;
    cc::SUMTHL() = 0;
    int thermal_iterations = 0;
    if (nnd > 0) {
      STSOLT(kWhole);
      V10001();
      if (st.tied.changed()) {
        // The macro-step is formed from the network as model code has left
        // it: its massless nodes balanced again first.
        detail::balance_at_step_start(run, st);
        copy(thermal_temperatures(), v.t0);
        copy(thermal_temperatures(), v.tsub);
      }
      FLTNMT(v.t0, v.twork, v.tn, v.f0, v.wnd, st.tied, thermal_iterations, st.dthmax);
      st.macro_relxcc = cc::RELXCC();
      st.macro_nrlxcc = cc::NRLXCC();
    }
    do {
      // One fluid sub-step.
      cc::SUMFLL() = 0;
      cc::SUMTHL() = thermal_iterations;
      st.hydraulic_converged = 1;
      if (nnd > 0) {
        STSOLT(kWhole);
        V10001();
        SETTMP(v.t0, v.tsub, v.tn);
        st.tied.set_held_released(v.tsub);
        cc::SUMTHL() += arithmetic_passes(v.tsub, Span1<const double>(s.FTEMP.all()), st);
      }
      cc::DTCOUR() = SRLMAX();
      SNFE(v.quality);
      STSOLT(kWhole);
      V10001();
      if (hydraulics) {
        if (run.humid) {
          HUMRSP(s.FPRESS, s.FTYPE, nfn, nnd, cc::PABS(), 1, s.FTEMP, s.FPHI, s.FSPHUM);
          SFMCON(s.FTYPE, v.wfn, nfn, 2, s.FSPHUM, s.FWVSNK, s.FMSOR, s.FQUAL);
        }
        CVOLST(nfn, nfn, cc::DTIMEU(), s.FVDT, s.FVCF, s.FDIA, s.FLEN, s.FLAF, s.FVOL, v.volc);
        int npass = 0;
        FLHYSL(hw, 1, st.hydraulic_converged, npass);
        cc::SUMFLL() = npass;
        if (run.humid) SFMCON(s.FTYPE, v.wfn, nfn, 3, s.FSPHUM, s.FWVSNK, s.FMSOR, s.FQUAL);
        SCPRHO(v.cpf, v.rhof);
        SNFE(v.quality);
        STSOLT(kWhole);
        V10001();
        SGMCIM(v.cpf, nfc);
        SGCOIM(v.rhof, s.FLEN, s.FLAF, s.FNPAIR, s.FMFLO, cc::MINFLO(), nfc, cc::DTCOUR());
      } else if (nfn > 0) {
        SCPRHO(v.cpf, v.rhof);  // no hydraulic pass fills them
      }
      copy(fluid_temperatures(), v.fn);
      if (nfn > 0) {
        int fluid_iterations = 0;
        SNEWTF(fv, st.lag, fluid_iterations);
        cc::SUMTHL() += fluid_iterations;
      }
      if (run.humid) {
        HMDIPT(cc::DAMPM(), cc::DTIMEU(), v.volc, s.FLST, s.FLAGS(flag::kFcseqLength), s.FMSOR, s.FNPAIR,
               s.FLSTT, s.FPRESS, s.FCSEQ, s.FCSP, s.FTYPE, s.FWSOR, s.GLIN, s.FMFLO, nfc, s.FLAGS(flag::kGL),
               nfn, nnd, s.STATUS, cc::PABS(), v.rhof, s.TEMP, s.FTEMP, s.FVOL, s.FWVSNK, s.FSPHUM, v.wfn,
               s.FPHI, v.wnd, v.vapfn, v.vapf0);
        humidity_to_quality();
      }
      if (nnd > 0 && st.tied.any_released_massless()) {
        // Model code released a massless node within the macro-step,
        // perhaps after this sub-step's passes (in its fluid calls): it
        // ends the sub-step at its balance, the passes run again against
        // the temperatures model code holds. (The network watch is left to
        // the macro-step's opening, which balances a change made here.)
        TiedPasses::take_held(v.tsub);
        cc::SUMTHL() += arithmetic_passes(v.tsub, Span1<const double>(s.FTEMP.all()), st);
      }
      FMTIME(run, v, st);
      if (st.accepted == 1) {
        ++st.nstep;
        thermal_iterations = 0;
      }
    } while (st.macro_done == 0);
    cc::DTIMIF() = detail::user_step() / cc::FSTEPS();
  } while (cc::TIMEND() - cc::TIMEO() > kEndTolerance * cc::DTIMIF());

  detail::report_counters(run, st, "FLSITM");
}

}  // namespace tnet::fluid
