// The shapes of the fluid-property tables. The values live in the generated
// files of this folder (one per family, see README.md); the engines in the
// folder above read them through these types. Every value of a table is a
// single-precision literal widened to double; bounds, origins and steps are
// doubles.
#pragma once

#include <span>
#include <string_view>

namespace tnet::fluid_data {

// Two segments read by linear interpolation (the conductivities, specific
// heats and viscosities, and the ammonia compressibility PKT15). The first
// segment holds first.size() values from `lower` to `junction`, the second
// second.size() values from `junction` to `upper`; the value at the junction
// stands in both. The engine computes each step from these bounds and the
// counts: (junction - lower) / (first.size() - 1), and so on.
struct LinearTable {
  std::string_view routine;  // "PCND15", "PCP15 ", "PKT15 " (6 characters)
  double lower;
  double junction;
  double upper;
  std::span<const double> first;
  std::span<const double> second;
};

// Saturation temperatures (PTSnn): one segment holds temperatures in degrees
// Celsius at the absolute pressures start + i * step, i = 0 .. size - 1. The
// reciprocal of the step and 1 / (2 step^2) are stored as the engine uses
// them. A segment ends where the next one starts.
struct SaturationSegment {
  double start;
  double step;
  double reciprocal_step;   // 1 / step
  double reciprocal_denom;  // 1 / (2 step^2)
  std::span<const double> values;
};
struct SaturationTable {
  std::string_view routine;  // "PTS16 "
  std::span<const SaturationSegment> segments;
};

// Saturated enthalpies (PETHnn): a segment is used for lower <= PA < upper;
// its values lie at origin + i * step. origin equals lower in every segment
// except the third one of PETH16.
struct EnthalpySegment {
  double lower;
  double upper;
  double origin;
  double step;
  std::span<const double> values;
};
struct EnthalpyTable {
  std::string_view routine;  // "PETH01"
  std::span<const EnthalpySegment> segments;
};

// Saturated densities (PRHOnn): a segment is used for lower <= X < upper and
// holds values.size() values from lower to upper; the engine computes the
// step (upper - lower) / (values.size() - 1) in double precision.
struct DensitySegment {
  double lower;
  double upper;
  std::span<const double> values;
};
struct DensityTable {
  std::string_view routine;  // "PRHO01"
  std::span<const DensitySegment> segments;
};

// The second virial coefficient of ammonia (PB16), in cm^3/mol at the
// kelvins start + i * step.
struct VirialTable {
  std::string_view routine;  // "PB16  "
  double start;
  double step;
  std::span<const double> values;
};

}  // namespace tnet::fluid_data
