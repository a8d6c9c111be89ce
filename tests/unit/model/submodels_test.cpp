#include "model/submodels.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "support/harness.hpp"
#include "support/tree_fixture.hpp"

namespace tnet {
namespace {

// MAIN (level 0), A (1), A1 (2), B (1). Internal thermal nodes: MAIN 1-10,
// A 11-15, A1 16-18, B 19-20; fluid nodes: A 21-22, B 23.
class SubmodelTree : public test::RuntimeTest {
 protected:
  SubmodelTree() {
    test::build_tree({
        {"MAIN", 0, 10, 0, {4, 2, 1, 0, 0}, 1, 1},
        {"A", 1, 5, 2, {3, 0, 0, 1, 2}, 101, 151},
        {"A1", 2, 3, 0, {0, 1, 0, 0, 0}, 301, 1},
        {"B", 1, 2, 1, {1, 0, 2, 0, 1}, 401, 451},
    });
    test::start_listing();
  }

  static std::vector<std::string> path_of(int model, int& nlev, int& ierr) {
    std::vector<Name24> names;
    SCCNAM(store().MDIR, 18, store().FLAGS(flag::kSubmodels), store().NAMM, model, names, nlev, ierr);
    std::vector<std::string> out;
    for (int k = 0; k < nlev && ierr == 0; ++k) out.emplace_back(names[static_cast<std::size_t>(k)].trim());
    return out;
  }

  int listing_count(const std::string& needle) {
    const auto lines = listing_.lines();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.find(needle) != std::string::npos;
    }));
  }
};

TEST_F(SubmodelTree, PathNamesFromTheMainModelDown) {
  struct Case {
    int model;
    std::vector<std::string> names;
  };
  for (const Case& c :
       std::vector<Case>{{1, {"MAIN"}}, {2, {"MAIN", "A"}}, {3, {"MAIN", "A", "A1"}}, {4, {"MAIN", "B"}}}) {
    int nlev = -1, ierr = -1;
    EXPECT_EQ(path_of(c.model, nlev, ierr), c.names) << "model " << c.model;
    EXPECT_EQ(nlev, static_cast<int>(c.names.size()));
    EXPECT_EQ(ierr, 0);
  }
  EXPECT_EQ(listing_.text(), "");
}

TEST_F(SubmodelTree, PathOfAModelOutOfRangeIsAFailure) {
  for (int model : {0, -1, 5}) {
    int nlev = -1, ierr = -1;
    path_of(model, nlev, ierr);
    EXPECT_EQ(ierr, 2) << model;
    EXPECT_EQ(nlev, 0);
  }
  EXPECT_EQ(listing_count("Invalid model number"), 3);
}

TEST_F(SubmodelTree, BrokenDirectoryIsReported) {
  struct Case {
    int model, entry, level;  // MDIR(mdir::kLevel, entry) = level, then the path of model
  };
  for (const Case& c : std::vector<Case>{
           {3, 3, 3},  // A1 deeper than the submodels before it allow
           {3, 2, 0},  // A1 at level 2 with no level-1 submodel above it
           {4, 3, 0},  // a second main model met on B's way up
       }) {
    test::reset_all();
    test::build_tree({{"MAIN", 0}, {"A", 1}, {"A1", 2}, {"B", 1}});
    store().MDIR(mdir::kLevel, c.entry) = c.level;
    int nlev = 0, ierr = 0;
    path_of(c.model, nlev, ierr);
    EXPECT_EQ(ierr, 3) << "model " << c.model << " entry " << c.entry;
  }
  EXPECT_EQ(listing_count("Error in Master model directory"), 3);
}

TEST_F(SubmodelTree, ParentModelNumbers) {
  const int expected[] = {0, 1, 2, 1};  // MAIN, A, A1, B
  for (int m = 1; m <= 4; ++m) {
    int parent = -1;
    GetParentModelNumber(m, parent);
    EXPECT_EQ(parent, expected[m - 1]) << "model " << m;
  }
}

TEST_F(SubmodelTree, LsubmdOptions) {
  struct Case {
    std::string option;
    int model;
    std::size_t size;  // of the path text
    std::string text;  // the path text, trailing blanks not shown
    int len, ierr;
  };
  // Every name goes in with a ":" after it; the length leaves out the last.
  const std::vector<Case> cases = {
      {"ALL", 3, 256, "MAIN:A:A1:", 9, 0},
      {"ALL   ", 3, 256, "MAIN:A:A1:", 9, 0},
      {"", 3, 256, "MAIN:A:A1:", 9, 0},
      {"    ", 3, 256, "MAIN:A:A1:", 9, 0},
      {"SUBMODEL", 3, 256, "A1:", 2, 0},
      {"ROOT", 3, 256, "MAIN:A:", 6, 0},
      {"ROOT", 1, 256, "MAIN:", 4, 0},
      {"SUBMODEL", 1, 256, "MAIN:", 4, 0},
      {"ALL", 4, 256, "MAIN:B:", 6, 0},
      {"all", 3, 256, "", 1, 1},
      {"ROOTS", 3, 256, "", 1, 1},
      // Too short: what fits, the length of the text, error 3. The test for
      // room keeps a column for the ":" after the last name too.
      {"ALL", 3, 7, "MAIN:A:", 7, 3},
      {"ALL", 3, 8, "MAIN:A:A", 8, 3},
      {"ALL", 3, 9, "MAIN:A:A1", 9, 3},
      {"ALL", 3, 10, "MAIN:A:A1:", 9, 0},
      {"ALL", 3, 3, "MAI", 3, 3},
  };
  for (const Case& c : cases) {
    std::string path(c.size, '#');
    int len = -7, ierr = -7;
    LSUBMD(c.option, c.model, len, path, ierr);
    SCOPED_TRACE("option '" + c.option + "' model " + std::to_string(c.model) + " size " +
                 std::to_string(c.size));
    EXPECT_EQ(path, text::padded(c.text, c.size));
    EXPECT_EQ(len, c.len);
    EXPECT_EQ(ierr, c.ierr);
  }
}

TEST_F(SubmodelTree, LsubmdOfABadModelIsError2) {
  std::string path(256, '#');
  int len = 0, ierr = 0;
  LSUBMD("ALL", 0, len, path, ierr);
  EXPECT_EQ(ierr, 2);
  EXPECT_EQ(len, 1);
  EXPECT_TRUE(text::is_blank(path));
}

TEST_F(SubmodelTree, SubmodUsesTheCurrentModel) {
  cc::MODEL() = 3;
  EXPECT_EQ(SUBMOD("ALL").trim(), "MAIN:A:A1");
  EXPECT_EQ(SUBMOD("SUBMODEL").trim(), "A1");
  EXPECT_EQ(SUBMOD("ROOT").trim(), "MAIN:A");
  EXPECT_EQ(SUBMOD("Submodel").trim(), "SUBMOD: Invalid argument");
  EXPECT_EQ(listing_.text(), "");

  cc::MODEL() = 0;
  EXPECT_EQ(SUBMOD("SUBMODEL").trim(), "SUBMOD: Unexpected error");
  EXPECT_EQ(listing_count("Invalid model number"), 1);
}

TEST_F(SubmodelTree, SubmdnNamesTheNodesSubmodel) {
  EXPECT_EQ(SUBMDN(17, "SUBMODEL").trim(), "A1");
  EXPECT_EQ(SUBMDN(17, "ALL").trim(), "MAIN:A:A1");
  EXPECT_EQ(SUBMDN(5, "ALL").trim(), "MAIN");
  EXPECT_EQ(SUBMDN(23, "ALL").trim(), "MAIN:B");  // a fluid node
  EXPECT_EQ(SUBMDN(0, "ALL").trim(), "SUBMDN: Invalid node number");
  EXPECT_EQ(SUBMDN(24, "ALL").trim(), "SUBMDN: Invalid node number");
  EXPECT_EQ(SUBMDN(17, "PATH").trim(), "SUBMDN: Invalid argument");
  EXPECT_EQ(listing_.text(), "");
}

TEST_F(SubmodelTree, NdssmdFindsTheOwnerOfANode) {
  const std::vector<std::pair<int, int>> cases = {
      {1, 1},  {10, 1},         {11, 2}, {15, 2}, {16, 3}, {18, 3},
      {19, 4}, {20, 4},         {21, 2}, {22, 2}, {23, 4},  // fluid nodes
      {0, 1},  {-5, 1},                                     // not tested against the counts
      {24, 4}, {2147483647, 4},                             // beyond the last count: the last submodel
  };
  for (auto [node, model] : cases) EXPECT_EQ(NDSSMD(node), model) << "node " << node;
}

TEST_F(SubmodelTree, CdssmdSearchesTheRowOfEachKind) {
  struct Case {
    int cond, kind, model;
  };
  for (const Case& c : std::vector<Case>{{4, 1, 1},
                                         {5, 1, 2},
                                         {8, 1, 4},  // GL
                                         {2, 2, 1},
                                         {3, 2, 3},  // GR
                                         {1, 3, 1},
                                         {2, 3, 4},  // GF
                                         {1, 4, 2},  // GV
                                         {1, 5, 2},
                                         {3, 5, 4},  // mass flow links
                                         {0, 1, 1},
                                         {99, 2, 4}})
    EXPECT_EQ(CDSSMD(c.cond, c.kind), c.model) << c.cond << " kind " << c.kind;
}

TEST_F(SubmodelTree, CdssmdOfAnUnknownKindEndsTheRun) {
  test::expect_fatal([] { (void)CDSSMD(3, 6); });
  EXPECT_EQ(listing_count("Invalid conductor type for KORVEL"), 1);  // the box may wrap the rest
}

TEST_F(SubmodelTree, NodnumGivesUserNumbers) {
  EXPECT_EQ(NODNUM(1), 1);
  EXPECT_EQ(NODNUM(12), 102);
  EXPECT_EQ(NODNUM(18), 303);
  EXPECT_EQ(NODNUM(22), 152);
  EXPECT_EQ(NODNUM(23), 451);
  EXPECT_EQ(listing_.text(), "");
  EXPECT_EQ(NODNUM(0), 0);
  EXPECT_EQ(NODNUM(24), 0);
  EXPECT_EQ(listing_count("Invalid node number - out of range"), 2);
}

TEST_F(SubmodelTree, LndrefGivesNumberAndPath) {
  std::string path(20, '#');
  int len = 0, number = 0, ierr = -1;
  LNDREF(17, len, number, path, ierr);
  EXPECT_EQ(number, 302);
  EXPECT_EQ(len, 9);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(path, text::padded("MAIN:A:A1:", 20));  // the path text as LSUBMD leaves it

  std::string narrow(4, '#');
  LNDREF(21, len, number, narrow, ierr);  // cut to the caller's text
  EXPECT_EQ(number, 151);
  EXPECT_EQ(len, 6);
  EXPECT_EQ(narrow, "MAIN");
}

TEST_F(SubmodelTree, LndrefOfANodeOutOfRangeEndsTheRun) {
  std::string path(20, ' ');
  int len = 0, number = 0, ierr = 0;
  EXPECT_THROW(LNDREF(24, len, number, path, ierr), test::RunEnded);
  EXPECT_EQ(ierr, 10);
  EXPECT_EQ(listing_count("LNDREF: Fatal internal routine error"), 1);
}

std::vector<Name24> names_of(std::initializer_list<const char*> names) {
  std::vector<Name24> out;
  for (const char* n : names) out.emplace_back(n);
  return out;
}

TEST_F(SubmodelTree, LspcnmPrintsThePathOverTheLineJustWritten) {
  store().PRTINF(2) = 20;
  const auto names = names_of({"MAIN", "SUB1"});
  LSPCNM(names, 2, 45, 80);
  const std::string expected = "+" + std::string(44, ' ') + "MAIN:SUB1" + std::string(27, ' ');
  ASSERT_EQ(expected.size(), 81u);
  EXPECT_EQ(listing_.lines(), std::vector<std::string>{expected});
  EXPECT_EQ(store().PRTINF(2), 21);
}

TEST_F(SubmodelTree, LspcnmWrapsOntoFreshLines) {
  store().PRTINF(2) = 20;
  const auto names = names_of({"MAIN", "SUBSYSTEM_ALPHA_LONGNAME", "SUBSYSTEM_BETA_LONG_NAME", "LEAF"});
  LSPCNM(names, 4, 45, 80);
  const std::vector<std::string> expected = {
      "+" + std::string(44, ' ') + "MAIN:SUBSYSTEM_ALPHA_LONGNAME:" + std::string(6, ' '),
      "",
      "+" + text::padded("SUBSYSTEM_BETA_LONG_NAME:LEAF", 80),
  };
  EXPECT_EQ(listing_.lines(), expected);
  EXPECT_EQ(store().PRTINF(2), 22);
}

TEST_F(SubmodelTree, LspcnmCountsAColumnForAColonAfterTheLastName) {
  // The name ends in column 79 of 80 and fits; its count keeps room for a
  // ":" that is never written and asks for a second line.
  store().PRTINF(2) = 20;
  const auto names = names_of({"ABCDEFGHIJKLMNOPQRSTUVWX"});
  LSPCNM(names, 1, 56, 80);
  EXPECT_EQ(listing_.lines(),
            std::vector<std::string>{"+" + std::string(55, ' ') + "ABCDEFGHIJKLMNOPQRSTUVWX" + " "});
  EXPECT_EQ(store().PRTINF(2), 22);
}

TEST_F(SubmodelTree, LspcnmStartsAPageWhenItsLinesDoNotFit) {
  const auto names = names_of({"MAIN", "SUB1"});
  store().PRTINF(2) = 59;  // one line left: enough
  LSPCNM(names, 2, 45, 80);
  EXPECT_EQ(listing_.lines().size(), 1u);
  EXPECT_EQ(store().PRTINF(2), 60);

  LSPCNM(names, 2, 45, 80);  // none left
  const auto lines = listing_.lines();
  ASSERT_EQ(lines.size(), 1u + 7u + 1u);
  EXPECT_EQ(lines[1], "1");
  EXPECT_EQ(lines.back()[0], '+');
  EXPECT_EQ(store().PRTINF(2), 8);
}

// The loops count the pass that only finds their end: 999,999 submodels or
// names searched to the end take the 1,000,000th pass and end the run.
TEST_F(SubmodelTree, GuardsCountThePassThatFindsTheEnd) {
  store().FLAGS(flag::kThermalNodes) = 1;
  store().MDIR.allocate(3, 1'000'000, 0);  // thermal node 1 in none of the counts
  store().FLAGS(flag::kSubmodels) = 999'998;
  EXPECT_EQ(NDSSMD(1), 999'998);  // beyond the last count: the last submodel
  store().FLAGS(flag::kSubmodels) = 999'999;
  expect_error([] { (void)NDSSMD(1); }, "NDSSMD");

  const std::vector<Name24> names(999'999, Name24("X"));
  expect_error([&] { LSPCNM(names, 999'999, 1, 132); }, "LSPCNM");
}

}  // namespace
}  // namespace tnet
