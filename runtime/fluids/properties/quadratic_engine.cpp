// Three-point quadratic table reading: the saturation temperatures, the
// saturated enthalpies and the saturated densities.
#include <algorithm>
#include <span>
#include <string>

#include "diagnostics/messages.hpp"
#include "fluids/properties/table_engines.hpp"
#include "store/text.hpp"

namespace tnet::fluid_tables {

namespace {

// The Lagrange quadratic through the points a, a + 1, a + 2 of a table whose
// value i lies at origin + i * h.
double quadratic(std::span<const double> y, double origin, double h, int a, double x) {
  const double y0 = y[a], y1 = y[a + 1], y2 = y[a + 2];
  const double xa = origin + a * h;
  const double d = x - xa;
  // With d measured from point a, the three terms are the Lagrange weights at d = 0, h and 2h. At
  // d = h the first and last terms vanish and -2 y1 h (-h) / (2 h h) leaves y1.
  return (y0 * (d - h) * (d - 2 * h) - 2 * y1 * d * (d - 2 * h) + y2 * d * (d - h)) / (2 * h * h);
}

// Keeps the window a, a + 1, a + 2 inside the table, so the start lies between 0 and n - 3. With n
// = 5, a start of 4 becomes 2. This needs at least three values.
int clamp_start(int a, std::size_t n) { return std::clamp(a, 0, static_cast<int>(n) - 3); }

}  // namespace

// Segments are searched in order, and the first whose end lies beyond p holds it. A segment ends
// where the next one starts, and the last ends at start + (n - 1) * step.
Reading read_saturation(const fluid_data::SaturationTable& t, double p) {
  const auto& segs = t.segments;
  if (p < segs.front().start) return {segs.front().values.front(), Range::below};
  for (std::size_t k = 0; k < segs.size(); ++k) {
    const fluid_data::SaturationSegment& s = segs[k];
    const std::size_t n = s.values.size();  // n - 1 intervals
    const double end =
        k + 1 < segs.size() ? segs[k + 1].start : s.start + static_cast<double>(n - 1) * s.step;
    if (!(p < end)) continue;
    // Truncation gives the interval, and the reciprocal step replaces a division.
    const int i = static_cast<int>((p - s.start) * s.reciprocal_step);
    // In the last interval the window is the last three points.
    const bool last_interval = p >= s.start + static_cast<double>(n - 2) * s.step;
    // With start 0, step 1 and n = 5, p = 3.5 gives i = 3 in the last interval, so j = 2 and
    // points 2 to 4 are used. p = 1.5 gives j = 1.
    const int j = clamp_start(last_interval ? i - 1 : i, n);
    const double h = s.step;
    const double x = p - (s.start + j * h);
    const double t0 = s.values[j], t1 = s.values[j + 1], t2 = s.values[j + 2];
    // The same three-point Lagrange form as quadratic, with x taken from point j and scaled by the
    // table's reciprocal_denom.
    return {((x - h) * (x - 2 * h) * t0 - 2 * x * (x - 2 * h) * t1 + x * (x - h) * t2) * s.reciprocal_denom,
            Range::inside};
  }
  return {segs.back().values.back(), Range::above};
}

// Only the first segment's lower bound is tested. After that, the first segment whose upper bound
// exceeds pa is read.
Reading read_enthalpy(const fluid_data::EnthalpyTable& t, double pa) {
  if (pa < t.segments.front().lower) return {t.segments.front().values.front(), Range::below};
  for (const fluid_data::EnthalpySegment& s : t.segments) {
    if (!(pa < s.upper)) continue;
    const int j = static_cast<int>((pa - s.origin) / s.step);
    // In the last step below upper, the window moves back one point so that it does not run past
    // the end.
    const int a = clamp_start(pa < s.upper - s.step ? j : j - 1, s.values.size());
    return {quadratic(s.values, s.origin, s.step, a, pa), Range::inside};
  }
  return {t.segments.back().values.back(), Range::above};
}

Reading read_density(const fluid_data::DensityTable& t, double x) {
  if (x < t.segments.front().lower) return {t.segments.front().values.front(), Range::below};
  for (const fluid_data::DensitySegment& s : t.segments) {
    if (!(x < s.upper)) continue;
    const std::size_t n = s.values.size();
    // Here the step comes from the bounds and the count. With lower 0, upper 4 and n = 5, h = 1,
    // and x = 3.2 lies in the last step, so the window starts at n - 3 = 2.
    const double h = (s.upper - s.lower) / static_cast<double>(n - 1);
    const int j = static_cast<int>((x - s.lower) / h);
    const int a = clamp_start(x < s.upper - h ? j : static_cast<int>(n) - 3, n);
    return {quadratic(s.values, s.lower, h, a, x), Range::inside};
  }
  return {t.segments.back().values.back(), Range::above};
}

// The text is padded into a blank-filled buffer, MESBLD appends the node's context, and SETERX
// issues it at severity 2.
void report_range(std::string_view what, int node, std::string_view routine, int number, std::size_t buffer) {
  std::string messg = text::padded(what, buffer);
  MESBLD(node, messg);
  SETERX(messg, 2, number, routine);
}

}  // namespace tnet::fluid_tables
