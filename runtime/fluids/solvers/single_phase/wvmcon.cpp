// WVMCON: one sweep of the water-vapour mass balance of the fluid nodes.
// For node i with mass c = rho V at the step end and c0 = c - rho (dV/dt) dt
// at its start, M the vapour flowing in (links, mass source, less
// condensation and sink) and W the mass flowing out, the vapour fraction x
// follows from c x - c0 x0 = dt (M - x W), with x W taken at the mean of
// start and end (half-implicit) or at the start (explicit).
#include <cmath>

#include "fluids/solvers/common/conventions.hpp"
#include "fluids/solvers/common/fluid_walk.hpp"
#include "fluids/solvers/single_phase/humid_air_impl.hpp"

namespace tnet {

void WVMCON(double DTIMEU, Span1<const double> VOLC, const Block<char>& FLST, int /*LFCSEQ*/,
            const Block<double>& FMSOR, const Block2<int>& FNPAIR, const Block<char>& FLSTT,
            const Block<int>& FCSEQ, const Block<int>& FCSP, const Block<double>& FWSOR, int IMPL,
            const Block<double>& FMFLO, Span1<const double> WFN, Span1<const double> VAPF0, int /*NFC*/,
            int NFN, int /*NND*/, const Block<char>& /*STATUS*/, Span1<const double> RHOF,
            const Block<double>& FVOL, const Block<double>& FWVSNK, Span1<double> VAPFN) {
  const bool half = IMPL == 1;
  const double dt = DTIMEU;
  for (int i = 1; i <= NFN; ++i) {
    const double x0 = VAPF0(i);
    if (FLSTT(i) == 'R') {
      VAPFN(i) = half ? (x0 + VAPFN(i)) / 2.0 : x0;
      continue;
    }
    // A "J" node holds its pressure: what flows in leaves again.
    const bool held = FLSTT(i) == 'J';
    double w = 0.0, m = 0.0;
    detail::walk_links(FCSEQ, FCSP, i, "WVMCON", [&](int j, int k) {
      if (!fluid::link_active(FLST(k))) return true;
      const double flow = FMFLO(k);
      const bool leaves = (FNPAIR(1, k) == i && flow >= 0.0) || (FNPAIR(2, k) == i && flow < 0.0);
      if (leaves) {
        if (!held) w += std::abs(flow);
      } else {
        const double xj = half ? (VAPF0(j) + VAPFN(j)) / 2.0 : VAPF0(j);
        m += std::abs(flow) * xj;
        if (held) w += std::abs(flow);
      }
      return true;
    });
    const double source = FMSOR(i);
    const double vapour_in = source * FWSOR(i) / (FWSOR(i) + 1.0);
    if (held) {
      if (source > 0.0) {
        m += vapour_in;
        w -= source;
      }
    } else {
      if (source > 0.0)
        m += vapour_in;
      else
        w += std::abs(source);
      m -= WFN(i) + FWVSNK(i);
    }
    const double c = RHOF(i) * FVOL(i);
    const double c0 = c - RHOF(i) * VOLC(i) * dt;
    if (half)
      VAPFN(i) = (x0 * c0 + dt * (m - 0.5 * x0 * w)) / (c + 0.5 * dt * w);
    else
      VAPFN(i) = (x0 * c0 + dt * (m - x0 * w)) / c;
  }
}

}  // namespace tnet
