// PRHOnn: saturated-liquid densities over temperature and saturated-vapour
// densities over pressure (ammonia: over temperature), read by three-point
// quadratics (PRHO11 linearly) from their tables.
#include <string>
#include <string_view>

#include "diagnostics/edit.hpp"
#include "fluids/properties/correlations.hpp"
#include "fluids/properties/data/tables.hpp"
#include "fluids/properties/table_engines.hpp"

namespace tnet {

namespace {

// Liquid tables are indexed by temperature and vapour tables by pressure, so each message names
// its own axis. PRHO16 is the one vapour table over temperature and writes its own texts.
constexpr std::string_view kLiquid = "Temperature out of range for liquid density function@";
constexpr std::string_view kVapour = "Pressure out of range for saturated vapour density function@";

// x is already absolute because every caller adds its offset first. A reading outside the table is
// reported under the table's routine name, and the read value is still returned if report_range
// comes back.
double read(const fluid_data::DensityTable& t, std::string_view text, int node, double x) {
  const fluid_tables::Reading r = fluid_tables::read_density(t, x);
  if (r.range != fluid_tables::Range::inside) fluid_tables::report_range(text, node, t.routine);
  return r.value;
}

}  // namespace

// Odd numbers 01 to 15 are liquids, taking (NODE, T, TOFF); even numbers are vapours, taking
// (NODE, POFF, P). The argument order flips with the phase, so a caller must match the number it
// calls.
double PRHO01(int NODE, double T, double TOFF) { return read(fluid_data::PRHO01, kLiquid, NODE, T + TOFF); }
double PRHO02(int NODE, double POFF, double P) { return read(fluid_data::PRHO02, kVapour, NODE, P + POFF); }
double PRHO03(int NODE, double T, double TOFF) { return read(fluid_data::PRHO03, kLiquid, NODE, T + TOFF); }
double PRHO04(int NODE, double POFF, double P) { return read(fluid_data::PRHO04, kVapour, NODE, P + POFF); }
double PRHO05(int NODE, double T, double TOFF) { return read(fluid_data::PRHO05, kLiquid, NODE, T + TOFF); }
double PRHO06(int NODE, double POFF, double P) { return read(fluid_data::PRHO06, kVapour, NODE, P + POFF); }
double PRHO07(int NODE, double T, double TOFF) { return read(fluid_data::PRHO07, kLiquid, NODE, T + TOFF); }
double PRHO08(int NODE, double POFF, double P) { return read(fluid_data::PRHO08, kVapour, NODE, P + POFF); }
double PRHO09(int NODE, double T, double TOFF) { return read(fluid_data::PRHO09, kLiquid, NODE, T + TOFF); }
double PRHO10(int NODE, double POFF, double P) { return read(fluid_data::PRHO10, kVapour, NODE, P + POFF); }

// R114 liquid: read linearly.
double PRHO11(int NODE, double T, double TOFF) {
  // Only R114 liquid uses the linear engine, and its routine name is passed as a literal rather
  // than taken from the table.
  const fluid_tables::Reading r = fluid_tables::read_density_linear(fluid_data::PRHO11, T + TOFF);
  if (r.range != fluid_tables::Range::inside) fluid_tables::report_range(kLiquid, NODE, "PRHO11");
  return r.value;
}
double PRHO12(int NODE, double POFF, double P) { return read(fluid_data::PRHO12, kVapour, NODE, P + POFF); }

double PRHO13(int NODE, double T, double TOFF) { return read(fluid_data::PRHO13, kLiquid, NODE, T + TOFF); }
double PRHO14(int NODE, double POFF, double P) { return read(fluid_data::PRHO14, kVapour, NODE, P + POFF); }
double PRHO15(int NODE, double T, double TOFF) { return read(fluid_data::PRHO15, kLiquid, NODE, T + TOFF); }

// Ammonia vapour over temperature, with its own two messages naming T.
double PRHO16(int NODE, double T, double TOFF) {
  // Below and above each get their own message, numbered 1 and 2. The text shows the user-scale T,
  // not the absolute T + TOFF that was looked up.
  const fluid_tables::Reading r = fluid_tables::read_density(fluid_data::PRHO16, T + TOFF);
  if (r.range == fluid_tables::Range::below)
    fluid_tables::report_range(
        "Temperature too low for saturated vapour density of ammonia@Temperature = " + edit::F(10, 2, T),
        NODE, "PRHO16", 1);
  else if (r.range == fluid_tables::Range::above)
    fluid_tables::report_range(
        "Temperature too high for saturated vapour density of ammonia@Temperature = " + edit::F(10, 2, T),
        NODE, "PRHO16", 2);
  // The table value is returned whatever the range, once any message has been issued.
  return r.value;
}

}  // namespace tnet
