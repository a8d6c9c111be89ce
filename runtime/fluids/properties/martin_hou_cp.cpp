// CPMAHO and the five vapour specific heats PCP04, PCP06, PCP10, PCP12 and
// PCP14 that rest on it.
#include "fluids/properties/martin_hou_cp.hpp"

#include <cmath>
#include <string>

#include "diagnostics/edit.hpp"
#include "diagnostics/messages.hpp"
#include "diagnostics/undefined.hpp"
#include "fluids/properties/correlations.hpp"
#include "fluids/properties/properties.hpp"
#include "store/control_constants.hpp"
#include "store/text.hpp"

namespace tnet {

namespace martin_hou {

Heats heats(const MartinHouCp& s, double v, double tk) {
  const double y = 1 / (v - s.b);
  const double tau = tk / s.Tc;
  const double e = std::exp(-s.k * tau);
  const double y2 = y * y, y3 = y2 * y, y4 = y3 * y, y5 = y4 * y, y6 = y5 * y;

  const double cv0 = s.Q0 + s.Q1 * tk + s.Q2 * (tk * tk) + s.Q3 * (tk * tk * tk) + s.Q4 / (tk * tk);
  // cv: cv0 less the integral from infinite volume of Tk d2P/dTk2.
  const double cv =
      cv0 - (s.k * s.k * tau * e * y / s.Tc) * (s.C2 + s.C3 * y / 2 + s.C4 * y2 / 3 + s.C5 * y3 / 4);
  // dP/dTk at constant volume and dP/dv at constant temperature.
  const double pt = y * (s.R + y * (s.B2 + y * (s.B3 + y * (s.B4 + y * s.B5)))) -
                    y2 * (s.k * e / s.Tc) * (s.C2 + y * (s.C3 + y * (s.C4 + y * s.C5)));
  const double n2 = s.A2 + s.B2 * tk + s.C2 * e;
  const double n3 = s.A3 + s.B3 * tk + s.C3 * e;
  const double n4 = s.A4 + s.B4 * tk + s.C4 * e;
  const double n5 = s.A5 + s.B5 * tk + s.C5 * e;
  const double pv = -s.R * tk * y2 - 2 * n2 * y3 - 3 * n3 * y4 - 4 * n4 * y5 - 5 * n5 * y6;
  return {cv0, cv, cv - tk * (pt * pt) / pv};
}

}  // namespace martin_hou

double CPMAHO(double P, double T, int IFLUID, int NODE, const MartinHouCp& set) {
  const double v = 1 / XRHO(P, T, 1.0, IFLUID, NODE);
  if (SMINDL(v - set.b)) {
    // Reported under one name whichever fluid's routine called: the text
    // names the fluid.
    std::string messg = text::padded("Problem in Cp calculation@Pressure( = " + edit::PE(12, 4, P) +
                                         ") and/or temperature( = " + edit::PE(12, 4, T) +
                                         ") out of range in Cp calculation for " + FTYPEC(IFLUID).str(),
                                     500);
    MESBLD(NODE, messg);
    fatal(messg, 1, "PCP04 ");
  }
  return martin_hou::heats(set, v, T + cc::TABS()).cp;
}

namespace {

double martin_hou_cp(std::string_view fluid, double p, double t, int node, const MartinHouCp& set) {
  const int ifluid = FTYPEI(FStr<24>(fluid).view());
  return CPMAHO(p, t, ifluid, node, set);
}

}  // namespace

double PCP04(double P, double T, int NODE) { return martin_hou_cp("R11", P, T, NODE, martin_hou::kR11); }
double PCP06(double P, double T, int NODE) { return martin_hou_cp("R12", P, T, NODE, martin_hou::kR12); }
double PCP10(double P, double T, int NODE) { return martin_hou_cp("R22", P, T, NODE, martin_hou::kR22); }
double PCP12(double P, double T, int NODE) { return martin_hou_cp("R114", P, T, NODE, martin_hou::kR114); }
double PCP14(double P, double T, int NODE) { return martin_hou_cp("R502", P, T, NODE, martin_hou::kR502); }

}  // namespace tnet
