// FGFIIT: the time loop of the two-phase solver. Every pass lets the step
// manager FFITST judge the step just computed (accept it, or restore the
// state of its start and halve it), then predicts the thermal nodes
// (TSTAB2), applies the prescribed volume changes (CVOLST) and computes the
// next step with the coupled iteration FGFITR.
#include <algorithm>
#include <cmath>
#include <string>

#include "diagnostics/edit.hpp"
#include "diagnostics/interrupt.hpp"
#include "diagnostics/messages.hpp"
#include "diagnostics/search.hpp"
#include "diagnostics/undefined.hpp"
#include "fluids/properties/properties.hpp"
#include "fluids/solvers/common/conventions.hpp"
#include "fluids/solvers/common/link_services.hpp"
#include "fluids/solvers/common/sums.hpp"
#include "fluids/solvers/two_phase/two_phase_impl.hpp"
#include "model_program.hpp"
#include "solvers/node_arith.hpp"
#include "solvers/node_fatal.hpp"
#include "solvers/services.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"

namespace tnet {

namespace {

constexpr long long kStepLimit = 2'000'000'000;

// A step not longer than this multiple of the step floor (DTMIN, or the
// floor that stands for it when it is undefined) counts as at the minimum.
constexpr double kMinimumSlack = 1.000001;

// The number of FGENFI's FATAL ERROR on a step that no longer advances.
constexpr int kTooSmallNumber = 10;

// The number of its FATAL ERROR on a state that is not physical at DTMIN.
constexpr int kNotPhysicalNumber = 11;

// The number of its FATAL ERROR on a thermal node below absolute zero.
constexpr int kBelowZeroNumber = 12;

// The number of its FATAL ERROR on a step length that is not a number.
constexpr int kStepNotANumber = 13;

// The FATAL ERROR `number` of a fluid state, `text` followed by the context
// of fluid node `node`.
[[noreturn]] void fluid_state_fatal(std::string_view text, int number, int node) {
  solver::node_fatal(text, fluid::node_number(node), number, "FFITST", 255);
}

// A fluid state that is not a number is never accepted: the comparisons of
// the iteration are false for it, so it would otherwise reach the results.
void check_finite_state() {
  ModelStore& s = store();
  const int nfn = s.FLAGS(flag::kFluidNodes);
  const int nfc = s.FLAGS(flag::kLinks);
  int bad = 0;
  for (int i = 1; i <= nfn && bad == 0; ++i)
    if (!std::isfinite(s.FPRESS(i)) || !std::isfinite(s.FENTH(i)) || !std::isfinite(s.FTEMP(i))) bad = i;
  for (int k = 1; k <= nfc && bad == 0; ++k)
    if (fluid::link_active(s.FLST(k)) && !std::isfinite(s.FMFLO(k))) bad = s.FNPAIR(1, k);
  if (bad != 0) fluid_state_fatal("FGENFI: Fluid state is not a number@", 9, bad);
}

// The step-start copies of an accepted state.
void save_step_start(fluid::TwoPhaseWork& W) {
  ModelStore& s = store();
  const int nfn = s.FLAGS(flag::kFluidNodes), nfc = s.FLAGS(flag::kLinks), nnd = s.FLAGS(flag::kThermalNodes);
  for (int i = 1; i <= nfn; ++i) {
    W.drhodh0(i) = W.drhodh(i);
    W.drhodp0(i) = W.drhodp(i);
    W.rho0(i) = W.rho(i);
    W.p0(i) = s.FPRESS(i);
    W.h0(i) = s.FENTH(i);
    W.ftemp0(i) = s.FTEMP(i);
    W.qual0(i) = s.FQUAL(i);
    W.vol0(i) = s.FVOL(i);
    W.area0(i) = s.FLAF(i);
    W.msor0(i) = s.FMSOR(i);
  }
  for (int k = 1; k <= nfc; ++k) {
    W.mflow0(k) = s.FMFLO(k);
    W.cmflh0(k) = s.CMFLH(k);
  }
  for (int i = 1; i <= nnd; ++i) W.temp0(i) = s.TEMP(i);
  W.held.accept();
}

// Back to the last accepted state. FMSOR and FDIA are not restored, nor the
// enthalpy and pressure iterates (the repeated step measures its first
// change from the rejected step's last values). Of the thermal nodes only
// the diffusion nodes are restored: a node that model code made a boundary
// within the rejected step keeps the temperature it holds (the one model
// code set, or where the node stood at the call that made it one), as the
// thermal solvers keep it; a node it released takes its step-start value.
// Of a held fluid node only what the solver computes is restored: an
// enthalpy or a pressure that model code changed within the rejected step
// stays, the node's temperature and quality formed from it.
void restore_step_start(fluid::TwoPhaseWork& W) {
  ModelStore& s = store();
  const int nfn = s.FLAGS(flag::kFluidNodes), nfc = s.FLAGS(flag::kLinks), nnd = s.FLAGS(flag::kThermalNodes);
  for (int i = 1; i <= nfn; ++i) {
    const bool energy = W.held.energy_changed(i), pressure = W.held.pressure_changed(i);
    if (!pressure) s.FPRESS(i) = W.p0(i);
    if (!energy) {
      s.FENTH(i) = W.h0(i);
      s.FTEMP(i) = W.ftemp0(i);
      s.FQUAL(i) = W.qual0(i);
    }
    if (energy || (pressure && fluid::holds_energy(s.FLSTT(i)))) fluid::state_from_enthalpy(i);
    W.rho(i) = W.rho0(i);
    W.drhodp(i) = W.drhodp0(i);
    W.drhodh(i) = W.drhodh0(i);
    s.FVOL(i) = W.vol0(i);
    if (s.FVCF(i) == 'A' && !SMINDL(s.FLEN(i))) {
      s.FLAF(i) = s.FVOL(i) / s.FLEN(i);
    } else if (s.FVCF(i) == 'L') {
      s.FLEN(i) = s.FVOL(i) / s.FLAF(i);
    }
  }
  for (int k = 1; k <= nfc; ++k) {
    s.FMFLO(k) = W.mflow0(k);
    s.CMFLH(k) = W.cmflh0(k);
  }
  for (int i = 1; i <= nnd; ++i)
    if (s.STATUS(i) == 'D') s.TEMP(i) = W.temp0(i);
  W.held.note_stored();
}

// An absolute temperature within the rounding floor of 0 K counts as 0 K.
double absolute(double temp, double tabs) {
  const double ta = temp + tabs;
  return std::abs(ta) <= fluid::kZeroKelvinFloor ? 0.0 : ta;
}

// Whether the step just computed leaves a diffusion node's absolute
// temperature below half its value at the step's start (below 0 K among
// them): a change that the trapezoid does not resolve, whether the node
// radiates or is a stiff linear one, so the step is shortened as an
// unconverged one is. Both ends are taken to the rounding floor of 0 K, so
// that a node that sits at 0 K by rounding (TEMP a unit in the last place
// of TABS off -TABS) does not halve every step.
bool halves_an_absolute_temperature(const fluid::TwoPhaseWork& W) {
  const ModelStore& s = store();
  const int nnd = s.FLAGS(flag::kThermalNodes);
  const double tabs = cc::TABS();
  for (int i = 1; i <= nnd; ++i)
    if (s.STATUS(i) == 'D' && absolute(s.TEMP(i), tabs) < 0.5 * absolute(W.temp0(i), tabs)) return true;
  return false;
}

// The length of the next step after an accepted one.
double next_step_length(fluid::StepControl& S, int nfc) {
  double dtnew;
  if (!SDUNDF(cc::DTIMEI())) {  // the first word tested for the undefined marker
    dtnew = cc::DTIMEI();
  } else if (nfc >= 1) {
    dtnew = cc::RLCOUR() * cc::DTCOUR();
  } else {
    dtnew = cc::DTMAX();
  }
  dtnew = fluid::at_least(fluid::at_most(dtnew, cc::DTMAX()), cc::DTMIN());
  // A step that is not a number would run to the next output time: never
  // taken, and no bound stands in for it.
  if (std::isnan(dtnew))
    fatal(
        "FGENFI: Time step is not a number@DTIMEI, or RLCOUR times the Courant limit of the mass flow links "
        "(DTCOUR " +
            edit::G(12, 5, cc::DTCOUR()) + "), or DTMAX gives the step length",
        kStepNotANumber, "FFITST");
  if (S.halved == 1) {
    if (dtnew > 1.5 * cc::DTIMEU()) {
      dtnew = 1.5 * cc::DTIMEU();
    } else {
      S.halved = 0;
    }
  }
  return dtnew;
}

// After model code changed the network at a step's start: every massless
// diffusion node balanced again against it (the other thermal nodes and the
// fluid held) in TEMP and in the step-start copy, so that TSTAB2's forward
// half and the passes' start are the changed network's. A runaway ends the
// run as the passes' do; the passes balance the nodes again within the
// step, so sweeps that did not settle are not reported here.
void balance_at_step_start(fluid::TwoPhaseWork& W) {
  ModelStore& s = store();
  const int nnd = s.FLAGS(flag::kThermalNodes);
  const Span1<double> temp(s.TEMP.window(1, nnd));
  const solver::MasslessBalance::Outcome out =
      W.tied.balance_massless(temp, Span1<const double>(s.FTEMP.window(1, s.FLAGS(flag::kFluidNodes))));
  if (out.runaway != 0) solver::runaway_fatal("FGENFI", out.runaway, 1, "FBTCL3", 255);
  for (int i = 1; i <= nnd; ++i) W.temp0(i) = s.TEMP(i);
}

}  // namespace

void FGFIIT(fluid::TwoPhaseWork& W, double TOUT, double TREG) {
  ModelStore& s = store();
  const int nfn = s.FLAGS(flag::kFluidNodes), nnd = s.FLAGS(flag::kThermalNodes);
  cc::LOOPCT() = 0;
  fluid::StepControl S;
  S.output.next = TOUT;
  S.output.regular = TREG;

  int ierr = 0;
  SCOPYD(s.FENTH.all(), nfn, ierr, W.hnew.span());
  SCOPYD(s.FPRESS.all(), nfn, ierr, W.pnew.span());
  SZEROD(W.size, W.matrix.span(), ierr);
  const bool run = (nfn > 0 || nnd > 0) && W.size >= 1 && ierr == 0;

  for (long long pass = 1; run; ++pass) {
    FFITST(W, S);
    if (cc::DTIMEU() > 0.0) {
      if (nnd > 0) {
        STSOLT(fluid::kThermal);
        V10001();
        W.held.take(W);
        if (W.tied.changed()) balance_at_step_start(W);
        TSTAB2(W);
      }
      CVOLST(nfn, nfn, cc::DTIMEU(), s.FVDT, s.FVCF, s.FDIA, s.FLEN, s.FLAF, s.FVOL, W.volrate);
      FGFITR(W, S.at_minimum, S.rh, S.rp, S.converged);
    }
    if (pass > kStepLimit)
      fatal("Too many time steps in transient solution@Solver FGENFI. Maximum " + edit::I(10, kStepLimit) +
                " time steps allowed.",
            1, "FGFIIT");
    if (cc::TIMEO() + 0.1 * cc::DTIMEU() >= cc::TIMEND()) break;
  }
  STSOLT(fluid::kWhole);
}

void FFITST(fluid::TwoPhaseWork& W, fluid::StepControl& S) {
  ModelStore& s = store();
  const int nfc = s.FLAGS(flag::kLinks);
  double dtnew = 0.0;
  bool accept = true;
  // The floor of the halving, taken at the call's first judgement (TIMEO
  // is then the call's start).
  if (S.floor <= 0.0) S.floor = fluid::step_floor();
  if (cc::DTIMEU() > S.floor * kMinimumSlack) {
    S.at_minimum = 0;
    if (S.converged == 0 || halves_an_absolute_temperature(W)) {
      accept = false;
      dtnew = std::max(0.5 * cc::DTIMEU(), S.floor);
      S.halved = 1;
    }
  } else {
    S.at_minimum = 1;
    // Accepting an unconverged step is for a state that is merely not
    // settled; one that is not physical cannot be shortened further.
    if (S.converged == 0 && W.unphysical != 0)
      fluid_state_fatal("FGENFI: Fluid state is not physical@" + fluid::floor_note(S.floor),
                        kNotPhysicalNumber, W.unphysical);
    if (S.converged == 0)
      SETERX(
          "Non-convergence in FGENFI@Timestep at minimum, solution cannot converge within NLOOP iterations",
          2, 1, "FFITST");
  }

  if (accept) {
    check_finite_state();
    if (cc::DTIMEU() > 0.0) W.held.form_held_temperatures(W);
    if (cc::DTIMEU() > 0.0)
      fluid::check_absolute_zero("FGENFI", kBelowZeroNumber,
                                 S.at_minimum != 0 ? fluid::floor_note(S.floor) : "");
    save_step_start(W);
    if (nfc < 1) {
      cc::DTCOUR() = 0.0;
    } else {
      SFICOU(s.FLEN, s.FLAF, s.FNPAIR, s.FPRESS, s.FTYPE, s.FMFLO, nfc, s.FLAGS(flag::kFluidNodes),
             s.FLAGS(flag::kThermalNodes), s.FQUAL, s.FTEMP, cc::DTCOUR());
    }
    if (cc::DTIMEU() > 0.0) {
      V20001();
    } else {
      cc::DTIMEU() = SRLMAX();
    }
    dtnew = next_step_length(S, nfc);
    S.output.output_rule(W.events, solver::OutputSchedule::Clock::AfterOutput);
    stop_if_interrupted();
    cc::TIMEO() = cc::TIMEN();
  } else {
    restore_step_start(W);
    // A change that model code made within the rejected step is balanced
    // for its repeat, as one made at its opening would be.
    if (W.tied.changed_within_step()) balance_at_step_start(W);
  }

  // The next step: at most two steps' length to the next output time, ended
  // early at a step event; a remainder shorter than two steps is taken in
  // two equal halves.
  const double timeo = cc::TIMEO();
  const double timen = solver::step_end(W.events, timeo, dtnew, S.output.next);
  cc::TIMEN() = timen;
  cc::TIMEM() = (timeo + timen) / 2.0;
  cc::DTIMEU() = timen - timeo;

  // A step that no longer advances would repeat forever (OUTINT of 0 or
  // less stops the output times).
  solver::check_advance("FGENFI", kTooSmallNumber, cc::DTIMEU());
}

void SFICOU(const Block<double>& FLEN, const Block<double>& FLAF, const Block2<int>& FNPAIR,
            const Block<double>& FPRESS, const Block<Name24>& FTYPE, const Block<double>& FMFLO, int NFC,
            int /*NFN*/, int NND, const Block<double>& FQUAL, const Block<double>& FTEMP, double& DTCOUR) {
  DTCOUR = SRLMAX();
  for (int k = 1; k <= NFC; ++k) {
    const int a = FNPAIR(1, k), b = FNPAIR(2, k);
    const double ra = XRHO(FPRESS(a), FTEMP(a), FQUAL(a), FTYPEI(FTYPE(a).view()), NND + a);
    const double rb = XRHO(FPRESS(b), FTEMP(b), FQUAL(b), FTYPEI(FTYPE(b).view()), NND + b);
    const double rho = (ra + rb) / 2.0;
    const double len = (FLEN(a) + FLEN(b)) / 2.0;
    const double area = (FLAF(a) + FLAF(b)) / 2.0;
    if (SMINDL(FMFLO(k))) continue;
    DTCOUR = std::min(DTCOUR, len * rho * area / std::abs(FMFLO(k)));
  }
}

void TSTAB2(fluid::TwoPhaseWork& W) {
  ModelStore& s = store();
  const int nnd = s.FLAGS(flag::kThermalNodes);
  const double tabs = cc::TABS(), stefan = cc::STEFAN(), dt = cc::DTIMEU();
  auto load = [&](int i) { return solver::node_load(s, i); };
  cc::CSGMIN() = SRLMAX();
  // Forward estimate of every capacitive diffusion node from the state at
  // the step's start.
  for (int i = 1; i <= nnd; ++i) {
    if (s.STATUS(i) != 'D' || SMINDL(s.CAP(i))) continue;
    double g = 0.0, gt = 0.0;
    FSTGSM(i, W.temp0.span(), W.ftemp0.span(), stefan, tabs, g, gt);
    W.qflow0(i) = gt - W.temp0(i) * g;
    const double c = s.CAP(i) / dt;
    s.TEMP(i) = (c * W.temp0(i) + load(i) + W.qflow0(i)) / c;
    if (!SMINDL(g) && cc::CSGMIN() > s.CAP(i) / g) {
      cc::CSGMIN() = s.CAP(i) / g;
      cc::NCSGMN() = i;
    }
  }
  // One correction of every arithmetic node, at the estimated temperatures.
  for (int i = 1; i <= nnd; ++i) {
    if (s.STATUS(i) != 'D' || !SMINDL(s.CAP(i))) continue;
    double g = 0.0, gt = 0.0, gr = 0.0, grt4 = 0.0;
    SFGSUM(0, i, s.TEMP.all(), W.ftemp0.span(), stefan, tabs, g, gt, gr, grt4);
    const double ti = s.TEMP(i) + tabs;
    const double q = load(i);
    double d;
    if (SMINDL(g) && SMINDL(gr)) {
      d = std::abs(q) > 1.0e-37 ? 1.0e20 : 0.0;
    } else if (SMINDL(g)) {
      d = std::pow((grt4 + q) / gr, 0.25) - ti;
    } else if (SMINDL(gr)) {
      d = (gt + q) / g - ti;
    } else {
      d = (gt + q + grt4 - ti * (g + gr * ti * ti * ti)) / (4.0 * gr * ti * ti * ti + g);
    }
    s.TEMP(i) += d;
  }
}

}  // namespace tnet
