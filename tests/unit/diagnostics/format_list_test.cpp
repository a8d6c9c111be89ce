// Format lists read at run time: what parses, and the records that items
// written through a list make (reversion, groups, moves, mismatched items).
#include "diagnostics/format_list.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace tnet::edit {
namespace {

TEST(FormatList, ParsesTheNotationAndRefusesAnythingElse) {
  for (const char* ok : {"(1X,A,1X,I10,4X,A,4X,F10.2,4X,10X  ,4X,A)", "(I5,3F12.3)", "( a , t40 , 1pe12.4 )",
                         "(A,T40,G12.5)", "(2(I3,1X),D10.3)", "(I5/F10.2)", "(I5,/,2/,A)", "(1P3E12.4)",
                         "(1X,A,1X,I10, 8X , A1)", "(I5,2(F8.2,2(1X,A4)))"}) {
    EXPECT_TRUE(FormatList::parse(ok).has_value()) << ok;
  }
  for (const char* bad :
       {"I5,F10.2",  "(I5,F10.2", "(I5,F10.2))", "(I5,,F10.2)", "(,I5)",   "(I5,)",
        "()",        "(1X,5X)",   "(I5F10.2)",   "(F10)",       "(E12.0)", "(ES12.4)",
        "(2PE12.4)", "(1PF10.2)", "(I5,'TEXT')", "(X)",         "(3T10)",  "(0I5)",
        "(I5.2)",    "(E12.4E3)", "(I5,Z8)",     "(I5) X",      "(A)",     "(1X,A,1X,5X, A1)"}) {
    EXPECT_FALSE(FormatList::parse(bad).has_value()) << bad;
  }
}

using Item = std::variant<double, long long, std::string>;

std::vector<std::string> write(const char* format, const std::vector<Item>& items) {
  const auto list = FormatList::parse(format);
  EXPECT_TRUE(list.has_value()) << format;
  if (!list) return {};
  FormatWriter w(*list);
  for (const Item& i : items) std::visit([&](const auto& v) { w.put(v); }, i);
  return w.finish();
}

TEST(FormatList, WritesItemsInOrderWithReversionAndStops) {
  struct Case {
    const char* format;
    std::vector<Item> items;
    std::vector<std::string> records;
  };
  const Case cases[] = {
      // The row of a node table: the trailing move and A1 receive nothing.
      {"(1X,A,1X,I10,4X,A,4X,F10.2,28X , A1)",
       {std::string("X"), 7LL, std::string("LBL"), 2.5},
       {" X          7    LBL          2.50"}},
      // A move inside the row writes blanks before the text that follows.
      {"(1X,A,1X,I5,4X,10X  ,4X,A)",
       {std::string(" "), 3LL, std::string("AB")},
       {"       3                  AB"}},
      // Items outrun the list: a new record from the list's start ...
      {"(I3,F6.1)", {1LL, 2.0, 3LL, 4.0, 5LL}, {"  1   2.0", "  3   4.0", "  5"}},
      // ... or from the last group in parentheses, with its repeat count.
      {"(A,2(I2))", {std::string("N"), 1LL, 2LL, 3LL, 4LL, 5LL}, {"N 1 2", " 3 4", " 5"}},
      // Repeat counts on descriptors and nested groups.
      {"(2(I2,2(1X,A1)))", {1LL, std::string("A"), std::string("B"), 2LL, std::string("C")}, {" 1 A B 2 C"}},
      // "/" ends a record; a record of moves alone is empty; a "/" before
      // the end still counts when the items have run out.
      {"(I2/5X/I2/)", {1LL, 2LL}, {" 1", "", " 2", ""}},
      // T goes to a column; scale factor on E only; D as E with D.
      {"(A,T10,1PE11.3,1X,D10.3)", {std::string("AB"), 1234.4, 0.5}, {"AB         1.234E+03  0.500D+00"}},
      // Aw cuts or right-justifies; a number under A and a text under a
      // number descriptor fill the field with asterisks.
      {"(A3,A5,A,I4,A2)",
       {std::string("ABCDE"), std::string("XY"), 1.5, std::string("T"), 3LL},
       {"ABC   XY*******"}},
      // An integer under F and a real under I.
      {"(F6.1,I4)", {7LL, -2.9}, {"   7.0  -2"}},
  };
  for (const Case& c : cases) EXPECT_EQ(write(c.format, c.items), c.records) << c.format;
}

// The bounds of a write: 10,000 edit steps (each column an X moves on, each
// T, "/" and each pass of a group) without a value or text descriptor, 1,000 records, reversions
// included. `fits` answers for writes of up to n items.
TEST(FormatList, WritesThatWouldRunPastTheBoundsDoNotFit) {
  struct Case {
    const char* format;
    int items;
    bool fits;
  };
  const Case cases[] = {
      {"(I5,3F12.3)", 30, true},
      {"(I5,T40,F10.2)", 30, true},
      {"(1X,A16,5(1PE12.4))", 30, true},
      {"(I5,F10.2,9999(9999(9999(1X))))", 2, false},  // finishing the write runs the groups
      {"(I5,F10.2,9999(9999(9999(1X))))", 1, true},   // a write of one item stops at F10.2
      {"(9999(9999(1X)),I5)", 1, false},
      {"(I5,99(99(99(/))))", 1, false},
      {"(I5,5000(1X))", 1, true},   // 1 + 4999 passes and 5000 moves
      {"(I5,5000(1X))", 2, false},  // the reversion runs the group once more
      {"(I5,5001(1X))", 1, false},
      // nX is n steps: 10,000 columns of moves reach F10.2, one more does not.
      {"(I5,5000X,5000X,F10.2)", 2, true},
      {"(I5,5000X,5001X,F10.2)", 1, false},
      {"(I5,9999X,9999X)", 1, false},
      {"(1X,A,1X,I5,4999(9999X),F10.2)", 3, false},
      {"(I5,999/)", 1, true},
      {"(I5,999/)", 2, false},  // 2,000 records with the reversion
      {"(I5,1000/)", 1, false},
      {"(I5)", 1000, true},  // a record per item
      {"(I5)", 1001, false},
  };
  for (const Case& c : cases) {
    const auto list = FormatList::parse(c.format);
    ASSERT_TRUE(list.has_value()) << c.format;
    EXPECT_EQ(FormatWriter::fits(*list, c.items), c.fits) << c.format << " with " << c.items;
  }
  // A write through a list that does not fit stops at the bound.
  const auto slashes = FormatList::parse("(I5,F10.2,99(99(99(/))))");
  ASSERT_TRUE(slashes.has_value());
  const auto records = FormatWriter(*slashes).put(1).put(2.0).finish();
  EXPECT_EQ(records.size(), 1000u);
  EXPECT_EQ(records[0], "    1      2.00");
  for (const char* format : {"(I5,9999(9999(9999(1X))),F10.2)", "(I5,5000X,5001X,F10.2)"}) {
    const auto moves = FormatList::parse(format);
    ASSERT_TRUE(moves.has_value()) << format;
    EXPECT_EQ(FormatWriter(*moves).put(1).put(2.0).finish(), std::vector<std::string>{"    1"}) << format;
  }
  // At the bound the whole row is written.
  const auto wide = FormatList::parse("(I5,5000X,5000X,F10.2)");
  ASSERT_TRUE(wide.has_value());
  EXPECT_EQ(FormatWriter(*wide).put(1).put(2.0).finish(),
            std::vector<std::string>{"    1" + std::string(10'000, ' ') + "      2.00"});
}

TEST(FormatList, HeadItemsAreWrittenOnce) {
  struct Case {
    const char* format;
    int head;
    std::vector<Item> items;
    std::vector<std::string> records;
  };
  const Case cases[] = {
      // A model's row format after the row's head: the cells that outrun it
      // go on from its last group ...
      {"(1X,A,1X,I5,(2F8.2))",
       3,
       {std::string("X"), 7LL, 1.0, 2.0, 3.0, 4.0, 5.0},
       {" X     7    1.00    2.00", "    3.00    4.00", "    5.00"}},
      // ... or from its first descriptor, never from the head.
      {"(1X,A,1X,I5,F8.2)", 3, {std::string("X"), 7LL, 1.0, 8LL, 2.0}, {" X     7    1.00", "    8    2.00"}},
      // A group among the head items does not count.
      {"(2(1X),A,I3)", 2, {std::string("A"), 1LL, 2LL}, {"  A  1", "  2"}},
  };
  for (const Case& c : cases) {
    const auto list = FormatList::parse(c.format, c.head);
    ASSERT_TRUE(list.has_value()) << c.format;
    FormatWriter w(*list);
    for (const Item& i : c.items) std::visit([&](const auto& v) { w.put(v); }, i);
    EXPECT_EQ(w.finish(), c.records) << c.format;
  }
}

TEST(FormatList, AReversionPartWithoutDescriptorsDropsTheRest) {
  // After the first item the list reverts to a group that takes no item:
  // the remaining items are not written and the write ends.
  EXPECT_EQ(write("(I3,2(1X))", {1LL, 2LL, 3LL}), (std::vector<std::string>{"  1", ""}));
}

}  // namespace
}  // namespace tnet::edit
