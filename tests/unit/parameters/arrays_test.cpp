// Array changes on PARMOD's arrays: storage order, value lists running off
// the end, sections, index checks, character texts that keep their stored
// length, refused kinds, and the saturated digit reader of the indices.
#include "parameters/arrays.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parameters/digits_impl.hpp"
#include "store/layout.hpp"
#include "support/param_fixture.hpp"
#include "support/param_names.hpp"

namespace tnet {
namespace {

using test::ParamModelTest;

// Array numbers of PARMOD (support/param_model.hpp).
constexpr int kIvec = 1, kVec = 2, kMat = 3, kNames = 4, kSvec = 6;

// Fixture helpers that read PARMOD's arrays straight from the store, so every check sees exactly
// what PARARR left there rather than going back through the code under test.
class ArrayChanges : public ParamModelTest {
 protected:
  // The status starts at -1, so a path that never sets it shows up as a mismatch; changes are made
  // as from model 1 unless another model is passed.
  int apply(std::string_view key, std::string_view ref, std::string_view value, int model = 1) {
    int status = -1;
    PARARR(key, ref, value, model, status);
    return status;
  }

  // The word two past the array's ARPT entry in AINF gives the first data position; the same
  // position indexes ARRR, ARRI or ARRC depending on the array's kind.
  static int data_start(int array) { return store().AINF(store().ARPT(array) + 2); }

  // Reads n consecutive values from the data start, so a matrix comes back in storage order: for
  // the 3 x 2 MAT that is (1,1), (2,1), (3,1), (1,2), (2,2), (3,2).
  static std::vector<double> reals(int array, int n) {
    std::vector<double> v;
    for (int k = 0; k < n; ++k) v.push_back(store().ARRR(data_start(array) + k));
    return v;
  }
  static std::vector<int> ints(int array, int n) {
    std::vector<int> v;
    for (int k = 0; k < n; ++k) v.push_back(store().ARRI(data_start(array) + k));
    return v;
  }

  // The characters of ARRC from position pos on, read straight from the
  // records.
  static std::string packed(int pos, int n) {
    std::string out;
    // ARRC holds 133 characters per record, so position p sits in record (p - 1) / 133 + 1 at
    // offset (p - 1) % 133; for example, p = 134 is the first character of record 2.
    for (int p = pos; p < pos + n; ++p)
      out.push_back(store().ARRC((p - 1) / 133 + 1)[static_cast<std::size_t>((p - 1) % 133)]);
    return out;
  }
  // NAMES as packed: "abc", 60 "m", 70 "c", "xy", each closed by a NUL.
  static std::string names_area() { return packed(data_start(kNames), 3 + 1 + 60 + 1 + 70 + 1 + 2 + 1); }
  // Builds the expected packed area: four texts, each followed by a NUL separator.
  static std::string names_with(const std::string& a, const std::string& b, const std::string& c,
                                const std::string& d) {
    return a + '\0' + b + '\0' + c + '\0' + d + '\0';
  }
};

TEST_F(ArrayChanges, ValuesFollowStorageOrderAndMayNotRunOffTheEnd) {
  // The values fill VEC(2) to VEC(4), and "2*10" is evaluated as an expression giving 20; VEC(1)
  // keeps its 1.
  EXPECT_EQ(apply("CHANGE", "VEC(2)", "10,2*10,30"), 0);
  EXPECT_EQ(reals(kVec, 4), (std::vector<double>{1, 10, 20, 30}));

  // MAT is 3 x 2: after (3,1) comes (1,2).
  EXPECT_EQ(apply("CHANGE", "MAT(3,1)", "7,8"), 0);
  EXPECT_EQ(reals(kMat, 6), (std::vector<double>{11, 21, 7, 8, 22, 32}));

  // Four values from VEC(2) would need positions 2 to 5 of a four-element vector; MAT(2,2) is
  // storage position 5, so three values would need 5 to 7 of 6. Both calls return 8 and store
  // nothing.
  EXPECT_EQ(apply("CHANGE", "VEC(2)", "1,2,3,4"), 8);
  EXPECT_EQ(apply("CHANGE", "MAT(2,2)", "1,2,3"), 8);
  EXPECT_EQ(reals(kVec, 4), (std::vector<double>{1, 10, 20, 30}));
  EXPECT_EQ(reals(kMat, 6), (std::vector<double>{11, 21, 7, 8, 22, 32}));
  const std::string off_end = "PARARR 8 3: Too many values specified - will run off end of array";
  EXPECT_EQ(said(), (std::vector<std::string>{off_end, off_end}));

  // "2**3" evaluates to 8 and goes into IVEC(3); IVEC(1) keeps its 10.
  EXPECT_EQ(apply("CHANGE", "IVEC(2)", "5,2**3"), 0);
  EXPECT_EQ(ints(kIvec, 3), (std::vector<int>{10, 5, 8}));
}

TEST_F(ArrayChanges, ASectionTakesOneValue) {
  EXPECT_EQ(apply("SCALE", "VEC(*)", "2"), 0);
  EXPECT_EQ(reals(kVec, 4), (std::vector<double>{2, 4, 6, 8}));
  // MAT(*,2) is column 2, storage positions 4 to 6, so 12, 22 and 32 become 120, 220 and 320;
  // MAT(2,*) on the next line is row 2, positions 2 and 5.
  EXPECT_EQ(apply("SCALE", "MAT(*,2)", "10"), 0);
  EXPECT_EQ(reals(kMat, 6), (std::vector<double>{11, 21, 31, 120, 220, 320}));
  EXPECT_EQ(apply("CHANGE", "MAT(2,*)", "0"), 0);
  EXPECT_EQ(reals(kMat, 6), (std::vector<double>{11, 0, 31, 120, 0, 320}));
  EXPECT_EQ(apply("CHANGE", "IVEC(*)", "2*3"), 0);
  EXPECT_EQ(ints(kIvec, 3), (std::vector<int>{6, 6, 6}));
  EXPECT_EQ(said(), std::vector<std::string>{});

  // A section given two values returns 7, SCALE given a list returns 6, and scaling an integer
  // array returns 4; none of them touches the data.
  EXPECT_EQ(apply("CHANGE", "VEC(*)", "1,2"), 7);
  EXPECT_EQ(apply("SCALE", "VEC(1)", "2,3"), 6);
  EXPECT_EQ(apply("SCALE", "IVEC(1)", "2"), 4);
  EXPECT_EQ(reals(kVec, 4), (std::vector<double>{2, 4, 6, 8}));
  EXPECT_EQ(ints(kIvec, 3), (std::vector<int>{6, 6, 6}));
  EXPECT_EQ(said(), (std::vector<std::string>{
                        "PARARR 7 3: Cannot specify array reference range (m, *) with more than one value",
                        "PARARR 6 3: Can only supply list of values with CHANGE",
                        "PARARR 4 3: Cannot scale integer values"}));
}

TEST_F(ArrayChanges, AFailingValueStopsTheStatementBeforeAnythingIsStored) {
  // Each failing value yields its own status and message, and the starting values checked below
  // show that none of the earlier good values were stored.
  EXPECT_EQ(apply("CHANGE", "VEC(1)", "5,x,7"), 3);
  EXPECT_EQ(apply("CHANGE", "VEC(1)", "5,"), 2);    // an empty last value
  EXPECT_EQ(apply("SCALE", "VEC(1)", ""), 3);       // a forgotten factor
  EXPECT_EQ(apply("CHANGE", "IVEC(1)", "5,-"), 1);  // ends with an operator
  EXPECT_EQ(reals(kVec, 4), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(ints(kIvec, 3), (std::vector<int>{10, 20, 30}));
  EXPECT_EQ(said(), (std::vector<std::string>{"PARRVL 3 3: Assigned value is not recognised as a real@x",
                                              "PARRGT 2 3: Unable to interpret expression@",
                                              "PARRVL 3 3: Assigned value is not recognised as a real@",
                                              "PARIGT 1 3: Illegal expression - ends with an operator"}));
}

// One bad reference: the name used for the generated test, the text given to PARARR, the expected
// status and the messages in the order they are said.
struct IndexCase {
  const char* name;
  const char* ref;
  int status;
  std::vector<std::string> messages;
};
TNET_PRINT_CASE_AS(IndexCase, name)

class ArrayIndices : public ArrayChanges, public ::testing::WithParamInterface<IndexCase> {};

TEST_P(ArrayIndices, AreCheckedAgainstTheArraysRankAndExtents) {
  const IndexCase& c = GetParam();
  EXPECT_EQ(apply("CHANGE", c.ref, "9"), c.status);
  EXPECT_EQ(said(), c.messages);
  // Every case writes 9, yet both arrays keep their starting values, so no faulty reference stores
  // anything.
  EXPECT_EQ(reals(kVec, 4), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(reals(kMat, 6), (std::vector<double>{11, 21, 31, 12, 22, 32}));
}

// The number after PARAIN in each message is the status the call returns.
const std::string kBounds = "PARAIN 2 3: Array reference out of bounds";
const std::string kNotInteger = "PARAIN 3 3: Array index not an integer";
const std::string kTooMany = "PARAIN 4 3: Too many indices for this array";
const std::string kTooFew = "PARAIN 5 3: Too few indices for this array";

// "4294967297" is reported as out of bounds rather than wrapping to 1, because the index digits
// saturate. A reference reports every faulty index, so three indices on VEC give two too-many
// messages and MAT(0,x) reports both faults but returns the status of the last.
INSTANTIATE_TEST_SUITE_P(
    Parameters, ArrayIndices,
    ::testing::Values(
        IndexCase{"zero", "VEC(0)", 2, {kBounds}}, IndexCase{"above_extent", "VEC(5)", 2, {kBounds}},
        IndexCase{"beyond_32_bits", "VEC(4294967297)", 2, {kBounds}},
        IndexCase{"decimal_point", "VEC(1.0)", 3, {kNotInteger}},
        IndexCase{"signed", "VEC(-1)", 3, {kNotInteger}},
        IndexCase{"empty_index", "MAT(,1)", 3, {kNotInteger}},
        IndexCase{"two_on_rank_one", "VEC(1,1)", 4, {kTooMany}},
        IndexCase{"three_on_rank_one", "VEC(1,1,1)", 4, {kTooMany, kTooMany}},
        IndexCase{"one_on_rank_two", "MAT(1)", 5, {kTooFew}}, IndexCase{"none", "VEC()", 5, {kTooFew}},
        IndexCase{"every_fault_reported_last_kept", "MAT(0,x)", 3, {kBounds, kNotInteger}},
        IndexCase{"no_close", "VEC(1", 1, {"PARAIN 1 3: Invalid array reference syntax@(1"}},
        IndexCase{"bare_name", "VEC", 2, {"PARARR 2 3: Invalid entity reference syntax@VEC"}},
        IndexCase{"unknown_name", "SVEC(1)", 3, {"PARARR 3 3: Unrecognised entity name@SVEC(1)"}},
        IndexCase{"unknown_path", "NOPE:VEC(1)", 1, {"PARARR 1 3: Unrecognised submodel name@NOPE:VEC(1)"}},
        IndexCase{"table", "CPTAB(1)", 7, {"PARAIN 7 3: Only Real, Integer and Character arrays supported"}}),
    test::NameBy<&IndexCase::name>{});

TEST_F(ArrayChanges, APathChoosesTheSubmodelOfTheArray) {
  // SUB:SVEC(2) is reached from model 1 through the path; the SCALE on the next line works from
  // inside kSub itself, taking SVEC(1) to 15.
  EXPECT_EQ(apply("CHANGE", "SUB:SVEC(2)", "9"), 0);
  EXPECT_EQ(apply("SCALE", "SVEC(1)", "3", test::parmod::kSub), 0);
  EXPECT_EQ(apply("CHANGE", "CURRENT:SVEC(1)", "4*SVEC", test::parmod::kSub), 3);  // no names in values
  EXPECT_EQ(reals(kSvec, 2), (std::vector<double>{15, 9}));
  // A path looks down from the current submodel only.
  EXPECT_EQ(apply("CHANGE", "PARMOD:VEC(4)", "0", test::parmod::kSub), 1);
  EXPECT_EQ(apply("CHANGE", "A:SVEC(1)", "0"), 3);
  EXPECT_EQ(reals(kVec, 4), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(said(), (std::vector<std::string>{"PARRVL 3 3: Assigned value is not recognised as a real@SVEC",
                                              "PARARR 1 3: Unrecognised submodel name@PARMOD:VEC(4)",
                                              "PARARR 3 3: Unrecognised entity name@A:SVEC(1)"}));
}

// A character element keeps its stored length: a longer value is cut and a shorter one is padded
// with blanks, and the NUL separators are never moved.
TEST_F(ArrayChanges, ACharacterTextKeepsItsStoredLength) {
  const std::string m60(60, 'm'), c70(70, 'c');
  ASSERT_EQ(names_area(), names_with("abc", m60, c70, "xy"));

  // "abc" takes three characters of a longer value; "xy" one and a blank.
  EXPECT_EQ(apply("CHANGE", "NAMES(1)", "'abcdef'"), 0);
  EXPECT_EQ(apply("CHANGE", "NAMES(4)", "'z'"), 0);
  EXPECT_EQ(names_area(), names_with("abc", m60, c70, "z "));

  // A list: the comma inside the quotes is part of the first text; the
  // third text runs from one record into the next.
  EXPECT_EQ(apply("CHANGE", "NAMES(2)", "'a,b','" + std::string(80, 'Q') + "'"), 0);
  EXPECT_EQ(names_area(), names_with("abc", "a,b" + std::string(57, ' '), std::string(70, 'Q'), "z "));

  EXPECT_EQ(apply("CHANGE", "NAMES(*)", "'pq'"), 0);
  EXPECT_EQ(names_area(), names_with("pq ", "pq" + std::string(58, ' '), "pq" + std::string(68, ' '), "pq"));
  EXPECT_EQ(said(), std::vector<std::string>{});

  // Two values from NAMES(4) run off the end (8), an unquoted value is refused (1) and SCALE on
  // characters is refused (5).
  EXPECT_EQ(apply("CHANGE", "NAMES(4)", "'a','b'"), 8);
  EXPECT_EQ(apply("CHANGE", "NAMES(1)", "abc"), 1);
  EXPECT_EQ(apply("SCALE", "NAMES(1)", "'a'"), 5);
  EXPECT_EQ(names_area(), names_with("pq ", "pq" + std::string(58, ' '), "pq" + std::string(68, ' '), "pq"));
  EXPECT_EQ(said(),
            (std::vector<std::string>{"PARARR 8 3: Too many values specified - will run off end of array",
                                      "PARZVL 1 3: String is not delimited with single quotes@>>abc<<",
                                      "PARARR 5 3: Cannot scale character values"}));
}

TEST_F(ArrayChanges, ATextThatCannotBeFetchedEndsTheChangeAndKeepsWhatWasDone) {
  // A NUL in place of the "x" of "xy": the fourth text is empty, which
  // cannot be fetched.
  const int fourth = data_start(kNames) + 3 + 1 + 60 + 1 + 70 + 1;
  store().ARRC((fourth - 1) / 133 + 1)[static_cast<std::size_t>((fourth - 1) % 133)] = '\0';

  // NAMES(*) writes "k  " and "k ..." into the first texts before the empty fourth text stops it
  // with status 2; the writes already made are kept.
  EXPECT_EQ(apply("CHANGE", "NAMES(*)", "'k'"), 2);
  EXPECT_EQ(packed(data_start(kNames), 6), std::string("k  ") + '\0' + "k ");
  EXPECT_EQ(apply("CHANGE", "NAMES(3)", "'u','v'"), 2);
  // NAMES(3) starts 65 characters in (3 + 1 + 60 + 1) and holds "u" plus padding before the second
  // value fails on the fourth text.
  EXPECT_EQ(packed(data_start(kNames) + 65, 3), "u  ");
  const std::string unpack = "Unable to unpack character array from data base@Contact Central Support";
  EXPECT_EQ(said(), (std::vector<std::string>{"PARZA2 2 3: " + unpack, "PARZA1 2 3: " + unpack}));
}

TEST(SaturatedDigits, NeverWrapIntoAValidNumber) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  };
  // Only plain digits are accepted; an empty text, a sign, a space or a letter returns false and
  // leaves value at -5. Anything above 2147483647 clamps to it, so 4294967297, which would wrap to
  // 1 in 32-bit arithmetic, cannot pass as a small valid index.
  for (const Case& c :
       {Case{"0", true, 0}, Case{"0042", true, 42}, Case{"2147483646", true, 2147483646},
        Case{"2147483647", true, 2147483647}, Case{"2147483648", true, 2147483647},
        Case{"4294967297", true, 2147483647}, Case{"99999999999999999999999999", true, 2147483647},
        Case{"", false, -5}, Case{"12a", false, -5}, Case{"-1", false, -5}, Case{" 1", false, -5}}) {
    int value = -5;
    EXPECT_EQ(read_saturated_digits(c.text, value), c.ok) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

}  // namespace
}  // namespace tnet
