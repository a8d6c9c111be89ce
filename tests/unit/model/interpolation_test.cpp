// Interpolation in user arrays: windows, folds, linear and Lagrange values,
// tables, and the rejections of arrays that do not fit.
#include "model/interpolation.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "diagnostics/undefined.hpp"
#include "io/units.hpp"
#include "parameters/arrays.hpp"
#include "startup/dump.hpp"
#include "store/layout.hpp"
#include "store/state/unit_numbers.hpp"
#include "store/store.hpp"
#include "support/arrays_fixture.hpp"
#include "support/boxes.hpp"
#include "support/harness.hpp"
#include "support/param_fixture.hpp"
#include "support/tree_fixture.hpp"

namespace tnet {
namespace {

using test::ArraySpec;

const double U = undefined_double();

class InterpolationTest : public test::RuntimeTest {
 protected:
  InterpolationTest() { test::start_listing(); }
  std::vector<test::Box> boxes() { return test::boxes_in(listing_.lines()); }

  // The boxes added since the last call, as "SEVERITY ROUTINE number text".
  std::vector<std::string> new_boxes() {
    const auto b = boxes();
    std::vector<std::string> out;
    for (std::size_t i = seen_; i < b.size(); ++i)
      out.push_back(b[i].severity + " " + b[i].routine + " " + std::to_string(b[i].number) + " " +
                    test::flat(b[i].text));
    seen_ = b.size();
    return out;
  }
  std::size_t seen_ = 0;
};

ArraySpec pairs(const std::vector<double>& xy) {
  return test::real_array({2, static_cast<int>(xy.size() / 2)}, xy);
}

ArraySpec real1(const std::vector<double>& v, int size = -1) {
  return test::real_array({static_cast<int>(v.size())}, v, size);
}

TEST_F(InterpolationTest, WindowChoice) {
  const std::vector<double> x{0, 1, 2, 3, 4.4, 5, 6, 7, 8, 9};
  struct Case {
    double X;
    int order;
    int first, npts, ierr;
  };
  for (const Case& c : std::vector<Case>{
           {3.5, 2, 3, 3, 0},  // between x(4) and x(5): x(6) - X = 1.5 >= X - x(3) = 1.5: points 3-5
           {4.0, 2, 4, 3, 0},  // x(6) - X = 1.0 < X - x(3) = 2.0: points 4-6
           {3.5, 3, 3, 4, 0},  // even: points 3-6
           {3.5, 0, 4, 1, 0},  // one point: the last with x <= X
           {3.5, -1, 4, 1, 1},
           {0.5, 3, 1, 4, 0},  // near the start
           {8.5, 3, 7, 4, 0},  // near the end
           {3.5, 9, 1, 10, 0},
           {3.5, 10, 1, 10, 1},  // at most the data's points
           {-1.0, 1, 1, 1, 2},
           {9.5, 1, 10, 1, 2},
           {9.0, 1, 9, 2, 0},  // the last point itself
           {0.0, 1, 1, 2, 0},
       }) {
    int first = -1, npts = -1, ierr = -1;
    LSPNT1(x, 10, c.order, c.X, first, npts, ierr);
    EXPECT_EQ(first, c.first) << c.X << " order " << c.order;
    EXPECT_EQ(npts, c.npts) << c.X << " order " << c.order;
    EXPECT_EQ(ierr, c.ierr) << c.X << " order " << c.order;
  }
  // Trailing undefined values lie beyond the data: no window reaches them,
  // and an X beyond the last defined value is out of range. An undefined
  // first value gives no window.
  const std::vector<double> tail{0, 1, 2, U, U};
  int first = 0, npts = 0, ierr = 0;
  LSPNT1(tail, 5, 1, 1.5, first, npts, ierr);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(ierr, 0);
  LSPNT1(tail, 5, 3, 1.5, first, npts, ierr);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(npts, 3);
  EXPECT_EQ(ierr, 1);
  LSPNT1(tail, 5, 1, 2.5, first, npts, ierr);
  EXPECT_EQ(first, 3);
  EXPECT_EQ(npts, 1);
  EXPECT_EQ(ierr, 2);
  const std::vector<double> none{U, 1, 2};
  LSPNT1(none, 3, 1, 1.5, first, npts, ierr);
  EXPECT_EQ(ierr, 10);
  // The pair form reads every other value.
  const std::vector<double> xy{0, 100, 1, 101, 2, 102, 3, 103};
  LSPNT2(xy, 4, 1, 2.5, first, npts, ierr);
  EXPECT_EQ(first, 3);
  EXPECT_EQ(npts, 2);
}

TEST_F(InterpolationTest, LinearInPairs) {
  test::install_arrays({pairs({0, 0, 10, 100}), pairs({0, 0, 10, 100, U, U, U, U})});
  struct Case {
    int arr;
    double X, value;
    std::vector<std::string> boxes;
  };
  for (const Case& c : std::vector<Case>{
           {1, 5.0, 50.0, {}},
           {1, 10.0, 100.0, {}},
           {1, 0.0, 0.0, {"WARNING LS1INT 1 Value out of range of data"}},
           {1, -3.0, 0.0, {"WARNING LS1INT 1 Value out of range of data"}},
           {1, 12.0, 100.0, {"WARNING LS1INT 3 Value out of range of data"}},
           {2, 12.0, 100.0, {"WARNING LS1INT 3 Value out of range of data"}},  // undefined tail
           {2, 2.5, 25.0, {}},
       }) {
    EXPECT_EQ(INTRP1(c.X, c.arr, 1), c.value) << c.arr << " at " << c.X;
    EXPECT_EQ(new_boxes(), c.boxes) << c.arr << " at " << c.X;
  }
}

TEST_F(InterpolationTest, LagrangeInPairs) {
  std::vector<double> cubic, poly, dup;
  for (int i = 0; i < 4; ++i) cubic.insert(cubic.end(), {double(i), double(i * i * i)});
  for (int i = 0; i < 20; ++i) {
    const double x = i;
    poly.insert(poly.end(), {x, std::pow(x, 9) / 1e9 - x});
  }
  dup = {0, 0, 1, 1, 1, 5, 2, 2};
  test::install_arrays({pairs(cubic), pairs(poly), pairs(dup), pairs({U, 0, 1, 1})});

  EXPECT_NEAR(INTRP1(1.5, 1, 3), 3.375, 1e-12);
  EXPECT_EQ(new_boxes(), std::vector<std::string>{});
  const double x = 7.3;
  EXPECT_NEAR(INTRP1(x, 2, 12), std::pow(x, 9) / 1e9 - x, 1e-9);  // 10 points hold a degree-9 polynomial
  EXPECT_EQ(new_boxes(), std::vector<std::string>{"WARNING INTRP1 4 Bad order for interpolation"});
  EXPECT_EQ(INTRP1(2.7, 1, 0), 8.0);  // y of the last point with x <= X
  EXPECT_EQ(INTRP1(5.0, 1, 2), 27.0);
  EXPECT_EQ(new_boxes(), std::vector<std::string>{"WARNING INTRP1 5 Value out of range of data"});

  // Two equal x values in the window: their factors are left out.
  int ierr = 0;
  double expect = 0.0;
  LSLGN2(std::vector<double>{0, 0, 1, 1, 1, 5}, 3, 0.5, expect, ierr);
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(INTRP1(0.5, 3, 2), expect);
  EXPECT_EQ(new_boxes(), std::vector<std::string>{"FAILURE INTRP1 6 Division by zero"});
  // y1 (0.5-1)/(0-1) (0.5-1)/(0-1) + y2 (0.5-0)/(1-0) + y3 (0.5-0)/(1-0)
  EXPECT_DOUBLE_EQ(expect, 0.0 + 1.0 * 0.5 + 5.0 * 0.5);

  // Pairs without data at the end: beyond the last defined x, its value.
  test::install_arrays({pairs({0, 0, 10, 100, U, U}), pairs({U, 0, 1, 1})});
  EXPECT_EQ(INTRP1(12.0, 1, 2), 100.0);
  EXPECT_EQ(new_boxes(), std::vector<std::string>{"WARNING INTRP1 5 Value out of range of data"});

  // An undefined first x value in the Lagrange path ends the run.
  EXPECT_THROW((void)INTRP1(0.5, 2, 2), test::RunEnded);
  EXPECT_EQ(new_boxes(), std::vector<std::string>{"FATAL ERROR INTRP1 9 First x value undefined"});
}

TEST_F(InterpolationTest, ArraysThatDoNotFit) {
  test::install_arrays({
      real1({1, 2, 3, 4}),                           // 1: one dimension
      test::real_array({3, 2}, {0, 1, 2, 3, 4, 5}),  // 2: first dimension not 2
      test::int_array({2, 2}, {0, 1, 10, 11}),       // 3: integer pairs
      test::char_array(4),                           // 4: character
      test::real_array({2, 3}, {0, 1, 2, 3}, 4),     // 5: more elements than its size
  });
  struct Case {
    int arr;
    std::string box;
  };
  for (const Case& c : std::vector<Case>{{1, "FAILURE INTRP1 2 Wrong number of dimensions"},
                                         {2, "FAILURE INTRP1 3 Wrong dimensions"},
                                         {3, "FAILURE INTRP1 8 Wrong arithmetic type"},
                                         {4, "FAILURE INTRP1 8 Wrong arithmetic type"}}) {
    EXPECT_EQ(INTRP1(1.0, c.arr, 1), 0.0) << c.arr;
    EXPECT_EQ(new_boxes(), std::vector<std::string>{c.box}) << c.arr;
  }
  for (int arr : {0, 6, -1}) {
    EXPECT_THROW((void)INTRP1(1.0, arr, 1), test::RunEnded);
    EXPECT_EQ(new_boxes(), std::vector<std::string>{"FATAL ERROR APARS 1 Invalid array"});
  }
  EXPECT_THROW((void)INTRP1(1.0, 5, 1), test::RunEnded);
  EXPECT_EQ(new_boxes(), std::vector<std::string>{"FATAL ERROR APARS 2 Invalid array size"});
}

// A one-dimensional table: structure words (LTAB 6) whose level entry at
// p = T(3) + 2 = 4 holds the count, the x offset and the y offset.
ArraySpec table1(const std::vector<double>& x, const std::vector<double>& y, int count) {
  const int n = static_cast<int>(x.size());
  std::vector<double> data = x;
  data.insert(data.end(), y.begin(), y.end());
  return test::table({6, 1, 2, count, 1, n + 1}, data, 1);
}

TEST_F(InterpolationTest, OneDimensionalTables) {
  test::install_arrays({table1({0, 10, 20}, {0, 100, 400}, 3), table1({0, 10, 20}, {0, 100, 400}, -3)});
  EXPECT_EQ(INTRP1(5.0, 1, 1), 50.0);
  EXPECT_NEAR(INTRP1(5.0, 1, 2), 25.0, 1e-12);  // the parabola y = x^2
  EXPECT_EQ(new_boxes(), std::vector<std::string>{});
  EXPECT_EQ(INTRP1(25.0, 1, 1), 400.0);
  EXPECT_EQ(new_boxes(), std::vector<std::string>{"WARNING LSINT1 4 Value out of range of data"});
  EXPECT_NEAR(INTRP1(5.0, 1, 7), 25.0, 1e-12);
  EXPECT_EQ(new_boxes(), std::vector<std::string>{"WARNING LSINT1 3 Bad order for interpolation"});
  // A negative count at the only level is refused instead of reading
  // before the table.
  EXPECT_THROW((void)INTRP1(5.0, 2, 1), test::RunEnded);
  EXPECT_EQ(new_boxes(), std::vector<std::string>{"FATAL ERROR LADTAB 9 Wrong entry in table"});
}

// A count in the structure words beyond the table's data is refused instead
// of reading past the data.
TEST_F(InterpolationTest, TableCountBeyondItsData) {
  test::install_arrays({table1({0, 10, 20}, {0, 100, 400}, 50), table1({0, 10, 20}, {0, 100, 400}, 4)});
  for (int iarr : {1, 2}) {
    EXPECT_THROW((void)INTRP1(5.0, iarr, 1), test::RunEnded) << iarr;
    EXPECT_EQ(new_boxes(), std::vector<std::string>{"FATAL ERROR LSINT1 2 Failed in FETCH routine"}) << iarr;
  }
}

// A two-dimensional table: first-dimension values (10, 20); for the first
// x = (0, 1, 2), y = (0, 10, 20); for the second x = (0, 2), y = (5, 25).
TEST_F(InterpolationTest, TwoDimensionalTables) {
  const std::vector<int> words{12, 1, 2, 2, 2, 1, 3, 3, 6, 2, 9, 11};
  const std::vector<double> data{10, 20, 0, 1, 2, 0, 10, 20, 0, 2, 5, 25};
  double r = -1;
  int icode = -1;
  test::install_arrays({test::table(words, data, 2)});
  LSINT1(1, words, 2, 1, 0, 1, 12, 12, 1.5, r, icode);
  EXPECT_EQ(r, 15.0);
  LSINT1(1, words, 2, 1, 0, 2, 12, 12, 1.0, r, icode);
  EXPECT_EQ(r, 15.0);
  EXPECT_EQ(icode, 0);
  EXPECT_EQ(new_boxes(), std::vector<std::string>{});
  // INTRP1 takes one-dimensional tables only.
  EXPECT_EQ(INTRP1(1.0, 1, 1), 0.0);
  EXPECT_EQ(new_boxes(), std::vector<std::string>{"FAILURE INTRP1 7 Wrong number of dimensions"});

  // The locator's results and rejections.
  struct Case {
    std::vector<int> idx;
    int ioff, n, ierr;
    std::vector<std::string> boxes;
  };
  for (const Case& c : std::vector<Case>{
           {{0, 0}, 1, 2, 0, {}},
           {{1, 0}, 3, 3, 0, {}},
           {{1, 2}, 7, 2, 0, {}},
           {{2, 1}, 11, 2, 0, {}},
           {{0, 1}, 1, 2, 308, {"FAILURE LADTAB 1 Table parameters out of order"}},
           {{3, 0}, 1, 2, 309, {"FAILURE LADTAB 3 Impossible value"}},
           {{1, 4}, 3, 3, 309, {"FAILURE LADTAB 3 Impossible value"}},
       }) {
    int ioff = -1, n = -1, ierr = -1;
    LADTAB(words, 2, c.idx, 12, 12, ioff, n, ierr);
    EXPECT_EQ(ierr, c.ierr) << c.idx[0] << "," << c.idx[1];
    if (c.ierr == 0) {
      EXPECT_EQ(ioff, c.ioff) << c.idx[0] << "," << c.idx[1];
      EXPECT_EQ(n, c.n) << c.idx[0] << "," << c.idx[1];
    }
    EXPECT_EQ(new_boxes(), c.boxes) << c.idx[0] << "," << c.idx[1];
  }

  // A shared x grid (negative count at the last level): the y blocks follow
  // one another.
  const std::vector<int> shared{9, 1, 2, 2, 2, 1, -3, 3, 6};
  const std::vector<double> sdata{10, 20, 0, 1, 2, 0, 10, 20, 5, 15, 25};
  test::install_arrays({test::table(shared, sdata, 2)});
  LSINT1(1, shared, 2, 1, 0, 2, 9, 11, 1.0, r, icode);
  EXPECT_EQ(r, 15.0);
  LSINT1(1, shared, 2, 1, 0, 1, 9, 11, 0.5, r, icode);
  EXPECT_EQ(r, 5.0);
  EXPECT_EQ(new_boxes(), std::vector<std::string>{});

  // Structure words that do not add up end the run.
  std::vector<int> bad = words;
  bad[2] = 3;  // dimension numbers 1 and 3
  int ioff = 0, n = 0, ierr = 0;
  EXPECT_THROW(LADTAB(bad, 2, std::vector<int>{1, 0}, 12, 12, ioff, n, ierr), test::RunEnded);
  EXPECT_EQ(new_boxes(), std::vector<std::string>{"FATAL ERROR LADTAB 7 Wrong entry in table"});
  EXPECT_THROW(LSINT1(1, words, 2, 1, 0, 3, 12, 12, 1.0, r, icode), test::RunEnded);
  EXPECT_EQ(new_boxes(), (std::vector<std::string>{"FAILURE LADTAB 3 Impossible value",
                                                   "FATAL ERROR LSINT1 2 Failed in FETCH routine"}));
}

// The orbit arrays: x = 0, 10, ..., 90 and y = 2x.
class IntcycTest : public InterpolationTest {
 protected:
  IntcycTest() {
    std::vector<double> x, y;
    for (int i = 0; i <= 9; ++i) {
      x.push_back(10.0 * i);
      y.push_back(20.0 * i);
    }
    std::vector<double> xs = x;
    xs[0] = U;
    test::install_arrays({
        real1(x),                                              // 1
        real1(y),                                              // 2
        test::int_array({10}, {0, 10, 20}),                    // 3: integer
        test::int_array({10}, {0, 20, 40}),                    // 4: integer
        test::char_array(10),                                  // 5: character
        real1({0, 10, 20, 30, 40, 50, 60, 70, 80}),            // 6: 0..80
        real1(std::vector<double>(y.begin(), y.begin() + 9)),  // 7: y smaller than x
        real1(xs),                                             // 8: first x undefined
        test::real_array({2, 5}, x),                           // 9: two dimensions
        real1({5.0}),                                          // 10: one point
        real1({0, 10, 10, 20}),                                // 11: a repeated x
    });
  }
};

TEST_F(IntcycTest, FoldsIntoOnePeriod) {
  struct Case {
    double X, offset, value;
  };
  for (const Case& c : std::vector<Case>{{100, 0, 20},
                                         {90, 0, 180},
                                         {-10, 0, 160},
                                         {-90, 0, 180},  // a whole number of periods below: the end
                                         {70, 30, 20},
                                         {0, 0, 0},
                                         {45, 0, 90},
                                         {1000, 0, 20},
                                         {-1000, 0, 160},
                                         {180, 0, 0},
                                         {12.5, 900, 25}})
    EXPECT_NEAR(INTCYC(c.X, 1, 2, 1, 90.0, c.offset), c.value, 1e-9) << c.X << " + " << c.offset;
  EXPECT_EQ(new_boxes(), std::vector<std::string>{});
  // Higher orders over the same window rules.
  EXPECT_NEAR(INTCYC(105.0, 1, 2, 3, 90.0, 0.0), 30.0, 1e-9);
  EXPECT_EQ(new_boxes(), std::vector<std::string>{});
}

TEST_F(IntcycTest, WarningsAndFailures) {
  // A period longer than the data: beyond the last point, its value.
  EXPECT_EQ(INTCYC(85.0, 6, 2, 1, 90.0, 0.0), 160.0);
  EXPECT_EQ(new_boxes(), std::vector<std::string>{"WARNING INTCYC 5 Value out of range of data"});
  // One point and order 1: its value with one warning.
  EXPECT_EQ(INTCYC(5.0, 10, 2, 1, 90.0, 0.0), 0.0);
  EXPECT_EQ(new_boxes(), std::vector<std::string>{"WARNING INTCYC 4 Bad order for interpolation"});
  EXPECT_NEAR(INTCYC(3.0, 1, 2, 20, 90.0, 0.0), 6.0, 1e-9);
  EXPECT_EQ(new_boxes(), std::vector<std::string>{"WARNING INTCYC 4 Bad order for interpolation"});
  // Integer arrays and two-dimensional ones give 0.
  EXPECT_EQ(INTCYC(5.0, 3, 4, 1, 90.0, 0.0), 0.0);
  EXPECT_EQ(new_boxes(), std::vector<std::string>{"FAILURE INTCYC 2 Wrong arithmetic type"});
  EXPECT_EQ(INTCYC(5.0, 9, 2, 1, 90.0, 0.0), 0.0);
  EXPECT_EQ(new_boxes(), std::vector<std::string>{"FAILURE INTCYC 3 Wrong number of dimensions"});
  // A repeated x in the window.
  (void)INTCYC(12.0, 11, 2, 2, 90.0, 0.0);
  EXPECT_EQ(new_boxes(), std::vector<std::string>{"FAILURE INTCYC 6 Division by zero"});
}

TEST_F(IntcycTest, FatalRejections) {
  struct Case {
    int ix, iy;
    double period;
    std::vector<std::string> boxes;
  };
  for (const Case& c : std::vector<Case>{
           {1,
            3,
            90.0,
            {"FAILURE ATYP2 1 Array types different", "FATAL ERROR INTCYC 1 Failed in FETCH routine"}},
           {5,
            2,
            90.0,
            {"FAILURE ATYP1 1 Character/Table array, invalid",
             "FATAL ERROR INTCYC 1 Failed in FETCH routine"}},
           {1, 7, 90.0, {"FATAL ERROR INTCYC 1 Failed in FETCH routine"}},
           {1, 12, 90.0, {"FATAL ERROR APARS 1 Invalid array"}},
           {8, 2, 90.0, {"FATAL ERROR INTCYC 7 First x value undefined"}},
           {1, 2, 0.0, {"FATAL ERROR INTCYC 8 Period is not positive"}},
           {1, 2, -90.0, {"FATAL ERROR INTCYC 8 Period is not positive"}},
           {1, 2, U, {"FATAL ERROR INTCYC 8 Period is not positive"}},
       }) {
    SCOPED_TRACE(std::to_string(c.ix) + ", " + std::to_string(c.iy) + " period " + std::to_string(c.period));
    test::expect_fatal([&] { (void)INTCYC(5.0, c.ix, c.iy, 1, c.period, 0.0); });
    EXPECT_EQ(new_boxes(), c.boxes);
  }
}

// ---- intcyc_tables: INTCYC over many y arrays sharing one x array

// Irregular data, so that values carry all their bits: three x arrays of
// period 100 from 5 (the whole period, its first three quarters, and one
// with a repeated point), and y arrays of 12 values.
class IntcycTablesTest : public InterpolationTest {
 protected:
  static constexpr double kPeriod = 100.0;
  IntcycTablesTest() { test::install_arrays(arrays()); }

  static std::vector<ArraySpec> arrays() {
    const std::vector<double> x{5.0, 11.3, 19.7, 26.0, 33.1, 47.9, 52.2, 61.7, 70.3, 83.9, 97.1, 105.0};
    std::vector<double> dup = x;
    dup[3] = dup[2];
    auto y = [](double a, double b) {
      std::vector<double> v;
      v.reserve(12);
      for (int i = 0; i < 12; ++i) v.push_back(a * std::sin(b * (i + 1)) + 0.1 * a * i);
      return v;
    };
    return {
        real1(x),                                                        // 1: x, the whole period
        real1(std::vector<double>(x.begin(), x.end() - 3)),              // 2: x, 5 .. 83.9
        real1(dup),                                                      // 3: x with x(3) = x(4)
        real1(y(317.3, 0.7)),                                            // 4-7: y
        real1(y(-41.9, 1.3)),                                            // 5
        real1(y(1.0e-3, 2.9)),                                           // 6
        real1(y(7.77e5, 0.31)),                                          // 7
        test::int_array({12}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}),  // 8: of another kind
        real1(std::vector<double>(11, 1.5)),                             // 9: shorter than x
    };
  }

  // The values given to the tables' destinations (kUnset where none was
  // given) and the boxes printed, by one call or by INTCYC table by table.
  struct Outcome {
    std::vector<double> values;
    std::vector<std::string> boxes;
    bool ended = false;
  };
  static constexpr double kUnset = -7.25;

  Outcome one_by_one(double X, int ix, const std::vector<int>& ys, int order, double period) {
    Outcome o{std::vector<double>(ys.size(), kUnset), {}, false};
    o.ended = test::run_end([&] {
                for (std::size_t i = 0; i < ys.size(); ++i)
                  o.values[i] = INTCYC(X, ix, ys[i], order, period, 0.0);
              }).status != -1;
    o.boxes = new_boxes();
    return o;
  }

  Outcome batched(double X, int ix, const std::vector<int>& ys, int order, double period) {
    Outcome o{std::vector<double>(ys.size(), kUnset), {}, false};
    std::vector<CyclicTable> tables;
    for (std::size_t i = 0; i < ys.size(); ++i) tables.push_back({ys[i], &o.values[i]});
    o.ended = test::run_end([&] { intcyc_tables(X, ix, tables, order, period, 0.0); }).status != -1;
    o.boxes = new_boxes();
    return o;
  }
};

std::vector<std::uint64_t> bits(const std::vector<double>& v) {
  std::vector<std::uint64_t> out;
  out.reserve(v.size());
  for (double d : v) out.push_back(std::bit_cast<std::uint64_t>(d));
  return out;
}

TEST_F(IntcycTablesTest, GivesTheValuesAndMessagesOfOneCallPerTable) {
  const std::vector<int> all{4, 5, 6, 7};
  const std::string range = "WARNING INTCYC 5 Value out of range of data";
  const std::string order = "WARNING INTCYC 4 Bad order for interpolation";
  const std::string zero = "FAILURE INTCYC 6 Division by zero";
  const std::string fetch = "FATAL ERROR INTCYC 1 Failed in FETCH routine";
  struct Case {
    const char* what;
    double X;
    int ix;
    std::vector<int> ys;
    int order;
    std::vector<std::string> boxes;  // of the calls one by one
  };
  const std::vector<Case> cases{
      {"linear", 40.0, 1, all, 1, {}},
      {"order 0", 40.0, 1, all, 0, {}},
      {"order 3", 40.0, 1, all, 3, {}},
      {"order 3 near the start", 9.0, 1, all, 3, {}},
      {"order 3 near the end", 101.0, 1, all, 3, {}},
      {"order 12: ten points", 40.0, 1, all, 12, {order, order, order, order}},
      {"folded from below", -231.6, 1, all, 3, {}},
      {"folded from above", 487.35, 1, all, 3, {}},
      {"on x1 + period", 105.0, 1, all, 3, {}},
      {"a whole period below x1", -95.0, 1, all, 1, {}},
      {"beyond the data", 95.0, 2, all, 1, {range, range, range, range}},
      {"duplicate x in the window", 25.0, 3, all, 3, {zero, zero, zero, zero}},
      {"duplicate x outside the window", 40.0, 3, all, 1, {}},
      {"y of another kind", 40.0, 1, {4, 5, 8, 6}, 3, {"FAILURE ATYP2 1 Array types different", fetch}},
      {"y shorter than x", 40.0, 1, {4, 9, 5}, 1, {fetch}},
      {"y number out of range", 40.0, 1, {4, 5, 10}, 1, {"FATAL ERROR APARS 1 Invalid array"}},
      {"x number out of range", 40.0, 0, all, 1, {"FATAL ERROR APARS 1 Invalid array"}},
      {"x of another kind",
       40.0,
       8,
       {8, 8},
       1,
       {"FAILURE INTCYC 2 Wrong arithmetic type", "FAILURE INTCYC 2 Wrong arithmetic type"}},
      {"warnings then a bad y",
       95.0,
       2,
       {4, 5, 8},
       1,
       {range, range, "FAILURE ATYP2 1 Array types different", fetch}},
  };
  for (const Case& c : cases) {
    const Outcome want = one_by_one(c.X, c.ix, c.ys, c.order, kPeriod);
    const Outcome got = batched(c.X, c.ix, c.ys, c.order, kPeriod);
    EXPECT_EQ(want.boxes, c.boxes) << c.what;
    EXPECT_EQ(bits(got.values), bits(want.values)) << c.what;
    EXPECT_EQ(got.boxes, want.boxes) << c.what;
    EXPECT_EQ(got.ended, want.ended) << c.what;
  }
}

// The descriptors a call resolved are kept for the next calls: each rewrite
// of a descriptor, of its position or of the number of arrays after a call
// must reach the next call, which then agrees with INTCYC again.
TEST_F(IntcycTablesTest, KeptDescriptorsAreReadAgainAfterARewrite) {
  const std::vector<int> ys{4, 5, 6, 7};
  auto word = [](int array, int k) -> int& { return store().AINF(store().ARPT(array) + k); };
  struct Case {
    const char* what;
    std::function<void()> rewrite;
  };
  const std::vector<Case> cases{
      {"data start moved to another array's", [&] { word(5, 2) = word(7, 2); }},
      {"kind changed to integer", [&] { word(5, 0) = 1; }},
      {"size and extent cut below the x array's",
       [&] {
         word(6, 1) = 11;
         word(6, 4) = 11;
       }},
      {"descriptor position moved", [] { store().ARPT(4) = store().ARPT(7); }},
      {"fewer arrays", [] { store().FLAGS(flag::kArrays) = 6; }},
  };
  for (const Case& c : cases) {
    test::install_arrays(arrays());
    const Outcome before = batched(40.0, 1, ys, 3, kPeriod);
    c.rewrite();
    const Outcome want = one_by_one(40.0, 1, ys, 3, kPeriod);
    const Outcome got = batched(40.0, 1, ys, 3, kPeriod);
    EXPECT_TRUE(bits(want.values) != bits(before.values) || want.boxes != before.boxes)
        << c.what << ": the rewrite changes nothing";
    EXPECT_EQ(bits(got.values), bits(want.values)) << c.what;
    EXPECT_EQ(got.boxes, want.boxes) << c.what;
    EXPECT_EQ(got.ended, want.ended) << c.what;
  }
}

// A store given the values of a copy (as a harness brings back a loaded
// model) counts on from both: the same number of other rewrites after it
// cannot bring back a count the last call saw with other descriptors.
TEST_F(IntcycTablesTest, KeptDescriptorsAreReadAgainAfterAStoreIsAssigned) {
  const std::vector<int> ys{4, 5, 6, 7};
  auto word = [](int array, int k) -> int& { return store().AINF(store().ARPT(array) + k); };
  const ModelStore saved = store();
  word(5, 2) = word(7, 2);
  const Outcome first = batched(40.0, 1, ys, 3, kPeriod);
  store() = saved;
  word(6, 2) = word(7, 2);  // as many writes, another array moved
  const Outcome want = one_by_one(40.0, 1, ys, 3, kPeriod);
  const Outcome got = batched(40.0, 1, ys, 3, kPeriod);
  EXPECT_NE(bits(want.values), bits(first.values));
  EXPECT_EQ(bits(got.values), bits(want.values));
  EXPECT_EQ(got.boxes, want.boxes);
}

// A new store starts its write counts afresh: one laid out with as many
// arrays and words as the old one, whose array 4 is now the short one,
// counts the same writes, and still no descriptor of the old store is used.
TEST_F(IntcycTablesTest, KeptDescriptorsGoWithTheStore) {
  const std::vector<int> ys{4, 5};
  const Outcome before = batched(40.0, 1, ys, 1, kPeriod);
  EXPECT_TRUE(before.boxes.empty());
  const unsigned long long writes = store().array_writes();

  std::vector<ArraySpec> specs = arrays();
  std::swap(specs[3], specs[8]);
  reset_store();
  test::start_listing();
  test::install_arrays(specs);
  ASSERT_EQ(store().array_writes(), writes);

  const Outcome want = one_by_one(40.0, 1, ys, 1, kPeriod);
  const Outcome got = batched(40.0, 1, ys, 1, kPeriod);
  EXPECT_EQ(want.boxes, (std::vector<std::string>{"FATAL ERROR INTCYC 1 Failed in FETCH routine"}));
  EXPECT_EQ(bits(got.values), bits(want.values));
  EXPECT_EQ(got.boxes, want.boxes);
  EXPECT_EQ(got.ended, want.ended);
}

// ---- intcyc_tables across parameter cases, on PARMOD (support/param_model.hpp)

class IntcycTablesCases : public test::ParamModelTest {
 protected:
  // Arrays of PARMOD: VEC (1, 2, 3, 4) as the x array over a period of 3,
  // MAT (3 x 2) and VEC itself as y arrays.
  static constexpr int kVec = 2, kMat = 3;
  static constexpr double kPeriod = 3.0;

  static std::vector<std::uint64_t> batched(double X) {
    std::vector<double> values(2, 0.0);
    const std::vector<CyclicTable> tables{{kMat, &values[0]}, {kVec, &values[1]}};
    intcyc_tables(X, kVec, tables, 1, kPeriod, 0.0);
    return bits(values);
  }
  static std::vector<std::uint64_t> one_by_one(double X) {
    return bits({INTCYC(X, kVec, kMat, 1, kPeriod, 0.0), INTCYC(X, kVec, kVec, 1, kPeriod, 0.0)});
  }
};

// A case changes array values and the next case's restore of the model data
// brings back the values and descriptors of the dump: each reaches the
// calls after it.
TEST_F(IntcycTablesCases, ArrayChangesAndTheRestoreReachTheCalls) {
  ASSERT_EQ(io::open(unit::kScratch, "PARMOD.COM", io::Form::Unformatted, "UNKNOWN"), 0);
  int ierr = -1;
  DMPCOM(unit::kScratch, ierr);
  ASSERT_EQ(ierr, 0);
  const double X = 5.5;  // folded to 2.5: between MAT's (2,1) and (3,1)
  const auto base = batched(X);
  EXPECT_EQ(base, one_by_one(X));
  EXPECT_EQ(base, bits({26.0, 2.5}));

  int status = -1;
  PARARR("CHANGE", "MAT(2,1)", "7", 1, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(batched(X), one_by_one(X));
  EXPECT_EQ(batched(X), bits({19.0, 2.5}));

  // MAT's position now names VEC's descriptor: the calls read VEC's values
  // for it, and the restore must undo that too.
  store().ARPT(kMat) = store().ARPT(kVec);
  EXPECT_EQ(batched(X), bits({2.5, 2.5}));

  RSTCOM(unit::kScratch, ierr);
  ASSERT_EQ(ierr, 0);
  EXPECT_EQ(batched(X), base);
  EXPECT_EQ(one_by_one(X), base);
  EXPECT_TRUE(said().empty());
}

}  // namespace
}  // namespace tnet
