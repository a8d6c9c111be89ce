// Node conductance and energy sums of the fluid-loop solvers, over a node's
// active couplings:
//   FSTGSM  G, GT of a thermal node, radiation linearised, GT in user units;
//   SFGSUM  G, GT, GR, GRT4 of a thermal or fluid node, radiation apart,
//           temperatures absolute;
//   FSFGSM  G, GT of a fluid node, radiation linearised, GT absolute;
//   SRGSUM  the conductance sum of a thermal node from TEMP and FTEMP;
//   SGMCAL  the advective conductance FGM of every mass flow link.
// The temperature vectors T (thermal nodes 1..NND) and TF (fluid nodes
// 1..NFN) are the caller's, so that a solver can sum over the values it is
// iterating; conductors, letters, sequences and the fluid blocks are the
// store's. Neighbours are visited with STUNPK and SFUNPK (thermal neighbours
// of status "X" or "C", in fluid sequences "X", are passed over). A GF
// conductor counts only where its word in the sequence is positive (the
// list of the node it acts on).
#pragma once

#include <span>

#include "store/block.hpp"
#include "store/store.hpp"

namespace tnet {

// Thermal node NODE: G = sum of g over active GL, GF and GR couplings, the
// GR ones as STEFAN GR (Ti^2 + Tj^2)(Ti + Tj) (absolute), GT = sum of g Tj
// with Tj in user units. Guard: ERROR("FSTGSM").
void FSTGSM(int NODE, std::span<const double> T, std::span<const double> TF, double STEFAN, double TABS,
            double& G, double& GT);

// IFLUID != 0: fluid node NODE (1..NFN), with its mass source (cp XCP at
// the mean of FRSOR and TF(NODE)) and the active links whose flow enters
// it (FGM); IFLUID == 0: thermal node NODE. G and GT over GL and GF
// (GT absolute), GR and GRT4 = STEFAN sum GR, STEFAN sum GR Tj^4
// (absolute). Guard: ERROR("SFGSUM").
void SFGSUM(int IFLUID, int NODE, std::span<const double> T, std::span<const double> TF, double STEFAN,
            double TABS, double& G, double& GT, double& GR, double& GRT4);

// Fluid node NODE: G and GT = sum of g (Tj + TABS) over its mass source,
// the active links flowing in, GL, GF and linearised GR couplings.
// Guard: ERROR("FSFGSM").
void FSFGSM(int NODE, std::span<const double> T, std::span<const double> TF, double STEFAN, double TABS,
            double& G, double& GT);

// Thermal node NODE's active couplings to fluid nodes alone, at the fluid
// temperatures TF: g and gt over GL and GF (gt = sum g Tj, user units), r
// and rt4 = STEFAN sum GR, STEFAN sum GR Tj^4 (absolute), and `linear`, the
// sum of g and of every GR linearised as 4 STEFAN GR max(Tai, Taj)^3 with
// Tai = T(NODE) + TABS.
struct FluidCoupling {
  double g, gt, r, rt4, linear;
};
FluidCoupling fluid_coupling(int NODE, std::span<const double> T, std::span<const double> TF, double STEFAN,
                             double TABS);

// The conductance sum of thermal node NODE (the G of FSTGSM) from the
// store's TEMP and FTEMP. Guard: ERROR("SRGSUM").
void SRGSUM(int NODE, double STEFAN, double TABS, double& SUMG);

// FGM(K) := |FMFLO(K)| x (cp of FNPAIR(1, K) + cp of FNPAIR(2, K)) / 2 for
// K = 1..NFC, every link whatever its letter; cp by XCP at each node's
// FPRESS, FTEMP, FQUAL and fluid, node number NND + node. A count of 0
// does nothing. Guard: ERROR("SGMCAL").
void SGMCAL(const Block2<int>& FNPAIR, const Block<double>& FPRESS, const Block<Name24>& FTYPE, int NFC,
            const Block<double>& FMFLO, int NFN, int NND, const Block<double>& FQUAL,
            const Block<double>& FTEMP, Block<double>& FGM);

}  // namespace tnet
