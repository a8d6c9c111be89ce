// GHIINI, SGNODM, SGTDEL and the per-call bookkeeping of the transport time
// lag.
#include <cmath>

#include "diagnostics/guard.hpp"
#include "diagnostics/undefined.hpp"
#include "fluids/solvers/common/conventions.hpp"
#include "fluids/solvers/common/sums.hpp"
#include "fluids/solvers/single_phase/time_lag_impl.hpp"
#include "model/walkers.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"

namespace tnet {

namespace fluid {

namespace {

// Element (row, slot) of a history of `rows` rows stored column after column.
double& history_at(Span1<double> hist, int rows, int row, int slot) {
  // A history is stored slot after slot, each slot a column of `rows` values, 1-based: with rows
  // 4, row 2 of slot 3 is element 2 * 4 + 2 = 10.
  return hist(static_cast<long long>(slot - 1) * rows + row);
}
double history_at(Span1<const double> hist, int rows, int row, int slot) {
  return hist(static_cast<long long>(slot - 1) * rows + row);
}

}  // namespace

double& TimeLag::at(int row, int slot) const { return history_at(history, rows(), row, slot); }

// One row per fluid node plus a last row that holds the clock time at which each slot was written.
int TimeLag::rows() const { return store().FLAGS(flag::kFluidNodes) + 1; }

void TimeLag::record_sources() {
  const ModelStore& s = store();
  source_start.resize(static_cast<std::size_t>(s.FLAGS(flag::kFluidNodes)));  // sized once per run
  for (std::size_t i = 0; i < source_start.size(); ++i) source_start[i] = s.FRSOR(static_cast<int>(i) + 1);
}

// The stored start is replaced on each call, so one move of FRSOR is reported once. A node beyond
// the recorded sources, including any call before record_sources, reports no move.
bool TimeLag::source_moved(int i) {
  const std::size_t at = static_cast<std::size_t>(i - 1);
  if (at >= source_start.size()) return false;
  const double now = store().FRSOR(i);
  const bool moved = differs(now, source_start[at]);
  source_start[at] = now;
  return moved;
}

// The history must be at least rows × nhist long before it is used.
bool TimeLag::active() const {
  return time_lag_on() && nhist >= 1 && history.size() >= static_cast<long long>(rows()) * nhist;
}

bool time_lag_on() { return cc::TIMELA() == "YES"; }

// A clock at zero marks a new run: the counter restarts and, when the lag is active, GHIINI fills
// the history once before the clock advances. The returned slot cycles 1..nhist; with nhist 3,
// successive calls give 1, 2, 3, 1.
int advance_time_lag(TimeLag& lag, std::span<const double> T0, std::span<const double> F0, double DT) {
  const bool new_run = SMINDL(lag.clock);
  if (new_run) lag.counte = 0;
  lag.counte += 1;
  if (new_run && lag.active()) {
    int node = 0;
    double g = 0.0, gt = 0.0;
    GHIINI(node, T0, F0, cc::STEFAN(), cc::TABS(), g, gt, lag.nhist, lag.history);
  }
  lag.clock += DT;
  if (lag.counte > lag.nhist) lag.counte = 1;
  return lag.counte;
}

double node_throughput(int i) {
  const ModelStore& s = store();
  double w = 0.0;
  SGNODM(s.FLST, s.FMSOR, s.FLSTT, s.FMFLO, cc::MINFLO(), s.FLAGS(flag::kLinks), w,
         s.FLAGS(flag::kFcseqLength), s.FCSEQ, s.FCSP, s.FLAGS(flag::kFluidNodes),
         s.FLAGS(flag::kThermalNodes), i, s.STATUS);
  return w;
}

// The time goes into the last row of slot s and the inlet value into node i's row of the same
// slot.
void record_inlet(const TimeLag& lag, int s, double time, int i, double inlet) {
  lag.at(lag.rows(), s) = time;
  lag.at(i, s) = inlet;
}

}  // namespace fluid

// The time row is zeroed, then every slot of each fluid node gets one inlet value: GT / G, or TF +
// TABS when G is negligible. NODE is left at 1.
void GHIINI(int& NODE, std::span<const double> T, std::span<const double> TF, double STEFAN, double TABS,
            double& G, double& GT, int NHIST, Span1<double> HIST) {
  const int nfn = store().FLAGS(flag::kFluidNodes);
  const int rows = nfn + 1;
  PassGuard slots("GHIINI");
  for (int j = 1; j <= NHIST; ++j) {
    slots.pass();
    fluid::history_at(HIST, rows, rows, j) = 0.0;
  }
  PassGuard nodes("GHIINI");
  for (NODE = 1; NODE <= nfn; ++NODE) {
    nodes.pass();
    FSFGSM(NODE, T, TF, STEFAN, TABS, G, GT);
    const double inlet = SMINDL(G) ? TF[static_cast<std::size_t>(NODE - 1)] + TABS : GT / G;
    for (int j = 1; j <= NHIST; ++j) fluid::history_at(HIST, rows, NODE, j) = inlet;
  }
  NODE = 1;
}

void SGNODM(const Block<char>& FLST, const Block<double>& FMSOR, const Block<char>& /*FLSTT*/,
            const Block<double>& FMFLO, double /*MINFLO*/, int /*NFC*/, double& W, int LFCSEQ,
            const Block<int>& FCSEQ, const Block<int>& FCSP, int NFN, int NND, int I,
            const Block<char>& STATUS) {
  W = 0.0;
  int isect = 0, iptr = 0, icond = 0, inode = 0;
  PassGuard guard("SGNODM", fluid::kLongGuard);
  for (;;) {
    guard.pass();
    SFUNPK(0, LFCSEQ, NFN, NND, I, STATUS, FCSEQ, FCSP, isect, iptr, icond, inode);
    if (isect != 1) break;
    // Each active link that SFUNPK yields while isect is 1 adds half its absolute flow, and the
    // node's source adds half of its own. Flows 2 and −4 with source 1 give 1 + 2 + 0.5 = 3.5.
    if (fluid::link_active(FLST(icond))) W += 0.5 * std::abs(FMFLO(icond));
  }
  W += 0.5 * std::abs(FMSOR(I));
}

void SGTDEL(int S, int NHIST, double T, int NFN, int I, double TAU, int& K, double& TD,
            Span1<const double> HIST) {
  const int rows = NFN + 1;
  auto value = [&](int slot) { return fluid::history_at(HIST, rows, I, slot); };
  auto time = [&](int slot) { return fluid::history_at(HIST, rows, rows, slot); };
  auto before = [&](int slot) { return slot == 1 ? NHIST : slot - 1; };
  K = 0;
  TD = 0.0;
  // The search runs backward from slot b, which is S, or NHIST when S is 0.
  const int b = S == 0 ? NHIST : S;
  int p = before(b);
  const double target = T - TAU;
  // A delay reaching back before time zero takes the value at slot b.
  if (target < 0.0) {
    TD = value(b);
    return;
  }
  PassGuard guard("SGTDEL");
  for (int n = 1; n <= NHIST; ++n) {
    guard.pass();
    // The first older slot p whose time is before T − TAU is interpolated toward its successor q.
    // With times 1.0 and 2.0, values 10 and 20, T 3.5 and TAU 2, TD = 10 + 10 × 0.5 / 1 = 15.
    if (time(p) < target) {
      const int q = p == NHIST ? 1 : p + 1;
      const double span = time(q) - time(p);
      // Two slots written at the same clock time (the first step of a run
      // after the history was filled) leave nothing to interpolate: the
      // newer entry stands.
      TD = span == 0.0 ? value(q) : value(p) + (value(q) - value(p)) * (T - time(p) - TAU) / span;
      return;
    }
    p = before(p);
  }
  // When no slot is old enough, K = NHIST flags it and TD falls back to the value at slot b.
  K = NHIST;
  TD = value(b);
}

}  // namespace tnet
