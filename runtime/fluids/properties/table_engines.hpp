// The two table engines of the correlations: linear reading of tables in two
// segments (conductivities, specific heats, viscosities, PKT15, PB16 and the
// linear density PRHO11) and three-point quadratic reading of tables in
// several segments (saturation temperatures, saturated enthalpies and
// densities). Each keeps the comparisons of its family: a value at a junction
// belongs to the upper segment, and a value that is not a number fails every
// comparison and reads the last value. A window start computed by truncation
// is clamped to the table, as a rounded quotient can land one past the last
// interval at a segment's end.
#pragma once

#include <string_view>

#include "fluids/properties/data/layout.hpp"

namespace tnet::fluid_tables {

enum class Range { inside, below, above };

struct Reading {
  double value;
  Range range;
};

// Two segments [lower, junction), [junction, upper); the steps are computed
// from the bounds and counts. Below: the first value; at or above upper (or
// not a number): the last value.
Reading read_linear(const fluid_data::LinearTable& t, double x);
// The same with the upper bound inside the range (PKT15).
Reading read_linear_closed(const fluid_data::LinearTable& t, double x);
// PB16: one segment from start, the step held as a constant; the range ends
// at start + (N - 1) * step, which is out of range.
Reading read_virial(const fluid_data::VirialTable& t, double tk);
// PRHO11: the density segments read linearly.
Reading read_density_linear(const fluid_data::DensityTable& t, double x);

// Quadratic readings: PTSnn (in degrees Celsius), PETHnn and PRHOnn.
Reading read_saturation(const fluid_data::SaturationTable& t, double p);
Reading read_enthalpy(const fluid_data::EnthalpyTable& t, double pa);
Reading read_density(const fluid_data::DensityTable& t, double x);

// The out-of-range WARNING of a table correlation: WHAT in a blank-filled
// buffer of `buffer` characters, the node context of NODE appended, severity
// 2, the number and routine given.
void report_range(std::string_view what, int node, std::string_view routine, int number = 1,
                  std::size_t buffer = 500);

}  // namespace tnet::fluid_tables
