// The single-phase hydraulic solution: at fixed fluid temperatures and
// qualities, the pressures of the fluid nodes and the flows of the mass flow
// links, by repeated linearisation of every link (M = S + K (p1 - p2)), a
// solve of the nodes' steady mass balances on the envelope matrix, and a
// damped flow update. Also the Courant time-step limits of the single-phase
// solvers.
//
// Link states: 1 ordinary, -1 near-zero pressure difference (flow set by
// continuity), 0 closed (no local-loss conductance).
#pragma once

#include "store/block.hpp"
#include "store/span1.hpp"
#include "store/store.hpp"

namespace tnet {

// ---- Ordering and work layout ----------------------------------------------

// Breadth-first numbering of the fluid nodes along their links (every link,
// whatever its status), component by component from the lowest-numbered
// node not yet reached, and the envelope pointers of that order. With no
// fluid node nothing is written and SIZE is 0.
void FPNTRS(int NFN, Span1<int> IDIAG, Span1<int> INVORD, Span1<int> ORDER, Span1<int> FIRST, Span1<int> LAST,
            int& SIZE, const Block<int>& FCSEQ, const Block<int>& FCSP);

// Lays out the real work of the hydraulic iteration from TOP: matrix (SIZE),
// pressure iterate (NFN), link flow constants (NFC), link conductances (NFC),
// right-hand side (NFN). The matrix position is returned twice (IMAT, IMAT2)
// and TOP advances by SIZE + 2 NFN + 2 NFC.
void FHDYAR(int NFC, int NFN, int SIZE, int& TOP, int& IMAT, int& IPRES, int& ISCON, int& IMAT2, int& IKCON,
            int& IRHS);

// The work arrays of one hydraulic solution. The ordering is FPNTRS's five
// segments of NFN words (solution order, inverse order, first column, last
// column, diagonal position); RHOF, VISF and VOLC are the callers' per-node
// density, viscosity and volume rate.
struct HydraulicWork {
  Span1<int> ordering;             // 5 NFN
  Span1<int> link_state;           // NFC
  int size = 0;                    // SIZE of the matrix
  Span1<double> matrix;            // SIZE, zero on entry and on return
  Span1<double> pressure;          // NFN, by fluid node
  Span1<double> scon;              // NFC, link flow constants S
  Span1<double> kcon;              // NFC, link conductances K
  Span1<double> rhs;               // NFN, by solution index
  Span1<double> rhof, visf, volc;  // NFN, by fluid node

  Span1<const int> order() const { return segment(0); }
  Span1<const int> inverse() const { return segment(1); }
  Span1<const int> first() const { return segment(2); }
  Span1<const int> last() const { return segment(3); }
  Span1<const int> diag() const { return segment(4); }

 private:
  Span1<const int> segment(int k) const {
    const long long n = ordering.size() / 5;
    return Span1<const int>(ordering.data() + k * n, n);
  }
};

// ---- The hydraulic iteration -----------------------------------------------

// One hydraulic solution of the model's fluid network from FPRESS and FMFLO:
// RHOF and VISF from each node's state, then the iteration. ITRANS 1 (time
// loops) adds the nodes' volume changes and makes at least two passes; 0 is
// the start-up solution. ICONV is 1 when RELXMC < RELXMA at the end; NPASS
// is the number of passes made. Call only with fluid nodes and links.
void FLHYSL(const HydraulicWork& W, int ITRANS, int& ICONV, int& NPASS);

// The iteration of FLHYSL: VARIABLES1 ("FLUID"), assembly, solve, compliance,
// FPRESS from the solution, flow update; until RELXMC < RELXMA (not after
// the first pass when ITRANS is 1) or NLOOPH passes. A zero pivot ends the
// run with a FATAL ERROR. NPASS: the passes made; MSGNO: the message number
// used (0 here, since the one message this routine gives ends the run).
void FLHYAS(const HydraulicWork& W, int ITRANS, int& NPASS, int& MSGNO);

// Assembles the pressure system of one pass: linearises every active link
// (S, K, link state) and adds it, then the mass sources and (ITRANS 1) the
// volume rates; a row without an open active link becomes an identity row.
void FLHYCF(const HydraulicWork& W, int ITRANS);

// Momentum-flux terms O1 .. O4 of link K carrying M from N1 to N2, whose
// ends have the areas A1, A2 and densities R1, R2; ends of status "Q" take
// the flux of a feeding link instead of their own.
void SFMOFL(const Block<int>& FCSEQ, const Block<int>& FCSP, const Block2<int>& FNPAIR,
            const Block<char>& FLSTT, int K, double M, int N1, int N2, double A1, double A2, double R1,
            double R2, double& O1, double& O2, double& O3, double& O4);

// Adds link (N1, N2) with flow constant S, conductance K and state LSTATE
// (flow M) to the matrix A and right-hand side B; ends of status "J" or "R"
// get identity rows holding their FPRESS.
void FAMATY(Span1<const int> IDIAG, double S, const Block<char>& FLSTT, int N1, int LSTATE, double M,
            Span1<const int> INVORD, int NFN, const Block<double>& FPRESS, int N2, double K, int SIZE,
            Span1<double> A, Span1<double> B);

// New flows of every link whose status is not "I" from the pressures in
// FPRESS: ordinary links damped once by DAMPM, closed links 0, low-flow links
// by continuity at their free ends; RELXMC and NRLXMC the largest relative
// change and its link.
void FLMSFL(Block<double>& FMFLO, Span1<const double> SCON, const Block<char>& FLST, const Block<int>& FCSEQ,
            const Block<int>& FCSP, const Block<double>& FMSOR, const Block2<int>& FNPAIR,
            const Block<char>& FLSTT, Span1<const int> LSTATE, double MINDP, double MINFLO, int NFC, int NFN,
            const Block<double>& FPRESS, Span1<const double> KCON, double DAMPM, int& NRLXMC, double& RELXMC);

// ---- Courant limits ----------------------------------------------------------

// Running minimum into DTCOUR of mean length x mean density x smaller area
// over |M| for every link carrying a flow (densities from the nodes' states).
void SGCOUR(const Block<double>& FLEN, const Block<double>& FLAF, const Block2<int>& FNPAIR,
            const Block<double>& FPRESS, const Block<Name24>& FTYPE, const Block<double>& FMFLO, int NFC,
            int NND, const Block<double>& FTEMP, double& DTCOUR, const Block<double>& FQUAL);

// The same with the densities RHOF and the flow taken as at least MINFLO.
void SGCOIM(Span1<const double> RHOF, const Block<double>& FLEN, const Block<double>& FLAF,
            const Block2<int>& FNPAIR, const Block<double>& FMFLO, double MINFLO, int NFC, double& DTCOUR);

}  // namespace tnet
