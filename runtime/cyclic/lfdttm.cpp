// LFDTTM and SFCDHF: the rate of change of a fluid node's temperature for
// the cyclic driver, from the heat flows into the node.
#include "cyclic/cyclic.hpp"
#include "diagnostics/messages.hpp"
#include "diagnostics/undefined.hpp"
#include "fluids/properties/properties.hpp"
#include "model/walkers.hpp"

namespace tnet {

namespace {

constexpr long long kPairGuard = 2'000'000'000;

struct HeatFlows {
  double source = 0.0, links = 0.0, gl = 0.0, gr = 0.0, gf = 0.0;
  double sum() const { return source + links + gl + gr + gf; }
};

// The heat flows into fluid node j (node number n, fluid index k): its mass
// source, the active links flowing into it and its GL, GR and GF couplings
// (thermal neighbours "X" passed over by the walk). Past the pair guard,
// FAILURE 1 and the sums so far.
HeatFlows SFCDHF(const Block<char>& FLST, int LFCSEQ, const Block<double>& FMSOR, const Block2<int>& FNPAIR,
                 const Block<double>& FPRESS, const Block<int>& FCSEQ, const Block<int>& FCSP,
                 const Block<double>& FRSOR, int k, const Block<double>& GFLO, const Block<char>& GFST,
                 const Block<double>& GLIN, const Block<double>& FGM, const Block<char>& GLST,
                 const Block<double>& GRAD, const Block<char>& GRST, int NDFN, const Block<double>& FMFLO,
                 int N, int j, const Block<char>& STATUS, const Block<double>& FQUAL, double STEFAN,
                 const Block<double>& TEMP, double TABS, const Block<double>& FTEMP) {
  HeatFlows q;
  const int n = N + j;
  const double ta = FTEMP(j) + TABS;
  const double ta4 = ta * ta * ta * ta;
  if (FMSOR(j) > 0.0) {
    const double cp = XCP(FPRESS(j), (FRSOR(j) + FTEMP(j)) / 2.0, FQUAL(j), k, n);
    q.source = (FRSOR(j) - FTEMP(j)) * cp * FMSOR(j);
  }
  int isect = 0, iptr = 0, l = 0, p = 0;
  for (long long pairs = 0;;) {
    SFUNPK(0, LFCSEQ, NDFN, N, j, STATUS, FCSEQ, FCSP, isect, iptr, l, p);
    if (isect >= 5) break;
    if (++pairs > kPairGuard) {
      SETERX("Too many links defined", 3, 1, "SFCDHF");
      break;
    }
    switch (isect) {
      case 1:
        if (FLST(l) == 'A' &&
            ((FNPAIR(2, l) == j && FMFLO(l) > 0.0) || (FNPAIR(1, l) == j && FMFLO(l) < 0.0)))
          q.links += FGM(l) * ((FTEMP(p) + TABS) - ta);
        break;
      case 2:
        if (GLST(l) == 'A') q.gl += GLIN(l) * ((TEMP(p) + TABS) - ta);
        break;
      case 3:
        if (GRST(l) == 'A') {
          const double tb = TEMP(p) + TABS;
          q.gr += GRAD(l) * STEFAN * (tb * tb * tb * tb - ta4);
        }
        break;
      default:
        if (l > 0 && GFST(l) == 'A') q.gf += GFLO(l) * ((TEMP(p) + TABS) - ta);
        break;
    }
  }
  return q;
}

}  // namespace

void LFDTTM(const Block<char>& FLST, int LFCSEQ, const Block<double>& FMSOR, const Block2<int>& FNPAIR,
            const Block<char>& FLSTT, const Block<double>& FPRESS, const Block<int>& FCSEQ,
            const Block<int>& FCSP, const Block<double>& FQSOR, const Block<double>& FRSOR, int IFLUID,
            const Block<double>& GFLO, const Block<char>& GFST, const Block<double>& GLIN,
            const Block<double>& FGM, const Block<char>& GLST, const Block<double>& GRAD,
            const Block<char>& GRST, int /*NDGF*/, int /*NDGL*/, int /*NDGR*/, int NDFN, int /*NDFC*/,
            int /*NDN*/, const Block<double>& FMFLO, int N, int J, const Block<char>& STATUS,
            const Block<double>& FQUAL, double STEFAN, const Block<double>& TEMP, double TABS,
            const Block<double>& FTEMP, const Block<double>& FVOL, double& RATE) {
  const int n = N + J;
  const double rho = XRHO(FPRESS(J), FTEMP(J), FQUAL(J), IFLUID, n);
  const double cp = XCP(FPRESS(J), FTEMP(J), FQUAL(J), IFLUID, n);
  const double capacity = rho * cp * FVOL(J);
  if (SMINDL(capacity)) {
    RATE = 1.0e20;
    return;
  }
  const char status = FLSTT(J);
  if (status == 'H' || status == 'K' || status == 'R') {
    RATE = 0.0;
    return;
  }
  const HeatFlows q =
      SFCDHF(FLST, LFCSEQ, FMSOR, FNPAIR, FPRESS, FCSEQ, FCSP, FRSOR, IFLUID, GFLO, GFST, GLIN, FGM, GLST,
             GRAD, GRST, NDFN, FMFLO, N, J, STATUS, FQUAL, STEFAN, TEMP, TABS, FTEMP);
  RATE = (q.sum() + FQSOR(J)) / capacity;
}

}  // namespace tnet
