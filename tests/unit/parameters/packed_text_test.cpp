// The packed character store: texts closed by a NUL in records of 133
// characters, fetched by DBFZPK across record boundaries, and the searches
// and copies that serve it.
#include "parameters/packed_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/text.hpp"
#include "support/harness.hpp"
#include "support/param_names.hpp"

namespace tnet {
namespace {

using Record = FStr<133>;

// Three records (399 positions) of "x" with these texts, each closed by a
// NUL:
//     1..3 "abc", 5..9 "defgh" (the next text), 11 an empty text,
//   125..133 "123456789" (its NUL in the first column of record 2),
//   263..272 "ABCDEFGHIJ" (from column 130 of record 2 into record 3),
//   300..319 twenty characters; no NUL from 321 on.
std::vector<Record> packed_store() {
  std::string flat(3 * 133, 'x');
  auto put = [&](int at, const std::string& t) {
    flat.replace(static_cast<std::size_t>(at - 1), t.size(), t);
    flat[static_cast<std::size_t>(at - 1) + t.size()] = '\0';
  };
  put(1, "abc");
  put(5, "defgh");
  put(11, "");
  put(125, "123456789");
  put(263, "ABCDEFGHIJ");
  put(300, "twenty-character-txt");
  std::vector<Record> records(3);
  for (int r = 0; r < 3; ++r)
    records[static_cast<std::size_t>(r)] = std::string_view(flat).substr(133 * r, 133);
  return records;
}

struct FetchCase {
  const char* name;
  int start;
  int limit;
  std::size_t room;  // characters of the caller's variable
  int status;
  int length;        // for status 0 and 1
  std::string text;  // the variable afterwards, without trailing blanks
};
TNET_PRINT_CASE_AS(FetchCase, name)

class Fetch : public test::RuntimeTest, public ::testing::WithParamInterface<FetchCase> {};

TEST_P(Fetch, CopiesTheTextUpToItsNul) {
  const FetchCase& c = GetParam();
  std::vector<Record> records = packed_store();
  std::string variable(c.room, '?');
  int length = -1, status = 9;
  DBFZPK(TextList(records), 3, c.limit, c.start, length, TextRef(variable.data(), variable.size()), status);
  EXPECT_EQ(status, c.status);
  if (status >= 0) {
    EXPECT_EQ(length, c.length);
  }
  EXPECT_EQ(std::string(text::rtrim(variable)), c.text);
  EXPECT_EQ(variable.size(), c.room);
}

INSTANTIATE_TEST_SUITE_P(
    Parameters, Fetch,
    ::testing::Values(FetchCase{"first", 1, 399, 24, 0, 3, "abc"},
                      FetchCase{"next_after_length_plus_one", 1 + 3 + 1, 399, 24, 0, 5, "defgh"},
                      FetchCase{"empty", 11, 399, 24, -1, 0, ""},
                      FetchCase{"nul_in_first_column_of_next_record", 125, 399, 24, 0, 9, "123456789"},
                      FetchCase{"from_column_130", 263, 399, 24, 0, 10, "ABCDEFGHIJ"},
                      FetchCase{"exactly_the_variable", 263, 399, 10, 0, 10, "ABCDEFGHIJ"},
                      FetchCase{"longer_than_the_variable", 300, 399, 8, 1, 20, "twenty-c"},
                      FetchCase{"nul_just_within_limit", 263, 273, 24, 0, 10, "ABCDEFGHIJ"},
                      FetchCase{"nul_beyond_limit", 263, 272, 24, -1, 0, ""},
                      FetchCase{"no_nul", 321, 399, 24, -1, 0, ""},
                      FetchCase{"start_zero", 0, 399, 24, -1, 0, ""},
                      FetchCase{"start_beyond_limit", 20, 19, 24, -1, 0, ""},
                      FetchCase{"limit_beyond_store", 1, 400, 24, -1, 0, ""}),
    test::NameBy<&FetchCase::name>{});

TEST(PackedText, AFetchBlanksTheWholeVariableFirst) {
  std::vector<Record> records = packed_store();
  FStr<12> variable = "leftover text";
  int length = 0, status = 0;
  DBFZPK(TextList(records), 3, 399, 1, length, variable.ref(), status);
  EXPECT_EQ(variable.view(), FStr<12>("abc").view());
  DBFZPK(TextList(records), 3, 399, 11, length, variable.ref(), status);
  EXPECT_TRUE(variable.blank());
}

// SCANDX finds a pattern wholly within S..R, also one that runs from one
// record into the next (through SCVNDX).
TEST(PackedText, SearchFindsPatternsAcrossRecordsWithinTheLimit) {
  std::vector<Record> records = packed_store();
  const TextList store(records);
  auto find = [&](int s, int r, std::string_view pattern) {
    int position = -1, error = -1;
    SCANDX(store, 3, r, s, pattern, position, error);
    return std::pair{position, error};
  };
  EXPECT_EQ(find(1, 399, "789"), (std::pair{131, 0}));
  EXPECT_EQ(find(1, 399, std::string("9\0x", 3)), (std::pair{133, 0}));  // columns 133, 1, 2
  EXPECT_EQ(find(1, 134, std::string("9\0x", 3)), (std::pair{0, 0}));    // would end beyond R
  EXPECT_EQ(find(1, 135, std::string("9\0x", 3)), (std::pair{133, 0}));
  EXPECT_EQ(find(266, 399, "DEF"), (std::pair{266, 0}));
  EXPECT_EQ(find(267, 399, "DEF"), (std::pair{0, 0}));      // begins before S
  EXPECT_EQ(find(1, 399, "HIJ"), (std::pair{270, 0}));      // wholly in record 3
  EXPECT_EQ(find(1, 399, "ABCDEFG"), (std::pair{263, 0}));  // from record 2 into 3
  EXPECT_EQ(find(0, 399, "a"), (std::pair{0, 1}));
  EXPECT_EQ(find(5, 4, "a"), (std::pair{0, 1}));
  EXPECT_EQ(find(1, 400, "a"), (std::pair{0, 1}));

  // SCVNDX alone: a match that starts in record 2 and runs on; its
  // position is the store's; none gives column 1 for the next record.
  int column = 1, found = 0;
  SCVNDX(3, store, 399, 4, 2, 133, "CDEF", column, found);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(column, 265);
  column = 1;
  SCVNDX(3, store, 399, 3, 2, 133, "HIJ", column, found);  // begins in record 3
  EXPECT_EQ(found, 0);
  EXPECT_EQ(column, 1);
}

TEST(PackedText, CopiesReportTheirRangeAndRoom) {
  std::vector<Record> records = packed_store();
  const TextList store(records);
  FStr<6> text = "old";
  int status = 9;
  SCVUCA(store, 3, 399, 131, 136, text.ref(), status);  // across the boundary, NUL and all
  EXPECT_EQ(status, 0);
  EXPECT_EQ(text.view(), std::string_view("789\0xx", 6));
  SCVUCA(store, 3, 399, 263, 272, text.ref(), status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(text.view(), "ABCDEF");
  text = "kept";
  SCVUCA(store, 3, 270, 263, 272, text.ref(), status);
  EXPECT_EQ(status, -1);
  SCVUCA(store, 3, 400, 1, 2, text.ref(), status);
  EXPECT_EQ(status, -1);
  SCVUCA(store, 3, 399, 5, 4, text.ref(), status);
  EXPECT_EQ(status, -2);
  SCVUCA(store, 3, 399, 0, 4, text.ref(), status);
  EXPECT_EQ(status, -2);
  SCVUCA(store, 0, 399, 1, 4, text.ref(), status);
  EXPECT_EQ(status, -2);
  EXPECT_EQ(text.view(), FStr<6>("kept").view());

  // SMOVAV goes on at column 1 of the next record and leaves the place
  // after the last character and the characters not copied.
  int column = 131, record = 2, count = 5;
  FStr<8> moved;
  SMOVAV(store, 3, column, record, count, moved.ref());
  EXPECT_EQ(moved.view(), "BCDEF   ");
  EXPECT_EQ(column, 3);
  EXPECT_EQ(record, 3);
  EXPECT_EQ(count, 0);
  column = 1, record = 3, count = 200;
  SMOVAV(store, 3, column, record, count, moved.ref());  // the variable fills first
  EXPECT_EQ(count, 192);
  column = 130, record = 3, count = 10;
  SMOVAV(store, 3, column, record, count, moved.ref());  // the store ends first
  EXPECT_EQ(moved.view(), "xxxx    ");
  EXPECT_EQ(count, 6);
}

}  // namespace
}  // namespace tnet
