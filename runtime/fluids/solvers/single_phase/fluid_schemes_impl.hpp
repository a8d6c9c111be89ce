// Fluid-node temperature schemes of the single-phase solvers, once the
// hydraulic solution has fixed the step's mass flows:
//   SNFE, SCPRHO, SGMCIM  enthalpy, specific heat and density of the fluid
//                         nodes, advective conductance of the links;
//   SNEWTF = SFSTAB + SFWBKF  the split-step (FLTMTS) implicit sub-step;
//   SFSTAB + SFBKFS           the common-step implicit scheme (FLTNTS, driven
//                             by FLTNIM);
//   FSFDIF + FSTARF           the explicit scheme (FLTNTF, driven by FSTNEW).
// "R" and "K" nodes keep their temperature; "H" nodes have no thermal storage
// and are solved from their heat balance; every other status is a
// capacitive node. The capacitive implicit update is Crank-Nicolson with the
// radiation exact at both ends; in FLTNTS's common step a node that its flow
// sweeps out within the step takes the backward-Euler form instead.
#pragma once

#include "fluids/solvers/single_phase/time_lag_impl.hpp"
#include "store/span1.hpp"

namespace tnet {

namespace fluid {

// The work vectors the schemes read and write, one double per node in node
// order (fluid vectors NFN, thermal vectors NND; a thermal vector may be empty
// without thermal nodes). The time loops own the storage:
//                 FLTMTS  FLTNTF  FLTNTS
//   f0            FACC    FTEMP0  FTEMP0   fluid temperatures, step start
//   fn            FSUB    FTEMPN  FTEMPN   fluid temperatures being computed
//   n0            FWORK   -       FWORK    start-of-step net flow (implicit)
//   t0            TSTART  TEMP0   TEMP0    thermal temperatures, step start
//   tp            TSUB    TEMPN   TEMPN    thermal temperatures the passes read
//   cpf, rhof     CPF     -       CPF      from SCPRHO (implicit schemes)
//   volc          VOLC    VOLC    VOLC     volume rate dV/dt of each node
struct FluidSchemeVectors {
  Span1<const double> f0;
  Span1<double> fn;
  Span1<double> n0;
  Span1<const double> t0;
  Span1<const double> tp;
  Span1<const double> cpf;
  Span1<const double> rhof;
  Span1<const double> volc;
};

// What the implicit schemes do with a capacitive node whose residence time
// m / W (mass over its throughput W of SGNODM) is shorter than the step.
// Crank-Nicolson's factor per step, (c/dt - G/2) / (c/dt + G/2), tends to -1
// as the step outgrows the residence time c / G: such a node rings without
// damping. Backward Euler damps it.
//   crank_nicolson  FLTMTS: every node Crank-Nicolson, whatever its flow;
//   backward_euler  FLTNTS: the short-residence nodes backward Euler (the
//                   predictor from the step-start inflow, without the
//                   transport lag, and the node update on the new state
//                   alone); the others Crank-Nicolson.
enum class ShortResidence { crank_nicolson, backward_euler };

// After a VARIABLES1 call within a step: every fluid node whose energy is
// held ("R", "K") takes the FTEMP that model code holds into the step's
// start F0 and its iterate FN, as if it had held that value from the step's
// start, so that the passes that follow read it (a node whose FTEMP did not
// change keeps both as they are). Returns whether any start value moved.
bool take_held_fluid(Span1<double> F0, Span1<double> FN);
// The same into FN alone (FLTMTS's sub-step passes: the start stays the
// sub-step's).
void take_held_fluid(Span1<double> FN);
// At an accepted step's end: FTEMP := FN for every fluid node whose energy
// is not held; a held node keeps what model code holds.
void store_solved_fluid(Span1<const double> FN);

}  // namespace fluid

// X(i) := XGXPT (0 at or below saturation, else 1) and FENTH(i) := XENTH at
// FPRESS(i), FTEMP(i), X(i) for every fluid node. Guard: ERROR("SNFE").
void SNFE(Span1<double> X);

// CPF(i) := XCP and RHOF(i) := XRHO at FPRESS(i), FTEMP(i), FQUAL(i) for every
// fluid node.
void SCPRHO(Span1<double> CPF, Span1<double> RHOF);

// FGM(k) := |FMFLO(k)| (CPF(a) + CPF(b)) / 2 for links k = 1..NFC, a and b the
// link's nodes. Called with max(1, NFC) when the model has links.
// Guard: ERROR("SGMCIM").
void SGMCIM(Span1<const double> CPF, int NFC);

// FLTMTS's fluid sub-step: SFSTAB then SFWBKF into v.fn, the capacity-ratio
// minimum into FCSGMN / FNCSGM. NITER: the fluid iteration count.
void SNEWTF(const fluid::FluidSchemeVectors& v, fluid::TimeLag& lag, int& NITER);

// Set-up of the implicit schemes (each step, before the passes): NITER := 1;
// the lag bookkeeping; for each capacitive node with G >= 1E-37 (FSFGSM with
// t0, f0) its N0 and predicted fn (from the delayed inlet temperature with
// TIMELA "YES") and the capacity-ratio minimum c / G into CSGMN / NCSGM
// (node number NND + i); one Newton step for each "H" node. SHORT: the
// predictor of a node whose residence time is shorter than the step.
// Guard: ERROR("SFSTAB").
void SFSTAB(const fluid::FluidSchemeVectors& v, fluid::TimeLag& lag, int& NITER, double& CSGMN, int& NCSGM,
            fluid::ShortResidence SHORT);

// Passes of FLTMTS's sub-step: VARIABLES1 ("THERMAL") and SFCALC over every
// node not "R" or "K" with a non-zero G or GR, until FRLXCC <= FRLXCA or
// NITER >= NLOOPT (at least one pass). A node whose FRSOR model code
// changed since SFSTAB recorded it in LAG forms its start flow again.
// Guard: ERROR("SFWBKF").
void SFWBKF(const fluid::FluidSchemeVectors& v, int& NITER, fluid::TimeLag* LAG = nullptr);

// One update of fluid node I from its sums G, GT, GR, GRT4 (SFGSUM with tp and
// fn): fn(I) += DAMPT t. CHANGE := |t|; FRLXCC / NFRLXC take it when larger.
// SHORT: the update of a capacitive node whose residence time is shorter
// than the step (SFWBKF: Crank-Nicolson; SFBKFS: backward Euler).
void SFCALC(int I, double G, double GT, double GR, double GRT4, const fluid::FluidSchemeVectors& v,
            double& CHANGE, fluid::ShortResidence SHORT);

// FLTNTS's fluid pass in the solution order ORDER (1..NFN), SFCALC with the
// backward-Euler form for short-residence nodes. SETTLED holds one
// flag per fluid node; PASSOK and ALLOK are cleared when a node changes by
// FRLXCA or more; with METHOD 1 a node that changed less is flagged settled
// and skipped for the rest of the sweep. Guard: ERROR("SFBKFS").
void SFBKFS(const fluid::FluidSchemeVectors& v, Span1<const int> ORDER, Span1<int> SETTLED, int& PASSOK,
            int& ALLOK);

// FLTNTF's explicit update of the capacitive nodes over the step DT (t0 =
// TEMP0, f0 = FTEMP0, fn = FTEMPN holding the start value), with the lag
// bookkeeping and, with TIMELA "YES", the delayed inlet temperature; lowers
// CSGMIN / NCSGMN. Guard: ERROR("FSFDIF").
void FSFDIF(const fluid::FluidSchemeVectors& v, double DT, fluid::TimeLag& lag);
namespace fluid {
// FSFDIF's update of the capacitive nodes alone, into the lag's `slot`
// (the step's, which FSFDIF advanced): FLTNTF forms it again when model
// code changed a held node or a source temperature after the opening.
void forward_fluid_nodes(const FluidSchemeVectors& v, double DT, TimeLag& lag, int slot);
}  // namespace fluid

// One balance pass over the "H" nodes of FLTNTF (tp = TEMPN, fn = FTEMPN):
// one Newton step each; FRLXCC / NFRLXC the largest correction.
// Guard: ERROR("FSTARF").
void FSTARF(const fluid::FluidSchemeVectors& v);

}  // namespace tnet
