// CNDNSE: condensation of humid air on the thermal nodes below its dew
// point. Each GL coupling of an "AIRW" node to a colder wall transfers
// vapour at the rate h (pv - psat(wall)), h = GL / (cp P) the mass-transfer
// coefficient that the heat-transfer conductance implies, and gives the
// wall the latent heat of what condenses.
#include "diagnostics/guard.hpp"
#include "fluids/properties/properties.hpp"
#include "fluids/solvers/common/conventions.hpp"
#include "fluids/solvers/single_phase/humid_air_impl.hpp"
#include "model/walkers.hpp"

namespace tnet {

namespace {
constexpr double kMolarRatio = 0.6221;  // water / dry air
constexpr int kLinkSection = 1, kGLSection = 2;
}  // namespace

void CNDNSE(double R, const Block<Name24>& FTYPE, const Block<double>& GLIN, int /*NGL*/, int NFN, int NND,
            double PABS, const Block<double>& FSPHUM, const Block<double>& TEMP, Span1<double> WFN,
            Span1<double> WND, int LFCSEQ, const Block<double>& FPRESS, const Block<int>& FCSEQ,
            const Block<int>& FCSP, const Block<char>& STATUS, const Block<double>& FTEMP) {
  for (int j = 1; j <= NND; ++j) WND(j) = 0.0;
  const int water = FTYPEI("WATER");
  const int airw = FTYPEI("AIRW");
  const double relax = R * R;
  for (int i = 1; i <= NFN; ++i) {
    const int node = NND + i;
    double total = 0.0;
    if (FTYPE(i) == "AIRW") {
      const double p = FPRESS(i) + PABS;
      const double w = FSPHUM(i);
      const double pv = w * p / (w + kMolarRatio) - PABS;  // gauge, as the property functions take it
      const double dew = XTEMPS(pv, water, node);
      PassGuard guard("CNDNSE", fluid::kLongGuard);
      int isect = 0, iptr = 0, k = 0, j = 0;
      for (;;) {
        guard.pass();
        SFUNPK(0, LFCSEQ, NFN, NND, i, STATUS, FCSEQ, FCSP, isect, iptr, k, j);
        if (iptr == 0 || isect > kGLSection) break;
        if (isect == kLinkSection || !(dew > TEMP(j))) continue;
        const double cp = XCP(FPRESS(i), FTEMP(i), w, airw, node);
        const double h = GLIN(k) / (cp * p);
        const double rate = h * (pv - XPRESS(TEMP(j), water, node));
        total += rate;
        const double latent = XENTHS(pv, FTEMP(i), 1.0, water, node) - XENTHS(pv, FTEMP(i), 0.0, water, node);
        WND(j) += latent * rate;
      }
    }
    WFN(i) = relax * total + (1.0 - relax) * WFN(i);
  }
}

}  // namespace tnet
