// SLFRWD: explicit forward-difference solution of the thermal network. Every
// node with a capacitance moves from the temperatures at the start of the
// step; nodes without one are then brought into balance by sweeps. The step
// is not a setting: it is 0.95 times the stability limit CSGMIN that the
// explicit update itself finds, bounded by DTMIN, DTMAX and the output and
// event times.
#include <cmath>
#include <string>

#include "diagnostics/guard.hpp"
#include "diagnostics/messages.hpp"
#include "diagnostics/undefined.hpp"
#include "solvers/arith.hpp"
#include "solvers/frame.hpp"
#include "solvers/neighbours.hpp"
#include "solvers/node_fatal.hpp"
#include "solvers/solvers.hpp"
#include "model_program.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

constexpr int kTooSmallNumber = 4;
constexpr long long kStepCap = 2'000'000'000;
constexpr double kStabilityShare = 0.95;

class ForwardDifferences {
 public:
  explicit ForwardDifferences(solver::Frame& frame) : frame_(frame), s_(store()) {}

  void run();

 private:
  void S7SLVE();
  void S7NEWT();
  void S7DIFF();
  void S7ARTH();
  void S7TIME();

  void place_work(int int_first, int real_first);
  void set_step_end() {
    frame_.set_step_end();
    cc::TIMEM() = (cc::TIMEO() + cc::TIMEN()) / 2.0;
  }
  double load(int i) const { return s_.QALB(i) + s_.QEAR(i) + s_.QINT(i) + s_.QRES(i) + s_.QSOL(i); }

  solver::Frame& frame_;
  ModelStore& s_;
  solver::Neighbours net_;
  solver::FlagArrays flags_;
  int n_ = 0;
  double* t0_ = nullptr;  // the saved temperatures
  int counted_ = 0;       // steps whose RELXCC ended above RELXCA
};

void ForwardDifferences::place_work(int int_first, int real_first) {
  flags_.place(int_first);
  t0_ = s_.WORK.window(real_first, std::max(1, n_)).data();
}

void ForwardDifferences::run() {
  const int nflag = solver::FlagArrays::conductor_words();
  n_ = s_.FLAGS(flag::kThermalNodes);

  const bool solve = frame_.check_end_time();
  frame_.default_outint();
  // Without NLOOP: one sweep per step and a criterion no sweep misses.
  if (SUNDCK(cc::NLOOP())) {
    cc::NLOOP() = 1;
    cc::RELXCA() = 1.0e10;
  }
  frame_.take_event_list();
  const long long dystor = s_.FLAGS(flag::kDystor);
  frame_.check_work(static_cast<long long>(s_.FLAGS(flag::kWorkiTop)) + n_ + nflag - dystor,
                    static_cast<long long>(s_.FLAGS(flag::kWorkTop)) + n_ + 3 - dystor, 3);
  const int int_first = frame_.take_int(static_cast<long long>(n_) + nflag);
  const int real_first = frame_.take_real(static_cast<long long>(n_) + 1);
  if (!solve) return;
  place_work(int_first, real_first);
  net_.build();

  cc::TIMEN() = cc::TIMEM() = cc::TIMEO();
  V10001();
  net_.update_conductances();
  solver::copy_merged_temperatures();
  solver::stability_search();
  cc::DTIMEI() = kStabilityShare * cc::CSGMIN();
  cc::DTIMEU() = cc::DTIMEI();
  OUTPUT();

  frame_.start_output_times(cc::TIMEO());
  cc::DTIMEU() = solver::max_defined(solver::min_defined(cc::DTIMEI(), cc::DTMAX()), cc::DTMIN());
  set_step_end();

  S7SLVE();
  cc::TIMEM() = cc::TIMEN() = cc::TIMEO() = cc::TIMEND();
}

void ForwardDifferences::S7SLVE() {
  double steps = 0.0;
  for (long long i = 1;; ++i) {
    steps += 1.0;
    V10001();
    net_.update_conductances();
    flags_.refresh(net_);
    S7NEWT();
    cc::DTIMEI() = kStabilityShare * cc::CSGMIN();
    S7TIME();
    if (i > kStepCap) SETERX(frame_.text("Maximum number of timesteps exceeded"), 4, 1, "S7SLVE");
    if (cc::TIMEO() >= cc::TIMEND()) break;
  }
  frame_.report_exceeded("RELXCA", counted_, steps, 2, "S7SLVE");
}

void ForwardDifferences::S7NEWT() {
  PassGuard copy_guard("S7NEWT");
  for (int i = 1; i <= n_; ++i) {
    copy_guard.pass();
    t0_[i - 1] = s_.TEMP(i);
  }
  S7DIFF();
  cc::LOOPCT() = 0;
  PassGuard sweep_guard("S7NEWT");
  do {
    sweep_guard.pass();
    cc::LOOPCT() += 1;
    S7ARTH();
  } while (!(cc::LOOPCT() >= cc::NLOOP() || cc::RELXCC() <= cc::RELXCA()));
}

// Every node with a capacitance reads the saved temperatures only, so their
// order does not change the result.
void ForwardDifferences::S7DIFF() {
  cc::CSGMIN() = SRLMAX();
  const double stefan = cc::STEFAN(), dtimeu = cc::DTIMEU();
  net_.prepare_form4(std::span<const double>(t0_, static_cast<std::size_t>(n_)), cc::TABS());
  for (int i = 1; i <= n_; ++i) {
    const double c = s_.CAP(i);
    if (s_.STATUS(i) != 'D' || SMINRL(c)) continue;
    double g = 0.0, h = 0.0;
    net_.form4(i, flags_, stefan, g, h);
    const double t0 = t0_[i - 1];
    const double w = c / dtimeu;
    s_.TEMP(i) = ((w - g) * t0 + load(i) + h) / w;
    if (solver::runaway(s_.TEMP(i)))
      solver::node_fatal(frame_.text("Temperature > 1.0E10 detected@"), i, 1, "S7DIFF");
    if (!SMINRL(g) && c / g < cc::CSGMIN()) {
      cc::CSGMIN() = c / g;
      cc::NCSGMN() = i;
    }
  }
  net_.refresh();
}

// One sweep over the nodes without capacitance, each with the temperatures
// already updated in this sweep.
void ForwardDifferences::S7ARTH() {
  cc::RELXCC() = 0.0;
  const double stefan = cc::STEFAN(), tabs = cc::TABS();
  for (int i = 1; i <= n_; ++i) {
    if (s_.STATUS(i) != 'D' || !SMINRL(s_.CAP(i))) continue;
    const solver::NodeSums1 x = net_.form1(i, flags_, stefan);
    const double q = load(i);
    const double t = s_.TEMP(i);
    double d;
    if (SMINRL(x.g) && SMINRL(x.r)) {
      d = std::abs(q) > 1.0e-37 ? 1.0e20 : 0.0;
    } else if (SMINRL(x.g)) {
      d = solver::root4((x.s + q) / x.r) - tabs - t;
    } else if (SMINRL(x.r)) {
      d = (x.h + q) / x.g - tabs - t;
    } else {
      const double ta = net_.abs_temp(i);
      const double r3 = x.r * solver::pow3(ta);
      d = (x.h + q + x.s - ta * (x.g + r3)) / (x.g + 4.0 * r3);
    }
    net_.set(i, t + d);
    if (solver::runaway(s_.TEMP(i)))
      solver::node_fatal(frame_.text("Temperature > 1.0D10 detected@"), i, 1, "S7ARTH");
    if (std::abs(d) > cc::RELXCC()) {
      cc::RELXCC() = std::abs(d);
      cc::NRLXCC() = i;
    }
  }
}

void ForwardDifferences::S7TIME() {
  if (cc::RELXCC() > cc::RELXCA()) ++counted_;
  V20001();
  frame_.output_rule();
  cc::DTIMEU() = solver::min_defined(solver::max_defined(cc::DTIMEI(), cc::DTMIN()), cc::DTMAX());
  cc::TIMEO() = cc::TIMEN();
  set_step_end();
}

}  // namespace

void SLFRWD() {
  solver::Frame frame("SLFRWD", kTooSmallNumber);
  ForwardDifferences(frame).run();
}

}  // namespace tnet
