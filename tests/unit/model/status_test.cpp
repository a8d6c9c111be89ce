// STATST and its reference parsers on a small loaded network: MAIN with
// thermal nodes 1, 2, 3, 7, 15 (internal 1-5) and fluid nodes 5, 6
// (internal 8, 9), PANEL below it with thermal nodes 1, 2 (internal 6, 7).
// GL: 1-2 twice (1, 2), 2-3 (3), 3-15 (4), PANEL 1 - MAIN 15 (5, inter-model);
// GR: 1-3; GF: 2-1; mass flow link 5-6; GV: 1-3 (1), 7-1 (2).
#include "model/status.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "support/boxes.hpp"
#include "support/harness.hpp"
#include "support/seq_walk.hpp"
#include "support/tree_fixture.hpp"

namespace tnet {
namespace {

// Loads MAIN and PANEL from the sequences, then sets the tree levels, the default status letters,
// MAIN's two GV conductors and the alias HOT directly in the store.
class StatstTest : public test::RuntimeTest {
 protected:
  StatstTest() {
    test::ModelData model;
    test::SubmodelData a;
    a.name = "MAIN";
    a.nodes = {1, 2, 3, 7, 15};
    a.fluid = {5, 6};
    a.gl = {{1, 2}, {1, 2}, {2, 3}, {3, 15}};
    a.gr = {{1, 3}};
    a.gf = {{2, 1}};
    a.links = {{5, 6}};
    test::SubmodelData b;
    b.name = "PANEL";
    b.nodes = {1, 2};
    b.igl = {{0, 1, -1, 15}};
    model.subs = {a, b};
    EXPECT_EQ(test::load_sequences(model).ierr, 0);

    ModelStore& s = store();
    // MAIN is the level-0 root with a subtree of 2, itself and PANEL, and PANEL is level 1 with a
    // subtree of only itself.
    s.MDIR(mdir::kLevel, 1) = 0;
    s.MDIR(mdir::kSubtree, 1) = 2;
    s.MDIR(mdir::kLevel, 2) = 1;
    s.MDIR(mdir::kSubtree, 2) = 1;
    s.STATM.fill('A');
    s.STATUS.fill('D');
    s.STAT2.fill('D');
    s.FLSTT.fill('F');
    s.GLST.fill('A');
    s.GRST.fill('A');
    s.GFST.fill('A');
    s.FLST.fill('A');
    // GV conductors of MAIN (not in the sequences).
    s.FLAGS(flag::kGV) = 2;
    // VSEQ holds the GV node pairs by internal number: (1,3) for GV 1 and (4,1) for GV 2, where
    // internal 4 is MAIN's node 7. The GV offsets give MAIN both conductors and PANEL none.
    s.VSEQ.allocate(4);
    s.VSEQ(1) = 1;
    s.VSEQ(2) = 3;
    s.VSEQ(3) = 4;
    s.VSEQ(4) = 1;
    s.GVST.allocate(2, 'A');
    s.MDIR(mdir::kGV, 1) = 0;
    s.MDIR(mdir::kGV, 2) = 2;
    s.MDIR(mdir::kGV, 3) = 2;
    // Alias HOT = 3 in MAIN.
    s.ALINAM.allocate(1);
    s.ALIVAL.allocate(1);
    s.ALINAM(1) = "HOT";
    s.ALIVAL(1) = 3;
    s.MDIR(mdir::kAliases, 1) = 0;
    s.MDIR(mdir::kAliases, 2) = 1;
    s.MDIR(mdir::kAliases, 3) = 1;
    // MAIN is the current model, so unqualified references and CURRENT resolve there.
    cc::MODEL() = 1;
    test::start_listing();
  }

  std::vector<test::Box> boxes() { return test::boxes_in(listing_.lines()); }

  // Copies one character per entry, so a status array compares as a string such as 'DDDDBDD' for
  // the seven thermal nodes.
  static std::string letters(const Block<char>& b) {
    return std::string(b.data(), static_cast<std::size_t>(b.size()));
  }
};

TEST_F(StatstTest, NodeLetters) {
  ModelStore& s = store();
  struct Case {
    std::string zent, status;
    std::string stat2, status_letters, fluid;
  };
  // The letters are in internal order, so N15 sets position 5 and QA:PANEL:2 sets position 7. Only
  // the first letter of the status is used ('Boundary' sets B), and blanks inside the reference
  // are dropped. N also reaches fluid nodes: MAIN has no thermal node 5, so N5 sets the first
  // FLSTT letter. A thermal node gets the letter in both STAT2 and STATUS.
  for (const Case& c : std::vector<Case>{
           {"N15", "B", "DDDDBDD", "DDDDBDD", "FF"},
           {"T15", "B", "DDDDBDD", "DDDDBDD", "FF"},
           {"N:CURRENT:15", "X", "DDDDXDD", "DDDDXDD", "FF"},
           {" N 1 5 ", "B", "DDDDBDD", "DDDDBDD", "FF"},
           {"QA:PANEL:2", "B", "DDDDDDB", "DDDDDDB", "FF"},
           {"N:HOT", "Boundary", "DDBDDDD", "DDBDDDD", "FF"},
           {"N5", "J", "DDDDDDD", "DDDDDDD", "JF"},
           {"P6", "O", "DDDDDDD", "DDDDDDD", "FO"},
       }) {
    s.STATUS.fill('D');
    s.STAT2.fill('D');
    s.FLSTT.fill('F');
    STATST(c.zent, c.status);
    EXPECT_EQ(letters(s.STAT2), c.stat2) << c.zent;
    EXPECT_EQ(letters(s.STATUS), c.status_letters) << c.zent;
    EXPECT_EQ(letters(s.FLSTT), c.fluid) << c.zent;
  }
  EXPECT_EQ(listing_.text(), "");
  // Changing node letters leaves the switched-off flag at 0.
  EXPECT_EQ(s.FLAGS(flag::kSwitchedOff), 0);

  // An inactive submodel takes the letter in STAT2 only.
  s.STATUS.fill('D');
  s.STAT2.fill('D');
  s.STATM(2) = 'I';
  STATST("N:PANEL:1", "X");
  EXPECT_EQ(letters(s.STAT2), "DDDDDXD");
  EXPECT_EQ(letters(s.STATUS), "DDDDDDD");
}

TEST_F(StatstTest, NodeReferenceFailures) {
  ModelStore& s = store();
  struct Case {
    std::string zent, status;
    std::string severity, text, routine;
    int number;
    std::string stat2;  // after the call
  };
  // Each case adds exactly one box. The allowed letters depend on the node: F and A are refused
  // for thermal node 15 and B for fluid node 5, each with a WARNING numbered 2 and nothing set. A
  // trailing ')' is warned about with number 1, but the letter is still applied. Unknown aliases
  // or paths and bad entity letters are FAILUREs, while an unknown node number (N99) only draws a
  // warning.
  for (const Case& c : std::vector<Case>{
           {"N15", "F", "WARNING", "Mistake at end of zent", "LSNSST", 2, "DDDDDDD"},
           {"N5", "B", "WARNING", "Mistake at end of zent", "LSNSST", 2, "DDDDDDD"},
           {"N15", "A", "WARNING", "Mistake at end of zent", "LSNSST", 2, "DDDDDDD"},
           {"N15)", "B", "WARNING", "Mistake at end of zent", "LSNSST", 1, "DDDDBDD"},  // still applied
           {"N99", "B", "WARNING", "Node node found", "INTNOD", 1, "DDDDDDD"},
           {"N:COLD", "B", "FAILURE", "Unrecognised sub-model / alias in ZENT@COLD", "LSNREF", 1, "DDDDDDD"},
           // Digits past the integer range (4294967311 would wrap to node 15).
           {"N4294967311", "B", "FAILURE", "Unrecognised sub-model / alias in ZENT@4294967311", "LSNREF", 1,
            "DDDDDDD"},
           {"N:NOWHERE:1", "B", "FAILURE", "Mistake in ZENT/ZLABEL, invalid or ambiguous submodel@NOWHERE",
            "LSMINT", 2, "DDDDDDD"},
           {"ABCD5", "B", "FAILURE", "Mistake in ZENT, invalid entity reference, ABC", "LSVENT", 2,
            "DDDDDDD"},
           {"15", "B", "FAILURE", "Mistake in ZENT, invalid entity reference,", "LSVENT", 2, "DDDDDDD"},
           {"Q15", "B", "FAILURE", "Mistake in ZENT, invalid entity reference, Q", "LSVENT", 1, "DDDDDDD"},
           {"G(1,2)", "OFF", "FAILURE", "Mistake in ZENT, invalid entity reference, G", "LSVENT", 1,
            "DDDDDDD"},
       }) {
    s.STAT2.fill('D');
    const std::size_t before = boxes().size();
    STATST(c.zent, c.status);
    const auto b = boxes();
    ASSERT_EQ(b.size(), before + 1) << c.zent;
    EXPECT_EQ(b.back().severity, c.severity) << c.zent;
    EXPECT_EQ(test::flat(b.back().text), test::flat(c.text)) << c.zent;
    EXPECT_EQ(b.back().routine, c.routine) << c.zent;
    EXPECT_EQ(b.back().number, c.number) << c.zent;
    EXPECT_EQ(letters(s.STAT2), c.stat2) << c.zent;
  }
  // "M" without "(" is neither a node nor a conductor: nothing happens.
  const std::size_t before = boxes().size();
  STATST("M15", "B");
  EXPECT_EQ(boxes().size(), before);
  EXPECT_EQ(s.FLAGS(flag::kSwitchedOff), 0);
}

TEST_F(StatstTest, ConductorsOnAndOff) {
  ModelStore& s = store();
  struct Case {
    std::string zent, status;
    std::string gl, gr, gf, gv, links;
  };
  // Node order inside the brackets does not matter, and a third number picks among parallel
  // conductors, so GL(1,2,2) is the second 1-2 conductor. Aliases and paths work in either place,
  // and GL(PANEL:1,15) is the inter-model GL 5. GV, GP and M also find their conductor or link
  // from either node order. Every OFF in this table sets the switched-off flag, including
  // GL:PANEL:(1,2), which finds no conductor.
  for (const Case& c : std::vector<Case>{
           {"GL(1,2)", "OFF", "IAAAA", "A", "A", "AA", "A"},
           {"GL(2,1)", "OFF", "IAAAA", "A", "A", "AA", "A"},
           {"GL(1,2,2)", "OFF", "AIAAA", "A", "A", "AA", "A"},
           {"GL(HOT,15)", "OFF", "AAAIA", "A", "A", "AA", "A"},
           {"GL(PANEL:1,15)", "OFF", "AAAAI", "A", "A", "AA", "A"},
           {"GL:PANEL:(1,2)", "OFF", "AAAAA", "A", "A", "AA", "A"},  // no such conductor: see below
           {"GR(3,1)", "OFF", "AAAAA", "I", "A", "AA", "A"},
           {"GF(1,2)", "OFF", "AAAAA", "A", "I", "AA", "A"},
           {"GV(7,1)", "OFF", "AAAAA", "A", "A", "AI", "A"},
           {"GV(1,7)", "OFF", "AAAAA", "A", "A", "AI", "A"},
           {"GV(3,1)", "OFF", "AAAAA", "A", "A", "IA", "A"},
           {"GP(5,6)", "OFF", "AAAAA", "A", "A", "AA", "I"},
           {"M(6,5)", "OFF", "AAAAA", "A", "A", "AA", "I"},
       }) {
    s.GLST.fill('A');
    s.GRST.fill('A');
    s.GFST.fill('A');
    s.GVST.fill('A');
    s.FLST.fill('A');
    s.FLAGS(flag::kSwitchedOff) = 0;
    STATST(c.zent, c.status);
    EXPECT_EQ(letters(s.GLST), c.gl) << c.zent;
    EXPECT_EQ(letters(s.GRST), c.gr) << c.zent;
    EXPECT_EQ(letters(s.GFST), c.gf) << c.zent;
    EXPECT_EQ(letters(s.GVST), c.gv) << c.zent;
    EXPECT_EQ(letters(s.FLST), c.links) << c.zent;
    EXPECT_EQ(s.FLAGS(flag::kSwitchedOff), 1) << c.zent;
  }
  // Only GL:PANEL:(1,2) reported anything.
  auto b = boxes();
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(test::flat(b[0].text), "Conductor not found");
  EXPECT_EQ(b[0].routine, "LSC2RF");

  // "ON" switches back without touching the flag.
  s.FLAGS(flag::kSwitchedOff) = 0;
  s.GLST.fill('I');
  // ON sets only the chosen conductor back to A.
  STATST("GL(1,2,2)", "ON");
  EXPECT_EQ(letters(s.GLST), "IAIII");
  EXPECT_EQ(s.FLAGS(flag::kSwitchedOff), 0);
}

TEST_F(StatstTest, ConductorReferenceFailures) {
  ModelStore& s = store();
  struct Case {
    std::string zent, status;
    std::string severity, text, routine;
    int number;
    int switched_off;
  };
  // The box number tells which part failed: 10 for a missing '(', 3 for GL(1) and GL(,1), 6 for a
  // missing ')' and 8 for a bad sequence number. It is 7 for trailing text, 1 or 4 for an unknown
  // first or second node and 5 for an unknown node on a path. A lowercase status is refused before
  // the flag is touched; every other case sets the flag even though no letter changes.
  for (const Case& c : std::vector<Case>{
           {"GL(1,2)", "off", "FAILURE",
            "STATST: Mistake in ZENT, invalid conductor status@STATUS =  \"ON\"  or  \"OFF\"", "LSCSST", 1,
            0},
           {"GL(1,2,3)", "OFF", "FAILURE", "Conductor not found", "LSC2RF", 1, 1},
           {"M(1,2)", "OFF", "FAILURE", "Conductor not found", "LSC2RF", 1, 1},
           {"GL1,2)", "OFF", "FAILURE", "STATST: Mistake in ZENT, expecting \"(\"@GL1,2)", "LSC1RF", 10, 1},
           {"GL(1)", "OFF", "FAILURE", "STATST: Mistake in ZENT, expecting \",\"@GL(1)", "LSC1RF", 3, 1},
           {"GL(,1)", "OFF", "FAILURE", "STATST: Mistake in ZENT, expecting \",\"@GL(,1)", "LSC1RF", 3, 1},
           {"GL(1,2", "OFF", "FAILURE", "STATST: Mistake in ZENT, expecting \")\"@GL(1,2", "LSC1RF", 6, 1},
           {"GL(1,2,0)", "OFF", "FAILURE",
            "STATST: Mistake in ZENT, invalid conductor sequence number@GL(1,2,0)", "LSC1RF", 8, 1},
           {"GL(1,2,)", "OFF", "FAILURE",
            "STATST: Mistake in ZENT, invalid conductor sequence number@GL(1,2,)", "LSC1RF", 8, 1},
           {"GL(1,2,1x)", "OFF", "WARNING", "STATST: Mistake in ZENT,expecting \")\"@GL(1,2,1x)", "LSC1RF", 7,
            1},
           {"GL(COLD,2)", "OFF", "FAILURE", "STATST: Unrecognised sub-model / alias in ZENT@COLD", "LSC1RF",
            1, 1},
           {"GL(1,COLD)", "OFF", "FAILURE", "STATST: Unrecognised sub-model / alias in ZENT@COLD", "LSC1RF",
            4, 1},
           {"GL(4294967297,2)", "OFF", "FAILURE", "STATST: Unrecognised sub-model / alias in ZENT@4294967297",
            "LSC1RF", 1, 1},
           {"GL(1,4294967298)", "OFF", "FAILURE", "STATST: Unrecognised sub-model / alias in ZENT@4294967298",
            "LSC1RF", 4, 1},
           {"GL(1,PANEL:9)", "OFF", "FAILURE", "STATST: Unrecognised node:PANEL:9", "LSC1RF", 5, 1},
       }) {
    s.FLAGS(flag::kSwitchedOff) = 0;
    const std::size_t before = boxes().size();
    STATST(c.zent, c.status);
    const auto b = boxes();
    ASSERT_GT(b.size(), before) << c.zent;
    EXPECT_EQ(b.back().severity, c.severity) << c.zent;
    EXPECT_EQ(test::flat(b.back().text), test::flat(c.text)) << c.zent;
    EXPECT_EQ(b.back().routine, c.routine) << c.zent;
    EXPECT_EQ(b.back().number, c.number) << c.zent;
    EXPECT_EQ(s.FLAGS(flag::kSwitchedOff), c.switched_off) << c.zent;
    // No failing reference changes a conductor or link letter.
    EXPECT_EQ(letters(s.GLST), "AAAAA") << c.zent;
    EXPECT_EQ(letters(s.FLST), "A") << c.zent;
  }
}

TEST_F(StatstTest, ReferenceLongerThanItsBufferIsRefused) {
  ModelStore& s = store();
  // Trailing blanks do not count and leading zeros are skipped, so 479 characters still name node
  // 15 (internal 5). 481 characters are refused by STATST and nothing changes.
  const std::string ok = "N" + std::string(476, '0') + "15" + std::string(50, ' ');  // 479 characters
  STATST(ok, "B");
  EXPECT_EQ(s.STAT2(5), 'B');
  const std::string too_long = "N" + std::string(478, '0') + "15";  // 481
  s.STAT2(5) = 'D';
  STATST(too_long, "B");
  EXPECT_EQ(s.STAT2(5), 'D');
  const auto b = boxes();
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].severity, "FAILURE");
  EXPECT_EQ(b[0].routine, "STATST");
}

TEST_F(StatstTest, PairWalkersAndNodeNumbers) {
  // GL conductors of thermal node 1 (internal 1) one by one, then the end.
  std::vector<std::pair<int, int>> got;
  // iptr carries the walk's position between calls, and newsec turns nonzero once the node's
  // conductors of the asked kind are used up.
  int iptr = 0, fptr = 0, newsec = 0, icond = 0, inode = 0;
  for (int k = 0; k < 10; ++k) {
    LSGCNM(1, iptr, newsec, icond, inode, 1, fptr, 1);
    if (newsec != 0) break;
    got.emplace_back(inode, icond);
  }
  // Node 1's two parallel GL conductors to node 2 come back as 1 and 2.
  EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{2, 1}, {2, 2}}));
  // GR of node 3 skips its GL section.
  iptr = 0;
  LSGCNM(2, iptr, newsec, icond, inode, 1, fptr, 3);
  EXPECT_EQ(newsec, 0);
  EXPECT_EQ(inode, 1);
  LSGCNM(2, iptr, newsec, icond, inode, 1, fptr, 3);
  EXPECT_EQ(newsec, 1);

  // GV conductors of internal node 1: (1,3) as first node, (4,1) as second,
  // lower other node first.
  int i1 = 0, i2 = 0;
  icond = 0;
  std::vector<std::pair<int, int>> gv;
  for (int k = 0; k < 5; ++k) {
    LSGTVW(2, 1, 1, icond, i1, i2, newsec, inode);
    if (newsec != 0) break;
    gv.emplace_back(icond, inode);
  }
  // icond comes back negative (-2) when the node is the second of the pair, and inode gives the
  // other node.
  EXPECT_EQ(gv, (std::vector<std::pair<int, int>>{{1, 3}, {-2, 4}}));

  // INTNOD maps a submodel and user number to the internal number, fluid nodes included; MAIN's
  // fluid 6 is internal 9.
  EXPECT_EQ(INTNOD(1, 15), 5);
  EXPECT_EQ(INTNOD(1, 6), 9);
  EXPECT_EQ(INTNOD(2, 2), 7);
  EXPECT_EQ(listing_.text(), "");
  // Submodels 3 and 0 do not exist, so each call gives 0 and a box; the first box is the WARNING
  // 'Invalid submodel' numbered 2.
  EXPECT_EQ(INTNOD(3, 1), 0);
  EXPECT_EQ(INTNOD(0, 1), 0);
  const auto b = boxes();
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(test::flat(b[0].text), "Invalid submodel");
  EXPECT_EQ(b[0].number, 2);
  EXPECT_EQ(b[0].severity, "WARNING");
}

}  // namespace
}  // namespace tnet
