// FGFITR: the coupled iteration of one two-phase step. Each iteration solves
// the fluid energy equation, linearises the links, solves the pressure
// equation, updates the flows, volumes and fluid states with an adaptive
// under-relaxation, and then runs the thermal passes (FWBKT3, with SNGSUM
// and FBTCL3) against the new fluid temperatures.
#include <algorithm>
#include <cmath>
#include <span>
#include <string>

#include "diagnostics/edit.hpp"
#include "diagnostics/guard.hpp"
#include "diagnostics/messages.hpp"
#include "diagnostics/undefined.hpp"
#include "fluids/solvers/common/conventions.hpp"
#include "fluids/solvers/common/envelope.hpp"
#include "fluids/solvers/common/link_services.hpp"
#include "fluids/solvers/common/sums.hpp"
#include "fluids/solvers/common/tied_passes.hpp"
#include "fluids/solvers/two_phase/two_phase_energy_impl.hpp"
#include "fluids/solvers/two_phase/two_phase_flow_impl.hpp"
#include "fluids/solvers/two_phase/two_phase_impl.hpp"
#include "model/walkers.hpp"
#include "model_program.hpp"
#include "solvers/arith.hpp"
#include "solvers/node_arith.hpp"
#include "solvers/node_fatal.hpp"
#include "solvers/tied_groups.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/text.hpp"

namespace tnet {

namespace fluid {

void relax_factor(double d, double dprev, double& R) {
  if (SMINDL(d)) return;
  double t = d * dprev < 0.0 ? std::min(0.9, 0.8 * std::abs(dprev / d) * R) : std::min(0.9, (dprev / d) * R);
  if (std::isnan(t)) t = 0.9;
  R = R + 0.5 * (t - R);
}

void relax_floor(int IATMIN, double& RH, double& RP) {
  if (IATMIN == 1) return;
  RP = std::max(RP, 0.1);
  RH = std::max(RH, 0.1);
}

}  // namespace fluid

namespace {

constexpr long long kIterationGuard = 2'000'000'000;

// The FATAL ERROR of a zero pivot in the enthalpy (number 1) or pressure
// (number 2) system at fluid node `node`, found by `routine`.
[[noreturn]] void zero_divide(int number, int node, std::string_view routine) {
  const ModelStore& s = store();
  std::string text = number == 1
                         ? "FGENFI: Zero divide in matrix solution for enthalpy@Error ocurred in routine "
                         : "FGENFI : Zero divide in matrix solution for pressure@Error ocurred in routine ";
  FStr<6> name = routine;
  text += name.view();
  text += ". Check boundary node definitions: Model = ";
  text += s.NAMM(SMODND(node)).view();
  text += ", node =";
  text += edit::I(9, s.FNUMB(node));
  text.resize(250, ' ');
  fatal(text, number, "FGFITR");
}

// Solves the system assembled in the matrix into `current` (by fluid node);
// returns the signed largest change. A zero pivot ends the run.
double solve(fluid::TwoPhaseWork& W, Span1<double> current, int number) {
  double dmax = 0.0;
  int node = 0;
  FStr<6> routine;
  FHSKS1(W.matrix, W.diag, W.first_col, W.last_col, static_cast<int>(W.order.size()), W.order, W.first_row,
         W.size, W.rhs, current, dmax, node, routine.span());
  if (node != 0) zero_divide(number, node, routine.view());
  return dmax;
}

// Fluid mass of each sub-network at the step's start (step-start densities,
// volumes after this step's prescribed change), for the quasi-steady rows.
void sub_network_masses(fluid::TwoPhaseWork& W) {
  const ModelStore& s = store();
  int row = 1;
  for (int sub = 1; sub <= W.nsub; ++sub) {
    double mass = 0.0;
    for (; row <= W.sub_ends(sub); ++row) {
      const int n = W.order(row);
      mass += W.rho0(n) * s.FVOL(n);
    }
    W.submass(sub) = mass;
  }
}

// The first fluid node, in node order, whose new absolute pressure or
// volume is not positive, else 0. A value that is not a number passes: that
// state keeps its own FATAL ERROR when the step is judged.
int pressure_or_volume_not_physical(Span1<const double> pnew) {
  const ModelStore& s = store();
  const double pabs = cc::PABS();
  for (int i = 1; i <= static_cast<int>(pnew.size()); ++i)
    if (pnew(i) + pabs <= 0.0 || s.FVOL(i) <= 0.0) return i;
  return 0;
}

// The same for the new absolute temperatures.
int temperature_not_physical(int nfn) {
  const ModelStore& s = store();
  const double tabs = cc::TABS();
  for (int i = 1; i <= nfn; ++i)
    if (s.FTEMP(i) + tabs <= 0.0) return i;
  return 0;
}

// After model code changed the network inside a step: a value it set on a
// node that is not a diffusion node forms the step's start again; a node it released
// is solved as if it had been a diffusion node from the step's opening (its
// start flow the opening's, no fluid derivative from the passes before; a
// massless one balanced against the step's start),
// and the groups, κ and stop history of the thermal passes are formed again
// at the current temperatures.
void rebuild_groups(fluid::TwoPhaseWork& W) {
  ModelStore& s = store();
  const int nnd = s.FLAGS(flag::kThermalNodes);
  // A held value set after the opening: the step's start and its start
  // flows formed again from it.
  if (W.tied.take_held_start(W.temp0, Span1<const double>(s.TEMP.window(1, nnd)), W.ftemp0, "FBTCL3"))
    for (int i = 1; i <= nnd; ++i)
      if (s.STATUS(i) == 'D' && !SMINDL(s.CAP(i)))
        W.qflow0(i) = fluid::TiedPasses::start_flow(i, W.temp0, W.ftemp0);
  for (int i = 1; i <= nnd; ++i) {
    if (!W.tied.released(i)) continue;
    W.qflow0(i) = W.tied.opening_flow(i);
    W.tprev(i) = s.TEMP(i);
  }
  // A massless node released: balanced against the step's start, the start
  // flows of the nodes linked to it formed again from its balanced value.
  if (W.tied.balance_released_massless(W.temp0, Span1<double>(s.TEMP.window(1, nnd)), W.ftemp0, "FBTCL3") > 0)
    for (int i = 1; i <= nnd; ++i) {
      if (W.tied.released_massless(i)) W.tprev(i) = s.TEMP(i);
      if (W.tied.linked_to_released_massless(i))
        W.qflow0(i) = fluid::TiedPasses::start_flow(i, W.temp0, W.ftemp0);
    }
  W.tied.rebuild_held_fluid(Span1<const double>(s.TEMP.window(1, s.FLAGS(flag::kThermalNodes))),
                            Span1<const double>(s.FTEMP.window(1, s.FLAGS(flag::kFluidNodes))), cc::DTIMEU());
}

}  // namespace

void FGFITR(fluid::TwoPhaseWork& W, int IATMIN, double& RH, double& RP, int& ICONV) {
  ModelStore& s = store();
  const int nfn = s.FLAGS(flag::kFluidNodes), nfc = s.FLAGS(flag::kLinks), nnd = s.FLAGS(flag::kThermalNodes);
  int fluid_converged = 1, thermal_converged = 1;
  ICONV = 0;
  bool first_iteration = true;
  double dh = 0.0, dp = 0.0;
  cc::FRLXCC() = 0.0;
  cc::LOOPCT() = 0;
  cc::NFRLXC() = 0;
  cc::NRLXMC() = 0;
  cc::RELXMC() = 0.0;
  cc::SUMFLL() = 0;
  cc::SUMTHL() = 0;
  W.quasi_steady = cc::QTRSOL() == "YES" ? 1 : 0;
  W.unphysical = 0;
  if (W.quasi_steady == 1) sub_network_masses(W);
  if (nnd > 0) {
    W.tied.note_opening(W.temp0, W.ftemp0);
    W.tied.rebuild_held_fluid(W.temp0, W.ftemp0, cc::DTIMEU());
  }
  // A VARIABLES1 call of the iteration that changes the network forms the
  // groups, κ and stop history of the thermal passes again.
  auto watch = [&] {
    if (nnd > 0 && W.tied.changed()) rebuild_groups(W);
  };
  const LinkCoefficients coeff{W.kcon, W.ca, W.cb, W.cs, W.link_state};

  for (long long k = 1;; ++k) {
    cc::LOOPCT() += 1;
    int thermal_passes = 0;
    // The held changes taken when the enthalpy system was solved.
    long long solved_with = W.held.taken();
    const double dpprev = dp, dhprev = dh;
    dp = dh = 0.0;
    STSOLT(fluid::kWhole);
    V10001();
    W.held.take(W);
    watch();
    cc::FRLXCC() = 0.0;
    cc::NFRLXC() = 0;
    cc::RELXMC() = 0.0;
    cc::NRLXMC() = 0;

    if (nfn > 0) {
      cc::SUMFLL() += 1;
      cc::SUMTHL() += 1;
      STSOLT(fluid::kThermal);
      V10001();
      W.held.take(W);
      watch();
      FCNGTK(W.inverse, W.diag, W.matrix, W.rhs, W.rho, W.rho0, W.h0, W.p0, W.area0, W.msor0, W.mflow0,
             W.volrate);
      dh = solve(W, W.hnew, 1);
      solved_with = W.held.taken();

      STSOLT(fluid::kFluid);
      V10001();
      W.held.take(W);
      watch();
      if (nfc > 0) {
        FCMOMK(W.quasi_steady, W.rho, W.rho0, W.mflow0, W.volrate, coeff);
        W.links_formed = true;
      }
      FGFIPS(W.quasi_steady, W.nsub, W.sub_ends, W.submass, W.order, W.inverse, W.first_col, W.diag, W.rho,
             W.rho0, W.p0, W.hnew, W.drhodp, W.drhodh, coeff, W.matrix, W.rhs);
      dp = solve(W, W.pnew, 2);

      if (!first_iteration) {
        fluid::relax_factor(dp, dpprev, RP);
        fluid::relax_factor(dh, dhprev, RH);
      }
      first_iteration = false;
      fluid::relax_floor(IATMIN, RH, RP);
      const double damp = std::min(RH, RP);
      cc::DAMPM() = damp;

      if (nfc > 0) FMCALC(W.quasi_steady, W.rho, W.drhodp, W.drhodh, W.p0, W.h0, W.pnew, W.hnew, coeff);
      // A held node keeps what model code holds, undamped: its row took
      // the store's value before a later VARIABLES1 call may have changed it.
      for (int i = 1; i <= nfn; ++i) {
        const char status = s.FLSTT(i);
        W.hnew(i) = fluid::holds_energy(status) ? s.FENTH(i) : s.FENTH(i) + damp * (W.hnew(i) - s.FENTH(i));
        W.pnew(i) =
            fluid::holds_pressure(status) ? s.FPRESS(i) : s.FPRESS(i) + damp * (W.pnew(i) - s.FPRESS(i));
      }
      CVOLSP(s.FCMP, nfn, W.pnew, s.FPRESS, 1, cc::DTIMEU(), s.FVCF, W.volrate, s.FDIA, s.FLEN, s.FLAF,
             s.FVOL);
      // A state below absolute zero, or of no volume, has no properties
      // (they would be read at their correlations' end values, where the
      // iteration can settle): the step ends unconverged at once and is
      // repeated shorter, or ends the run at the minimum step (FFITST).
      W.unphysical = pressure_or_volume_not_physical(W.pnew);
      if (W.unphysical == 0) {
        FGUPDT(cc::DAMPM(), s.FENTH, W.hnew, W.pnew, cc::FRLXCA(), s.FTYPE, nfn, nnd, cc::PABS(),
               cc::RELXMA(), cc::RELXMC(), cc::TABS(), fluid_converged, W.drhodh, W.drhodp, s.FLRG,
               cc::FRLXCC(), cc::NFRLXC(), s.FQUAL, W.rho, s.FTEMP);
        W.unphysical = temperature_not_physical(nfn);
      }
      for (int i = 1; i <= nfn; ++i) {
        s.FENTH(i) = W.hnew(i);
        s.FPRESS(i) = W.pnew(i);
      }
      W.held.note_stored();
      if (W.unphysical != 0) {
        STSOLT(fluid::kWhole);
        return;
      }
    }

    // Where every unit has κ <= 0.5 the thermal side has converged when one
    // pass settled it; else a tied group can settle within each call while
    // the fluid still moves it, so the call must also have moved no node by
    // more than RELXCA.
    bool thermal_done = true;
    if (nnd > 0) {
      const int first_pass = cc::LOOPCT() > 1 && fluid_converged == 1 ? 1 : 0;
      const Span1<const double> temp(s.TEMP.window(1, nnd));
      const bool loose = !W.tied.per_node();
      if (!loose) W.tied.mark(temp);
      FWBKT3(W, cc::NLOOPT(), first_pass, thermal_passes, thermal_converged);
      cc::SUMTHL() += thermal_passes;
      thermal_done =
          thermal_converged == 1 && (loose ? thermal_passes <= 1 : W.tied.moved(temp) <= cc::RELXCA());
    }
    // A held value that model code changed after the enthalpy solve (at
    // the FLUID call or in the thermal passes) is solved in one more
    // iteration.
    if (fluid_converged == 1 && thermal_done && W.held.taken() == solved_with) ICONV = 1;
    if (k > kIterationGuard) ERROR("FGFITR");
    if (cc::LOOPCT() >= cc::NLOOP() || ICONV == 1) {
      STSOLT(fluid::kWhole);
      return;
    }
  }
}

namespace {

// Thermal node i's conductance sums (SNGSUM) at the store's temperatures.
struct NodeSums {
  double s1 = 0.0, s2 = 0.0, s3 = 0.0, s4 = 0.0, s5 = 0.0, s6 = 0.0;
};
NodeSums node_sums(int i) {
  const ModelStore& s = store();
  NodeSums x;
  SNGSUM(s.GFLO, s.GLIN, s.GRAD, s.FLAGS(flag::kGF), s.FLAGS(flag::kGL), s.FLAGS(flag::kGR),
         s.FLAGS(flag::kThermalNodes), i, cc::STEFAN(), s.TEMP, cc::TABS(), s.FTEMP, x.s1, x.s2, x.s3, x.s4,
         x.s5, x.s6, s.GFST, s.GLST, s.GRST, s.FLAGS(flag::kCseqLength), s.STATUS, s.CSEQ, s.CSP);
  return x;
}

// How much the heat from the fluid neighbours falls as a node at T
// (absolute ta) warms, estimated from the change of its fluid sums S1, S2
// since the previous pass (GPREV, GTPREV at TPREV); 0 without IDERIV.
double fluid_derivative(double ta, double T, double TPREV, double S1, double S2, double GPREV, double GTPREV,
                        int IDERIV) {
  double deriv = 0.0;
  if (IDERIV == 1 && !SMINDL(T - TPREV)) {
    const double delta = T - TPREV;
    deriv = ta * (S1 - GPREV) / delta - (S2 - GTPREV) / delta;
    if (!(deriv >= 0.0)) deriv = 0.0;  // negative or not a number
  }
  return deriv;
}

// FBTCL3's update of node i, its previous-pass memory kept; returns its
// change.
double node_pass(fluid::TwoPhaseWork& W, int i, int deriv, int& ierr) {
  ModelStore& s = store();
  const NodeSums x = node_sums(i);
  const double before = s.TEMP(i);
  FBTCL3(s.CAP(i), cc::DAMPT(), cc::DTIMEU(), i, W.gprev(i), W.gtprev(i), W.tprev(i), s.QALB(i), s.QEAR(i),
         s.QINT(i), s.QRES(i), s.QSOL(i), W.qflow0(i), x.s1, x.s2, x.s3, x.s4, x.s5, x.s6, cc::TABS(),
         s.TEMP(i), W.temp0(i), deriv, ierr, cc::RELXCC(), cc::NRLXCC());
  W.gprev(i) = x.s1;
  W.gtprev(i) = x.s2;
  W.tprev(i) = before;
  return s.TEMP(i) - before;
}

// One joint Newton step of tied group g, each member's row FBTCL3's: a node
// with a capacitance c = C / DTIMEU the trapezoid with its step-start flow
// QFLOW0 as the forward half (coefficient c + (G + deriv) / 2 + 2 r), one
// without its full balance (deriv + G + 4 r); the fluid held. Each member's
// change is noted in the stop test when the passes are judged node by node.
// False when the solve failed (nothing moved).
bool joint_pass(fluid::TwoPhaseWork& W, int g, int deriv) {
  ModelStore& s = store();
  const int nnd = s.FLAGS(flag::kThermalNodes);
  const double stefan = cc::STEFAN(), tabs = cc::TABS(), dt = cc::DTIMEU(), dampt = cc::DAMPT();
  const Span1<double> temp(s.TEMP.window(1, nnd));
  const Span1<const double> ftemp(s.FTEMP.window(1, s.FLAGS(flag::kFluidNodes)));
  fluid::TiedPasses& tied = W.tied;
  const std::span<const int> members = tied.members(g);
  tied.joint_start(g);
  for (const int i : members) {
    if (s.STATUS(i) != 'D') {
      tied.joint_hold(i);
      continue;
    }
    const NodeSums x = node_sums(i);
    const FluidCoupling fc = fluid_coupling(i, temp.span(), ftemp.span(), stefan, tabs);
    const double ti = temp(i), tai = ti + tabs;
    const double d = fluid_derivative(tai, ti, W.tprev(i), x.s1, x.s2, W.gprev(i), W.gtprev(i), deriv);
    // The fluid's part of the balance, from temperature differences, and
    // its slope.
    const double fluid_flow = fc.gt - fc.g * ti + fc.rt4 - fc.r * solver::pow4(tai);
    const double fluid_slope = fc.g + 4.0 * fc.r * solver::pow3(tai);
    const double q = solver::node_load(s, i);
    if (SMINDL(s.CAP(i))) {
      const double a = fluid_slope + d;
      tied.joint_row(i, 1.0, a, q + fluid_flow + a * ti, temp);
    } else {
      const double c = s.CAP(i) / dt;
      const double own = 0.5 * (fluid_slope + d);
      tied.joint_row(i, 0.5, c + own, q + c * W.temp0(i) + 0.5 * (W.qflow0(i) + fluid_flow) + own * ti, temp);
    }
  }
  if (!tied.joint_solve()) return false;
  for (const int i : members) {
    if (s.STATUS(i) != 'D') continue;  // held
    const NodeSums x = node_sums(i);
    const double before = temp(i), v = tied.joint_change(i);
    temp(i) = before + dampt * v;
    solver::keep_largest(v, i, cc::RELXCC(), cc::NRLXCC());
    W.gprev(i) = x.s1;
    W.gtprev(i) = x.s2;
    W.tprev(i) = before;
    if (tied.per_node()) tied.stop().note(i, v);
    // Written so that a temperature that is not a number counts as a runaway.
    if (!(temp(i) <= 1.0e10)) solver::runaway_fatal("FGENFI", i, 1, "FBTCL3", 255);
  }
  return true;
}

}  // namespace

void FWBKT3(fluid::TwoPhaseWork& W, int NLOOPT, int IFIRST, int& NPASS, int& ICONVT) {
  ModelStore& s = store();
  const int nnd = s.FLAGS(flag::kThermalNodes);
  const double relxca = cc::RELXCA(), tabs = cc::TABS();
  fluid::TiedPasses& tied = W.tied;
  // Where some unit's κ is above 0.5, or a group's joint solve failed, each
  // node is judged by its own corrections over the call's passes; else the
  // passes stop on their largest correction.
  if (tied.per_node()) tied.stop().forget();
  STSOLT(fluid::kThermal);
  NPASS = 0;
  int ierr = 0;
  do {
    ++NPASS;
    cc::RELXCC() = 0.0;
    const int deriv = NPASS == 1 && IFIRST == 0 ? 0 : 1;
    V10001();
    W.held.take(W);
    if (tied.changed()) rebuild_groups(W);
    double scale = 0.0;
    auto node = [&](int m) {
      const double change = node_pass(W, m, deriv, ierr);
      if (tied.per_node()) tied.stop().note(m, change);
    };
    for (int i = 1; i <= nnd; ++i) {
      if (s.STATUS(i) != 'D') continue;
      const int g = tied.group_of(i);
      if (g != 0) {
        // A group is solved at its first member still a diffusion node (a
        // member that model code has made a boundary is held), in one joint
        // step.
        if (tied.entry(g) != i) continue;
        for (const int m : tied.members(g)) scale = std::max(scale, std::abs(s.TEMP(m) + tabs));
        tied.solve(
            g, [&] { return joint_pass(W, g, deriv); }, node);
        continue;
      }
      scale = std::max(scale, std::abs(s.TEMP(i) + tabs));
      node(i);
    }
    if (tied.per_node())
      fluid::TiedPasses::report(tied.stop().judge_all(
                                    nnd, [&](int i) { return s.STATUS(i) == 'D'; }, scale, relxca),
                                relxca);
    ICONVT = relxca >= cc::RELXCC() ? 1 : 0;
  } while (NPASS < NLOOPT && ICONVT != 1 && ierr == 0);
  STSOLT(fluid::kWhole);
}

void SNGSUM(const Block<double>& GFLO, const Block<double>& GLIN, const Block<double>& GRAD, int /*NDGF*/,
            int /*NDGL*/, int /*NDGR*/, int NND, int I, double STEFAN, const Block<double>& TEMP, double TABS,
            const Block<double>& FTEMP, double& S1, double& S2, double& S3, double& S4, double& S5,
            double& S6, const Block<char>& GFST, const Block<char>& GLST, const Block<char>& GRST, int LENCSQ,
            const Block<char>& STATUS, const Block<int>& CSEQ, const Block<int>& CSP) {
  constexpr int kGL = 1, kGR = 2, kGF = 3;
  S1 = S2 = S3 = S4 = S5 = S6 = 0.0;
  int isect = 0, iptr = 0, k = 0, j = 0;
  PassGuard guard("SNGSUM");
  for (;;) {
    STUNPK(0, LENCSQ, NND, I, STATUS, CSEQ, CSP, isect, iptr, k, j);
    if (isect > kGF) break;
    guard.pass();
    const bool fluid_neighbour = j > NND;
    const double tj = (fluid_neighbour ? FTEMP(j - NND) : TEMP(j)) + TABS;
    double g = 0.0;
    if (isect == kGL) {
      if (GLST(k) != 'A') continue;
      g = GLIN(k);
    } else if (isect == kGF) {
      if (k <= 0 || GFST(k) != 'A') continue;
      g = GFLO(k);
    } else if (isect == kGR) {
      if (GRST(k) != 'A') continue;
      S5 += GRAD(k);
      S6 += GRAD(k) * tj * tj * tj * tj;
      continue;
    }
    if (fluid_neighbour) {
      S1 += g;
      S2 += g * tj;
    } else {
      S3 += g;
      S4 += g * tj;
    }
  }
  S5 *= STEFAN;
  S6 *= STEFAN;
}

void FBTCL3(double CAP, double DAMPT, double DTIMEU, int I, double GPREV, double GTPREV, double TPREV,
            double QALB, double QEAR, double QINT, double QRES, double QSOL, double QFLOW0, double S1,
            double S2, double S3, double S4, double S5, double S6, double TABS, double& T, double T0,
            int IDERIV, int& IERR, double& RELXCC, int& NRLXCC) {
  const double ta = T + TABS;
  const double q = QALB + QEAR + QINT + QRES + QSOL;
  const double r = S5 * ta * ta * ta;
  const double g = S3 + S1;

  const double deriv = fluid_derivative(ta, T, TPREV, S1, S2, GPREV, GTPREV, IDERIV);

  double d;
  if (SMINDL(CAP)) {
    if (SMINDL(g) && SMINDL(S5)) {
      d = std::abs(q) > 1.0e-37 ? 1.0e20 : 0.0;
    } else if (SMINDL(g)) {
      d = std::pow((q + S6) / S5, 0.25) - ta;
    } else if (SMINDL(S5)) {
      d = (q + S4 + S2 - ta * g) / (deriv + g);
    } else {
      d = (q + S4 + S2 + S6 - ta * (r + g)) / (deriv + g + 4.0 * r);
    }
  } else {
    const double c = CAP / DTIMEU;
    const double h = 0.5 * (S4 + S2 + S6 + QFLOW0) + q + (T0 + TABS) * c - (c + 0.5 * (S3 + S1 + r)) * ta;
    const double j = c + 0.5 * (S3 + S1 + deriv) + 2.0 * r;
    d = h / j;
  }
  const double tnew = T + DAMPT * d;
  if (std::abs(d) > RELXCC) {
    RELXCC = std::abs(d);
    NRLXCC = I;
  }
  T = tnew;
  // Written so that a temperature that is not a number counts as a runaway.
  if (!(tnew <= 1.0e10)) {
    IERR = 1;
    solver::runaway_fatal("FGENFI", I, 1, "FBTCL3", 255);
  }
}

}  // namespace tnet
