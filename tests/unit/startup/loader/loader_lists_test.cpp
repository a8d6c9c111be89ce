// List loaders called on their own: the link regions of LOADI, the
// relocation of array descriptors (SAPTUP), the submodel of each fluid node
// (SETFNM).
#include <gtest/gtest.h>

#include <array>

#include "startup/loader/list_loaders.hpp"
#include "startup/loading/loading_area.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "support/harness.hpp"

namespace tnet {
namespace {

class ListLoaderTest : public test::RuntimeTest {
 protected:
  ListLoaderTest() {
    store().FLAGS(flag::kSubmodels) = 2;
    store().FLAGS(flag::kGL) = 10;
    store().FLAGS(flag::kGR) = 10;
    store().FLAGS(flag::kGF) = 10;
    store().allocate();
    DIR.allocate(2, 290, 0);  // no list present
    W.allocate(200, 0);
  }
  // Header words 1-7 of the loading area.
  void header(std::array<int, 7> h) {
    for (int k = 1; k <= 7; ++k) W(k) = h[static_cast<std::size_t>(k - 1)];
  }
  Block2<int> DIR;
  Block<int> W;
};

TEST_F(ListLoaderTest, GlRegionGrowingPastGrMovesGrUpIntact) {
  header({12, 0, 14, 5, 100, 0, 100});
  for (int k = 0; k < 5; ++k) W(14 + k) = k + 1;
  int ierr = 0;
  LOADI(DIR, 1, 10, {2, 0, 0}, 200, W, ierr);
  EXPECT_EQ(ierr, 1);  // list 30 is absent though two conductors need it
  EXPECT_EQ(W(3), 22);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(W(22 + k), k + 1);
  for (int q = 14; q <= 21; ++q) EXPECT_EQ(W(q), 0) << q;
}

TEST_F(ListLoaderTest, GrRegionMovesDownToLeaveRoomForGf) {
  header({12, 0, 80, 5, 90, 10, 100});
  for (int k = 0; k < 5; ++k) W(80 + k) = k + 1;
  int ierr = 0;
  LOADI(DIR, 1, 10, {0, 0, 2}, 200, W, ierr);
  EXPECT_EQ(ierr, 1);  // list 32 is absent
  EXPECT_EQ(W(3), 75);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(W(75 + k), k + 1);
  for (int q = 80; q <= 84; ++q) EXPECT_EQ(W(q), 0) << q;
}

TEST_F(ListLoaderTest, GrRegionStaysWhenThereIsRoom) {
  header({12, 0, 40, 5, 100, 0, 100});
  W(40) = 9;
  int ierr = 0;
  LOADI(DIR, 1, 10, {0, 0, 0}, 200, W, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(W(3), 40);
  EXPECT_EQ(W(40), 9);
}

// One submodel's descriptors after others: bases 1-4 the items before it,
// 5-8 the items after its data.
class SaptupTest : public test::RuntimeTest {
 protected:
  SaptupTest() {
    AINF.allocate(60, 0);
    ARPT.allocate(10, 0);
  }
  std::array<int, 8> bases = {10, 20, 30, 2, 45, 25, 40, 3};
  Block<int> AINF, ARPT;
};

TEST_F(SaptupTest, RelocatesEveryKindIntoTheWholeBlocks) {
  // Real array at descriptor 1, character array at 12, table at 23
  // (relative to the submodel's own descriptors).
  const int real[5] = {2, 3, 4, 1, 3};
  const int chars[5] = {3, 1, 5, 1, 1};
  const int table[9] = {4, 5, 1, 4, 2, 3, 1, 10, 100};
  for (int k = 0; k < 5; ++k) AINF(11 + k) = real[k];
  for (int k = 0; k < 5; ++k) AINF(22 + k) = chars[k];
  for (int k = 0; k < 9; ++k) AINF(33 + k) = table[k];
  ARPT(5) = 1;
  ARPT(6) = 12;
  ARPT(7) = 23;
  int ierr = -1;
  SAPTUP(bases, 8, 133, 60, 10, 4, 7, AINF, ARPT, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(ARPT(5), 11);
  EXPECT_EQ(ARPT(6), 22);
  EXPECT_EQ(ARPT(7), 33);
  EXPECT_EQ(AINF(13), 34);           // real data after 30 reals
  EXPECT_EQ(AINF(24), 5 + 2 * 133);  // characters after two records
  EXPECT_EQ(AINF(35), 21);           // structure words after 20 integers
  EXPECT_EQ(AINF(37), 32);           // table data after 30 reals
  EXPECT_EQ(AINF(39), 1 + 266);
  EXPECT_EQ(AINF(40), 10 + 266);
  EXPECT_EQ(AINF(41), 100 + 266);
  // Bases 4 and 8 count records again afterwards.
  EXPECT_EQ(bases[3], 2);
  EXPECT_EQ(bases[7], 3);
}

TEST_F(SaptupTest, RefusesWhatLiesOutsideTheSubmodelsData) {
  struct Case {
    const char* what;
    int word, value;  // AINF word of the real array's descriptor at 11 set
  };
  // The submodel brought 10 reals; the descriptor is (2, size 1, start 1,
  // rank 1, dimension 1).
  const Case cases[] = {{"type 7", 11, 7},
                        {"type 0", 11, 0},
                        {"data past the reals", 13, 11},
                        {"data before the reals", 13, 0},
                        {"last element past the reals", 12, 11},
                        {"rank 0", 14, 0},
                        {"rank 4", 14, 4},
                        {"dimension 0", 15, 0},
                        {"dimensions above the size", 15, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AINF.fill(0);
    AINF(11) = 2;
    AINF(12) = 1;
    AINF(13) = 1;
    AINF(14) = 1;
    AINF(15) = 1;
    AINF(c.word) = c.value;
    ARPT(5) = 1;
    int ierr = 0;
    SAPTUP(bases, 8, 133, 60, 10, 4, 5, AINF, ARPT, ierr);
    EXPECT_EQ(ierr, 3);
  }
  for (int position : {0, 36, -5}) {
    SCOPED_TRACE(position);
    ARPT(5) = position;
    int ierr = 0;
    SAPTUP(bases, 8, 133, 60, 10, 4, 5, AINF, ARPT, ierr);
    EXPECT_EQ(ierr, 3);
  }
}

TEST_F(SaptupTest, TableTextsMustStayWithinTheDescriptorsAndTheTexts) {
  const int table[8] = {4, 5, 1, 4, 2, 2, 1, 10};
  for (int k = 0; k < 8; ++k) AINF(11 + k) = table[k];
  ARPT(5) = 1;
  int ierr = 0;
  SAPTUP(bases, 8, 133, 60, 10, 4, 5, AINF, ARPT, ierr);
  EXPECT_EQ(ierr, 0);
  // Also: a text count (the rank) outside 1..3; structure words or data
  // values beyond the submodel's (5 integers, 10 reals).
  for (auto [word, value] : {std::pair{16, 30}, {16, -1}, {18, 134}, {16, 0}, {16, 4}, {12, 6}, {14, 10}}) {
    SCOPED_TRACE(word);
    for (int k = 0; k < 8; ++k) AINF(11 + k) = table[k];
    AINF(word) = value;
    ARPT(5) = 1;
    SAPTUP(bases, 8, 133, 60, 10, 4, 5, AINF, ARPT, ierr);
    EXPECT_EQ(ierr, 3);
  }
}

TEST(SetfnmTest, FluidNodesBelongToTheSubmodelThatHoldsThem) {
  Block2<int> mdir;
  mdir.allocate(18, 4, 0);
  mdir(mdir::kFluidNodes, 4) = 2;  // counts 0, 0 and 2
  Block<int> cmodnd;
  cmodnd.allocate(2, 0);
  SETFNM(mdir, 18, 3, 2, cmodnd);
  EXPECT_EQ(cmodnd(1), 3);
  EXPECT_EQ(cmodnd(2), 3);
  mdir(mdir::kFluidNodes, 2) = 1;  // counts 1, 0 and 1
  SETFNM(mdir, 18, 3, 2, cmodnd);
  EXPECT_EQ(cmodnd(1), 1);
  EXPECT_EQ(cmodnd(2), 3);
}

}  // namespace
}  // namespace tnet
