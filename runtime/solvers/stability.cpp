// S5CSGM and SDGSUM: the stability search for CSGMIN and the conductance sum
// it uses; explicit_stability_search, the explicit solvers' form of the
// search (frame.hpp).
#include <algorithm>

#include "diagnostics/guard.hpp"
#include "diagnostics/undefined.hpp"
#include "model/walkers.hpp"
#include "solvers/arith.hpp"
#include "solvers/frame.hpp"
#include "solvers/network_change.hpp"
#include "solvers/solvers.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

// How an active radiative conductor enters a node's conductance sum.
enum class Radiation {
  kSecant,      // STEFAN GR (Tai^2 + Taj^2)(Tai + Taj): the flow over the difference
  kSlopeBound,  // 4 STEFAN GR max(Tai, Taj)^3: the largest slope of the flow
};

template <Radiation kForm>
double conductance_sum(const Block<double>& GFLO, const Block<double>& GLIN, const Block<double>& GRAD,
                       int NDGF, int NDGL, int N, int NODE, double STEFAN, const Block<double>& TEMP,
                       double TABS, const Block<char>& GFST, const Block<char>& GLST, const Block<char>& GRST,
                       const Block<char>& STATUS, const Block<int>& CSEQ, const Block<int>& CSP) {
  double g = 0.0;
  // The node's absolute temperature, read once; each radiative term pairs it with its neighbour's
  // absolute temperature.
  const double tai = TEMP(NODE) + TABS;
  int isect = 1, iptr = 0, icond = 0, inode = 0;
  PassGuard guard("SDGSUM");
  // Each SUNPAK call moves to the node's next conductor entry, leaving its section in isect and
  // its conductor in icond; section 1 is read as linear, 2 as radiative and the rest as flow
  // conductors. Only entries of status 'A' add to the sum.
  for (;;) {
    guard.pass();
    SUNPAK(0, NDGF, NDGL, NODE, STATUS, CSEQ, CSP, isect, iptr, icond, inode);
    // The walk ends when no entry is left (iptr 0) or the sections pass the third.
    if (iptr == 0 || isect > 3) break;
    if (isect == 1) {
      if (GLST(icond) == 'A') g += GLIN(icond);
    } else if (isect == 2) {
      // A radiative neighbour beyond the N thermal nodes has no temperature in TEMP, so it is
      // skipped; the `continue` goes on to the next entry.
      if (GRST(icond) != 'A' || inode > N) continue;
      const double taj = TEMP(inode) + TABS;
      if constexpr (kForm == Radiation::kSecant) {
        g += solver::radiative_linear(STEFAN, GRAD(icond), tai, taj);
      } else {
        // Example: Tai = 300 and Taj = 200 give 4 x 300^3 = 1.08E8 times STEFAN GR, whichever node
        // is the hotter.
        g += 4.0 * STEFAN * GRAD(icond) * solver::pow3(std::max(tai, taj));
      }
    } else if (icond > 0 && GFST(icond) == 'A') {
      g += GFLO(icond);
    }
  }
  return g;
}

template <Radiation kForm>
void csgmin_search(const Block<double>& CAP, int N, const Block<char>& STATUS, double& CSGMIN, int& NCSGMN,
                   const Block<double>& GFLO, const Block<char>& GFST, const Block<double>& GLIN,
                   const Block<char>& GLST, const Block<double>& GRAD, const Block<char>& GRST, int NDGF,
                   int NDGL, const Block<int>& CSEQ, const Block<int>& CSP, double STEFAN,
                   const Block<double>& TEMP, double TABS) {
  // Starting at the largest real, the first node with a defined ratio lowers CSGMIN; if no node
  // qualifies, CSGMIN stays at that value and NCSGMN is left unchanged.
  CSGMIN = SRLMAX();
  PassGuard guard("S5CSGM");
  for (int i = 1; i <= N; ++i) {
    guard.pass();
    // Only diffusion nodes ('D') with a nonzero capacitance count.
    if (STATUS(i) != 'D' || SMINRL(CAP(i))) continue;
    const double g = conductance_sum<kForm>(GFLO, GLIN, GRAD, NDGF, NDGL, N, i, STEFAN, TEMP, TABS, GFST,
                                            GLST, GRST, STATUS, CSEQ, CSP);
    // A node without active couplings has no ratio; skipping it also avoids dividing by zero.
    if (SMINRL(g)) continue;
    // Example: CAP 100 over g 4 gives 25. The strict test keeps the first node of equal ratios.
    if (CAP(i) / g < CSGMIN) {
      CSGMIN = CAP(i) / g;
      NCSGMN = i;
    }
  }
}

}  // namespace

// The secant sum of one node, the same as S5CSGM's search uses; NDGR and LCSEQ are not read.
void SDGSUM(const Block<double>& GFLO, const Block<double>& GLIN, const Block<double>& GRAD, int NDGF,
            int NDGL, int /*NDGR*/, int N, int NODE, double STEFAN, const Block<double>& TEMP, double TABS,
            double& G, const Block<char>& GFST, const Block<char>& GLST, const Block<char>& GRST,
            int /*LCSEQ*/, const Block<char>& STATUS, const Block<int>& CSEQ, const Block<int>& CSP) {
  G = conductance_sum<Radiation::kSecant>(GFLO, GLIN, GRAD, NDGF, NDGL, N, NODE, STEFAN, TEMP, TABS, GFST,
                                          GLST, GRST, STATUS, CSEQ, CSP);
}

void S5CSGM(const Block<double>& CAP, int N, const Block<char>& STATUS, double& CSGMIN, int& NCSGMN,
            const Block<double>& GFLO, const Block<char>& GFST, const Block<double>& GLIN,
            const Block<char>& GLST, const Block<double>& GRAD, const Block<char>& GRST, int /*CSWOFF*/,
            int /*LCSEQ*/, int NDGF, int NDGL, int /*NDGR*/, const Block<int>& CSEQ, const Block<int>& CSP,
            double STEFAN, const Block<double>& TEMP, double TABS) {
  csgmin_search<Radiation::kSecant>(CAP, N, STATUS, CSGMIN, NCSGMN, GFLO, GFST, GLIN, GLST, GRAD, GRST, NDGF,
                                    NDGL, CSEQ, CSP, STEFAN, TEMP, TABS);
}

// The slope-bound form takes the steepest slope of each radiative coupling, so the explicit
// solvers' CSGMIN comes from that bound and not from the secant.
void solver::explicit_stability_search() {
  ModelStore& s = store();
  csgmin_search<Radiation::kSlopeBound>(s.CAP, s.FLAGS(flag::kThermalNodes), s.STATUS, cc::CSGMIN(),
                                        cc::NCSGMN(), s.GFLO, s.GFST, s.GLIN, s.GLST, s.GRAD, s.GRST,
                                        s.FLAGS(flag::kGF), s.FLAGS(flag::kGL), s.CSEQ, s.CSP, cc::STEFAN(),
                                        s.TEMP, cc::TABS());
}

void solver::explicit_first_step(double share) {
  explicit_stability_search();
  // The first step is the given share of CSGMIN, e.g. 0.95 x 2.0 = 1.9; DTIMEU starts equal to it.
  cc::DTIMEI() = share * cc::CSGMIN();
  cc::DTIMEU() = cc::DTIMEI();
}

void solver::explicit_balanced_start(MasslessBalance& balance, Neighbours& net, const Flags& f,
                                     std::span<double> t, double share, const BalanceMessages& messages) {
  // When balanced_start reports true, the search and the first step are done again from the
  // store's current temperatures.
  if (balanced_start(balance, net, f, t, cc::DTIMEU(), messages)) explicit_first_step(share);
}

}  // namespace tnet
