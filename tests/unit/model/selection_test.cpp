// Node selection: scopes, label searches and "#" lists on a tree of nested
// submodels with aliases; the path resolver and the list builder.
#include "model/selection.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "selection_fixture.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "support/boxes.hpp"
#include "support/messages.hpp"

namespace tnet {
namespace {

using test::Box;

class SelectionTest : public test::RuntimeTest {
 protected:
  SelectionTest() {
    test::build_selection_model();
    test::start_listing();
  }

  // The internal numbers NDOFZL selects among all nodes, and the first
  // nonzero error code it gives.
  static std::vector<int> selected(int model, const std::string& zlabel, int* first_error = nullptr,
                                   int ireport = 0) {
    // Asks NDOFZL about every internal node in turn and keeps those for which it returns true; in
    // this model the loop covers 29 nodes, thermal 1-27 then fluid 28-29. Only the first nonzero
    // code is stored in first_error, so failures on later nodes do not overwrite it.
    const ModelStore& s = store();
    std::vector<int> out;
    if (first_error != nullptr) *first_error = 0;
    for (int node = 1; node <= s.FLAGS(flag::kThermalNodes) + s.FLAGS(flag::kFluidNodes); ++node) {
      // Preset to -1 so that a call that never sets the code shows up as an error rather than
      // passing as 0.
      int ierr = -1;
      if (NDOFZL(model, s.FLAGS(flag::kSubmodels), s.FLAGS(flag::kThermalNodes), node, ireport, "TESTRT",
                 zlabel, ierr))
        out.push_back(node);
      if (ierr != 0 && first_error != nullptr && *first_error == 0) *first_error = ierr;
    }
    return out;
  }

  // Re-reads the whole listing, so the count grows during a test; checks compare against a count
  // taken before the call.
  std::vector<Box> boxes() { return test::boxes_in(listing_.lines()); }
};

std::vector<int> range(int a, int b) {
  std::vector<int> v;
  for (int i = a; i <= b; ++i) v.push_back(i);
  return v;
}

std::vector<int> join(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(SelectionTest, ScopesOfModelNumbers) {
  struct Case {
    int model;
    std::vector<int> nodes;
  };
  // A positive model number selects the submodel with its whole subtree, a negative one only the
  // submodel's own nodes. For 2 that is PANEL 11-15, A 16-18, B 19-22 and PANEL's fluid 28-29, and
  // -2 drops 16-22. Submodel 7 has no children, so 7 and -7 agree.
  for (const Case& c : std::vector<Case>{
           {1, range(1, 29)},
           {2, join(range(11, 22), {28, 29})},
           {-2, join(range(11, 15), {28, 29})},
           {3, range(16, 22)},
           {5, range(23, 26)},
           {-5, range(23, 24)},
           {7, {27}},
           {-7, {27}},
       }) {
    int err = -1;
    // A blank label applies no label test and gives code 0; an empty one selects the same nodes.
    EXPECT_EQ(selected(c.model, " ", &err), c.nodes) << c.model;
    EXPECT_EQ(err, 0);
    EXPECT_EQ(selected(c.model, ""), c.nodes) << c.model;
  }
  EXPECT_EQ(listing_.text(), "");
}

TEST_F(SelectionTest, IllegalModelNumbersSelectNothing) {
  test::MessageRecorder recorder;
  // 0, 8, -8 and 1000000 all lie outside the seven submodels, so every node gives code 1 and
  // nothing is selected.
  for (int model : {0, 8, -8, 1000000}) {
    int err = 0;
    EXPECT_TRUE(selected(model, " ", &err, 1).empty()) << model;
    EXPECT_EQ(err, 1);
  }
  // Reported once for every node tested; the listing shows the first 100
  // boxes of the message and the notice that the others are counted.
  ASSERT_EQ(recorder.messages().size(), 4u * 29u);
  const auto b = boxes();
  ASSERT_EQ(b.size(), 101u);
  EXPECT_EQ(b[100].routine, "SETERX");
  EXPECT_EQ(b[0].severity, "FAILURE");
  EXPECT_EQ(test::flat(b[0].text),
            test::flat("TESTRT: Illegal current model number@Contact central support"));
  EXPECT_EQ(b[0].routine, "NDOFZL");
  EXPECT_EQ(b[0].number, 1);
}

TEST_F(SelectionTest, LabelSearches) {
  struct Case {
    int model;
    std::string zlabel;
    std::vector<int> nodes;
  };
  // The text may stand anywhere in the blank-padded label, and case matters: 'PAN' also hits
  // 'SPAN' (2) and the fluid label 'PANFLUID' (28), and ' PAN' needs a blank before the P. Scope
  // -1 keeps only MAIN's 1-3, and scope 2 keeps only 28 because PANEL's thermal labels are 'NODE'.
  // 'NODE' stops at 27 because fluid node 29 is 'PIPE'.
  for (const Case& c : std::vector<Case>{
           {1, "PAN", {1, 2, 3, 28}},
           {1, "PAN   ", {2, 3}},  // the trailing blanks must be in the label too
           {1, " PAN", {}},
           {1, "PANEL1", {1}},
           {-1, "PAN", {1, 2, 3}},
           {2, "PAN", {28}},
           {1, "pan", {}},
           {1, "NODE", range(4, 27)},
           {1, "PANEL1                   ", {}},  // 25 characters
       })
    EXPECT_EQ(selected(c.model, c.zlabel), c.nodes) << "'" << c.zlabel << "' in " << c.model;
}

TEST_F(SelectionTest, NodeLists) {
  struct Case {
    int model;
    std::string zlabel;
    std::vector<int> nodes;
  };
  // Numbers are user numbers of the scope's own submodel unless a path names another: '#2-3,5' in
  // PANEL gives internal 12, 13 and 15. ';' starts a new group with its own path, so '#A:B:3;10'
  // is user 3 of B (19+2 = 21) and then MAIN's 10. Blanks and tabs around items are dropped, and
  // an alias may start a range ('#COLD-9' is 7-9). An empty list or an unknown number selects
  // nothing and gives no error.
  for (const Case& c : std::vector<Case>{
           {1, "#5,7-9", {5, 7, 8, 9}},  // the main model's own nodes only
           {-2, "#2-3,5", {12, 13, 15}},
           {2, "#1", {11}},  // not node 1 of A or B below PANEL
           {1, "# 5 , 7", {5, 7}},
           {1, "#\t5,\t7  ", {5, 7}},
           {1, "   #5", {5}},
           {1, "#HOT,COLD", {3, 7}},
           {1, "#COLD-9", {7, 8, 9}},
           {1, "#PANEL:EDGE", {15}},
           {1, "#PANEL:51", {28}},      // a fluid node by its user number
           {1, "#panel:1", {11}},       // path names are upper-cased
           {1, "#A:B:3;10", {10, 21}},  // B below some A; then the main model
           {1, "#A:1", {27}},           // the direct child A wins
           {1, "#RAD:A:2", {26}},
           {1, "#CURRENT:3", {3}},
           {-2, "#CURRENT:3", {13}},
           {2, "#A:B:1-2", {19, 20}},
           {1, "#PANEL:1;PANEL:3", {11, 13}},
           {1, "#7-7", {7}},
           {1, "#5;", {5}},
           {1, "#", {}},
           {1, "#99", {}},
       }) {
    int err = -1;
    EXPECT_EQ(selected(c.model, c.zlabel, &err, 1), c.nodes) << "'" << c.zlabel << "' in " << c.model;
    EXPECT_EQ(err, 0) << c.zlabel;
  }
  EXPECT_EQ(listing_.text(), "");
}

TEST_F(SelectionTest, NodeListErrors) {
  struct Case {
    std::string zlabel;
    int ierr;
    std::string text;  // the first box's text
    std::string routine;
    std::vector<int> nodes;  // still selected (an error in one group is seen only by its submodel's nodes)
  };
  // The code depends on the fault: for ranges it is 2 when the second value is smaller, 3 for two
  // dashes and 4 for a missing upper limit. An item that is neither a number nor an alias gives 1.
  // Path faults come from LSMINT: 1 for a syntax error, which includes a name of 25 letters, and 2
  // for a path that leads nowhere. Items ahead of the faulty one still select their nodes, as 5
  // does in '#5,,6' and '#5,7-'.
  for (const Case& c : std::vector<Case>{
           {"#9-7",
            2,
            "TESTRT: Illegal range construct in ZLABEL@Second value less than first",
            "LKFNUM",
            {}},
           {"#7-", 4, "TESTRT: Illegal range construct in ZLABEL@No upper limit on range", "LKFNUM", {}},
           {"#1-3-5",
            3,
            "TESTRT: Illegal range construct in ZLABEL@Consecutive dashes as delimiters",
            "LKFNUM",
            {}},
           {"#5,,6", 1, "TESTRT: Unrecognised sub-model / alias in ZLABEL@", "LKFNUM", {5}},
           {"#WARM", 1, "TESTRT: Unrecognised sub-model / alias in ZLABEL@WARM", "LKFNUM", {}},
           {"#5,7-", 4, "TESTRT: Illegal range construct in ZLABEL@No upper limit on range", "LKFNUM", {5}},
           // Digits past the integer range are no number (they would wrap to 1).
           {"#1-4294967297", 1, "TESTRT: Unrecognised sub-model / alias in ZLABEL@4294967297", "LKFNUM", {}},
           {"#5,2147483648", 1, "TESTRT: Unrecognised sub-model / alias in ZLABEL@2147483648", "LKFNUM", {5}},
           {"#99999999999-5",
            1,
            "TESTRT: Unrecognised sub-model / alias in ZLABEL@99999999999",
            "LKFNUM",
            {}},
           {"#:1", 1, "Mistake in ZENT/ZLABEL, syntax error at \":\"@", "LSMINT", {}},
           {"#ABCDEFGHIJKLMNOPQRSTUVWXY:1",
            1,
            "Mistake in ZENT/ZLABEL, syntax error at \":\"@ABCDEFGHIJKLMNOPQRSTUVWXY",
            "LSMINT",
            {}},
           {"#NONE:X:1", 2, "Mistake in ZENT/ZLABEL, invalid or ambiguous submodel@NONE:X", "LSMINT", {}},
       }) {
    listing_.lines();
    // Only boxes added by this case are looked at, and the first of them is the one checked.
    const std::size_t before = boxes().size();
    int err = 0;
    EXPECT_EQ(selected(1, c.zlabel, &err, 1), c.nodes) << c.zlabel;
    EXPECT_EQ(err, c.ierr) << c.zlabel;
    const auto b = boxes();
    ASSERT_GT(b.size(), before) << c.zlabel;
    EXPECT_EQ(test::flat(b[before].text), test::flat(c.text)) << c.zlabel;
    EXPECT_EQ(b[before].routine, c.routine) << c.zlabel;
    EXPECT_EQ(b[before].severity, "FAILURE");
    // Only LKFNUM boxes are checked to carry the returned code as their number.
    if (c.routine == "LKFNUM") {
      EXPECT_EQ(b[before].number, c.ierr) << c.zlabel;
    }
  }
  // With no report asked for, only the codes.
  const std::size_t before = boxes().size();
  int err = 0;
  selected(1, "#9-7", &err, 0);
  EXPECT_EQ(err, 2);
  EXPECT_EQ(boxes().size(), before);
}

TEST_F(SelectionTest, AmbiguousPathWithoutADirectChild) {
  // Once submodel 7 is renamed, MAIN has no direct child A, and 'A' matches both level-2 submodels
  // 3 and 6. The path is then ambiguous: code 2 and nothing selected.
  store().NAMM(7) = "C";
  int err = 0;
  EXPECT_TRUE(selected(1, "#A:1", &err, 1).empty());
  EXPECT_EQ(err, 2);
  const auto b = boxes();
  ASSERT_FALSE(b.empty());
  EXPECT_EQ(test::flat(b[0].text), test::flat("Mistake in ZENT/ZLABEL, invalid or ambiguous submodel@A"));
  EXPECT_EQ(b[0].number, 2);
  // Below PANEL only one A exists.
  EXPECT_EQ(selected(2, "#A:2"), std::vector<int>{17});
}

TEST_F(SelectionTest, FixedLimitsRefuseLongerInput) {
  // 512 characters without trailing blanks are accepted, 513 refused.
  const std::string ok = "#5" + std::string(510, ',') + "   ";
  const std::string too_long = "#5" + std::string(511, ',');
  EXPECT_EQ(selected(1, ok), std::vector<int>{5});
  int err = 0;
  EXPECT_TRUE(selected(1, too_long, &err, 1).empty());
  // An over-long list is refused as a whole by NDOFZL with code 2, so even node 5 is not selected.
  EXPECT_EQ(err, 2);
  auto b = boxes();
  ASSERT_FALSE(b.empty());
  EXPECT_EQ(test::flat(b[0].text),
            test::flat("TESTRT: ZLABEL too long@ ZLABEL must be less than 512 chars."));
  EXPECT_EQ(b[0].number, 2);
  EXPECT_EQ(b[0].routine, "NDOFZL");
  // Blanks count before they are removed.
  EXPECT_TRUE(selected(1, "#5" + std::string(511, ' ') + "7").empty());

  // An item of 41 characters, digits or not, is no node or alias.
  for (const std::string& item : {std::string(40, '0') + "5", std::string(41, 'Q')}) {
    // 41 characters fail with code 1 whether they are digits or letters, while 40 (39 zeros, then
    // 5) still read as node 5.
    EXPECT_TRUE(selected(1, "#" + item, &err).empty());
    EXPECT_EQ(err, 1);
  }
  EXPECT_EQ(selected(1, "#" + std::string(39, '0') + "5"), std::vector<int>{5});

  // A path of 100 names is refused; 99 are read (and resolve to nothing).
  std::string path;
  for (int i = 0; i < 99; ++i) path += "A:";
  // No A has an A below it, so the 99-name path also ends in code 2.
  EXPECT_TRUE(selected(1, "#" + path + "1", &err).empty());
  EXPECT_EQ(err, 2);
  EXPECT_TRUE(selected(1, "#" + path + "A:1", &err).empty());
  EXPECT_EQ(err, 2);

  // A direct LKFNUM call with a list beyond 512 characters.
  int flag = -1;
  // The list here is 602 characters long; called directly, LKFNUM returns flag 0 and code 5.
  LKFNUM(1, store().MDIR, 18, 7, 5, 0, "X", store().NAMM, "#5" + std::string(600, ','), flag, err);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(err, 5);
}

TEST_F(SelectionTest, PathResolution) {
  const ModelStore& s = store();
  // SNMINC stores up to 99 matches in list and counts them in nfound; only the first min(nfound,
  // 99) entries are compared.
  auto resolve = [&](int model, const std::vector<std::string>& names, int& nfound, int& ierr) {
    std::vector<Name24> n(names.begin(), names.end());
    std::vector<int> list(99, 0);
    SNMINC(s.MDIR, 18, 7, s.NAMM, n, static_cast<int>(n.size()), model, nfound, list, ierr);
    return std::vector<int>(list.begin(), list.begin() + std::min(nfound, 99));
  };
  struct Case {
    int model;
    std::vector<std::string> names;
    std::vector<int> found;
    int ierr;
  };
  // CURRENT names the starting submodel itself. A single name is searched for below the start:
  // MAIN's direct child A (7) is found rather than the deeper ones, and 'b' is upper-cased and
  // found at level 3 as 4. A path that matches nothing gives code 0 and an empty list. A start
  // outside 1-7 gives 1, and no names give 2.
  for (const Case& c : std::vector<Case>{
           {1, {"CURRENT"}, {1}, 0},
           {4, {"CURRENT"}, {4}, 0},
           {1, {"A"}, {7}, 0},
           {1, {"A", "B"}, {4}, 0},
           {1, {"b"}, {4}, 0},
           {2, {"A"}, {3}, 0},
           {5, {"A"}, {6}, 0},
           {1, {"B", "X"}, {}, 0},
           {4, {"A"}, {}, 0},
           {0, {"A"}, {}, 1},
           {8, {"A"}, {}, 1},
           {1, {}, {}, 2},
       }) {
    int nfound = -1, ierr = -1;
    EXPECT_EQ(resolve(c.model, c.names, nfound, ierr), c.found) << c.model;
    EXPECT_EQ(ierr, c.ierr) << c.model;
  }
  int result = -1, ierr = -1;
  std::vector<Name24> names{"A", "B"};
  // SNMLVX follows a count of names from a start submodel: A, then B, from PANEL (2) reaches 4.
  SNMLVX(s.MDIR, 18, 7, s.NAMM, names, 2, 2, result, ierr);
  EXPECT_EQ(result, 4);
  SNMLVX(s.MDIR, 18, 7, s.NAMM, names, 1, 7, result, ierr);  // the last submodel has no children
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ierr, 0);
  // With 0 in place of 18 the code is -1, and a count of 0 gives 2.
  SNMLVX(s.MDIR, 0, 7, s.NAMM, names, 1, 1, result, ierr);
  EXPECT_EQ(ierr, -1);
  SNMLVX(s.MDIR, 18, 7, s.NAMM, names, 0, 1, result, ierr);
  EXPECT_EQ(ierr, 2);

  struct Lvl {
    int level, start, count;
    std::string name;
    int result, ierr;
  };
  // SNMLVL looks for a name at one level among count submodels from start on. From 2, six entries
  // cover 2-7 and find the level-1 A at 7, while five cover only 2-6 and find none. A start
  // outside 1-7 or a negative count gives code 1, and a negative level gives 2.
  for (const Lvl& c : std::vector<Lvl>{{2, 2, 6, "A", 3, 0},
                                       {1, 2, 6, "A", 7, 0},
                                       {1, 2, 5, "A", 0, 0},
                                       {1, 2, 100, "A", 7, 0},  // never beyond the directory
                                       {1, 0, 1, "A", 0, 1},
                                       {1, 8, 1, "A", 0, 1},
                                       {1, 2, -1, "A", 0, 1},
                                       {-1, 2, 1, "A", 0, 2}}) {
    SNMLVL(s.MDIR, 18, 7, s.NAMM, c.level, c.start, c.name, c.count, result, ierr);
    EXPECT_EQ(result, c.result) << c.level << " " << c.start << " " << c.count;
    EXPECT_EQ(ierr, c.ierr) << c.level << " " << c.start << " " << c.count;
  }
}

TEST_F(SelectionTest, PathReaderMovesPastTheLastColon) {
  const ModelStore& s = store();
  // Positions are 1-based, so ipos 3 is the P of PANEL. Reading stops after the colon that closes
  // 'A:', which leaves ipos at 11 on the '1' and mod at 3, the A below PANEL.
  const std::string str = "T:PANEL:A:15";
  int ipos = 3, mod = 1, ierr = -1;
  LSMINT(s.MDIR, 18, 7, 1, 1, s.NAMM, str, static_cast<int>(str.size()), ipos, mod, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(mod, 3);
  EXPECT_EQ(ipos, 11);
  // No path: unchanged; a "(" stops the reading.
  ipos = 3;
  mod = 5;
  // 'T:15' has no name before a colon, so mod and ipos keep their values.
  LSMINT(s.MDIR, 18, 7, 1, 1, s.NAMM, "T:15", 4, ipos, mod, ierr);
  EXPECT_EQ(mod, 5);
  EXPECT_EQ(ipos, 3);
  const std::string gl = "GL(PANEL:1,2)";
  ipos = 3;
  LSMINT(s.MDIR, 18, 7, 1, 1, s.NAMM, gl, static_cast<int>(gl.size()), ipos, mod, ierr);
  EXPECT_EQ(ipos, 3);
  EXPECT_EQ(mod, 5);
}

TEST_F(SelectionTest, Aliases) {
  struct Case {
    int model;
    std::string alias;
    int node, ierr;
  };
  // The fixture's alias offsets give MAIN entries 1-2 (COLD, HOT), PANEL entry 3 (EDGE) and the
  // other submodels none, so EDGE is found only in PANEL. Matching is case-sensitive. An unknown
  // alias gives node 0 with code 0, and a model outside 1-7 gives code 2.
  for (const Case& c : std::vector<Case>{{1, "HOT", 3, 0},
                                         {1, "COLD", 7, 0},
                                         {1, "hot", 0, 0},
                                         {1, "EDGE", 0, 0},
                                         {2, "EDGE", 5, 0},
                                         {3, "EDGE", 0, 0},
                                         {0, "HOT", 0, 2},
                                         {8, "HOT", 0, 2}}) {
    int node = -1, ierr = -1;
    LGTALI(c.model, c.alias, node, ierr);
    EXPECT_EQ(node, c.node) << c.model << " " << c.alias;
    EXPECT_EQ(ierr, c.ierr) << c.model << " " << c.alias;
  }
}

TEST_F(SelectionTest, NodeListsOfTheBuilder) {
  std::vector<int> list(40, 0);
  int ierr = -1, n = -1;
  // In PANEL, '#1-2;A:1;51' gives 11 and 12, then user 1 of the A below PANEL (16), then PANEL's
  // fluid user 51 (28).
  LSCHND(2, 40, "BOTH", 0, "TESTRT", 2, "#1-2;A:1;51", ierr, list, n);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(std::vector<int>(list.begin(), list.begin() + n), (std::vector<int>{11, 12, 16, 28}));

  store().STATUS(12) = 'X';
  // Node 12's letter is now 'X': with the fourth argument 0 it is left out of the THERMAL list,
  // and with 1 it is kept. FLUID gives only PANEL's 28 and 29.
  LSCHND(-2, 40, "THERMAL", 0, "TESTRT", -2, " ", ierr, list, n);
  EXPECT_EQ(std::vector<int>(list.begin(), list.begin() + n), (std::vector<int>{11, 13, 14, 15}));
  LSCHND(-2, 40, "THERMAL", 1, "TESTRT", -2, " ", ierr, list, n);
  EXPECT_EQ(std::vector<int>(list.begin(), list.begin() + n), (std::vector<int>{11, 12, 13, 14, 15}));
  LSCHND(-2, 40, "FLUID", 0, "TESTRT", -2, " ", ierr, list, n);
  EXPECT_EQ(std::vector<int>(list.begin(), list.begin() + n), (std::vector<int>{28, 29}));
  EXPECT_EQ(listing_.text(), "");

  // A full list: the first MAXN nodes and a box.
  LSCHND(1, 3, "BOTH", 0, "TESTRT", 1, " ", ierr, list, n);
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(std::vector<int>(list.begin(), list.begin() + n), (std::vector<int>{1, 2, 3}));
  auto b = boxes();
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(
      test::flat(b[0].text),
      test::flat("TESTRT: Not enough room to store node list@Increase array size or DYSTOR as appropriate"));
  EXPECT_EQ(b[0].routine, "LSCHND");

  // An error of the test stops the walk at the first node.
  LSCHND(1, 40, "BOTH", 0, "TESTRT", 1, "#9-7", ierr, list, n);
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(n, 0);
  // The faulty range adds one box of its own.
  EXPECT_EQ(boxes().size(), 2u);

  // An illegal scope is reported once and walks nothing.
  for (int scope : {0, 8, -8}) {
    // Each illegal scope adds one box, five in all by the end; the last one is checked.
    LSCHND(scope, 40, "BOTH", 0, "TESTRT", scope, " ", ierr, list, n);
    EXPECT_EQ(ierr, 1);
    EXPECT_EQ(n, 0);
  }
  b = boxes();
  ASSERT_EQ(b.size(), 5u);
  EXPECT_EQ(test::flat(b[4].text),
            test::flat("TESTRT: Illegal current model number@Contact central support"));
}

}  // namespace
}  // namespace tnet
