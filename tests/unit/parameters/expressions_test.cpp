// The value expressions: PARRGT and PARIGT on one table of texts (their
// statuses, values and messages), and the number readers PARRVL and PARIVL.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parameters/expressions_impl.hpp"
#include "store/text.hpp"
#include "support/harness.hpp"
#include "support/messages.hpp"
#include "support/param_names.hpp"

namespace tnet {
namespace {

// What an evaluator gives: its status, the value (for status 0) and the
// messages as "ROUTINE number: text".
struct Result {
  // Status the evaluator set: 0 means the value counts; the cases also use 1, 2 and 3 for the
  // different refusals.
  int status = 0;
  // Held as a double for both evaluators; the integer half casts it, so -2147483648.0 becomes the
  // smallest int exactly.
  double value = 0;
  // Defaulted so that a brace list of two numbers, such as {0, 10}, means success with no messages
  // at all.
  std::vector<std::string> messages = {};
};

// One text goes through both evaluators, each with its own expected Result, because they can
// differ: "1 + 2 * 3" gives 7 as a real but is refused as an integer.
struct ExpressionCase {
  const char* name;
  std::string text;
  Result real;
  Result integer;
};
TNET_PRINT_CASE_AS(ExpressionCase, name)

const std::string kUnable = "Unable to interpret expression@";
// This box has no "@" part, so the whole message is this text after the evaluator's own "PARRGT 1:
// " or "PARIGT 1: " prefix.
const std::string kEndsWithOperator = "Illegal expression - ends with an operator";
// The routine and number are fixed here because the integer evaluator's operands fail inside
// PARIVL; each case appends the operand as that reader saw it. In "1 + 2 * 3", "1 " passes because
// trailing blanks are allowed, but " 2 " fails and is quoted as " 2".
const std::string kNotInteger = "PARIVL 1: Assigned value is not recognised as an integer@";

// The value is 0 because it is checked only when the status is 0; leaving out the messages means
// no box at all is expected, as with fails(2) for "2(3)" read as an integer.
Result fails(int status, std::vector<std::string> messages = {}) { return {status, 0, std::move(messages)}; }
// Status 2 with the box quoting the text. Callers pass the text as the real evaluator shows it,
// with blanks removed, so "( 1 + 2" is quoted as "(1+2".
Result real_unable(const std::string& text) { return fails(2, {"PARRGT 2: " + kUnable + text}); }
// The same refusal from PARIGT, which quotes the text as it stands: "(  )" stays "(  )".
Result int_unable(const std::string& text) { return fails(2, {"PARIGT 2: " + kUnable + text}); }
// Both evaluators give status 1 with the fixed box; this keeps the group cases at the end of the
// table to one line each.
ExpressionCase ends_with_operator(const char* name, const std::string& text) {
  return {name, text, fails(1, {"PARRGT 1: " + kEndsWithOperator}),
          fails(1, {"PARIGT 1: " + kEndsWithOperator})};
}

// Gtest builds a new fixture for each case, so each case starts with an empty recorder.
class Expressions : public test::RuntimeTest, public ::testing::WithParamInterface<ExpressionCase> {
 protected:
  // Drains the recorder into the "ROUTINE number: text" form of Result::messages and checks that
  // every message has severity 3.
  std::vector<std::string> said() {
    std::vector<std::string> out;
    for (const test::Message& m : recorder_.messages()) {
      EXPECT_EQ(m.severity, 3);
      out.push_back(m.routine + " " + std::to_string(m.number) + ": " + m.trimmed());
    }
    // Clearing is needed because said() is called once per evaluator; without it the integer half
    // would also report the real half's boxes.
    recorder_.clear();
    return out;
  }
  test::MessageRecorder recorder_;
};

// Both evaluators run on the same text, and each is checked for status, value and messages in
// turn.
TEST_P(Expressions, EvaluateAsTheMachineDoes) {
  const ExpressionCase& c = GetParam();
  // The sentinels show that a failed evaluation leaves the output alone: on any nonzero status the
  // check expects -99.5 to remain. The status starts at -1, which no case expects, so an evaluator
  // that never sets it fails the test.
  double real = -99.5;
  int status = -1;
  PARRGT(c.text, real, status);
  EXPECT_EQ(status, c.real.status) << "real";
  // EXPECT_DOUBLE_EQ allows a few ULPs, so results such as 1.5E-3*2 can match 0.003 even though
  // neither is exact in binary.
  EXPECT_DOUBLE_EQ(real, c.real.status == 0 ? c.real.value : -99.5) << "real";
  EXPECT_EQ(said(), c.real.messages) << "real";

  // The same untouched-output check for the integer evaluator, with -99 as the sentinel.
  int integer = -99;
  status = -1;
  PARIGT(c.text, integer, status);
  EXPECT_EQ(status, c.integer.status) << "integer";
  EXPECT_EQ(integer, c.integer.status == 0 ? static_cast<int>(c.integer.value) : -99) << "integer";
  EXPECT_EQ(said(), c.integer.messages) << "integer";
}

// Builds n factors of one, for example factors(3) = "1*1*1". Twenty factors evaluate to 1;
// twenty-one are refused with status 2 by both evaluators.
std::string factors(int n) {
  std::string t = "1";
  for (int k = 1; k < n; ++k) t += "*1";
  return t;
}

// The integer limits are split by who refuses them: 2147483648 as an operand fails in PARIVL with
// status 1, while 2147483647+1 reads both operands and the evaluator refuses the sum with status
// 2. That is why the smallest int is written as -2147483647-1.
INSTANTIATE_TEST_SUITE_P(
    Parameters, Expressions,
    ::testing::Values(
        // The machine's own table.
        ExpressionCase{"product_then_sum", "2*3+4", {0, 10}, {0, 10}},
        ExpressionCase{"sum_then_product", "2+3*4", {0, 14}, {0, 14}},
        ExpressionCase{"differences_from_the_left", "2-3-4", {0, -5}, {0, -5}},
        ExpressionCase{"quotients_from_the_left", "12/3/2", {0, 2}, {0, 2}},
        ExpressionCase{"quotient", "7/2", {0, 3.5}, {0, 3}},
        ExpressionCase{"leading_minus", "-3", {0, -3}, {0, -3}},
        ExpressionCase{"leading_plus", "+3", {0, 3}, {0, 3}},
        ExpressionCase{"minus_minus", "2--3", {0, 5}, {0, 5}},
        ExpressionCase{"times_minus", "2*-3", {0, -6}, {0, -6}},
        ExpressionCase{"divide_minus", "8/-2", {0, -4}, {0, -4}},
        ExpressionCase{"divide_minus_then_times", "8/-2*3", {0, -12}, {0, -12}},
        ExpressionCase{"divide_minus_truncates_towards_zero", "7/-2", {0, -3.5}, {0, -3}},
        ExpressionCase{"times_then_divide_minus", "3*8/-2/2", {0, -6}, {0, -6}},
        ExpressionCase{"minus_power", "-2**2", {0, -4}, {0, -4}},
        ExpressionCase{"power_chain", "2**3**2", {0, 64}, {0, 64}},
        ExpressionCase{"power_first", "2*3**2", {0, 18}, {0, 18}},
        ExpressionCase{"negative_power", "2**(-2)", {0, 0.25}, {0, 0}},
        ExpressionCase{"minus_one_odd_negative_power", "(-1)**(-3)", {0, -1}, {0, -1}},
        ExpressionCase{"power_of_group", "2*(3)**2", {0, 18}, {0, 18}},
        ExpressionCase{"power_in_group", "(2**(1+1))*3", {0, 12}, {0, 12}},
        ExpressionCase{"group_times", "(1+2)*3", {0, 9}, {0, 9}},
        ExpressionCase{"group_plus", "2*(3)+4", {0, 10}, {0, 10}},
        ExpressionCase{"nested_differences", "1-(2-(3-4))", {0, -2}, {0, -2}},
        ExpressionCase{"nested_groups", "2*(1+(3*(4-1)))", {0, 20}, {0, 20}},
        // A sign inside a group, or after one: no group ends with an operator.
        ExpressionCase{"signed_group", "(-2)", {0, -2}, {0, -2}},
        ExpressionCase{"group_times_minus", "(2)*-1", {0, -2}, {0, -2}},
        ExpressionCase{"minus_group", "-(3)", {0, -3}, {0, -3}},
        ExpressionCase{"blanks_before_close", "(2 - 1 )*3", {0, 3}, fails(1, {kNotInteger + " 1"})},
        // Parentheses that do not pair are refused, in both evaluators
        // with the box.
        ExpressionCase{"missing_close", "(1+2", real_unable("(1+2"), int_unable("(1+2")},
        ExpressionCase{"surplus_close", "1+2)", real_unable("1+2)"), int_unable("1+2)")},
        ExpressionCase{"surplus_close_inside", "1+2)*5", real_unable("1+2)*5"), int_unable("1+2)*5")},
        ExpressionCase{"one_of_two_closed", "((2)", real_unable("((2)"), int_unable("((2)")},
        ExpressionCase{"closed_then_reopened", "(1))+((2)", real_unable("(1))+((2)"),
                       int_unable("(1))+((2)")},
        ExpressionCase{"blanks_removed_in_the_box", "( 1 + 2", real_unable("(1+2"),
                       fails(1, {kNotInteger + " 1"})},
        ExpressionCase{"exponent_sign", "1.5E-3*2", {0, 0.003}, fails(1, {kNotInteger + "1.5E"})},
        ExpressionCase{"sign_after_digit", "1.5-3", {0, -1.5}, fails(1, {kNotInteger + "1.5"})},
        ExpressionCase{"value_before_open", "2(3)", real_unable("2(3)"), fails(2)},
        ExpressionCase{"groups_side_by_side", "(1)(2)", real_unable("(1)(2)"), fails(1)},
        ExpressionCase{"leading_times", "*3", real_unable("*3"), fails(3)},
        ExpressionCase{"ends_with_operator", "1+", fails(1, {"PARRGT 1: " + kEndsWithOperator}),
                       fails(1, {"PARIGT 1: " + kEndsWithOperator})},
        ExpressionCase{"ends_with_operator_and_open", "1*(", fails(1, {"PARRGT 1: " + kEndsWithOperator}),
                       fails(1, {"PARIGT 1: " + kEndsWithOperator})},
        // Power forms whose power still waits when the reduction runs.
        ExpressionCase{"power_of_signed", "2**-2", real_unable("2**-2"), fails(1)},
        ExpressionCase{"power_of_group_then_times", "2**(1+1)*3", real_unable("2**(1+1)*3"), fails(1)},
        ExpressionCase{"power_of_group_then_plus", "2**(1+1)+3", real_unable("2**(1+1)+3"), fails(1)},
        ExpressionCase{"power_of_group_at_end", "2**(1+1)", {0, 4}, {0, 4}},
        // Blanks: the real evaluator removes them, the integer one reads
        // its operands as they stand.
        ExpressionCase{"blanks", "1 + 2 * 3", {0, 7}, fails(1, {kNotInteger + " 2"})},
        ExpressionCase{"blank_after_operand", "1 +2*3", {0, 7}, {0, 7}},
        ExpressionCase{"truncation", "-7/2", {0, -3.5}, {0, -3}},
        // Operands the readers refuse.
        ExpressionCase{"comma", "1,5+2",
                       fails(2, {"PARRVL 2: Assigned value is not recognised as a real@1,5"}),
                       fails(1, {kNotInteger + "1,5"})},
        ExpressionCase{"name", "2*x", fails(3, {"PARRVL 3: Assigned value is not recognised as a real@x"}),
                       fails(1, {kNotInteger + "x"})},
        ExpressionCase{"long_operand", "1+" + std::string(41, '1'),
                       fails(1, {"PARRVL 1: Assigned value can be no longer than 40 characters"}),
                       fails(1, {kNotInteger + std::string(41, '1')})},
        // No undefined arithmetic, in either evaluator.
        ExpressionCase{"empty", "", real_unable(""), int_unable("")},
        ExpressionCase{"blank", "   ", real_unable(""), int_unable("")},
        ExpressionCase{"non_finite_inside", "1/(1/0)", real_unable("1/(1/0)"), int_unable("1/(1/0)")},
        ExpressionCase{"overflow", "1E308*10", real_unable("1E308*10"), fails(1, {kNotInteger + "1E308"})},
        ExpressionCase{"zero_to_negative_power", "0**(-1)", real_unable("0**(-1)"), int_unable("0**(-1)")},
        ExpressionCase{"root_of_negative", "(-8)**0.5", real_unable("(-8)**0.5"),
                       fails(1, {kNotInteger + "0.5"})},
        ExpressionCase{"largest_integer", "2147483647", {0, 2147483647.0}, {0, 2147483647}},
        ExpressionCase{"integer_operand_too_large",
                       "2147483648",
                       {0, 2147483648.0},
                       fails(1, {kNotInteger + "2147483648"})},
        ExpressionCase{"sum_too_large", "2147483647+1", {0, 2147483648.0}, int_unable("2147483647+1")},
        ExpressionCase{"smallest_integer", "-2147483647-1", {0, -2147483648.0}, {0, -2147483648.0}},
        ExpressionCase{"quotient_too_large",
                       "(-2147483647-1)/(-1)",
                       {0, 2147483648.0},
                       int_unable("(-2147483647-1)/(-1)")},
        ExpressionCase{"product_too_large", "46341*46341", {0, 2147488281.0}, int_unable("46341*46341")},
        ExpressionCase{"power_too_large", "2**31", {0, 2147483648.0}, int_unable("2**31")},
        ExpressionCase{"power_just_fits", "(-2)**31", {0, -2147483648.0}, {0, -2147483648.0}},
        ExpressionCase{"long_power_of_one", "1**2147483647", {0, 1}, {0, 1}},
        ExpressionCase{"long_power_of_minus_one", "(-1)**2147483647", {0, -1}, {0, -1}},
        ExpressionCase{"twenty_factors", factors(20), {0, 1}, {0, 1}},
        ExpressionCase{"twenty_one_factors", factors(21), real_unable(factors(21)), int_unable(factors(21))},
        // A missing ")" is not supplied by the end; a ")" before any value
        // is unpaired too, refused with the box by both evaluators.
        ExpressionCase{"two_missing_close", "((1+2", real_unable("((1+2"), int_unable("((1+2")},
        ExpressionCase{"four_missing_close", "2*((((1+2", real_unable("2*((((1+2"), int_unable("2*((((1+2")},
        ExpressionCase{"deep_pairs", "2*((((1+2))))", {0, 6}, {0, 6}},
        ExpressionCase{"close_first", ")1", real_unable(")1"), int_unable(")1")},
        // A pair with nothing inside is refused with the box by both
        // evaluators (the machine would read it as 0). The real evaluator
        // has removed the blanks; the integer one quotes the text as it
        // stands.
        ExpressionCase{"empty_pair", "()", real_unable("()"), int_unable("()")},
        ExpressionCase{"empty_pair_in_pair", "(())", real_unable("(())"), int_unable("(())")},
        ExpressionCase{"blank_pair", "(  )", real_unable("()"), int_unable("(  )")},
        ExpressionCase{"empty_pair_times", "()*5", real_unable("()*5"), int_unable("()*5")},
        ExpressionCase{"empty_pair_plus", "()+1", real_unable("()+1"), int_unable("()+1")},
        ExpressionCase{"blank_pair_in_pair_plus", "((  ))+3", real_unable("(())+3"), int_unable("((  ))+3")},
        ExpressionCase{"empty_pair_after_a_value", "1+()*2", real_unable("1+()*2"), int_unable("1+()*2")},
        ExpressionCase{"empty_pair_then_more", "2*()+1", real_unable("2*()+1"), int_unable("2*()+1")},
        // After an operator at the end of the text the expression ends
        // with that operator, as it always did.
        ExpressionCase{"times_empty_pair", "2*()", fails(1, {"PARRGT 1: " + kEndsWithOperator}),
                       fails(1, {"PARIGT 1: " + kEndsWithOperator})},
        ExpressionCase{"minus_empty_pair", "-()", fails(1, {"PARRGT 1: " + kEndsWithOperator}),
                       fails(1, {"PARIGT 1: " + kEndsWithOperator})},
        ExpressionCase{"plus_empty_pair_in_pair", "1+(())", fails(1, {"PARRGT 1: " + kEndsWithOperator}),
                       fails(1, {"PARIGT 1: " + kEndsWithOperator})},
        // A group that ends with an operator ends the expression there,
        // whatever follows and at any depth, blanks before its ")" or not
        // (the machine would drop the operator).
        ends_with_operator("group_minus_then_times", "(20-)*2"),
        ends_with_operator("group_minus_blanks_then_times", "(2 - )*2"),
        ends_with_operator("inner_group_minus", "((2-))*3"),
        ends_with_operator("group_plus_then_plus", "(1+)+1"),
        ends_with_operator("group_of_minus_then_plus", "(-)+1"),
        ends_with_operator("group_of_plus_then_times", "(+)*5"),
        ends_with_operator("group_times_then_times", "(2*)*3"),
        ends_with_operator("group_power_sign", "(2**)+1"),
        ends_with_operator("group_divide_at_the_end", "3*(4/)")),
    test::NameBy<&ExpressionCase::name>{});

// Unlike ExpressionCase, no message is stored here; the test derives the expected box from the
// status.
struct RealCase {
  const char* name;
  std::string text;
  int status;
  double value;
};
TNET_PRINT_CASE_AS(RealCase, name)

class RealReader : public test::RuntimeTest, public ::testing::WithParamInterface<RealCase> {
 protected:
  test::MessageRecorder recorder_;
};

// Checks PARRVL directly: status, value, and at most one box whose number equals the status.
TEST_P(RealReader, ReadsTheNumberSyntax) {
  const RealCase& c = GetParam();
  // As above, the sentinel must survive any failure.
  double v = -99.5;
  int status = -1;
  PARRVL(c.text, v, status);
  EXPECT_EQ(status, c.status);
  EXPECT_DOUBLE_EQ(v, c.status == 0 ? c.value : -99.5);
  // A successful read must say nothing, so the test returns before the message checks.
  if (c.status == 0) {
    EXPECT_TRUE(recorder_.messages().empty());
    return;
  }
  // Exactly one box per failure; a second one would show a double report.
  ASSERT_EQ(recorder_.messages().size(), 1u);
  const test::Message& m = recorder_.messages()[0];
  EXPECT_EQ(m.routine, "PARRVL");
  EXPECT_EQ(m.number, c.status);
  const std::string trimmed = std::string(text::rtrim(c.text));
  EXPECT_EQ(m.trimmed(), c.status == 1 ? "Assigned value can be no longer than 40 characters"
                                       : "Assigned value is not recognised as a real@" + trimmed);
}

// Forty characters are accepted (39 zeros and a "1") and forty-one give status 1. A sign after the
// digits is read as an exponent, so "1.5+3" is 1500 and "1.5-3" is 0.0015. A comma gives status 2,
// and every other refusal gives status 3, including inf, NaN and values beyond the double range.
INSTANTIATE_TEST_SUITE_P(
    Parameters, RealReader,
    ::testing::Values(
        RealCase{"integer", "5", 0, 5}, RealCase{"decimal", "-2.5", 0, -2.5},
        RealCase{"leading_point", ".5", 0, 0.5}, RealCase{"trailing_point", "5.", 0, 5},
        RealCase{"plus", "+7", 0, 7}, RealCase{"leading_blanks", "   7", 0, 7},
        RealCase{"trailing_blanks", "7   ", 0, 7}, RealCase{"e_exponent", "1.5E2", 0, 150},
        RealCase{"d_exponent", "1.5d-2", 0, 0.015}, RealCase{"signed_exponent", "2e+3", 0, 2000},
        RealCase{"sign_exponent", "1.5+3", 0, 1500}, RealCase{"sign_exponent_minus", "1.5-3", 0, 0.0015},
        RealCase{"underflow", "1E-400", 0, 0}, RealCase{"forty", std::string(39, '0') + "1", 0, 1},
        RealCase{"forty_one", std::string(40, '0') + "1", 1, 0}, RealCase{"comma", "1,5", 2, 0},
        RealCase{"empty", "", 3, 0}, RealCase{"all_blank", "    ", 3, 0},
        RealCase{"exponent_without_digits", "1.5E", 3, 0}, RealCase{"exponent_alone", "E5", 3, 0},
        RealCase{"two_points", "1.2.3", 3, 0}, RealCase{"two_signs", "--1", 3, 0},
        RealCase{"sign_alone", "+", 3, 0}, RealCase{"point_alone", ".", 3, 0},
        RealCase{"inner_blank", "1 5", 3, 0}, RealCase{"hexadecimal", "0x10", 3, 0},
        RealCase{"infinity", "inf", 3, 0}, RealCase{"infinity_word", "INFINITY", 3, 0},
        RealCase{"not_a_number", "NaN", 3, 0}, RealCase{"beyond_double", "1E309", 3, 0},
        RealCase{"beyond_double_sign", "-1.0+999", 3, 0}),
    test::NameBy<&RealCase::name>{});

// The value is an int because PARIVL returns one; on a refusal the expected value is ignored.
struct IntegerCase {
  const char* name;
  std::string text;
  int status;
  int value;
};
TNET_PRINT_CASE_AS(IntegerCase, name)

class IntegerReader : public test::RuntimeTest, public ::testing::WithParamInterface<IntegerCase> {
 protected:
  test::MessageRecorder recorder_;
};

// PARIVL takes digits with optional trailing blanks; a sign, a leading blank, a point or a letter
// each give status 1.
TEST_P(IntegerReader, ReadsDigitsOnly) {
  const IntegerCase& c = GetParam();
  int v = -99;
  int status = -1;
  // The same sentinels as the real reader: v must stay -99 and the status must be set.
  PARIVL(c.text, v, status);
  EXPECT_EQ(status, c.status);
  EXPECT_EQ(v, c.status == 0 ? c.value : -99);
  if (c.status == 0) {
    EXPECT_TRUE(recorder_.messages().empty());
    return;
  }
  ASSERT_EQ(recorder_.messages().size(), 1u);
  EXPECT_EQ(recorder_.messages()[0].routine, "PARIVL");
  // Only the routine and the text are checked here; the quoted text keeps any leading blank, so "
  // 1" is quoted as " 1".
  EXPECT_EQ(recorder_.messages()[0].trimmed(),
            "Assigned value is not recognised as an integer@" + std::string(text::rtrim(c.text)));
}

// Leading zeros are allowed ("0123" reads as 123). 2147483647 is the largest accepted value, and
// one more, or any longer run of digits, gives status 1.
INSTANTIATE_TEST_SUITE_P(
    Parameters, IntegerReader,
    ::testing::Values(IntegerCase{"digits", "0123", 0, 123}, IntegerCase{"trailing_blanks", "42  ", 0, 42},
                      IntegerCase{"largest", "2147483647", 0, 2147483647},
                      IntegerCase{"above_largest", "2147483648", 1, 0},
                      IntegerCase{"far_above", "99999999999999999999999", 1, 0},
                      IntegerCase{"sign", "-1", 1, 0}, IntegerCase{"leading_blank", " 1", 1, 0},
                      IntegerCase{"point", "1.0", 1, 0}, IntegerCase{"letter", "12a", 1, 0}),
    test::NameBy<&IntegerCase::name>{});

}  // namespace
}  // namespace tnet
