// Services of the fluid-loop solvers that both the two-phase and the
// single-phase iterations use: the Fanning friction factor of a half-node,
// the relative flow change of a link, the steady mass balance of a node, and
// the volume changes of the fluid nodes (prescribed and by compliance).
//
// Fluid blocks are the store's, indexed by fluid node or link (1-based).
#pragma once

#include "store/block.hpp"
#include "store/span1.hpp"

namespace tnet {

// Fanning friction factor of a half-node of flow area A, hydraulic diameter
// D and wall roughness EPS carrying the mass flow M at viscosity VISC. A
// smooth wall (|EPS| < 1.0E-37) gives 0; a flow below 1.0E-37 leaves F as it
// was. Laminar below Re 2000, rough-wall turbulent from Re 4000, linear in Re
// between 0.008 at Re 2000 and the turbulent value at Re 4000.
void FLFRLS(double A, double D, double M, double EPS, double VISC, double& F);

// Records the relative change of link K's flow from M to MNEW when it is the
// largest so far: relative to M when |M| > MINFLO, else to MNEW when
// |MNEW| > MINFLO, else 0.
void MFCHK(int K, double MINFLO, double MNEW, double M, int& NRLXMC, double& RELXMC);

// Net inflow of fluid node N without link K: FMSOR(N), plus the flow of
// every other active ("A") link of N counted into N (end 2) or out of it
// (end 1).
[[nodiscard]] double MFCONS(const Block<int>& FCSEQ, const Block<int>& FCSP, const Block2<int>& FNPAIR,
                            const Block<char>& FLST, const Block<double>& FMFLO, const Block<double>& FMSOR,
                            int K, int N);

// Compliance: each node's volume follows its pressure change from FPRESS to
// PNEW; with FVCF "A" (and a length) its area and diameter follow, with "L"
// its length. A non-zero ISWTCH adds the volume change over DTIMEU to VOLRAT.
void CVOLSP(const Block<double>& FCMP, int NFN, Span1<const double> PNEW, const Block<double>& FPRESS,
            int ISWTCH, double DTIMEU, const Block<char>& FVCF, Span1<double> VOLRAT, Block<double>& FDIA,
            Block<double>& FLEN, Block<double>& FLAF, Block<double>& FVOL);

// The prescribed volume change FVDT over a step of DT, with the same
// following of area, diameter or length; VOLRAT := FVDT. NDIM is a
// dimension the routine does not need.
void CVOLST(int NDIM, int NFN, double DT, const Block<double>& FVDT, const Block<char>& FVCF,
            Block<double>& FDIA, Block<double>& FLEN, Block<double>& FLAF, Block<double>& FVOL,
            Span1<double> VOLRAT);

}  // namespace tnet
