// Step sizing, acceptance and end-of-run reports shared by the single-phase
// time loops (FLSITM, FLTFIT, FLTSIT) and their step managers; the held
// fluid nodes taken into a step and kept at its end.
#include <cmath>
#include <string>

#include "diagnostics/messages.hpp"
#include "diagnostics/undefined.hpp"
#include "fluids/solvers/common/conventions.hpp"
#include "fluids/solvers/single_phase/fluid_schemes_impl.hpp"
#include "fluids/solvers/single_phase/single_phase_impl.hpp"
#include "model_program.hpp"
#include "solvers/node_fatal.hpp"
#include "solvers/services.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "store/text.hpp"

namespace tnet::fluid {

// Copies FTEMP into both F0 and FN for every fluid node whose FLSTT passes holds_energy, and
// returns true if any such F0 differed from FTEMP before the copy. It loops to FN.size(), so F0
// must be at least as long.
bool take_held_fluid(Span1<double> F0, Span1<double> FN) {
  const ModelStore& s = store();
  bool moved = false;
  for (long long i = 1; i <= FN.size(); ++i) {
    if (!holds_energy(s.FLSTT(static_cast<int>(i)))) continue;
    const double t = s.FTEMP(static_cast<int>(i));
    moved = moved || differs(F0(i), t);
    F0(i) = FN(i) = t;
  }
  return moved;
}

// Only FN is overwritten here. F0 and the return value are left out.
void take_held_fluid(Span1<double> FN) {
  const ModelStore& s = store();
  for (long long i = 1; i <= FN.size(); ++i)
    if (holds_energy(s.FLSTT(static_cast<int>(i)))) FN(i) = s.FTEMP(static_cast<int>(i));
}

// This is the reverse of take_held_fluid: solved values go back to FTEMP only for nodes that do
// not hold energy, so held nodes keep their stored temperature.
void store_solved_fluid(Span1<const double> FN) {
  ModelStore& s = store();
  for (long long i = 1; i <= FN.size(); ++i)
    if (!holds_energy(s.FLSTT(static_cast<int>(i)))) s.FTEMP(static_cast<int>(i)) = FN(i);
}

}  // namespace tnet::fluid

namespace tnet::fluid::detail {

namespace {

constexpr int kNotANumber = 9;

// Every state fatal in this file is raised with message number kNotANumber; node_fatal does not
// return.
[[noreturn]] void state_fatal(std::string_view text, int node, std::string_view routine) {
  solver::node_fatal(text, node, kNotANumber, routine);
}

}  // namespace

// Copies to.size() elements, so `from` must be at least that long.
void copy(Span1<const double> from, Span1<double> to) {
  for (long long i = 1; i <= to.size(); ++i) to(i) = from(i);
}

Span1<double> thermal_temperatures() {
  return Span1<double>(store().TEMP.window(1, store().FLAGS(flag::kThermalNodes)));
}
Span1<double> fluid_temperatures() {
  return Span1<double>(store().FTEMP.window(1, store().FLAGS(flag::kFluidNodes)));
}

// The n reals are reserved from `mark` in WORK and returned as a 1-based view.
Span1<double> take_vector(WorkMark& mark, long long n) {
  return Span1<double>::of(store().WORK, mark.take_real(static_cast<int>(n)), n);
}

HydraulicWork hydraulic_work(const SinglePhaseRun& run, WorkMark& mark, Span1<double> rhof,
                             Span1<double> visf, Span1<double> volc) {
  ModelStore& s = store();
  const int nfn = s.FLAGS(flag::kFluidNodes), nfc = s.FLAGS(flag::kLinks);
  int top = s.FLAGS(flag::kWorkTop);
  int imat = 0, ipres = 0, iscon = 0, imat2 = 0, ikcon = 0, irhs = 0;
  // FHDYAR places the hydraulic arrays from `top` and returns their offsets; the amount top has
  // moved past kWorkTop is then taken from `mark`, so later vectors from the mark start past these
  // arrays.
  FHDYAR(nfc, nfn, run.size, top, imat, ipres, iscon, imat2, ikcon, irhs);
  (void)mark.take_real(top - s.FLAGS(flag::kWorkTop));
  HydraulicWork w;
  w.ordering = run.ordering;
  w.link_state = run.link_state;
  w.size = run.size;
  w.matrix = Span1<double>::of(s.WORK, imat, run.size);
  w.pressure = Span1<double>::of(s.WORK, ipres, nfn);
  w.scon = Span1<double>::of(s.WORK, iscon, nfc);
  w.kcon = Span1<double>::of(s.WORK, ikcon, nfc);
  w.rhs = Span1<double>::of(s.WORK, irhs, nfn);
  w.rhof = rhof;
  w.visf = visf;
  w.volc = volc;
  // Only the first run.size entries of the matrix are cleared, so every step's assembly starts
  // from zero.
  for (long long i = 1; i <= w.size; ++i) w.matrix(i) = 0.0;
  return w;
}

// DTIMEI is bounded by DTMAX first and by DTMIN last.
double user_step() { return at_least(at_most(cc::DTIMEI(), cc::DTMAX()), cc::DTMIN()); }

void check_state(const SinglePhaseRun& run, Span1<const double> t, Span1<const double> f,
                 std::string_view routine) {
  const ModelStore& s = store();
  const int nnd = s.FLAGS(flag::kThermalNodes);
  const int nfn = s.FLAGS(flag::kFluidNodes);
  const int nfc = s.FLAGS(flag::kLinks);
  // A flow that is not a number makes every temperature it reaches one: it
  // is named first, as the cause.
  if (run.fluid())
    for (int k = 1; k <= nfc; ++k)
      if (link_active(s.FLST(k)) && !std::isfinite(s.FMFLO(k)))
        state_fatal(std::string(run.solver) + ": Mass flow is not a number@The first node of the link: ",
                    nnd + s.FNPAIR(1, k), routine);
  // Thermal values are checked before fluid ones; a fluid node i is reported as node nnd + i,
  // after the thermal nodes.
  if (run.thermal())
    for (int i = 1; i <= nnd; ++i)
      if (!std::isfinite(t(i))) solver::runaway_fatal("", i, kNotANumber, routine);
  if (!run.fluid()) return;
  const std::string text = std::string(run.solver) + ": Fluid state is not a number@";
  for (int i = 1; i <= nfn; ++i)
    if (!std::isfinite(f(i)) || !std::isfinite(s.FPRESS(i))) state_fatal(text, nnd + i, routine);
}

// The floor is the smaller of the old step and step_floor, so a step already below the floor is
// not raised. With step_floor 0.1: old 0.05, shrunk 0.01 gives 0.05; old 1, shrunk 0.01 gives 0.1.
double floored(const SinglePhaseRun& run, double shrunk, double old) {
  const double floor = old < run.step_floor ? old : run.step_floor;
  return shrunk >= floor ? shrunk : floor;
}

bool accept_step(const SinglePhaseRun& run, StepState& st) {
  if (!(st.dthmax > cc::DTPMAX())) return true;
  if (run.step_floor * 1.0001 >= cc::DTIMEU()) {
    ++st.ndtp;
    return true;
  }
  return false;
}

void count_criteria(StepState& st) {
  // start_unsettled is cleared after each count, so an unsettled start adds to nrlx at most once.
  if (cc::RELXCC() > cc::RELXCA() || st.start_unsettled) ++st.nrlx;
  st.start_unsettled = false;
  if (cc::FRLXCC() > cc::FRLXCA()) ++st.nfrx;
  if (st.hydraulic_converged == 0) ++st.nrma;
}

namespace {

// A nonzero runaway node ends the run under FSTARH's message 1; an unsettled balance is only
// flagged, for count_criteria to count.
void report_balance(const solver::MasslessBalance::Outcome& out, StepState& st) {
  if (out.runaway != 0) solver::runaway_fatal("", out.runaway, 1, "FSTARH");
  if (!out.settled) st.start_unsettled = true;
}

}  // namespace

void balance_at_step_start(const SinglePhaseRun& run, StepState& st) {
  if (!run.thermal()) return;
  report_balance(st.tied.balance_massless(thermal_temperatures(), fluid_temperatures()), st);
}

void balance_for_repeat(const SinglePhaseRun& run, StepState& st) {
  // The massless balance is repeated only when the tied groups changed within the step.
  if (run.thermal() && st.tied.changed_within_step()) balance_at_step_start(run, st);
}

void balanced_start(const SinglePhaseRun& run, StepState& st, double dt) {
  if (!run.thermal()) return;
  const solver::MasslessBalance::Start start =
      st.tied.balanced_start(thermal_temperatures(), fluid_temperatures(), dt);
  // The outcome is reported only when the balanced start moved a temperature.
  if (start.moved) report_balance(start.outcome, st);
}

void report_counters(const SinglePhaseRun& run, const StepState& st, std::string_view routine) {
  struct Counter {
    int count;
    std::string_view constant;
    int number;
  };
  // Each counter goes out with its control constant and message number, compared against nstep.
  const Counter counters[] = {
      {st.nrlx, "RELXCA", 1}, {st.nfrx, "FRLXCA", 3}, {st.nrma, "RELXMA", 5}, {st.ndtp, "DTPMAX", 7}};
  for (const Counter& c : counters)
    solver::report_exceeded(run.solver, c.constant, c.count, st.nstep, c.number, routine, 0.1, 60);
}

}  // namespace tnet::fluid::detail
