// S5CSGM and SDGSUM: the stability search for CSGMIN and the conductance sum
// it uses.
#include "diagnostics/guard.hpp"
#include "diagnostics/undefined.hpp"
#include "model/walkers.hpp"
#include "solvers/arith.hpp"
#include "solvers/solvers.hpp"

namespace tnet {

void SDGSUM(const Block<double>& GFLO, const Block<double>& GLIN, const Block<double>& GRAD, int NDGF,
            int NDGL, int /*NDGR*/, int N, int NODE, double STEFAN, const Block<double>& TEMP, double TABS,
            double& G, const Block<char>& GFST, const Block<char>& GLST, const Block<char>& GRST,
            int /*LCSEQ*/, const Block<char>& STATUS, const Block<int>& CSEQ, const Block<int>& CSP) {
  G = 0.0;
  const double tai = TEMP(NODE) + TABS;
  int isect = 1, iptr = 0, icond = 0, inode = 0;
  PassGuard guard("SDGSUM");
  for (;;) {
    guard.pass();
    SUNPAK(0, NDGF, NDGL, NODE, STATUS, CSEQ, CSP, isect, iptr, icond, inode);
    if (iptr == 0 || isect > 3) break;
    if (isect == 1) {
      if (GLST(icond) == 'A') G += GLIN(icond);
    } else if (isect == 2) {
      if (GRST(icond) == 'A' && inode <= N)
        G += solver::radiative_linear(STEFAN, GRAD(icond), tai, TEMP(inode) + TABS);
    } else if (icond > 0 && GFST(icond) == 'A') {
      G += GFLO(icond);
    }
  }
}

void S5CSGM(const Block<double>& CAP, int N, const Block<char>& STATUS, double& CSGMIN, int& NCSGMN,
            const Block<double>& GFLO, const Block<char>& GFST, const Block<double>& GLIN,
            const Block<char>& GLST, const Block<double>& GRAD, const Block<char>& GRST, int /*CSWOFF*/,
            int LCSEQ, int NDGF, int NDGL, int NDGR, const Block<int>& CSEQ, const Block<int>& CSP,
            double STEFAN, const Block<double>& TEMP, double TABS) {
  CSGMIN = SRLMAX();
  PassGuard guard("S5CSGM");
  for (int i = 1; i <= N; ++i) {
    guard.pass();
    if (STATUS(i) != 'D' || SMINRL(CAP(i))) continue;
    double g = 0.0;
    SDGSUM(GFLO, GLIN, GRAD, NDGF, NDGL, NDGR, N, i, STEFAN, TEMP, TABS, g, GFST, GLST, GRST, LCSEQ, STATUS,
           CSEQ, CSP);
    if (SMINRL(g)) continue;
    if (CAP(i) / g < CSGMIN) {
      CSGMIN = CAP(i) / g;
      NCSGMN = i;
    }
  }
}

}  // namespace tnet
