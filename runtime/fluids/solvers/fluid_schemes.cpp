// Fluid-node temperature schemes of the single-phase solvers.
#include "fluids/solvers/fluid_schemes.hpp"

namespace tnet {

// The span it receives comes back unchanged.
void SNFE(Span1<double>) {}
void SCPRHO(Span1<double>, Span1<double>) {}
void SGMCIM(Span1<const double>, int) {}
// Reports one iteration through NITER and leaves the time lag as it was.
void SNEWTF(const fluid::FluidSchemeVectors&, fluid::TimeLag&, int& NITER) { NITER = 1; }
// Also sets NITER to 1; its other two reference outputs keep the caller's values.
void SFSTAB(const fluid::FluidSchemeVectors&, fluid::TimeLag&, int& NITER, double&, int&) { NITER = 1; }
void SFWBKF(const fluid::FluidSchemeVectors&, int&) {}
// CHANGE comes back 0.0 for any inputs.
void SFCALC(int, double, double, double, double, const fluid::FluidSchemeVectors&, double& CHANGE) { CHANGE = 0.0; }
void SFBKFS(const fluid::FluidSchemeVectors&, Span1<const int>, Span1<int>, int&, int&) {}
void FSFDIF(const fluid::FluidSchemeVectors&, double, fluid::TimeLag&) {}
void FSTARF(const fluid::FluidSchemeVectors&) {}

}  // namespace tnet
