// The solver frame (solver::Frame, frame.hpp) on top of the shared time
// rules (services.hpp), copy_merged_temperatures, stability_search and the
// tests of the physical constants (explicit_stability_search is in
// stability.cpp).
#include "solvers/frame.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "diagnostics/interrupt.hpp"
#include "diagnostics/messages.hpp"
#include "diagnostics/undefined.hpp"
#include "model/walkers.hpp"
#include "model_program.hpp"
#include "solvers/arith.hpp"
#include "solvers/node_fatal.hpp"
#include "solvers/solvers.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet::solver {

// Hands the whole CSEQ and TEMP arrays to SSNCNT; the node count is raised to 1, so a model
// without thermal nodes still passes a positive size.
void copy_merged_temperatures() {
  ModelStore& s = store();
  SSNCNT(s.FLAGS(flag::kCseqLength), s.FLAGS(flag::kMergedTableLength),
         std::max(1, s.FLAGS(flag::kThermalNodes)), s.CSEQ.all(), s.TEMP.all());
}

void stability_search() {
  ModelStore& s = store();
  S5CSGM(s.CAP, s.FLAGS(flag::kThermalNodes), s.STATUS, cc::CSGMIN(), cc::NCSGMN(), s.GFLO, s.GFST, s.GLIN,
         s.GLST, s.GRAD, s.GRST, s.FLAGS(flag::kSwitchedOff), s.FLAGS(flag::kCseqLength), s.FLAGS(flag::kGF),
         s.FLAGS(flag::kGL), s.FLAGS(flag::kGR), s.CSEQ, s.CSP, cc::STEFAN(), s.TEMP, cc::TABS());
}

bool tabs_undefined() { return SDUNDF(cc::TABS()); }
// STEFAN only counts as missing when the model has GR conductors to use it.
bool stefan_undefined() { return store().FLAGS(flag::kGR) > 0 && SDUNDF(cc::STEFAN()); }
bool dampt_undefined() { return SDUNDF(cc::DAMPT()); }

namespace {
bool cycle_kind() { return cc::SOLVER().view().substr(0, 2) == "CY"; }
}  // namespace

// The constructor and destructor both test SOLVER as it stands at that moment, so a "CY" setting
// made in between stops the destructor from blanking it.
Frame::Frame(const SolverPlan& plan) : plan_(plan), name_(plan.name) {
  cc::MODULE() = plan.name;
  if (!cycle_kind()) cc::SOLVER() = "TRTH";
}

Frame::~Frame() {
  if (!cycle_kind()) cc::SOLVER() = "";
}

std::string Frame::text(std::string_view rest) const { return name_ + ": " + std::string(rest); }

// The steps run in a fixed order. An end time not after the start is reported and returned as
// solve false without stopping the rest. Work space is checked as top + need - DYSTOR: with DYSTOR
// 1000, top 900 and a need of 150, the 50 left over is fatal.
Opened Frame::open(int n) {
  ModelStore& s = store();
  const bool solve = check_end_time();
  default_outint();
  for (const Required& r : plan_.required) require(r.undefined(), r.constant, r.number);
  for (const Required& r : plan_.constants) require(r.undefined(), r.constant, r.number);
  events_ = take_event_list(mark_, name_);
  const long long dystor = s.FLAGS(flag::kDystor);
  const WorkWords w = plan_.work(n);
  check_work(s.FLAGS(flag::kWorkiTop) + w.int_check - dystor, s.FLAGS(flag::kWorkTop) + w.real_check - dystor,
             plan_.work_number);
  const int int_first = take_int(w.int_take);
  const int real_first = take_real(w.real_take);
  return {solve, int_first, real_first};
}

bool Frame::check_end_time() {
  // An undefined start is not compared with the end: no solution starts
  // from it, and the message names it.
  if (SDUNDF(cc::TIMEO())) fatal(not_specified_text(name_, "TIMEO", name_, "control constants"), 1, name_);
  if (cc::TIMEO() < cc::TIMEND()) return true;
  SETERX(end_time_text(name_), 3, 1, name_);
  return false;
}

// An undefined OUTINT becomes the whole run (TIMEO 0, TIMEND 100 gives 100), and a message says
// so.
void Frame::default_outint() {
  if (!SDUNDF(cc::OUTINT())) return;
  cc::OUTINT() = cc::TIMEND() - cc::TIMEO();
  SETERX(outint_text(name_, name_), 2, 2, name_);
}

void Frame::require(bool undefined, std::string_view constant, int number) {
  if (!undefined) return;
  fatal(not_specified_text(name_, constant, name_), number, name_);
}

// Only the larger of the integer and real shortfalls is reported.
void Frame::check_work(long long int_need, long long real_need, int number) {
  const long long need = int_need > real_need ? int_need : real_need;
  if (need <= 0) return;
  fatal(insufficient_work_space(name_, need), number, name_);
}

// DTIMEI is capped by DTMAX and then raised to DTMIN. For example, DTIMEI 5, DTMAX 2 and DTMIN 3
// give 3.
double Frame::first_step_length() { return max_defined(min_defined(cc::DTIMEI(), cc::DTMAX()), cc::DTMIN()); }

void Frame::first_step() {
  output_.start(events_, cc::TIMEO());
  initial_step();
}

void Frame::initial_step() {
  cc::DTIMEU() = first_step_length();
  set_step_end();
}

void Frame::advance_output_times(double at) { output_.advance(events_, at); }

void Frame::output_rule() { output_.output_rule(events_); }

// OUTPUT runs with TIMEN equal to TIMEO, and the step end is put back afterwards.
void Frame::output_at_start() {
  const double timen = cc::TIMEN();
  cc::TIMEN() = cc::TIMEO();
  OUTPUT();
  cc::TIMEN() = timen;
}

// When the plan sets step_tie, the tie is its share of DTIMEU, but never under 4 ulps of the
// summed end time. DTIMEU is then recomputed from the end step_end chose, so it reflects any
// lowering.
void Frame::set_step_end(double limit) {
  stop_if_interrupted();
  const double timeo = cc::TIMEO();
  double tie = 0.0;
  if (plan_.step_tie > 0.0) {
    tie = max_defined(plan_.step_tie * cc::DTIMEU(), 4.0 * unit_in_last_place(timeo + cc::DTIMEU()));
  }
  const double timen = step_end(events_, timeo, cc::DTIMEU(), limit, tie);
  cc::TIMEN() = timen;
  if (plan_.middle_time) {
    cc::TIMEM() = (timeo + timen) / 2.0;
  } else if (plan_.end_time) {
    cc::TIMEM() = timen;
  }
  cc::DTIMEU() = timen - timeo;
  check_advance();
}

// A cut is made only when DTIMEU exceeds LIMIT by more than 1e-9 relative and TO is shorter. With
// limit 1, DTIMEU 2 and TO 0.5, the step is cut. If the new end is not earlier, all three times
// are restored and false is returned.
bool Frame::cut_step(double limit, double to) {
  constexpr double kRounding = 1.0e-9;
  const double dtimeu = cc::DTIMEU(), timen = cc::TIMEN(), timem = cc::TIMEM();
  if (!(dtimeu > limit * (1.0 + kRounding)) || !(to < dtimeu)) return false;
  cc::DTIMEU() = to;
  set_step_end();
  if (cc::TIMEN() < timen) return true;
  // The time sum rounds back to the step end already set.
  cc::DTIMEU() = dtimeu;
  cc::TIMEN() = timen;
  cc::TIMEM() = timem;
  return false;
}

// An event within 4 ulps of T (denorm_min at 0) on either side lowers END below LIMIT. The
// "TIMESTEP" kind makes LEVTIM consider all events.
bool Frame::at_event(double t) const {
  if (!std::isfinite(t)) return false;
  const double ulp = unit_in_last_place(t);
  const double tie = ulp == 0.0 ? std::numeric_limits<double>::denorm_min() : 4.0 * ulp;
  const double limit = t + tie;
  double end = limit;
  LEVTIM(events_, "TIMESTEP", static_cast<int>(events_.size()), t - tie, end);
  return end < limit;
}

void Frame::report_exceeded(std::string_view limit, double count, double steps, int number,
                            std::string_view routine, double threshold) const {
  solver::report_exceeded(name_, limit, count, steps, number, routine, threshold);
}

void Frame::check_advance() const {
  solver::check_advance(name_, plan_.too_small_number, cc::TIMEN() - cc::TIMEO());
}

namespace {
// True when diffusion node i has an active radiative conductor.
bool radiates(const ModelStore& s, int i) {
  // Walks node I's conductors through SUNPAK section by section. Section 2 entries are tested
  // against GRST, and once the walk passes section 2 or runs out, the answer is no.
  int isect = 1, iptr = 0, icond = 0, inode = 0;
  for (;;) {
    SUNPAK(0, s.FLAGS(flag::kGF), s.FLAGS(flag::kGL), i, s.STATUS, s.CSEQ, s.CSP, isect, iptr, icond, inode);
    if (iptr == 0 || isect > 2) return false;
    if (isect == 2 && s.GRST(icond) == 'A') return true;
  }
}
}  // namespace

// Only diffusion nodes with an active GR are tested. The margin is the plan's factor times RELXCA,
// clamped at 0: a factor of 2 with RELXCA 0.01 lets TEMP+TABS reach -0.02. Each offending node
// gets its own node_fatal.
void Frame::check_absolute_zero(std::string_view routine) const {
  const ModelStore& s = store();
  if (s.FLAGS(flag::kGR) == 0) return;
  const int n = s.FLAGS(flag::kThermalNodes);
  const double tabs = cc::TABS();
  // A margin never widens the test upward (a negative RELXCA gives none).
  const double epsilon =
      plan_.below_zero_relxca == 0.0 ? 0.0 : std::max(0.0, plan_.below_zero_relxca * cc::RELXCA());
  for (int i = 1; i <= n; ++i) {
    if (s.STATUS(i) != 'D' || !(s.TEMP(i) + tabs < -epsilon) || !radiates(s, i)) continue;
    node_fatal(text("Temperature below absolute zero@"), i, plan_.below_zero_number, routine);
  }
}

// Without the margin, radiating diffusion nodes below absolute zero are set back to exactly -TABS.
void Frame::hold_at_absolute_zero() {
  ModelStore& s = store();
  if (s.FLAGS(flag::kGR) == 0) return;
  const int n = s.FLAGS(flag::kThermalNodes);
  const double tabs = cc::TABS();
  for (int i = 1; i <= n; ++i)
    if (s.STATUS(i) == 'D' && s.TEMP(i) + tabs < 0.0 && radiates(s, i)) s.TEMP(i) = -tabs;
}

}  // namespace tnet::solver
