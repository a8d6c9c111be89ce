// Every table of the data files read at and just below every segment end:
// just below an end the truncated index can land past the last interval, and
// the reading must stay in the table and give about the end value; at an
// inner end the next segment takes over, at the last end the range is left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <span>
#include <string>

#include "fluids/properties/data/tables.hpp"
#include "fluids/properties/table_engines.hpp"

namespace tnet {
namespace {

using fluid_tables::Range;
using fluid_tables::Reading;
using namespace fluid_data;

double below(double x, int ulps) {
  for (int i = 0; i < ulps; ++i) x = std::nextafter(x, -std::numeric_limits<double>::infinity());
  return x;
}

// Just below `end` (1 to 4 units in the last place, and a millionth of a
// step) the reading is inside and close to `last`.
void expect_end(const std::function<Reading(double)>& read, double end, double step,
                std::span<const double> seg, const std::string& what) {
  const auto [lo, hi] = std::minmax_element(seg.begin(), seg.end());
  const double tol = 1e-5 * (std::abs(seg.back()) + (*hi - *lo)) + 1e-12;
  for (const double x : {below(end, 1), below(end, 2), below(end, 4), end - 1e-6 * step}) {
    const Reading r = read(x);
    EXPECT_EQ(r.range, Range::inside) << what << " at " << x;
    EXPECT_NEAR(r.value, seg.back(), tol) << what << " just below the end " << end;
  }
}

TEST(Sweep, LinearTables) {
  std::vector<const LinearTable*> all(transport_tables.begin(), transport_tables.end());
  all.push_back(&PKT15);
  for (const LinearTable* t : all) {
    const bool closed = t == &PKT15;
    auto read = [&](double x) {
      return closed ? fluid_tables::read_linear_closed(*t, x) : fluid_tables::read_linear(*t, x);
    };
    const std::string name(t->routine);
    const double h1 = (t->junction - t->lower) / static_cast<double>(t->first.size() - 1);
    const double h2 = (t->upper - t->junction) / static_cast<double>(t->second.size() - 1);
    expect_end(read, t->junction, h1, t->first, name + " junction");
    EXPECT_DOUBLE_EQ(read(t->junction).value, t->second.front()) << name;
    expect_end(read, t->upper, h2, t->second, name + " upper");
    EXPECT_EQ(read(t->upper).range, closed ? Range::inside : Range::above) << name;
    EXPECT_DOUBLE_EQ(read(t->upper).value, t->second.back()) << name;
  }
}

TEST(Sweep, SaturationTables) {
  for (const SaturationTable* t : saturation_tables) {
    auto read = [&](double p) { return fluid_tables::read_saturation(*t, p); };
    const auto& segs = t->segments;
    for (std::size_t k = 0; k < segs.size(); ++k) {
      const SaturationSegment& s = segs[k];
      const bool last = k + 1 == segs.size();
      const double end =
          last ? s.start + static_cast<double>(s.values.size() - 1) * s.step : segs[k + 1].start;
      const std::string what = std::string(t->routine) + " segment " + std::to_string(k + 1);
      expect_end(read, end, s.step, s.values, what);
      const Reading at = read(end);
      EXPECT_EQ(at.range, last ? Range::above : Range::inside) << what;
      EXPECT_NEAR(at.value, last ? s.values.back() : segs[k + 1].values.front(),
                  1e-9 * std::abs(at.value) + 1e-12)
          << what;
    }
  }
}

TEST(Sweep, EnthalpyTables) {
  for (const EnthalpyTable* t : enthalpy_tables) {
    auto read = [&](double p) { return fluid_tables::read_enthalpy(*t, p); };
    const auto& segs = t->segments;
    for (std::size_t k = 0; k < segs.size(); ++k) {
      const EnthalpySegment& s = segs[k];
      const bool last = k + 1 == segs.size();
      const std::string what = std::string(t->routine) + " segment " + std::to_string(k + 1);
      expect_end(read, s.upper, s.step, s.values, what);
      const Reading at = read(s.upper);
      EXPECT_EQ(at.range, last ? Range::above : Range::inside) << what;
      if (last || segs[k + 1].origin == segs[k + 1].lower) {
        EXPECT_NEAR(at.value, last ? s.values.back() : segs[k + 1].values.front(), 1e-9 * std::abs(at.value))
            << what;
      }
    }
  }
}

TEST(Sweep, DensityTables) {
  for (const DensityTable* t : density_tables) {
    const bool linear = t == &PRHO11;
    auto read = [&](double x) {
      return linear ? fluid_tables::read_density_linear(*t, x) : fluid_tables::read_density(*t, x);
    };
    const auto& segs = t->segments;
    for (std::size_t k = 0; k < segs.size(); ++k) {
      const DensitySegment& s = segs[k];
      const bool last = k + 1 == segs.size();
      const double h = (s.upper - s.lower) / static_cast<double>(s.values.size() - 1);
      const std::string what = std::string(t->routine) + " segment " + std::to_string(k + 1);
      expect_end(read, s.upper, h, s.values, what);
      // Also just below the start of the last interval, where the window
      // still starts at the truncated index.
      const Reading before_last = read(below(s.upper - h, 1));
      EXPECT_EQ(before_last.range, Range::inside) << what;
      EXPECT_TRUE(std::isfinite(before_last.value)) << what;
      const Reading at = read(s.upper);
      EXPECT_EQ(at.range, last ? Range::above : Range::inside) << what;
      EXPECT_NEAR(at.value, last ? s.values.back() : segs[k + 1].values.front(), 1e-9 * std::abs(at.value))
          << what;
    }
  }
}

TEST(Sweep, VirialTable) {
  const double end = PB16.start + static_cast<double>(PB16.values.size() - 1) * PB16.step;
  expect_end([](double x) { return fluid_tables::read_virial(PB16, x); }, end, PB16.step, PB16.values,
             "PB16");
  EXPECT_EQ(fluid_tables::read_virial(PB16, end).range, Range::above);
}

}  // namespace
}  // namespace tnet
