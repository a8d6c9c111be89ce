// The vapour specific heat of R11, R12, R22, R114 and R502 from the
// Martin-Hou equation of state in SI units,
//   P = R Tk y + sum over i = 2..5 of (Ai + Bi Tk + Ci E) y^i,
// y = 1 / (v - b), E = exp(-k Tk / Tc), with the ideal-gas heat at constant
// volume Q0 + Q1 Tk + Q2 Tk^2 + Q3 Tk^3 + Q4 / Tk^2.
#pragma once

namespace tnet {

// One coefficient set, in the order in which CPMAHO receives it: A and B in
// SI pressure units, b the co-volume (m3/kg), k the exponent constant, R the
// gas constant (J/(kg K)), Tc the critical temperature (K), Q in J/(kg K).
struct MartinHouCp {
  double A2, A3, A4, A5, Q0, B2, B3, B4, B5, Q1, b, C2, C3, C4, C5, Q2, Q3, Q4, k, R, Tc;
};

namespace martin_hou {

// Single-precision constants. R502's B5 is negative, as the engineering-unit
// set of the vapour density gives it (-9.3162e-11); R114's Tc is 753.95 R
// in kelvins (418.86111).
// clang-format off
inline constexpr MartinHouCp kR11{-84.016821f,    -0.042508422f,  0.00017669205f, -1.5421446e-7f, 99.708642f,
                                  0.063772295f,   0.00014720045f, -3.4024774e-7f, 2.8810295e-10f, 2.1092601f,
                                  0.0001186132f,  -961.14885f,    2.0471124f,     0.0f,           -9.6648659e-7f,
                                  -0.0028808944f, 1.4648052e-6f,  -4.3522952e-5f, 4.5f,           60.522467f,
                                  471.15f};
inline constexpr MartinHouCp kR114{-64.103579f,    0.05712693f,     -4.0395633e-5f, 1.0471504e-8f,
                                   73.269f,        0.052241618f,    -1.6104535e-5f, 0.0f,
                                   7.3703325e-12f, 2.6301477f,      0.00036925538f, -176.38617f,
                                   0.27453347f,    0.0f,            -6.6455487e-8f, -0.0022653937f,
                                   0.0f,           0.0f,            3.0f,           48.640487f,
                                   418.86111f};
inline constexpr MartinHouCp kR12{-91.620247f,   0.10104904f,    -5.746387e-5f,   0.0f,          33.890053f,
                                  0.077112999f,  -5.6753601e-5f, 0.0f,            4.08193e-11f,  2.5070206f,
                                  0.0004063681f, -1525.2302f,    2.1998148f,      0.0f,          -1.66307e-7f,
                                  -0.0032745059f, 1.6417367e-6f, 0.0f,            5.475f,        68.748167f,
                                  385.16667f};
inline constexpr MartinHouCp kR22{-116.98093f,   -0.029295098f,   0.0002419186f,  -2.43458e-7f,  117.76799f,
                                  0.11643027f,   0.00023031815f,  -6.796659e-7f,  6.30201e-10f,  1.6997295f,
                                  0.000124856f,  -1184.0881f,     2.4889477f,     0.0f,          -1.20619e-6f,
                                  -0.00088304328f, 0.0f,          3.3254175e-5f,  4.2f,          96.147024f,
                                  369.16667f};
inline constexpr MartinHouCp kR502{-87.632897f,    0.058487449f,  -8.981402e-5f,  5.77709e-8f,   85.490269f,
                                   0.099520224f,   -2.6205955e-5f, 1.3240093e-7f, -9.31606e-11f, 2.2584618f,
                                   0.00010425476f, -651.57124f,   0.5581699f,     0.002347028f,  -2.42979e-6f,
                                   -0.0019113995f, 5.3983513e-7f, 0.0f,           4.2f,          74.47447f,
                                   355.3111f};
// clang-format on

// The heats at specific volume v (m3/kg, v != b) and Tk kelvins: the
// ideal-gas cv, cv and cp, all J/(kg K).
struct Heats {
  double cv0, cv, cp;
};
Heats heats(const MartinHouCp& s, double v, double tk);

}  // namespace martin_hou

// Vapour specific heat at constant pressure at user-scale P and T, the
// density from XRHO. Reads TABS. A volume at the co-volume ends the run.
double CPMAHO(double P, double T, int IFLUID, int NODE, const MartinHouCp& set);

}  // namespace tnet
