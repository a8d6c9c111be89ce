// The merged-node table: decoding list 35, chaining the members' conductors
// into their masters' sequences and the final order of the groups.
#include "startup/sequences/merged.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "startup/loading/loading_area.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "support/harness.hpp"
#include "support/seq_walk.hpp"

namespace tnet {
namespace {

using test::ModelData;
using test::SeqSection;
using test::SubmodelData;

class MergedTest : public test::RuntimeTest {};

std::vector<int> table() {
  const ModelStore& s = store();
  return test::cseq_words(s.FLAGS(flag::kCseqLength) - s.FLAGS(flag::kMergedTableLength) + 1,
                          s.FLAGS(flag::kCseqLength));
}

// Main model nodes 11 and 12; submodel 2 nodes 40 and 41 and fluid node 50.
ModelData master_and_member(std::vector<int> list35) {
  ModelData model;
  SubmodelData a, b;
  a.name = "MAIN";
  a.nodes = {11, 12};
  a.gl = {{11, 12}};
  b.name = "ARM";
  b.nodes = {40, 41};
  b.fluid = {50};
  b.gl = {{40, 41}, {40, 50}};
  b.gr = {{40, 41}};
  b.tfc = {1, 0, 0};
  model.subs = {a, b};
  model.list35 = std::move(list35);
  return model;
}

// The worked example: master node 12 of the main model, member node 40 of
// submodel 2.
TEST_F(MergedTest, MemberJoinsItsMaster) {
  const ModelData model = master_and_member({10, 0, 1, 0, 0, -12, 1, 0, 1, 40});
  ASSERT_EQ(test::load_sequences(model).ierr, 0);
  ModelStore& s = store();
  const int n11 = 1, n12 = 2, n40 = 3, n41 = 4, f50 = 5;
  EXPECT_EQ(s.FLAGS(flag::kMergedTableLength), 5);
  EXPECT_EQ(table(), (std::vector<int>{5, 1, n12, 1, n40}));
  EXPECT_EQ(s.STATUS(n40), 'C');
  EXPECT_NE(s.STATUS(n12), 'C');
  // Node 12's sections: its own entries, then node 40's (which now names
  // node 12 where it named itself).
  const auto m = test::thermal_sections(n12);
  EXPECT_EQ(m[0], (SeqSection{{n11, 1}, {n41, 2}, {f50, 3}}));
  EXPECT_EQ(m[1], (SeqSection{{n41, 1}}));
  EXPECT_EQ(m[2], SeqSection{});
  EXPECT_EQ(test::compact_sections(n12), m);
  // Every neighbour's entry for node 40 names node 12.
  EXPECT_EQ(test::thermal_sections(n41)[0], (SeqSection{{n12, 2}}));
  EXPECT_EQ(test::thermal_sections(n41)[1], (SeqSection{{n12, 1}}));
  EXPECT_EQ(test::fluid_sections(1)[1], (SeqSection{{n12, 3}}));
  for (const Section k : {Section::GL, Section::GR, Section::GF}) {
    EXPECT_EQ(s.NCSP(ncsp::start_word(n40, k)), 0);
    EXPECT_EQ(s.NCSP(ncsp::count_word(n40, k)), 0);
  }
}

// Two groups (master Q; member P), then (master R; member Q): P's and Q's
// entries end up in R's sections, their neighbours name R, and the table
// lists R's group first.
TEST_F(MergedTest, ChainedGroupsEndInTheLastMaster) {
  ModelData model;
  SubmodelData a;
  a.name = "MAIN";
  a.nodes = {1, 2, 3, 4};  // P, Q, R and a neighbour N
  a.gl = {{1, 4}, {2, 4}, {3, 4}};
  a.gf = {{4, 1}, {2, 4}};
  model.subs = {a};
  model.list35 = {16, 0, 2, 0, 0, -2, 1, 0, 0, 1, 0, -3, 1, 0, 0, 2};
  ASSERT_EQ(test::load_sequences(model).ierr, 0);
  ModelStore& s = store();
  EXPECT_EQ(table(), (std::vector<int>{8, 2, 3, 1, 2, 2, 1, 1}));
  EXPECT_EQ(s.STATUS(1), 'C');
  EXPECT_EQ(s.STATUS(2), 'C');
  const auto r = test::thermal_sections(3);
  EXPECT_EQ(r[0], (SeqSection{{4, 3}, {4, 2}, {4, 1}}));
  EXPECT_EQ(r[2], (SeqSection{{4, -2}, {4, 1}}));
  EXPECT_EQ(test::thermal_sections(4)[0], (SeqSection{{3, 1}, {3, 2}, {3, 3}}));
  EXPECT_EQ(test::thermal_sections(4)[2], (SeqSection{{3, -1}, {3, 2}}));
  EXPECT_EQ(test::compact_sections(3), r);
}

TEST_F(MergedTest, ModelWithoutGroupsKeepsItsSequences) {
  ModelData model = master_and_member({});
  ASSERT_EQ(test::load_sequences(model).ierr, 0);
  EXPECT_EQ(store().FLAGS(flag::kMergedTableLength), 2);
  EXPECT_EQ(table(), (std::vector<int>{2, 0}));
  for (int n = 1; n <= 4; ++n) EXPECT_NE(store().STATUS(n), 'C');
  EXPECT_EQ(test::thermal_sections(2)[0], (SeqSection{{1, 1}}));
}

// Tables that do not describe groups of existing nodes fail with status 1,
// before any conductor is moved.
TEST_F(MergedTest, BrokenTablesFailTheLoad) {
  struct Case {
    const char* what;
    std::vector<int> list35;
  };
  const Case cases[] = {
      {"member not a node of its submodel", {10, 0, 1, 0, 0, -12, 1, 0, 1, 42}},
      {"master in a submodel past the last", {10, 0, 1, 0, -2, -12, 1, 0, 1, 40}},
      {"member in a submodel past the last", {10, 0, 1, 0, 0, -12, 1, 0, 5, 40}},
      {"member count beyond the table", {10, 0, 1, 0, 0, -12, 2, 0, 1, 40}},
      {"negative member count", {10, 0, 1, 0, 0, -12, -1, 0, 1, 40}},
      {"more groups than the table holds", {10, 0, 2, 0, 0, -12, 1, 0, 1, 40}},
      {"member where a master is due", {10, 0, 1, 0, 1, 40, 1, 0, 1, 41}},
      {"node merged into itself", {10, 0, 1, 0, 0, -12, 1, 0, 0, 12}},
      {"node merged twice", {16, 0, 2, 0, 0, -12, 1, 0, 1, 40, 0, -11, 1, 0, 1, 40}},
      {"groups merged into each other", {16, 0, 2, 0, 0, -12, 1, 0, 0, 11, 0, -11, 1, 0, 0, 12}},
      {"length below the table's two words", {2, 0, 0, 0}},
      {"negative length", {-10, 0, 1, 0, 0, -12, 1, 0, 1, 40}},
      {"length beyond the buffer", {12, 0, 1, 0, 0, -12, 1, 0, 1, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::reset_all();
    ModelData model = master_and_member(c.list35);
    model.cseq_words = 200;
    const test::LoadOutcome r = test::load_sequences(model);
    EXPECT_EQ(r.ierr, 1);
  }
}

TEST_F(MergedTest, PndposFindsANumberWithinItsSubmodel) {
  ModelStore& s = store();
  s.FLAGS(flag::kThermalNodes) = 5;
  s.allocate();
  const int nums[] = {7, 3, 9, 3, 12};
  for (int i = 1; i <= 5; ++i) s.NUMBR(i) = nums[i - 1];
  struct Case {
    int first, count, number, index, ierr;
  };
  const Case cases[] = {{1, 5, 3, 2, 0}, {3, 3, 3, 4, 0}, {3, 3, 7, 0, 1}, {1, 0, 7, 0, 1}, {4, 3, 12, 0, 1}};
  for (const Case& c : cases) {
    int index = -1, ierr = -1;
    PNDPOS(5, c.first, c.count, c.number, index, ierr);
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(ierr, c.ierr);
  }
}

}  // namespace
}  // namespace tnet
