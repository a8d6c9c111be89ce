// Transport time lag of the single-phase solvers (TIMELA "YES"): every
// capacitive fluid node is a stretch of pipe in which heat travels with the
// fluid, so the temperature that flows in reaches the node's balance only
// after its residence time m / W. Each fluid node keeps a circular history of
// its inlet temperature GT / G (absolute), and the schemes look the delayed
// value up by linear interpolation in time.
//
// The history is (NFN + 1) x NHIST doubles, column after column: column j is
// slot j; row i (1..NFN) the inlet temperature of fluid node i, row NFN + 1
// the slot's time on the time-lag clock.
#pragma once

#include <span>
#include <vector>

#include "store/block.hpp"
#include "store/span1.hpp"

namespace tnet {

namespace fluid {

// The per-run state of the lag. The time loop owns it, sets `clock` to 0
// before its first step and hands it to the fluid schemes (SFSTAB, FSFDIF),
// which advance it by DTIMEU at every step attempt, a rejected step that is
// tried again included. A call at clock 0 starts a new run: the newest slot
// `counte` goes back to 0 and, with TIMELA "YES", the history is rebuilt
// from the step-start temperatures. One slot counter serves SFSTAB and
// FSFDIF alike: a solver's run calls only one of them.
struct TimeLag {
  double clock = 0.0;
  int counte = 0;         // slot of the newest history entry
  int nhist = 1;          // lag slots: 100 with TIMELA "YES", else 1
  Span1<double> history;  // (NFN + 1) x nhist; may be empty without the lag
  // FRSOR of each fluid node when SFSTAB (FLTMTS) or FSFDIF (FLTNTF)
  // formed its start flow, sized at the first (sub-)step: a source
  // temperature that model code changes later in the step forms that start
  // flow again.
  std::vector<double> source_start;

  // Every fluid node's FRSOR recorded in source_start as its start flow's.
  void record_sources();
  // Whether fluid node i's FRSOR differs, bit for bit, from the one
  // recorded; records it. False where nothing is recorded.
  bool source_moved(int i);

  // Element (row, slot) of the history, both 1-based.
  [[nodiscard]] double& at(int row, int slot) const;
  // Rows of the history: NFN + 1.
  [[nodiscard]] int rows() const;
  // TIMELA is "YES" and the history has room for every slot: the schemes
  // read and write it only then.
  [[nodiscard]] bool active() const;
};

// Lag slots: the number of past inlet temperatures each fluid node keeps.
inline constexpr int kLagSlots = 100;
[[nodiscard]] bool time_lag_on();  // TIMELA is "YES"

// The bookkeeping that SFSTAB and FSFDIF do at every call before any node is
// treated (new run at clock 0: counte := 0 and, with the lag, GHIINI from T0
// and F0; counte += 1; clock += DT; counte wraps to 1 past nhist). Returns
// the slot s (the new counte).
int advance_time_lag(TimeLag& lag, std::span<const double> T0, std::span<const double> F0, double DT);

// SGNODM over the store's blocks: the throughput W (kg/s) of fluid node i.
[[nodiscard]] double node_throughput(int i);

// The slot after s, 1 after the last.
[[nodiscard]] inline int next_slot(const TimeLag& lag, int s) { return s >= lag.nhist ? 1 : s + 1; }

// Writes one history entry: slot s gets the time and node i's inlet
// temperature.
void record_inlet(const TimeLag& lag, int s, double time, int i, double inlet);

}  // namespace fluid

// Fills the whole history: every slot's time := 0 and every slot of row i :=
// GT / G of fluid node i from FSFGSM with T and TF (the node's own absolute
// temperature TF(i) + TABS when |G| < 1E-37). NODE is the loop index and is
// 1 on return; G and GT hold the sums of the last node. Guard:
// ERROR("GHIINI").
void GHIINI(int& NODE, std::span<const double> T, std::span<const double> TF, double STEFAN, double TABS,
            double& G, double& GT, int NHIST, Span1<double> HIST);

// Throughput W (kg/s) of fluid node I: half the magnitude of the flow of each
// of its links whose FLST is "A", plus half the magnitude of its mass source.
// MINFLO is not used. Guard: ERROR("SGNODM").
void SGNODM(const Block<char>& FLST, const Block<double>& FMSOR, const Block<char>& FLSTT,
            const Block<double>& FMFLO, double MINFLO, int NFC, double& W, int LFCSEQ,
            const Block<int>& FCSEQ, const Block<int>& FCSP, int NFN, int NND, int I,
            const Block<char>& STATUS);

// Delayed inlet temperature TD of fluid node I at the target time T - TAU,
// looked up from slot S backwards (S = 0 counts as NHIST). A target before 0
// takes the newest entry (slot S); otherwise the first slot older than the
// target is the base of a linear interpolation with the next slot (K = 0).
// When no slot within NHIST is old enough: K = NHIST and TD = the entry of
// slot S. Equal times in the two slots take the newer entry.
// Guard: ERROR("SGTDEL").
void SGTDEL(int S, int NHIST, double T, int NFN, int I, double TAU, int& K, double& TD,
            Span1<const double> HIST);

}  // namespace tnet
