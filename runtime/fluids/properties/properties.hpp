// The fluid-property functions offered to model code and to the solvers:
// fluid names and indices, the twenty property functions and the state
// functions built on them.
//
// Fluid index: 1 AMMONIA, 2 WATER, 3 AIR (dry air, vapour only), 4 AIRW
// (moist air: the quality argument carries the specific humidity, kg of
// water vapour per kg of dry air), 5 R11, 6 R114, 7 R12, 8 R21, 9 R22,
// 10 R502; 0 for a name that matches none.
//
// States are in the user's scales: absolute pressure = P + PABS (Pa),
// absolute temperature = T + TABS (K). The quality X picks the phase: liquid
// for X <= 0, vapour for X >= 1, two-phase otherwise (also for a NaN). The
// saturation functions (names ending in S) take X <= 0 as the saturated
// liquid and X >= 1 as the saturated vapour; any other X ends the run.
// NODE is the internal node number that messages name (0 for none). An
// unknown fluid, an undefined combination or an invalid quality ends the run
// with a FATAL ERROR.
//
// Beside this header: the wrappers QPffpp, written from one list
// (wrappers.hpp), the fluid-property correlations (correlations.hpp,
// martin_hou_cp.hpp), their table engines (table_engines.hpp) and the
// generated table data (data/).
#pragma once

#include <functional>
#include <string_view>

#include "store/text.hpp"

namespace tnet {

// Index of a fluid name (trailing blanks ignored; case and leading blanks
// count); 0 for none.
int FTYPEI(std::string_view NAME);
// Name of fluid index IFLUID, 24 characters blank-padded; blanks for an
// unknown index.
FStr<24> FTYPEC(int IFLUID);

// Single-phase and two-phase properties. Results are SI; XTEMP is in the
// user's temperature scale.
double XRHO(double P, double T, double X, int IFLUID, int NODE);
double XCP(double P, double T, double X, int IFLUID, int NODE);
double XCOND(double P, double T, double X, int IFLUID, int NODE);
double XVISC(double P, double T, double X, int IFLUID, int NODE);
double XENTH(double P, double T, double X, int IFLUID, int NODE);
double XTEMP(double P, double H, double X, int IFLUID, int NODE);
double XJT(double P, double T, double X, int IFLUID, int NODE);
double XKT(double P, double T, double X, int IFLUID, int NODE);
double XPRES(double P, double T, double X, int IFLUID, int NODE);
double XSIG(double P, double T, int IFLUID, int NODE);

// Saturated properties: T is the saturation temperature of P. XPRESS is in
// the user's pressure scale, XTEMPS in the user's temperature scale.
double XRHOS(double P, double T, double X, int IFLUID, int NODE);
double XCPS(double P, double T, double X, int IFLUID, int NODE);
double XCONDS(double P, double T, double X, int IFLUID, int NODE);
double XVISCS(double P, double T, double X, int IFLUID, int NODE);
double XENTHS(double P, double T, double X, int IFLUID, int NODE);
double XJTS(double P, double T, double X, int IFLUID, int NODE);
double XKTS(double P, double T, double X, int IFLUID, int NODE);
double XPRESS(double T, int IFLUID, int NODE);
double XTEMPS(double P, int IFLUID, int NODE);
double XSIGS(double P, double T, int IFLUID, int NODE);

// Keeps every property function in a program that links the library, then
// ends the program with status 0. Nothing calls it.
[[noreturn]] void SYMREF();

// State functions. Enthalpy of the liquid (X <= 0) or vapour (X >= 1) at
// (P, T), measured from the saturated enthalpy at the saturation temperature
// of P; the integral of XCP from T1 to T2; the temperature at which the
// enthalpy is H.
double XGHPT1(double P, double T, double X, int IFLUID, int NODE);
double INTCP(double P, double T1, double T2, double X, int IFLUID, int NODE);
double XGTPH1(double P, double H, double X, int IFLUID, int NODE);
// The quality implied by (P, T): 0 at or below the saturation temperature,
// else 1; and by (P, H): 0 ... 1.
double XGXPT(double P, double T, int IFLUID, int NODE);
double XGXPH(double P, double H, int IFLUID, int NODE);
// Density of the state (P, T, X) with its derivatives by enthalpy at
// constant pressure and by pressure at constant enthalpy. A quality of
// exactly 0 or 1 is single-phase; any other is two-phase, where T must be
// the saturation temperature of P and H the state's enthalpy.
void XDRHO(double H, int IFLUID, int NODE, double PABS, double P, double X, double TABS, double T,
           double& DRDH, double& DRDP, double& RHO);
// d(h_sat)/dP along the saturation line on the side of X (the callers pass
// 1.0, the saturated vapour).
double LDHSDP(int IFLUID, int NODE, double P, double X);

// Test seam: sees every property wrapper QPffpp on entry with its fluid ff,
// its code pp and its arguments (P, T, H, X, IFLUID, NODE). An empty
// function removes it.
using WrapperObserver = std::function<void(int, int, double, double, double, double, int, int)>;
void set_wrapper_observer(WrapperObserver observer);

}  // namespace tnet
