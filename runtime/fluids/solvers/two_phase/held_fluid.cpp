// HeldFluid (two_phase_impl.hpp): what model code sets on a held fluid node
// or a mass source, taken into FGENFI's iteration after each VARIABLES1
// call; and a node's state formed from its enthalpy.
#include <algorithm>
#include <cmath>

#include "fluids/properties/properties.hpp"
#include "fluids/solvers/common/conventions.hpp"
#include "fluids/solvers/common/fluid_walk.hpp"
#include "fluids/solvers/common/initial_states.hpp"
#include "fluids/solvers/common/link_services.hpp"
#include "fluids/solvers/two_phase/two_phase_energy_impl.hpp"
#include "fluids/solvers/two_phase/two_phase_impl.hpp"
#include "solvers/node_fatal.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/run_state.hpp"
#include "store/text.hpp"

namespace tnet::fluid {

namespace {

// Messages of FGFITR (1 and 2 are its zero pivots).
constexpr int kTemperatureRefused = 3;
constexpr int kSourceRefused = 4;

// Fluid node i's state descriptor in its canonical spelling, blank when
// it is none.
FStr<4> descriptor(int i) {
  FStr<4> pair = store().FFST(i).view().substr(0, 4);
  int ok = 0;
  STCHEK(pair.span(), ok);
  return ok != 0 ? pair : FStr<4>{};
}

// Whether fluid node i's state descriptor names the temperature ("P&T", or
// "T&VQ" with its quality), in any of its spellings.
bool names_temperature(int i) {
  const FStr<4> pair = descriptor(i);
  return pair == "P&T" || pair == "T&VQ";
}

// FHSOR of fluid node i formed from its FRSOR, as the completion of its
// state forms it, the node's own state left as it is.
void source_from_temperature(int i) {
  ModelStore& s = store();
  double fla = s.FLAF(i), fe = s.FENTH(i), fr = s.FRSOR(i), fw = s.FWSOR(i), p = s.FPRESS(i), vq = s.FQUAL(i),
         t = s.FTEMP(i), sphum = s.FSPHUM(i), vol = s.FVOL(i);
  FStr<4> regime = s.FLRG(i).view();
  FGEIND(s.FDIA(i), s.FMSOR(i), s.FFST(i).view(), s.FTYPE(i).view(), s.FLEN(i), node_number(i), cc::PABS(),
         s.FPHI(i), fla, fe, s.FHSOR(i), fr, regime.span(), fw, p, vq, t, sphum, vol);
}

}  // namespace

void state_from_enthalpy(int i) {
  ModelStore& s = store();
  const EnthalpyState state = enthalpy_state(s.FPRESS(i), s.FENTH(i), fluid_index(i), node_number(i));
  s.FQUAL(i) = state.quality;
  s.FTEMP(i) = state.temp;
  s.FLRG(i) = state.regime;
}

namespace {

// Whether `now` is a change: it differs, bit for bit, from both records.
bool change(double now, double stored, double taken) { return differs(now, stored) && differs(now, taken); }

// An enthalpy change of fluid node i, as a temperature (the undamped change
// FGUPDT measures), above the fluid test FRLXCA.
bool beyond_fluid_test(int i, double before, double after) {
  const ModelStore& s = store();
  const double cp = XCP(s.FPRESS(i), s.FTEMP(i), s.FQUAL(i), fluid_index(i), node_number(i));
  return !(std::abs(after - before) / cp < cc::FRLXCA());
}

// Whether a pressure change `dp` of fluid node i would move the flow of one
// of its links by the flow test RELXMA or more, measured as FMCALC measures
// a flow's change (MFCHK), on the links as last linearised: K dp on an
// ordinary momentum link. Before the call's first linearisation, and on a
// node without active links or with a link of another kind or state, every
// change counts.
bool beyond_flow_test(const TwoPhaseWork& W, int i, double dp) {
  if (!W.links_formed) return true;
  const ModelStore& s = store();
  bool beyond = false, linked = false;
  detail::walk_links(s.FCSEQ, s.FCSP, i, "FGFITR", [&](int /*other*/, int k) {
    if (!link_active(s.FLST(k))) return true;
    linked = true;
    int worst = 0;
    double change = 0.0;
    if (s.CMTYPE(k) == kMomentumLink && W.link_state(k) == kLinkOrdinary)
      MFCHK(k, cc::MINFLO(), s.FMFLO(k) + W.kcon(k) * dp, s.FMFLO(k), worst, change);
    beyond = !(change < cc::RELXMA()) || s.CMTYPE(k) != kMomentumLink || W.link_state(k) != kLinkOrdinary;
    return !beyond;
  });
  return beyond || !linked;
}

}  // namespace

void HeldFluid::open() {
  const ModelStore& s = store();
  const int nfn = std::max(0, s.FLAGS(flag::kFluidNodes));
  FormedFluidStates& records = run_state().formed_fluid_states;
  for (int i = 1; i <= nfn; ++i) {
    if (records.recorded(i)) continue;
    // Only a node whose enthalpy model code set since the load is formed
    // without a record: that enthalpy is what it holds.
    const HeldValues v = held_values(i);
    records.record(i, v, v);
    records.hold_by_enthalpy(i, records.changed_since_load(i, v.enth));
  }
  changed_.assign(static_cast<std::size_t>(nfn), 0);
}

void HeldFluid::note_stored() {
  FormedFluidStates& records = run_state().formed_fluid_states;
  for (std::size_t k = 0; k < changed_.size(); ++k) {
    const int i = static_cast<int>(k) + 1;
    records.stored(i) = held_values(i);
  }
}

void HeldFluid::form_held_temperatures(TwoPhaseWork& W) {
  ModelStore& s = store();
  FormedFluidStates& records = run_state().formed_fluid_states;
  for (std::size_t k = 0; k < changed_.size(); ++k) {
    const int i = static_cast<int>(k) + 1;
    if (!holds_energy(s.FLSTT(i)) || records.held_by_enthalpy(i) || !(descriptor(i) == "P&T")) continue;
    const double t = records.taken(i).temp, p = s.FPRESS(i);
    const int f = fluid_index(i), node = node_number(i);
    s.FENTH(i) = XENTH(p, t, XGXPT(p, t, f, node), f, node);
    state_from_enthalpy(i);
    W.hnew(i) = s.FENTH(i);
    // The step-start densities are copied from these.
    XDRHO(s.FENTH(i), f, node, cc::PABS(), p, s.FQUAL(i), cc::TABS(), s.FTEMP(i), W.drhodh(i), W.drhodp(i),
          W.rho(i));
    HeldValues& stored = records.stored(i);
    stored.enth = s.FENTH(i);
    stored.temp = s.FTEMP(i);
  }
}

void HeldFluid::accept() {
  for (unsigned char& c : changed_) c = 0;
}

void HeldFluid::take(TwoPhaseWork& W) {
  ModelStore& s = store();
  FormedFluidStates& records = run_state().formed_fluid_states;
  for (std::size_t k = 0; k < changed_.size(); ++k) {
    const int i = static_cast<int>(k) + 1;
    const char status = s.FLSTT(i);
    HeldValues& stored = records.stored(i);
    HeldValues& taken = records.taken(i);
    if (holds_pressure(status) && change(s.FPRESS(i), stored.press, taken.press)) {
      const double dp = s.FPRESS(i) - stored.press;
      W.pnew(i) = s.FPRESS(i);
      stored.press = taken.press = s.FPRESS(i);
      changed_[k] |= kPressure;
      if (beyond_flow_test(W, i, dp)) ++taken_;
    }
    if (holds_energy(status)) {
      const bool enthalpy = change(s.FENTH(i), stored.enth, taken.enth);
      // The enthalpy taken before, written again after the held temperature's
      // enthalpy was formed again at a new pressure: no change, the node
      // still holds its temperature.
      if (!enthalpy && differs(s.FENTH(i), stored.enth)) s.FENTH(i) = stored.enth;
      const bool temperature = change(s.FTEMP(i), stored.temp, taken.temp);
      if (!enthalpy && !temperature && differs(s.FTEMP(i), stored.temp) &&
          (!names_temperature(i) || records.held_by_enthalpy(i))) {
        // A refused temperature, or one written with an enthalpy that won,
        // written again: refused again, without a second WARNING; FENTH
        // still holds the state.
        state_from_enthalpy(i);
        stored.temp = s.FTEMP(i);
      } else if (enthalpy || temperature) {
        const double before = stored.enth;
        double given = s.FTEMP(i);
        // The enthalpy wins when both changed; the temperature written with
        // it stays what was taken, so that writing both again is no change.
        if (enthalpy) {
          state_from_enthalpy(i);
          if (!temperature) given = s.FTEMP(i);
        } else if (names_temperature(i)) {
          complete_node_state(i);
        } else {
          solver::node_warning(
              "FGENFI: FTEMP of a held fluid node not taken@Its state descriptor does not name the "
              "temperature: FENTH holds its state. Node:",
              node_number(i), kTemperatureRefused, "FGFITR");
          state_from_enthalpy(i);
        }
        W.hnew(i) = s.FENTH(i);
        mark_fluid_state_formed(i);
        records.hold_by_enthalpy(i, enthalpy);
        stored.enth = taken.enth = s.FENTH(i);
        stored.temp = s.FTEMP(i);
        taken.temp = given;  // a refused value written again draws no second WARNING
        changed_[k] |= kEnergy;
        if (beyond_fluid_test(i, before, s.FENTH(i))) ++taken_;
      }
    }
    // A refused FRSOR is put back whenever it differs from the stored one,
    // written again unchanged too, with one WARNING per value.
    const bool source = change(s.FRSOR(i), stored.rsor, taken.rsor);
    if (source && names_temperature(i)) {
      taken.rsor = s.FRSOR(i);
      const double before = s.FHSOR(i);
      source_from_temperature(i);
      stored.rsor = s.FRSOR(i);
      if (beyond_fluid_test(i, before, s.FHSOR(i))) ++taken_;
    } else if (differs(s.FRSOR(i), stored.rsor) && !names_temperature(i)) {
      if (source)
        solver::node_warning(
            "FGENFI: FRSOR of a mass source not taken@Its state descriptor does not name the temperature: "
            "FHSOR holds the source's state. Node:",
            node_number(i), kSourceRefused, "FGFITR");
      taken.rsor = s.FRSOR(i);
      s.FRSOR(i) = stored.rsor;
    }
  }
}

}  // namespace tnet::fluid
