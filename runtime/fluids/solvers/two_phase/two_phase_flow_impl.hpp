// The hydraulics of one pass of the two-phase solver's coupled iteration:
// the linearised momentum of every mass flow link (FCMOMK, with the
// momentum-flux terms of "Q" and "S" ends), the pressure equation of the
// fluid nodes (FGFIPS, FSUMGP) and the new link flows from the solved
// pressures (FMCALC, with the continuity treatment of low-flow links).
//
// Each pass writes every active link as
//   momentum link:     M = CS + CA rho1 + CB rho2 + K (p1 - p2)
//   evaporative link:  M = CS - K p2 in the pressure equation, M = CB in the
//                      flow update,
// rho and p being the new densities and pressures of its ends 1 and 2. The
// new density of node i is linearised as rho_i* = rhot_i + drdp_i p_i*, with
// rhot_i = rho_i - drdp_i FPRESS(i) + drdh_i (h_i* - FENTH(i)).
//
// Node vectors (RHO, RHO0, P0, H0, HSTAR, PSTAR, DRDP, DRDH, VOLRAT) are
// indexed by fluid node, link vectors by link; the ordering arrays, the
// matrix and its right-hand side by solution index. The store blocks and
// control constants are read from the store. QSWTCH is the quasi-steady
// switch: 1 while QTRSOL is "YES", when inertia and every storage term of
// the hydraulics drop out, else 0.
#pragma once

#include "store/block.hpp"
#include "store/span1.hpp"

namespace tnet {

// The linearised link coefficients of one pass (written by FCMOMK, read by
// FGFIPS and FMCALC): conductance K, end-1 and end-2 density coefficients
// CA and CB, flow constant CS, and the link state (1 ordinary, -1 near-zero
// pressure imbalance, 0 closed).
struct LinkCoefficients {
  Span1<double> K, CA, CB, CS;
  Span1<int> state;
};

namespace fluid {

// The pressure imbalance below which a momentum link is a low-flow link:
// MINDP, or 0 (no link is one) when model code left it undefined.
[[nodiscard]] double low_flow_pressure();

}  // namespace fluid

// ---- Link momentum ------------------------------------------------------------

// Coefficients of every link 1..NFC from the current node states, the node
// densities RHO and step-start densities RHO0, the step-start flows MFLO0
// and the volume rates VOLRAT. An inactive link gets zero coefficients and
// keeps its state. A link kind other than momentum or evaporative ends the
// run (FATAL ERROR of "FCMOMK").
void FCMOMK(int QSWTCH, Span1<const double> RHO, Span1<const double> RHO0, Span1<const double> MFLO0,
            Span1<const double> VOLRAT, const LinkCoefficients& C);

// Momentum-flux terms MF1, MF2 (S / (A^2 rho) of each end) of link K
// carrying M >= 0 (SMFLX1) or M < 0 (SMFLX2) from node N1 to N2, whose
// ends have the flow areas A1, A2 and densities R1, R2. Only the values of
// "Q" ends are meant to be used: a "Q" end takes the flow fed into the
// upstream "Q" node instead of the link's own; an end that is not "Q" gets
// the ordinary M / (A^2 rho).
void SMFLX1(const Block<int>& FCSEQ, const Block<int>& FCSP, const Block2<int>& FNPAIR,
            const Block<char>& FLST, const Block<double>& FMFLO, const Block<double>& FMSOR,
            const Block<char>& FLSTT, int K, double M, int N1, int N2, double A1, double A2, double R1,
            double R2, double& MF1, double& MF2);
void SMFLX2(const Block<int>& FCSEQ, const Block<int>& FCSP, const Block2<int>& FNPAIR,
            const Block<char>& FLST, const Block<double>& FMFLO, const Block<double>& FMSOR,
            const Block<char>& FLSTT, int K, double M, int N1, int N2, double A1, double A2, double R1,
            double R2, double& MF1, double& MF2);

// Signed flow sum SUM at node N for link K over N's links of status "A" or
// "P": when FMFLO(K) > 0 the flows of the links whose end 2 is N, else
// minus the flows of the links whose end 1 is N.
void SGFLIN(const Block<int>& FCSEQ, const Block<int>& FCSP, const Block<char>& FLST,
            const Block2<int>& FNPAIR, int K, const Block<double>& FMFLO, int N, double& SUM);

// ---- Pressure equation ----------------------------------------------------------

// Assembles the pressure system into the envelope matrix A (zero on entry)
// and its right-hand side X: an identity row holding FPRESS for a node of
// status "J" or "R", FSUMGP's mass balance for every other node and, with
// QSWTCH set, the fluid mass of each sub-network without a held pressure in
// place of its last row (SUBEND, NSUB; SUBMAS its mass at the step start),
// held in the volume that the compliance gives each node at its new
// pressure.
// A link kind other than momentum or evaporative ends the run.
void FGFIPS(int QSWTCH, int NSUB, Span1<const int> SUBEND, Span1<const double> SUBMAS, Span1<const int> ORDER,
            Span1<const int> INVORD, Span1<const int> ICOL, Span1<const int> IDIAG, Span1<const double> RHO,
            Span1<const double> RHO0, Span1<const double> P0, Span1<const double> HSTAR,
            Span1<const double> DRDP, Span1<const double> DRDH, const LinkCoefficients& C, Span1<double> A,
            Span1<double> X);

// The mass-balance row of fluid node I (not pressure-held): storage on the
// diagonal, then every active link of I through its coefficients.
void FSUMGP(int I, int QSWTCH, Span1<const int> INVORD, Span1<const int> IDIAG, Span1<const double> RHO,
            Span1<const double> RHO0, Span1<const double> P0, Span1<const double> HSTAR,
            Span1<const double> DRDP, Span1<const double> DRDH, const LinkCoefficients& C, Span1<double> A,
            Span1<double> X);

// ---- Mass-flow update -------------------------------------------------------------

// New FMFLO of every active link from the solved pressures PSTAR and the
// enthalpy iterate HSTAR: ordinary links move DAMPM^2 of the way to their
// new flow, closed links to 0, low-flow links by continuity at their free
// ends (ten undamped passes in link order, then one pass damped by DAMPM).
// Sets RELXMC and NRLXMC; P0 and H0 are the step-start values.
void FMCALC(int QSWTCH, Span1<const double> RHO, Span1<const double> DRDP, Span1<const double> DRDH,
            Span1<const double> P0, Span1<const double> H0, Span1<const double> PSTAR,
            Span1<const double> HSTAR, const LinkCoefficients& C);

// MFCONS (the net inflow of node N without link K) less N's storage rate
// FVOL(N) (DRDP (p* - p0) + DRDH (h* - h0)) / DT.
[[nodiscard]] double MFCONT(const Block<int>& FCSEQ, const Block<int>& FCSP, const Block2<int>& FNPAIR,
                            const Block<char>& FLST, const Block<double>& FMFLO, const Block<double>& FMSOR,
                            int K, int N, Span1<const double> DRDP, Span1<const double> DRDH, double DT,
                            Span1<const double> H0, Span1<const double> HSTAR, Span1<const double> P0,
                            Span1<const double> PSTAR, const Block<double>& FVOL);

}  // namespace tnet
