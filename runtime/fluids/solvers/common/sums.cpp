// FSTGSM, SFGSUM, FSFGSM, SRGSUM and SGMCAL: node conductance and energy
// sums over a node's active couplings, and the advective conductance of the
// mass flow links.
#include "fluids/solvers/common/sums.hpp"

#include <cmath>

#include "diagnostics/guard.hpp"
#include "diagnostics/messages.hpp"
#include "fluids/properties/properties.hpp"
#include "fluids/solvers/common/conventions.hpp"
#include "model/walkers.hpp"
#include "store/layout.hpp"

namespace tnet {

namespace {

double at(std::span<const double> v, int i) { return v[static_cast<std::size_t>(i - 1)]; }

// Thermal node sections of STUNPK.
constexpr int kTGL = 1, kTGR = 2, kTGF = 3;
// Fluid node sections of SFUNPK.
constexpr int kFLink = 1, kFGL = 2, kFGR = 3, kFGF = 4;

// Calls f(section, conductor word, neighbour) for every entry of thermal
// node NODE's sequence that STUNPK hands out (first argument 0), counting
// the entries against `limit`.
template <class F>
void walk_thermal(int NODE, const char* routine, long long limit, F f) {
  const ModelStore& s = store();
  const int nnd = s.FLAGS(flag::kThermalNodes);
  const int len = s.FLAGS(flag::kCseqLength);
  int isect = 0, iptr = 0, icond = 0, inode = 0;
  PassGuard guard(routine, limit);
  for (;;) {
    STUNPK(0, len, nnd, NODE, s.STATUS, s.CSEQ, s.CSP, isect, iptr, icond, inode);
    if (isect > kTGF) return;
    guard.pass();
    f(isect, icond, inode);
  }
}

// The same over fluid node NODE's sequence with SFUNPK.
template <class F>
void walk_fluid(int NODE, const char* routine, long long limit, F f) {
  const ModelStore& s = store();
  const int nnd = s.FLAGS(flag::kThermalNodes);
  int isect = 0, iptr = 0, icond = 0, inode = 0;
  PassGuard guard(routine, limit);
  for (;;) {
    SFUNPK(0, s.FLAGS(flag::kFcseqLength), s.FLAGS(flag::kFluidNodes), nnd, NODE, s.STATUS, s.FCSEQ, s.FCSP,
           isect, iptr, icond, inode);
    if (isect > kFGF) return;
    guard.pass();
    f(isect, icond, inode);
  }
}

// The temperature of neighbour j of a thermal node (user units): thermal
// node j, or fluid node j - NND.
double neighbour_temperature(int j, int nnd, std::span<const double> T, std::span<const double> TF) {
  return j <= nnd ? at(T, j) : at(TF, j - nnd);
}

// The linearised radiative conductance between absolute temperatures a, b.
double radiative(double grad, double stefan, double a, double b) {
  return grad * stefan * (a * a + b * b) * (a + b);
}

// cp x mass source of fluid node i with a positive source, else 0.
double mass_source_conductance(int i, std::span<const double> TF) {
  const ModelStore& s = store();
  if (!(s.FMSOR(i) > 0.0)) return 0.0;
  const double cp = XCP(s.FPRESS(i), (s.FRSOR(i) + at(TF, i)) / 2.0, s.FQUAL(i), fluid::fluid_index(i),
                        fluid::node_number(i));
  return cp * s.FMSOR(i);
}

// The link whose word the fluid walk handed out, when it is active and its
// flow enters node i.
bool inflowing_link(int k, int i) { return fluid::link_active(store().FLST(k)) && fluid::flows_into(k, i); }

}  // namespace

void FSTGSM(int NODE, std::span<const double> T, std::span<const double> TF, double STEFAN, double TABS,
            double& G, double& GT) {
  const ModelStore& s = store();
  const int nnd = s.FLAGS(flag::kThermalNodes);
  G = GT = 0.0;
  const double ti = at(T, NODE) + TABS;
  walk_thermal(NODE, "FSTGSM", fluid::kWalkGuard, [&](int sect, int k, int j) {
    const double tj = neighbour_temperature(j, nnd, T, TF);
    double g = 0.0;
    if (sect == kTGL) {
      if (s.GLST(k) == 'A') g = s.GLIN(k);
    } else if (sect == kTGF) {
      if (k > 0 && s.GFST(k) == 'A') g = s.GFLO(k);
    } else if (s.GRST(k) == 'A') {
      g = radiative(s.GRAD(k), STEFAN, ti, tj + TABS);
    }
    G += g;
    GT += g * tj;
  });
}

void SFGSUM(int IFLUID, int NODE, std::span<const double> T, std::span<const double> TF, double STEFAN,
            double TABS, double& G, double& GT, double& GR, double& GRT4) {
  const ModelStore& s = store();
  const int nnd = s.FLAGS(flag::kThermalNodes);
  G = GT = GR = GRT4 = 0.0;
  // An active GL or GF (a GF only where its number is positive) adds to G
  // and GT; an active GR to GR and GRT4, at the neighbour's absolute tj.
  auto add_conductor = [&](bool is_gl, bool is_gr, int k, double tj) {
    if (is_gl) {
      if (s.GLST(k) != 'A') return;
      G += s.GLIN(k);
      GT += s.GLIN(k) * tj;
    } else if (is_gr) {
      if (s.GRST(k) != 'A') return;
      GR += s.GRAD(k);
      GRT4 += s.GRAD(k) * tj * tj * tj * tj;
    } else if (k > 0 && s.GFST(k) == 'A') {
      G += s.GFLO(k);
      GT += s.GFLO(k) * tj;
    }
  };
  if (IFLUID != 0) {
    if (s.FMSOR(NODE) > 0.0) {
      const double gm = mass_source_conductance(NODE, TF);
      G += gm;
      GT += gm * (s.FRSOR(NODE) + TABS);
    }
    walk_fluid(NODE, "SFGSUM", fluid::kLongGuard, [&](int sect, int k, int j) {
      if (sect == kFLink) {
        if (!inflowing_link(k, NODE)) return;
        G += s.FGM(k);
        GT += s.FGM(k) * (at(TF, j) + TABS);
        return;
      }
      add_conductor(sect == kFGL, sect == kFGR, k, at(T, j) + TABS);
    });
  } else {
    walk_thermal(NODE, "SFGSUM", fluid::kLongGuard, [&](int sect, int k, int j) {
      add_conductor(sect == kTGL, sect == kTGR, k, neighbour_temperature(j, nnd, T, TF) + TABS);
    });
  }
  GR *= STEFAN;
  GRT4 *= STEFAN;
}

FluidCoupling fluid_coupling(int NODE, std::span<const double> T, std::span<const double> TF, double STEFAN,
                             double TABS) {
  const ModelStore& s = store();
  const int nnd = s.FLAGS(flag::kThermalNodes);
  FluidCoupling c{0.0, 0.0, 0.0, 0.0, 0.0};
  const double ti = at(T, NODE) + TABS;
  walk_thermal(NODE, "SFGSUM", fluid::kLongGuard, [&](int sect, int k, int j) {
    if (j <= nnd) return;
    const double tj = at(TF, j - nnd);
    double g = 0.0;
    if (sect == kTGL) {
      if (s.GLST(k) == 'A') g = s.GLIN(k);
    } else if (sect == kTGF) {
      if (k > 0 && s.GFST(k) == 'A') g = s.GFLO(k);
    } else if (s.GRST(k) == 'A') {
      const double x = STEFAN * s.GRAD(k), ta = tj + TABS, m = ta > ti ? ta : ti;
      c.r += x;
      c.rt4 += x * ta * ta * ta * ta;
      c.linear += 4.0 * x * m * m * m;
      return;
    }
    c.g += g;
    c.gt += g * tj;
    c.linear += g;
  });
  return c;
}

void FSFGSM(int NODE, std::span<const double> T, std::span<const double> TF, double STEFAN, double TABS,
            double& G, double& GT) {
  const ModelStore& s = store();
  G = GT = 0.0;
  const double ti = at(TF, NODE) + TABS;
  if (s.FMSOR(NODE) > 0.0) {
    const double gm = mass_source_conductance(NODE, TF);
    G += gm;
    GT += gm * (s.FRSOR(NODE) + TABS);
  }
  walk_fluid(NODE, "FSFGSM", fluid::kLongGuard, [&](int sect, int k, int j) {
    double g = 0.0, tj = 0.0;
    if (sect == kFLink) {
      if (!inflowing_link(k, NODE)) return;
      g = s.FGM(k);
      tj = at(TF, j) + TABS;
    } else {
      tj = at(T, j) + TABS;
      if (sect == kFGL) {
        if (s.GLST(k) == 'A') g = s.GLIN(k);
      } else if (sect == kFGF) {
        if (k > 0 && s.GFST(k) == 'A') g = s.GFLO(k);
      } else if (s.GRST(k) == 'A') {
        g = radiative(s.GRAD(k), STEFAN, ti, tj);
      }
    }
    G += g;
    GT += g * tj;
  });
}

void SRGSUM(int NODE, double STEFAN, double TABS, double& SUMG) {
  const ModelStore& s = store();
  const int nnd = s.FLAGS(flag::kThermalNodes);
  SUMG = 0.0;
  const double ta = s.TEMP(NODE) + TABS;
  walk_thermal(NODE, "SRGSUM", fluid::kWalkGuard, [&](int sect, int k, int j) {
    double g = 0.0;
    if (sect == kTGL) {
      if (s.GLST(k) == 'A') g = s.GLIN(k);
    } else if (sect == kTGR) {
      if (s.GRST(k) == 'A') {
        const double tb = (j > nnd ? s.FTEMP(j - nnd) : s.TEMP(j)) + TABS;
        g = STEFAN * s.GRAD(k) * (ta * ta + tb * tb) * (ta + tb);
      }
    } else if (k > 0 && s.GFST(k) == 'A') {
      g = s.GFLO(k);
    }
    SUMG += g;
  });
}

void SGMCAL(const Block2<int>& FNPAIR, const Block<double>& FPRESS, const Block<Name24>& FTYPE, int NFC,
            const Block<double>& FMFLO, int /*NFN*/, int NND, const Block<double>& FQUAL,
            const Block<double>& FTEMP, Block<double>& FGM) {
  PassGuard guard("SGMCAL", fluid::kLongGuard);
  for (int k = 1; k <= NFC; ++k) {
    guard.pass();
    const int a = FNPAIR(1, k), b = FNPAIR(2, k);
    const double cpa = XCP(FPRESS(a), FTEMP(a), FQUAL(a), FTYPEI(FTYPE(a).view()), NND + a);
    const double cpb = XCP(FPRESS(b), FTEMP(b), FQUAL(b), FTYPEI(FTYPE(b).view()), NND + b);
    FGM(k) = std::abs(FMFLO(k)) * 0.5 * (cpa + cpb);
  }
}

}  // namespace tnet
