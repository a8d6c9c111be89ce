// STSOLT, SMODND and the shared conventions of the fluid-loop solvers.
#include "fluids/solvers/common/conventions.hpp"

#include "diagnostics/edit.hpp"
#include "diagnostics/messages.hpp"
#include "fluids/properties/properties.hpp"
#include "solvers/node_fatal.hpp"
#include "solvers/services.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

void STSOLT(std::string_view ZTYPE) { cc::SOLTYP() = ZTYPE; }

int SMODND(int I) { return store().CMODND(I); }

namespace fluid {

int node_number(int i) { return store().FLAGS(flag::kThermalNodes) + i; }

int fluid_index(int i) { return FTYPEI(store().FTYPE(i).view()); }

int upstream_node(int k) {
  const ModelStore& s = store();
  // A flow of exactly 0 counts the first node as upstream, the same as a positive flow.
  return s.FMFLO(k) >= 0.0 ? s.FNPAIR(1, k) : s.FNPAIR(2, k);
}

bool flows_into(int k, int i) {
  const ModelStore& s = store();
  // A zero flow enters neither end: both tests need a strict sign, so a stagnant link feeds no
  // node.
  return (s.FNPAIR(2, k) == i && s.FMFLO(k) > 0.0) || (s.FNPAIR(1, k) == i && s.FMFLO(k) < 0.0);
}

namespace {
// substr(0, 2) of a blank or one-character SOLVER is the whole string, so only a SOLVER of two or
// more characters can match "CY".
bool cycle_kind() { return cc::SOLVER().view().substr(0, 2) == "CY"; }
}  // namespace

void start_solver(std::string_view name, std::string_view kind) {
  cc::MODULE() = name;
  if (!cycle_kind()) cc::SOLVER() = kind;
}

void end_solver() {
  if (!cycle_kind()) cc::SOLVER() = "";
}

double at_least(double step, double dtmin) {
  if (SDUNDF(dtmin)) return step;
  return step < dtmin ? dtmin : step;
}

double at_most(double step, double dtmax) {
  if (SDUNDF(dtmax)) return step;
  return step > dtmax ? dtmax : step;
}

double step_floor() {
  const double dtmin = cc::DTMIN();
  // A DTMIN of 0 or below also falls back. For example, with DTMIN undefined, TIMEO 0 and TIMEND
  // 3600, the floor is 3.6E-3 s.
  return !SDUNDF(dtmin) && dtmin > 0.0 ? dtmin : 1.0e-6 * (cc::TIMEND() - cc::TIMEO());
}

std::string floor_note(double floor) {
  if (!SDUNDF(cc::DTMIN())) return {};
  std::string value = edit::G(12, 5, floor);
  // The edited field is blank-padded on the left; stripping the blanks puts the number right after
  // "shortest, ". A field of only blanks becomes empty.
  value.erase(0, value.find_first_not_of(' '));
  return "The step is at its shortest, " + value +
         " s = 1E-6 x (TIMEND - TIMEO), as DTMIN is not defined: set DTMIN for a shorter one. ";
}

void check_absolute_zero(std::string_view solver, int number, std::string_view note) {
  const ModelStore& s = store();
  const int nnd = s.FLAGS(flag::kThermalNodes);
  const double tabs = cc::TABS();
  // Example: with TABS 273.15, a TEMP of -273.15000001 gives -1E-8, which is below -1E-9 and is
  // reported. A TEMP of -273.15 plus rounding error stays above the floor.
  for (int i = 1; i <= nnd; ++i)
    if (s.STATUS(i) == 'D' && s.TEMP(i) + tabs < -kZeroKelvinFloor)
      solver::node_fatal(std::string(solver) + ": Temperature below absolute zero@" + std::string(note), i,
                         number, solver);
}

bool has_diffusion_node() {
  const ModelStore& s = store();
  const int nnd = s.FLAGS(flag::kThermalNodes);
  for (int i = 1; i <= nnd; ++i)
    if (s.STATUS(i) == 'D') return true;
  return false;
}

void default_loop_limits() {
  if (cc::NLOOPH() == 0) cc::NLOOPH() = cc::NLOOP();
  if (cc::NLOOPT() == 0) cc::NLOOPT() = cc::NLOOP();
}

FluidWork::FluidWork(std::string_view solver) : solver_(solver) {}

int FluidWork::real_top() const { return store().FLAGS(flag::kWorkTop); }
int FluidWork::int_top() const { return store().FLAGS(flag::kWorkiTop); }

void FluidWork::take_event_list() { events_ = solver::take_event_list(mark_, solver_); }

bool FluidWork::check(long long need, int number, bool fgenfi_real) const {
  // The difference is taken in long long, so a large need is not wrapped. For example, a need of
  // 1000 with DYSTOR 1200 gives -200, and the call returns true.
  const long long shortfall = need - store().FLAGS(flag::kDystor);
  if (shortfall <= 0) return true;
  fatal(insufficient_work_space(solver_, shortfall, fgenfi_real), number, solver_);
}

}  // namespace fluid
}  // namespace tnet
