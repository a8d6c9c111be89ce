// Linear table reading: the two-segment tables of the conductivities,
// specific heats and viscosities, PKT15, PB16 and PRHO11.
#include <algorithm>
#include <span>

#include "fluids/properties/table_engines.hpp"

namespace tnet::fluid_tables {

namespace {

// A(i) + (A(i + 1) - A(i)) * (x - Ti) / h with i the truncated interval
// index, at most N - 2.
double interpolate(std::span<const double> a, double origin, double h, double x) {
  const int last = static_cast<int>(a.size()) - 2;
  const int i = std::min(static_cast<int>((x - origin) / h), last);
  const double ti = origin + i * h;
  return a[i] + (a[i + 1] - a[i]) * (x - ti) / h;
}

double step(double from, double to, std::size_t n) { return (to - from) / static_cast<double>(n - 1); }

}  // namespace

Reading read_linear(const fluid_data::LinearTable& t, double x) {
  if (x < t.lower) return {t.first.front(), Range::below};
  if (x < t.junction)
    return {interpolate(t.first, t.lower, step(t.lower, t.junction, t.first.size()), x), Range::inside};
  if (x < t.upper)
    return {interpolate(t.second, t.junction, step(t.junction, t.upper, t.second.size()), x), Range::inside};
  return {t.second.back(), Range::above};
}

Reading read_linear_closed(const fluid_data::LinearTable& t, double x) {
  if (x < t.lower) return {t.first.front(), Range::below};
  if (x < t.junction)
    return {interpolate(t.first, t.lower, step(t.lower, t.junction, t.first.size()), x), Range::inside};
  if (x <= t.upper)
    return {interpolate(t.second, t.junction, step(t.junction, t.upper, t.second.size()), x), Range::inside};
  return {t.second.back(), Range::above};
}

Reading read_virial(const fluid_data::VirialTable& t, double tk) {
  const std::span<const double> y = t.values;
  const double end = t.start + static_cast<double>(y.size() - 1) * t.step;
  if (tk < t.start) return {y.front(), Range::below};
  // Not less than the end, or not a number: the last value.
  if (!(tk < end)) return {y.back(), Range::above};
  const int i = std::min(static_cast<int>((tk - t.start) / t.step), static_cast<int>(y.size()) - 2);
  return {y[i] + (y[i + 1] - y[i]) / t.step * (tk - (t.start + t.step * i)), Range::inside};
}

Reading read_density_linear(const fluid_data::DensityTable& t, double x) {
  if (x < t.segments.front().lower) return {t.segments.front().values.front(), Range::below};
  for (const fluid_data::DensitySegment& s : t.segments) {
    if (x < s.upper)
      return {interpolate(s.values, s.lower, step(s.lower, s.upper, s.values.size()), x), Range::inside};
  }
  return {t.segments.back().values.back(), Range::above};
}

}  // namespace tnet::fluid_tables
