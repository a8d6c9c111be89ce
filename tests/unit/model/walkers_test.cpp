// Conductor-sequence walkers over hand-laid sequences (skip rules, empty
// sections, continuation words, the pass guard) and over sequences built by
// the loader, read back against the test support's independent reader.
#include "model/walkers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/layout.hpp"
#include "store/store.hpp"
#include "support/harness.hpp"
#include "support/seq_walk.hpp"

namespace tnet {
namespace {

struct Step {
  int sect, node, cond;
  friend bool operator==(const Step&, const Step&) = default;
};

std::ostream& operator<<(std::ostream& os, const Step& s) {
  return os << "(" << s.sect << ": " << s.node << ", " << s.cond << ")";
}

enum class Walker { STUNPK, SUNPAK, SFUNPK };

// Every pair a walker hands out, until the end; the end state in `end`.
std::vector<Step> walk_all(Walker w, int node, int allx, Step* end = nullptr, int icond_start = -7) {
  ModelStore& s = store();
  std::vector<Step> out;
  int isect = 99, iptr = 0, icond = icond_start, inode = -1;
  for (int guard = 0; guard < 100; ++guard) {
    switch (w) {
      case Walker::STUNPK:
        STUNPK(allx, 0, s.FLAGS(flag::kThermalNodes), node, s.STATUS, s.CSEQ, s.CSP, isect, iptr, icond,
               inode);
        break;
      case Walker::SUNPAK:
        SUNPAK(allx, 0, 0, node, s.STATUS, s.CSEQ, s.CSP, isect, iptr, icond, inode);
        break;
      case Walker::SFUNPK:
        SFUNPK(allx, 0, 0, 0, node, s.STATUS, s.FCSEQ, s.FCSP, isect, iptr, icond, inode);
        break;
    }
    if (iptr == 0) {
      if (end != nullptr) *end = {isect, inode, icond};
      return out;
    }
    out.push_back({isect, inode, icond});
  }
  ADD_FAILURE() << "walk does not end";
  return out;
}

void put(Block<int>& b, const std::vector<int>& words) {
  b.allocate(static_cast<long long>(words.size()));
  for (std::size_t i = 0; i < words.size(); ++i) b(static_cast<long long>(i + 1)) = words[i];
}

// Four thermal nodes and one fluid node (internal number 5), laid by hand.
//  node 1: GL (2, 11) (3, 12), GR empty, GF (4, -13) (5, 14)
//  node 2: three empty sections
//  node 3: GL (1, 12), then a continuation word in the middle of GL to
//          (4, 15), GR (5, 16), GF empty
// Fluid node 1: links (1, 21) (2, 22) [fluid indices], GL (1, 11) (3, 31),
// GR (2, 32) (6, 33) [6: a fluid neighbour], GF (4, 34).
class WalkerTest : public test::RuntimeTest {
 protected:
  WalkerTest() {
    ModelStore& s = store();
    s.FLAGS(flag::kThermalNodes) = 4;
    s.FLAGS(flag::kFluidNodes) = 1;
    s.STATUS.allocate(4, 'D');
    put(s.CSP, {1, 13, 16, 1});
    put(s.CSEQ, {2,  11, 3,   12, 0,  0, 4, -13, 5, 14, 0, 0,  // node 1 (1..12)
                 0,  0,  0,                                    // node 2 (13..15)
                 1,  12, -24, 0,                               // node 3 (16..19): continues at 24
                 99, 99, 99,  99,                              // words never read (20..23)
                 4,  15, 0,   5,  16, 0, 0});                  // (24..30)
    put(s.FCSP, {1});
    put(s.FCSEQ, {1, 21, 2, 22, 0, 1, 11, 3, 31, 0, 2, 32, 6, 33, 0, 4, 34, 0});
  }
};

TEST_F(WalkerTest, SectionsEmptyOrNotAndContinuationWords) {
  Step end{};
  EXPECT_EQ(walk_all(Walker::STUNPK, 1, 0, &end),
            (std::vector<Step>{{1, 2, 11}, {1, 3, 12}, {3, 4, -13}, {3, 5, 14}}));
  EXPECT_EQ(end, (Step{4, 0, 14}));  // ICOND keeps the last conductor
  EXPECT_EQ(walk_all(Walker::SUNPAK, 1, 0, &end),
            (std::vector<Step>{{1, 2, 11}, {1, 3, 12}, {3, 4, -13}, {3, 5, 14}}));
  EXPECT_EQ(end, (Step{4, 0, 0}));  // SUNPAK zeroes it
  EXPECT_EQ(walk_all(Walker::STUNPK, 3, 0, &end), (std::vector<Step>{{1, 1, 12}, {1, 4, 15}, {2, 5, 16}}));
  EXPECT_EQ(end, (Step{4, 0, 16}));
}

TEST_F(WalkerTest, NodeWithoutConductorsEndsAtTheFirstCall) {
  Step end{};
  EXPECT_TRUE(walk_all(Walker::STUNPK, 2, 0, &end, -7).empty());
  EXPECT_EQ(end, (Step{4, 0, -7}));
  EXPECT_TRUE(walk_all(Walker::SUNPAK, 2, 0, &end, -7).empty());
  EXPECT_EQ(end, (Step{4, 0, 0}));
}

TEST_F(WalkerTest, ThermalSkipRules) {
  ModelStore& s = store();
  s.STATUS(2) = 'X';
  s.STATUS(4) = 'C';
  s.STATUS(3) = 'B';                                        // any other letter is handed out
  const std::vector<Step> skipped{{1, 3, 12}, {3, 5, 14}};  // 5 is a fluid node: never skipped
  const std::vector<Step> all{{1, 2, 11}, {1, 3, 12}, {3, 4, -13}, {3, 5, 14}};
  for (Walker w : {Walker::STUNPK, Walker::SUNPAK}) {
    EXPECT_EQ(walk_all(w, 1, 0), skipped);
    EXPECT_EQ(walk_all(w, 1, 1), all);
    EXPECT_EQ(walk_all(w, 1, -3), all);
  }
}

TEST_F(WalkerTest, FluidSkipRules) {
  ModelStore& s = store();
  const std::vector<Step> all{{1, 1, 21}, {1, 2, 22}, {2, 1, 11}, {2, 3, 31},
                              {3, 2, 32}, {3, 6, 33}, {4, 4, 34}};
  Step end{};
  EXPECT_EQ(walk_all(Walker::SFUNPK, 1, 0, &end), all);
  EXPECT_EQ(end, (Step{5, 0, 34}));
  // Thermal nodes 1 and 2 of status "X": the links to fluid nodes 1 and 2
  // stay, the GL and GR entries to thermal nodes 1 and 2 go; "C" is kept.
  s.STATUS(1) = 'X';
  s.STATUS(2) = 'X';
  s.STATUS(4) = 'C';
  EXPECT_EQ(walk_all(Walker::SFUNPK, 1, 0),
            (std::vector<Step>{{1, 1, 21}, {1, 2, 22}, {2, 3, 31}, {3, 6, 33}, {4, 4, 34}}));
  EXPECT_EQ(walk_all(Walker::SFUNPK, 1, 1), all);
}

TEST_F(WalkerTest, ALoopingSequenceEndsTheRunThroughError) {
  ModelStore& s = store();
  s.CSEQ(13) = -13;  // node 2 continues at itself
  for (Walker w : {Walker::STUNPK, Walker::SUNPAK}) {
    const char* name = w == Walker::STUNPK ? "STUNPK" : "SUNPAK";
    expect_error([&] { walk_all(w, 2, 0); }, name);
  }
  s.FCSEQ(5) = -5;
  expect_error([&] { walk_all(Walker::SFUNPK, 1, 0); }, "SFUNPK");
}

// Sequences built by the loader (with inter-model conductors, fluid nodes
// and links) walked with ALLX = 1 give what the independent reader gives.
TEST(WalkerLoadedTest, WalksLoaderBuiltSequences) {
  test::reset_all();
  test::ModelData model;
  test::SubmodelData a;
  a.name = "MAIN";
  a.nodes = {1, 2, 3, 4};
  a.fluid = {50, 51};
  a.gl = {{1, 2}, {2, 3}, {3, 50}, {4, 1}};
  a.gr = {{1, 3}, {2, 4}};
  a.gf = {{4, 2}, {1, -3}};
  a.tfc = {1, 0, 0};
  a.links = {{50, 51}};
  test::SubmodelData b;
  b.name = "SUB";
  b.nodes = {7, 8};
  b.gl = {{7, 8}};
  b.igl = {{-1, 2, 0, 7}};
  b.igr = {{-1, 4, 0, 8}};
  model.subs = {a, b};
  ASSERT_EQ(test::load_sequences(model).ierr, 0);
  ModelStore& s = store();
  s.STATUS.fill('D');
  for (int n = 1; n <= s.FLAGS(flag::kThermalNodes); ++n) {
    const auto want = test::thermal_sections(n);
    std::vector<Step> expect;
    for (int k = 0; k < 3; ++k)
      for (const test::SeqEntry& e : want[static_cast<std::size_t>(k)])
        expect.push_back({k + 1, e.node, e.cond});
    EXPECT_EQ(walk_all(Walker::STUNPK, n, 0), expect) << "node " << n;
    EXPECT_EQ(walk_all(Walker::SUNPAK, n, 0), expect) << "node " << n;
  }
  for (int f = 1; f <= s.FLAGS(flag::kFluidNodes); ++f) {
    const auto want = test::fluid_sections(f);
    std::vector<Step> expect;
    for (int k = 0; k < 4; ++k)
      for (const test::SeqEntry& e : want[static_cast<std::size_t>(k)])
        expect.push_back({k + 1, e.node, e.cond});
    EXPECT_EQ(walk_all(Walker::SFUNPK, f, 0), expect) << "fluid node " << f;
  }
}

}  // namespace
}  // namespace tnet
