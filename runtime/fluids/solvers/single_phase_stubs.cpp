// Placeholder bodies of the single-phase solvers while they are written.
#include "fluids/solvers/single_phase.hpp"

namespace tnet {

void FLTMTS() {}
void FLTNTF() {}
void FLTNTS() {}

namespace fluid {

void SFGSM(int, double& SUMG) { SUMG = 0.0; }
void CSGHYD(SinglePhaseRun&) {}
void FFCSGM(SinglePhaseRun&) {}
void FLSITM(SinglePhaseRun&) {}
void FLTFIT(SinglePhaseRun&) {}
void FLTSIT(SinglePhaseRun&) {}
void FMTIME(SinglePhaseRun&, StepVectors&, StepState&) {}
void FSTIME(SinglePhaseRun&, StepVectors&, StepState&) {}

}  // namespace fluid
}  // namespace tnet
