// Inside the single-phase solvers (single_phase.hpp). What an entry hands
// to its start-up and time loop travels in one record (SinglePhaseRun); the
// work vectors of a time loop in another (StepVectors), which the
// thermal-node and fluid-node schemes, the time lag and the humid-air passes
// read and write. Both hold 1-based views into WORK / WORKI taken by the
// entry and the loop; nothing in them survives a solver call.
//
// Then the pieces the entries, time loops and step managers share beyond
// the time rules of every solver (solvers/services.hpp: the step end, the
// output times, the too-small check, the exceeded report): the user step within its bounds, the check
// that an accepted state is a number, and the end-of-run warnings on the
// step criteria.
#pragma once

#include <span>
#include <string_view>

#include "fluids/solvers/common/tied_passes.hpp"
#include "fluids/solvers/single_phase/hydraulics_impl.hpp"
#include "fluids/solvers/single_phase/single_phase.hpp"
#include "fluids/solvers/single_phase/time_lag_impl.hpp"
#include "solvers/services.hpp"
#include "store/span1.hpp"
#include "store/work.hpp"

namespace tnet::fluid {

// What an entry hands on (set up by the entry, read by everything below it).
struct SinglePhaseRun {
  std::string_view solver;    // "FLTMTS", "FLTNTF" or "FLTNTS"
  int too_small_number = 0;   // of its "Time step too small" FATAL ERROR
  int below_zero_number = 0;  // of its "Temperature below absolute zero" FATAL ERROR
  // Presence flags: [0] 'Y' with thermal nodes, [1] 'Y' with fluid nodes.
  char presence[2] = {'N', 'N'};
  bool humid = false;           // some fluid node holds "AIRW" (FTAIRW)
  int lag_slots = 1;            // NHIST: 100 with TIMELA "YES", else 1
  std::span<const int> events;  // kind-5 and kind-6 arrays (SGTEVT)

  // Integer segments: FPNTRS's five of NFN words (solution order, inverse
  // order, first column, last column, diagonal position), the link states
  // of the hydraulics (NFC) and, FLTNTS only, the settled flags of its
  // forward-backward iteration (NND, then NFN).
  Span1<int> ordering;
  Span1<int> link_state;
  Span1<int> thermal_settled;
  Span1<int> fluid_settled;
  int size = 0;  // SIZE of the skyline matrix (0 without fluid nodes)

  // The entry's two real segments: humid-air terms per fluid node (WFN,
  // condensation rate kg/s) and per thermal node (WND, latent heat W).
  Span1<double> wfn;
  Span1<double> wnd;

  // Output times: TOUT (output.next) and TOUTU (output.regular).
  solver::OutputSchedule output;

  // The floor below which a step manager never shortens a rejected step:
  // DTMIN when defined and above 0, else 1.0E-6 x (TIMEND - TIMEO) at the
  // solver's start.
  double step_floor = 0.0;

  bool thermal() const { return presence[0] == 'Y'; }
  bool fluid() const { return presence[1] == 'Y'; }
};

// The work vectors of one time loop (one double per node, node order). The
// names of the three loops:
//   t0     TSTART (FLTMTS)   TEMP0          thermal temperatures, step start
//   twork  TWORK             -, TWORK       start-of-step net flow of each
//                                           capacitive diffusion node
//   tn     TMACRO (FLTMTS)   TEMPN          thermal temperatures computed
//   tsub   TSUB (FLTMTS)     -              thermal temperatures, end of sub-step
//   f0     FACC              FTEMP0         fluid temperatures, step start
//   fwork  FWORK (N0)        -, FWORK       fluid start-of-step net flows
//   fn     FSUB              FTEMPN         fluid temperatures computed
// A vector a loop does not have is empty.
struct StepVectors {
  Span1<double> t0, twork, tn, tsub;
  Span1<double> f0, fwork, fn;
  Span1<double> cpf;           // specific heat per fluid node (SCPRHO)
  Span1<double> rhof;          // density per fluid node (hydraulics, SCPRHO)
  Span1<double> visf;          // viscosity per fluid node (hydraulics)
  Span1<double> volc;          // volume rate dV/dt per fluid node (CVOLST)
  Span1<double> quality;       // SNFE's quality scratch X (0.0 or 1.0)
  Span1<double> vapf0, vapfn;  // humidity iteration (NFN each)
  Span1<double> wfn, wnd;      // the entry's humid-air terms
};

// ---- Start-up ------------------------------------------------------------------

// The conductance sum of fluid node J for the stability search: its mass
// source (cp at the mean of FRSOR and FTEMP), the active links whose flow
// enters it (FGM), active GL, GR (linearised) and GF couplings.
// Guard: ERROR("SFGSM").
void SFGSM(int J, double& SUMG);

// Start-up of FLTMTS: CSGMIN/NCSGMN over the thermal "D" nodes, FCSGMN/
// FNCSGM over the fluid nodes (not "H"), the first hydraulic solution,
// DTCOUR by SGCOUR, then flows at or below MINFLO zeroed.
void CSGHYD(SinglePhaseRun& run);
// Start-up of FLTNTF and FLTNTS: as CSGHYD with one minimum CSGMIN/NCSGMN
// over both kinds of node, and SUMFLL += the hydraulic passes.
void FFCSGM(SinglePhaseRun& run);

// ---- Time loops ------------------------------------------------------------------

struct StepState;

// The split-step time loop of FLTMTS; returns when the run has reached
// TIMEND. `st`: its tied passes opened where the model has thermal nodes,
// the call's balanced start made.
void FLSITM(SinglePhaseRun& run, StepState& st);
// The common-step time loops of FLTNTF (explicit; the balanced start made
// in its first step, before its output at the start time) and FLTNTS
// (forward-backward), `st` as for FLSITM.
void FLTFIT(SinglePhaseRun& run, StepState& st);
void FLTSIT(SinglePhaseRun& run, StepState& st);

// What a time loop keeps between its steps and its step manager updates.
struct StepState {
  double dthmax = 0.0;                         // largest temperature change of the step
  int hydraulic_converged = 1;                 // 1 when the step's hydraulics converged
  int accepted = 0;                            // acceptance flag of the last step
  int macro_done = 1;                          // FLTMTS: 1 at a macro-step boundary
  int nstep = 1;                               // 1 + accepted steps
  int nrlx = 0, nfrx = 0, nrma = 0, ndtp = 0;  // exceedance counters
  TimeLag lag;                                 // time-lag clock, slot and history
  TiedPasses tied;                             // tied groups of the thermal passes
  // FLTMTS: RELXCC and NRLXCC as the macro-step's passes left them, for
  // the sub-steps' count.
  double macro_relxcc = 0.0;
  int macro_nrlxcc = 0;
  // The network changed at the opening of a step whose attempt was cut
  // (FLTNTF): the repeated opening still balances the massless nodes.
  bool network_pending = false;
  // The massless nodes balanced again at the step's start did not settle:
  // the step counts against RELXCA.
  bool start_unsettled = false;
};

// The step manager of FLTMTS: accepts or rejects the sub-step against
// DTPMAX (a rejected first sub-step shortens its macro-step, which is then
// solved again), copies TSUB/FSUB into TEMP/FTEMP (TSUB only of the diffusion
// nodes: a node made a boundary keeps what model code set), VARIABLES2 and
// OUTPUTS, and sizes the next sub-step and macro-step.
void FMTIME(SinglePhaseRun& run, StepVectors& v, StepState& st);
// The step manager of FLTNTF and FLTNTS.
void FSTIME(SinglePhaseRun& run, StepVectors& v, StepState& st);

}  // namespace tnet::fluid

namespace tnet::fluid::detail {

// to(i) := from(i) for every element of `to`.
void copy(Span1<const double> from, Span1<double> to);
// TEMP (NND) and FTEMP (NFN) as 1-based views.
[[nodiscard]] Span1<double> thermal_temperatures();
[[nodiscard]] Span1<double> fluid_temperatures();

// n doubles of WORK taken from `mark` as a 1-based view.
[[nodiscard]] Span1<double> take_vector(WorkMark& mark, long long n);

// The hydraulic work of the run: FHDYAR's segments laid out from RWTOP
// (taken from `mark`), the matrix cleared; RHOF, VISF and VOLC are the
// caller's node vectors.
[[nodiscard]] HydraulicWork hydraulic_work(const SinglePhaseRun& run, WorkMark& mark, Span1<double> rhof,
                                           Span1<double> visf, Span1<double> volc);

// DTIMEI bounded above by DTMAX and below by DTMIN (undefined bounds
// ignored).
[[nodiscard]] double user_step();

// Before a step manager accepts a step: every thermal temperature in t
// (thermal nodes present), every fluid temperature in f, FPRESS (fluid nodes
// present) and the FMFLO of every active link must be finite; otherwise the
// run ends with FATAL ERROR 9 of `routine`.
void check_state(const SinglePhaseRun& run, Span1<const double> t, Span1<const double> f,
                 std::string_view routine);

// A rejected step's new length: `shrunk` but never below the floor (nor
// longer than the step it replaces, `old`, for the floor's sake).
[[nodiscard]] double floored(const SinglePhaseRun& run, double shrunk, double old);

// Acceptance on the temperature change: true when DTHMAX is not above
// DTPMAX (either not a number included), or, counted in NDTP, when the step
// is at the floor.
[[nodiscard]] bool accept_step(const SinglePhaseRun& run, StepState& st);

// After an accepted step: NRLX (with a start balance that did not settle),
// NFRX and NRMA.
void count_criteria(StepState& st);

// At a step's start, after model code changed the network: every massless
// diffusion node of TEMP balanced again against it, the other thermal nodes
// and the fluid held (TiedPasses::balance_massless), so that nothing of the
// step is formed from balances of the network before the change. A runaway
// ends the run (message 1 of FSTARH); sweeps that did not settle count the
// step against RELXCA.
void balance_at_step_start(const SinglePhaseRun& run, StepState& st);
// A step rejected to be solved again from its start: when model code changed
// the network within it, the massless nodes balanced in TEMP now, as at a
// changed opening (the change was seen within the step, not at the repeated
// opening).
void balance_for_repeat(const SinglePhaseRun& run, StepState& st);
// A call's balanced start over a first thermal step of dt, after the
// call's opening VARIABLES1 and before its output at the start time
// (TiedPasses::balanced_start): reported as balance_at_step_start reports.
void balanced_start(const SinglePhaseRun& run, StepState& st, double dt);

// The end-of-run WARNINGs (solver::report_exceeded), for each counter above
// 0 in the order NRLX, NFRX, NRMA, NDTP: numbers 1, 3, 5, 7 (the next one
// for more than 10% of the steps), blank-padded to 60.
void report_counters(const SinglePhaseRun& run, const StepState& st, std::string_view routine);

}  // namespace tnet::fluid::detail
