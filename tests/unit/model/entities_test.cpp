// Entity codes and names: the fixed table, the longest-prefix search over
// fixed codes and user defined entities, and the user entity codes.
#include "model/entities.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/store.hpp"
#include "support/harness.hpp"
#include "support/user_entities.hpp"

namespace tnet {
namespace {

// User defined entities: real TPEAK, T, QA_SUM; integer COUNT, QAX; character
// TAG. 99 slots per kind.
class EntityTest : public test::RuntimeTest {
 protected:
  EntityTest() { test::set_user_entities(entities(99)); }
  static test::UserEntities entities(int per_kind) {
    return {
        .real = {"TPEAK", "T", "QA_SUM"}, .integer = {"COUNT", "QAX"}, .text = {"TAG"}, .per_kind = per_kind};
  }
};

TEST_F(EntityTest, FixedCodeTable) {
  EXPECT_EQ(ENTNAM(1).view(), "L  ");
  EXPECT_EQ(ENTNAM(10).view(), "ALP");
  EXPECT_EQ(ENTNAM(42).view(), "GL ");
  EXPECT_EQ(ENTNAM(48).view(), "G  ");
  EXPECT_EQ(ENTNAM(49).view(), "D  ");
  EXPECT_EQ(ENTNAM(58).view(), "S  ");
  EXPECT_TRUE(ENTNAM(0).blank());
  EXPECT_TRUE(ENTNAM(59).blank());

  struct Case {
    int code, ric, typ;
  };
  for (const Case& c :
       std::vector<Case>{{1, 3, 0},   {2, 1, 0},   {3, 1, 1},    {9, 1, 0},   {14, 1, 1},  {15, 1, -1},
                         {24, 3, -1}, {25, 1, 0},  {27, 1, 0},   {28, 1, -1}, {29, 3, -1}, {36, 3, -1},
                         {42, 1, -1}, {58, 1, -1}, {100, 1, -1}, {101, 1, 0}, {200, 1, 0}, {201, 2, 0},
                         {299, 2, 0}, {300, 1, 0}, {301, 3, 0},  {0, 1, 0},   {-5, 1, 0}})
    EXPECT_EQ(std::make_pair(ENTRIC(c.code), ENTYP(c.code)), std::make_pair(c.ric, c.typ)) << c.code;
}

TEST_F(EntityTest, LongestEntityNameAtTheStart) {
  struct Case {
    std::string str;
    std::string code;  // trimmed
    int icode, len;
  };
  for (const Case& c : std::vector<Case>{
           {"GL(3,5)", "GL", 42, 2},
           {"FRG", "FRG", 29, 3},
           {"FT", "FT", 24, 2},
           {"TEMP", "T", 2, 1},        // the caller judges what follows
           {"TPEAK", "TPEAK", -1, 5},  // first real entry
           {"T", "T", 2, 1},           // the user entity T never beats the fixed code
           {"QA_SUM+1", "QA_SUM", -3, 6},
           {"QAX", "QAX", -5, 3},  // integer entry 2: -(3 + 2), longer than QA
           {"QAI", "QAI", 12, 3},
           {"COUNTS", "COUNT", -4, 5},
           {"TAG", "TAG", -6, 3},
           {"D", "D", 49, 1},  // status letters are considered here
           {"S", "S", 58, 1},
           {"Z", "", 0, 0},
           {"", "", 0, 0},
           {"   ", "", 0, 0},
           {"gl", "", 0, 0},  // case-sensitive
       }) {
    FStr<18> code("junk");
    int icode = -99, len = -99;
    ENTFND(c.str, code.ref(), icode, len);
    EXPECT_EQ(std::string(code.trim()), c.code) << c.str;
    EXPECT_EQ(icode, c.icode) << c.str;
    EXPECT_EQ(len, c.len) << c.str;
  }
  // The code text goes out blank-padded or cut to the receiver's length.
  FStr<2> shortcode;
  int icode = 0, len = 0;
  ENTFND("TPEAK", shortcode.ref(), icode, len);
  EXPECT_EQ(shortcode.view(), "TP");
}

TEST_F(EntityTest, IntegerEntryIndexDoesNotDependOnTheSlotCount) {
  test::set_user_entities(entities(50));
  FStr<18> code;
  int icode = 0, len = 0;
  ENTFND("QAX", code.ref(), icode, len);
  EXPECT_EQ(icode, -5);
}

TEST_F(EntityTest, UserEntityCodes) {
  struct Case {
    std::string name;
    int code;
  };
  for (const Case& c : std::vector<Case>{{"TPEAK", 101},
                                         {"T", 102},
                                         {"QA_SUM   ", 103},
                                         {"COUNT", 201},
                                         {"QAX", 202},
                                         {"TAG", 301},
                                         {"TPEA", 0},
                                         {"tpeak", 0},
                                         {"", 0}}) {
    int code = -1;
    SPRENT(c.name, code);
    EXPECT_EQ(code, c.code) << c.name;
  }
  // A name in two kinds is found as the real one.
  store().SPRNOD(199) = "TPEAK";
  int code = 0;
  SPRENT("TPEAK", code);
  EXPECT_EQ(code, 101);

  struct Dec {
    int code, kind, index;
    std::string name;
  };
  for (const Dec& d : std::vector<Dec>{{101, 1, 1, "TPEAK"},
                                       {202, 2, 2, "QAX"},
                                       {301, 3, 1, "TPEAK"},
                                       {104, 0, 0, ""},  // blank slot
                                       {0, 0, 0, ""},
                                       {99, 0, 0, ""},
                                       {100, 0, 0, ""},
                                       {200, 0, 0, ""},
                                       {401, 0, 0, ""},
                                       {-50, 0, 0, ""}}) {
    int kind = -1, index = -1;
    FStr<18> name("junk");
    SPRNAM(d.code, kind, index, name.ref());
    EXPECT_EQ(kind, d.kind) << d.code;
    EXPECT_EQ(index, d.index) << d.code;
    EXPECT_EQ(std::string(name.trim()), d.name) << d.code;
  }
}

TEST_F(EntityTest, WholeNamesForTheUserRoutines) {
  EXPECT_EQ(node_entity_code("T"), 2);
  EXPECT_EQ(node_entity_code("T  "), 2);
  EXPECT_EQ(node_entity_code("G"), 48);
  EXPECT_EQ(node_entity_code("D"), 0);  // status letters are not matched
  EXPECT_EQ(node_entity_code("TPEAK"), 101);
  EXPECT_EQ(node_entity_code("COUNT"), 201);
  EXPECT_EQ(node_entity_code("NONE"), 0);
}

}  // namespace
}  // namespace tnet
