// FGEIND and STCHEK: the initial state of one fluid node from the pair of
// values its descriptor names; fluid::complete_node_state, FGEIND on a node
// of the store.
#include <algorithm>
#include <array>
#include <string>

#include "diagnostics/messages.hpp"
#include "diagnostics/strings.hpp"
#include "diagnostics/undefined.hpp"
#include "fluids/properties/properties.hpp"
#include "fluids/solvers/common/conventions.hpp"
#include "fluids/solvers/common/initial_states.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/run_state.hpp"
#include "store/store.hpp"
#include "store/text.hpp"

namespace tnet {

namespace {

// Canonical spellings first, each followed by its reversed one.
struct Spelling {
  std::string_view given, canonical;
};
constexpr std::array<Spelling, 8> kSpellings = {{{"P&FE", "P&FE"},
                                                 {"FE&P", "P&FE"},
                                                 {"P&T", "P&T"},
                                                 {"T&P", "P&T"},
                                                 {"P&VQ", "P&VQ"},
                                                 {"VQ&P", "P&VQ"},
                                                 {"T&VQ", "T&VQ"},
                                                 {"VQ&T", "T&VQ"}}};

constexpr double kPi = 3.1415927;
constexpr double kWaterOverAir = 0.6221;  // ratio of the molar masses

void report(const std::string& text, int severity, int number) {
  SETERX(text::padded(text, 255), severity, number, "FGEIND");
}

std::string quoted(std::string_view fst) { return std::string(fst) + "'"; }

}  // namespace

void STCHEK(std::span<char> ZFST, int& IOK) {
  const std::string_view in(ZFST.data(), ZFST.size());
  // The squeezed text on the stack (called at every change FGENFI takes):
  // a text squeezed past 24 characters holds no blank there, so cut to 24
  // it is still no spelling.
  std::array<char, 24> work{};
  int inquote = 0;
  SDBLNK(in, inquote, TextRef(work.data(), work.size()));
  const std::string_view squeezed(work.data(), work.size());
  IOK = 0;
  for (const Spelling& s : kSpellings) {
    if (!text::equal(squeezed, s.given)) continue;
    IOK = 1;
    const std::size_t n = std::min<std::size_t>(ZFST.size(), 24);
    text::assign(ZFST.first(n), s.canonical);
    std::fill(ZFST.begin() + static_cast<std::ptrdiff_t>(n), ZFST.end(), ' ');
    return;
  }
}

void FGEIND(double FD, double FM, std::string_view FST, std::string_view FT, double FL, int NODE, double PABS,
            double PHI, double& FLA, double& FE, double& FH, double& FR, std::span<char> FRG, double& FW,
            double& P, double& VQ, double& T, double& SPHUM, double& VOL) {
  const int iairw = FTYPEI("AIRW");
  const int iwater = FTYPEI("WATER");

  if (SDUNDF(FLA)) FLA = FD * kPi * FD / 4.0;
  VOL = FLA * FL;

  FStr<4> pair = FST.substr(0, std::min<std::size_t>(FST.size(), 4));
  int iok = 0;
  STCHEK(pair.span(), iok);
  if (iok == 0) {
    report("Fluid state descriptor not recognised@String given: FST = '" + quoted(FST), 3, 5);
  } else {
    const int ifl = FTYPEI(FT);
    if (pair == "P&T") {
      VQ = XGXPT(P, T, ifl, NODE);
      FE = XENTH(P, T, VQ, ifl, NODE);
    } else if (pair == "P&FE") {
      VQ = XGXPH(P, FE, ifl, NODE);
      T = XTEMP(P, FE, VQ, ifl, NODE);
    } else if (pair == "P&VQ") {
      T = XTEMPS(P, ifl, NODE);
      FE = XENTH(P, T, VQ, ifl, NODE);
    } else {  // "T&VQ"
      P = XPRESS(T, ifl, NODE);
      FE = XENTH(P, T, VQ, ifl, NODE);
    }

    // Moist air: the quality carries the specific humidity from the
    // relative humidity, after the enthalpy above took the pair's quality.
    if (ifl == iairw) {
      const double pv = (XPRESS(T, iwater, NODE) + PABS) * PHI;
      SPHUM = kWaterOverAir * pv / (P + PABS - pv);
      VQ = SPHUM;
    }

    if (!SDUNDF(FM) && FM > 0.0) {
      if (pair == "P&T") {
        if (SDUNDF(FR)) {
          report("Initialisation of FH and FW failed@Mass-source temperature FR not defined. FST = '" +
                     quoted(FST),
                 2, 1);
        } else {
          const double x = XGXPT(P, FR, ifl, NODE);
          FH = XENTH(P, FR, x, ifl, NODE);
          if (ifl != iairw) FW = x;
        }
      } else if (pair == "P&FE") {
        if (SDUNDF(FH)) {
          report(
              "Initialisation of FR and FW failed@Mass-source enthalpy FH not defined. FST = '" + quoted(FST),
              2, 2);
        } else {
          const double x = XGXPH(P, FH, ifl, NODE);
          FR = XTEMP(P, FH, x, ifl, NODE);
          if (ifl != iairw) FW = x;
        }
      } else if (pair == "P&VQ") {
        FR = T;
        if (SDUNDF(FW)) {
          report("Initialisation of FH failed@Mass-source quality FW not defined. FST = '" + quoted(FST), 2,
                 3);
        } else {
          FH = XENTH(P, FR, FW, ifl, NODE);
        }
      } else {  // "T&VQ"
        if (SDUNDF(FR) || SDUNDF(FW)) {
          report("Initialisation of FH failed@Mass-source temperature FR or quality FW not defined. FST = '" +
                     quoted(FST),
                 2, 4);
        } else {
          const double ps = XPRESS(FR, ifl, NODE);
          FH = XENTH(ps, FR, FW, ifl, NODE);
        }
      }
    }
  }

  std::string_view regime;
  if (FTYPEI(FT) == iairw) {  // NOLINT(bugprone-branch-clone): AIRW first, then the quality
    regime = "VAP";
  } else if (SMINRL(VQ)) {
    regime = "LIQ";
  } else if (SMINRL(1.0 - VQ)) {
    regime = "VAP";
  } else {
    regime = "HEM";
  }
  text::assign(FRG, regime);
}

namespace fluid {

namespace {

// Completes node j's state from the pair DESCRIPTOR names (its mass
// source's too unless `source` is false), marks it formed and records its
// held values as both what the two-phase solver stored and what it took.
void complete_from(int j, std::string_view descriptor, bool source = true) {
  ModelStore& s = store();
  const int node = s.FLAGS(flag::kThermalNodes) + j;
  FGEIND(s.FDIA(j), source ? s.FMSOR(j) : 0.0, descriptor, s.FTYPE(j).view(), s.FLEN(j), node, cc::PABS(),
         s.FPHI(j), s.FLAF(j), s.FENTH(j), s.FHSOR(j), s.FRSOR(j), s.FLRG(j).span(), s.FWSOR(j), s.FPRESS(j),
         s.FQUAL(j), s.FTEMP(j), s.FSPHUM(j), s.FVOL(j));
  mark_fluid_state_formed(j);
  const HeldValues v = held_values(j);
  run_state().formed_fluid_states.record(j, v, v);
}

}  // namespace

HeldValues held_values(int j) {
  const ModelStore& s = store();
  return {s.FTEMP(j), s.FENTH(j), s.FPRESS(j), s.FRSOR(j)};
}

void complete_node_state(int j) { complete_from(j, store().FFST(j).view()); }

void complete_solved_state(int j) {
  ModelStore& s = store();
  FormedFluidStates& records = run_state().formed_fluid_states;
  if (!records.recorded(j) || !differs(s.FENTH(j), records.stored(j).enth)) {
    complete_from(j, "P&T");
    return;
  }
  // Model code set the enthalpy since the solver stored the node: the state
  // is formed from it, the mass source still from its temperature.
  const double enthalpy = s.FENTH(j);
  complete_from(j, "P&T");
  s.FENTH(j) = enthalpy;
  complete_from(j, "P&FE", false);
  records.hold_by_enthalpy(j, true);
}

}  // namespace fluid

}  // namespace tnet
