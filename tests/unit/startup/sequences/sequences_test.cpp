// Conductor sequences: the per-submodel builds, their relocation and the
// compact copy, read back with the independent walker of the test support.
#include "startup/sequences/sequences.hpp"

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
using test::SeqEntry;
using test::SeqSection;
using test::SubmodelData;

class SequencesTest : public test::RuntimeTest {};

SubmodelData three_nodes() {
  SubmodelData m;
  m.name = "MAIN";
  m.nodes = {10, 20, 30};
  m.gl = {{10, 20}, {20, 30}};
  m.gr = {{10, 30}};
  m.gf = {{30, 10}};
  return m;
}

using test::expect_as_described;

// The header of the loading area, from the FLAGS of the generated
// program.
TEST_F(SequencesTest, LoadingAreaHeaderPlacesTheRegions) {
  ModelStore& s = store();
  const int flags[][2] = {{1, 10}, {2, 5}, {3, 4}, {4, 7}, {17, 92}, {25, 3}, {28, 1000}, {32, 2}, {33, 2}};
  for (const auto& f : flags) s.FLAGS(f[0]) = f[1];
  Block<int> W;
  ASSERT_TRUE(init_loading_area(W));
  EXPECT_EQ(W.size(), 1000);
  std::vector<int> header;
  for (int i = 1; i <= 11; ++i) header.push_back(W(i));
  // Word 8: 1001 - 6 x 12 - 2 x 3; word 11: 923 - 30 - 5 - 7 - 4 - 6;
  // word 9: 871 - 10; word 7: 861 - 205; word 3: (656 - 12) / 3 + 12.
  EXPECT_EQ(header, (std::vector<int>{12, 0, 226, 0, 656, 0, 656, 923, 861, 0, 871}));
  for (long long i = 12; i <= W.size(); ++i) ASSERT_EQ(W(i), 0);
  EXPECT_EQ(loading::head_table(1000, 12, 3, 2), 1000 - 72 + 1 + 48 + 12);
  s.FLAGS(flag::kDystor) = 300;  // the regions no longer fit
  EXPECT_FALSE(init_loading_area(W));
  // The smallest DYSTOR the load failure names: 11 + 72 + 6 + 52 + 10 + 205
  // words, and the regions fit in exactly that many.
  EXPECT_EQ(loading_dystor(), 356);
  s.FLAGS(flag::kDystor) = 356;
  EXPECT_TRUE(init_loading_area(W));
  EXPECT_EQ(W(7), 12);
  s.FLAGS(flag::kDystor) = 355;
  EXPECT_FALSE(init_loading_area(W));
}

// The worked example: three nodes, every kind, loaded alone at fill 0.
TEST_F(SequencesTest, ThreeNodeSubmodelGivesItsExactWords) {
  ModelData model;
  model.subs = {three_nodes()};
  const test::LoadOutcome r = test::load_sequences(model);
  ASSERT_EQ(r.ierr, 0);
  ModelStore& s = store();
  EXPECT_EQ(s.CSP(1), 1);
  EXPECT_EQ(s.CSP(2), 13);
  EXPECT_EQ(s.CSP(3), 23);
  EXPECT_EQ(test::cseq_words(1, 34),
            (std::vector<int>{2, 1,   -4, 0,   3, 1, -8, 0,   3, 1, -12, 0,   1, 1, 3,  2,   -18,
                              0, -20, 0,  -22, 0, 2, 2,  -26, 0, 1, 1,   -30, 0, 1, -1, -34, 0}));
  EXPECT_EQ(r.fill, 34);
  const int ncsp[3][3][2] = {
      {{1, 1}, {3, 1}, {5, 1}}, {{7, 2}, {11, 0}, {11, 0}}, {{11, 1}, {13, 1}, {15, 1}}};
  for (int n = 1; n <= 3; ++n)
    for (int k = 1; k <= 3; ++k)
      for (int i = 1; i <= 2; ++i)
        EXPECT_EQ(s.NCSP(ncsp::start_word(n, static_cast<Section>(k)) + i - 1), ncsp[n - 1][k - 1][i - 1])
            << n << " " << k << " " << i;
  std::vector<int> ncseq;
  for (int i = 1; i <= 16; ++i) ncseq.push_back(s.NCSEQ(i));
  EXPECT_EQ(ncseq, (std::vector<int>{2, 1, 3, 1, 3, 1, 1, 1, 3, 2, 2, 2, 1, 1, 1, -1}));
  // The merged-node table of a model without merged nodes closes CSEQ.
  EXPECT_EQ(s.FLAGS(flag::kMergedTableLength), 2);
  EXPECT_EQ(s.CSEQ(s.FLAGS(flag::kCseqLength) - 1), 2);
  EXPECT_EQ(s.CSEQ(s.FLAGS(flag::kCseqLength)), 0);
}

// A two-way GF, and GL/GR pairs written larger number first, give the same
// entries in the chain build and in the scanning build (which runs when the
// submodel has thermal-fluid conductors).
TEST_F(SequencesTest, TwoWayGfAndDescendingPairsGiveBothNodesTheirEntries) {
  for (const bool scanning : {false, true}) {
    SCOPED_TRACE(scanning ? "scanning build" : "chain build");
    test::reset_all();
    ModelData model;
    SubmodelData m = three_nodes();
    m.gl = {{20, 10}, {30, 20}};
    m.gr = {{30, 10}};
    m.gf = {{30, -10}};
    if (scanning) {
      m.fluid = {5};
      m.gl.push_back({20, 5});
      m.tfc = {1, 0, 0};
    }
    model.subs = {m};
    ASSERT_EQ(test::load_sequences(model).ierr, 0);
    const auto n1 = test::thermal_sections(1), n2 = test::thermal_sections(2), n3 = test::thermal_sections(3);
    EXPECT_EQ(n1[0], (SeqSection{{2, 1}}));
    EXPECT_EQ(n1[1], (SeqSection{{3, 1}}));
    EXPECT_EQ(n1[2], (SeqSection{{3, 1}}));
    EXPECT_EQ(n3[2], (SeqSection{{1, 1}}));
    EXPECT_EQ(n3[0], (SeqSection{{2, 2}}));
    if (scanning) {
      EXPECT_EQ(n2[0], (SeqSection{{1, 1}, {3, 2}, {4, 3}}));  // the fluid node is NND + 1
      EXPECT_EQ(test::fluid_sections(1)[1], (SeqSection{{2, 3}}));
    } else {
      EXPECT_EQ(n2[0], (SeqSection{{1, 1}, {3, 2}}));
    }
    expect_as_described(model);
  }
}

// Nodes without conductors, after a submodel that filled f words: six words
// per node, each closing pair pointing at its 0.
TEST_F(SequencesTest, NodesWithoutConductorsGetThreeEmptySections) {
  ModelData model;
  SubmodelData bare;
  bare.name = "BARE";
  bare.nodes = {1, 2};
  model.subs = {three_nodes(), bare};
  ASSERT_EQ(test::load_sequences(model).ierr, 0);
  const int f = 34;
  EXPECT_EQ(store().CSP(4), f + 1);
  EXPECT_EQ(store().CSP(5), f + 7);
  EXPECT_EQ(test::cseq_words(f + 1, f + 12), (std::vector<int>{-(f + 2), 0, -(f + 4), 0, -(f + 6), 0,
                                                               -(f + 8), 0, -(f + 10), 0, -(f + 12), 0}));
}

// A fluid node without links and thermal neighbours: five words.
TEST_F(SequencesTest, FluidNodeWithoutLinksGetsFiveWords) {
  ModelData model;
  SubmodelData loop;
  loop.name = "LOOP";
  loop.fluid = {1, 2};
  loop.links = {{1, 2}};
  SubmodelData lone;
  lone.name = "LONE";
  lone.fluid = {7};
  model.subs = {loop, lone};
  const test::LoadOutcome r = test::load_sequences(model);
  ASSERT_EQ(r.ierr, 0);
  // Each node of the loop: its link entry, closing pair and three 0 words.
  EXPECT_EQ(test::fcseq_words(1, 14), (std::vector<int>{2, 1, -4, 0, 0, 0, 0, 1, 1, -11, 0, 0, 0, 0}));
  const int f = 14;
  EXPECT_EQ(store().FCSP(3), f + 1);
  EXPECT_EQ(test::fcseq_words(f + 1, f + 5), (std::vector<int>{-(f + 2), 0, 0, 0, 0}));
  EXPECT_EQ(r.ffill, f + 5);
}

// The GV pairs at the end of the GR list follow the node's GR entries, with
// conductor indices after the submodel's GR conductors.
TEST_F(SequencesTest, GvPairsFollowTheGrEntries) {
  ModelData model;
  SubmodelData m = three_nodes();
  m.gv = true;
  m.gr = {{10, 30}, {10, 20}, {10, 30}, {20, 30}};  // one GR, then the three GV pairs
  model.subs = {m};
  ASSERT_EQ(test::load_sequences(model).ierr, 0);
  EXPECT_EQ(test::thermal_sections(1)[1], (SeqSection{{3, 1}, {2, 2}, {3, 3}}));
  EXPECT_EQ(test::thermal_sections(2)[1], (SeqSection{{1, 2}, {3, 4}}));
  EXPECT_EQ(test::thermal_sections(3)[1], (SeqSection{{1, 1}, {1, 3}, {2, 4}}));
  expect_as_described(model);
}

// Pair lists in any order: every node still gets each of its conductors
// once, in ascending conductor index.
TEST_F(SequencesTest, PairListsOutOfOrderStillGiveEveryEntry) {
  ModelData model;
  SubmodelData m;
  m.name = "MIXED";
  m.nodes = {3, 8, 15, 40, 41};
  m.gl = {{40, 3}, {8, 15}, {3, 8}, {41, 41}, {15, 3}};
  m.gr = {{41, 8}, {3, 40}};
  m.gf = {{40, 3}, {8, -41}, {3, 15}};
  model.subs = {m};
  ASSERT_EQ(test::load_sequences(model).ierr, 0);
  EXPECT_EQ(test::thermal_sections(1)[0], (SeqSection{{4, 1}, {2, 3}, {3, 5}}));
  EXPECT_EQ(test::thermal_sections(5)[0], (SeqSection{{5, 4}}));  // a self-loop counts once
  EXPECT_EQ(test::thermal_sections(1)[2], (SeqSection{{4, 1}, {3, -3}}));
  EXPECT_EQ(test::thermal_sections(5)[2], (SeqSection{{2, 2}}));
  expect_as_described(model);
}

// Thermal-fluid conductors: the thermal node names the fluid node as
// NND + its fluid index; the fluid node names the thermal node, with the GF
// signs of the thermal build.
TEST_F(SequencesTest, ThermalFluidConductorsAppearInBothSequences) {
  ModelData model;
  SubmodelData m;
  m.name = "HX";
  m.nodes = {1, 2};
  m.fluid = {11, 12};
  m.gl = {{1, 2}, {2, 11}, {11, 1}};
  m.gr = {{1, 12}};
  m.gf = {{11, 2}, {1, 12}, {2, -12}};
  m.tfc = {2, 1, 3};
  m.links = {{11, 12}};
  model.subs = {m};
  ASSERT_EQ(test::load_sequences(model).ierr, 0);
  EXPECT_EQ(test::thermal_sections(2)[0], (SeqSection{{1, 1}, {3, 2}}));
  EXPECT_EQ(test::thermal_sections(2)[2], (SeqSection{{3, 1}, {4, 3}}));
  EXPECT_EQ(test::fluid_sections(1)[0], (SeqSection{{2, 1}}));
  EXPECT_EQ(test::fluid_sections(1)[3], (SeqSection{{2, -1}}));
  EXPECT_EQ(test::fluid_sections(2)[3], (SeqSection{{1, 2}, {2, 3}}));
  expect_as_described(model);
}

// A conductor or link that names a node the submodel does not have ends the
// run with the build's FATAL message.
TEST_F(SequencesTest, UnknownNodeEndsTheRunWithTheBuildMessage) {
  struct Case {
    const char* what;
    void (*edit)(SubmodelData&);
    const char* text;
  };
  const Case cases[] = {
      {"GL to a missing node (chain build)",
       [](SubmodelData& m) {
         m.gl.push_back({20, 25});
       },
       "Failed to create PCS for model"},
      {"GF from a missing node (scanning build)",
       [](SubmodelData& m) {
         m.fluid = {5};
         m.gl.push_back({10, 5});
         m.tfc = {1, 0, 0};
         m.gf.push_back({99, 10});
       },
       "Failed to create PCS for model"},
      {"GV pair with a missing node",
       [](SubmodelData& m) {
         m.gv = true;
         m.gr = {{10, 30}, {10, 20}, {10, 31}, {20, 30}};
       },
       "Failed to create PCS for model"},
      {"GR list shorter than its GV pairs",
       [](SubmodelData& m) {
         m.gv = true;
         m.gr = {{10, 20}, {20, 30}};
       },
       "Failed to create PCS for model"},
      {"conductor between two fluid nodes",
       [](SubmodelData& m) {
         m.fluid = {5, 6};
         m.gl.push_back({5, 6});
         m.tfc = {1, 0, 0};
       },
       "Failed to create FPCS for model"},
      {"link to a missing fluid node",
       [](SubmodelData& m) {
         m.fluid = {5, 6};
         m.links = {{5, 7}};
       },
       "Failed to create FPCS for model"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::reset_all();
    test::ListingCapture listing;
    ModelData model;
    SubmodelData m = three_nodes();
    c.edit(m);
    model.subs = {m};
    test::expect_fatal([&] { test::load_sequences(model); });
    EXPECT_NE(listing.text().find(c.text), std::string::npos) << listing.text();
  }
}

// CSEQ or FCSEQ too short for a submodel's sequences: status 11, reported
// by the loader as "PCS STORAGE ERROR"; exactly enough room succeeds.
TEST_F(SequencesTest, ShortSequenceArraysGiveStatus11) {
  {
    ModelData model;
    model.subs = {three_nodes()};
    model.cseq_words = 34 + 2;  // the sequences and the empty merged-node table
    EXPECT_EQ(test::load_sequences(model).ierr, 0);
  }
  {
    test::reset_all();
    ModelData model;
    model.subs = {three_nodes()};
    model.cseq_words = 33;
    const test::LoadOutcome r = test::load_sequences(model);
    EXPECT_EQ(r.ierr, 11);
    EXPECT_EQ(r.stage, "PCS STORAGE ERROR");
  }
  {
    // The scanning build needs room for its relocated form (three more
    // words per node than it writes).
    test::reset_all();
    ModelData model;
    SubmodelData m = three_nodes();
    m.fluid = {5};
    m.gl.push_back({20, 5});
    m.tfc = {1, 0, 0};
    model.subs = {m};
    model.cseq_words = 35;  // it writes 27 words; relocated they are 36
    EXPECT_EQ(test::load_sequences(model).ierr, 11);
  }
  {
    test::reset_all();
    ModelData model;
    SubmodelData m;
    m.fluid = {1, 2, 3};
    m.links = {{1, 2}, {2, 3}};
    model.subs = {m};
    model.fcseq_words = 5 * 3 + 4 * 2 - 1;
    EXPECT_EQ(test::load_sequences(model).ierr, 11);
  }
}

// A status 'C' node has no compact entries; its CSEQ words stay.
TEST_F(SequencesTest, CompactCopySkipsMergedNodes) {
  ModelData model;
  model.subs = {three_nodes()};
  ASSERT_EQ(test::load_sequences(model).ierr, 0);
  ModelStore& s = store();
  s.STATUS(2) = 'C';
  int ierr = -1;
  LPCSCN(s.FLAGS(flag::kCseqLength), 4 * 4, 3, ierr);
  EXPECT_EQ(ierr, 0);
  for (const Section k : {Section::GL, Section::GR, Section::GF})
    EXPECT_EQ(s.NCSP(ncsp::start_word(2, k)), 0);
  EXPECT_EQ(test::compact_sections(2), (std::array<SeqSection, 3>{}));
  EXPECT_EQ(test::compact_sections(3), test::thermal_sections(3));
  EXPECT_EQ(test::thermal_sections(2)[0], (SeqSection{{1, 1}, {3, 2}}));
  // NCSEQ one entry too short: status 11.
  LPCSCN(s.FLAGS(flag::kCseqLength), 4 * 2 - 1, 3, ierr);
  EXPECT_EQ(ierr, 11);
}

}  // namespace
}  // namespace tnet
