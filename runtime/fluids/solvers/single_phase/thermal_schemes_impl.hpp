// How the single-phase fluid-loop solvers advance the thermal nodes:
//   FLTMTS (split steps): FLTNMT solves one thermal macro-step of DTIMUT
//     (FSTSTB predictor, SFWBKT forward-backward passes); each fluid sub-step
//     then interpolates inside it (SETTMP) and balances the arithmetic nodes
//     against the sub-step's fluid (repeated FSTARH passes);
//   FLTNTF (explicit common step): FLTNEX and FSTNEW, with the forward
//     difference FSTDIF and repeated FSTARH passes, then the explicit fluid
//     update and its passes;
//   FLTNTS (implicit common step): FLTNIM with the predictor STSTAB and the
//     forward-backward passes SFBKTS, interleaved with the fluid passes.
//
// Terms: a diffusion node has STATUS "D"; an arithmetic node is a diffusion
// node with |CAP| < 1.0E-37; every other thermal node keeps the value it has
// in the vector being used. The load of a node, Q = QALB + QEAR + QINT + QRES
// + QSOL, is read when used. Temperatures are in the user's scale.
//
// The work vectors (one double per thermal node, NND, or per fluid node,
// NFN, in node order) are the time loops' and are passed as 1-based views;
// WND is the latent heat given to each thermal node by condensing humid air
// (zero without "AIRW" nodes). FLTNMT, FLTNEX and FLTNIM add WND to QRES
// while they run and take it off before they return.
//
// The presence flags PRSFLG are two letters: the first "Y" when the model
// has thermal nodes, the second "Y" when it has fluid nodes. The time-lag
// state LAG (clock, slots, history) is the loop's and goes on to the fluid
// schemes.
#pragma once

#include <string_view>

#include "fluids/solvers/common/tied_passes.hpp"
#include "fluids/solvers/single_phase/time_lag_impl.hpp"
#include "store/span1.hpp"

namespace tnet {

// ---- FLTMTS ------------------------------------------------------------------

// One thermal macro-step of DTIMUT from TSTART (fluid temperatures FACC):
// TMACRO := TEMP, QRES += WND, FSTSTB, the groups of TIED rebuilt (the
// fluid held, its conductances in the anchors) with a fresh stop test,
// SFWBKT, QRES -= WND. Where some unit of TIED has κ > 0.5 the passes start
// from TEMP rather than from FSTSTB's prediction (the forward difference
// multiplies a tied node's imbalance by DTIMUT G / C, which a tie swept node
// by node does not take off within NLOOPT passes); TWORK and CSGMIN are
// still FSTSTB's. NITER: the thermal passes made; DTHMAX: the largest
// |TSTART - TMACRO|. A massless node that model code releases in the passes
// is balanced in TSTART (SFWBKT).
void FLTNMT(Span1<double> TSTART, Span1<double> TWORK, Span1<double> TMACRO, Span1<const double> FACC,
            Span1<const double> WND, fluid::TiedPasses& TIED, int& NITER, double& DTHMAX);

// Predictor of the macro-step for every capacitive diffusion node: TWORK(i)
// = GT - TSTART(i) G (its start-of-step net flow), TMACRO(i) the forward
// difference over DTIMUT; CSGMIN := 1.0E38, then the smallest CAP/G and its
// node into CSGMIN, NCSGMN.
void FSTSTB(Span1<const double> TSTART, Span1<double> TWORK, Span1<double> TMACRO, Span1<const double> FACC);

// Forward-backward passes over the diffusion nodes (S4TCLC, in place, in
// node order; a group of TIED in one joint step; a node that model code
// released within the macro-step held to its end) with VARIABLES1
// ("THERMAL") before each, until they converge or NITER >= NLOOPT (at
// least one pass); NITER += 1 per pass. Where every unit of TIED has
// κ <= 0.5 they converge when RELXCC <= RELXCA; else when every node is
// settled by the stop test of its own corrections, RELXCC the largest
// estimate of what is left. Passes that end at NLOOPT unconverged leave
// RELXCC above RELXCA. A massless wall node that model code releases in
// the passes is swept as if released at the macro-step's opening: balanced
// against its start in TSTART and TMACRO, the start flows TWORK of the
// nodes linked to it formed again.
void SFWBKT(Span1<double> TSTART, Span1<double> TWORK, Span1<double> TMACRO, Span1<const double> FACC,
            fluid::TiedPasses& TIED, int& NITER);

// Thermal temperatures of the current fluid sub-step: TSTART := TEMP; TSUB
// := TEMP, or for a diffusion node (arithmetic ones included) the linear
// interpolation TSTART + (TMACRO - TSTART) (TIMEN - TIMEO)/(TIMENT - TIMEO),
// which at the macro-step's end is the macro-step's converged value.
void SETTMP(Span1<double> TSTART, Span1<double> TSUB, Span1<const double> TMACRO);

// One balance step of every arithmetic node of T (in place, node order)
// against T and the fluid temperatures TF, over the groups of TIED
// (rebuild_arithmetic; none before it): a group of arithmetic nodes tied by
// strong conductances moves in one joint step of their full balances, every
// other node by its own. A temperature above 1.0E10 (or not a number) ends
// the run. Where every unit of TIED has κ <= 0.5 (and no group's joint
// solve failed), RELXCC, NRLXCC are the largest correction and its node; else each node is
// judged by the stop test of its own corrections (TIED's history, forgotten
// by the caller when the temperatures moved outside the passes), RELXCC is
// the largest estimate of what is left and above RELXCA while some node has
// not settled.
void FSTARH(Span1<double> T, Span1<const double> TF, fluid::TiedPasses& TIED);

// ---- FLTNTF ------------------------------------------------------------------

// The explicit step of DTIMEU from TEMP and FTEMP into TEMPN and FTEMPN
// (TEMP0, FTEMP0 the start values): QRES += WND, FSTNEW, QRES -= WND, then
// DTIMEI := min(0.95 CSGMIN, RLCOUR DTCOUR). NITER: the passes made; DTHMAX:
// the largest thermal or fluid change. TIED: the tied groups of the FSTARH
// passes (opened when the model has thermal nodes).
void FLTNEX(Span1<double> TEMP0, Span1<double> TEMPN, Span1<double> FTEMP0, Span1<double> FTEMPN,
            Span1<const double> VOLC, Span1<const double> WND, std::string_view PRSFLG, fluid::TimeLag& LAG,
            fluid::TiedPasses& TIED, int& NITER, double& DTHMAX);

// The explicit update with the step DTIMEU and offset TABS given: FSTDIF,
// the fluid update, the FSTARH passes over TIED's arithmetic groups (rebuilt
// at each call) until RELXCC <= RELXCA or NLOOPT passes, and the fluid
// passes. A node that model code releases within the step takes its
// forward difference from the step's start (TIED's opening), the FSTARH
// passes run again when the fluid passes' calls released it or moved a
// fluid start value, and the fluid passes again when those FSTARH passes'
// calls moved one (at most three rounds of fluid passes).
void FSTNEW(double DTIMEU, double TABS, Span1<double> TEMP0, Span1<double> TEMPN, Span1<double> FTEMP0,
            Span1<double> FTEMPN, Span1<const double> VOLC, std::string_view PRSFLG, fluid::TimeLag& LAG,
            fluid::TiedPasses& TIED, int& NITER, double& DTHMAX);

// Forward difference of every capacitive diffusion node over DT into TEMPN
// from TEMP0 and FTEMP0; CSGMIN := 1.0E38, then the smallest CAP/G.
void FSTDIF(Span1<const double> TEMP0, Span1<const double> FTEMP0, Span1<double> TEMPN, double DT);

// ---- FLTNTS ------------------------------------------------------------------

// The forward-backward iterated step of DTIMEU: TEMP0 = TEMPN := TEMP,
// FTEMP0 = FTEMPN := FTEMP; STSTAB and the fluid set-up; sweeps of passes
// (thermal SFBKTS, then the fluid pass over the solution order ORDER) under
// METHOD with at most NLOOPT passes. TFLAGS (NND) and FFLAGS (NFN) are the
// settled flags. TIED: the tied groups of the thermal passes, rebuilt at
// each call (their stop test's history runs over all the step's passes). NITER: the passes; DTHMAX: the
// larger of the largest thermal and fluid changes (the fluid one when the thermal one is not a number).
void FLTNIM(Span1<double> TEMP0, Span1<double> TWORK, Span1<double> TEMPN, Span1<double> FTEMP0,
            Span1<double> FWORK, Span1<double> FTEMPN, Span1<const double> CPF, Span1<const double> RHOF,
            Span1<const double> VOLC, Span1<const int> ORDER, Span1<int> TFLAGS, Span1<int> FFLAGS,
            Span1<const double> WND, std::string_view PRSFLG, fluid::TimeLag& LAG, fluid::TiedPasses& TIED,
            int& NITER, double& DTHMAX);

// Predictor of the implicit step: each capacitive diffusion node
// backward-difference from TEMP0 (TWORK its start-of-step net flow), then
// each arithmetic node one balance step against TEMPN and FTEMPN;
// CSGMIN := 1.0E38, then the smallest CAP/G.
void STSTAB(Span1<const double> TEMP0, Span1<double> TWORK, Span1<double> TEMPN, Span1<const double> FTEMP0,
            Span1<const double> FTEMPN);

// One forward-backward pass over the diffusion nodes not yet settled
// (S4TCLC in TEMPN, a group of TIED in one joint step); a unit that did not
// settle clears ALLSET and PASSET (never sets them); with METHOD 1 a unit
// that settles is flagged. Where every unit of TIED has κ <= 0.5 a unit
// settles on a change below RELXCA; else each node settles by the stop test
// of its own corrections, and RELXCC is the largest estimate of what is
// left.
void SFBKTS(Span1<double> TEMPN, Span1<const double> FTEMPN, Span1<const double> TWORK,
            Span1<const double> TEMP0, Span1<int> TFLAGS, int& ALLSET, int& PASSET, fluid::TiedPasses& TIED);

// ---- Element-wise helpers ------------------------------------------------------

// Z(k) = X(k) + Y(k) and Z(k) = X(k) - Y(k), k = 1..N (Z may be X);
// IERR := 0.
void AADDR2(Span1<const double> X, Span1<const double> Y, int N, Span1<double> Z, int& IERR);
void ASUBR2(Span1<const double> X, Span1<const double> Y, int N, Span1<double> Z, int& IERR);

// The largest |X(k) - Y(k)|, k = 1..N, from 0.0.
[[nodiscard]] double GTMXDF(Span1<const double> X, Span1<const double> Y, int N);

}  // namespace tnet
