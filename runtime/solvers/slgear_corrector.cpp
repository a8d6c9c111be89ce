// The Gear correctors' shared pieces (history term S5JINT/S6JINT, residual
// and Jacobian of one node S5JCLC/S5JROW, update and convergence test
// S5CONV/S6CONV) and SLGEAR's corrector S5CORR (its S5FACT and S5MATS are
// crout_factor and crout_solve of numeric/dense_lu.cpp):
// Newton iterations on all diffusion nodes together, with the dense Jacobian
// rebuilt and factorised at every iteration so that loads and conductances
// that VARIABLES1 changes follow the iterate; iterations that cannot settle
// give the step back to be taken again shorter (Progress).
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "diagnostics/guard.hpp"
#include "diagnostics/messages.hpp"
#include "model/walkers.hpp"
#include "model_program.hpp"
#include "solvers/arith.hpp"
#include "solvers/node_arith.hpp"
#include "solvers/node_fatal.hpp"
#include "solvers/numeric/dense_lu.hpp"
#include "solvers/slgear_impl.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet::solver::gear {

// For j = k down to 1: A_j = A_(j+1) + 1 / (t_(n+1) - t_(n+1-j)), and B gains
// beta_(j-1) A_j phi_(j-1); alpha = A_1 and B = B / alpha.
double history_term(const History& h, bool diffusion_only, std::string_view guard_name) {
  const ModelStore& s = store();
  const Span1<double> b = h.column(col::kHistory);
  const double tn1 = cc::TIMEN();
  auto counted = [&](int i) { return !diffusion_only || s.STATUS(i) == 'D'; };
  for (double& v : b.span()) v = 0.0;
  double a = 0.0;
  for (int j = h.order; j >= 1; --j) {
    a += 1.0 / (tn1 - h.t_back(j - 1));
    const double w = h.beta[j - 1] * a;
    const Span1<const double> phi = h.phi(j - 1);
    PassGuard guard(guard_name);
    for (int i = 1; i <= h.n; ++i) {
      guard.pass();
      if (counted(i)) b(i) += w * phi(i);
    }
  }
  PassGuard guard(guard_name);
  for (int i = 1; i <= h.n; ++i) {
    guard.pass();
    if (counted(i)) b(i) = b(i) / a;
  }
  return a;
}

// F_i = alpha C_i (B_i - Ta_i) + Q_i + sum G (Ta_j - Ta_i) + STEFAN sum GR (Ta_j^4 -
// Ta_i^4) and J_ii = alpha C_i + sum G + 4 STEFAN Ta_i^3 sum GR, over the
// node's conductors as SUNPAK hands them out (GL, GR, GF; neighbours with the
// letter "X" or "C" passed over). A GL or GF conductor whose letter is not
// "A", and a GF entry of the upstream end (conductor word below 1), count
// with the value 0; a GR conductor only with the letter "A". A fluid
// neighbour's temperature is its FTEMP.
Balance node_balance(int i, double alpha, double b, OffDiagonals* row, std::string_view guard_name) {
  const ModelStore& s = store();
  const int n = s.FLAGS(flag::kThermalNodes);
  const double stefan = cc::STEFAN(), tabs = cc::TABS();
  const double tai = s.TEMP(i) + tabs;
  const double tai4 = pow4(tai);
  double sum_g = 0.0, flow_g = 0.0, sum_r = 0.0, flow_r = 0.0;
  // The heat from the neighbours at 0 K, for the bound.
  double in_g = 0.0, in_r = 0.0;
  int isect = 1, iptr = 0, icond = 0, inode = 0;
  PassGuard guard(guard_name);
  for (;;) {
    guard.pass();
    SUNPAK(0, s.FLAGS(flag::kGF), s.FLAGS(flag::kGL), i, s.STATUS, s.CSEQ, s.CSP, isect, iptr, icond, inode);
    if (iptr == 0 || isect > 3) break;
    const int j = inode;
    const bool thermal = j <= n;
    const double taj = (thermal ? s.TEMP(j) : s.FTEMP(j - n)) + tabs;
    if (isect == 2) {
      if (s.GRST(icond) != 'A') continue;
      const double gr = s.GRAD(icond);
      sum_r += gr;
      flow_r += gr * (pow4(taj) - tai4);
      in_r += gr * pow4(taj);
      if (row != nullptr)
        row->add({j, thermal, true, gr, taj, thermal ? -(4.0 * stefan * gr * pow3(taj)) : 0.0});
      continue;
    }
    double g = 0.0;
    if (isect == 1) {
      if (s.GLST(icond) == 'A') g = s.GLIN(icond);
    } else if (icond >= 1 && s.GFST(icond) == 'A') {
      g = s.GFLO(icond);
    }
    sum_g += g;
    flow_g += g * (taj - tai);
    in_g += g * taj;
    if (row != nullptr) row->add({j, thermal, false, g, taj, -g});
  }
  const double c = s.CAP(i);
  const double q = node_load(s, i);
  const double radiative = stefan * sum_r;
  const double linear = alpha * c + sum_g;
  const double at_zero = alpha * c * b + q + in_g + stefan * in_r;
  return {alpha * c * (b - tai) + q + flow_g + stefan * flow_r,
          alpha * c + sum_g + 4.0 * stefan * pow3(tai) * sum_r,
          balance_bound(at_zero, linear, radiative),
          alpha * c * b + q,
          alpha * c,
          radiative};
}

double balance_bound(double at_zero, double linear, double radiative) {
  if (!(radiative > 0.0 && linear >= 0.0 && at_zero > 0.0)) return -1.0;
  double bound = root4(at_zero / radiative);
  if (linear > 0.0) bound = std::min(bound, at_zero / linear);
  return bound;
}

double Update::take(int i, double d, double u) {
  ModelStore& s = store();
  if (u > 0.0 && !std::isnan(d)) {
    const double ta = s.TEMP(i) + tabs_;
    if (ta + d <= 0.0 || runaway(s.TEMP(i) + d)) d = u - ta;
  }
  s.TEMP(i) = s.TEMP(i) + d;
  keep_largest(d, i, largest_, cc::NRLXCC());
  if (not_a_number_ == 0 && std::isnan(s.TEMP(i))) not_a_number_ = i;
  if (too_hot_ == 0 && s.TEMP(i) > 1.0e10) too_hot_ = i;
  return d;
}

void Update::end(const Frame& frame) const {
  cc::RELXCC() = largest_;
  if (not_a_number_ != 0)
    node_fatal(frame.text("Temperature is not a number@"), not_a_number_, 7, frame.name());
  if (too_hot_ != 0) runaway_fatal(frame.name(), too_hot_, 9, frame.name());
}

bool update_and_test(const Frame& frame, Span1<double> delta, Span1<const double> bound, bool compact,
                     std::string_view routine) {
  const ModelStore& s = store();
  Update update;
  int place = 0;
  PassGuard guard(routine);
  for (int i = 1; i <= s.FLAGS(flag::kThermalNodes); ++i) {
    guard.pass();
    if (s.STATUS(i) != 'D') continue;
    double& d = delta(compact ? ++place : i);
    d = update.take(i, d, bound(i));
  }
  update.end(frame);
  return cc::RELXCC() <= cc::RELXCA();
}

// Above DTMIN as the rejected step's test (S5TSET) asks.
bool Progress::step_can_shrink() const { return h_.stalls < kMostStalls && !step_at_dtmin(); }

bool Progress::at_limit(const Frame& frame, std::string_view routine) const {
  if (cc::LOOPCT() < cc::NLOOP()) return false;
  if (step_can_shrink()) return true;
  fatal(frame.text("Failed to converge within NLOOP iterations"), 1, routine);
}

bool Progress::stalled(bool island) {
  const double now = cc::RELXCC();
  bool hopeless = false;
  if (!island && cc::LOOPCT() >= kFirstTest) {
    // Over two iterations (a cycle across a kink alternates), at the rate
    // of the last two.
    const double rate = now / before_;
    const double left = (cc::NLOOP() - cc::LOOPCT()) / 2.0;
    hopeless = !(rate < 1.0) || now * std::pow(rate, left) > cc::RELXCA();
  }
  before_ = island ? std::numeric_limits<double>::infinity() : last_;
  last_ = island ? std::numeric_limits<double>::infinity() : now;
  return hopeless && step_can_shrink();
}

namespace {

// A dense row of N places, node j's entry at [j - 1]; adding -x is
// subtracting x, bit for bit.
class DenseRow final : public OffDiagonals {
 public:
  explicit DenseRow(double* row) : row_(row) {}
  void add(const Coupling& c) override {
    if (c.thermal) row_[c.j - 1] += c.entry;
  }

 private:
  double* row_;
};

// The internal number of the r-th diffusion node (1-based).
int diffusion_node(int r) {
  const ModelStore& s = store();
  for (int i = 1, seen = 0; i <= s.FLAGS(flag::kThermalNodes); ++i)
    if (s.STATUS(i) == 'D' && ++seen == r) return i;
  return 0;
}

}  // namespace

// Each iteration: VARIABLES1 (and the return on a switch); alpha and B
// (S5JINT); the residuals and the Jacobian rows of the diffusion nodes
// (S5JCLC, S5JROW); J = L U and J delta = F (S5FACT, S5MATS); the update and
// test (S5CONV).
//
// In a network with massless diffusion nodes the groups are formed at each
// iteration and the rows of a massless island (GearTies::islands) are
// replaced by its lumped move: a unit row whose change is that move.
Correction S5CORR(const Frame& frame, const History& h, GearTies& ties, const StepWatch& watch) {
  ModelStore& s = store();
  const int n = h.n;
  const Span1<double> f = h.column(col::kCorrection);
  const Span1<const double> b = h.column(col::kHistory);
  const Span1<double> bound = h.column(col::kBound);
  for (double& v : bound.span()) v = -1.0;
  const bool massless = massless_nodes();
  Progress progress(h);
  cc::LOOPCT() = 0;
  PassGuard iterations("S5CORR");
  for (;;) {
    iterations.pass();
    cc::LOOPCT() += 1;
    V10001();
    if (watch.switched()) return {.switched = true};

    const double alpha = history_term(h, true, "S5JINT");
    long long nd = 0;
    {
      PassGuard guard("S5JINT");
      for (int i = 1; i <= n; ++i) {
        guard.pass();
        nd += s.STATUS(i) == 'D';
      }
    }
    bool islands = false;
    if (massless) {
      ties.form(alpha);
      islands = ties.islands(alpha, b, h.phi(0));
    }
    const long long jacobian = nd * (nd - 1) + n;
    const long long before = (col::kCorrector - 1LL) * n;
    if (before + jacobian > static_cast<long long>(s.FLAGS(flag::kDystor)) - h.top + 1)
      fatal(
          frame.text(
              "Insufficient double precision work space@Increase DYSTOR on $EXECUTION record, see User Manual description of $EXECUTION block"),
          1, "S5JINT");
    std::span<double> jac = s.WORK.window(h.top + before, jacobian);

    // Row r is built with a place per node from r nd on, then compressed to
    // the diffusion nodes' columns (the places read are never below the
    // places written).
    {
      long long r = 0;
      PassGuard guard("S5JCLC");
      for (int i = 1; i <= n; ++i) {
        guard.pass();
        if (s.STATUS(i) != 'D') continue;
        double* row = jac.data() + r * nd;
        for (int m = 0; m < n; ++m) row[m] = 0.0;
        DenseRow entries(row);
        const double move = islands ? ties.island_change[static_cast<std::size_t>(i - 1)] : 0.0;
        const bool island = islands && !std::isnan(move);
        const Balance x = island ? Balance{move, 1.0, -1.0, 0.0, 0.0, 0.0}
                                 : node_balance(i, alpha, b(i), &entries, "S5JROW");
        bound(i) = x.bound;
        row[i - 1] = x.diagonal;
        long long c = 0;
        for (int m = 1; m <= n; ++m)
          if (s.STATUS(m) == 'D') row[c++] = row[m - 1];
        ++r;
        f(r) = x.f;
      }
    }

    const int nd_int = static_cast<int>(nd);
    const int singular = numeric::crout_factor(jac.first(static_cast<std::size_t>(nd * nd)), nd_int);
    if (singular != 0)
      node_fatal(frame.text("Singular matrix in corrector@"), diffusion_node(singular), 8, frame.name());
    numeric::crout_solve(jac, nd_int, f.span().first(static_cast<std::size_t>(nd)));

    if (update_and_test(frame, f, bound, true, "S5CONV")) return {alpha, true, true};
    if (progress.at_limit(frame, "S5CONV") || progress.stalled(islands))
      return {.alpha = alpha, .compact = true, .stalled = true};
  }
}

}  // namespace tnet::solver::gear
