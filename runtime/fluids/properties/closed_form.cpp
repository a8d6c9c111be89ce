// Closed-form correlations: the polynomials of dry air, the surface
// tensions, the speed of sound in liquid water and the compressibility of
// liquid ammonia (a table read linearly with its upper bound in range).
#include <array>
#include <cmath>

#include "diagnostics/messages.hpp"
#include "fluids/properties/correlations.hpp"
#include "fluids/properties/data/tables.hpp"
#include "fluids/properties/table_engines.hpp"
#include "store/control_constants.hpp"

namespace tnet {

namespace {

// Air: powers 0 to 5 of the temperature in kelvins, exact doubles.
constexpr std::array<double, 6> kAirConductivity{0.0004805372445844114, 0.00010084074165206403,
                                                 -5.022469196092061e-8, 1.551941734845297e-11,
                                                 3.777351051577078e-15, -2.0017721192946517e-18};
constexpr std::array<double, 6> kAirSpecificHeat{1112.344482421875,     -0.7902266979217529,
                                                 0.001974302576854825,  -1.7738141195877688e-6,
                                                 7.353155861977712e-10, -1.1508999862071961e-13};
constexpr std::array<double, 6> kAirViscosity{0.04090902954339981,    0.0005097655230201781,
                                              -3.295396311386867e-8,  -2.734115989166952e-10,
                                              2.1595805655902356e-13, -4.917282684801105e-17};

// sigma0 (1 - Tk/Tc)^n; zero at and above the critical temperature, where
// the base is no longer positive.
double surface_tension(double t, double toff, double sigma0, double tc, double n) {
  const double tk = t + toff;
  if (tk >= tc) return 0.0;
  return sigma0 * std::pow(1 - tk / tc, n);
}

// Speed of sound in liquid water: W(1 + j + 5m) multiplies theta^j and P^m.
constexpr std::array<double, 20> kSound{1402.859f,     5.023859f,      -0.05690577f,  0.0002884942f,
                                        -8.238863e-7f, 0.01050469f,    6.138077e-5f,  -1.071154e-6f,
                                        1.582394e-8f,  -6.83954e-11f,  1.633786e-7f,  -1.080177e-8f,
                                        2.215786e-10f, -2.420956e-12f, 9.711687e-15f, -3.889257e-12f,
                                        2.477679e-13f, -5.088886e-15f, 5.086237e-17f, -1.845198e-19f};

}  // namespace

double PPOLY(double X, std::span<const double> COEF, int N) {
  if (N < 1 || N > 999'999) ERROR("PPOLY ");
  double sum = 0.0;
  double power = 1.0;
  for (int i = 0; i < N; ++i) {
    sum += COEF[static_cast<std::size_t>(i)] * power;
    power *= X;
  }
  return sum;
}

double PCND00(double T, double TOFF) { return PPOLY(T + TOFF, kAirConductivity, 6); }
double PCP00(double T, double TOFF) { return PPOLY(T + TOFF, kAirSpecificHeat, 6); }
double PVSC00(double T, double TOFF) { return PPOLY(T + TOFF, kAirViscosity, 6) / 10000; }

double PSIG01(double T, double TOFF) {
  constexpr double tc = 647.15f;
  const double tk = T + TOFF;
  if (tk >= tc) return 0.0;
  return 0.2358f * std::pow(1 - tk / tc, 1.256f) * (1 - 0.625f * (1 - tk / tc));
}
double PSIG03(double T, double TOFF) { return surface_tension(T, TOFF, 0.070873f, 471.15f, 1.22f); }
double PSIG05(double T, double TOFF) { return surface_tension(T, TOFF, 0.086215f, 385.17f, 1.22f); }
double PSIG07(double T, double TOFF) { return surface_tension(T, TOFF, 0.07802f, 451.61f, 1.22f); }
double PSIG09(double T, double TOFF) { return surface_tension(T, TOFF, 0.090731f, 369.17f, 1.22f); }
double PSIG11(double T, double TOFF) { return surface_tension(T, TOFF, 0.068758f, 418.86f, 1.22f); }
double PSIG13(double T, double TOFF) { return surface_tension(T, TOFF, 0.072616f, 355.31f, 1.22f); }
double PSIG15(double T, double TOFF) { return surface_tension(T, TOFF, 0.09593f, 405.4f, 1.1624f); }

// The polynomial follows the liquid up to about 475 K (some 1100 m/s at
// saturation, a compressibility near 1e-9 1/Pa). Above it, it falls ever
// faster (790 m/s at 500 K) to a root at 537.6 K and goes negative, so the
// compressed-liquid correction 1/c^2 of the density and the compressibility
// would grow without bound. From there on it is held at its 475 K value:
// continuous, finite and positive up to the critical point.
constexpr double kSoundTopKelvin = 475.0;

double PSND01(double P, double T) {
  const double p = (P + cc::PABS()) * 0.000145f;  // psi
  double tk = T + cc::TABS();
  if (tk > kSoundTopKelvin) tk = kSoundTopKelvin;
  const double theta = tk - 273.15f;
  std::array<double, 5> a{};
  for (std::size_t j = 0; j < 5; ++j)
    a[j] = kSound[j] + p * (kSound[5 + j] + p * (kSound[10 + j] + p * kSound[15 + j]));
  return a[0] + theta * (a[1] + theta * (a[2] + theta * (a[3] + theta * a[4])));
}

double PKT15(int NODE, double T, double TOFF) {
  const fluid_tables::Reading r = fluid_tables::read_linear_closed(fluid_data::PKT15, T + TOFF - 273.15f);
  if (r.range != fluid_tables::Range::inside)
    fluid_tables::report_range("Temperature out of range for compressibility function@", NODE, "PKT15 ");
  return r.value * 1e-5f;
}

}  // namespace tnet
