#include "store/store.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/text.hpp"
#include "store/work.hpp"
#include "support/harness.hpp"

namespace tnet {
namespace {

TEST(FixedText, AssignPadsOrCutsAndComparesIgnoringTrailingBlanks) {
  FStr<6> a = "AB";
  EXPECT_EQ(a.view(), "AB    ");
  a = "ABCDEFGH";
  EXPECT_EQ(a.view(), "ABCDEF");
  EXPECT_TRUE(FStr<6>("X") == "X");
  EXPECT_TRUE(FStr<6>("X") == "X      ");
  EXPECT_FALSE(FStr<6>("X") == " X");
  EXPECT_GT(text::compare("AB", "AB\x01"), 0);  // the pad blank is above 1
  EXPECT_LT(text::compare("AB", "ABC"), 0);
  static_assert(sizeof(FStr<24>) == 24);
}

TEST(ModelStoreBlocks, SizesFollowFlagsWithOneElementForZeroCounts) {
  test::reset_all();
  ModelStore& s = store();
  s.FLAGS(flag::kThermalNodes) = 5;  // thermal nodes
  s.FLAGS(flag::kGL) = 3;            // GL
  s.FLAGS(flag::kCseqLength) = 40;
  s.FLAGS(flag::kSubmodels) = 2;
  s.FLAGS(flag::kDystor) = 100;
  s.FLAGS(flag::kFcseqLength) = 22;
  s.SPRSIZ(1) = 4;
  s.SPRSIZ(5) = 4;
  s.allocate();
  EXPECT_EQ(s.TEMP.size(), 5);
  EXPECT_EQ(s.CSP.size(), 6);     // one more than the nodes
  EXPECT_EQ(s.FCSP.size(), 1);    // no fluid nodes
  EXPECT_EQ(s.FCSEQ.size(), 23);  // one more than word 35
  EXPECT_EQ(s.GRAD.size(), 1);    // no GR conductors
  EXPECT_EQ(s.NCSP.size(), 30);
  EXPECT_EQ(s.MDIR.rows(), 18);
  EXPECT_EQ(s.MDIR.cols(), 3);
  EXPECT_EQ(s.SPRNR.size(), 20);
  EXPECT_EQ(s.SPRNI.size(), 5);
  EXPECT_EQ(s.WORK.size(), 100);
  EXPECT_EQ(s.LOCI.rows(), 1);  // FLAGS(flag::kLocalInts) = 0 here
}

// The window check of blocks, text lists and the sequence builders' ranges:
// exact at both ends, and never wrapping for an index or a count near the
// largest long long.
TEST(WindowWithin, HoldsExactlyTheWindowsInsideTheBlock) {
  constexpr long long kMax = std::numeric_limits<long long>::max();
  struct Case {
    long long first, n, size;
    bool within;
  };
  const Case cases[] = {
      {1, 3, 3, true},        {4, 0, 3, true},           {2, 2, 3, true},       {2, 3, 3, false},
      {5, 0, 3, false},       {0, 1, 3, false},          {1, -1, 3, false},     {1, 0, 0, true},
      {1, 1, 0, false},       {2, 1, -1, false},         {2, kMax, 3, false},   {kMax, kMax, 3, false},
      {kMax, 1, 3, false},    {kMax, 2, kMax, false},    {kMax, 1, kMax, true}, {1, kMax, kMax, true},
      {2, kMax, kMax, false}, {kMax, 0, kMax - 1, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(window_within(c.first, c.n, c.size), c.within)
        << "first " << c.first << ", n " << c.n << ", size " << c.size;
}

TEST(ControlConstants, ReachableByNameAndPosition) {
  test::reset_all();
  const cc::Info* t = cc::table();
  EXPECT_EQ(t[0].name, "NODES");
  EXPECT_EQ(t[2].name, "LOOPCT");
  EXPECT_EQ(t[26].name, "STEPCT");
  EXPECT_EQ(t[27].name, "CSGMIN");
  EXPECT_EQ(t[75].name, "INBNDM");
  EXPECT_EQ(t[76].name, "OPBLOK");
  EXPECT_EQ(t[91].name, "QTRSOL");
  EXPECT_EQ(cc::find("TIMEND"), 28 + 17);
  EXPECT_EQ(cc::find("TIMEND  "), cc::find("TIMEND"));
  EXPECT_EQ(cc::find("NOPE"), 0);
  EXPECT_EQ(t[91].first + t[91].length - 1, 702);

  cc::TIMEO() = 12.5;
  EXPECT_EQ(store().GLOR(cc::pos::TIMEO), 12.5);
  cc::WIDTH() = 132;
  EXPECT_EQ(store().GLOI(15), 132);
  cc::SOLVER() = "CYTH";
  EXPECT_EQ(std::string(store().GLOC.data() + 693, 6), "CYTH  ");
  EXPECT_TRUE(cc::SOLVER() == "CYTH");
  cc::OPBLOK() = "VARIABLES1X";  // cut to 10
  EXPECT_EQ(cc::OPBLOK().view(), "VARIABLES1");
}

TEST(WorkSpace, MarkRestoresBothTopsOnEveryExit) {
  test::reset_all();
  store().FLAGS(flag::kDystor) = 50;
  store().FLAGS(flag::kWorkTop) = 1;
  store().FLAGS(flag::kWorkiTop) = 1;
  store().allocate();
  auto borrow = [](bool throw_out) {
    WorkMark m;
    EXPECT_EQ(WorkMark::free_real(), 50);
    EXPECT_EQ(m.take_real(10), 1);
    EXPECT_EQ(m.take_int(7), 1);
    EXPECT_EQ(store().FLAGS(flag::kWorkTop), 11);
    EXPECT_EQ(WorkMark::free_real(), 40);
    if (throw_out) throw 1;
  };
  borrow(false);
  EXPECT_EQ(store().FLAGS(flag::kWorkTop), 1);
  EXPECT_EQ(store().FLAGS(flag::kWorkiTop), 1);
  EXPECT_THROW(borrow(true), int);
  EXPECT_EQ(store().FLAGS(flag::kWorkTop), 1);
  EXPECT_EQ(store().FLAGS(flag::kWorkiTop), 1);
}

// The space a mark gives back reads as NaN in Debug builds; what lies below
// the mark's saved top is untouched.
TEST(WorkSpace, ReleasedSpaceIsNaNInDebug) {
  test::reset_all();
  store().FLAGS(flag::kDystor) = 20;
  store().FLAGS(flag::kWorkTop) = 1;
  store().FLAGS(flag::kWorkiTop) = 1;
  store().allocate();
  WorkMark outer;
  const int kept = outer.take_real(2);
  store().WORK(kept) = 1.0;
  store().WORK(kept + 1) = 2.0;
  {
    WorkMark inner;
    const int first = inner.take_real(5);
    for (int i = 0; i < 5; ++i) store().WORK(first + i) = 3.0;
  }
  EXPECT_EQ(store().WORK(kept), 1.0);
  EXPECT_EQ(store().WORK(kept + 1), 2.0);
#ifndef NDEBUG
  for (int i = 3; i <= 7; ++i) EXPECT_TRUE(std::isnan(store().WORK(i))) << i;
#endif
  EXPECT_EQ(store().WORK(8), 0.0);
}

#if TNET_CHECK_BOUNDS
// Taking more than the room is a bounds failure in checked builds, reported
// and then an abort: WORK ends at DYSTOR, WORKI at its size.
TEST(WorkSpaceDeathTest, TakingBeyondTheRoomFails) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto setup = [] {
    test::reset_all();
    store().FLAGS(flag::kDystor) = 10;
    store().FLAGS(flag::kWorkTop) = 1;
    store().FLAGS(flag::kWorkiTop) = 1;
    store().allocate();
  };
  setup();
  {
    WorkMark m;
    EXPECT_EQ(m.take_real(10), 1);  // exactly the room
    EXPECT_EQ(m.take_int(10), 1);
  }
  EXPECT_DEATH(
      {
        setup();
        WorkMark m;
        (void)m.take_real(11);
      },
      "bounds check failed");
  EXPECT_DEATH(
      {
        setup();
        WorkMark m;
        (void)m.take_int(4);
        (void)m.take_int(7);
      },
      "bounds check failed");
  EXPECT_DEATH(
      {
        setup();
        store().FLAGS(flag::kDystor) = 5;  // DYSTOR below the space allocated
        WorkMark m;
        (void)m.take_real(6);
      },
      "bounds check failed");
}
#endif

}  // namespace
}  // namespace tnet
