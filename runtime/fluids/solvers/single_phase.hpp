// The single-phase fluid-loop solvers: FLTMTS (thermal macro-steps split
// into fluid sub-steps), FLTNTF (one explicit common step at the stability
// limit) and FLTNTS (one common step iterated forward-backward); their
// start-up (CSGHYD, FFCSGM, SFGSM), the split-step time loop (FLSITM,
// FMTIME) and the common-step time loops (FLTFIT, FLTSIT, FSTIME).
//
// What an entry hands to its start-up and time loop travels in one record
// (SinglePhaseRun); the work vectors of a time loop in another
// (StepVectors), which the thermal-node and fluid-node schemes, the time lag
// and the humid-air passes read and write. Both hold 1-based views into
// WORK / WORKI taken by the entry and the loop; nothing in them survives a
// solver call.
#pragma once

#include <span>
#include <string_view>

#include "fluids/solvers/time_lag.hpp"
#include "store/span1.hpp"

namespace tnet {

// ---- Entries offered to model code -------------------------------------------

void FLTMTS();
void FLTNTF();
void FLTNTS();

namespace fluid {

// What an entry hands on (set up by the entry, read by everything below it).
struct SinglePhaseRun {
  std::string_view solver;  // "FLTMTS", "FLTNTF" or "FLTNTS"
  // Presence flags: [0] 'Y' with thermal nodes, [1] 'Y' with fluid nodes.
  char presence[2] = {'N', 'N'};
  bool humid = false;           // some fluid node holds "AIRW" (FTAIRW)
  int lag_slots = 1;            // NHIST: 100 with TIMELA "YES", else 1
  std::span<const int> events;  // kind-5 and kind-6 arrays (SGTEVT)
  int event_count() const { return static_cast<int>(events.size()); }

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

  // Output times: TOUT (capped at TIMEND, lowered to output events) and
  // TOUTU (uncapped, advanced by OUTINT).
  double tout = 0.0;
  double toutu = 0.0;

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

// The split-step time loop of FLTMTS; returns when the run has reached
// TIMEND.
void FLSITM(SinglePhaseRun& run);
// The common-step time loops of FLTNTF (explicit) and FLTNTS
// (forward-backward).
void FLTFIT(SinglePhaseRun& run);
void FLTSIT(SinglePhaseRun& run);

// What a time loop keeps between its steps and its step manager updates.
struct StepState {
  double dthmax = 0.0;                         // largest temperature change of the step
  int hydraulic_converged = 1;                 // 1 when the step's hydraulics converged
  int accepted = 0;                            // acceptance flag of the last step
  int macro_done = 1;                          // FLTMTS: 1 at a macro-step boundary
  int nstep = 1;                               // 1 + accepted steps
  int nrlx = 0, nfrx = 0, nrma = 0, ndtp = 0;  // exceedance counters
  TimeLag lag;                                 // time-lag clock, slot and history
};

// The step manager of FLTMTS: accepts or rejects the sub-step against
// DTPMAX, copies TSUB/FSUB into TEMP/FTEMP, VARIABLES2 and OUTPUTS, and
// sizes the next sub-step and macro-step.
void FMTIME(SinglePhaseRun& run, StepVectors& v, StepState& st);
// The step manager of FLTNTF and FLTNTS.
void FSTIME(SinglePhaseRun& run, StepVectors& v, StepState& st);

}  // namespace fluid
}  // namespace tnet
