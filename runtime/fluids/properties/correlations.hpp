// The correlations behind the fluid-property functions: the saturation line,
// the tabulated and closed-form conductivities, specific heats, viscosities,
// surface tensions, the saturated enthalpies and the densities. The property
// wrappers call them with user-scale temperatures and pressures and the
// offsets TABS and PABS (or TOFF and POFF) apart; results are SI. NODE is
// the internal node number that out-of-range warnings name (0 for none).
//
// Routine numbers nn: 00 air; odd liquid, the next even vapour: 01/02 water,
// 03/04 R11, 05/06 R12, 07/08 R21, 09/10 R22, 11/12 R114, 13/14 R502,
// 15/16 ammonia. The saturation line carries the vapour number.
#pragma once

#include <span>

namespace tnet {

// Saturation pressure at user temperature T (user scale) and saturation
// temperature at user pressure P (user scale).
double PSAT02(double PABS, double TABS, double T);
double PSAT04(double PABS, double TABS, double T);
double PSAT06(double PABS, double TABS, double T);
double PSAT08(double PABS, double TABS, double T);
double PSAT10(double PABS, double TABS, double T);
double PSAT12(double PABS, double TABS, double T);
double PSAT14(double PABS, double TABS, double T);
double PSAT16(double PABS, double TABS, double T);
double PTS02(int NODE, double PABS, double P, double TABS);
double PTS04(int NODE, double PABS, double P, double TABS);
double PTS06(int NODE, double PABS, double P, double TABS);
double PTS08(int NODE, double PABS, double P, double TABS);
double PTS10(int NODE, double PABS, double P, double TABS);
double PTS12(int NODE, double PABS, double P, double TABS);
double PTS14(int NODE, double PABS, double P, double TABS);
double PTS16(int NODE, double PABS, double P, double TABS);

// Tabulated conductivity, specific heat and viscosity at T + TOFF kelvins.
double PCND01(int NODE, double T, double TOFF);
double PCND02(int NODE, double T, double TOFF);
double PCND03(int NODE, double T, double TOFF);
double PCND04(int NODE, double T, double TOFF);
double PCND05(int NODE, double T, double TOFF);
double PCND06(int NODE, double T, double TOFF);
double PCND07(int NODE, double T, double TOFF);
double PCND08(int NODE, double T, double TOFF);
double PCND09(int NODE, double T, double TOFF);
double PCND10(int NODE, double T, double TOFF);
double PCND11(int NODE, double T, double TOFF);
double PCND12(int NODE, double T, double TOFF);
double PCND13(int NODE, double T, double TOFF);
double PCND14(int NODE, double T, double TOFF);
double PCND15(int NODE, double T, double TOFF);
double PCND16(int NODE, double T, double TOFF);
double PCP01(int NODE, double T, double TOFF);
double PCP02(int NODE, double T, double TOFF);
double PCP03(int NODE, double T, double TOFF);
double PCP05(int NODE, double T, double TOFF);
double PCP07(int NODE, double T, double TOFF);
double PCP08(int NODE, double T, double TOFF);
double PCP09(int NODE, double T, double TOFF);
double PCP11(int NODE, double T, double TOFF);
double PCP13(int NODE, double T, double TOFF);
double PCP15(int NODE, double T, double TOFF);
double PCP16(int NODE, double T, double TOFF);
double PVSC01(int NODE, double T, double TOFF);
double PVSC02(int NODE, double T, double TOFF);
double PVSC03(int NODE, double T, double TOFF);
double PVSC04(int NODE, double T, double TOFF);
double PVSC05(int NODE, double T, double TOFF);
double PVSC06(int NODE, double T, double TOFF);
double PVSC07(int NODE, double T, double TOFF);
double PVSC08(int NODE, double T, double TOFF);
double PVSC09(int NODE, double T, double TOFF);
double PVSC10(int NODE, double T, double TOFF);
double PVSC11(int NODE, double T, double TOFF);
double PVSC12(int NODE, double T, double TOFF);
double PVSC13(int NODE, double T, double TOFF);
double PVSC14(int NODE, double T, double TOFF);
double PVSC15(int NODE, double T, double TOFF);
double PVSC16(int NODE, double T, double TOFF);

// Closed forms: COEF(1) + COEF(2) X + ... + COEF(N) X^(N-1); air at
// T + TOFF kelvins; surface tensions; the speed of sound in liquid water at
// user-scale P and T (reads PABS and TABS); the compressibility of liquid
// ammonia in 1/Pa.
double PPOLY(double X, std::span<const double> COEF, int N);
double PCND00(double T, double TOFF);
double PCP00(double T, double TOFF);
double PVSC00(double T, double TOFF);
double PSIG01(double T, double TOFF);
double PSIG03(double T, double TOFF);
double PSIG05(double T, double TOFF);
double PSIG07(double T, double TOFF);
double PSIG09(double T, double TOFF);
double PSIG11(double T, double TOFF);
double PSIG13(double T, double TOFF);
double PSIG15(double T, double TOFF);
double PSND01(double P, double T);
double PKT15(int NODE, double T, double TOFF);

// Vapour specific heat of R11, R12, R22, R114 and R502 at user-scale P and T
// from the Martin-Hou equation of state (CPMAHO, martin_hou_cp.hpp).
double PCP04(double P, double T, int NODE);
double PCP06(double P, double T, int NODE);
double PCP10(double P, double T, int NODE);
double PCP12(double P, double T, int NODE);
double PCP14(double P, double T, int NODE);

// Saturated enthalpy at P + POFF pascals.
double PETH01(int NODE, double POFF, double P);
double PETH02(int NODE, double POFF, double P);
double PETH03(int NODE, double POFF, double P);
double PETH04(int NODE, double POFF, double P);
double PETH05(int NODE, double POFF, double P);
double PETH06(int NODE, double POFF, double P);
double PETH07(int NODE, double POFF, double P);
double PETH08(int NODE, double POFF, double P);
double PETH09(int NODE, double POFF, double P);
double PETH10(int NODE, double POFF, double P);
double PETH11(int NODE, double POFF, double P);
double PETH12(int NODE, double POFF, double P);
double PETH13(int NODE, double POFF, double P);
double PETH14(int NODE, double POFF, double P);
double PETH15(int NODE, double POFF, double P);
double PETH16(int NODE, double POFF, double P);

// Saturated densities: the liquids and ammonia vapour over T + TOFF kelvins,
// the other vapours over P + POFF pascals.
double PRHO01(int NODE, double T, double TOFF);
double PRHO02(int NODE, double POFF, double P);
double PRHO03(int NODE, double T, double TOFF);
double PRHO04(int NODE, double POFF, double P);
double PRHO05(int NODE, double T, double TOFF);
double PRHO06(int NODE, double POFF, double P);
double PRHO07(int NODE, double T, double TOFF);
double PRHO08(int NODE, double POFF, double P);
double PRHO09(int NODE, double T, double TOFF);
double PRHO10(int NODE, double POFF, double P);
double PRHO11(int NODE, double T, double TOFF);
double PRHO12(int NODE, double POFF, double P);
double PRHO13(int NODE, double T, double TOFF);
double PRHO14(int NODE, double POFF, double P);
double PRHO15(int NODE, double T, double TOFF);
double PRHO16(int NODE, double T, double TOFF);

// Liquid densities at P + POFF pascals and T + TOFF kelvins, and the
// compressed-liquid equation.
double PROL01(double P, double POFF, double T, double TOFF);
double PROL03(int NODE, double POFF, double P, double TOFF, double T);
double PROL05(int NODE, double POFF, double P, double TOFF, double T);
double PROL07(int NODE, double POFF, double P, double TOFF, double T);
double PROL09(int NODE, double POFF, double P, double TOFF, double T);
double PROL11(int NODE, double POFF, double P, double TOFF, double T);
double PROL13(int NODE, double POFF, double P, double TOFF, double T);
double PROL15(int NODE, double POFF, double P, double TOFF, double T);
double PRHOL(double OMEGA, double PA, double PC, double PSA, double TK, double TC, double VS);

// Gas and vapour densities at P + POFF pascals and T + TOFF kelvins; the
// second virial coefficient of ammonia in m3/kmol; the Martin-Hou density
// (kg/m3) and pressure (psia) of one coefficient set (A, B, C for the powers
// 2 to 5 of 1/(v - b); engineering units).
double PRHO00(double P, double POFF, double T, double TOFF);
double PROS02(double POFF, double P, double TOFF, double T);
double PROS04(double POFF, double P, double TOFF, double T);
double PROS06(double POFF, double P, double TOFF, double T);
double PROS08(double POFF, double P, double TOFF, double T);
double PROS10(double POFF, double P, double TOFF, double T);
double PROS12(double POFF, double P, double TOFF, double T);
double PROS14(double POFF, double P, double TOFF, double T);
// Ammonia vapour: the second virial coefficient, corrected near the
// saturation line to meet the saturated vapour density.
double PROS16(int NODE, double POFF, double P, double TOFF, double T);
double PB16(int NODE, double T, double TOFF);
double PFRHOV(std::span<const double, 4> A, std::span<const double, 4> B, std::span<const double, 4> C,
              double K, double PA, double R, double TK, double TC, double BV);
double PEOS(std::span<const double, 4> A, std::span<const double, 4> B, std::span<const double, 4> C,
            double K, double R, double TR, double TC, double V, double BV);

}  // namespace tnet
