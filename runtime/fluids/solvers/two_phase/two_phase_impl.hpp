// Inside the two-phase solver FGENFI (two_phase.hpp): its set-up, the time
// loop with its step control, and the coupled iteration of one step with its
// thermal pass. The equation passes it calls are declared in
// two_phase_energy_impl.hpp (enthalpy system, FGUPDT) and
// two_phase_flow_impl.hpp (link momentum, pressure system, mass-flow update).
//
// TwoPhaseWork is the storage of one solution, laid out by FGENFI in WORKI
// and WORK, and handed to every routine of the solver. Arrays of the matrix
// ordering are indexed by solution index (1..NFN); every other per-node
// array by fluid node index, per-link arrays by link index, per-thermal-node
// arrays by thermal node.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "fluids/solvers/common/tied_passes.hpp"
#include "fluids/solvers/two_phase/two_phase.hpp"
#include "solvers/services.hpp"
#include "store/block.hpp"
#include "store/span1.hpp"
#include "store/store.hpp"

namespace tnet {

namespace fluid {

struct TwoPhaseWork;

// The fluid states that model code holds: a held-energy node's ("K", "R")
// FENTH and FTEMP, a held-pressure node's ("J", "R") FPRESS and a mass
// source's FRSOR. Each is a change when it differs, bit for bit, from both
// of the node's records in the run state (FormedFluidStates): what a fluid
// solver (this one, a single-phase one, or the completion of a node's
// state) last stored there, and what it last took from model code. A value
// model code writes again unchanged is thus no change, though FGUPDT formed
// the held FTEMP again from its enthalpy meanwhile; one set between any two
// solver calls, or between FINITS and the first, is one. take() brings a
// change into the iteration once, after every VARIABLES1 call and at the
// call's start: a held node's FENTH into the enthalpy iterate (its FTEMP,
// quality and regime formed from it); a held-energy node's FTEMP whose
// FENTH did not change formed into its enthalpy at the node's current
// pressure when its descriptor names the temperature, else refused with a
// WARNING (FTEMP formed again from FENTH); a held pressure into the
// pressure iterate; an FRSOR into FHSOR, under the same rule. The changes
// of a step attempt are remembered until the step is accepted, so that a
// repeated step keeps them.
class HeldFluid {
 public:
  // Sized for the store's fluid nodes; a node without records takes the
  // store's values as both.
  void open();
  // After a VARIABLES1 call, and at the call's start.
  void take(TwoPhaseWork& W);
  // After the solver stored the states of every node (an iteration's end,
  // a step restored): those are its values.
  void note_stored();
  // A step converged: each held temperature (a held-energy "P&T" node's
  // FTEMP as model code, the model data file or a single-phase solver gave
  // it, not an enthalpy model code set) has its enthalpy formed again at
  // the node's solved pressure, so that FTEMP shows the value held at
  // every output whatever the pressure did since it was taken; its density
  // and derivatives formed again with it.
  void form_held_temperatures(TwoPhaseWork& W);
  // A step accepted: its changes are its start state.
  void accept();
  // Model code changed node i's held energy (pressure) within the attempt.
  [[nodiscard]] bool energy_changed(int i) const { return flag(i, kEnergy); }
  [[nodiscard]] bool pressure_changed(int i) const { return flag(i, kPressure); }
  // The changes taken so far in the call that an iteration must still
  // solve: an enthalpy (a source's enthalpy) moved by more than the fluid
  // test FRLXCA, as a temperature, and a pressure that would move a flow of
  // the node's links by the flow test RELXMA or more. An iteration that
  // took one after its enthalpy solve has not converged on it; a smaller
  // change (a value formed at every call from the loop's state) converges
  // with the loop.
  [[nodiscard]] long long taken() const { return taken_; }

 private:
  static constexpr unsigned char kEnergy = 1, kPressure = 2;
  [[nodiscard]] bool flag(int i, unsigned char f) const {
    const auto k = static_cast<std::size_t>(i - 1);
    return k < changed_.size() && (changed_[k] & f) != 0;
  }
  std::vector<unsigned char> changed_;
  long long taken_ = 0;
};

// The quality, temperature and regime of fluid node i formed from its
// FPRESS and FENTH, as FGUPDT forms them.
void state_from_enthalpy(int i);

struct TwoPhaseWork {
  // ---- WORKI ----------------------------------------------------------------
  std::span<const int> events;  // the model's event arrays (kinds 5 and 6)
  Span1<int> order;             // fluid node of each solution index
  Span1<int> inverse;           // solution index of each fluid node
  Span1<int> first_row;         // first row storing column j above the diagonal
  Span1<int> last_col;          // last stored column of each row
  Span1<int> diag;              // position of element (i, i) in the matrix
  Span1<int> first_col;         // first stored column of each row
  Span1<int> sub_ends;          // last solution index of each sub-network
  Span1<int> link_state;        // per link: 1 ordinary, -1 low flow, 0 closed
  int nsub = 0;                 // sub-networks
  int size = 0;                 // elements of the skyline matrix

  // ---- WORK (segment numbers of the layout in brackets) -----------------------
  Span1<double> drhodp;   // [1] d rho / d p at constant h, per fluid node
  Span1<double> drhodh;   // [2] d rho / d h at constant p
  Span1<double> rho0;     // [3] step-start density
  Span1<double> rho;      // [4] current node density
  Span1<double> mflow0;   // [5] step-start mass flow, per link
  Span1<double> p0;       // [6] step-start pressure
  Span1<double> pnew;     // [7] pressure iterate
  Span1<double> h0;       // [8] step-start enthalpy
  Span1<double> hnew;     // [9] enthalpy iterate
  Span1<double> area0;    // [10] step-start flow area
  Span1<double> msor0;    // [11] step-start mass source
  Span1<double> matrix;   // [12] skyline matrix (SIZE), zero between solves
  Span1<double> rhs;      // [13] unknown vector, by solution index
  Span1<double> submass;  // [14] fluid mass of each sub-network at the step start
  Span1<double> cmflh0;   // [15] step-start link enthalpy, per link
  Span1<double> ftemp0;   // [16] step-start fluid temperature
  Span1<double> drhodp0;  // [17] step-start d rho / d p
  Span1<double> drhodh0;  // [18] step-start d rho / d h
  Span1<double> qual0;    // [19] step-start quality
  Span1<double> kcon;     // [20] link conductance K, per link
  Span1<double> cb;       // [21] end-2 density coefficient CB
  Span1<double> ca;       // [22] end-1 density coefficient CA
  Span1<double> cs;       // [23] flow constant CS
  Span1<double> vol0;     // [24] step-start volume
  Span1<double> volrate;  // [25] volume rate dV/dt of the step
  Span1<double> temp0;    // [26] step-start thermal temperature, per thermal node
  Span1<double> qflow0;   // [27] step-start heat flow of each thermal node
  Span1<double> gprev;    // [28] previous-pass fluid conductance sum
  Span1<double> gtprev;   // [29] previous-pass fluid conductance-temperature sum
  Span1<double> tprev;    // [30] previous-pass temperature

  // ---- Switches of the current step ------------------------------------------
  // FCMOMK has linearised the links (kcon, link_state) in this call.
  bool links_formed = false;
  // 1 while the hydraulics are solved quasi-steadily (QTRSOL "YES"); set by
  // FGFITR at the start of every step.
  int quasi_steady = 0;
  // The fluid node at which the last iteration left a state that is not
  // physical (absolute temperature, absolute pressure or volume not
  // positive), else 0; set by FGFITR, read by FFITST.
  int unphysical = 0;

  // ---- Outside WORK --------------------------------------------------------------
  // The tied groups and stop test of the thermal passes, opened by FGENFI,
  // rebuilt by FGFITR at every step attempt.
  TiedPasses tied;
  // What model code holds on the fluid nodes, opened by FGENFI.
  HeldFluid held;
};

// What the time loop keeps from pass to pass (one call of FGFIIT).
struct StepControl {
  int converged = 1;              // the last computed step converged
  int at_minimum = 0;             // the step just judged was not longer than floor x 1.000001
  double floor = 0.0;             // the shortest step (fluid::step_floor at the first judgement)
  int halved = 0;                 // 1 after a rejection, while the step growth is capped
  double rh = 0.5;                // relaxation factor of the enthalpy solution
  double rp = 0.5;                // relaxation factor of the pressure solution
  solver::OutputSchedule output;  // the next and the next regular output time
};

// One adaptation of a relaxation factor R from the signed largest changes d
// (this iteration) and dprev (the one before): unchanged when |d| < 1.0E-37;
// else t = min(0.9, 0.8 |dprev / d| R) when the change reversed its sign,
// min(0.9, (dprev / d) R) otherwise, t not a number counting as 0.9, and
// R := R + 0.5 (t - R).
void relax_factor(double d, double dprev, double& R);

// The floor of both factors: raised to 0.1 unless the step before was at
// DTMIN (IATMIN 1), when they may fall further.
void relax_floor(int IATMIN, double& RH, double& RP);

}  // namespace fluid

// ---- Set-up -------------------------------------------------------------------

// Orders the fluid nodes breadth-first along their links (every link,
// whatever its status), sub-network by sub-network from the lowest-numbered
// node not yet reached, and builds the skyline profile. The last row of each
// sub-network stores every column from the sub-network's first row. NDIM
// dimensions STATUS. With NFN 0 nothing is written, NSUB and SIZE are 0.
void FPNTER(int LFCSEQ, const Block<int>& FCSEQ, const Block<int>& FCSP, int NFN, int NDIM,
            const Block<char>& STATUS, Span1<int> IDIAG, Span1<int> ICOL, Span1<int> LASTC, Span1<int> INVORD,
            Span1<int> ORDER, int& NSUB, Span1<int> NSUBE, Span1<int> FIRSTR, int& SIZE);

// Densities and their derivatives of every fluid node (XDRHO).
void FGFIIN(const Block<double>& FENTH, const Block<double>& FPRESS, const Block<Name24>& FTYPE, int NFN,
            int NND, double PABS, const Block<double>& FQUAL, double TABS, const Block<double>& FTEMP,
            Span1<double> DRDH, Span1<double> DRDP, Span1<double> RHO);

// The enthalpy and quality carried by each link from its upstream node at
// the start (with phase drawing at a momentum link's upstream end).
void MHXINI(const Block<double>& FENTH, int LFCSEQ, const Block2<int>& FNPAIR, const Block<double>& FPRESS,
            const Block<int>& FCSEQ, const Block<int>& FCSP, const Block<Name24>& FTYPE, int NDIM,
            const Block<double>& FMFLO, const Block<int>& CMTYPE, int NFC, int NFN, int NND,
            const Block<char>& STATUS, const Block2<int>& CPHSON, const Block2<double>& CPHSX,
            const Block<double>& FQUAL, Block<double>& CMFLH, Block<double>& CMFLX);

// CSGMIN: the smallest capacitance over conductance sum (SRGSUM) over the
// thermal diffusion nodes with a capacitance and a conductance sum, NCSGMN
// its node; 1.0E38 and NCSGMN unchanged when none qualifies. The sums read
// the store's conductors, sequences, TEMP and FTEMP.
void SCKCSG(const Block<double>& CAP, int NND, const Block<char>& STATUS, double& CSGMIN, int& NCSGMN,
            double STEFAN, double TABS);

// ---- Time loop ------------------------------------------------------------------

// The time loop from TIMEO to TIMEND, TOUT and TREG the first output times.
void FGFIIT(fluid::TwoPhaseWork& W, double TOUT, double TREG);

// The step manager, once per pass: judges the step just computed (accept,
// or reject and halve), saves or restores the step-start state, calls
// VARIABLES2 and OUTPUTS, and sets TIMEN, TIMEM and DTIMEU of the next step.
// A step longer than DTMIN is rejected when it did not converge or when it
// leaves a diffusion node's absolute temperature below half its step-start
// value; at DTMIN the latter is accepted unless it is below 0 K (FATAL
// ERROR 12). An unconverged step at DTMIN is accepted with a WARNING unless
// its state is not physical (W.unphysical), which ends the run (FATAL ERROR
// 11); a state that is not a number ends it when accepted (FATAL ERROR 9).
void FFITST(fluid::TwoPhaseWork& W, fluid::StepControl& S);

// DTCOUR: the smallest L rho A / |M| over the links carrying a flow
// (means of the two end nodes); 1.0E38 when none does.
void SFICOU(const Block<double>& FLEN, const Block<double>& FLAF, const Block2<int>& FNPAIR,
            const Block<double>& FPRESS, const Block<Name24>& FTYPE, const Block<double>& FMFLO, int NFC,
            int NFN, int NND, const Block<double>& FQUAL, const Block<double>& FTEMP, double& DTCOUR);

// Thermal prediction of a new step: the step-start heat flows, a forward
// estimate of every capacitive diffusion node, one correction of every
// arithmetic node; CSGMIN and NCSGMN.
void TSTAB2(fluid::TwoPhaseWork& W);

// ---- Coupled iteration of one step --------------------------------------------

// One step from TIMEO to TIMEN: iterates the fluid energy, link momentum,
// pressure, flow and state updates and the thermal pass until both
// converged (ICONV 1) or NLOOP iterations (ICONV 0). The thermal side has
// converged when FWBKT3 settled in one pass where every unit has κ <= 0.5,
// else when it settled and moved no diffusion node by more than RELXCA
// over the call; the tied groups are rebuilt at the call's start, from the
// step's start temperatures. An iteration that
// leaves a fluid node's absolute pressure, volume or absolute temperature
// not positive ends the step at once with ICONV 0 and W.unphysical that
// node. RH, RP: relaxation factors carried across steps; IATMIN: the step
// before was at DTMIN.
void FGFITR(fluid::TwoPhaseWork& W, int IATMIN, double& RH, double& RP, int& ICONV);

// The thermal passes of one coupled iteration (at most NLOOPT), each after a
// VARIABLES1 call with SOLTYP "THERMAL". IFIRST 1 lets the first pass use
// the fluid-coupling derivative. Nodes of a tied group (W.tied) are solved
// together, in one Newton step of FBTCL3's rows per pass. NPASS: passes
// made; ICONVT 1 when the passes settled: where every unit has κ <= 0.5 the
// last pass changed no node by more than RELXCA, else every node's stop
// test settled it (RELXCC the largest estimate of the remaining error,
// raised above RELXCA when NLOOPT ends the passes unsettled).
void FWBKT3(fluid::TwoPhaseWork& W, int NLOOPT, int IFIRST, int& NPASS, int& ICONVT);

// Conductance sums of thermal node I over its active couplings: S1, S2 the
// linear ones to fluid nodes (sum g, sum g Tj), S3, S4 to thermal nodes, S5,
// S6 the radiative ones (STEFAN sum GR, STEFAN sum GR Tj^4); temperatures
// absolute. NDGF, NDGL, NDGR and LENCSQ only dimension the blocks.
void SNGSUM(const Block<double>& GFLO, const Block<double>& GLIN, const Block<double>& GRAD, int NDGF,
            int NDGL, int NDGR, int NND, int I, double STEFAN, const Block<double>& TEMP, double TABS,
            const Block<double>& FTEMP, double& S1, double& S2, double& S3, double& S4, double& S5,
            double& S6, const Block<char>& GFST, const Block<char>& GLST, const Block<char>& GRST, int LENCSQ,
            const Block<char>& STATUS, const Block<int>& CSEQ, const Block<int>& CSP);

// New temperature T of diffusion node I (CAP its capacitance; GPREV, GTPREV,
// TPREV its previous-pass memory; Q* its loads; QFLOW0 its step-start heat
// flow; T0 its step-start temperature). A temperature above 1.0E10 (or not
// a number) sets IERR and ends the run.
void FBTCL3(double CAP, double DAMPT, double DTIMEU, int I, double GPREV, double GTPREV, double TPREV,
            double QALB, double QEAR, double QINT, double QRES, double QSOL, double QFLOW0, double S1,
            double S2, double S3, double S4, double S5, double S6, double TABS, double& T, double T0,
            int IDERIV, int& IERR, double& RELXCC, int& NRLXCC);

}  // namespace tnet
