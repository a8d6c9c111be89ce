// SOLCYC: the cyclic solution. A transient solver is run over one period
// again and again, from the same start time and from the temperatures the
// last period ended with, until the largest changes of temperature and of
// its rate between the ends of two consecutive periods are within their
// criteria. After every period a short cycle report is printed.
#include <cmath>
#include <string>

#include "cyclic/cyclic.hpp"
#include "diagnostics/edit.hpp"
#include "diagnostics/interrupt.hpp"
#include "diagnostics/listing.hpp"
#include "diagnostics/messages.hpp"
#include "diagnostics/solver_clock.hpp"
#include "diagnostics/strings.hpp"
#include "diagnostics/undefined.hpp"
#include "fluids/properties/properties.hpp"
#include "fluids/solvers/common/sums.hpp"
#include "fluids/solvers/single_phase/single_phase.hpp"
#include "fluids/solvers/two_phase/two_phase.hpp"
#include "io/units.hpp"
#include "model/selection.hpp"
#include "model/submodels.hpp"
#include "model_program.hpp"
#include "solvers/solvers.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/span1.hpp"
#include "store/state/unit_numbers.hpp"
#include "store/store.hpp"
#include "store/text.hpp"
#include "store/work.hpp"

namespace tnet {

// The rate of change of thermal node NODE: its net heat flow and load over
// its capacitance, for a diffusion node with a capacitance; 0 otherwise.
void LPDTTM(const Block<double>& TEMP, const Block<double>& FTEMP, const Block<double>& CAP,
            const Block<double>& GFLO, const Block<double>& GLIN, const Block<double>& GRAD, int LNCSEQ,
            const Block<char>& GFST, const Block<char>& GLST, const Block<char>& GRST, int NDGF, int NDGL,
            int NDGR, int NDN, int NDFN, int N, int NODE, const Block<char>& STATUS, const Block<int>& NCSEQ,
            const Block<int>& NCSP, const Block<double>& QALB, const Block<double>& QEAR,
            const Block<double>& QINT, const Block<double>& QRES, const Block<double>& QSOL, double STEFAN,
            double TABS, double& RATE) {
  const double c = CAP(NODE);
  if (STATUS(NODE) != 'D' || SMINRL(c)) {
    RATE = 0.0;
    return;
  }
  double qf = 0.0, ql = 0.0, qr = 0.0;
  SCNDHF(GFLO.all(), GFST.all(), GLIN.all(), GLST.all(), GRAD.all(), GRST.all(), LNCSEQ, NCSEQ.all(),
         NCSP.all(), NDGF, NDGL, NDGR, NDN, NDFN, N, STATUS.all(), NODE, STEFAN, TEMP.all(), FTEMP.all(),
         TABS, qf, ql, qr);
  // The flows and the five loads summed in one chain, as defined (not
  // solver::node_load added to the flows).
  RATE = (qf + ql + qr + QALB(NODE) + QEAR(NODE) + QINT(NODE) + QRES(NODE) + QSOL(NODE)) / c;
}

namespace {

// One line of the cycle report on the report's unit.
void report_line(bool trace, std::string_view record) {
  if (trace) {
    (void)io::write(unit::kTrace, record);
  } else {
    listing_write(record);
  }
}

void report_change(bool trace, std::string_view label, int node, double change) {
  if (node <= 0) {
    report_line(trace, " " + std::string(label) + "Not calculated ");
    return;
  }
  int len = 0, number = 0, ierr = 0;
  FStr<256> path;
  LNDREF(node, len, number, path.span(), ierr);
  edit::Record value;
  value.A(" ").A(label).PE(11, 4, change);
  report_line(trace, value.str());
  int digits = 0;
  report_line(trace,
              "     at node " +
                  std::string(ILCHAR(number, digits).view().substr(0, static_cast<std::size_t>(digits))));
  report_line(trace, "     in submodel " +
                         std::string(path.view().substr(0, static_cast<std::size_t>(std::max(len, 0)))));
}

}  // namespace

void LPRCYC(double DTDTMX, int ICYC, int NDTDT, int NDT, double DTMX) {
  ModelStore& s = store();
  const bool trace = cc::TRACE() == 1 && io::is_open(unit::kTrace);
  if (!trace) {
    if (static_cast<long long>(s.PRTINF(2)) + 6 > s.PRTINF(1)) PRPAGE();
    listing_count(6);
  }
  int digits = 0;
  const FStr<11> cycle = ILCHAR(ICYC, digits);
  report_line(trace, "");
  report_line(trace, " SOLCYC cycle number: " +
                         std::string(cycle.view().substr(0, static_cast<std::size_t>(digits))));
  report_change(trace, "  Max delta T = ", NDT, DTMX);
  report_change(trace, "  Max delta dT/dt = ", NDTDT, DTDTMX);
  // Out at once, so that a listing followed through a pipe shows each cycle
  // as it ends.
  EFLUSH(trace ? unit::kTrace : listing_unit());
}

namespace {

constexpr double kRateOff = 1.0e10;
constexpr long long kCycleGuard = 2'000'000'000;

// The transient thermal solvers SOLCYC can repeat, with the SOLVER value of
// a cycle. A fluid-loop solver not in this table is refused like any other
// name.
struct Repeatable {
  std::string_view name;
  std::string_view kind;
  void (*run)();
};
constexpr Repeatable kSolvers[] = {
    {"SLCRNC", "CYTH", &SLCRNC},   {"SLFWBK", "CYTH", &SLFWBK},   {"SLFRWD", "CYTH", &SLFRWD},
    {"SLGEAR", "CYTH", &SLGEAR},   {"SLGRDJ", "CYTH", &SLGRDJ},   {"SLMODE", "CYTH", &SLMODE},
    {"FLTMTS", "CYFL1P", &FLTMTS}, {"FLTNTF", "CYFL1P", &FLTNTF}, {"FLTNTS", "CYFL1P", &FLTNTS},
    {"FGENFI", "CYFL2P", &FGENFI},
};

const Repeatable* find_solver(std::string_view name) {
  for (const Repeatable& r : kSolvers)
    if (text::equal(name, r.name)) return &r;
  return nullptr;
}

double thermal_rate(int i) {
  ModelStore& s = store();
  double rate = 0.0;
  LPDTTM(s.TEMP, s.FTEMP, s.CAP, s.GFLO, s.GLIN, s.GRAD, static_cast<int>(s.NCSEQ.size()), s.GFST, s.GLST,
         s.GRST, s.FLAGS(flag::kGF), s.FLAGS(flag::kGL), s.FLAGS(flag::kGR), s.FLAGS(flag::kThermalNodes),
         s.FLAGS(flag::kFluidNodes), s.FLAGS(flag::kThermalNodes), i, s.STATUS, s.NCSEQ, s.NCSP, s.QALB,
         s.QEAR, s.QINT, s.QRES, s.QSOL, cc::STEFAN(), cc::TABS(), rate);
  return rate;
}

double fluid_rate(int j) {
  ModelStore& s = store();
  double rate = 0.0;
  LFDTTM(s.FLST, s.FLAGS(flag::kFcseqLength), s.FMSOR, s.FNPAIR, s.FLSTT, s.FPRESS, s.FCSEQ, s.FCSP, s.FQSOR,
         s.FRSOR, FTYPEI(s.FTYPE(j).view()), s.GFLO, s.GFST, s.GLIN, s.FGM, s.GLST, s.GRAD, s.GRST,
         s.FLAGS(flag::kGF), s.FLAGS(flag::kGL), s.FLAGS(flag::kGR), s.FLAGS(flag::kFluidNodes),
         s.FLAGS(flag::kLinks), s.FLAGS(flag::kThermalNodes), s.FMFLO, s.FLAGS(flag::kThermalNodes), j,
         s.STATUS, s.FQUAL, cc::STEFAN(), s.TEMP, cc::TABS(), s.FTEMP, s.FVOL, rate);
  return rate;
}

// FGM of every mass flow link, for the fluid rates; only a model with links
// gets here.
void link_conductances() {
  ModelStore& s = store();
  const int nfc = s.FLAGS(flag::kLinks);
  if (nfc <= 0) return;
  SGMCAL(s.FNPAIR, s.FPRESS, s.FTYPE, nfc, s.FMFLO, s.FLAGS(flag::kFluidNodes), s.FLAGS(flag::kThermalNodes),
         s.FQUAL, s.FTEMP, s.FGM);
}

// True when ZLABEL selects at least one thermal or fluid node (a label
// that the selection rejects is reported once, by the first test).
bool selects_a_node(std::string_view ZLABEL) {
  ModelStore& s = store();
  const int n = s.FLAGS(flag::kThermalNodes);
  const int all = n + s.FLAGS(flag::kFluidNodes);
  const int nsub = s.FLAGS(flag::kSubmodels);
  for (int k = 1; k <= all; ++k) {
    int ierr = 0;
    if (NDOFZL(1, nsub, n, k, k == 1 ? 1 : 0, "SOLCYC", ZLABEL, ierr)) return true;
  }
  return false;
}

}  // namespace

void SOLCYC(std::string_view SOLVER, double DTCRIT, double DTDTCRIT, double PERIOD, int MAXCYC,
            std::string_view ZLABEL, std::string_view OUTOPT) {
  note_solver_entry("SOLCYC");
  ModelStore& s = store();
  const int n = s.FLAGS(flag::kThermalNodes);
  const long long nall = static_cast<long long>(n) + s.FLAGS(flag::kFluidNodes);

  const long long need = 2 * nall + s.FLAGS(flag::kWorkTop) + 2 - s.FLAGS(flag::kDystor);
  if (need > 0) fatal(insufficient_work_space("SOLCYC", need), 1, "SOLCYC");
  const FStr<18> saved_outime = cc::OUTIME().view();
  const double saved_timeo = cc::TIMEO();
  const double saved_timend = cc::TIMEND();
  // A period that is not positive, or a label that selects no node, would
  // leave the cycles untested (the solver refuses the period; no change is
  // measured): nothing is run, the model's final period starts from its
  // start state.
  if (!(PERIOD > 0.0 && std::isfinite(PERIOD))) {
    std::string value = edit::PE(11, 4, PERIOD);
    value.erase(0, value.find_first_not_of(' '));
    SETERX("SOLCYC: PERIOD is not positive@PERIOD = " + value, 3, 5, "SOLCYC");
    return;
  }
  if (!selects_a_node(ZLABEL)) {
    SETERX("SOLCYC: ZLABEL selects no node@" + std::string(text::rtrim(ZLABEL)), 3, 6, "SOLCYC");
    return;
  }
  cc::TIMEND() = cc::TIMEO() + PERIOD;
  WorkMark mark;
  const int first = mark.take_real(static_cast<int>(2 * nall + 1));
  // Previous temperatures and rates of node k: thermal nodes, then fluid
  // nodes (k = NND + j).
  const Span1<double> prev_t(s.WORK.window(first + 1, nall > 0 ? nall : 1).data(), nall);
  const Span1<double> prev_r(s.WORK.window(first + 1 + nall, nall > 0 ? nall : 1).data(), nall);
  const bool rates = DTDTCRIT < kRateOff;
  auto temperature = [&](int k) { return k <= n ? s.TEMP(k) : s.FTEMP(k - n); };
  // The fluid rates need the links' conductances first (thermal rates do
  // not read them); a model without fluid nodes or links calls no property
  // function here.
  auto rate = [&](int k) { return k <= n ? thermal_rate(k) : fluid_rate(k - n); };

  cc::TIMEM() = cc::TIMEO();
  cc::TIMEN() = cc::TIMEO();
  V10001();

  link_conductances();
  for (int k = 1; k <= nall; ++k) {
    prev_t(k) = temperature(k);
    if (rates) prev_r(k) = rate(k);
  }

  bool converged = false;
  long long passes = 0;
  for (int cycle = 1;; ++cycle) {
    cc::OUTIME() = OUTOPT;
    cc::TIMEO() = saved_timeo;
    cc::TIMEND() = cc::TIMEO() + PERIOD;
    const Repeatable* solver = find_solver(SOLVER);
    if (solver == nullptr)
      fatal("SOLCYC: Solver name incorrect@ Only transient solver can be used for cycle analysis with SOLCYC",
            2, "SOLCYC");
    cc::SOLVER() = solver->kind;
    solver->run();

    converged = true;
    double dt = -1.0e10, dr = -1.0e10;
    int dt_node = 0, dr_node = 0;
    const int nsub = s.FLAGS(flag::kSubmodels);
    link_conductances();
    for (int k = 1; k <= nall; ++k) {
      int ierr = 0;
      if (!NDOFZL(1, nsub, n, k, 1, "SOLCYC", ZLABEL, ierr)) continue;
      const double t = temperature(k);
      const double d = std::abs(t - prev_t(k));
      prev_t(k) = t;
      if (d > dt) {
        dt = d;
        dt_node = k;
      }
      if (!rates) continue;
      const double r = rate(k);
      const double e = std::abs(r - prev_r(k));
      prev_r(k) = r;
      if (e > dr) {
        dr = e;
        dr_node = k;
      }
    }
    if (dt > DTCRIT || dr > DTDTCRIT) converged = false;
    LPRCYC(dr, cycle, dr_node, dt_node, dt);
    stop_if_interrupted();

    if (++passes > kCycleGuard) {
      SETERX("SOLCYC: Failed to converge within the maximum number of iterations", 3, 3, "SOLCYC");
      break;
    }
    if (converged || cycle + 1 > MAXCYC) break;
  }
  if (!converged) SETERX("SOLCYC: Failed to converge within MAXCYC iterations", 3, 4, "SOLCYC");

  cc::OUTIME() = saved_outime.view();
  cc::SOLVER() = "";
  cc::TIMEND() = saved_timend;
  cc::TIMEO() = saved_timeo;
}

}  // namespace tnet
