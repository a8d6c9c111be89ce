// PETHnn: saturated-liquid and saturated-vapour enthalpies, read by
// three-point quadratics from their tables over pressure.
#include "fluids/properties/correlations.hpp"
#include "fluids/properties/data/tables.hpp"
#include "fluids/properties/table_engines.hpp"

namespace tnet {

namespace {

// One text for the liquid and the vapour members alike.
double enthalpy(const fluid_data::EnthalpyTable& t, int node, double poff, double p) {
  // The table is read at the absolute pressure, the user-scale P plus the offset POFF, and the
  // reading carries both the interpolated value and where that pressure falls against the table's
  // range.
  const fluid_tables::Reading r = fluid_tables::read_enthalpy(t, p + poff);
  // A pressure outside the table is reported under the table's own routine name, so the message
  // names whichever PETHnn was called.
  if (r.range != fluid_tables::Range::inside)
    fluid_tables::report_range("Pressure out of range for vapour enthalpy function@", node, t.routine);
  // If report_range returns, the value read from the table is still passed back to the caller.
  return r.value;
}

}  // namespace

// The sixteen PETHnn differ only in the generated table they bind. Their argument order is NODE,
// POFF, P, while the helper takes the table first and then node, poff, p.
double PETH01(int NODE, double POFF, double P) { return enthalpy(fluid_data::PETH01, NODE, POFF, P); }
double PETH02(int NODE, double POFF, double P) { return enthalpy(fluid_data::PETH02, NODE, POFF, P); }
double PETH03(int NODE, double POFF, double P) { return enthalpy(fluid_data::PETH03, NODE, POFF, P); }
double PETH04(int NODE, double POFF, double P) { return enthalpy(fluid_data::PETH04, NODE, POFF, P); }
double PETH05(int NODE, double POFF, double P) { return enthalpy(fluid_data::PETH05, NODE, POFF, P); }
double PETH06(int NODE, double POFF, double P) { return enthalpy(fluid_data::PETH06, NODE, POFF, P); }
double PETH07(int NODE, double POFF, double P) { return enthalpy(fluid_data::PETH07, NODE, POFF, P); }
double PETH08(int NODE, double POFF, double P) { return enthalpy(fluid_data::PETH08, NODE, POFF, P); }
double PETH09(int NODE, double POFF, double P) { return enthalpy(fluid_data::PETH09, NODE, POFF, P); }
double PETH10(int NODE, double POFF, double P) { return enthalpy(fluid_data::PETH10, NODE, POFF, P); }
double PETH11(int NODE, double POFF, double P) { return enthalpy(fluid_data::PETH11, NODE, POFF, P); }
double PETH12(int NODE, double POFF, double P) { return enthalpy(fluid_data::PETH12, NODE, POFF, P); }
double PETH13(int NODE, double POFF, double P) { return enthalpy(fluid_data::PETH13, NODE, POFF, P); }
double PETH14(int NODE, double POFF, double P) { return enthalpy(fluid_data::PETH14, NODE, POFF, P); }
double PETH15(int NODE, double POFF, double P) { return enthalpy(fluid_data::PETH15, NODE, POFF, P); }
double PETH16(int NODE, double POFF, double P) { return enthalpy(fluid_data::PETH16, NODE, POFF, P); }

}  // namespace tnet
