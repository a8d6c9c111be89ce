// The fluid-property tables, one object per routine under the routine's own
// name, and one list per family for walking them all. The definitions are
// generated (see README.md).
#pragma once

#include <array>

#include "fluids/properties/data/layout.hpp"

namespace tnet::fluid_data {

// Conductivity, specific heat and viscosity (transport.cpp).
extern const LinearTable PCND01, PCND02, PCND03, PCND04, PCND05, PCND06, PCND07, PCND08, PCND09, PCND10,
    PCND11, PCND12, PCND13, PCND14, PCND15, PCND16;
extern const LinearTable PCP01, PCP02, PCP03, PCP05, PCP07, PCP08, PCP09, PCP11, PCP13, PCP15, PCP16;
extern const LinearTable PVSC01, PVSC02, PVSC03, PVSC04, PVSC05, PVSC06, PVSC07, PVSC08, PVSC09, PVSC10,
    PVSC11, PVSC12, PVSC13, PVSC14, PVSC15, PVSC16;
extern const std::array<const LinearTable*, 43> transport_tables;

// Compressibility of liquid ammonia, in degrees Celsius (compressibility.cpp).
extern const LinearTable PKT15;
extern const std::array<const LinearTable*, 1> compressibility_tables;

// Saturation temperatures (saturation_temperature.cpp).
extern const SaturationTable PTS02, PTS04, PTS06, PTS08, PTS10, PTS12, PTS14, PTS16;
extern const std::array<const SaturationTable*, 8> saturation_tables;

// Saturated enthalpies (saturated_enthalpy.cpp).
extern const EnthalpyTable PETH01, PETH02, PETH03, PETH04, PETH05, PETH06, PETH07, PETH08, PETH09, PETH10,
    PETH11, PETH12, PETH13, PETH14, PETH15, PETH16;
extern const std::array<const EnthalpyTable*, 16> enthalpy_tables;

// Saturated densities (saturated_density.cpp).
extern const DensityTable PRHO01, PRHO02, PRHO03, PRHO04, PRHO05, PRHO06, PRHO07, PRHO08, PRHO09, PRHO10,
    PRHO11, PRHO12, PRHO13, PRHO14, PRHO15, PRHO16;
extern const std::array<const DensityTable*, 16> density_tables;

// Second virial coefficient of ammonia (virial.cpp).
extern const VirialTable PB16;

}  // namespace tnet::fluid_data
