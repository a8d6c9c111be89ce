// Internals shared by the Gear solvers SLGEAR and SLGRDJ: the history of one
// call (time ring, difference ring, order, step-ratio products) as the step
// loop keeps it and the correctors read it, and the two correctors.
//
// Work space, from the solver's WORK top, in columns of N doubles (named in
// `col` below).
#pragma once

#include <limits>
#include <string_view>
#include <vector>

#include "solvers/frame.hpp"
#include "solvers/neighbours.hpp"
#include "solvers/network_change.hpp"
#include "solvers/tied_groups.hpp"
#include "store/control_constants.hpp"
#include "store/span1.hpp"

namespace tnet::solver::gear {

inline constexpr int kRing = 8;
inline constexpr int kMaxOrder = 6;

// Whether the coming step is at DTMIN (within rounding), where it cannot
// be taken again shorter; false while DTMIN is undefined.
inline bool step_at_dtmin() { return cc::DTIMEU() <= 1.0001 * cc::DTMIN(); }

// The work-space columns, 1-based.
namespace col {
// The correctors' bounds of the radiating nodes (Balance::bound), by node.
inline constexpr int kBound = 1;
// The difference ring: ring slot s (0-based) is column kRingFirst + s.
inline constexpr int kRingFirst = 2;
inline constexpr int kRingLast = kRingFirst + kRing - 1;
// The history term B.
inline constexpr int kHistory = 10;
// The residual, then the correction.
inline constexpr int kCorrection = 11;
// The node scales.
inline constexpr int kScale = 12;
// The correctors' space from here on: SLGEAR's dense Jacobian, SLGRDJ's
// diagonal.
inline constexpr int kCorrector = 13;
}  // namespace col

struct History {
  int n = 0;                     // thermal nodes
  long long top = 0;             // the solver's WORK top: column 1 starts there
  double times[kRing]{};         // accepted times; slots never filled hold 0
  int pos = 0;                   // slot of t_n
  int order = 1;                 // k
  double beta[kMaxOrder + 2]{};  // beta_0 .. beta_7 of the current step
  int stalls = 0;                // corrector calls in a row that stalled (Correction::stalled)

  // The slot j places before t_n.
  int slot(int j) const { return ((pos - j) % kRing + kRing) % kRing; }
  // t_(n-j).
  double t_back(int j) const { return times[slot(j)]; }
  // Column q (1-based, `col`) of the work space: N doubles.
  Span1<double> column(int q) const;
  // The difference phi_j (phi_0 the absolute temperatures at t_n).
  Span1<double> phi(int j) const { return column(slot(j) + col::kRingFirst); }
  // The weights of the differences in the history's value at time t:
  // beta_0 = 1, beta_j = beta_(j-1) (t - t_(n+1-j)) / (t_n - t_(n-j)) for
  // j = 1 .. last, into w[0 .. last]; the value is sum_j beta_j phi_j. The
  // prediction of a step (t = t_(n+1)), its inside probes and an output
  // interpolated from the history after its push all read it.
  void weights(double t, int last, double* w) const {
    const double tn = t_back(0);
    w[0] = 1.0;
    for (int j = 1; j <= last; ++j) w[j] = w[j - 1] * (t - t_back(j - 1)) / (tn - t_back(j));
  }
};

// A call of a Gear solver, its frame, start sequence and step loop: with the
// dense corrector (SLGEAR) or the diagonal one (SLGRDJ).
void run_gear(bool dense);

// What a corrector hands back besides TEMP, RELXCC, NRLXCC and LOOPCT.
struct Correction {
  double alpha = 0.0;      // sum over m = 1..k of 1 / (t_(n+1) - t_(n+1-m))
  bool converged = false;  // the last iteration met RELXCA
  bool compact = false;    // the corrections (col::kCorrection) are by diffusion node (i-th in place i)
  bool switched = false;   // a VARIABLES1 call switched the network: the attempt is to be discarded
  bool stalled = false;    // the iterations stalled (Progress): the step is to be taken again shorter
};

// A corrector call's progress, for the corrector that cannot settle: its
// iterates cycle across a kink of a law in VARIABLES1 (a capacitance that
// rises tenfold within a kelvin changes the step's equation more than the
// Jacobian, which does not see it, can follow) or drift away. The
// iterations contract only on a shorter step, so the call gives the step
// back (Correction::stalled) as soon as they cannot settle, or after NLOOP
// iterations, while the step can still shrink: above DTMIN, and
// given back fewer than kMostStalls times in a row (without DTMIN a step
// would shrink until its time term is no number). Otherwise it iterates on
// to NLOOP and ends the run there, with the corrector's FATAL ERROR.
class Progress {
 public:
  static constexpr int kMostStalls = 10;

  explicit Progress(const History& h) : h_(h) {}
  // After an iteration that did not meet RELXCA: at NLOOP iterations, true
  // when the step can still shrink, else the end of the run.
  bool at_limit(const Frame& frame, std::string_view routine) const;
  // After an iteration that did not meet RELXCA, with RELXCC its largest
  // correction: true when the step can still shrink and, from the
  // kFirstTest-th iteration on, it is no smaller than two iterations before
  // (a cycle or a divergence) or shrinks too slowly to meet RELXCA within
  // NLOOP iterations at the rate of those two. An iteration that moves a
  // massless island to its lumped balance (`island`) is no Newton step and
  // starts the count again.
  bool stalled(bool island);

 private:
  static constexpr int kFirstTest = 4;
  bool step_can_shrink() const;

  const History& h_;
  double last_ = std::numeric_limits<double>::infinity();
  double before_ = std::numeric_limits<double>::infinity();
};

// What a corrector asks after each VARIABLES1 call: whether it switched the
// network, as `watch` tells (nullptr: nothing is asked). With `from_first`
// the network of the attempt's first call (at the temperatures of TIMEO, a
// history's first step having no prediction) is the one compared with: a
// restarted history's first step, whose watch holds the network that
// switched at another step's temperatures.
struct StepWatch {
  SwitchWatch* watch = nullptr;
  bool from_first = false;

  bool switched() const {
    if (watch == nullptr) return false;
    if (from_first && cc::LOOPCT() == 1) {
      watch->start();
      return false;
    }
    return watch->switched();
  }
};

// SLGEAR's corrector: Newton iterations on all diffusion nodes at once with
// the dense Jacobian. Returns converged, or switched as soon as a VARIABLES1
// call switches the network (`watch`, above), or ends the run.
struct GearTies;
// A network with massless diffusion nodes has its groups formed (`ties`)
// at each iteration, for its massless islands (GearTies::islands).
Correction S5CORR(const Frame& frame, const History& h, GearTies& ties, const StepWatch& watch);

// SLGRDJ's tied groups: the nodes its corrector solves together, formed
// at each call of the corrector at the predicted temperatures by the rule of
// the sweeps (tied_groups.hpp), a node's anchor being the capacity term of
// its corrector row, alpha C, plus its conductances to the thermal nodes
// that are not diffusion nodes (a fluid neighbour is neither an anchor nor a
// tie: the neighbour table holds thermal nodes only). Every table is sized
// at the solver's opening.
struct GearTies {
  Neighbours net;
  FlagWords flag_words;  // the flag arrays, outside WORK
  TiedGroups groups;
  JointStep joint;
  NodeStop stop;
  std::vector<double> ta;    // the absolute temperatures the groups are formed at
  std::vector<char> failed;  // per group: 1 when its joint solve failed in this call
  // Per node: its change by the lumped island balance in this iteration, or
  // NaN where its row is solved (islands()).
  std::vector<double> island_change;

  // Sizes every table for the store's network.
  void size(int n);
  // Forms the groups at the current temperatures, with alpha the corrector's.
  void form(double alpha);
  // The massless islands (tied_groups.hpp) at the current temperatures,
  // with the groups formed: a tied group of massless diffusion nodes, or a
  // massless diffusion node of no group whose row's diagonal is 0 (the
  // rows of both singular). Each member's change is its move to the lumped
  // island balance (island_change: back to its absolute temperature at the
  // step's start, `start`, with nothing out at all, to 0 K with no heat in,
  // to the island's start with heat in); the correctors take it in place
  // of its singular row. alpha and B (`b`) are the corrector's. True when
  // an island was found.
  bool islands(double alpha, Span1<const double> b, Span1<const double> start);
};

// SLGRDJ's corrector: Newton steps node by node, the nodes of each tied
// group together; gives up (not converged) as soon as the largest
// correction grows; returns switched as S5CORR does.
Correction S6CORR(const Frame& frame, const History& h, GearTies& ties, const StepWatch& watch);

// Pieces both correctors share.

// The history term (S5JINT, S6JINT) at TIMEN: returns alpha and fills
// column col::kHistory with B, for the diffusion nodes only (0 elsewhere)
// or for all.
double history_term(const History& h, bool diffusion_only, std::string_view guard);

// One conductor of a node's row: its neighbour j (an internal number above
// N for a fluid neighbour), its value (G, or GR before STEFAN; 0 for a
// conductor that does not count), the neighbour's absolute temperature,
// and, for a thermal neighbour, the off-diagonal entry -dF_i/dT_j.
struct Coupling {
  int j;
  bool thermal, radiative;
  double value, ta, entry;
};
// Takes a node's conductors one at a time.
class OffDiagonals {
 public:
  virtual void add(const Coupling& c) = 0;

 protected:
  ~OffDiagonals() = default;
};

// Residual F and diagonal J of diffusion node i at the current temperatures.
// With `row`, each conductor is handed to it.
//
// With its neighbours held, the node's residual is F(Ta) = P - L Ta - R Ta^4:
// P the heat it would take in at 0 K, L = alpha C + sum G, R = STEFAN sum GR.
// For a radiating node (R > 0) with P > 0 and L >= 0, F falls and is concave
// for Ta > 0, so its root lies in (0, u] with u = min((P / R)^(1/4), P / L
// (L > 0)); from a start near 0 K, where the node's diagonal 4 STEFAN Ta^3
// sum GR vanishes, a Newton step throws it towards +-infinity (to the mirror
// root -Ta* of Ta^4 from below 0 K). `bound` is u, or -1 when the node has
// none (not radiating; L < 0, where the root lies above (P / R)^(1/4); or
// P <= 0: its root is at or below 0 K, as in an eclipse to a space node at
// 0 K). In the coupled Newton step the neighbours move as well, so u bounds
// the node's own balance only, not the joint solution.
// `held` is the node's part of P without its conductors (alpha C B + Q),
// `capacity` alpha C and `radiative` R.
struct Balance {
  double f, diagonal, bound;
  double held, capacity, radiative;
};
// The bound u of a balance P - L Ta - R Ta^4 (above), -1 when it has none.
double balance_bound(double at_zero, double linear, double radiative);
Balance node_balance(int i, double alpha, double b, OffDiagonals* row, std::string_view guard);

// Update of one iteration (S5CONV, S6CONV): TEMP of the diffusion nodes plus
// their corrections (by node, or compact), RELXCC and NRLXCC. A node with a
// bound (`bound`, by node: Balance::bound) whose correction would take it to
// or below 0 K (towards the mirror root) or past the runaway test below (the
// end of the run) takes its bound instead, from which Newton's steps fall to
// its root; the correction applied is written back to `delta`. Every other
// update stays Newton's own, so runs whose iterates keep within (0 K,
// 1.0E10] are not changed. Ends the run on a temperature that is not a
// number, then on one above 1.0E10 (a runaway that the step test, which sees
// only the last correction, would accept). True when RELXCC meets RELXCA
// (else the caller asks Progress).
bool update_and_test(const Frame& frame, Span1<double> delta, Span1<const double> bound, bool compact,
                     std::string_view routine);
// The update of the diffusion nodes one at a time, as update_and_test
// makes it: take() applies node i's correction d with its bound u (-1:
// none) and returns the correction applied; end() sets RELXCC to the
// largest and ends the run on a temperature that is not a number, then on
// one above 1.0E10, the first of each noted.
class Update {
 public:
  double take(int i, double d, double u);
  void end(const Frame& frame) const;

 private:
  double tabs_ = cc::TABS();
  double largest_ = 0.0;
  int not_a_number_ = 0, too_hot_ = 0;
};

}  // namespace tnet::solver::gear
