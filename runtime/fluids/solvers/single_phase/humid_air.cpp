// FTAIRW, HUMRSP, HUMFSP and SFMCON: whether there is humid air, the
// conversions between relative humidity, humidity ratio and vapour mass
// fraction, and the condensation and vapour sinks in the mass sources; the
// humid-air start of a time loop's run.
#include <cmath>
#include <vector>

#include "diagnostics/guard.hpp"
#include "diagnostics/undefined.hpp"
#include "fluids/properties/properties.hpp"
#include "fluids/solvers/common/conventions.hpp"
#include "fluids/solvers/single_phase/humid_air_impl.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/run_state.hpp"

namespace tnet {

namespace {

constexpr double kMolarRatio = 0.6221;  // water / dry air

bool humid(const Block<Name24>& FTYPE, int i) { return FTYPE(i) == "AIRW"; }

}  // namespace

bool FTAIRW(const Block<Name24>& FTYPE, int NFN) {
  PassGuard guard("FTAIRW");
  for (int i = 1; i <= NFN; ++i) {
    guard.pass();
    if (humid(FTYPE, i)) return true;
  }
  return false;
}

void HUMRSP(const Block<double>& FPRESS, const Block<Name24>& FTYPE, int NFN, int NND, double PABS, int MODE,
            const Block<double>& FTEMP, Block<double>& FPHI, Block<double>& FSPHUM) {
  const int water = FTYPEI("WATER");
  PassGuard guard("HUMRSP", fluid::kLongGuard);
  for (int i = 1; i <= NFN; ++i) {
    guard.pass();
    if (!humid(FTYPE, i)) continue;
    const double psat = XPRESS(FTEMP(i), water, NND + i) + PABS;
    const double p = FPRESS(i) + PABS;
    if (MODE != 0) {
      const double pv = FPHI(i) * psat;
      FSPHUM(i) = kMolarRatio * pv / (p - pv);
    } else {
      FPHI(i) = FSPHUM(i) * p / (psat * (FSPHUM(i) + kMolarRatio));
    }
  }
}

void HUMFSP(int N, int MODE, Span1<double> X, Span1<double> W) {
  for (int i = 1; i <= N; ++i) {
    if (MODE == 0) {
      X(i) = W(i) / (W(i) + 1.0);
    } else if (!(X(i) > 0.0)) {
      W(i) = 0.0;
    } else if (SMINRL(1.0 - X(i)) || X(i) > 1.0) {
      W(i) = 1.0e15;  // all vapour: no division by zero, no negative ratio
    } else {
      W(i) = X(i) / (1.0 - X(i));
    }
  }
}

void SFMCON(const Block<Name24>& FTYPE, Span1<const double> WFN, int NFN, int MODE,
            const Block<double>& FSPHUM, const Block<double>& FWVSNK, Block<double>& FMSOR,
            Block<double>& FQUAL) {
  // (a - d) + d is not always a in floating point: mode 3 puts back the
  // value mode 2 found wherever nothing has changed FMSOR in between, so
  // that the sources do not drift from step to step; a source the model
  // set meanwhile gets the amount added back.
  RunState& run = run_state();
  std::vector<double>& before = run.source_before;
  std::vector<double>& after = run.source_after;
  if (MODE == 2 && before.size() < static_cast<std::size_t>(NFN)) {
    before.resize(static_cast<std::size_t>(NFN));
    after.resize(static_cast<std::size_t>(NFN));
  }
  const bool restore = MODE != 1 && MODE != 2 && run.sources_taken;
  PassGuard guard("SFMCON");
  for (int i = 1; i <= NFN; ++i) {
    guard.pass();
    if (!humid(FTYPE, i)) continue;
    const auto k = static_cast<std::size_t>(i - 1);
    if (MODE == 1) {
      FQUAL(i) = FSPHUM(i);
    } else if (MODE == 2) {
      FQUAL(i) = FSPHUM(i);
      before[k] = FMSOR(i);
      FMSOR(i) = FMSOR(i) - WFN(i) - FWVSNK(i);
      after[k] = FMSOR(i);
    } else if (restore && k < after.size() && FMSOR(i) == after[k]) {
      FMSOR(i) = before[k];
    } else {
      FMSOR(i) = FMSOR(i) + WFN(i) + FWVSNK(i);
    }
  }
  if (MODE == 2) run.sources_taken = true;
  if (restore) run.sources_taken = false;
}

namespace fluid {

void start_humid_air(Span1<double> WFN, Span1<double> WND) {
  ModelStore& s = store();
  const int nnd = s.FLAGS(flag::kThermalNodes), nfn = s.FLAGS(flag::kFluidNodes);
  run_state().hmdipt_warned = false;
  HUMRSP(s.FPRESS, s.FTYPE, nfn, nnd, cc::PABS(), 1, s.FTEMP, s.FPHI, s.FSPHUM);
  SFMCON(s.FTYPE, WFN, nfn, 1, s.FSPHUM, s.FWVSNK, s.FMSOR, s.FQUAL);
  if (nnd != 0)
    CNDNSE(1.0, s.FTYPE, s.GLIN, s.FLAGS(flag::kGL), nfn, nnd, cc::PABS(), s.FSPHUM, s.TEMP, WFN, WND,
           s.FLAGS(flag::kFcseqLength), s.FPRESS, s.FCSEQ, s.FCSP, s.STATUS, s.FTEMP);
}

void humidity_to_quality() {
  ModelStore& s = store();
  const int nfn = s.FLAGS(flag::kFluidNodes);
  for (int i = 1; i <= nfn; ++i)
    if (humid(s.FTYPE, i)) s.FQUAL(i) = s.FSPHUM(i);
}

}  // namespace fluid
}  // namespace tnet
