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
