// Step sizing, acceptance and end-of-run reports shared by the single-phase
// time loops (FLSITM, FLTFIT, FLTSIT) and their step managers.
#include <cmath>
#include <string>

#include "diagnostics/messages.hpp"
#include "diagnostics/undefined.hpp"
#include "fluids/solvers/common/conventions.hpp"
#include "fluids/solvers/single_phase/single_phase_impl.hpp"
#include "model_program.hpp"
#include "solvers/node_fatal.hpp"
#include "solvers/services.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "store/text.hpp"

namespace tnet::fluid::detail {

namespace {

// The number of the "Time step too small" FATAL ERROR: the one after each
// solver's settings and storage messages.
int too_small_number(std::string_view solver) {
  if (solver == "FLTMTS") return 12;
  if (solver == "FLTNTF") return 9;
  return 10;
}

constexpr int kNotANumber = 9;

[[noreturn]] void state_fatal(std::string_view text, int node, std::string_view routine) {
  solver::node_fatal(text, node, kNotANumber, routine);
}

}  // namespace

void copy(Span1<const double> from, Span1<double> to) {
  for (long long i = 1; i <= to.size(); ++i) to(i) = from(i);
}

Span1<double> thermal_temperatures() {
  return Span1<double>(store().TEMP.window(1, store().FLAGS(flag::kThermalNodes)));
}
Span1<double> fluid_temperatures() {
  return Span1<double>(store().FTEMP.window(1, store().FLAGS(flag::kFluidNodes)));
}

Span1<double> take_vector(WorkMark& mark, long long n) {
  return Span1<double>::of(store().WORK, mark.take_real(static_cast<int>(n)), n);
}

HydraulicWork hydraulic_work(const SinglePhaseRun& run, WorkMark& mark, Span1<double> rhof,
                             Span1<double> visf, Span1<double> volc) {
  ModelStore& s = store();
  const int nfn = s.FLAGS(flag::kFluidNodes), nfc = s.FLAGS(flag::kLinks);
  int top = s.FLAGS(flag::kWorkTop);
  int imat = 0, ipres = 0, iscon = 0, imat2 = 0, ikcon = 0, irhs = 0;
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
  for (long long i = 1; i <= w.size; ++i) w.matrix(i) = 0.0;
  return w;
}

double min_of_defined(double a, double b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return b < a ? b : a;
}

double user_step() { return at_least(at_most(cc::DTIMEI(), cc::DTMAX()), cc::DTMIN()); }

double step_end(const SinglePhaseRun& run, double from, double dt, double limit) {
  double end = min_of_defined(limit, from + 2.0 * dt);
  LEVTIM(run.events, "TIMESTEP", run.event_count(), from, end);
  if (end > from + dt) end = (from + end) * 0.5;
  return end;
}

void output_rule(SinglePhaseRun& run) {
  if (!(cc::TIMEN() >= run.tout)) return;
  OUTPUT();
  if (cc::TIMEN() >= run.toutu) run.toutu += cc::OUTINT();
  run.tout = min_of_defined(run.toutu, cc::TIMEND());
  LEVTIM(run.events, "OUTPUT", run.event_count(), cc::TIMEN(), run.tout);
}

void check_advance(const SinglePhaseRun& run, double step) {
  if (!(cc::TIMEO() < cc::TIMEND())) return;
  if (step > 0.0) return;
  const std::string name(run.solver);
  fatal(name + ": Time step too small, solution cannot advance@See User Manual description of " + name +
            " for a list of control constants",
        too_small_number(run.solver), name);
}

void check_state(const SinglePhaseRun& run, Span1<const double> t, Span1<const double> f,
                 std::string_view routine) {
  const ModelStore& s = store();
  const int nnd = s.FLAGS(flag::kThermalNodes);
  const int nfn = s.FLAGS(flag::kFluidNodes);
  const int nfc = s.FLAGS(flag::kLinks);
  if (run.thermal())
    for (int i = 1; i <= nnd; ++i)
      if (!std::isfinite(t(i))) state_fatal("Temperature > 1.0D10 detected@", i, routine);
  if (!run.fluid()) return;
  const std::string text = std::string(run.solver) + ": Fluid state is not a number@";
  for (int i = 1; i <= nfn; ++i)
    if (!std::isfinite(f(i)) || !std::isfinite(s.FPRESS(i))) state_fatal(text, nnd + i, routine);
  for (int k = 1; k <= nfc; ++k)
    if (link_active(s.FLST(k)) && !std::isfinite(s.FMFLO(k)))
      state_fatal(text, nnd + s.FNPAIR(1, k), routine);
}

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
  if (cc::RELXCC() > cc::RELXCA()) ++st.nrlx;
  if (cc::FRLXCC() > cc::FRLXCA()) ++st.nfrx;
  if (st.hydraulic_converged == 0) ++st.nrma;
}

void report_counters(const SinglePhaseRun& run, const StepState& st, std::string_view routine) {
  struct Counter {
    int count;
    std::string_view constant;
    int number;
  };
  const Counter counters[] = {
      {st.nrlx, "RELXCA", 1}, {st.nfrx, "FRLXCA", 3}, {st.nrma, "RELXMA", 5}, {st.ndtp, "DTPMAX", 7}};
  for (const Counter& c : counters) {
    if (c.count <= 0) continue;
    const bool low = static_cast<double>(c.count) / static_cast<double>(st.nstep) < 0.1;
    const std::string text =
        std::string(run.solver) + ": " + std::string(c.constant) +
        (low ? " exceeded in up to 10% of time steps" : " exceeded in more than 10% of time steps");
    SETERX(text::padded(text, 60), 2, low ? c.number : c.number + 1, routine);
  }
}

}  // namespace tnet::fluid::detail
