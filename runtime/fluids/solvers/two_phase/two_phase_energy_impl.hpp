// The energy side of the two-phase coupled iteration: the enthalpy system of
// the fluid nodes (FCNGTK) with the phase drawing of links out of two-phase
// nodes (PHSCHT, MHXSET), and the state update that follows the pressure and
// enthalpy solution of a pass (FGUPDT).
//
// Work vectors are the solver's segments (Span1, 1-based): per fluid node
// unless marked "by solution index" or "per link". The store's blocks and
// control constants are read from the store.
#pragma once

#include "store/block.hpp"
#include "store/span1.hpp"
#include "store/store.hpp"

namespace tnet {

// What one fluid node can give to its phase-drawing outflow links in one
// step (kg), and what they ask of it.
struct PhaseDrawing {
  double liquid_available = 0.0;
  double liquid_demand = 0.0;
  bool active = false;  // at least one phase-drawing outflow link
  bool liquid_sufficient = true;
  bool vapour_sufficient = true;
  double vapour_available = 0.0;
  double vapour_demand = 0.0;
};

// Assembles the enthalpy system of all fluid nodes, in fluid-node order,
// into the envelope matrix A (zero on entry) and the right-hand side B (by
// solution index), and sets CMFLH and CMFLX of the active links leaving each
// node as that node is assembled: an inflow from a node later in the order
// enters with what the previous pass (or MHXINI) left. Rows of "R" and "K"
// nodes are identities holding FENTH; "H" nodes have no storage term; a row
// whose diagonal vanishes becomes an identity. Work vectors:
//   INVORD, IDIAG  inverse order and diagonal positions (by solution index);
//   RHO            node density of the current iterate;
//   RHO0, H0, P0, AREA0, MSOR0  step-start density, enthalpy, pressure, flow
//                  area and mass source; MFLO0 step-start flow (per link);
//   VOLRAT         volume rate dV/dt of the step.
// A link kind other than momentum or evaporative ends the run (FATAL ERROR,
// routine "FCNGTK"). Walk guard: ERROR("FCNGTK").
void FCNGTK(Span1<const int> INVORD, Span1<const int> IDIAG, Span1<double> A, Span1<double> B,
            Span1<const double> RHO, Span1<const double> RHO0, Span1<const double> H0, Span1<const double> P0,
            Span1<const double> AREA0, Span1<const double> MSOR0, Span1<const double> MFLO0,
            Span1<const double> VOLRAT);

// The phase-drawing balance of fluid node NODE over a step DT: H its
// enthalpy, HSOR/MSOR its mass source's enthalpy and flow, STATUS its
// letter, HL/HV the saturated liquid and vapour enthalpies at its pressure,
// RHOV its mass. The link blocks are walked through NODE's sequence.
// Walk guard: ERROR("PHSCHK").
void PHSCHT(double DT, double H, double HSOR, const Block<int>& FCSEQ, const Block<int>& FCSP,
            const Block2<int>& FNPAIR, const Block<char>& FLST, double MSOR, char STATUS, double HL,
            double HV, const Block<double>& FMFLO, double RHOV, const Block<double>& CMFLH,
            const Block<int>& CMTYPE, int NODE, const Block2<int>& CPHSON, const Block2<double>& CPHSX,
            PhaseDrawing& BAL);

// Enthalpy and quality carried by the active links leaving NODE, a node
// whose enthalpy H (quality X) is held ("R", "K"): H and X, or the drawn
// quality where the link end draws a phase. Walk guard: ERROR("MHXSET").
void MHXSET(double H, const Block<int>& FCSEQ, const Block<int>& FCSP, const Block2<int>& FNPAIR,
            const Block<char>& FLST, const Block<double>& FMFLO, const Block2<int>& CPHSON,
            const Block2<double>& CPHSX, int NODE, double HL, double HV, const PhaseDrawing& BAL, double X,
            Block<double>& CMFLH, Block<double>& CMFLX);

namespace fluid {
// The quality carried by a phase-drawing outflow link drawing quality XD
// from a node with balance BAL: more vapour when the liquid runs short,
// less when the vapour does, else XD.
[[nodiscard]] double drawn_quality(const PhaseDrawing& BAL, double XD);

// The state of a node of fluid IFL (node number NODE) at pressure P and
// enthalpy H: its quality, temperature and regime, as FGUPDT forms them.
struct EnthalpyState {
  double quality, temp;
  const char* regime;
};
[[nodiscard]] EnthalpyState enthalpy_state(double P, double H, int IFL, int NODE);
}  // namespace fluid

// New state of every fluid node from its new (damped) enthalpy HNEW and
// pressure PNEW: FQUAL, FTEMP, FLRG, density RHO and its derivatives DRDH,
// DRDP; FRLXCC/NFRLXC the largest enthalpy change from FENTH measured as an
// undamped temperature change (|HNEW - FENTH| / (cp DAMPM)) and its node.
// ICONV := 1 when FRLXCC < FRLXCA and RELXMC < RELXMA, else 0.
void FGUPDT(double DAMPM, const Block<double>& FENTH, Span1<const double> HNEW, Span1<const double> PNEW,
            double FRLXCA, const Block<Name24>& FTYPE, int NFN, int NND, double PABS, double RELXMA,
            double RELXMC, double TABS, int& ICONV, Span1<double> DRDH, Span1<double> DRDP,
            Block<FStr<4>>& FLRG, double& FRLXCC, int& NFRLXC, Block<double>& FQUAL, Span1<double> RHO,
            Block<double>& FTEMP);

}  // namespace tnet
