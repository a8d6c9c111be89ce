// The two-phase fluid-loop solver FGENFI, offered to model code. Its files:
//   fgenfi.cpp   FGENFI, the entry: settings checks, the storage of one
//                solution (TwoPhaseWork, laid out in WORKI and WORK), the
//                ordering FPNTER, the start values FGFIIN and MHXINI, the
//                stability search SCKCSG;
//   fgfiit.cpp   FGFIIT, the time loop, with the step control FFITST, the
//                Courant limit SFICOU and the thermal predictor TSTAB2;
//   fgfitr.cpp   FGFITR, the coupled iteration of one step, with the thermal
//                passes FWBKT3, SNGSUM and FBTCL3 (wall nodes tied by strong
//                conductances solved together, ../common/tied_passes.hpp);
//   fcngtk.cpp   FCNGTK, PHSCHT, MHXSET: the enthalpy system and the phase
//                drawing of links out of two-phase nodes;
//   fgupdt.cpp   FGUPDT: the node states after a pass;
//   held_fluid.cpp  HeldFluid: what model code sets on a held node or a
//                mass source, taken into the iteration after each
//                VARIABLES1 call and kept through a repeated step;
//   fcmomk.cpp   FCMOMK, SMFLX1, SMFLX2, SGFLIN: the linearised link momentum;
//   fgfips.cpp   FGFIPS, FSUMGP: the pressure equation;
//   fmcalc.cpp   FMCALC, MFCONT: the new link flows of a pass.
// What the folder's files share is declared in two_phase_impl.hpp (the
// storage, the loop and the iteration), two_phase_energy_impl.hpp (fcngtk,
// fgupdt) and two_phase_flow_impl.hpp (fcmomk, fgfips, fmcalc); the services
// both kinds of fluid solver use are in ../common/.
#pragma once

namespace tnet {

// The two-phase solution of the thermal and fluid networks from TIMEO to
// TIMEND.
void FGENFI();

}  // namespace tnet
