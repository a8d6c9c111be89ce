// Gas and vapour densities: dry air (ideal gas), water vapour (a virial
// equation solved by Newton's method), ammonia vapour (the second virial
// coefficient, met to the saturated vapour density near the saturation
// line), and the refrigerants through the Martin-Hou equation solved for
// the volume by the secant method.
#include <array>
#include <cmath>
#include <string>

#include "diagnostics/edit.hpp"
#include "diagnostics/messages.hpp"
#include "fluids/properties/correlations.hpp"
#include "fluids/properties/data/tables.hpp"
#include "fluids/properties/properties.hpp"
#include "fluids/properties/table_engines.hpp"
#include "store/text.hpp"

namespace tnet {

namespace {

// One Martin-Hou set in engineering units: A, B, C for the powers 2 to 5 of
// 1/(v - b), k, R (psia ft3/(lb R)), Tc (R), b (ft3/lb).
struct MartinHou {
  std::array<double, 4> a, b, c;
  double k, r, tc, bv;
};

double martin_hou_density(const MartinHou& s, double poff, double p, double toff, double t) {
  return PFRHOV(s.a, s.b, s.c, s.k, p + poff, s.r, t + toff, s.tc, s.bv);
}

// Single-precision sets, except R21 which is held as written.
constexpr MartinHou kR11{{-3.126759f, -0.025341f, 0.001687277f, -2.35893e-05f},
                         {0.001318523f, 4.875121e-05f, -1.805062e-06f, 2.448303e-08f},
                         {-35.76999f, 1.220367f, 0.0f, -0.0001478379f},
                         4.5f,
                         0.078117f,
                         848.07f,
                         0.0019f};
constexpr MartinHou kR12{{-3.409727f, 0.060239445f, -0.000548737f, 0.0f},
                         {0.0015943485f, -1.8796185e-05f, 0.0f, 3.468834e-09f},
                         {-56.762768f, 1.3113991f, 0.0f, -2.5439067e-05f},
                         5.475f,
                         0.088734f,
                         693.3f,
                         0.006509389f};
constexpr MartinHou kR21{{-7.316, -0.20382376, 0.0, 0.0},
                         {0.0046421, 0.0003593, 0.0, 0.0},
                         {0.0, 0.0, 0.0, 0.0},
                         0.0,
                         0.10427,
                         812.9,
                         0.0};
constexpr MartinHou kR22{{-4.353547f, -0.017464f, 0.002310142f, -3.724044e-05f},
                         {0.002407252f, 7.62789e-05f, -3.605723e-06f, 5.355465e-08f},
                         {-44.066868f, 1.483763f, 0.0f, -0.0001845051f},
                         4.2f,
                         0.124098f,
                         664.5f,
                         0.002f};
constexpr MartinHou kR114{{-2.3856704f, 0.034055687f, -0.0003857481f, 1.6017659e-06f},
                          {0.0010801207f, -5.3336494e-06f, 0.0f, 6.263241e-10f},
                          {-6.564365f, 0.16366057f, 0.0f, -1.0165314e-05f},
                          3.0f,
                          0.062780805f,
                          753.95f,
                          0.005914907f};
constexpr MartinHou kR502{{-3.2613344f, 0.034866747f, -0.00085765676f, 8.836897e-06f},
                          {0.0020576287f, -8.6791315e-06f, 7.024055e-07f, -7.916809e-09f},
                          {-24.24879f, 0.3327478f, 0.022412367f, -0.0003716723f},
                          4.2f,
                          0.096125f,
                          639.56f,
                          0.00167f};

void report_water(const std::string& what, int number) {
  SETERX(text::padded(what, 255), 2, number, "PROS02");
}

}  // namespace

double PRHO00(double P, double POFF, double T, double TOFF) {
  double tk = T + TOFF;
  if (tk < 1) {
    SETERX(text::padded("Temperature less than minimum temperature@ Temperature = " + edit::F(10, 2, T) +
                            ": Minimum temperature assumed.",
                        255),
           2, 1, "PRHO00");
    tk = 1;
  }
  return (P + POFF) / (tk * 287.04f);
}

double PROS02(double POFF, double P, double TOFF, double T) {
  double tk = T + TOFF;
  double pa = P + POFF;
  if (pa > 10000000) {
    report_water("Pressure out of range for fluid property function@Superheated water density: pressure = " +
                     edit::G(12, 6, P),
                 1);
    pa = 10000000;
  }
  const std::string temperature_text =
      "Temperature out of range for fluid property function@Superheated water density: temperature = ";
  if (tk < 273.15f) {
    report_water(temperature_text + edit::F(12, 2, T), 2);
    tk = 273.15f;
  }
  if (tk > 1073.15f) {
    report_water(temperature_text + edit::F(12, 2, T), 3);
    tk = 1073.15f;
  }

  const double x = 1500 / tk;
  const double tr = tk / 647.286f;
  const double b = 0.0015f / (1 + tk / 10000) -
                   0.000942f * std::pow(1 - std::exp(-x), 2.5) * std::exp(x) / std::sqrt(x) - 0.0004882f * x;
  const double g = 1.5e-6f + 1.772f * (tr - 0.8978f) * std::exp(-11.16f * tr);

  const double d = 1 + 4 * b * pa / (461.5 * tk);
  double rho = d > 0 ? (std::sqrt(d) - 1) / (2 * b) : -1 / (2 * b);
  for (int i = 1;; ++i) {
    const double f = rho * 461.5 * tk * (1 + b * rho + g * (rho * rho)) - pa;
    const double fp = 461.5 * tk + 923 * tk * b * rho + 1384.5 * tk * g * (rho * rho);
    const double delta = f / fp;
    rho = rho - delta;
    // A step that is not a number never meets the tolerance: stop at once.
    if (i > 999'999 || std::isnan(delta)) ERROR("PROS02");
    if (std::abs(delta) <= 0.001f) break;
  }
  return rho;
}

double PROS04(double POFF, double P, double TOFF, double T) {
  return martin_hou_density(kR11, POFF, P, TOFF, T);
}
double PROS06(double POFF, double P, double TOFF, double T) {
  return martin_hou_density(kR12, POFF, P, TOFF, T);
}
double PROS08(double POFF, double P, double TOFF, double T) {
  return martin_hou_density(kR21, POFF, P, TOFF, T);
}
double PROS10(double POFF, double P, double TOFF, double T) {
  return martin_hou_density(kR22, POFF, P, TOFF, T);
}
double PROS12(double POFF, double P, double TOFF, double T) {
  return martin_hou_density(kR114, POFF, P, TOFF, T);
}
double PROS14(double POFF, double P, double TOFF, double T) {
  return martin_hou_density(kR502, POFF, P, TOFF, T);
}

double PROS16(int NODE, double POFF, double P, double TOFF, double T) {
  constexpr double molar_mass = 17.03f;     // kg/kmol
  constexpr double gas_constant = 8314.4f;  // J/(kmol K)
  const int ammonia = FTYPEI(FStr<24>("AMMONIA").view());
  // Within 5 K plus 0.6 K per bar of the saturation line the virial
  // coefficient is scaled to meet the saturated vapour density at TS, the
  // scaling fading with the square of the distance.
  const double band = (P + POFF) * 0.6f / 100000 + 5;
  const double ts = XTEMPS(P, ammonia, NODE);
  double f = 1;
  if (band > std::abs(T - ts)) {
    const double rho_g = XRHOS(P, ts, 1.0, ammonia, NODE);
    const double bs = molar_mass / rho_g - gas_constant * (ts + TOFF) / (P + POFF);
    const double w = ((ts + band - T) / band) * ((ts + band - T) / band);
    f = (bs / PB16(NODE, ts, TOFF) - 1) * w + 1;
  }
  const double vm = PB16(NODE, T, TOFF) * f + gas_constant * (T + TOFF) / (P + POFF);
  return molar_mass / vm;
}

double PB16(int NODE, double T, double TOFF) {
  const fluid_tables::Reading r = fluid_tables::read_virial(fluid_data::PB16, T + TOFF);
  if (r.range == fluid_tables::Range::below)
    fluid_tables::report_range(
        "Temperature too low for 2nd Virial Coefficient of ammonia@Temperature = " + edit::F(10, 2, T), NODE,
        fluid_data::PB16.routine, 1, 255);
  else if (r.range == fluid_tables::Range::above)
    fluid_tables::report_range(
        "Temperature too high for 2nd Virial Coefficient of ammonia@Temperature = " + edit::F(10, 2, T), NODE,
        fluid_data::PB16.routine, 2, 255);
  return r.value * 0.001f;
}

double PEOS(std::span<const double, 4> A, std::span<const double, 4> B, std::span<const double, 4> C,
            double K, double R, double TR, double TC, double V, double BV) {
  const double d = V - BV;
  const double e = std::exp(-(K * TR) / TC);
  double p = R * TR / d;
  double dn = d;
  for (std::size_t n = 0; n < 4; ++n) {
    dn *= d;
    p += (A[n] + B[n] * TR + C[n] * e) / dn;
  }
  return p;
}

double PFRHOV(std::span<const double, 4> A, std::span<const double, 4> B, std::span<const double, 4> C,
              double K, double PA, double R, double TK, double TC, double BV) {
  constexpr double tolerance = 1e-5f;
  const double tr = TK * 1.8f;
  const double ps = PA * 0.000145f;
  auto eos = [&](double v) { return PEOS(A, B, C, K, R, tr, TC, v, BV); };
  auto converged = [&](double p) { return std::abs(p / ps - 1) < tolerance; };

  double v0 = R * tr / ps + BV;
  double p0 = eos(v0);
  double v1 = v0 * p0 / ps;
  double p1 = eos(v1);
  for (int i = 1;; ++i) {
    // Two equal pressures leave no secant: the latest iterate stands if it
    // is close enough, otherwise the run ends, as it would after the last
    // pass. So does an iterate that is no longer finite.
    if (!std::isfinite(v1) || !std::isfinite(p1)) ERROR("PFRHOV");
    if (p1 == p0) {
      if (converged(p1)) break;
      ERROR("PFRHOV");
    }
    const double v2 = v0 + (ps - p0) * (v1 - v0) / (p1 - p0);
    const double p2 = eos(v2);
    v0 = v1;
    p0 = p1;
    v1 = v2;
    p1 = p2;
    if (i > 999'999) ERROR("PFRHOV");
    if (converged(p2)) break;
  }
  return (1 / v1) / 0.06243f;
}

}  // namespace tnet
