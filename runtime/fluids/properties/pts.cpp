// PTSnn: saturation temperature from the tables of temperature over pressure.
#include "fluids/properties/correlations.hpp"
#include "fluids/properties/data/tables.hpp"
#include "fluids/properties/table_engines.hpp"

namespace tnet {

namespace {

// Reads the fluid's saturation table at the absolute pressure and returns the temperature in the
// caller's scale. An out-of-range pressure still returns the table's first or last value, after a
// warning.
double saturation_temperature(const fluid_data::SaturationTable& t, int node, double pabs, double p,
                              double tabs) {
  const fluid_tables::Reading r = fluid_tables::read_saturation(t, p + pabs);
  // The warning carries the node and the table's own routine name, and does not stop the run.
  if (r.range != fluid_tables::Range::inside)
    fluid_tables::report_range("Pressure out of range for saturation temperature function@", node, t.routine);
  // The table holds degrees Celsius. Adding 273.15 gives kelvins, and subtracting TABS gives the
  // user's scale: with TABS = 273.15 a reading of 20 returns about 20, and with TABS = 0 about
  // 293.15.
  return r.value + 273.15f - tabs;
}

}  // namespace

// Each PTSnn differs only in the table it passes.
double PTS02(int NODE, double PABS, double P, double TABS) {
  return saturation_temperature(fluid_data::PTS02, NODE, PABS, P, TABS);
}
double PTS04(int NODE, double PABS, double P, double TABS) {
  return saturation_temperature(fluid_data::PTS04, NODE, PABS, P, TABS);
}
double PTS06(int NODE, double PABS, double P, double TABS) {
  return saturation_temperature(fluid_data::PTS06, NODE, PABS, P, TABS);
}
double PTS08(int NODE, double PABS, double P, double TABS) {
  return saturation_temperature(fluid_data::PTS08, NODE, PABS, P, TABS);
}
double PTS10(int NODE, double PABS, double P, double TABS) {
  return saturation_temperature(fluid_data::PTS10, NODE, PABS, P, TABS);
}
double PTS12(int NODE, double PABS, double P, double TABS) {
  return saturation_temperature(fluid_data::PTS12, NODE, PABS, P, TABS);
}
double PTS14(int NODE, double PABS, double P, double TABS) {
  return saturation_temperature(fluid_data::PTS14, NODE, PABS, P, TABS);
}
double PTS16(int NODE, double PABS, double P, double TABS) {
  return saturation_temperature(fluid_data::PTS16, NODE, PABS, P, TABS);
}

}  // namespace tnet
