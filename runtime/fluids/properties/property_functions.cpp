// The twenty property functions: one frame and one routing table from
// (function, fluid, phase) to a property wrapper QPffpp or to the FATAL
// message that ends the run.
#include <array>
#include <string>
#include <string_view>

#include "diagnostics/messages.hpp"
#include "fluids/properties/properties.hpp"
#include "fluids/properties/wrappers.hpp"
#include "store/text.hpp"

namespace tnet {

namespace {

// One phase column of a function for one group of fluids: a wrapper code,
// an undefined combination with the phase word of its message, or invalid
// input (a quality strictly between 0 and 1 given to a saturation function).
struct Route {
  // wrapper calls property_wrapper with code. undefined ends the run with "Fluid property
  // undefined" naming the phase word. invalid ends it with the message about a quality between 0
  // and 1.
  enum class Kind : unsigned char { wrapper, undefined, invalid };
  Kind kind;
  // Read only for wrapper routes; message routes carry 0.
  int code;
  // The phase word is padded to 6 characters for saturation functions and to 9 otherwise before it
  // goes into the message.
  std::string_view phase;
};

constexpr Route W(int code) { return {Route::Kind::wrapper, code, {}}; }
constexpr Route U(std::string_view phase) { return {Route::Kind::undefined, 0, phase}; }
constexpr Route kInvalid{Route::Kind::invalid, 0, {}};
constexpr Route kLiquid = U("liquid");
constexpr Route kTwoPhase = U("two-phase");
constexpr Route kVapour = U("vapour");
// An empty phase word pads out to blanks, so the message names no phase; it is used for AIR and
// AIRW where the property has no phase to name.
constexpr Route kBlank = U("");

using Columns = std::array<Route, 3>;  // liquid, two-phase, vapour (by X)

// Each function holds three route rows, and evaluate picks one by fluid index. Index 3 takes air,
// index 4 takes moist_air, and every other index from 1 to 10 takes two_phase.
struct PropertyFunction {
  std::string_view name;   // blank-padded to 6 characters
  std::string_view words;  // the property in messages, ending in "of "
  bool saturation;
  Columns two_phase;  // AMMONIA, WATER, R11, R114, R12, R21, R22, R502
  Columns air;        // AIR
  Columns moist_air;  // AIRW
};

constexpr Columns all(Route r) { return {r, r, r}; }

// The functions without a quality argument always take the first column.
// clang-format off
constexpr PropertyFunction kXRHO{"XRHO  ", "density of ", false,
                                 {W(1), W(3), W(5)}, {kLiquid, kTwoPhase, W(5)}, all(W(5))};
// Wrapper codes come in blocks of five per property: n is the liquid, n+1 the saturated liquid,
// n+2 two-phase, n+3 the saturated vapour and n+4 the vapour. For example, XRHO has 1, 3, 5 and
// XRHOS has 2, 4.
constexpr PropertyFunction kXCP{"XCP   ", "specific heat of ", false,
                                {W(6), W(8), W(10)}, {kLiquid, kTwoPhase, W(10)}, all(W(10))};
constexpr PropertyFunction kXCOND{"XCOND ", "conductivity of ", false,
                                  {W(11), W(13), W(15)}, {kLiquid, kTwoPhase, W(15)}, all(W(15))};
constexpr PropertyFunction kXVISC{"XVISC ", "viscosity of ", false,
                                  {W(16), W(18), W(20)}, {kLiquid, kTwoPhase, W(20)}, all(W(20))};
constexpr PropertyFunction kXENTH{"XENTH ", "enthalpy of ", false,
                                  {W(26), W(28), W(30)}, {kLiquid, kTwoPhase, W(30)}, all(W(30))};
// For the two-phase fluids, XTEMP, XJT and XKT have no two-phase wrapper. A quality strictly
// between 0 and 1 is therefore reported as undefined with the word two-phase.
constexpr PropertyFunction kXTEMP{"XTEMP ", "temperature of ", false,
                                  {W(31), kTwoPhase, W(35)}, {kLiquid, kTwoPhase, W(35)}, all(W(35))};
constexpr PropertyFunction kXJT{"XJT   ", "Joule-Thompson coefficient of ", false,
                                {W(41), kTwoPhase, W(45)}, {kLiquid, kTwoPhase, W(45)}, all(W(45))};
constexpr PropertyFunction kXKT{"XKT   ", "isothermal compressibility of ", false,
                                {W(46), kTwoPhase, W(50)}, {kLiquid, kTwoPhase, W(50)}, all(W(50))};
// XPRES and XSIG name no wrapper at all, so every call ends in the undefined message.
constexpr PropertyFunction kXPRES{"XPRES ", "pressure of ", false,
                                  {kLiquid, kTwoPhase, kVapour}, {kLiquid, kTwoPhase, kVapour}, all(kBlank)};
constexpr PropertyFunction kXSIG{"XSIG  ", "surface tension of ", false,
                                 {kLiquid, kTwoPhase, kVapour}, {kLiquid, kTwoPhase, kVapour}, all(kBlank)};

// For saturation functions the middle column is kInvalid, so a quality strictly between 0 and 1
// never reaches a wrapper.
constexpr Columns kUndefinedSaturated{kLiquid, kInvalid, kVapour};

constexpr PropertyFunction kXRHOS{"XRHOS ", "saturation density of ", true,
                                  {W(2), kInvalid, W(4)}, kUndefinedSaturated, kUndefinedSaturated};
constexpr PropertyFunction kXCPS{"XCPS  ", "saturation specific heat of ", true,
                                 {W(7), kInvalid, W(9)}, {kLiquid, kInvalid, W(9)}, {kLiquid, kInvalid, W(9)}};
constexpr PropertyFunction kXCONDS{"XCONDS", "saturation conductivity of ", true,
                                   {W(12), kInvalid, W(14)}, kUndefinedSaturated, kUndefinedSaturated};
constexpr PropertyFunction kXVISCS{"XVISCS", "saturation viscosity of ", true,
                                   {W(17), kInvalid, W(19)}, kUndefinedSaturated, kUndefinedSaturated};
constexpr PropertyFunction kXENTHS{"XENTHS", "saturation enthalpy of ", true,
                                   {W(27), kInvalid, W(29)}, {W(27), kInvalid, W(29)}, {W(27), kInvalid, W(29)}};
constexpr PropertyFunction kXJTS{"XJTS  ", "saturation Joule-Thompson coefficient of ", true,
                                 {kLiquid, kInvalid, W(44)}, kUndefinedSaturated, kUndefinedSaturated};
constexpr PropertyFunction kXKTS{"XKTS  ", "saturation isothermal compressibility of ", true,
                                 kUndefinedSaturated, kUndefinedSaturated, kUndefinedSaturated};
constexpr PropertyFunction kXPRESS{"XPRESS", "saturation pressure of ", true,
                                   all(W(37)), all(kBlank), all(kBlank)};
// Every route here is a wrapper, so the empty words never appear in a message; only the
// unrecognised-fluid text can be issued, and it does not use them.
constexpr PropertyFunction kXTEMPS{"XTEMPS", "", true, all(W(32)), all(W(32)), all(W(32))};
// For AIR and AIRW, XSIGS is always undefined with the word liquid, because its caller passes X =
// 0.0 and so always selects column 0.
constexpr PropertyFunction kXSIGS{"XSIGS ", "saturation surface tension of ", true,
                                  all(W(22)), all(kLiquid), all(kLiquid)};
// clang-format on

constexpr std::array<const PropertyFunction*, 20> kFunctions{
    &kXRHO,  &kXCP,  &kXCOND,  &kXVISC,  &kXENTH,  &kXTEMP, &kXJT,  &kXKT,    &kXPRES,  &kXSIG,
    &kXRHOS, &kXCPS, &kXCONDS, &kXVISCS, &kXENTHS, &kXJTS,  &kXKTS, &kXPRESS, &kXTEMPS, &kXSIGS};

// Only wrapper routes are checked, since message routes call no wrapper.
constexpr bool routes_exist(const Columns& columns, int fluid) {
  for (const Route& r : columns)
    if (r.kind == Route::Kind::wrapper && !wrapper_exists(fluid, r.code)) return false;
  return true;
}

// Every code the table names has its wrapper for every fluid it serves.
constexpr bool table_is_complete() {
  for (const PropertyFunction* f : kFunctions) {
    // Indices 3 and 4 are left out here and checked on the next line against their own rows, air
    // and moist_air.
    for (int fluid : {1, 2, 5, 6, 7, 8, 9, 10})
      if (!routes_exist(f->two_phase, fluid)) return false;
    if (!routes_exist(f->air, 3) || !routes_exist(f->moist_air, 4)) return false;
  }
  return true;
}
// Editing the table to name a code that has no wrapper for one of its fluids fails at compile
// time, not at run time.
static_assert(table_is_complete());

// Builds the text in the 3000-character buffer, appends the node context and
// reports it as a FATAL ERROR, which ends the run.
[[noreturn]] void report(const PropertyFunction& f, const std::string& text, int number, int node) {
  std::string buffer = text::padded(text, 3000);
  MESBLD(node, buffer);
  fatal(buffer, number, f.name);
}

// X <= 0 liquid, X >= 1 vapour, anything else (a NaN too) two-phase.
std::size_t column(double x) {
  if (x <= 0.0) return 0;
  if (x >= 1.0) return 2;
  return 1;
}

double evaluate(const PropertyFunction& f, double P, double T, double H, double X, int IFLUID, int NODE) {
  // A fluid index outside 1 to 10, such as the 0 that FTYPEI gives for an unknown name, leaves
  // columns null and takes the unrecognised-fluid path.
  const Columns* columns = nullptr;
  if (IFLUID == 3)
    columns = &f.air;
  else if (IFLUID == 4)
    columns = &f.moist_air;
  else if (IFLUID >= 1 && IFLUID <= 10)
    columns = &f.two_phase;
  // The messages only: the normal road builds no text.
  auto name = [IFLUID] { return std::string(FTYPEC(IFLUID).view()); };
  if (columns == nullptr) {
    // Message number 1, or 11 for a saturation function, distinguishes this case from the
    // undefined messages 2 and 12.
    report(f, "Unrecognised fluid type.@Fluid specified: " + name(), f.saturation ? 11 : 1, NODE);
  }
  // Functions without a quality argument are called with X = 0.0, so they always select column 0.
  const Route& route = (*columns)[column(X)];
  switch (route.kind) {
    case Route::Kind::wrapper:
      // Each wrapper receives every argument. Callers fill the slot a function does not use with
      // 0.0: H for functions of T, and T for XTEMP and XTEMPS.
      return property_wrapper(IFLUID, route.code)(P, T, H, X, IFLUID, NODE);
    case Route::Kind::undefined: {
      // Example: XRHO for AIR with X = 0 pads "liquid" to 9 characters, adds a space, and then the
      // 24-character name, giving "density of liquid    AIR" followed by trailing blanks.
      const std::string phase = text::padded(route.phase, f.saturation ? 6 : 9);
      report(f, "Fluid property undefined.@Property required: " + std::string(f.words) + phase + " " + name(),
             f.saturation ? 12 : 2, NODE);
    }
    case Route::Kind::invalid:
      // The message number passed here is the fluid index itself.
      report(f,
             "Invalid input for fluid property.@Vapour quality between 0.0D0 and 1.0D0 specified for " +
                 std::string(f.words) + name(),
             IFLUID, NODE);
  }
  // Not reached for any of the three kinds, since a wrapper returns and report does not; the line
  // gives the function a return on every path.
  return 0.0;
}

}  // namespace

double XRHO(double P, double T, double X, int IFLUID, int NODE) {
  return evaluate(kXRHO, P, T, 0.0, X, IFLUID, NODE);
}
double XCP(double P, double T, double X, int IFLUID, int NODE) {
  return evaluate(kXCP, P, T, 0.0, X, IFLUID, NODE);
}
double XCOND(double P, double T, double X, int IFLUID, int NODE) {
  return evaluate(kXCOND, P, T, 0.0, X, IFLUID, NODE);
}
double XVISC(double P, double T, double X, int IFLUID, int NODE) {
  return evaluate(kXVISC, P, T, 0.0, X, IFLUID, NODE);
}
double XENTH(double P, double T, double X, int IFLUID, int NODE) {
  return evaluate(kXENTH, P, T, 0.0, X, IFLUID, NODE);
}
// H goes in the H slot and 0.0 in the T slot, the reverse of the other functions.
double XTEMP(double P, double H, double X, int IFLUID, int NODE) {
  return evaluate(kXTEMP, P, 0.0, H, X, IFLUID, NODE);
}
double XJT(double P, double T, double X, int IFLUID, int NODE) {
  return evaluate(kXJT, P, T, 0.0, X, IFLUID, NODE);
}
double XKT(double P, double T, double X, int IFLUID, int NODE) {
  return evaluate(kXKT, P, T, 0.0, X, IFLUID, NODE);
}
double XPRES(double P, double T, double X, int IFLUID, int NODE) {
  return evaluate(kXPRES, P, T, 0.0, X, IFLUID, NODE);
}
// X is fixed at 0.0, so XSIG always takes the liquid column of its row.
double XSIG(double P, double T, int IFLUID, int NODE) {
  return evaluate(kXSIG, P, T, 0.0, 0.0, IFLUID, NODE);
}

double XRHOS(double P, double T, double X, int IFLUID, int NODE) {
  return evaluate(kXRHOS, P, T, 0.0, X, IFLUID, NODE);
}
double XCPS(double P, double T, double X, int IFLUID, int NODE) {
  return evaluate(kXCPS, P, T, 0.0, X, IFLUID, NODE);
}
double XCONDS(double P, double T, double X, int IFLUID, int NODE) {
  return evaluate(kXCONDS, P, T, 0.0, X, IFLUID, NODE);
}
double XVISCS(double P, double T, double X, int IFLUID, int NODE) {
  return evaluate(kXVISCS, P, T, 0.0, X, IFLUID, NODE);
}
double XENTHS(double P, double T, double X, int IFLUID, int NODE) {
  return evaluate(kXENTHS, P, T, 0.0, X, IFLUID, NODE);
}
double XJTS(double P, double T, double X, int IFLUID, int NODE) {
  return evaluate(kXJTS, P, T, 0.0, X, IFLUID, NODE);
}
double XKTS(double P, double T, double X, int IFLUID, int NODE) {
  return evaluate(kXKTS, P, T, 0.0, X, IFLUID, NODE);
}
// Only T is given, so P and X go in as 0.0 and column 0 is taken.
double XPRESS(double T, int IFLUID, int NODE) { return evaluate(kXPRESS, 0.0, T, 0.0, 0.0, IFLUID, NODE); }
double XTEMPS(double P, int IFLUID, int NODE) { return evaluate(kXTEMPS, P, 0.0, 0.0, 0.0, IFLUID, NODE); }
double XSIGS(double P, double T, int IFLUID, int NODE) {
  return evaluate(kXSIGS, P, T, 0.0, 0.0, IFLUID, NODE);
}

}  // namespace tnet
