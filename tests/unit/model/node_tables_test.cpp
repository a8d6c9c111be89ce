// The ZENTS parser, the column layout, the sorts and the group functions on
// the selection model (27 thermal nodes, fluid nodes 28-29 of PANEL). The
// listings of whole tables and summaries are checked by the TABLES program.
#include "model/node_tables.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "diagnostics/undefined.hpp"
#include "model/groups.hpp"
#include "selection_fixture.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "support/boxes.hpp"
#include "support/user_entities.hpp"

namespace tnet {
namespace {

class NodeTablesTest : public test::RuntimeTest {
 protected:
  NodeTablesTest() {
    test::set_user_entities({.real = {"TMAX", "FOURTEEN_CHARS"}, .integer = {"ICNT"}});
    test::build_selection_model();
    test::start_listing();
    cc::TFORM() = "*";
    cc::TFORMF() = "*";
    cc::THEAD() = "";
  }
  // Room for the node lists and sort keys of PRNDTB and PRTGRP.
  static void give_work_space() {
    ModelStore& s = store();
    s.FLAGS(flag::kDystor) = 200;
    s.WORK.allocate(200);
    s.WORKI.allocate(200);
    s.FLAGS(flag::kWorkTop) = 1;
    s.FLAGS(flag::kWorkiTop) = 1;
  }
  // The records that follow the first record equal to `heading`.
  std::vector<std::string> after(const std::string& heading, std::size_t count) {
    const auto lines = listing_.lines();
    auto at = std::find(lines.begin(), lines.end(), heading);
    if (at == lines.end()) {
      ADD_FAILURE() << "no heading |" << heading << "|";
      return {};
    }
    ++at;
    const auto rest = static_cast<std::size_t>(lines.end() - at);
    return {at, at + static_cast<std::ptrdiff_t>(std::min(count, rest))};
  }
  std::vector<test::Box> boxes() { return test::boxes_in(listing_.lines()); }
  // The boxes printed since the last call.
  std::vector<test::Box> new_boxes() {
    auto all = boxes();
    std::vector<test::Box> fresh(all.begin() + static_cast<std::ptrdiff_t>(std::min(seen_, all.size())),
                                 all.end());
    seen_ = all.size();
    return fresh;
  }
  std::size_t seen_ = 0;

  struct Parsed {
    std::vector<int> ents;
    int icond, inode, iseq, ierr;
  };
  static Parsed parse(std::string_view zents, int maxn = kMaxTableColumns) {
    std::array<int, kMaxTableColumns> ents{};
    std::array<int, kEntityMarks> seen{};
    Parsed p{};
    int nent = 0;
    LSDNTT(maxn, kEntityMarks, 48, "PRNDTB", zents, static_cast<int>(zents.size()), ents, p.icond, seen,
           p.inode, nent, p.iseq, p.ierr);
    p.ents.assign(ents.begin(), ents.begin() + nent);
    return p;
  }
};

TEST_F(NodeTablesTest, ParsesColumnsSortKeysAndRefusals) {
  struct Case {
    std::string zents;
    std::vector<int> ents;
    int iseq;
    int ierr;
    std::vector<int> messages;  // numbers of the boxes, in order
  };
  const std::vector<Case> cases = {
      {"L,T,T-DEC", {1, 2}, -2, 0, {}},
      {"T-DEC", {}, -2, 0, {}},
      {"T,T-INC,C-DEC", {2}, -3, 0, {}},
      {"T,T", {2}, 0, 1, {1}},
      {"T,,C", {2, 3}, 0, 0, {5}},
      {"T,C,", {2, 3}, 0, 0, {}},
      {"", {}, 0, 5, {5}},
      {"T,GL", {2}, 0, 1, {1}},
      {"T,FT-INC", {2}, 0, 3, {3}},
      {"T,L-DEC", {2}, 0, 3, {3}},
      {"T,NOPE", {2}, 0, 4, {4}},
      {"T-INCXYZ,TMAX,ICNT-DEC", {101}, -201, 0, {}},
      // A conductor key before any column is refused; "G" passes.
      {"GL-INC,T", {2}, 0, 0, {3}},
      {"G-INC,T", {2}, 48, 0, {}},
      {"G,GL", {42, 43, 44, 45, 46, 47}, 0, 1, {1}},
      {"GR,G", {43, 42, 44, 45, 46, 47}, 0, 3, {}},
  };
  for (const Case& c : cases) {
    const Parsed p = parse(c.zents);
    EXPECT_EQ(p.ents, c.ents) << c.zents;
    EXPECT_EQ(p.iseq, c.iseq) << c.zents;
    EXPECT_EQ(p.ierr, c.ierr) << c.zents;
    std::vector<int> numbers;
    for (const auto& b : new_boxes()) numbers.push_back(b.number);
    EXPECT_EQ(numbers, c.messages) << c.zents;
  }
}

TEST_F(NodeTablesTest, RefusesColumnsBeyondTheList) {
  const Parsed p = parse("T,C,QA", 2);
  EXPECT_EQ(p.ents, (std::vector<int>{2, 3}));
  EXPECT_EQ(p.ierr, 6);
  const auto b = boxes();
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].routine, "LSNTID");
}

TEST_F(NodeTablesTest, LaysOutColumnsInPanels) {
  TableLayout L;
  const std::vector<int> ents = {1, 2, 3, 24};
  LSTBFM(ents, 4, 132, 0, L);
  EXPECT_EQ(L.FMTF1.trim(), "(1X,A,1X,I10,4X,A,4X,F10.2,4X,10X  ,4X,A)");
  EXPECT_EQ(L.FMTT1.trim(), "(1X,A,1X,I10,4X,A,4X,F10.2,4X,F10.2,28X )");
  EXPECT_EQ(std::string(L.HEAD1.trim()), "          NODE   LABEL" + std::string(22, ' ') + "        T  " +
                                             std::string(3, ' ') + "        C  " + std::string(3, ' ') +
                                             " FLUID TYPE");
  EXPECT_EQ(L.NCOL1, 4);
  EXPECT_EQ(L.ISPLIT, 0);

  LSTBFM(ents, 4, 80, 0, L);
  EXPECT_EQ(L.NCOL1, 3);
  EXPECT_EQ(L.NCOL2, 1);
  EXPECT_EQ(L.ISPLIT, 1);
  EXPECT_EQ(L.FMTF2.trim(), "(1X,A,1X,I10,4X,A)");
  EXPECT_EQ(L.FMTT2.trim(), "(1X,A,1X,I10,28X )");

  // Four 14-wide columns fit at 80, a fifth starts the second panel; a
  // 28-wide column that fits in neither is left out, a narrow one after it
  // is still placed; a 14-character user name makes an 18-wide column.
  const std::vector<int> more = {2, 3, 4, 5, 1, 24, 1, 29, 102};
  LSTBFM(more, 9, 80, 0, L);
  EXPECT_EQ(L.NCOL1, 4);
  EXPECT_EQ(L.NCOL2, 3);
  EXPECT_EQ(L.FMTT2.trim(), "(1X,A,1X,I10,4X,A,28X , 8X )");
  LSTBFM(std::vector<int>{102}, 1, 80, 0, L);
  EXPECT_EQ(L.FMTT1.trim(), "(1X,A,1X,I10,4X,F10.2,4X)");
  EXPECT_EQ(L.HEAD1.view().substr(16, 15), " FOURTEEN_CHARS");
}

TEST_F(NodeTablesTest, SecondPanelRowsHoldTheColumnsPlacedInIt) {
  give_work_space();
  ModelStore& s = store();
  s.FTYPE(1) = "WATER";
  s.FTYPE(2) = "AIR";
  s.FLRG(1) = "BUBL";
  s.FLRG(2) = "SLUG";
  // WIDTH 80: T, C, QA and QE fill the first panel; the second takes L and
  // FT, leaves out FOURTEEN_CHARS (18 wide, P = 72) and still places FRG.
  PRNDTB(" ", "T,C,QA,QE,L,FT,FOURTEEN_CHARS,FRG", -2);
  const std::string heading =
      "          NODE   LABEL" + std::string(22, ' ') + " FLUID TYPE" + std::string(17, ' ') + " FRG    ";
  ASSERT_EQ(heading.size(), 80u);
  const std::string label = "NODE" + std::string(20, ' ');
  const std::vector<std::string> want = {
      "",
      "            1    " + label,
      "            2    " + label,
      "            3    " + label,
      "            4    " + label,
      "            5    " + label,
      "",
      "           51    PANFLUID" + std::string(16, ' ') + "    WATER" + std::string(19, ' ') + "    BUBL",
      "           52    PIPE" + std::string(20, ' ') + "    AIR" + std::string(21, ' ') + "    SLUG",
  };
  EXPECT_EQ(after(heading, want.size()), want);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(NodeTablesTest, ModelRowFormatsReplaceTheBuiltOnes) {
  TableLayout L;
  const std::vector<int> ents = {2, 3, 4, 5, 6, 7};
  cc::TFORM() = "(I5,3F12.3)";
  cc::THEAD() = "HEAD";
  LSTBFM(ents, 6, 80, 0, L);
  EXPECT_EQ(L.FMTT1.trim(), "(1X,A,1X,I5,3F12.3)");
  EXPECT_EQ(L.HEAD1.trim(), "  HEAD");
  // Thermal rows take all columns in one panel; fluid rows keep the built
  // panels.
  EXPECT_EQ(L.panel_columns[TableLayout::kThermal][0].count, 6);
  EXPECT_FALSE(L.rows[TableLayout::kThermal][1].has_value());
  EXPECT_EQ(L.panel_columns[TableLayout::kFluid][0].count, 4);
  EXPECT_TRUE(L.rows[TableLayout::kFluid][1].has_value());
  EXPECT_TRUE(boxes().empty());

  // A parse status above 2 ignores the model formats; one that cannot be
  // read is reported and the built layout stays.
  LSTBFM(ents, 6, 80, 3, L);
  EXPECT_EQ(L.FMTT1.trim(), "(1X,A,1X,I10,4X,F10.2,4X,F10.2,4X,F10.2,4X,F10.2)");
  // A format without any value descriptor (nothing for the node number and
  // the values; a blank TFORM among them) cannot be read either.
  for (const char* unreadable : {"(I5,3Q12.3)", "(5X)", "(A24)", ""}) {
    cc::TFORM() = unreadable;
    LSTBFM(ents, 6, 80, 0, L);
    EXPECT_EQ(L.FMTT1.trim(), "(1X,A,1X,I10,4X,F10.2,4X,F10.2,4X,F10.2,4X,F10.2)") << unreadable;
    EXPECT_EQ(L.panel_columns[TableLayout::kThermal][0].count, 4) << unreadable;
    const auto b = new_boxes();
    ASSERT_EQ(b.size(), 1u) << unreadable;
    EXPECT_EQ(b[0].severity, "FAILURE");
    EXPECT_EQ(b[0].routine, "LSTBFM");
  }
}

TEST_F(NodeTablesTest, CellsThatOutrunAModelFormatGoOnInNewLines) {
  give_work_space();
  ModelStore& s = store();
  for (int n = 1; n <= 27; ++n) {
    s.TEMP(n) = n;
    s.CAP(n) = 0.5 * n;
    s.QINT(n) = -n;
  }
  cc::TFORM() = "(I5,(2F8.2))";
  cc::THEAD() = "NODE";
  PRNDTB("#1-2", "T,C,QA,QE,QI", -1);
  const std::vector<std::string> want = {
      "",
      "       1    1.00    0.50",
      "    0.00    0.00",
      "   -1.00",
      "       2    2.00    1.00",
      "    0.00    0.00",
      "   -2.00",
      "",
  };
  EXPECT_EQ(after("  NODE" + std::string(74, ' '), want.size()), want);
  EXPECT_TRUE(boxes().empty());
}

// A model row format whose rows would run thousands of moves, group passes
// or "/" without reaching a value, or write more than a thousand records,
// is refused where it is read (LSTBFM's FAILURE, the built layout kept); one
// at the bound writes its rows as given.
TEST_F(NodeTablesTest, RowFormatsPastTheWriterBoundsAreRefused) {
  give_work_space();
  ModelStore& s = store();
  for (int n = 1; n <= 27; ++n) s.TEMP(n) = n;
  s.FTEMP(1) = 51.0;
  cc::THEAD() = "HEAD";
  struct Case {
    std::string name;  // the control constant set
    std::string format;
    std::string zlabel;
    int number;  // LSTBFM's FAILURE, or 0 when the format is used
    std::vector<std::string> records;
  };
  // The records after the heading and its blank record; an empty record
  // ends the thermal rows (the fluid rows' blank).
  const std::vector<std::string> built = {"            1          1.00", "            2          2.00", ""};
  std::vector<std::string> slashes = {"       1      1.00"};
  slashes.resize(1000 + 1);  // 999 "/" records and the fluid rows' blank
  const std::vector<Case> cases = {
      {"TFORM", "(I5,F10.2,9999(9999(9999(1X))))", "#1-2", 1, built},
      {"TFORM", "(I5,F10.2,99(99(99(/))))", "#1-2", 1, built},
      {"TFORM", "(I5,9999(9999(T20)),F10.2)", "#1-2", 1, built},
      {"TFORM", "(I5,4999(9999X),F10.2)", "#1-2", 1, built},  // a move counts its columns
      {"TFORMF", "(I5,F10.2,9999(9999(9999(1X))))", "#PANEL:51", 2, {"", "           51         51.00"}},
      {"TFORM", "(I5,3F12.3)", "#1-2", 0, {"       1       1.000", "       2       2.000", ""}},
      // At the bounds: the first pass of a group, 4999 more and 5000 tabs
      // make 10,000 steps; the first record and 999 "/" make 1,000 records.
      {"TFORM",
       "(I5,5000(T20),F10.2)",
       "#1-2",
       0,
       {"       1                 1.00", "       2                 2.00", ""}},
      {"TFORM", "(I5,5001(T20),F10.2)", "#1-2", 1, built},
      {"TFORM", "(I5,F10.2,999/)", "#1", 0, slashes},
      {"TFORM", "(I5,F10.2,1000/)", "#1", 1, {"            1          1.00", ""}},
  };
  for (const Case& c : cases) {
    cc::TFORM() = "*";
    cc::TFORMF() = "*";
    (c.name == "TFORM" ? cc::TFORM() : cc::TFORMF()) = c.format;
    const std::size_t before = listing_.lines().size();
    PRNDTB(c.zlabel, "T", 1);
    const auto all = listing_.lines();
    const std::vector<std::string> lines(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    const auto b = test::boxes_in(lines);
    if (c.number != 0) {
      ASSERT_EQ(b.size(), 1u) << c.format;
      EXPECT_EQ(b[0].severity, "FAILURE");
      EXPECT_EQ(b[0].routine, "LSTBFM");
      EXPECT_EQ(b[0].number, c.number) << c.format;
      EXPECT_EQ(b[0].text,
                "PRNDTB: Mistake in " + c.name + ", row format cannot be read@" + c.name + "=" + c.format)
          << c.format;
    } else {
      EXPECT_TRUE(b.empty()) << c.format;
    }
    const std::string head = c.number != 0 || c.name == "TFORMF" ? "          NODE          T" : "  HEAD";
    const auto at = std::find_if(lines.begin(), lines.end(),
                                 [&](const std::string& l) { return text::rtrim(l) == head; });
    ASSERT_LT(at + 1, lines.end()) << c.format;
    EXPECT_EQ(std::vector<std::string>(at + 2, lines.end()), c.records) << c.format;
  }
}

TEST_F(NodeTablesTest, SortsAreStableAndNaNNeverStopsAMove) {
  std::vector<int> nodes = {1, 2, 3, 4, 5};
  std::vector<double> keys = {3.0, 1.0, 3.0, std::numeric_limits<double>::quiet_NaN(), 2.0};
  int ierr = 0;
  SORTRI("INC", 5, nodes, keys, ierr);
  EXPECT_EQ(nodes, (std::vector<int>{4, 2, 5, 1, 3}));
  std::vector<int> inodes = {1, 2, 3, 4}, ikeys = {1, 5, 1, 5};
  SORTII("DEC", 4, inodes, ikeys, ierr);
  EXPECT_EQ(inodes, (std::vector<int>{2, 4, 1, 3}));
  SORTII("UP", 4, inodes, ikeys, ierr);
  EXPECT_EQ(ierr, 1);
}

TEST_F(NodeTablesTest, GroupFunctionsReduceTheSelectedValues) {
  ModelStore& s = store();
  for (int n = 1; n <= 27; ++n) s.TEMP(n) = n;
  s.FTEMP(1) = 100.0;
  s.FTEMP(2) = -100.0;
  s.FPRESS(1) = 2.0;
  s.FPRESS(2) = 3.0;
  SETUND(s.TEMP(5));
  EXPECT_EQ(GRPMAX(" ", "T", -1), 10.0);
  EXPECT_EQ(GRPMIN(" ", "T", -1), 1.0);
  EXPECT_EQ(GRPSUM(" ", "T", -1), 55.0 - 5.0);  // the undefined value skipped
  EXPECT_EQ(GRPMAX(" ", "T", 2), 100.0);        // PANEL and its descendants, fluid nodes included
  EXPECT_EQ(GRPMIN("#1-3", "T", -1), 1.0);
  EXPECT_EQ(GRPMAX(" ", "P", 2), 3.0);
  EXPECT_TRUE(new_boxes().empty());

  struct Refused {
    const char* zent;
    int model;
    const char* routine;
    int number;
  };
  const Refused refused[] = {{"FT", 1, "GRPMAX", 2},   {"L", 1, "GRPMAX", 2},  {"t", 1, "GRPMAX", 1},
                             {"ICNT", 1, "GRPMAX", 1}, {"P", -1, "GRPMAX", 3}, {"T", 0, "NDOFZL", 1},
                             {"T", 8, "NDOFZL", 1}};
  for (const Refused& r : refused) {
    EXPECT_TRUE(SLUNDF(GRPMAX(" ", r.zent, r.model))) << r.zent;
    const auto b = new_boxes();
    ASSERT_EQ(b.size(), 1u) << r.zent;
    EXPECT_EQ(b[0].routine, r.routine) << r.zent;
    EXPECT_EQ(b[0].number, r.number) << r.zent;
  }
}

TEST_F(NodeTablesTest, SummaryValueDescriptorFromFormat) {
  const std::pair<const char*, const char*> cases[] = {
      {"*", "F10.2"}, {"1PE12.4", "1PE12.4"}, {"G12.5", "G12.5"}, {"ES12.4", "F10.2"}, {"F8.3", "F8.3"}};
  for (const auto& [format, edit] : cases) {
    FStr<8> e;
    LSBLFM(format, e);
    EXPECT_EQ(e.trim(), edit) << format;
  }
}

}  // namespace
}  // namespace tnet
