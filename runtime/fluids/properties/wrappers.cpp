// The property wrappers QPffpp: between the property functions and the
// correlations. Each converts the caller's temperature and pressure through
// their absolute values (T' = (T + TABS) - TABS, P' = (P + PABS) - PABS),
// calls its fluid's correlation or builds the property from other routines
// (two-phase means, the state functions, numeric density derivatives, the
// air formulas), and returns temperatures and pressures in the user's
// scales. The wrappers test nothing and report nothing.
#include "fluids/properties/wrappers.hpp"

#include <array>

#include "fluids/properties/correlations.hpp"
#include "fluids/properties/properties.hpp"
#include "store/control_constants.hpp"
#include "store/run_state.hpp"

namespace tnet {

namespace {

// Every wrapper of the list, by fluid index and code.
using WrapperTable = std::array<std::array<PropertyWrapper, 51>, 11>;
constexpr WrapperTable kWrappers = [] {
  WrapperTable t{};
#define TNET_TABLE_ENTRY(ff, pp) t[TNET_TWO_DIGITS(ff)][TNET_TWO_DIGITS(pp)] = QP##ff##pp;
  TNET_PROPERTY_WRAPPERS(TNET_TABLE_ENTRY)
#undef TNET_TABLE_ENTRY
  return t;
}();

// A correlation seen through its call form: P' and T' in the user's scales,
// NODE for its messages; the adapter adds the offsets the form takes.
using Correlation = double (*)(double p, double t, int node);

template <double (*f)(int, double, double)>
double node_temperature(double, double t, int node) {  // (NODE, T', TABS)
  return f(node, t, cc::TABS());
}
template <double (*f)(int, double, double)>
double node_pressure(double p, double, int node) {  // (NODE, PABS, P')
  return f(node, cc::PABS(), p);
}
template <double (*f)(int, double, double, double, double)>
double node_pressure_temperature(double p, double t, int node) {  // (NODE, PABS, P', TABS, T')
  return f(node, cc::PABS(), p, cc::TABS(), t);
}
template <double (*f)(double, double, double, double)>
double pressure_temperature(double p, double t, int) {  // (PABS, P', TABS, T')
  return f(cc::PABS(), p, cc::TABS(), t);
}
double liquid_water_density(double p, double t, int) {  // PROL01(P', PABS, T', TABS)
  return PROL01(p, cc::PABS(), t, cc::TABS());
}
template <double (*f)(double, double, int)>
double martin_hou(double p, double t, int node) {  // (P', T', NODE)
  return f(p, t, node);
}
template <double (*f)(double, double)>
double temperature(double, double t, int) {  // (T', TABS)
  return f(t, cc::TABS());
}
template <double (*f)(int, double, double, double)>
double saturation_temperature(double p, double, int node) {  // (NODE, PABS, P', TABS)
  return f(node, cc::PABS(), p, cc::TABS());
}
template <double (*f)(double, double, double)>
double saturation_pressure(double, double t, int) {  // (PABS, TABS, T')
  return f(cc::PABS(), cc::TABS(), t);
}

// Code 46: a numeric derivative of the density, or a routine of its own.
enum class LiquidCompressibility { numeric, ammonia, water };

// The correlations of one fluid with liquid and vapour states, by code.
// Liquid and saturated liquid share the specific heat, conductivity and
// viscosity, and so do vapour and saturated vapour.
struct TwoPhaseFluid {
  Correlation liquid_density;                    // 01
  Correlation saturated_liquid_density;          // 02
  Correlation saturated_vapour_density;          // 04
  Correlation vapour_density;                    // 05
  Correlation liquid_cp;                         // 06, 07
  Correlation vapour_cp;                         // 09, 10
  Correlation liquid_conductivity;               // 11, 12
  Correlation vapour_conductivity;               // 14, 15
  Correlation liquid_viscosity;                  // 16, 17
  Correlation vapour_viscosity;                  // 19, 20
  Correlation surface_tension;                   // 22
  Correlation saturated_liquid_enthalpy;         // 27
  Correlation saturated_vapour_enthalpy;         // 29
  Correlation saturation_temperature;            // 32, user scale
  Correlation saturation_pressure;               // 37, user scale
  LiquidCompressibility liquid_compressibility;  // 46
};

// The routing of the two-phase fluids: liquid numbers L and vapour numbers
// V of the correlations, with the exceptions of ammonia (saturated vapour
// density over temperature, PROS16 with NODE, PKT15), water (PROL01's own
// argument order, the liquid-water compressibility) and the Martin-Hou
// vapour specific heats of R11, R114, R12, R22 and R502.
// clang-format off
constexpr std::array<TwoPhaseFluid, 11> kFluids = [] {
  using LC = LiquidCompressibility;
  std::array<TwoPhaseFluid, 11> f{};
  f[1] = {node_pressure_temperature<PROL15>, node_temperature<PRHO15>,  node_temperature<PRHO16>,
          node_pressure_temperature<PROS16>, node_temperature<PCP15>,   node_temperature<PCP16>,
          node_temperature<PCND15>,          node_temperature<PCND16>,  node_temperature<PVSC15>,
          node_temperature<PVSC16>,          temperature<PSIG15>,       node_pressure<PETH15>,
          node_pressure<PETH16>,             saturation_temperature<PTS16>, saturation_pressure<PSAT16>,
          LC::ammonia};
  f[2] = {liquid_water_density,          node_temperature<PRHO01>,      node_pressure<PRHO02>,
          pressure_temperature<PROS02>,  node_temperature<PCP01>,       node_temperature<PCP02>,
          node_temperature<PCND01>,      node_temperature<PCND02>,      node_temperature<PVSC01>,
          node_temperature<PVSC02>,      temperature<PSIG01>,           node_pressure<PETH01>,
          node_pressure<PETH02>,         saturation_temperature<PTS02>, saturation_pressure<PSAT02>,
          LC::water};
  f[5] = {node_pressure_temperature<PROL03>, node_temperature<PRHO03>,      node_pressure<PRHO04>,
          pressure_temperature<PROS04>,      node_temperature<PCP03>,       martin_hou<PCP04>,
          node_temperature<PCND03>,          node_temperature<PCND04>,      node_temperature<PVSC03>,
          node_temperature<PVSC04>,          temperature<PSIG03>,           node_pressure<PETH03>,
          node_pressure<PETH04>,             saturation_temperature<PTS04>, saturation_pressure<PSAT04>,
          LC::numeric};
  f[6] = {node_pressure_temperature<PROL11>, node_temperature<PRHO11>,      node_pressure<PRHO12>,
          pressure_temperature<PROS12>,      node_temperature<PCP11>,       martin_hou<PCP12>,
          node_temperature<PCND11>,          node_temperature<PCND12>,      node_temperature<PVSC11>,
          node_temperature<PVSC12>,          temperature<PSIG11>,           node_pressure<PETH11>,
          node_pressure<PETH12>,             saturation_temperature<PTS12>, saturation_pressure<PSAT12>,
          LC::numeric};
  f[7] = {node_pressure_temperature<PROL05>, node_temperature<PRHO05>,      node_pressure<PRHO06>,
          pressure_temperature<PROS06>,      node_temperature<PCP05>,       martin_hou<PCP06>,
          node_temperature<PCND05>,          node_temperature<PCND06>,      node_temperature<PVSC05>,
          node_temperature<PVSC06>,          temperature<PSIG05>,           node_pressure<PETH05>,
          node_pressure<PETH06>,             saturation_temperature<PTS06>, saturation_pressure<PSAT06>,
          LC::numeric};
  f[8] = {node_pressure_temperature<PROL07>, node_temperature<PRHO07>,      node_pressure<PRHO08>,
          pressure_temperature<PROS08>,      node_temperature<PCP07>,       node_temperature<PCP08>,
          node_temperature<PCND07>,          node_temperature<PCND08>,      node_temperature<PVSC07>,
          node_temperature<PVSC08>,          temperature<PSIG07>,           node_pressure<PETH07>,
          node_pressure<PETH08>,             saturation_temperature<PTS08>, saturation_pressure<PSAT08>,
          LC::numeric};
  f[9] = {node_pressure_temperature<PROL09>, node_temperature<PRHO09>,      node_pressure<PRHO10>,
          pressure_temperature<PROS10>,      node_temperature<PCP09>,       martin_hou<PCP10>,
          node_temperature<PCND09>,          node_temperature<PCND10>,      node_temperature<PVSC09>,
          node_temperature<PVSC10>,          temperature<PSIG09>,           node_pressure<PETH09>,
          node_pressure<PETH10>,             saturation_temperature<PTS10>, saturation_pressure<PSAT10>,
          LC::numeric};
  f[10] = {node_pressure_temperature<PROL13>, node_temperature<PRHO13>,      node_pressure<PRHO14>,
           pressure_temperature<PROS14>,      node_temperature<PCP13>,       martin_hou<PCP14>,
           node_temperature<PCND13>,          node_temperature<PCND14>,      node_temperature<PVSC13>,
           node_temperature<PVSC14>,          temperature<PSIG13>,           node_pressure<PETH13>,
           node_pressure<PETH14>,             saturation_temperature<PTS14>, saturation_pressure<PSAT14>,
           LC::numeric};
  return f;
}();
// clang-format on

// The caller's state and its user-scale values recomputed from the absolute
// ones.
struct State {
  double P, T, H, X;
  int IFLUID, NODE;
  double tabs, pabs;
  double tk, pa;  // T + TABS, P + PABS
  double t, p;    // T', P'
};

State state(double P, double T, double H, double X, int IFLUID, int NODE) {
  State s{P, T, H, X, IFLUID, NODE, cc::TABS(), cc::PABS(), 0, 0, 0, 0};
  s.tk = T + s.tabs;
  s.pa = P + s.pabs;
  s.t = s.tk - s.tabs;
  s.p = s.pa - s.pabs;
  return s;
}

// The saturated wrapper of another code of the same fluid, with the
// caller's own arguments.
double same_fluid(int fluid, int code, const State& s) {
  return kWrappers[static_cast<std::size_t>(fluid)][static_cast<std::size_t>(code)](s.P, s.T, s.H, s.X,
                                                                                    s.IFLUID, s.NODE);
}

// Two-phase mean of the saturated liquid (code - 1) and vapour (code + 1),
// called in that order.
double two_phase_mean(int fluid, int code, const State& s) {
  const double a = same_fluid(fluid, code - 1, s);
  const double b = same_fluid(fluid, code + 1, s);
  return (b - a) * s.X + a;
}

double two_phase_density(int fluid, const State& s) {
  const double liquid = same_fluid(fluid, 2, s);
  const double vapour = same_fluid(fluid, 4, s);
  return 1 / ((1 - s.X) / liquid + s.X / vapour);
}

double enthalpy(const State& s) { return XGHPT1(s.p, s.t, s.X, s.IFLUID, s.NODE); }

double temperature_from_enthalpy(const State& s) {
  return (XGTPH1(s.p, s.H, s.X, s.IFLUID, s.NODE) + s.tabs) - s.tabs;
}

// (TK dv/dT - v) / cp, the derivative a one-sided difference of the density
// at constant pressure over the step dt (kelvins): unshifted density,
// shifted density, then the specific heat.
double numeric_joule_thomson(double dt, const State& s) {
  const double t2 = s.tk + dt;
  const double rho1 = XRHO(s.p, s.t, s.X, s.IFLUID, s.NODE);
  const double rho2 = XRHO(s.p, t2 - s.tabs, s.X, s.IFLUID, s.NODE);
  const double cp = XCP(s.p, s.t, s.X, s.IFLUID, s.NODE);
  return -((rho2 - rho1) * s.tk / (rho1 * dt) + 1) / (rho1 * cp);
}

// (1/rho) drho/dP at constant temperature over the pressure step dp.
double numeric_compressibility(double dp, const State& s) {
  const double rho1 = XRHO(s.p, s.t, s.X, s.IFLUID, s.NODE);
  const double p2 = s.pa + dp;
  const double rho2 = XRHO(p2 - s.pabs, s.t, s.X, s.IFLUID, s.NODE);
  return (rho2 - rho1) / (rho1 * dp);
}

// The steps lead away from the saturation line: the liquid is cooled or
// compressed, the vapour heated or expanded.
constexpr double kJouleThomsonStep = 0.001;     // K
constexpr double kCompressibilityStep = 0.001;  // of the absolute pressure
// The liquid's step at an absolute pressure of 0, where a relative step is
// no step at all.
constexpr double kVacuumCompressibilityStep = 1.0;  // Pa

template <int F, int C>
double two_phase_wrapper(const State& s) {
  constexpr const TwoPhaseFluid& f = kFluids[F];
  if constexpr (C == 1) return f.liquid_density(s.p, s.t, s.NODE);
  if constexpr (C == 2) return f.saturated_liquid_density(s.p, s.t, s.NODE);
  if constexpr (C == 3) return two_phase_density(F, s);
  if constexpr (C == 4) return f.saturated_vapour_density(s.p, s.t, s.NODE);
  if constexpr (C == 5) return f.vapour_density(s.p, s.t, s.NODE);
  if constexpr (C == 6 || C == 7) return f.liquid_cp(s.p, s.t, s.NODE);
  if constexpr (C == 8 || C == 13 || C == 18 || C == 28) return two_phase_mean(F, C, s);
  if constexpr (C == 9 || C == 10) return f.vapour_cp(s.p, s.t, s.NODE);
  if constexpr (C == 11 || C == 12) return f.liquid_conductivity(s.p, s.t, s.NODE);
  if constexpr (C == 14 || C == 15) return f.vapour_conductivity(s.p, s.t, s.NODE);
  if constexpr (C == 16 || C == 17) return f.liquid_viscosity(s.p, s.t, s.NODE);
  if constexpr (C == 19 || C == 20) return f.vapour_viscosity(s.p, s.t, s.NODE);
  if constexpr (C == 22) return f.surface_tension(s.p, s.t, s.NODE);
  if constexpr (C == 26 || C == 30) return enthalpy(s);
  if constexpr (C == 27) return f.saturated_liquid_enthalpy(s.p, s.t, s.NODE);
  if constexpr (C == 29) return f.saturated_vapour_enthalpy(s.p, s.t, s.NODE);
  if constexpr (C == 31 || C == 35) return temperature_from_enthalpy(s);
  if constexpr (C == 32) return (f.saturation_temperature(s.p, s.t, s.NODE) + s.tabs) - s.tabs;
  if constexpr (C == 37) return (f.saturation_pressure(s.p, s.t, s.NODE) + s.pabs) - s.pabs;
  if constexpr (C == 41) return numeric_joule_thomson(-kJouleThomsonStep, s);
  if constexpr (C == 44) return XJT(s.p, s.t, 1.0, s.IFLUID, s.NODE);
  if constexpr (C == 45) return numeric_joule_thomson(kJouleThomsonStep, s);
  if constexpr (C == 46) {
    if constexpr (f.liquid_compressibility == LiquidCompressibility::ammonia)
      return PKT15(s.NODE, s.t, s.tabs);
    if constexpr (f.liquid_compressibility == LiquidCompressibility::water) {
      const double c = PSND01(s.p, s.t);  // speed of sound
      const double rho = XRHO(s.p, s.t, s.X, s.IFLUID, s.NODE);
      return 1.01 / (c * c * rho);
    }
    if constexpr (f.liquid_compressibility == LiquidCompressibility::numeric) {
      // Compression does not expand a liquid. Where the refrigerants'
      // density correction is dropped near the critical temperature, the
      // density steps to the saturated value at the edge of the dropped
      // range, and a step across that edge would give a negative value:
      // 0 stands for it, as for the saturated density on both sides.
      const double dp = s.pa == 0.0 ? kVacuumCompressibilityStep : kCompressibilityStep * s.pa;
      const double kappa = numeric_compressibility(dp, s);
      return kappa < 0 ? 0.0 : kappa;
    }
  }
  if constexpr (C == 50) return numeric_compressibility(-(kCompressibilityStep * s.pa), s);
}

// Dry air: an ideal gas with the air polynomials; the saturated states are
// fixed at 1 K.
constexpr double kAirSaturatedCp = 1111.5554;

template <int C>
double air_wrapper(const State& s) {
  if constexpr (C == 5) return PRHO00(s.p, s.pabs, s.t, s.tabs);
  if constexpr (C == 9 || C == 29) return kAirSaturatedCp;
  if constexpr (C == 10) return PCP00(s.t, s.tabs);
  if constexpr (C == 15) return PCND00(s.t, s.tabs);
  if constexpr (C == 20) return PVSC00(s.t, s.tabs);
  if constexpr (C == 27 || C == 45) return 0.0;
  if constexpr (C == 30) return enthalpy(s);
  if constexpr (C == 32) return 1.0 - s.tabs;
  if constexpr (C == 35) return temperature_from_enthalpy(s);
  if constexpr (C == 50) return 1 / s.pa;
}

// Moist air: X is the specific humidity W, used as it comes. The dry air and
// the water vapour split the pressure in the ratio 0.6221 : W; the specific
// heat is the mean per kilogram of moist air; the saturated states are fixed
// at 273.16 K.
constexpr double kMolarRatio = 0.6221;  // water vapour to dry air
constexpr double kDryAirCp = 1011.57;
constexpr double kVapourCp = 1868.07;
constexpr double kMoistAirSaturation = 273.16;  // K

double moist_air_saturated_cp(double w) { return (w * kVapourCp + kDryAirCp) / (w + 1); }

// The dry-air value a and the water-vapour value v weighted by the partial
// pressures.
double pressure_weighted(double a, double v, double w) {
  return (a * kMolarRatio + w * v) / (w + kMolarRatio);
}

template <int C>
double moist_air_wrapper(const State& s) {
  const double w = s.X;
  if constexpr (C == 5) {
    const double pv = w * s.pa / (w + kMolarRatio);  // water-vapour partial pressure
    const double pa = s.pa - pv;
    const double dry = PRHO00(pa - s.pabs, s.pabs, s.t, s.tabs);
    return dry + PROS02(s.pabs, pv - s.pabs, s.tabs, s.t);
  }
  if constexpr (C == 9) return moist_air_saturated_cp(w);
  if constexpr (C == 10) {
    const double ca = PCP00(s.t, s.tabs);
    const double cs = PCP02(s.NODE, s.t, s.tabs);
    return (w * cs + ca) / (w + 1);
  }
  if constexpr (C == 15) {
    const double ka = PCND00(s.t, s.tabs);
    return pressure_weighted(ka, PCND02(s.NODE, s.t, s.tabs), w);
  }
  if constexpr (C == 20) {
    const double ma = PVSC00(s.t, s.tabs);
    return pressure_weighted(ma, PVSC02(s.NODE, s.t, s.tabs), w);
  }
  if constexpr (C == 27 || C == 45) return 0.0;
  if constexpr (C == 29) {
    const double c = moist_air_saturated_cp(w);
    return c * kMoistAirSaturation;
  }
  if constexpr (C == 30) return enthalpy(s);
  if constexpr (C == 32) return kMoistAirSaturation - s.tabs;
  if constexpr (C == 35) return temperature_from_enthalpy(s);
  if constexpr (C == 50) return 1 / s.pa;
}

template <int F, int C>
double wrapper(double P, double T, double H, double X, int IFLUID, int NODE) {
  if (const auto& observer = run_state().wrapper_observer) observer(F, C, P, T, H, X, IFLUID, NODE);
  const State s = state(P, T, H, X, IFLUID, NODE);
  if constexpr (F == 3) return air_wrapper<C>(s);
  if constexpr (F == 4) return moist_air_wrapper<C>(s);
  if constexpr (F != 3 && F != 4) return two_phase_wrapper<F, C>(s);
}

}  // namespace

#define TNET_DEFINE_WRAPPER(ff, pp)                                                     \
  double QP##ff##pp(double P, double T, double H, double X, int IFLUID, int NODE) {     \
    return wrapper<TNET_TWO_DIGITS(ff), TNET_TWO_DIGITS(pp)>(P, T, H, X, IFLUID, NODE); \
  }
TNET_PROPERTY_WRAPPERS(TNET_DEFINE_WRAPPER)
#undef TNET_DEFINE_WRAPPER

PropertyWrapper property_wrapper(int fluid, int code) {
  if (fluid < 1 || fluid > 10 || code < 1 || code > 50) return nullptr;
  return kWrappers[static_cast<std::size_t>(fluid)][static_cast<std::size_t>(code)];
}

void set_wrapper_observer(WrapperObserver observer) { run_state().wrapper_observer = std::move(observer); }

}  // namespace tnet
