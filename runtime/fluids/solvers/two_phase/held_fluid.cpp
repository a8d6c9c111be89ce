// HeldFluid (two_phase_impl.hpp): what model code sets on a held fluid node
// or a mass source, taken into FGENFI's iteration after each VARIABLES1
// call; and a node's state formed from its enthalpy.
#include <algorithm>

#include "fluids/properties/properties.hpp"
#include "fluids/solvers/common/conventions.hpp"
#include "fluids/solvers/common/initial_states.hpp"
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

// Whether fluid node i's state descriptor names the temperature ("P&T", or
// "T&VQ" with its quality), in any of its spellings.
bool names_temperature(int i) {
  FStr<4> pair = store().FFST(i).view().substr(0, 4);
  int ok = 0;
  STCHEK(pair.span(), ok);
  return ok != 0 && (pair == "P&T" || pair == "T&VQ");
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

void HeldFluid::open() {
  const auto n = static_cast<std::size_t>(std::max(0, store().FLAGS(flag::kFluidNodes)));
  h_.assign(n, 0.0);
  t_.assign(n, 0.0);
  p_.assign(n, 0.0);
  r_.assign(n, 0.0);
  changed_.assign(n, 0);
  note_stored();
}

void HeldFluid::note_stored() {
  const ModelStore& s = store();
  for (std::size_t k = 0; k < changed_.size(); ++k) {
    const int i = static_cast<int>(k) + 1;
    h_[k] = s.FENTH(i);
    t_[k] = s.FTEMP(i);
    p_[k] = s.FPRESS(i);
    r_[k] = s.FRSOR(i);
  }
}

void HeldFluid::accept() {
  for (unsigned char& c : changed_) c = 0;
}

void HeldFluid::take(TwoPhaseWork& W) {
  ModelStore& s = store();
  for (std::size_t k = 0; k < changed_.size(); ++k) {
    const int i = static_cast<int>(k) + 1;
    const char status = s.FLSTT(i);
    if (holds_pressure(status) && differs(s.FPRESS(i), p_[k])) {
      W.pnew(i) = s.FPRESS(i);
      changed_[k] |= kPressure;
      ++taken_;
    }
    if (holds_energy(status)) {
      const bool enthalpy = differs(s.FENTH(i), h_[k]);
      if (enthalpy || differs(s.FTEMP(i), t_[k])) {
        // The enthalpy wins when both changed.
        if (enthalpy) {
          state_from_enthalpy(i);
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
        changed_[k] |= kEnergy;
        ++taken_;
      }
    }
    if (differs(s.FRSOR(i), r_[k])) {
      if (names_temperature(i)) {
        source_from_temperature(i);
        ++taken_;
      } else {
        solver::node_warning(
            "FGENFI: FRSOR of a mass source not taken@Its state descriptor does not name the temperature: "
            "FHSOR holds the source's state. Node:",
            node_number(i), kSourceRefused, "FGFITR");
        s.FRSOR(i) = r_[k];
      }
    }
    h_[k] = s.FENTH(i);
    t_[k] = s.FTEMP(i);
    p_[k] = s.FPRESS(i);
    r_[k] = s.FRSOR(i);
  }
}

}  // namespace tnet::fluid
