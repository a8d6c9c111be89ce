// S8RCLC and S8GSUM, SLMODE's view of the network: the work-space sizes of one call, the rows
// of the linearised conductance matrix and the sums of the arithmetic nodes,
// both from a walk of the node's full conductor sequence (neighbours with the
// letter "X" or "C" passed over).
#include <algorithm>

#include "diagnostics/guard.hpp"
#include "model/walkers.hpp"
#include "solvers/arith.hpp"
#include "solvers/node_arith.hpp"
#include "solvers/slmode_impl.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet::modal {

long long layout_doubles(long long m, long long n) { return 2 * m * m + 3 * m + std::max(m * m, 4 * m + n); }

long long reserved_doubles(long long n) { return std::max(3 * n * (n + 1) + 2, layout_doubles(n, n)); }

long long reserved_ints(long long n) { return 3 * n * (n + 1) + 2; }

namespace {

// Calls f(section, conductor word, neighbour) for every pair of NODE's
// sequence: sections 1 GL, 2 GR, 3 GF.
template <class F>
void for_each_pair(int node, const char* routine, F f) {
  const ModelStore& s = store();
  int isect = 1, iptr = 0, icond = 0, inode = 0;
  PassGuard guard(routine);
  for (;;) {
    guard.pass();
    SUNPAK(0, s.FLAGS(flag::kGF), s.FLAGS(flag::kGL), node, s.STATUS, s.CSEQ, s.CSP, isect, iptr, icond,
           inode);
    if (iptr == 0 || isect > 3) return;
    f(isect, icond, inode);
  }
}

// The absolute temperature of a neighbour: a thermal node from TEMP, a
// fluid node (numbered past the thermal nodes) from FTEMP.
double abs_temp(int j, int nnt, double tabs) {
  const ModelStore& s = store();
  return (j <= nnt ? s.TEMP(j) : s.FTEMP(j - nnt)) + tabs;
}

}  // namespace

// A conductor to another matrix node enters the row on both sides; one to
// any other node, and every GF conductor (so that G stays symmetric), puts
// its conductance on the diagonal and its share of the neighbour's
// temperature into b.
double S8RCLC(int node, Span1<const int> index, Span1<double> row) {
  const ModelStore& s = store();
  const int nnt = s.FLAGS(flag::kThermalNodes);
  const double tabs = cc::TABS(), stefan = cc::STEFAN();
  const double tai = s.TEMP(node) + tabs;
  double& diag = row(index(node));
  double b = solver::node_load(s, node);
  auto matrix_index = [&](int j) { return j <= nnt ? std::max(0, index(j)) : 0; };
  for_each_pair(node, "S8RCLC", [&](int sect, int c, int j) {
    double g = 0.0;
    if (sect == 1) {
      if (s.GLST(c) != 'A') return;
      g = s.GLIN(c);
    } else if (sect == 2) {
      if (s.GRST(c) != 'A') return;
      g = solver::radiative_linear(stefan, s.GRAD(c), tai, abs_temp(j, nnt, tabs));
    } else {
      if (c <= 0 || s.GFST(c) != 'A') return;
      diag += s.GFLO(c);
      b += s.GFLO(c) * abs_temp(j, nnt, tabs);
      return;
    }
    diag += g;
    if (const int k = matrix_index(j); k > 0) {
      row(k) -= g;
    } else {
      b += g * abs_temp(j, nnt, tabs);
    }
  });
  return b;
}

void S8GSUM(int node, double& g, double& h, double& r, double& s4, bool fluid_only) {
  const ModelStore& s = store();
  const int nnt = s.FLAGS(flag::kThermalNodes);
  const double tabs = cc::TABS();
  g = h = r = s4 = 0.0;
  for_each_pair(node, "S8GSUM", [&](int sect, int c, int j) {
    if (fluid_only && j <= nnt) return;
    if (sect == 1) {
      if (s.GLST(c) != 'A') return;
      g += s.GLIN(c);
      h += s.GLIN(c) * abs_temp(j, nnt, tabs);
    } else if (sect == 2) {
      if (s.GRST(c) != 'A') return;
      r += s.GRAD(c);
      s4 += s.GRAD(c) * solver::pow4(abs_temp(j, nnt, tabs));
    } else {
      if (c <= 0 || s.GFST(c) != 'A') return;
      g += s.GFLO(c);
      h += s.GFLO(c) * abs_temp(j, nnt, tabs);
    }
  });
  r = cc::STEFAN() * r;
  s4 = cc::STEFAN() * s4;
}

solver::NodeSums1 FluidCouplings::sums(int i) const {
  solver::NodeSums1 o{0.0, 0.0, 0.0, 0.0};
  S8GSUM(i, o.g, o.h, o.r, o.s, true);
  return o;
}

}  // namespace tnet::modal
