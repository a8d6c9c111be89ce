// What every fluid-loop solver relies on: the fluid node statuses and link
// letters, the part of the solution a VARIABLES1 call serves (STSOLT,
// SOLTYP), the submodel of a fluid node (SMODND), the borrowing of work
// space (FluidWork, with its "Insufficient work space" text), undefined step
// bounds, the loop limits of 0 and the solver identity (conventions.cpp).
//
// The folder holds what the two-phase (../two_phase/) and the single-phase
// (../single_phase/) solvers share; each header is one service:
//   initial_states.hpp, fgeind.cpp  FGEIND, STCHEK: the initial state of a
//                                   fluid node (FINITS calls FGEIND);
//   sums.hpp, sums.cpp              FSTGSM, SFGSUM, FSFGSM, SRGSUM, SGMCAL:
//                                   node conductance and energy sums;
//   envelope.hpp, envelope.cpp      FHSFCT, FHSSUB, FHSKS1, FHSKSV: the
//                                   envelope (skyline) matrix solution;
//   link_services.hpp               FLFRLS (flfrls.cpp), MFCHK, MFCONS
//                                   (mass_flow_checks.cpp), CVOLSP, CVOLST
//                                   (volumes.cpp);
//   tied_passes.hpp, tied_passes.cpp  TiedPasses: the tied groups, κ,
//                                   joint steps and stop test of the
//                                   thermal passes, the watch on a network
//                                   that model code changes and the balance
//                                   of the massless nodes after a change;
//   fluid_walk.hpp                  the walk over a fluid node's mass flow
//                                   links and the flow feeding a "Q" node.
//
// Numbering: fluid node i (1..NFN) is i in every fluid block and NND + i as
// a node number (property calls, messages, thermal conductor sequences).
// Link k (1..NFC) joins FNPAIR(1, k) to FNPAIR(2, k); a positive FMFLO runs
// from the first to the second.
#pragma once

#include <bit>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "diagnostics/undefined.hpp"
#include "store/work.hpp"

namespace tnet {

// SOLTYP := ZTYPE, cut to 7 characters or padded with blanks. Called
// immediately before every VARIABLES1 call of a fluid solver: blank (the
// step or iteration as a whole), "THERMAL", "FLUID" or "HUMID".
void STSOLT(std::string_view ZTYPE);

// The submodel that owns fluid node I (CMODND(I)).
int SMODND(int I);

namespace fluid {

// The SOLTYP values.
inline constexpr std::string_view kWhole = "";
inline constexpr std::string_view kThermal = "THERMAL";
inline constexpr std::string_view kFluid = "FLUID";
inline constexpr std::string_view kHumid = "HUMID";

// Fluid node statuses (FLSTT). "F" is the ordinary node; "U", "I", "O" and
// "V" behave as "F" everywhere.
//   "J": pressure held (identity row), energy solved.
//   "K": pressure solved, energy held.
//   "R": both held.
//   "H": no thermal storage term (two-phase: only the compliance storage
//        remains in the pressure equation).
//   "Q": momentum carrier; "S": its partner.
[[nodiscard]] constexpr bool holds_pressure(char status) { return status == 'J' || status == 'R'; }
[[nodiscard]] constexpr bool holds_energy(char status) { return status == 'K' || status == 'R'; }
// A node whose energy is solved with its thermal storage term: neither held
// nor "H".
[[nodiscard]] constexpr bool stores_energy(char status) { return !holds_energy(status) && status != 'H'; }

// Whether a value model code holds differs from the one recorded, bit for
// bit: a value stored again unchanged is no change, and a not-a-number that
// stays one is none either.
[[nodiscard]] inline bool differs(double now, double recorded) {
  return std::bit_cast<std::uint64_t>(now) != std::bit_cast<std::uint64_t>(recorded);
}

// Link letters (FLST): "A" active, "I" inactive. Most routines count a link
// only when it is "A"; the single-phase mass-flow update counts every link
// that is not "I", the inflow of the "Q"-node rule also "P".
[[nodiscard]] constexpr bool link_active(char letter) { return letter == 'A'; }

// Link coefficient states: ordinary, near-zero pressure difference, closed.
// (The two-phase code marks a low-flow link 1 as well.)
inline constexpr int kLinkOrdinary = 1;
inline constexpr int kLinkLowFlow = -1;
inline constexpr int kLinkClosed = 0;

// Link kinds (CMTYPE, two-phase solver only).
inline constexpr int kMomentumLink = 1;
inline constexpr int kEvaporativeLink = 2;
inline constexpr std::string_view kUnknownLinkKind =
    "Unrecognised mass flow link type@Allowed types: momentum, evaporative.";

// Walk guards: a walk of a conductor sequence past this many entries calls
// ERROR with the routine's name (some routines name a larger guard).
inline constexpr long long kWalkGuard = 999'999;
inline constexpr long long kLongGuard = 2'000'000'000;

// Fluid node i as a node number (NND + i), and the fluid index of its FTYPE.
[[nodiscard]] int node_number(int i);
[[nodiscard]] int fluid_index(int i);

// The upstream end of link k: the first node when its flow is >= 0, the
// second when it is < 0 (the single-phase low-flow rule differs: its own
// code says so).
[[nodiscard]] int upstream_node(int k);
// True when link k's flow enters fluid node i: i is its second node and the
// flow is > 0, or its first node and the flow is < 0.
[[nodiscard]] bool flows_into(int k, int i);

// Solver identity: MODULE := name and, unless SOLVER begins "CY" (set by
// the cyclic driver), SOLVER := kind ("TRFL1P" single-phase, "TRFL2P"
// two-phase). end_solver blanks SOLVER unless it begins "CY".
inline constexpr std::string_view kSinglePhaseKind = "TRFL1P";
inline constexpr std::string_view kTwoPhaseKind = "TRFL2P";
void start_solver(std::string_view name, std::string_view kind);
void end_solver();

// Step bounds. An undefined DTMIN or DTMAX sets no bound: each bound is
// tested for being undefined before it is applied, never left to a
// comparison that happens to be false for a not-a-number.
[[nodiscard]] double at_least(double step, double dtmin);
[[nodiscard]] double at_most(double step, double dtmax);
// The shortest step a solver that halves its steps goes down to: DTMIN
// where it is defined and positive, else 1E-6 x (TIMEND - TIMEO) at the
// call's start, so that halving ends without DTMIN too.
[[nodiscard]] double step_floor();
// What a FATAL ERROR at the shortest step adds when DTMIN is undefined: the
// step could not be halved below `floor`, 1E-6 x (TIMEND - TIMEO), which a
// DTMIN would replace. Empty when DTMIN is defined.
[[nodiscard]] std::string floor_note(double floor);

// The rounding floor of absolute temperatures: an absolute temperature
// within it of 0 K counts as 0 K. TEMP near -TABS is a few units in the
// last place of TABS off (5.7E-14 K for 273.15), and nothing physical is
// decided within 1E-9 K of 0 K.
inline constexpr double kZeroKelvinFloor = 1.0e-9;

// After a step is accepted, with its thermal temperatures in TEMP: the
// first diffusion node (status "D") in node order whose TEMP + TABS is below
// -kZeroKelvinFloor ends the run with the FATAL ERROR `number` of `solver`,
// "<solver>: Temperature below absolute zero" and the node. A fluid loop
// needs absolute temperatures for its properties, so a wall below 0 K is
// never an answer, whether it radiates or not.
// `note` (floor_note) follows the text.
void check_absolute_zero(std::string_view solver, int number, std::string_view note = {});

// Whether a thermal node has status "D": one the damped thermal passes
// solve (DAMPT is then read).
[[nodiscard]] bool has_diffusion_node();

// NLOOPH and NLOOPT holding 0 (not undefined) become NLOOP. Every fluid
// solver calls this at its start.
void default_loop_limits();

// The work space of one fluid solver or inner routine. It saves both tops
// (RWTOP, IWTOP) and gives them back when it goes out of scope, on every
// return, a FATAL path included:
//
//   fluid::FluidWork work("FLTMTS");
//   work.take_event_list();                       // SGTEVT at IWTOP
//   const long long ineed = work.int_top() + 5 * nfn + nfc;
//   if (!work.check(ineed, 9)) return;            // FATAL: does not return
//   const int iseg = work.take_int(5 * nfn + nfc);
//   ...
class FluidWork {
 public:
  explicit FluidWork(std::string_view solver);
  FluidWork(const FluidWork&) = delete;
  FluidWork& operator=(const FluidWork&) = delete;

  const std::string& solver() const { return solver_; }
  // The current tops (next free elements) and the real top found at entry.
  [[nodiscard]] int real_top() const;
  [[nodiscard]] int int_top() const;
  [[nodiscard]] int entry_real_top() const { return mark_.saved_real_top(); }

  // The event list (numbers of the kind-5 and kind-6 arrays) collected by
  // SGTEVT into WORKI at IWTOP, room DYSTOR - IWTOP; IWTOP moves past it.
  void take_event_list();
  [[nodiscard]] std::span<const int> events() const { return events_; }
  [[nodiscard]] int event_count() const { return static_cast<int>(events_.size()); }

  // Compares a top that the solver's segments would reach with DYSTOR: when
  // DYSTOR is below `need`, reports need - DYSTOR as the FATAL ERROR
  // `number` (which ends the run) and returns false. The two-phase solver's
  // real-storage check words its advice as two sentences (fgenfi_real).
  bool check(long long need, int number, bool fgenfi_real = false) const;

  // Takes n words; returns the first (1-based index into WORKI / WORK).
  int take_int(long long n) { return mark_.take_int(static_cast<int>(n)); }
  int take_real(long long n) { return mark_.take_real(static_cast<int>(n)); }

 private:
  std::string solver_;
  WorkMark mark_;
  std::span<const int> events_;
};

}  // namespace fluid
}  // namespace tnet
