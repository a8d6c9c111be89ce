// The two table engines on small made-up tables whose values lie on a cubic,
// so that every choice of window gives a different answer, and whose
// junction values differ between segments, so that the segment a junction
// belongs to shows.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "fluids/properties/table_engines.hpp"

namespace tnet {
namespace {

using fluid_tables::Range;
using fluid_tables::Reading;
using namespace fluid_tables;
namespace data = fluid_data;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double below(double x) { return std::nextafter(x, -std::numeric_limits<double>::infinity()); }

// Values on a cubic in the point index, offset per segment.
std::vector<double> cubic(int n, double offset) {
  std::vector<double> v;
  for (int i = 0; i < n; ++i) v.push_back(offset + i * i * i - 2.0 * i);
  return v;
}

// The Lagrange quadratic through points a, a+1, a+2 of values at
// origin + i*h, written independently of the engines.
double lagrange(const std::vector<double>& y, double origin, double h, int a, double x) {
  double sum = 0;
  for (int k = 0; k < 3; ++k) {
    double term = y[static_cast<std::size_t>(a + k)];
    for (int m = 0; m < 3; ++m)
      if (m != k) term *= (x - (origin + (a + m) * h)) / ((k - m) * h);
    sum += term;
  }
  return sum;
}

void expect_reading(const Reading& r, double value, Range range, double tol = 1e-9) {
  EXPECT_EQ(r.range, range);
  EXPECT_NEAR(r.value, value, tol * std::max(1.0, std::abs(value)));
}

// ------------------------------------------------------------- linear

class LinearEngine : public ::testing::Test {
 protected:
  // [1, 4) in 4 values, step 1; [4, 6) in 5 values, step 0.5.
  std::vector<double> a_ = cubic(4, 0), b_ = cubic(5, 100);
  data::LinearTable t_{"TEST  ", 1.0, 4.0, 6.0, a_, b_};
};

TEST_F(LinearEngine, BoundsAndJunction) {
  expect_reading(read_linear(t_, 1.0), a_[0], Range::inside);         // lower bound in range
  expect_reading(read_linear(t_, 0.999), a_[0], Range::below);        // below: first value
  expect_reading(read_linear(t_, 4.0), b_[0], Range::inside);         // junction: second table
  expect_reading(read_linear(t_, below(4.0)), a_[3], Range::inside);  // just below it: first table
  expect_reading(read_linear(t_, 6.0), b_[4], Range::above);          // upper bound out of range
  expect_reading(read_linear(t_, kNaN), b_[4], Range::above);         // not a number: last value
  expect_reading(read_linear(t_, 2.25), a_[1] + (a_[2] - a_[1]) * 0.25, Range::inside);
  expect_reading(read_linear(t_, 5.25), b_[2] + (b_[3] - b_[2]) * 0.5, Range::inside);
}

TEST_F(LinearEngine, ClosedUpperBound) {
  expect_reading(read_linear_closed(t_, 6.0), b_[4], Range::inside);
  expect_reading(read_linear_closed(t_, 6.5), b_[4], Range::above);
  expect_reading(read_linear_closed(t_, kNaN), b_[4], Range::above);
  expect_reading(read_linear_closed(t_, 0.5), a_[0], Range::below);
}

TEST(LinearEngineClamp, QuotientRoundingUpAtTheEndStaysInTheTable) {
  // h = 0.1/3; just below 0.1 the quotient is 3.0, one past the last interval.
  const std::vector<double> a = cubic(4, 0), b = cubic(3, 50);
  const data::LinearTable t{"TEST  ", 0.0, 0.1, 0.2, a, b};
  const double x = below(0.1);
  ASSERT_EQ(static_cast<int>(x / (0.1 / 3)), 3);
  expect_reading(read_linear(t, x), a[3], Range::inside);
  const std::vector<data::DensitySegment> segs{{0.0, 0.1, a}, {0.1, 0.2, b}};
  const data::DensityTable d{"TEST  ", segs};
  expect_reading(read_density_linear(d, x), a[3], Range::inside);
}

TEST(DensityLinear, SegmentsAndEnds) {
  const std::vector<double> a = cubic(5, 0), b = cubic(3, 100);
  const std::vector<data::DensitySegment> segs{{10.0, 14.0, a}, {14.0, 18.0, b}};
  const data::DensityTable t{"TEST  ", segs};
  expect_reading(read_density_linear(t, 10.0), a[0], Range::inside);
  expect_reading(read_density_linear(t, 9.0), a[0], Range::below);
  expect_reading(read_density_linear(t, 14.0), b[0], Range::inside);
  expect_reading(read_density_linear(t, 15.0), (b[0] + b[1]) / 2, Range::inside);
  expect_reading(read_density_linear(t, 11.5), (a[1] + a[2]) / 2, Range::inside);
  expect_reading(read_density_linear(t, 18.0), b[2], Range::above);
  expect_reading(read_density_linear(t, kNaN), b[2], Range::above);
}

TEST(Virial, StepHeldAsAConstant) {
  const std::vector<double> y = cubic(4, -10);
  const data::VirialTable t{"TEST  ", 195.0, 5.0, y};  // range ends at 210
  expect_reading(read_virial(t, 195.0), y[0], Range::inside);
  expect_reading(read_virial(t, 194.9), y[0], Range::below);
  expect_reading(read_virial(t, 197.5), (y[0] + y[1]) / 2, Range::inside);
  expect_reading(read_virial(t, 206.0), y[2] + (y[3] - y[2]) / 5 * 1.0, Range::inside);
  expect_reading(read_virial(t, below(210.0)), y[3], Range::inside);
  expect_reading(read_virial(t, 210.0), y[3], Range::above);
  expect_reading(read_virial(t, kNaN), y[3], Range::above);
}

// ------------------------------------------------------------- quadratic

TEST(SaturationEngine, WindowsJunctionsAndEnds) {
  // Segment 1: 0 .. 40 in steps of 10 (5 points); segment 2: 40 .. 100 in
  // steps of 20 (4 points).
  const std::vector<double> a = cubic(5, 0), b = cubic(4, 100);
  const std::vector<data::SaturationSegment> segs{{0.0, 10.0, 0.1, 1.0 / 200, a},
                                                  {40.0, 20.0, 0.05, 1.0 / 800, b}};
  const data::SaturationTable t{"TEST  ", segs};
  expect_reading(read_saturation(t, 0.0), a[0], Range::inside);
  expect_reading(read_saturation(t, -1.0), a[0], Range::below);
  expect_reading(read_saturation(t, 15.0), lagrange(a, 0, 10, 1, 15.0), Range::inside);  // j = i
  expect_reading(read_saturation(t, 29.0), lagrange(a, 0, 10, 2, 29.0), Range::inside);
  expect_reading(read_saturation(t, 30.0), lagrange(a, 0, 10, 2, 30.0), Range::inside);  // last interval
  expect_reading(read_saturation(t, 35.0), lagrange(a, 0, 10, 2, 35.0), Range::inside);
  expect_reading(read_saturation(t, below(40.0)), a[4], Range::inside, 1e-6);
  expect_reading(read_saturation(t, 40.0), b[0], Range::inside);  // junction: upper segment
  expect_reading(read_saturation(t, 50.0), lagrange(b, 40, 20, 0, 50.0), Range::inside);
  expect_reading(read_saturation(t, 90.0), lagrange(b, 40, 20, 1, 90.0), Range::inside);
  expect_reading(read_saturation(t, 100.0), b[3], Range::above);
  expect_reading(read_saturation(t, kNaN), b[3], Range::above);
  // At table points the table's values.
  for (int i = 0; i < 5; ++i)
    expect_reading(read_saturation(t, 10.0 * i), i < 4 ? a[i] : b[0], Range::inside);
}

TEST(SaturationEngine, ClampAtTheSegmentEnd) {
  // Step 0.1, 4 points: the end is 0.30000000000000004; just below it the
  // index from the reciprocal is 3, so j = 2 would pass the table.
  const std::vector<double> a = cubic(4, 0);
  const std::vector<data::SaturationSegment> segs{{0.0, 0.1, 10.0, 50.0, a}};
  const data::SaturationTable t{"TEST  ", segs};
  const double end = 0.0 + 3 * 0.1;
  const double p = below(end);
  ASSERT_EQ(static_cast<int>(p * 10.0), 3);
  expect_reading(read_saturation(t, p), lagrange(a, 0, 0.1, 1, p), Range::inside, 1e-6);
}

TEST(EnthalpyEngine, WindowsJunctionsMovedOriginAndEnds) {
  // Segment 1 [0, 40) from origin 0, step 10; segment 2 [40, 100) from
  // origin 30 (before its switch bound), step 10.
  const std::vector<double> a = cubic(5, 0), b = cubic(8, 1000);
  const std::vector<data::EnthalpySegment> segs{{0.0, 40.0, 0.0, 10.0, a}, {40.0, 100.0, 30.0, 10.0, b}};
  const data::EnthalpyTable t{"TEST  ", segs};
  expect_reading(read_enthalpy(t, 0.0), a[0], Range::inside);
  expect_reading(read_enthalpy(t, -0.5), a[0], Range::below);
  expect_reading(read_enthalpy(t, 12.0), lagrange(a, 0, 10, 1, 12.0), Range::inside);
  expect_reading(read_enthalpy(t, 29.0), lagrange(a, 0, 10, 2, 29.0), Range::inside);
  expect_reading(read_enthalpy(t, 30.0), lagrange(a, 0, 10, 2, 30.0), Range::inside);  // last three
  expect_reading(read_enthalpy(t, 39.0), lagrange(a, 0, 10, 2, 39.0), Range::inside);
  // From the switch bound on, the second table from its own origin.
  expect_reading(read_enthalpy(t, 40.0), lagrange(b, 30, 10, 1, 40.0), Range::inside);
  expect_reading(read_enthalpy(t, 45.0), lagrange(b, 30, 10, 1, 45.0), Range::inside);
  expect_reading(read_enthalpy(t, 95.0), lagrange(b, 30, 10, 5, 95.0), Range::inside);
  expect_reading(read_enthalpy(t, 100.0), b[7], Range::above);
  expect_reading(read_enthalpy(t, kNaN), b[7], Range::above);
}

TEST(EnthalpyEngine, ClampAtTheSegmentEnd) {
  // Step 1.3, 4 points, upper 3.9000000000000004: just below it the index
  // is 3 and the last-interval rule alone would start the window at 2.
  const std::vector<double> a = cubic(4, 0);
  const double upper = 0.0 + 3 * 1.3;
  const std::vector<data::EnthalpySegment> segs{{0.0, upper, 0.0, 1.3, a}};
  const data::EnthalpyTable t{"TEST  ", segs};
  const double p = below(upper);
  ASSERT_EQ(static_cast<int>(p / 1.3), 3);
  expect_reading(read_enthalpy(t, p), lagrange(a, 0, 1.3, 1, p), Range::inside, 1e-6);
}

TEST(DensityEngine, WindowsJunctionsAndEnds) {
  // [10, 14) in 5 points (step 1), [14, 20) in 4 points (step 2).
  const std::vector<double> a = cubic(5, 0), b = cubic(4, 100);
  const std::vector<data::DensitySegment> segs{{10.0, 14.0, a}, {14.0, 20.0, b}};
  const data::DensityTable t{"TEST  ", segs};
  expect_reading(read_density(t, 10.0), a[0], Range::inside);
  expect_reading(read_density(t, 9.0), a[0], Range::below);
  expect_reading(read_density(t, 11.5), lagrange(a, 10, 1, 1, 11.5), Range::inside);
  expect_reading(read_density(t, 12.9), lagrange(a, 10, 1, 2, 12.9), Range::inside);
  expect_reading(read_density(t, 13.0), lagrange(a, 10, 1, 2, 13.0), Range::inside);  // last three
  expect_reading(read_density(t, 14.0), b[0], Range::inside);
  expect_reading(read_density(t, 15.0), lagrange(b, 14, 2, 0, 15.0), Range::inside);
  expect_reading(read_density(t, 19.0), lagrange(b, 14, 2, 1, 19.0), Range::inside);
  expect_reading(read_density(t, 20.0), b[3], Range::above);
  expect_reading(read_density(t, kNaN), b[3], Range::above);
}

TEST(DensityEngine, ClampBeforeTheLastInterval) {
  // Upper 0.1 in 4 points: just below upper - h the quotient truncates to 2
  // while the last-interval test still fails, so j = 2 would pass the table.
  const std::vector<double> a = cubic(4, 0);
  const std::vector<data::DensitySegment> segs{{0.0, 0.1, a}};
  const data::DensityTable t{"TEST  ", segs};
  const double h = 0.1 / 3;
  const double x = below(0.1 - h);
  ASSERT_LT(x, 0.1 - h);
  ASSERT_EQ(static_cast<int>(x / h), 2);
  expect_reading(read_density(t, x), lagrange(a, 0, h, 1, x), Range::inside, 1e-6);
}

}  // namespace
}  // namespace tnet
