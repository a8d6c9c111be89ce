// SGCOUR and SGCOIM: the Courant time-step limits of the single-phase
// solvers, as running minima into DTCOUR (the caller starts it at 1.0E38).
#include <algorithm>
#include <cmath>

#include "diagnostics/guard.hpp"
#include "diagnostics/undefined.hpp"
#include "fluids/properties/properties.hpp"
#include "fluids/solvers/single_phase/hydraulics_impl.hpp"

namespace tnet {

void SGCOUR(const Block<double>& FLEN, const Block<double>& FLAF, const Block2<int>& FNPAIR,
            const Block<double>& FPRESS, const Block<Name24>& FTYPE, const Block<double>& FMFLO, int NFC,
            int NND, const Block<double>& FTEMP, double& DTCOUR, const Block<double>& FQUAL) {
  // Each node's density comes from XRHO at its own pressure, temperature and quality; the last
  // argument numbers the node after the NND thermal nodes.
  auto density = [&](int n) { return XRHO(FPRESS(n), FTEMP(n), FQUAL(n), FTYPEI(FTYPE(n).view()), NND + n); };
  PassGuard guard("SGCOUR", 2'000'000'000LL);
  for (int k = 1; k <= NFC; ++k) {
    guard.pass();
    const int n1 = FNPAIR(1, k), n2 = FNPAIR(2, k);
    // The limit is mean length x mean density x smaller area / |flow|; lengths 1 and 3, densities
    // 1000 and 1000, areas 0.01 and 0.02 and a flow of 5 kg/s give 2 x 1000 x 0.01 / 5 = 4 s.
    const double length = (FLEN(n1) + FLEN(n2)) / 2.0;
    const double rho = (density(n1) + density(n2)) / 2.0;
    const double area = std::min(FLAF(n1), FLAF(n2));
    const double m = std::fabs(FMFLO(k));
    // A link for which SMINRL(m) holds adds no limit; any other can only lower DTCOUR, never raise
    // it.
    if (!SMINRL(m)) DTCOUR = std::min(DTCOUR, length * rho * area / m);
  }
}

// The same limit as SGCOUR, with densities read from the caller's RHOF instead of property calls
// and no pass guard.
void SGCOIM(Span1<const double> RHOF, const Block<double>& FLEN, const Block<double>& FLAF,
            const Block2<int>& FNPAIR, const Block<double>& FMFLO, double MINFLO, int NFC, double& DTCOUR) {
  for (int k = 1; k <= NFC; ++k) {
    const int n1 = FNPAIR(1, k), n2 = FNPAIR(2, k);
    const double length = (FLEN(n1) + FLEN(n2)) / 2.0;
    const double rho = (RHOF(n1) + RHOF(n2)) / 2.0;
    const double area = std::min(FLAF(n1), FLAF(n2));
    // The flow is raised to at least MINFLO, so a link that stands still still contributes a
    // limit.
    const double m = std::max(std::fabs(FMFLO(k)), MINFLO);
    DTCOUR = std::min(DTCOUR, length * rho * area / m);
  }
}

}  // namespace tnet
