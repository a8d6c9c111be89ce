// Walks every table of the data files: bounds, steps and counts as stated,
// and every stated value at its place (as the single-precision number that
// the tables hold).
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>

#include "fluids/properties/data/tables.hpp"
#include "table_facts.hpp"

namespace tnet {
namespace {

using namespace fluid_data;

// Rounds a stated decimal to the nearest float and widens it back, so that it compares exactly
// with an entry stored in single precision.
double single(double v) { return static_cast<double>(static_cast<float>(v)); }

// A stated step, printed with a few digits, against the step the engine
// computes from bounds and counts.
void expect_step(double computed, double stated, double rel, const std::string& what) {
  // The allowance is relative to the stated step. With rel 1e-9 and a stated step of 0.5, the
  // computed step may differ by at most 5e-10.
  EXPECT_LE(std::abs(computed - stated), rel * stated) << what << ": computed " << computed;
}

// Tables and facts are paired by index, so transport_tables and test::facts::transport must list
// the routines in the same order. The size assertion comes first so that indexing cannot run past
// either list.
TEST(TableWalk, TransportTables) {
  ASSERT_EQ(transport_tables.size(), test::facts::transport.size());
  for (std::size_t k = 0; k < transport_tables.size(); ++k) {
    const LinearTable& t = *transport_tables[k];
    const test::facts::Linear& f = test::facts::transport[k];
    SCOPED_TRACE(f.routine);
    EXPECT_EQ(t.routine, f.routine);
    EXPECT_EQ(t.lower, f.lower);
    EXPECT_EQ(t.junction, f.junction);
    EXPECT_EQ(t.upper, f.upper);
    // These counts are asserted, not just expected, because the step checks and every indexed
    // lookup below depend on them.
    ASSERT_EQ(static_cast<int>(t.first.size()), f.n1);
    ASSERT_EQ(static_cast<int>(t.second.size()), f.n2);
    // Each half has n points and n - 1 intervals. For example, bounds 0 and 10 with 11 points give
    // a step of 1.
    expect_step((t.junction - t.lower) / (f.n1 - 1), f.step1, 1e-9, "first step");
    expect_step((t.upper - t.junction) / (f.n2 - 1), f.step2, 1e-9, "second step");
    EXPECT_EQ(t.first.front(), single(f.at_lower));
    // The junction value is stored twice: as the last entry of the first half and as the first
    // entry of the second.
    EXPECT_EQ(t.first.back(), single(f.at_junction));
    EXPECT_EQ(t.second.front(), single(f.at_junction));
    EXPECT_EQ(t.second.back(), single(f.at_upper));
    // A segment of 0 selects the first half and any other value selects the second.
    for (const test::facts::At& a : f.more)
      EXPECT_EQ((a.segment == 0 ? t.first : t.second)[static_cast<std::size_t>(a.point)], single(a.value));
  }
}

// There must be exactly one compressibility table. Both steps must be exactly 1.0, which is
// compared with EXPECT_EQ rather than with a tolerance.
TEST(TableWalk, CompressibilityTable) {
  ASSERT_EQ(compressibility_tables.size(), 1u);
  const LinearTable& t = *compressibility_tables[0];
  const test::facts::Linear& f = test::facts::compressibility;
  EXPECT_EQ(t.routine, f.routine);
  EXPECT_EQ(t.lower, f.lower);
  EXPECT_EQ(t.junction, f.junction);
  EXPECT_EQ(t.upper, f.upper);
  ASSERT_EQ(static_cast<int>(t.first.size()), f.n1);
  ASSERT_EQ(static_cast<int>(t.second.size()), f.n2);
  EXPECT_EQ((t.junction - t.lower) / (f.n1 - 1), 1.0);
  EXPECT_EQ((t.upper - t.junction) / (f.n2 - 1), 1.0);
  EXPECT_EQ(t.first.front(), single(f.at_lower));
  EXPECT_EQ(t.first.back(), single(f.at_junction));
  EXPECT_EQ(t.second.front(), single(f.at_junction));
  EXPECT_EQ(t.second.back(), single(f.at_upper));
  // Extra stated values are looked up only in the first half, whatever their segment field says.
  for (const test::facts::At& a : f.more)
    EXPECT_EQ(t.first[static_cast<std::size_t>(a.point)], single(a.value));
}

// Each table carries per-segment reciprocals beside its step. Both are compared exactly with what
// double arithmetic gives from the stated step.
TEST(TableWalk, SaturationTables) {
  ASSERT_EQ(saturation_tables.size(), test::facts::saturation.size());
  for (std::size_t k = 0; k < saturation_tables.size(); ++k) {
    const SaturationTable& t = *saturation_tables[k];
    const test::facts::Saturation& f = test::facts::saturation[k];
    SCOPED_TRACE(f.routine);
    EXPECT_EQ(t.routine, f.routine);
    ASSERT_EQ(t.segments.size(), f.segments.size());
    for (std::size_t s = 0; s < t.segments.size(); ++s) {
      const SaturationSegment& seg = t.segments[s];
      const test::facts::SaturationSegment& fs = f.segments[s];
      SCOPED_TRACE(s + 1);
      EXPECT_EQ(seg.start, fs.start);
      EXPECT_EQ(seg.step, fs.step);
      EXPECT_EQ(seg.reciprocal_step, 1.0 / fs.step);
      // For a step of 2, the stored reciprocal_denom must equal exactly 1/8.
      EXPECT_EQ(seg.reciprocal_denom, 1.0 / (2.0 * fs.step * fs.step));
      ASSERT_EQ(static_cast<int>(seg.values.size()), fs.points);
      // A segment ends where the next one starts; the last segment ends at its own final point.
      // The check after this one also requires each segment's own final point to land on that end.
      const double end =
          s + 1 < t.segments.size() ? t.segments[s + 1].start : seg.start + (fs.points - 1) * seg.step;
      EXPECT_EQ(end, fs.end);
      EXPECT_EQ(seg.start + (fs.points - 1) * seg.step, fs.end);
      if (s > 0) {
        // Neighbouring segments share their junction value.
        EXPECT_EQ(seg.values.front(), t.segments[s - 1].values.back());
      }
    }
    // a.segment and a.point are zero-based; the message reports the segment one-based.
    for (const test::facts::At& a : f.values)
      EXPECT_EQ(t.segments[static_cast<std::size_t>(a.segment)].values[static_cast<std::size_t>(a.point)],
                single(a.value))
          << "segment " << a.segment + 1 << " point " << a.point;
  }
}

TEST(TableWalk, EnthalpyTables) {
  ASSERT_EQ(enthalpy_tables.size(), test::facts::enthalpy.size());
  for (std::size_t k = 0; k < enthalpy_tables.size(); ++k) {
    const EnthalpyTable& t = *enthalpy_tables[k];
    const test::facts::Enthalpy& f = test::facts::enthalpy[k];
    SCOPED_TRACE(f.routine);
    EXPECT_EQ(t.routine, f.routine);
    ASSERT_EQ(t.segments.size(), f.segments.size());
    int total = 0;
    for (std::size_t s = 0; s < t.segments.size(); ++s) {
      const EnthalpySegment& seg = t.segments[s];
      const test::facts::EnthalpySegment& fs = f.segments[s];
      SCOPED_TRACE(s + 1);
      // PETH16's third segment is the one exception. Its origin is 3300000.0 rather than its lower
      // bound, and it is exempt from the shared-junction check.
      const bool moved_origin = std::string(f.routine) == "PETH16" && s == 2;
      EXPECT_EQ(seg.lower, fs.lower);
      EXPECT_EQ(seg.origin, moved_origin ? 3300000.0 : fs.lower);
      // A segment's upper bound is the next segment's lower bound, or the table's upper bound for
      // the last segment.
      EXPECT_EQ(seg.upper, s + 1 < f.segments.size() ? f.segments[s + 1].lower : f.upper);
      EXPECT_EQ(seg.step, fs.step);
      ASSERT_EQ(static_cast<int>(seg.values.size()), fs.points);
      // The last value lies at the upper bound.
      EXPECT_NEAR(seg.origin + (fs.points - 1) * seg.step, seg.upper, 1e-6 * seg.upper);
      if (s > 0 && !moved_origin) {
        EXPECT_EQ(seg.values.front(), t.segments[s - 1].values.back());
      }
      // The total counts each segment's points, so every shared junction entry is counted twice.
      total += fs.points;
    }
    EXPECT_EQ(total, f.total);
    EXPECT_EQ(t.segments.front().lower, f.lower);
    EXPECT_EQ(t.segments.front().values.front(), single(f.at_lower));
    EXPECT_EQ(t.segments.back().values.back(), single(f.at_upper));
    for (const test::facts::At& a : f.values)
      EXPECT_EQ(t.segments[static_cast<std::size_t>(a.segment)].values[static_cast<std::size_t>(a.point)],
                single(a.value))
          << "segment " << a.segment + 1 << " point " << a.point;
  }
}

// The facts hold one junction value fewer than there are segments. Each junction value is checked
// as the last entry of segment s and as the first entry of segment s + 1.
TEST(TableWalk, DensityTables) {
  ASSERT_EQ(density_tables.size(), test::facts::density.size());
  for (std::size_t k = 0; k < density_tables.size(); ++k) {
    const DensityTable& t = *density_tables[k];
    const test::facts::Density& f = test::facts::density[k];
    SCOPED_TRACE(f.routine);
    EXPECT_EQ(t.routine, f.routine);
    ASSERT_EQ(t.segments.size(), f.segments.size());
    ASSERT_EQ(f.at_junctions.size() + 1, f.segments.size());
    int total = 0;
    for (std::size_t s = 0; s < t.segments.size(); ++s) {
      const DensitySegment& seg = t.segments[s];
      const test::facts::DensitySegment& fs = f.segments[s];
      SCOPED_TRACE(s + 1);
      EXPECT_EQ(seg.lower, fs.lower);
      EXPECT_EQ(seg.upper, s + 1 < f.segments.size() ? f.segments[s + 1].lower : f.upper);
      ASSERT_EQ(static_cast<int>(seg.values.size()), fs.points);
      // The stated step is the computed one rounded to eight digits.
      expect_step((seg.upper - seg.lower) / (fs.points - 1), fs.step, 1e-7, "step");
      // Segment 0 starts at the table's lower value; every later segment starts at the junction
      // before it.
      EXPECT_EQ(seg.values.front(), single(s == 0 ? f.at_lower : f.at_junctions[s - 1]));
      EXPECT_EQ(seg.values.back(), single(s + 1 < f.segments.size() ? f.at_junctions[s] : f.at_upper));
      total += fs.points;
    }
    EXPECT_EQ(total, f.total);
  }
}

// The routine name is padded with two spaces to six characters. With 102 values from 195 K in 5 K
// steps, the last entry lies at 195 + 101 * 5 = 700 K.
TEST(TableWalk, VirialTable) {
  EXPECT_EQ(PB16.routine, "PB16  ");
  EXPECT_EQ(PB16.start, 195.0);
  EXPECT_EQ(PB16.step, 5.0);
  ASSERT_EQ(PB16.values.size(), 102u);
  for (const test::facts::VirialValue& v : test::facts::virial) {
    // The index truncates toward zero, so facts must sit on grid temperatures. For example, 300 K
    // gives (300 - 195) / 5 = 21.
    const auto i = static_cast<std::size_t>((v.tk - 195) / 5);
    EXPECT_EQ(PB16.values[i], single(v.value)) << v.tk << " K";
  }
}

}  // namespace
}  // namespace tnet
