// FLTFIT, FLTSIT and FSTIME: the time loops of FLTNTF (explicit) and FLTNTS
// (forward-backward iterated) and their step manager. Thermal and fluid
// nodes advance together with one step from TIMEO to TIMEN: per step the
// hydraulics, the scheme of the solver, the humid-air pass; the step is then
// accepted or repeated shorter. FLTNTF's step is the explicit stability
// limit that its scheme leaves in DTIMEI, FLTNTS's the user's DTIMEI.
#include "diagnostics/interrupt.hpp"
#include "diagnostics/undefined.hpp"
#include "fluids/solvers/common/conventions.hpp"
#include "fluids/solvers/common/link_services.hpp"
#include "fluids/solvers/common/sums.hpp"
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

// The explicit stability limit: min(0.95 CSGMIN, RLCOUR DTCOUR), a product
// that is not a number ignored.
double explicit_limit() { return solver::min_defined(0.95 * cc::CSGMIN(), cc::RLCOUR() * cc::DTCOUR()); }

// The first step of FLTFIT: the call's balanced start over it (its limit
// as the start-up searched it, on the nodes with a capacitance), then
// OUTPUTS at the start time (the regular output time is TIMEO until then).
void explicit_first_step(SinglePhaseRun& run, StepState& st) {
  cc::DTIMEI() = explicit_limit();
  cc::DTIMEU() = at_least(at_most(cc::DTIMEI(), cc::DTMAX()), cc::DTMIN());
  detail::balanced_start(run, st, cc::DTIMEU());
  OUTPUT();
  run.output.advance(run.events, cc::TIMEN());
  cc::TIMEN() = solver::step_end(run.events, cc::TIMEO(), cc::DTIMEU(), run.output.next);
  cc::TIMEM() = (cc::TIMEO() + cc::TIMEN()) * 0.5;
  cc::DTIMEU() = cc::TIMEN() - cc::TIMEO();
  solver::check_advance(run.solver, run.too_small_number, cc::DTIMEU());
}

// FLTNTF after model code changed the network at a step's start: a step
// longer than max(DTMIN, 0.95 x the smallest C / G of the network as it is
// now) is cut to it (its opening to be repeated, VARIABLES1 called again for
// the shorter step). Returns whether it was cut.
bool cut_to_stability_limit(const SinglePhaseRun& run) {
  const ModelStore& s = store();
  const int nnd = s.FLAGS(flag::kThermalNodes);
  double smallest = SRLMAX();
  for (int i = 1; i <= nnd; ++i) {
    if (!detail::is_capacitive(i)) continue;
    double g = 0.0;
    SRGSUM(i, cc::STEFAN(), cc::TABS(), g);
    if (!SMINRL(g) && s.CAP(i) / g < smallest) smallest = s.CAP(i) / g;
  }
  const double limit = at_least(0.95 * smallest, cc::DTMIN());
  if (!(cc::DTIMEU() > limit * (1.0 + 1.0e-12))) return false;
  cc::TIMEN() = cc::TIMEO() + limit;
  cc::TIMEM() = (cc::TIMEO() + cc::TIMEN()) * 0.5;
  cc::DTIMEU() = cc::TIMEN() - cc::TIMEO();
  solver::check_advance(run.solver, run.too_small_number, cc::DTIMEU());
  return true;
}

enum class Scheme { Explicit, Iterated };

void common_loop(SinglePhaseRun& run, StepState& st, Scheme scheme) {
  ModelStore& s = store();
  const int nnd = s.FLAGS(flag::kThermalNodes);
  const int nfn = s.FLAGS(flag::kFluidNodes);
  const int nfc = s.FLAGS(flag::kLinks);
  const bool hydraulics = nfn > 0 && nfc > 0;
  const bool iterated = scheme == Scheme::Iterated;
  if (!iterated) explicit_first_step(run, st);

  WorkMark mark;  // T1
  StepVectors v;
  v.volc = detail::take_vector(mark, nfn);
  v.rhof = detail::take_vector(mark, nfn);
  v.visf = detail::take_vector(mark, nfn);
  st.lag.nhist = run.lag_slots;
  if (time_lag_on())
    st.lag.history = detail::take_vector(mark, static_cast<long long>(nfn + 1) * run.lag_slots);
  HydraulicWork hw;
  if (hydraulics) {
    hw = detail::hydraulic_work(run, mark, v.rhof, v.visf, v.volc);
    // The first node vector is the quality scratch and, in FLTNTS, CPF; the
    // step vectors reuse the scratch that follows it (free again once the
    // hydraulic pass of a step has ended).
    v.quality = hw.pressure;
    store().FLAGS(flag::kWorkTop) = static_cast<int>(hw.scon.data() - store().WORK.all().data()) + 1;
  } else {
    v.quality = detail::take_vector(mark, nfn);  // no hydraulic segments: scratch of its own
  }
  if (iterated) v.cpf = v.quality;        // SNFE's scratch is read before SCPRHO refills it
  v.t0 = detail::take_vector(mark, nnd);  // TEMP0
  if (iterated) v.twork = detail::take_vector(mark, nnd);
  v.tn = detail::take_vector(mark, nnd);  // TEMPN
  v.f0 = detail::take_vector(mark, nfn);  // FTEMP0
  if (iterated) v.fwork = detail::take_vector(mark, nfn);
  v.fn = detail::take_vector(mark, nfn);  // FTEMPN
  v.vapf0 = detail::take_vector(mark, nfn);
  v.vapfn = detail::take_vector(mark, nfn);
  v.wfn = run.wfn;
  v.wnd = run.wnd;
  for (long long i = 1; i <= nfn; ++i) v.volc(i) = 0.0;  // no volume change until CVOLST has run

  for (long long i = 1; i <= nfn; ++i) v.wfn(i) = 0.0;
  for (long long i = 1; i <= nnd; ++i) v.wnd(i) = 0.0;
  if (run.humid) start_humid_air(v.wfn, v.wnd);

  const std::string_view presence(run.presence, 2);
  const Span1<const int> order(run.ordering.data(), nfn);
  st.lag.clock = 0.0;
  // After each VARIABLES1 call that opens the step: whether model code has
  // changed the network since the fluid-loop solvers last looked at it.
  auto watch = [&] { return run.thermal() && st.tied.changed(); };
  do {
    cc::SUMTHL() = 0;
    cc::SUMFLL() = 0;
    cc::DTCOUR() = SRLMAX();
    st.hydraulic_converged = 1;
    SNFE(v.quality);
    STSOLT(kWhole);
    V10001();
    bool changed = watch();  // at this opening
    const bool pending = st.network_pending;
    st.network_pending = false;
    if (hydraulics) {
      if (run.humid) {
        HUMRSP(s.FPRESS, s.FTYPE, nfn, nnd, cc::PABS(), 1, s.FTEMP, s.FPHI, s.FSPHUM);
        SFMCON(s.FTYPE, v.wfn, nfn, 2, s.FSPHUM, s.FWVSNK, s.FMSOR, s.FQUAL);
      }
      CVOLST(nfn, nfn, cc::DTIMEU(), s.FVDT, s.FVCF, s.FDIA, s.FLEN, s.FLAF, s.FVOL, v.volc);
      int npass = 0;
      FLHYSL(hw, 1, st.hydraulic_converged, npass);
      cc::SUMFLL() += npass;
      if (run.humid) SFMCON(s.FTYPE, v.wfn, nfn, 3, s.FSPHUM, s.FWVSNK, s.FMSOR, s.FQUAL);
      SNFE(v.quality);
      if (iterated) SCPRHO(v.cpf, v.rhof);
      STSOLT(kWhole);
      V10001();
      changed = watch() || changed;
      if (iterated) {
        SGMCIM(v.cpf, nfc);
        SGCOIM(v.rhof, s.FLEN, s.FLAF, s.FNPAIR, s.FMFLO, cc::MINFLO(), nfc, cc::DTCOUR());
      } else {
        SGMCAL(s.FNPAIR, s.FPRESS, s.FTYPE, nfc, s.FMFLO, nfn, nnd, s.FQUAL, s.FTEMP, s.FGM);
        SGCOUR(s.FLEN, s.FLAF, s.FNPAIR, s.FPRESS, s.FTYPE, s.FMFLO, nfc, nnd, s.FTEMP, cc::DTCOUR(),
               s.FQUAL);
      }
    } else if (nfn > 0) {
      // No hydraulic pass fills the densities (and, in FLTNTS, the specific
      // heats); FLTNTF's specific heats go to the scratch.
      SCPRHO(v.quality, v.rhof);
    }
    if (changed || pending) {
      // A step cut for a change is not cut again unless the repeated
      // opening changed the network once more.
      if (!iterated && changed && cut_to_stability_limit(run)) {
        st.network_pending = true;
        continue;  // the opening again, for the shorter step
      }
      detail::balance_at_step_start(run, st);
    }
    int iterations = 0;
    if (iterated)
      FLTNIM(v.t0, v.twork, v.tn, v.f0, v.fwork, v.fn, v.cpf, v.rhof, v.volc, order, run.thermal_settled,
             run.fluid_settled, v.wnd, presence, st.lag, st.tied, iterations, st.dthmax);
    else
      FLTNEX(v.t0, v.tn, v.f0, v.fn, v.volc, v.wnd, presence, st.lag, st.tied, iterations, st.dthmax);
    cc::SUMTHL() += iterations;
    if (run.humid) {
      if (iterated)
        HMDIPT(cc::DAMPM(), cc::DTIMEU(), v.volc, s.FLST, s.FLAGS(flag::kFcseqLength), s.FMSOR, s.FNPAIR,
               s.FLSTT, s.FPRESS, s.FCSEQ, s.FCSP, s.FTYPE, s.FWSOR, s.GLIN, s.FMFLO, nfc, s.FLAGS(flag::kGL),
               nfn, nnd, s.STATUS, cc::PABS(), v.rhof, s.TEMP, s.FTEMP, s.FVOL, s.FWVSNK, s.FSPHUM, v.wfn,
               s.FPHI, v.wnd, v.vapfn, v.vapf0);
      else
        HMDNTF(cc::DTIMEU(), v.volc, s.FLST, s.FLAGS(flag::kFcseqLength), s.FMSOR, s.FNPAIR, s.FLSTT,
               s.FPRESS, s.FCSEQ, s.FCSP, s.FTYPE, s.FWSOR, s.GLIN, s.FMFLO, nfc, s.FLAGS(flag::kGL), nfn,
               nnd, s.STATUS, cc::PABS(), v.rhof, s.TEMP, s.FTEMP, s.FVOL, s.FWVSNK, s.FSPHUM, v.wfn, s.FPHI,
               v.wnd, v.vapfn, v.vapf0);
      humidity_to_quality();
    }
    FSTIME(run, v, st);
    if (st.accepted == 1) ++st.nstep;
  } while (cc::TIMEO() + 0.1 * cc::DTIMEU() < cc::TIMEND());

  detail::report_counters(run, st, iterated ? "FLTSIT" : "FLTFIT");
}

}  // namespace

void FSTIME(SinglePhaseRun& run, StepVectors& v, StepState& st) {
  st.accepted = detail::accept_step(run, st) ? 1 : 0;
  if (st.accepted == 0) {
    double dt = cc::DTIMEU() * 0.95 * cc::DTPMAX() / st.dthmax;
    // DTMAX first, then DTMIN: FSTIME's defined order (FMTIME clamps the other way round).
    dt = at_least(at_most(dt, cc::DTMAX()), cc::DTMIN());
    cc::DTIMEU() = detail::floored(run, dt, cc::DTIMEU());
    cc::TIMEN() = cc::TIMEO() + cc::DTIMEU();
    cc::TIMEM() = (cc::TIMEO() + cc::TIMEN()) * 0.5;
    detail::balance_for_repeat(run, st);
    if (run.thermal()) copy(v.t0, v.tn);
    if (run.fluid()) copy(v.f0, v.fn);
    return;
  }
  detail::check_state(run, v.tn, v.fn, "FSTIME");
  if (run.thermal()) {
    // A node that model code made a boundary within the step keeps the
    // temperature it set.
    const Span1<double> temp = thermal_temperatures();
    for (long long i = 1; i <= temp.size(); ++i)
      if (detail::is_diffusion(static_cast<int>(i))) temp(i) = v.tn(i);
    check_absolute_zero(run.solver, run.below_zero_number);
  }
  if (run.fluid()) store_solved_fluid(v.fn);
  V20001();
  run.output.output_rule(run.events, solver::OutputSchedule::Clock::AfterOutput);
  stop_if_interrupted();
  cc::TIMEO() = cc::TIMEN();
  cc::DTIMEU() = at_least(at_most(cc::DTIMEI(), cc::DTMAX()), cc::DTMIN());
  cc::TIMEN() = solver::step_end(run.events, cc::TIMEO(), cc::DTIMEU(), run.output.next);
  cc::TIMEM() = (cc::TIMEO() + cc::TIMEN()) * 0.5;
  cc::DTIMEU() = cc::TIMEN() - cc::TIMEO();
  solver::check_advance(run.solver, run.too_small_number, cc::DTIMEU());
  detail::count_criteria(st);
}

void FLTFIT(SinglePhaseRun& run, StepState& st) { common_loop(run, st, Scheme::Explicit); }
void FLTSIT(SinglePhaseRun& run, StepState& st) { common_loop(run, st, Scheme::Iterated); }

}  // namespace tnet::fluid
