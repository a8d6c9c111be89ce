// Thermal network solvers: the transient solvers offered to model code, the
// cyclic driver, and the services the solvers share with the steady-state
// and fluid-loop solvers.
//
// Arrays are passed as spans over whole 1-based blocks: element i of a block
// is element i - 1 of its span (pass `store().GLIN.all()`, or a window of
// WORK/WORKI). Letter arrays hold one character per element.
#pragma once

#include <span>
#include <string_view>

#include "store/block.hpp"

namespace tnet {

// ---- Steady-state solution ------------------------------------------------

// The steady-state solution of the thermal network from the temperatures in
// TEMP: orders the nodes, then iterates (VARIABLES1, a linearised network
// solved directly, damped, limited and extrapolated updates) until the
// largest change and the energy balance meet NLOOP, RELXCA, INBALA and
// INBALR; then VARIABLES1, the balance, VARIABLES2 and OUTPUTS once each.
void SOLVFM();

// ---- Services -------------------------------------------------------------

// The event list: LIST(1..NEV) = the numbers of the event-time arrays (kinds
// 5 and 6) in array order. More than MAXN of them: FATAL ERROR under the
// caller's name ROUTIN; IERR 1 and NEV 0.
void SGTEVT(int MAXN, std::string_view ROUTIN, int& NEV, std::span<int> LIST, int& IERR);

// Lowers T1 to the earliest event time t with T0 < t < T1 of the listed
// arrays: kind 6 only when KIND is "OUTPUT", kinds 5 and 6 otherwise.
void LEVTIM(std::span<const int> LIST, std::string_view KIND, int NEV, double T0, double& T1);

// VAL(member) = VAL(master) for every group of the merged-node table at the
// end of CSEQ (NCSEQ its length, NTAIL the table length; NDIM dimensions VAL).
void SSNCNT(int NCSEQ, int NTAIL, int NDIM, std::span<const int> CSEQ, std::span<double> VAL);

// Flag arrays: 1 for a conductor whose letter is "A", for a node whose letter
// is "D" or "B"; 0 otherwise. NDGF, NDGL, NDGR only dimension the letters.
void SLOGST(std::span<const char> GFST, std::span<const char> GLST, std::span<const char> GRST, int NDGF,
            int NDGL, int NDGR, int NGF, int NGL, int NGR, int NNT, std::span<const char> STATUS,
            std::span<int> LGF, std::span<int> LGL, std::span<int> LGR, std::span<int> LNODE);

// Stability search: CSGMIN = the smallest C / G over the diffusion nodes with
// a capacitance and a conductance sum (SDGSUM), NCSGMN its node; 1.0E38 and
// NCSGMN unchanged when there is none. CSWOFF has no effect.
void S5CSGM(const Block<double>& CAP, int N, const Block<char>& STATUS, double& CSGMIN, int& NCSGMN,
            const Block<double>& GFLO, const Block<char>& GFST, const Block<double>& GLIN,
            const Block<char>& GLST, const Block<double>& GRAD, const Block<char>& GRST, int CSWOFF, int LCSEQ,
            int NDGF, int NDGL, int NDGR, const Block<int>& CSEQ, const Block<int>& CSP, double STEFAN,
            const Block<double>& TEMP, double TABS);

// Conductance sum of NODE over its full sequence (radiation linearised at the
// current temperatures), reading the letters directly. A radiative conductor
// to a fluid node has no temperature here and adds nothing.
void SDGSUM(const Block<double>& GFLO, const Block<double>& GLIN, const Block<double>& GRAD, int NDGF, int NDGL,
            int NDGR, int N, int NODE, double STEFAN, const Block<double>& TEMP, double TABS, double& G,
            const Block<char>& GFST, const Block<char>& GLST, const Block<char>& GRST, int LCSEQ,
            const Block<char>& STATUS, const Block<int>& CSEQ, const Block<int>& CSP);

// Node sums form 1 at temperatures T: G = sum GL + GF, H = sum G x (Tj + TABS),
// R = STEFAN x sum GR, S = STEFAN x sum GR x (Tj + TABS)^4.
void S1GSUM(std::span<const double> GFLO, std::span<const double> GLIN, std::span<const double> GRAD,
            int LNCSEQ, std::span<const int> LGF, std::span<const int> LGL, std::span<const int> LGR,
            std::span<const int> LNODE, std::span<const int> NCSEQ, std::span<const int> NCSP, int NDGF,
            int NDGL, int NDGR, int N, int NODE, double STEFAN, std::span<const double> T, double TABS,
            double& G, double& H, double& R, double& S);

// Node sums form 4 at temperatures T: G = sum of GL, GF and the linearised GR
// conductances, H = sum of each times Tj (user units).
void S4GSUM(std::span<const double> GFLO, std::span<const double> GLIN, std::span<const double> GRAD,
            int LNCSEQ, std::span<const int> LGF, std::span<const int> LGL, std::span<const int> LGR,
            std::span<const int> LNODE, std::span<const int> NCSEQ, std::span<const int> NCSP, int NDGF,
            int NDGL, int NDGR, int N, int NODE, double STEFAN, std::span<const double> T, double TABS,
            double& G, double& H);

// True when the bit of value K is set in METHOD.
[[nodiscard]] bool MTDTST(int K);

// Heat flows into thermal node NODE through its active GF, GL and GR
// conductors (letters read directly; fluid neighbours from FTEMP).
void SCNDHF(std::span<const double> GFLO, std::span<const char> GFST, std::span<const double> GLIN,
            std::span<const char> GLST, std::span<const double> GRAD, std::span<const char> GRST, int LNCSEQ,
            std::span<const int> NCSEQ, std::span<const int> NCSP, int NDGF, int NDGL, int NDGR, int NDN,
            int NDFN, int N, std::span<const char> STATUS, int NODE, double STEFAN, std::span<const double> TEMP,
            std::span<const double> FTEMP, double TABS, double& QF, double& QL, double& QR);

// The runaway-temperature block for internal node NODE on the listing.
void PRTWAR(int NODE);

// ---- Transient solvers ----------------------------------------------------

// Crank-Nicolson solution of the thermal network from TIMEO to TIMEND.
void SLCRNC();

// Gear solutions (orders 1 to 6, variable step) of the thermal network from
// TIMEO to TIMEND: SLGEAR with a dense Newton corrector, SLGRDJ with a
// diagonal one.
void SLGEAR();
void SLGRDJ();

// Modal solution of the thermal network from TIMEO to TIMEND: the modes of
// the capacitive diffusion nodes at the start, then exact steps of the modal
// amplitudes.
void SLMODE();

// Extrapolation of the iterates T every P-th iteration from the two stores
// T1 and T2 (taken at iterations P - 2Q and P - Q of each round).
void S9EXTR(int P, int Q, int ITER, int N, double TOL, std::span<double> T1, std::span<double> T2,
            std::span<double> T);

// Forward-backward solution of the thermal network from TIMEO to TIMEND.
void SLFWBK();

// The forward-backward update of diffusion node NODE in TEMP: one damped
// Newton step on its trapezoidal balance, whose forward half (its heat flow at
// the start of the step) is WORK(IHALF + NODE) and whose start temperature is
// WORK(ISAVE + NODE); a node without capacitance is brought into balance.
// G, H, R, S: the node sums form 1 of NODE at the temperatures in TEMP.
// CHANGE = |correction|, which raises RELXCC (NRLXCC); a temperature above
// 1.0E10 ends the run. LWORK and N are not used.
void S4TCLC(std::span<const double> CAP, double DAMPT, double DTIMEU, int LWORK, int NLOOP, int N, int NODE,
            std::span<const double> QALB, std::span<const double> QEAR, std::span<const double> QINT, int IHALF,
            std::span<const double> QRES, std::span<const double> QSOL, double RELXCA, double G, double H, double R,
            double S, double TABS, int ISAVE, std::span<double> TEMP, std::span<const double> WORK, double& RELXCC,
            int& NRLXCC, double& CHANGE);

// Forward-difference (explicit) solution of the thermal network from TIMEO to
// TIMEND, its step 0.95 x CSGMIN.
void SLFRWD();

// The rate of change of thermal node NODE (0 unless it is a diffusion node
// with a capacitance), from SCNDHF's heat flows and the node's loads.
void LPDTTM(const Block<double>& TEMP, const Block<double>& FTEMP, const Block<double>& CAP,
            const Block<double>& GFLO, const Block<double>& GLIN, const Block<double>& GRAD, int LNCSEQ,
            const Block<char>& GFST, const Block<char>& GLST, const Block<char>& GRST, int NDGF, int NDGL,
            int NDGR, int NDN, int NDFN, int N, int NODE, const Block<char>& STATUS, const Block<int>& NCSEQ,
            const Block<int>& NCSP, const Block<double>& QALB, const Block<double>& QEAR,
            const Block<double>& QINT, const Block<double>& QRES, const Block<double>& QSOL, double STEFAN,
            double TABS, double& RATE);

// The rate of change of fluid node J (1..NFN; node number N + J) of fluid
// index IFLUID: the heat flows into it (mass source, active links flowing
// in through FGM, GL, GR and GF couplings) and FQSOR over rho cp FVOL;
// 1.0E20 when that heat capacity is 0, 0 for a node of status "H", "K" or
// "R". NDGF, NDGL, NDGR, NDFN, NDFC and NDN only dimension the blocks.
void LFDTTM(const Block<char>& FLST, int LFCSEQ, const Block<double>& FMSOR, const Block2<int>& FNPAIR,
            const Block<char>& FLSTT, const Block<double>& FPRESS, const Block<int>& FCSEQ, const Block<int>& FCSP,
            const Block<double>& FQSOR, const Block<double>& FRSOR, int IFLUID, const Block<double>& GFLO,
            const Block<char>& GFST, const Block<double>& GLIN, const Block<double>& FGM, const Block<char>& GLST,
            const Block<double>& GRAD, const Block<char>& GRST, int NDGF, int NDGL, int NDGR, int NDFN, int NDFC,
            int NDN, const Block<double>& FMFLO, int N, int J, const Block<char>& STATUS, const Block<double>& FQUAL,
            double STEFAN, const Block<double>& TEMP, double TABS, const Block<double>& FTEMP,
            const Block<double>& FVOL, double& RATE);

// The cycle report: cycle ICYC, the largest temperature change DTMX at node
// NDT and the largest rate change DTDTMX at node NDTDT (0: not calculated).
void LPRCYC(double DTDTMX, int ICYC, int NDTDT, int NDT, double DTMX);

// Cyclic solution: the named transient solver run over PERIOD again and
// again until two consecutive periods end alike.
void SOLCYC(std::string_view SOLVER, double DTCRIT, double DTDTCRIT, double PERIOD, int MAXCYC,
            std::string_view ZLABEL, std::string_view OUTOPT);

}  // namespace tnet
