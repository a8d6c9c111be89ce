// SENGBL, SEBDIF, SEBBND: the energy balance of the steady state, the
// imbalance between the heat entering and leaving the set of diffusion nodes.
//
// Heat flowing from a boundary node into the network, heat that a one-way
// conductor carries into a diffusion node and the loads of the diffusion
// nodes count as input (I and Q); heat flowing into a boundary node and
// negative one-way flows as output (O). Couplings between two diffusion nodes
// cancel in a steady state and are not counted. Fluid neighbours (numbered
// above the thermal node count) are passed over, as the assembly passes over
// them, so that the balance measures the network that is solved.
#include <cmath>

#include "diagnostics/guard.hpp"
#include "diagnostics/undefined.hpp"
#include "model/walkers.hpp"
#include "solvers/arith.hpp"
#include "solvers/node_arith.hpp"
#include "solvers/steady_impl.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

constexpr int kGL = static_cast<int>(Section::GL), kGR = static_cast<int>(Section::GR),
              kGF = static_cast<int>(Section::GF);

// Adds a flow f to the input when it is positive, else to the output.
inline void add_flow(double f, double& HIN, double& HOUT) {
  if (f > 0.0) {
    HIN = HIN + f;
  } else {
    HOUT = HOUT - f;
  }
}

// Starts or continues node n's walk over its sequence, passing over
// neighbours of status "X" or "C". False at the end of the sequence.
inline bool next_pair(int n, int& kind, int& cursor, int& cond, int& nb) {
  ModelStore& s = store();
  SUNPAK(0, s.FLAGS(flag::kCseqLength), s.FLAGS(flag::kThermalNodes), n, s.STATUS, s.CSEQ, s.CSP, kind,
         cursor, cond, nb);
  return cursor != 0;
}

}  // namespace

void SEBDIF(int NODE, double& HIN, double& HOUT, double& HQ) {
  const ModelStore& s = store();
  const int nnt = s.FLAGS(flag::kThermalNodes);
  HQ = HQ + solver::node_load(s, NODE);
  int kind = 0, cursor = 0, cond = 0, nb = 0;
  PassGuard guard("SEBDIF");
  for (;;) {
    guard.pass();
    if (!next_pair(NODE, kind, cursor, cond, nb)) break;
    if (kind != kGF || cond <= 0 || nb > nnt || s.GFST(cond) != 'A') continue;
    add_flow(s.GFLO(cond) * (s.TEMP(nb) - s.TEMP(NODE)), HIN, HOUT);
  }
}

void SEBBND(int NODE, double& HIN, double& HOUT) {
  const ModelStore& s = store();
  const int nnt = s.FLAGS(flag::kThermalNodes);
  const double tabs = cc::TABS();
  const double tb = s.TEMP(NODE) + tabs;
  int kind = 0, cursor = 0, cond = 0, nb = 0;
  PassGuard guard("SEBBND");
  for (;;) {
    guard.pass();
    // The walk ends at the first GF pair: a boundary node's one-way
    // conductors add nothing.
    if (!next_pair(NODE, kind, cursor, cond, nb) || kind == kGF) break;
    if (nb > nnt) continue;
    const double tw = s.TEMP(nb) + tabs;
    double f = 0.0;
    if (kind == kGL && s.GLST(cond) == 'A') {
      f = s.GLIN(cond) * (tb - tw);
    } else if (kind == kGR && s.GRST(cond) == 'A') {
      f = s.GRAD(cond) * cc::STEFAN() * (solver::pow4(tb) - solver::pow4(tw));
    }
    add_flow(f, HIN, HOUT);
  }
}

void SENGBL() {
  const ModelStore& s = store();
  const int n = s.FLAGS(flag::kThermalNodes);
  double hin = 0.0, hout = 0.0, hq = 0.0;
  PassGuard guard("SENGBL");
  for (int i = 1; i <= n; ++i) {
    guard.pass();
    if (s.STATUS(i) == 'D') {
      SEBDIF(i, hin, hout, hq);
    } else if (s.STATUS(i) == 'B') {
      SEBBND(i, hin, hout);
    }
  }
  cc::ENBALA() = std::fabs(hin - hout + hq);
  double ref = hin + hq;
  if (hout > ref || std::isnan(ref)) ref = hout;
  cc::ENBALR() = SMINRL(ref) ? 0.0 : cc::ENBALA() / ref;
}

}  // namespace tnet
