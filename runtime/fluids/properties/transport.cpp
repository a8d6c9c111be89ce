// PCNDnn, PCPnn, PVSCnn: conductivity, specific heat and viscosity of the
// liquids and vapours, read linearly from their two-segment tables.
#include <string_view>

#include "fluids/properties/correlations.hpp"
#include "fluids/properties/data/tables.hpp"
#include "fluids/properties/table_engines.hpp"

namespace tnet {

namespace {

// These texts pass unchanged to report_range. It copies each into a 500-character blank-filled
// buffer, appends the node's context and issues a severity-2 warning numbered 1 under the table's
// routine name.
constexpr std::string_view kConductivity = "Temperature out of range for conductivity function@";
constexpr std::string_view kSpecificHeat = "Temperature out of range for specific heat function@";
// Only the viscosities have separate liquid and vapour texts. The conductivities and specific
// heats use one text for both phases.
constexpr std::string_view kLiquidViscosity = "Temperature out of range for liquid viscosity function@";
constexpr std::string_view kVapourViscosity = "Temperature out of range for vapour viscosity function@";

// Reads one two-segment linear table at the offset temperature. A value at the junction belongs to
// the upper segment. Below the lower bound the first value is returned, and at or above the upper
// bound the last. Both cases warn and go on, so the caller still receives a number in the table's
// units.
double read(const fluid_data::LinearTable& t, std::string_view text, int node, double temperature,
            double toff) {
  // With T = 20 and TOFF = 273.15, the table is read at 293.15.
  const fluid_tables::Reading r = fluid_tables::read_linear(t, temperature + toff);
  // The warning does not stop the run, so every out-of-range call repeats it and still returns the
  // edge value below.
  if (r.range != fluid_tables::Range::inside) fluid_tables::report_range(text, node, t.routine);
  return r.value;
}

}  // namespace

// Each PCNDnn reads the table of its own number. The property wrappers call them through
// node_temperature with TOFF set to TABS, so T is in the user's scale. In each fluid's pair the
// odd number serves the liquid and the even number the vapour.
double PCND01(int NODE, double T, double TOFF) {
  return read(fluid_data::PCND01, kConductivity, NODE, T, TOFF);
}
double PCND02(int NODE, double T, double TOFF) {
  return read(fluid_data::PCND02, kConductivity, NODE, T, TOFF);
}
double PCND03(int NODE, double T, double TOFF) {
  return read(fluid_data::PCND03, kConductivity, NODE, T, TOFF);
}
double PCND04(int NODE, double T, double TOFF) {
  return read(fluid_data::PCND04, kConductivity, NODE, T, TOFF);
}
double PCND05(int NODE, double T, double TOFF) {
  return read(fluid_data::PCND05, kConductivity, NODE, T, TOFF);
}
double PCND06(int NODE, double T, double TOFF) {
  return read(fluid_data::PCND06, kConductivity, NODE, T, TOFF);
}
double PCND07(int NODE, double T, double TOFF) {
  return read(fluid_data::PCND07, kConductivity, NODE, T, TOFF);
}
double PCND08(int NODE, double T, double TOFF) {
  return read(fluid_data::PCND08, kConductivity, NODE, T, TOFF);
}
double PCND09(int NODE, double T, double TOFF) {
  return read(fluid_data::PCND09, kConductivity, NODE, T, TOFF);
}
double PCND10(int NODE, double T, double TOFF) {
  return read(fluid_data::PCND10, kConductivity, NODE, T, TOFF);
}
double PCND11(int NODE, double T, double TOFF) {
  return read(fluid_data::PCND11, kConductivity, NODE, T, TOFF);
}
double PCND12(int NODE, double T, double TOFF) {
  return read(fluid_data::PCND12, kConductivity, NODE, T, TOFF);
}
double PCND13(int NODE, double T, double TOFF) {
  return read(fluid_data::PCND13, kConductivity, NODE, T, TOFF);
}
double PCND14(int NODE, double T, double TOFF) {
  return read(fluid_data::PCND14, kConductivity, NODE, T, TOFF);
}
double PCND15(int NODE, double T, double TOFF) {
  return read(fluid_data::PCND15, kConductivity, NODE, T, TOFF);
}
double PCND16(int NODE, double T, double TOFF) {
  return read(fluid_data::PCND16, kConductivity, NODE, T, TOFF);
}

// Eleven specific-heat tables are read here. The vapour specific heats PCP04, PCP06, PCP10, PCP12
// and PCP14 are called by the wrappers with pressure, temperature and node, so they do not share
// this form.
double PCP01(int NODE, double T, double TOFF) {
  return read(fluid_data::PCP01, kSpecificHeat, NODE, T, TOFF);
}
double PCP02(int NODE, double T, double TOFF) {
  return read(fluid_data::PCP02, kSpecificHeat, NODE, T, TOFF);
}
double PCP03(int NODE, double T, double TOFF) {
  return read(fluid_data::PCP03, kSpecificHeat, NODE, T, TOFF);
}
double PCP05(int NODE, double T, double TOFF) {
  return read(fluid_data::PCP05, kSpecificHeat, NODE, T, TOFF);
}
double PCP07(int NODE, double T, double TOFF) {
  return read(fluid_data::PCP07, kSpecificHeat, NODE, T, TOFF);
}
double PCP08(int NODE, double T, double TOFF) {
  return read(fluid_data::PCP08, kSpecificHeat, NODE, T, TOFF);
}
double PCP09(int NODE, double T, double TOFF) {
  return read(fluid_data::PCP09, kSpecificHeat, NODE, T, TOFF);
}
double PCP11(int NODE, double T, double TOFF) {
  return read(fluid_data::PCP11, kSpecificHeat, NODE, T, TOFF);
}
double PCP13(int NODE, double T, double TOFF) {
  return read(fluid_data::PCP13, kSpecificHeat, NODE, T, TOFF);
}
double PCP15(int NODE, double T, double TOFF) {
  return read(fluid_data::PCP15, kSpecificHeat, NODE, T, TOFF);
}
double PCP16(int NODE, double T, double TOFF) {
  return read(fluid_data::PCP16, kSpecificHeat, NODE, T, TOFF);
}

// Odd numbers are liquids and carry the liquid text, even numbers are vapours and carry the vapour
// text. A table added here must pair its number with the matching text.
double PVSC01(int NODE, double T, double TOFF) {
  return read(fluid_data::PVSC01, kLiquidViscosity, NODE, T, TOFF);
}
double PVSC02(int NODE, double T, double TOFF) {
  return read(fluid_data::PVSC02, kVapourViscosity, NODE, T, TOFF);
}
double PVSC03(int NODE, double T, double TOFF) {
  return read(fluid_data::PVSC03, kLiquidViscosity, NODE, T, TOFF);
}
double PVSC04(int NODE, double T, double TOFF) {
  return read(fluid_data::PVSC04, kVapourViscosity, NODE, T, TOFF);
}
double PVSC05(int NODE, double T, double TOFF) {
  return read(fluid_data::PVSC05, kLiquidViscosity, NODE, T, TOFF);
}
double PVSC06(int NODE, double T, double TOFF) {
  return read(fluid_data::PVSC06, kVapourViscosity, NODE, T, TOFF);
}
double PVSC07(int NODE, double T, double TOFF) {
  return read(fluid_data::PVSC07, kLiquidViscosity, NODE, T, TOFF);
}
double PVSC08(int NODE, double T, double TOFF) {
  return read(fluid_data::PVSC08, kVapourViscosity, NODE, T, TOFF);
}
double PVSC09(int NODE, double T, double TOFF) {
  return read(fluid_data::PVSC09, kLiquidViscosity, NODE, T, TOFF);
}
double PVSC10(int NODE, double T, double TOFF) {
  return read(fluid_data::PVSC10, kVapourViscosity, NODE, T, TOFF);
}
double PVSC11(int NODE, double T, double TOFF) {
  return read(fluid_data::PVSC11, kLiquidViscosity, NODE, T, TOFF);
}
double PVSC12(int NODE, double T, double TOFF) {
  return read(fluid_data::PVSC12, kVapourViscosity, NODE, T, TOFF);
}
double PVSC13(int NODE, double T, double TOFF) {
  return read(fluid_data::PVSC13, kLiquidViscosity, NODE, T, TOFF);
}
double PVSC14(int NODE, double T, double TOFF) {
  return read(fluid_data::PVSC14, kVapourViscosity, NODE, T, TOFF);
}
double PVSC15(int NODE, double T, double TOFF) {
  return read(fluid_data::PVSC15, kLiquidViscosity, NODE, T, TOFF);
}
// The last pair is read the same way. Its warnings differ from the others only in the table's
// routine name and the phase text.
double PVSC16(int NODE, double T, double TOFF) {
  return read(fluid_data::PVSC16, kVapourViscosity, NODE, T, TOFF);
}

}  // namespace tnet
