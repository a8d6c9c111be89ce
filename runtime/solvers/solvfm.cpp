// SOLVFM: the steady-state solution of the thermal network, and S3SLVE, its
// iteration loop.
//
// SOLVFM checks the settings, lays its arrays out in WORKI and WORK, orders
// the nodes once and runs the iterations. Each iteration calls VARIABLES1,
// assembles the network linearised about the current temperatures, solves it
// directly and moves every temperature toward the solution with damping, a
// limit of 50 degrees and, every tenth iteration, an extrapolation over the
// values kept in the iterations ending in 6 and 8. The solution is accepted
// when the largest change is below the running criterion (RELXCA, shrunk by
// 0.75 after each balance that fails) and the energy balance meets INBALA and
// INBALR.
#include <cmath>
#include <string>

#include "diagnostics/edit.hpp"
#include "diagnostics/messages.hpp"
#include "diagnostics/solver_clock.hpp"
#include "diagnostics/undefined.hpp"
#include "model/submodels.hpp"
#include "model_program.hpp"
#include "solvers/arith.hpp"
#include "solvers/frame.hpp"
#include "solvers/node_fatal.hpp"
#include "solvers/solvers.hpp"
#include "solvers/steady_impl.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "store/work.hpp"

namespace tnet {

namespace {

constexpr double kStepLimit = 50.0;

bool begins_cy(std::string_view solver) { return solver.substr(0, 2) == "CY"; }

// The FATAL ERROR of a group of nodes without a path to a boundary, naming
// node n: its user number in 10 columns and its submodel path.
[[noreturn]] void report_singular_group(int n) {
  std::string text =
      "Singular submatrix encountered - run aborted@A group of nodes are connected to each other but not to a boundary - including node" +
      edit::I(10, NODNUM(n)) + " of submodel " + std::string(SUBMDN(n, "ALL").trim());
  if (text.size() > 200) text.resize(200);
  fatal(text, 1, "S3SLVE");
}

// The energy-balance criteria that are undefined ("INBALA", "INBALR" or
// both): with one undefined no balance is ever accepted, so the iterations
// can end only at NLOOP.
std::string undefined_balance_criteria() {
  const bool absolute = SLUNDF(cc::INBALA()), relative = SLUNDF(cc::INBALR());
  if (absolute && relative) return "INBALA and INBALR";
  if (absolute) return "INBALA";
  if (relative) return "INBALR";
  return {};
}

// T moved to within the limit of T' (the sign of the move kept).
inline double limited(double t, double t_new) { return t_new > t ? t + kStepLimit : t - kStepLimit; }

// Extrapolation of the iteration that starts with LOOPCT a multiple of 10,
// from the values kept in the iterations that started with 6 and 8.
inline double extrapolated(double t, double t_new, double t6, double t8, double criterion) {
  if (!(std::fabs(t_new - t6) > criterion)) return t_new;
  const double d1 = t8 - t6;
  const double d2 = t_new - t8;
  if (SMINRL(d1)) return t_new;
  if (d2 / d1 >= 1.0) return t + 10.0 * d2;
  if (d1 * d2 > 0.0) {
    double aitken = (t6 * t_new - t8 * t8) / (t6 + t_new - 2.0 * t8);
    if (std::fabs(aitken - t) > 10.0 * std::fabs(d2)) aitken = t + 10.0 * d2;
    return aitken;
  }
  return t_new;
}

}  // namespace

void S3SLVE(int N, std::int64_t P, const SteadyIntArrays& W, const SteadyRealArrays& R, int& ISTAT) {
  ModelStore& s = store();
  double criterion = cc::RELXCA();
  for (int k = 1; k <= N; ++k) {
    R.T6(k) = 0.0;
    R.T8(k) = 0.0;
  }
  ISTAT = 0;
  const steady::Dimensions dims = steady::conductor_dimensions();
  bool accepted = false;

  do {
    V10001();
    SLOGST(s.GFST.all(), s.GLST.all(), s.GRST.all(), dims.gf, dims.gl, dims.gr, s.FLAGS(flag::kGF),
           s.FLAGS(flag::kGL), s.FLAGS(flag::kGR), N, s.STATUS.all(), W.LGF.span(), W.LGL.span(),
           W.LGR.span(), W.LNODE.span());
    S3COND(N, P, W, R.A, R.B);
    int row = 0, ill = 0;
    {
      // The search's scratch lies within the integer space SOLVFM tested
      // (10 N words, of which the arrays of the solution keep 5 N).
      WorkMark scratch;
      auto take = [&] { return Span1<int>::of(s.WORKI, scratch.take_int(N), N); };
      BoundaryPaths paths(W, N, take(), take(), take());
      S3SFCT(W.IDIAG, W.ICOL, N, P, R.A, row, &paths);
      ill = paths.ill;
    }
    if (row != 0) report_singular_group(W.INODE(row));
    if (ill != 0)
      solver::node_fatal("SOLVFM: Network too ill-conditioned to factor@", W.INODE(ill), 6, "S3SLVE");
    S3SSUB(W.ICOL, W.IDIAG, R.A, N, P, R.B);

    const double damping = cc::DAMPT();
    const double tabs = cc::TABS();
    const int loopct = cc::LOOPCT();
    const int phase = loopct % 10;
    cc::RELXCC() = 0.0;
    for (int i = 1; i <= N; ++i) {
      const int n = W.INODE(i);
      const double t = s.TEMP(n);
      double t_new = t + damping * ((R.B(i) - tabs) - t);
      if (std::fabs(t - t_new) > kStepLimit) t_new = limited(t, t_new);
      // A temperature that is not a number runs away too.
      if (solver::runaway(t_new)) {
        PRTWAR(n);
        ISTAT = 3;
      }
      if (phase == 6) {
        R.T6(n) = t_new;
      } else if (phase == 8) {
        R.T8(n) = t_new;
      } else if (phase == 0 && loopct > 0) {
        t_new = extrapolated(t, t_new, R.T6(n), R.T8(n), criterion);
      }
      double change = std::fabs(t - t_new);
      if (change > kStepLimit) {
        s.TEMP(n) = limited(t, t_new);
        change = kStepLimit;
      } else {
        s.TEMP(n) = t_new;
      }
      if (change > cc::RELXCC()) {
        cc::RELXCC() = change;
        cc::NRLXCC() = n;
      }
    }
    if (ISTAT != 0) fatal(solver::runaway_text("SOLVFM"), ISTAT, "S3SLVE");
    SSNCNT(s.FLAGS(flag::kCseqLength), s.FLAGS(flag::kMergedTableLength), N, s.CSEQ.all(), s.TEMP.all());
    cc::LOOPCT() += 1;

    bool failed = false;
    if (criterion > cc::RELXCC()) {
      V10001();
      SENGBL();
      if (cc::INBALA() >= cc::ENBALA() && cc::INBALR() >= cc::ENBALR()) {
        accepted = true;
      } else {
        criterion *= 0.75;
        // The limit reached with the balance still failing is the same
        // failure as a temperature test that fails.
        failed = cc::LOOPCT() >= cc::NLOOP();
      }
    } else {
      failed = cc::LOOPCT() >= cc::NLOOP();
    }
    if (failed) {
      const std::string undefined = undefined_balance_criteria();
      SETERX("SOLVFM: Solution failed to converge@" +
                 (undefined.empty() ? std::string("NLOOP count exceeded")
                                    : "Energy balance criterion " + undefined +
                                          " not specified: the energy balance is never accepted"),
             3, 4, "S3SLVE");
      return;
    }
  } while (cc::LOOPCT() < cc::NLOOP() && !accepted && ISTAT <= 0);
}

void SOLVFM() {
  note_solver_entry("SOLVFM");
  ModelStore& s = store();
  cc::MODULE() = "SOLVFM";
  if (!begins_cy(cc::SOLVER())) cc::SOLVER() = "SSTH";
  cc::LOOPCT() = 0;
  WorkMark mark;

  const int n = s.FLAGS(flag::kThermalNodes);
  if (n == 0) fatal("SOLVFM: Model does not contain any thermal nodes", 5, "SOLVFM");
  if (SUNDCK(cc::NLOOP()))
    fatal(
        "SOLVFM: Control constant NLOOP not specified@See User Manual description of SOLVFM for a list of required control constants",
        1, "SOLVFM");
  if (SLUNDF(cc::RELXCA()))
    fatal(
        "SOLVFM: Control constant RELXCA not specified@See User Manual description of SOLVFM for a list of required control constants",
        2, "SOLVFM");
  // The physical constants the iterations read.
  constexpr solver::Required kConstants[] = {{"TABS", 7, solver::tabs_undefined},
                                             {"STEFAN", 8, solver::stefan_undefined},
                                             {"DAMPT", 9, solver::dampt_undefined}};
  for (const solver::Required& c : kConstants)
    if (c.undefined())
      fatal(
          "SOLVFM: Control constant " + std::string(c.constant) +
              " not specified@See User Manual description of SOLVFM for a list of required control constants",
          c.number, "SOLVFM");

  if (const std::string undefined = undefined_balance_criteria(); !undefined.empty())
    SETERX(
        "SOLVFM: Control constant " + undefined +
            " not specified@The energy balance cannot be accepted: the iterations end at NLOOP with a FAILURE",
        2, 10, "SOLVFM");

  const steady::Dimensions dims = steady::conductor_dimensions();
  const std::int64_t int_excess =
      steady::integer_excess(s.FLAGS(flag::kWorkiTop), n, dims, s.FLAGS(flag::kDystor));
  if (int_excess > 0) steady::report_short_space(int_excess, 3);
  auto take_int = [&](int count) { return Span1<int>::of(s.WORKI, mark.take_int(count), count); };
  SteadyIntArrays w;
  w.IDIAG = take_int(n);
  w.ICOL = take_int(n);
  w.IPOS = take_int(n);
  w.INODE = take_int(n);
  w.LGF = take_int(dims.gf);
  w.LGL = take_int(dims.gl);
  w.LGR = take_int(dims.gr);
  w.LNODE = take_int(n);
  const int scratch_first = s.FLAGS(flag::kWorkiTop);
  std::int64_t p = 0;
  S3PNTR(n, w.IDIAG, w.ICOL, w.IPOS, w.INODE, take_int(n), take_int(n), take_int(n), take_int(n), p);
  s.FLAGS(flag::kWorkiTop) = scratch_first;  // the ordering scratch goes back

  const std::int64_t real_excess = steady::real_excess(s.FLAGS(flag::kWorkTop), n, p, s.FLAGS(flag::kDystor));
  if (real_excess > 0) steady::report_short_space(real_excess, 4);
  auto take_real = [&](std::int64_t count) {
    return Span1<double>::of(s.WORK, mark.take_real(static_cast<int>(count)), count);
  };
  SteadyRealArrays r;
  r.A = take_real(p);
  r.B = take_real(n);
  r.T6 = take_real(n);
  r.T8 = take_real(n);

  int status = 0;
  S3SLVE(n, p, w, r, status);
  if (status <= 0) {
    s.FLAGS(flag::kWorkTop) = mark.saved_real_top();
    s.FLAGS(flag::kWorkiTop) = mark.saved_int_top();
    V10001();
    SENGBL();
    V20001();
    OUTPUT();
  }
  s.FLAGS(flag::kWorkTop) = mark.saved_real_top();
  s.FLAGS(flag::kWorkiTop) = mark.saved_int_top();
  if (!begins_cy(cc::SOLVER())) cc::SOLVER() = "";
}

}  // namespace tnet
