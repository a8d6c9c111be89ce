// The worked examples of the conductor sequences, the inter-model node links
// and the merged-node table, each from a model data file written by the
// writer and loaded by SCOMLD, word for word where the words are given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/layout.hpp"
#include "support/loader_fixture.hpp"
#include "whole_model.hpp"

namespace tnet {
namespace {

using mdb::NodeRef;
using test::LoaderTest;
using test::SeqSection;
using test::show;

std::vector<int> ncsp_words(int first, int last) {
  std::vector<int> v;
  for (int i = first; i <= last; ++i) v.push_back(store().NCSP(i));
  return v;
}
std::vector<int> ncseq_words(int first, int last) {
  std::vector<int> v;
  for (int i = first; i <= last; ++i) v.push_back(store().NCSEQ(i));
  return v;
}

// The list items of submodel s's list `number` as written.
std::vector<int> written(const mdb::Model& m, int s, int number) {
  const mdb::File f = m.file();
  const mdb::List* l = f.sections[static_cast<std::size_t>(s - 1)].find(number);
  return l == nullptr ? std::vector<int>{} : std::vector<int>(l->ints.begin(), l->ints.end());
}

// Nodes 10, 20, 30; GL 1 (10, 20), GL 2 (20, 30), GR 1 (10, 30) and GF 1
// (30, 10), one-way or two-way.
void three_nodes(mdb::Submodel& s, bool two_way_gf) {
  for (int n : {10, 20, 30}) s.node(n);
  s.gl(10, 20, 1);
  s.gl(20, 30, 2);
  s.gr(10, 30, 3);
  if (two_way_gf)
    s.gf2(30, 10, 4);
  else
    s.gf(30, 10, 4);
}

// Three nodes loaded as the first submodel at fill 0, and a second
// submodel whose two nodes have no conductors: six words each, every
// closing pair pointing at its 0. A one-way and a two-way GF differ only in
// the sign of node 30's GF word.
TEST_F(LoaderTest, ConductorSequenceExamplesFromAFile) {
  for (const bool two_way : {false, true}) {
    SCOPED_TRACE(two_way ? "GF written (30, -10)" : "GF written (30, 10)");
    test::reset_all();
    mdb::Model m("SEQ");
    three_nodes(m.main(), two_way);
    mdb::Submodel& bare = m.main().add_submodel("BARE");
    bare.node(1);
    bare.node(2);
    ASSERT_EQ(m.problems(), std::vector<std::string>{});
    ASSERT_EQ(written(m, 1, 71), (std::vector<int>{30, two_way ? -10 : 10}));
    ASSERT_EQ(load(m), 0) << listing_.text();
    const ModelStore& s = store();
    const int gf3 = two_way ? 1 : -1;
    EXPECT_EQ(s.CSP(1), 1);
    EXPECT_EQ(s.CSP(2), 13);
    EXPECT_EQ(s.CSP(3), 23);
    EXPECT_EQ(test::cseq_words(1, 34),
              (std::vector<int>{2, 1,   -4, 0,   3, 1, -8, 0,   3, 1, -12, 0,   1, 1, 3,   2,   -18,
                                0, -20, 0,  -22, 0, 2, 2,  -26, 0, 1, 1,   -30, 0, 1, gf3, -34, 0}));
    EXPECT_EQ(ncsp_words(1, 18),
              (std::vector<int>{1, 1, 3, 1, 5, 1, 7, 2, 11, 0, 11, 0, 11, 1, 13, 1, 15, 1}));
    EXPECT_EQ(ncseq_words(1, 16), (std::vector<int>{2, 1, 3, 1, 3, 1, 1, 1, 3, 2, 2, 2, 1, 1, 1, gf3}));
    EXPECT_EQ(test::thermal_sections(1)[2], (SeqSection{{3, 1}}));
    EXPECT_EQ(test::thermal_sections(3)[2], (SeqSection{{1, gf3}}));

    const int f = 34;
    EXPECT_EQ(s.CSP(4), f + 1);
    EXPECT_EQ(s.CSP(5), f + 7);
    EXPECT_EQ(test::cseq_words(f + 1, f + 12), (std::vector<int>{-(f + 2), 0, -(f + 4), 0, -(f + 6), 0,
                                                                 -(f + 8), 0, -(f + 10), 0, -(f + 12), 0}));
    EXPECT_EQ(ncsp_words(19, 30), (std::vector<int>{17, 0, 17, 0, 17, 0, 17, 0, 17, 0, 17, 0}));

    // No merged nodes: the table (2, 0) closes CSEQ and no node is "C".
    EXPECT_EQ(s.FLAGS(flag::kMergedTableLength), 2);
    EXPECT_EQ(test::cseq_words(s.FLAGS(flag::kCseqLength) - 1, s.FLAGS(flag::kCseqLength)),
              (std::vector<int>{2, 0}));
    for (int t = 1; t <= 5; ++t) EXPECT_EQ(s.STATUS(t), 'D');
    test::expect_loaded_as(test::describe(m));
  }
}

// A fluid node without links and thermal neighbours, after a submodel whose
// two fluid nodes share a link: five words.
TEST_F(LoaderTest, FluidNodeWithoutNeighboursExampleFromAFile) {
  mdb::Model m("LOOP");
  m.main().node(5);
  m.main().fnode(1);
  m.main().fnode(2);
  m.main().link(1, 2);
  m.main().add_submodel("LONE").fnode(7);
  ASSERT_EQ(m.problems(), std::vector<std::string>{});
  ASSERT_EQ(load(m), 0) << listing_.text();
  EXPECT_EQ(test::fcseq_words(1, 14), (std::vector<int>{2, 1, -4, 0, 0, 0, 0, 1, 1, -11, 0, 0, 0, 0}));
  const int f = 14;
  EXPECT_EQ(store().FCSP(3), f + 1);
  EXPECT_EQ(test::fcseq_words(f + 1, f + 5), (std::vector<int>{-(f + 2), 0, 0, 0, 0}));
  test::expect_loaded_as(test::describe(m));
}

// Node 5 (with node 6) of the main model and node 7 of submodel 2: an
// inter-model GL written (0, 5, 1, 7) in the main model's list 30 and a GF
// written (1, 7, 0, 5) in its list 32, each the main model's only
// inter-model conductor of its kind, so that its index is the last of the
// main model's range: MDIR(mdir::kGL, 2) and MDIR(mdir::kGF, 2).
TEST_F(LoaderTest, InterModelConductorExamplesFromAFile) {
  mdb::Model m("LINKS");
  mdb::Submodel& top = m.main();
  mdb::Submodel& arm = top.add_submodel("ARM");
  top.node(5);
  top.node(6);
  top.gl(5, 6, 1);
  top.gf(5, 6, 2);
  arm.node(7);
  top.gl({top, 5}, {arm, 7}, 3);
  top.gf({arm, 7}, {top, 5}, 4);
  ASSERT_EQ(m.problems(), std::vector<std::string>{});
  ASSERT_EQ(written(m, 1, 30), (std::vector<int>{0, 5, 1, 7}));
  ASSERT_EQ(written(m, 1, 32), (std::vector<int>{1, 7, 0, 5}));
  ASSERT_EQ(load(m), 0) << listing_.text();
  const ModelStore& s = store();
  const int gl = s.MDIR(mdir::kGL, 2), gf = s.MDIR(mdir::kGF, 2);
  EXPECT_EQ(gl, 2);
  EXPECT_EQ(gf, 2);
  EXPECT_EQ(s.GLIN(gl), 3.0);
  EXPECT_EQ(s.GFLO(gf), 4.0);
  const int n5 = 1, n6 = 2, n7 = 3;
  EXPECT_EQ(show(test::thermal_sections(n5)[0]), show({{n7, gl}, {n6, 1}}));
  EXPECT_EQ(show(test::thermal_sections(n7)[0]), show({{n5, gl}}));
  // The GF acts on node 5 only: node 7, named first, has the negative word.
  EXPECT_EQ(show(test::thermal_sections(n5)[2]), show({{n7, gf}, {n6, -1}}));
  EXPECT_EQ(show(test::thermal_sections(n7)[2]), show({{n5, -gf}}));
  test::expect_loaded_as(test::describe(m));
}

// A mass flow link from fluid node 3 of submodel 2 to fluid node 1 of the
// main model, written (1, 3, 0, 1) in the main model's list 224, after the
// main model's own link: FNPAIR keeps the direction given and both nodes'
// link sections end with the link.
TEST_F(LoaderTest, InterModelMassFlowLinkExampleFromAFile) {
  mdb::Model m("FLOW");
  mdb::Submodel& top = m.main();
  mdb::Submodel& loop = top.add_submodel("LOOP");
  top.node(9);
  top.fnode(1);
  top.fnode(2);
  top.link(1, 2, 0.5);
  loop.fnode(3);
  top.link({loop, 3}, {top, 1}, 0.7);
  ASSERT_EQ(m.problems(), std::vector<std::string>{});
  ASSERT_EQ(written(m, 1, 224), (std::vector<int>{1, 3, 0, 1}));
  ASSERT_EQ(load(m), 0) << listing_.text();
  const ModelStore& s = store();
  const int l = 2;
  ASSERT_EQ(s.MDIR(mdir::kLinks, 2), 2);
  EXPECT_EQ(s.FMFLO(l), 0.7);
  EXPECT_EQ(s.FNPAIR(1, l), 3);
  EXPECT_EQ(s.FNPAIR(2, l), 1);
  EXPECT_EQ(show(test::fluid_sections(1)[0]), show({{2, 1}, {3, l}}));
  EXPECT_EQ(show(test::fluid_sections(2)[0]), show({{1, 1}}));
  EXPECT_EQ(show(test::fluid_sections(3)[0]), show({{1, l}}));
  test::expect_loaded_as(test::describe(m));
}

// A link whose other end is never loaded (held by submodel 2, it names a
// node of the main model, which was read before the link was) leaves the
// fluid link region not empty after the last submodel: Zerror 5, blank
// stage, the last submodel named. A link end at a fluid node that its
// submodel lacks fails that submodel's link update.
TEST_F(LoaderTest, InterModelLinkEndsThatCannotBeResolvedFailTheLoad) {
  struct Case {
    const char* what;
    bool held_by_main;
    int node;
    std::vector<int> items;
    const char* stage;
    const char* zerror;
  };
  const Case cases[] = {
      {"end in a submodel read before the link", false, 3, {-1, 1, 0, 3}, "", " 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::reset_all();
    mdb::Model m("FLOW");
    mdb::Submodel& top = m.main();
    mdb::Submodel& loop = top.add_submodel("LOOP");
    top.node(9);
    top.fnode(1);
    loop.fnode(3);
    (c.held_by_main ? top : loop).link({top, 1}, {loop, c.node});
    ASSERT_EQ(written(m, c.held_by_main ? 1 : 2, 224), c.items);
    const test::Box b = fatal(m);
    EXPECT_EQ(b.severity, "FATAL ERROR");
    EXPECT_EQ(test::flat(b.text), test::flat(test::load_error("LOOP", "  2", c.stage, c.zerror)));
    EXPECT_EQ(b.routine, "LOADB");
    EXPECT_EQ(b.number, 5);
  }
}

// A link end at a node its submodel does not have names the submodel whose
// list held the link.
TEST_F(LoaderTest, InterModelLinkEndAtAMissingNodeNamesItsHolder) {
  mdb::Model m("FLOW");
  mdb::Submodel& top = m.main();
  mdb::Submodel& loop = top.add_submodel("LOOP");
  top.node(9);
  top.fnode(1);
  loop.fnode(3);
  top.link({top, 1}, {loop, 4});
  const test::Box b = fatal(m);
  EXPECT_EQ(b.severity, "FATAL ERROR");
  EXPECT_NE(b.text.find("Error in reading model FLOW"), std::string::npos) << b.text;
  EXPECT_NE(b.text.find("UPDATE INTER-MODEL LINKS"), std::string::npos) << b.text;
}

// Master node 12 of the main model, member node 40 of submodel 2.
TEST_F(LoaderTest, MergedNodeExampleFromAFile) {
  mdb::Model m("MERGE");
  mdb::Submodel& top = m.main();
  mdb::Submodel& arm = top.add_submodel("ARM");
  top.node(11);
  top.node(12);
  top.gl(11, 12, 1);
  arm.node(40);
  arm.node(41);
  arm.fnode(50);
  arm.gl(40, 41, 2);
  arm.gl(40, 50, 3);
  arm.gr(40, 41, 4);
  m.merge({top, 12}, {{arm, 40}});
  ASSERT_EQ(m.problems(), std::vector<std::string>{});
  ASSERT_EQ(written(m, 1, 35), (std::vector<int>{10, 0, 1, 0, 0, -12, 1, 0, 1, 40}));
  ASSERT_EQ(load(m), 0) << listing_.text();
  const ModelStore& s = store();
  const int n11 = 1, n12 = 2, n40 = 3, n41 = 4, f50 = 5;
  EXPECT_EQ(s.FLAGS(flag::kMergedTableLength), 5);
  EXPECT_EQ(test::cseq_words(s.FLAGS(flag::kCseqLength) - 4, s.FLAGS(flag::kCseqLength)),
            (std::vector<int>{5, 1, n12, 1, n40}));
  EXPECT_EQ(s.STATUS(n40), 'C');
  EXPECT_EQ(s.STAT2(n40), 'C');
  EXPECT_EQ(s.STATUS(n12), 'D');
  // Node 12's GL section: its own entry, then node 40's.
  const auto m12 = test::thermal_sections(n12);
  EXPECT_EQ(show(m12[0]), show({{n11, 1}, {n41, 2}, {f50, 3}}));
  EXPECT_EQ(show(m12[1]), show({{n41, 1}}));
  EXPECT_EQ(show(m12[2]), "");
  // Every entry that named node 40 names node 12.
  EXPECT_EQ(show(test::thermal_sections(n41)[0]), show({{n12, 2}}));
  EXPECT_EQ(show(test::thermal_sections(n41)[1]), show({{n12, 1}}));
  EXPECT_EQ(show(test::fluid_sections(1)[1]), show({{n12, 3}}));
  // Node 40 has no compact entries; its own CSEQ words are still there.
  EXPECT_EQ(ncsp_words(ncsp::start_word(n40, Section::GL), ncsp::count_word(n40, Section::GF)),
            (std::vector<int>{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(test::cseq_words(s.CSP(n40), s.CSP(n40) + 3), (std::vector<int>{n41, 2, f50, 3}));
  test::expect_loaded_as(test::describe(m));
}

// Two groups listed as (master Q; member P), then (master R; member Q), in
// three submodels and joined by inter-model conductors: P's and Q's entries
// end up in R's sections, every neighbour of P or Q names R, and the table
// lists R's group first, so that copying temperatures group by group gives
// P the temperature of R.
TEST_F(LoaderTest, ChainedMergedGroupsExampleFromAFile) {
  mdb::Model m("CHAIN");
  mdb::Submodel& top = m.main();
  mdb::Submodel& arm = top.add_submodel("ARM");
  mdb::Submodel& hand = arm.add_submodel("HAND");
  top.node(1);   // R
  top.node(2);   // N, a neighbour of all three
  arm.node(5);   // Q
  hand.node(9);  // P
  top.gl(1, 2, 1);
  top.gl({top, 2}, {arm, 5}, 2);
  top.gl({top, 2}, {hand, 9}, 3);
  top.gf({top, 2}, {hand, 9}, 4);
  top.gf({arm, 5}, {top, 2}, 5);
  m.merge({arm, 5}, {{hand, 9}});
  m.merge({top, 1}, {{arm, 5}});
  ASSERT_EQ(m.problems(), std::vector<std::string>{});
  ASSERT_EQ(load(m), 0) << listing_.text();
  const ModelStore& s = store();
  const int r = 1, n = 2, q = 3, p = 4;
  EXPECT_EQ(s.FLAGS(flag::kMergedTableLength), 8);
  EXPECT_EQ(test::cseq_words(s.FLAGS(flag::kCseqLength) - 7, s.FLAGS(flag::kCseqLength)),
            (std::vector<int>{8, 2, r, 1, q, q, 1, p}));
  EXPECT_EQ(s.STATUS(q), 'C');
  EXPECT_EQ(s.STATUS(p), 'C');
  EXPECT_EQ(s.STATUS(r), 'D');
  // R's sections: its own entry, then Q's, then P's.
  EXPECT_EQ(show(test::thermal_sections(r)[0]), show({{n, 1}, {n, 2}, {n, 3}}));
  EXPECT_EQ(show(test::thermal_sections(r)[2]), show({{n, -2}, {n, 1}}));
  // N's entries for Q and P all name R.
  EXPECT_EQ(show(test::thermal_sections(n)[0]), show({{r, 2}, {r, 3}, {r, 1}}));
  EXPECT_EQ(show(test::thermal_sections(n)[2]), show({{r, -1}, {r, 2}}));
  test::expect_loaded_as(test::describe(m));
}

}  // namespace
}  // namespace tnet
