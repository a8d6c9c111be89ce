// What the thermal solvers share with each other and with the fluid-loop
// solvers: the event list and event times, the merged-node copy, the flag
// arrays, the stability search, the node sums and heat flows, the
// runaway-temperature block and the forward-backward node update.
//
// Arrays are passed as spans over whole 1-based blocks: element i of a block
// is element i - 1 of its span (pass `store().GLIN.all()`, or a window of
// WORK/WORKI). Letter arrays hold one character per element.
#pragma once

#include <span>
#include <string_view>

#include "store/block.hpp"

namespace tnet {

// The event list: LIST(1..NEV) = the numbers of the event-time arrays (kinds
// 5 and 6) in array order. More than MAXN of them: FATAL ERROR under the
// caller's name ROUTIN, which ends the run. IERR is 0 on return.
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
            const Block<char>& GLST, const Block<double>& GRAD, const Block<char>& GRST, int CSWOFF,
            int LCSEQ, int NDGF, int NDGL, int NDGR, const Block<int>& CSEQ, const Block<int>& CSP,
            double STEFAN, const Block<double>& TEMP, double TABS);

// Conductance sum of NODE over its full sequence (radiation linearised at the
// current temperatures), reading the letters directly. A radiative conductor
// to a fluid node has no temperature here and adds nothing.
void SDGSUM(const Block<double>& GFLO, const Block<double>& GLIN, const Block<double>& GRAD, int NDGF,
            int NDGL, int NDGR, int N, int NODE, double STEFAN, const Block<double>& TEMP, double TABS,
            double& G, const Block<char>& GFST, const Block<char>& GLST, const Block<char>& GRST, int LCSEQ,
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
            int NDFN, int N, std::span<const char> STATUS, int NODE, double STEFAN,
            std::span<const double> TEMP, std::span<const double> FTEMP, double TABS, double& QF, double& QL,
            double& QR);

// The runaway-temperature block for internal node NODE on the listing.
void PRTWAR(int NODE);

// The forward-backward update of diffusion node NODE in TEMP: one damped
// Newton step on its trapezoidal balance, whose forward half (its heat flow at
// the start of the step) is WORK(IHALF + NODE) and whose start temperature is
// WORK(ISAVE + NODE); a node without capacitance is brought into balance.
// G, H, R, S: the node sums form 1 of NODE at the temperatures in TEMP.
// CHANGE = |correction|, which raises RELXCC (NRLXCC); a temperature above
// 1.0E10 ends the run. LWORK and N are not used.
void S4TCLC(std::span<const double> CAP, double DAMPT, double DTIMEU, int LWORK, int NLOOP, int N, int NODE,
            std::span<const double> QALB, std::span<const double> QEAR, std::span<const double> QINT,
            int IHALF, std::span<const double> QRES, std::span<const double> QSOL, double RELXCA, double G,
            double H, double R, double S, double TABS, int ISAVE, std::span<double> TEMP,
            std::span<const double> WORK, double& RELXCC, int& NRLXCC, double& CHANGE);

}  // namespace tnet
