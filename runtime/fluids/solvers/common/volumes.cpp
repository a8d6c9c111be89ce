// CVOLSP and CVOLST: volume changes of the fluid nodes, by compliance and as
// prescribed, with the flow area and diameter or the length following the
// volume as each node's volume-change flag says.
#include <cmath>

#include "diagnostics/undefined.hpp"
#include "fluids/solvers/common/link_services.hpp"

namespace tnet {

namespace {

// Node i's volume has just changed by dv: "A" scales area and diameter (a
// node of zero length keeps them), "L" the length.
void follow_volume(int i, double dv, const Block<char>& FVCF, Block<double>& FDIA, Block<double>& FLEN,
                   Block<double>& FLAF, const Block<double>& FVOL) {
  if (FVCF(i) == 'A' && !SMINDL(FLEN(i))) {
    FLAF(i) = FVOL(i) / FLEN(i);
    FDIA(i) = FDIA(i) * std::sqrt(FVOL(i) / (FVOL(i) - dv));
  } else if (FVCF(i) == 'L') {
    FLEN(i) = FVOL(i) / FLAF(i);
  }
}

}  // namespace

void CVOLSP(const Block<double>& FCMP, int NFN, Span1<const double> PNEW, const Block<double>& FPRESS,
            int ISWTCH, double DTIMEU, const Block<char>& FVCF, Span1<double> VOLRAT, Block<double>& FDIA,
            Block<double>& FLEN, Block<double>& FLAF, Block<double>& FVOL) {
  for (int i = 1; i <= NFN; ++i) {
    const double dv = (PNEW(i) - FPRESS(i)) * FCMP(i) * FVOL(i);
    FVOL(i) += dv;
    follow_volume(i, dv, FVCF, FDIA, FLEN, FLAF, FVOL);
    if (ISWTCH != 0) VOLRAT(i) += dv / DTIMEU;
  }
}

void CVOLST(int /*NDIM*/, int NFN, double DT, const Block<double>& FVDT, const Block<char>& FVCF,
            Block<double>& FDIA, Block<double>& FLEN, Block<double>& FLAF, Block<double>& FVOL,
            Span1<double> VOLRAT) {
  for (int i = 1; i <= NFN; ++i) {
    const double dv = FVDT(i) * DT;
    FVOL(i) += dv;
    follow_volume(i, dv, FVCF, FDIA, FLEN, FLAF, FVOL);
    VOLRAT(i) = FVDT(i);
  }
}

}  // namespace tnet
