// The statements of a parameter case through PARAMC, from small parameters
// files on unit 3 over PARMOD (support/param_model.hpp): the echo, the
// keywords and their short forms, comments, the separator, GET, ON and OFF,
// the failure count, the end of the file against a read error, over-long
// lines, a SCALE refused for each kind of real value; and the
// classification of references. The fixture checks after every test that
// the WORKI top is back where it was, so no statement kept what it
// borrowed.
#include "parameters/statements.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "diagnostics/strings.hpp"
#include "diagnostics/undefined.hpp"
#include "io/units.hpp"
#include "parameters/node_changes_impl.hpp"
#include "parameters/reference_class_impl.hpp"
#include "store/control_constants.hpp"
#include "store/run_state.hpp"
#include "store/state/unit_numbers.hpp"
#include "store/store.hpp"
#include "store/text.hpp"
#include "support/param_fixture.hpp"
#include "support/param_names.hpp"

namespace tnet {
namespace {

namespace pm = test::parmod;

class Statements : public test::ParamModelTest {
 protected:
  struct Case {
    int failed = -1;   // IERR
    int ios = 0;       // IOS
    std::string line;  // LINE(1..LLEN)
  };
  // Writes the lines as the parameters file, opens it on unit 3 and runs
  // PARAMC once with the listing as its output unit.
  Case run(const std::vector<std::string>& lines) {
    {
      std::ofstream out("CASE.PAR");
      for (const std::string& l : lines) out << l << '\n';
    }
    EXPECT_EQ(io::open(unit::kParameters, "CASE.PAR", io::Form::Formatted, "OLD", io::Access::Read), 0);
    return run_open();
  }
  Case run_open() {
    Case c;
    FStr<256> line;
    int llen = -1;
    PARAMC(unit::kParameters, unit::kListing, c.failed, c.ios, line.ref(), llen);
    if (llen >= 0) c.line = std::string(line.view().substr(0, static_cast<std::size_t>(llen)));
    return c;
  }
  ModelStore& s = store();
};

// The echo lines of the listing (the message boxes left out).
std::vector<std::string> echoes(const std::vector<std::string>& listing) {
  std::vector<std::string> out;
  for (const std::string& l : listing)
    if (l.empty() || l[0] != '@') out.push_back(l);
  return out;
}

TEST_F(Statements, EachStatementIsEchoedCompactedAndApplied) {
  const int page_lines = s.PRTINF(2);
  const Case c = run({"# parameters of the case", "", "   CHANGE T1 = 25    # the first panel",
                      "C QI:'#1,3' = 2*3", "SC T:* * 2", "S K*2", "CH VEC(2) = 7 , 8", "OF GL(1,2)",
                      "ON GL(2,1,2)", "OFF M(7,8)", "G SUB", "CHANGE T1 = 55", "GE 0", "CHANGE TIMEND = 50",
                      "CHANGE N = 2**3", "  !FINAL = 'next case'", "CHANGE T2 = 99"});
  EXPECT_EQ(listing_.lines(), (std::vector<std::string>{
                                  " CHANGE  T1=25",
                                  " CHANGE  QI:'#1,3'=2*3",
                                  " SCALE   T:**2",  // the last "*" separates: T:* scaled by 2
                                  " SCALE   K*2",
                                  " CHANGE  VEC(2)=7,8",
                                  " OFF     GL(1,2)",
                                  " ON      GL(2,1,2)",
                                  " OFF     M(7,8)",
                                  " GET     SUB",
                                  " CHANGE  T1=55",
                                  " GET     0",
                                  " CHANGE  TIMEND=50",
                                  " CHANGE  N=2**3",
                              }));
  EXPECT_EQ(said(), std::vector<std::string>{});
  EXPECT_EQ(s.PRTINF(2), page_lines) << "the echo is not counted in the page lines";
  // The case ends at the next header, which is handed back compacted.
  EXPECT_EQ(c.failed, 0);
  EXPECT_EQ(c.ios, 0);
  EXPECT_EQ(c.line, "!FINAL='next case'");

  EXPECT_EQ(s.TEMP(1), 50.0);          // 25, then scaled
  EXPECT_EQ(s.TEMP(2), 60.0);          // scaled, the next case not read
  EXPECT_EQ(s.TEMP(pm::kSub1), 55.0);  // T1 after GET SUB
  EXPECT_EQ(s.FTEMP(1), 30.0);         // T:* takes the fluid nodes too
  EXPECT_EQ(s.QINT(1), 6.0);
  EXPECT_EQ(s.QINT(3), 6.0);
  EXPECT_EQ(s.UCNR(1), 3.0);                          // K
  EXPECT_EQ(s.UCNR(2), 50.0);                         // the user constant TIMEND ...
  EXPECT_EQ(cc::TIMEND(), 3600.0);                    // ... hides the control constant
  EXPECT_EQ(s.UCNI(1), 8);                            // N
  EXPECT_EQ(s.ARRR(s.AINF(s.ARPT(2) + 2) + 1), 7.0);  // VEC(2)
  EXPECT_EQ(s.ARRR(s.AINF(s.ARPT(2) + 2) + 2), 8.0);  // VEC(3)
  EXPECT_EQ(s.GLST(1), 'I');
  EXPECT_EQ(s.GLST(2), 'A');
  EXPECT_EQ(s.FLST(1), 'I');

  // The driver calls again for the next case, which starts in the main model.
  const Case next = run_open();
  EXPECT_EQ(next.failed, 0);
  EXPECT_EQ(next.ios, io::kEndOfFile);
  EXPECT_EQ(s.TEMP(2), 99.0);
}

// One statement line: its echo (empty: none), its messages and the count.
struct LineCase {
  std::string name;
  std::string line;
  std::string echo;
  std::vector<std::string> messages;
  int failed = 0;
};
TNET_PRINT_CASE_AS(LineCase, name)

class StatementLines : public Statements, public ::testing::WithParamInterface<LineCase> {};

TEST_P(StatementLines, EchoMessagesAndCount) {
  const LineCase& lc = GetParam();
  const Case c = run({lc.line});
  const std::vector<std::string> expected_echo =
      lc.echo.empty() ? std::vector<std::string>{} : std::vector<std::string>{lc.echo};
  EXPECT_EQ(echoes(listing_.lines()), expected_echo);
  EXPECT_EQ(said(), lc.messages);
  EXPECT_EQ(c.failed, lc.failed);
  EXPECT_EQ(c.ios, io::kEndOfFile);
}

const std::string kUnrecognised = "PARRD 2 3: Unrecognised Parameter Case command@";

INSTANTIATE_TEST_SUITE_P(
    Parameters, StatementLines,
    ::testing::Values(
        // Keywords and their leading parts, each followed by a blank.
        LineCase{"G", "G 0", " GET     0", {}, 0}, LineCase{"GE", "GE 0", " GET     0", {}, 0},
        LineCase{"GET", "GET 0", " GET     0", {}, 0},
        LineCase{"GET_path", "GET SUB:A", " GET     SUB:A", {}, 0},
        LineCase{"GET_then_letter", "GETSUB", "", {kUnrecognised + "GETSUB"}, 1},
        LineCase{"GET_then_tab", "GET\tSUB", "", {kUnrecognised + "GET?SUB"}, 1},
        LineCase{"leading_blanks", "    CHANGE T1=5", " CHANGE  T1=5", {}, 0},
        LineCase{"leading_tab", "\tCHANGE T1=5", "", {kUnrecognised + "?CHANGE T1=5"}, 1},
        LineCase{"lower_case", "change T1=5", "", {kUnrecognised + "change T1=5"}, 1},
        LineCase{"longer_word", "CHANGES T1=5", "", {kUnrecognised + "CHANGES T1=5"}, 1},
        LineCase{"C", "C T1=5", " CHANGE  T1=5", {}, 0}, LineCase{"S", "S T1*2", " SCALE   T1*2", {}, 0},
        LineCase{"ON", "ON GL(1,2)", " ON      GL(1,2)", {}, 0},
        LineCase{"OF", "OF GL(1,2)", " OFF     GL(1,2)", {}, 0},
        LineCase{"OFF", "OFF GL:SUB:(1,11)", " OFF     GL:SUB:(1,11)", {}, 0},
        LineCase{"O_alone", "O GL(1,2)", "", {kUnrecognised + "O GL(1,2)"}, 1},
        LineCase{"ON_no_blank", "ONGL(1,2)", "", {kUnrecognised + "ONGL(1,2)"}, 1},
        // The command message quotes the line as read, cut with its head to
        // 150 characters.
        LineCase{"unrecognised_long",
                 "X" + std::string(200, 'y'),
                 "",
                 {kUnrecognised + "X" + std::string(150 - 37, 'y')},
                 1},
        // A "#" outside quotes ends the statement; inside quotes it stays.
        LineCase{"comment_after", "CHANGE T1 = 5  # = 6", " CHANGE  T1=5", {}, 0},
        LineCase{"hash_in_quotes", "CHANGE L1 = 'no #1'", " CHANGE  L1='no #1'", {}, 0},
        // The statements' own refusals.
        LineCase{"GET_unknown",
                 "GET NOSUCH",
                 " GET     NOSUCH",
                 {"PARAMC 1 3: Unrecognised submodel name@NOSUCH"},
                 1},
        LineCase{"GET_nothing", "GET", " GET     ", {"PARAMC 1 3: Unrecognised submodel name@"}, 1},
        LineCase{
            "GET_no_path", "GET (SUB", " GET     (SUB", {"PARAMC 1 3: Unrecognised submodel name@(SUB"}, 1},
        LineCase{"ON_without_parenthesis",
                 "ON GL",
                 " ON      GL",
                 {"PARAMC 2 3: Invalid conductor reference@GL"},
                 1},
        LineCase{
            "CHANGE_without_equals", "CHANGE T1 5", " CHANGE  T15", {"PARAMC 3 3: Invalid statement@T15"}, 1},
        LineCase{
            "SCALE_with_equals", "SCALE T1 = 2", " SCALE   T1=2", {"PARAMC 3 3: Invalid statement@T1=2"}, 1},
        // The last "=" separates, also inside a quoted value: the reference
        // "L1='a" names no constant.
        LineCase{"last_equals",
                 "CHANGE L1 = 'a=b'",
                 " CHANGE  L1='a=b'",
                 {"PARCCT 1 3: Unrecognised entity reference@L1='a"},
                 1},
        // An applier's failure is counted; its box is its own.
        LineCase{"applier_fails",
                 "OFF GP(7,8)",
                 " OFF     GP(7,8)",
                 {"PARCND 10 3: Cannot change status of GPs"},
                 1},
        LineCase{"ON_not_a_conductor",
                 "ON T(1,2)",
                 " ON      T(1,2)",
                 {"PARCND 1 3: Invalid entity type - not a conductor"},
                 1}),
    test::NameBy<&LineCase::name>{});

// SCALE of every kind of real value, through the statement: a product that
// would not be finite (-100 x 1E307) and an undefined value are refused
// apart, each with its own box under the kind's message number; the value
// is left as it was. `other` (10 before the statement), when given, is a
// second value the reference names, whose product 1E308 still fits: scaled
// all the same, except after an array's refusal, which stores nothing.
struct ScaleKind {
  const char* name;
  const char* reference;
  double& (*value)();
  double& (*other)();
  std::string overflow;         // the box of the refused product
  std::string undefined;        // the box of the undefined value; empty: none, and no failure
  bool stores_nothing = false;  // a refused product stops the whole statement
};
TNET_PRINT_CASE_AS(ScaleKind, name)

enum class Scaled { Overflowing, Undefined };
[[maybe_unused]] void PrintTo(Scaled s, std::ostream* os) {
  *os << (s == Scaled::Overflowing ? "overflowing" : "undefined");
}

std::string scale_case_name(const ::testing::TestParamInfo<std::tuple<ScaleKind, Scaled>>& info) {
  return std::string(std::get<0>(info.param).name) +
         (std::get<1>(info.param) == Scaled::Overflowing ? "_overflowing" : "_undefined");
}

double& array_element(int array, int k) {
  return store().ARRR(store().AINF(store().ARPT(array) + 2) + k - 1);
}

std::string node_undefined_box(const std::string& routine, const std::string& node10,
                               const std::string& path) {
  return routine + " 1 3: " + std::string(kUndefinedProblem) + "@" + std::string(kUndefinedAction) +
         "solution. Node " + node10 + " in sub-model " + path;
}

const std::string kNotFinite = "Cannot scale: a scaled value would not be finite@";
const std::string kConductorUndefined =
    "PARSTR 2 3: " + std::string(kUndefinedProblem) + "@" + std::string(kUndefinedAction) + "solution";

class ScaleRefusals : public Statements,
                      public ::testing::WithParamInterface<std::tuple<ScaleKind, Scaled>> {};

TEST_P(ScaleRefusals, LeaveTheValueAndSaySo) {
  const auto& [kind, scaled] = GetParam();
  const bool overflowing = scaled == Scaled::Overflowing;
  if (overflowing)
    kind.value() = -100;
  else
    SETUND(kind.value());
  if (kind.other != nullptr) kind.other() = 10;

  const Case c = run({std::string("SCALE ") + kind.reference + " * 1E307"});
  const std::string box = overflowing ? kind.overflow : kind.undefined;
  EXPECT_EQ(said(), box.empty() ? std::vector<std::string>{} : std::vector<std::string>{box});
  EXPECT_EQ(c.failed, box.empty() ? 0 : 1);
  if (overflowing)
    EXPECT_EQ(kind.value(), -100.0);
  else
    EXPECT_TRUE(SLUNDF(kind.value()));
  if (kind.other != nullptr) {
    EXPECT_EQ(kind.other(), overflowing && kind.stores_nothing ? 10.0 : 10 * 1e307);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ScaleRefusals,
    ::testing::Combine(
        ::testing::Values(
            ScaleKind{"thermal_node", "T:'#1,3'", []() -> double& { return store().TEMP(1); },
                      []() -> double& { return store().TEMP(3); },
                      "PARSNR 1 3: " + kNotFinite + " Node 1 in main model",
                      node_undefined_box("PARSNR", "         1", "PARMOD")},
            ScaleKind{"fluid_node", "T:A:*", []() -> double& { return store().FTEMP(4); },
                      []() -> double& { return store().FTEMP(5); },
                      "PARSFR 1 3: " + kNotFinite + " Node 31 in model A (PARMOD:SUB:A)",
                      node_undefined_box("PARSFR", "        31", "PARMOD:SUB:A")},
            ScaleKind{"conductor", "GL:SUB:(*)", []() -> double& { return store().GLIN(7); },
                      []() -> double& { return store().GLIN(6); }, "PARSTR 2 3: " + kNotFinite + "GL:SUB:(*)",
                      kConductorUndefined},
            ScaleKind{"user_constant", "SUB:K", []() -> double& { return store().UCNR(4); }, nullptr,
                      "PARCCR 2 3: " + kNotFinite + "SUB:K", "PARCCR 2 3: K is undefined - cannot scale."},
            ScaleKind{"control_constant", "OUTINT", []() -> double& { return cc::OUTINT(); }, nullptr,
                      "PARCCR 2 3: " + kNotFinite + "OUTINT",
                      "PARCCR 2 3: OUTINT is undefined - cannot scale."},
            // An undefined array element is passed over without a box.
            ScaleKind{"array_element", "SUB:SVEC(*)", []() -> double& { return array_element(6, 2); },
                      []() -> double& { return array_element(6, 1); },
                      "PARARR 9 3: " + kNotFinite + "SUB:SVEC(*)", "", true},
            ScaleKind{"array_element_by_index", "SUB:SVEC(2)",
                      []() -> double& { return array_element(6, 2); }, nullptr,
                      "PARARR 9 3: " + kNotFinite + "SUB:SVEC(2)", "", true}),
        ::testing::Values(Scaled::Overflowing, Scaled::Undefined)),
    scale_case_name);

TEST_F(Statements, FailedStatementsAreCountedAndTheOthersStillApplied) {
  const Case c = run({"GET SUB", "GET NOSUCH", "CHANGE T1 = 7", "CHANGE T2 = 1+", "NOT A STATEMENT",
                      "SCALE T3 * 2", "ON GL"});
  EXPECT_EQ(c.failed, 4);
  EXPECT_EQ(c.ios, io::kEndOfFile);
  EXPECT_EQ(s.TEMP(1), 7.0);  // the failed GET left the case in the main model
  EXPECT_EQ(s.TEMP(pm::kSub1), 50.0);
  EXPECT_EQ(s.TEMP(2), 30.0);
  EXPECT_EQ(s.TEMP(3), 80.0);
  // The whole listing, character for character: each echo, then the box of
  // its statement.
  EXPECT_EQ(listing_.lines(), (std::vector<std::string>{
                                  " GET     SUB",
                                  " GET     NOSUCH",
                                  "@                          ",
                                  "@---------------------------------------------------- | MESSAGE    1 |-",
                                  "@                          ",
                                  "@@@@  FAILURE              ",
                                  "@                          ",
                                  "@     Problem............: Unrecognised submodel name",
                                  "@                          NOSUCH",
                                  "@                          ",
                                  "@     Reference..........: (PARAMC,   1)",
                                  "@                          ",
                                  "@----------------------------------------------------------------------",
                                  "@                          ",
                                  " CHANGE  T1=7",
                                  " CHANGE  T2=1+",
                                  "@                          ",
                                  "@---------------------------------------------------- | MESSAGE    2 |-",
                                  "@                          ",
                                  "@@@@  FAILURE              ",
                                  "@                          ",
                                  "@     Problem............: Illegal expression - ends with an operator",
                                  "@                          ",
                                  "@     Reference..........: (PARRGT,   1)",
                                  "@                          ",
                                  "@----------------------------------------------------------------------",
                                  "@                          ",
                                  "@                          ",
                                  "@---------------------------------------------------- | MESSAGE    3 |-",
                                  "@                          ",
                                  "@@@@  FAILURE              ",
                                  "@                          ",
                                  "@     Problem............: Unrecognised Parameter Case command",
                                  "@                          NOT A STATEMENT",
                                  "@                          ",
                                  "@     Reference..........: (PARRD,   2)",
                                  "@                          ",
                                  "@----------------------------------------------------------------------",
                                  "@                          ",
                                  " SCALE   T3*2",
                                  " ON      GL",
                                  "@                          ",
                                  "@---------------------------------------------------- | MESSAGE    4 |-",
                                  "@                          ",
                                  "@@@@  FAILURE              ",
                                  "@                          ",
                                  "@     Problem............: Invalid conductor reference",
                                  "@                          GL",
                                  "@                          ",
                                  "@     Reference..........: (PARAMC,   2)",
                                  "@                          ",
                                  "@----------------------------------------------------------------------",
                                  "@                          ",
                              }));
}

// Empty parentheses in a value are refused in real and integer statements
// alike, the value left as it was; an empty pair after an operator at the
// end still ends the expression with that operator.
TEST_F(Statements, EmptyParenthesesAreNoValue) {
  cc::MLEVEL() = 1;
  const Case c = run({"CHANGE QI1 = ()", "CHANGE QI1 = (())", "CHANGE QI1 = (  )", "CHANGE QI1 = ()*5",
                      "CHANGE QI1 = ()+1", "CHANGE QI1 = ((  ))+3", "CHANGE N = ()", "CHANGE N = (())",
                      "CHANGE N = (  )", "CHANGE N = ()*5", "CHANGE N = ()+1", "CHANGE N = ((  ))+3",
                      "CHANGE MLEVEL = ()", "CHANGE QI3 = 2*()"});
  const std::string real = "PARRGT 2 3: Unable to interpret expression@";
  const std::string integer = "PARIGT 2 3: Unable to interpret expression@";
  EXPECT_EQ(said(),
            (std::vector<std::string>{real + "()", real + "(())", real + "()", real + "()*5", real + "()+1",
                                      real + "(())+3", integer + "()", integer + "(())", integer + "()",
                                      integer + "()*5", integer + "()+1", integer + "(())+3", integer + "()",
                                      "PARRGT 1 3: Illegal expression - ends with an operator"}));
  EXPECT_EQ(c.failed, 14);
  EXPECT_EQ(s.QINT(1), 5.0);
  EXPECT_EQ(s.QINT(3), 7.0);
  EXPECT_EQ(s.UCNI(1), 7);
  EXPECT_EQ(cc::MLEVEL(), 1);
}

// A group that ends with an operator is refused in real, integer and
// node-set statements alike, the values left as they were.
TEST_F(Statements, AGroupEndingWithAnOperatorIsNoValue) {
  const std::vector<std::string> groups = {"(20-)*2", "(2 - )*2", "((2-))*3", "(1+)+1",
                                           "(-)+1",   "(+)*5",    "(2*)*3"};
  std::vector<std::string> lines, expected;
  for (const std::string target : {"QI1", "N", "T:*"}) {
    for (const std::string& g : groups) {
      lines.push_back("CHANGE " + target + " = " + g);
      expected.push_back(std::string(target == "N" ? "PARIGT" : "PARRGT") +
                         " 1 3: Illegal expression - ends with an operator");
    }
  }
  const Case c = run(lines);
  EXPECT_EQ(said(), expected);
  EXPECT_EQ(c.failed, static_cast<int>(lines.size()));
  EXPECT_EQ(s.QINT(1), 5.0);
  EXPECT_EQ(s.UCNI(1), 7);
  EXPECT_EQ(s.TEMP(1), 20.0);
  EXPECT_EQ(s.TEMP(2), 30.0);
  EXPECT_EQ(s.FTEMP(1), 15.0);
}

// The two-way GF between SUB 11 and 12 carries its positive index at both
// its nodes, so when both lists hold both nodes the collectors give it
// twice; a statement applies to it once.
TEST_F(Statements, ATwoWayGFCollectedTwiceIsChangedOnce) {
  const Case c = run({"SCALE GF:SUB:(*) * 2", "OFF GF:SUB:(*)", "SCALE GF:SUB:(12,11) * 3"});
  EXPECT_EQ(c.failed, 0);
  EXPECT_EQ(said(), std::vector<std::string>{});
  EXPECT_DOUBLE_EQ(s.GFLO(6), 0.9 * 2 * 3);
  EXPECT_EQ(s.GFST(6), 'I');
  // GF 7, held by SUB, runs to PARMOD 2, outside SUB's node lists.
  EXPECT_EQ(s.GFLO(7), 0.8);
  EXPECT_EQ(s.GFST(7), 'A');
}

TEST_F(Statements, TheEndOfTheFileIsNoFailureAReadErrorIs) {
  Case c = run({});
  EXPECT_EQ(c.failed, 0);
  EXPECT_EQ(c.ios, io::kEndOfFile);
  c = run({"# only comments", "   ", ""});
  EXPECT_EQ(c.failed, 0);
  EXPECT_EQ(c.ios, io::kEndOfFile);
  EXPECT_EQ(said(), std::vector<std::string>{});

  // A unit without a file cannot be read.
  ASSERT_EQ(io::close(unit::kParameters, true), 0);
  c = run_open();
  EXPECT_EQ(c.failed, 1);
  EXPECT_GT(c.ios, 0);
  EXPECT_EQ(said(), std::vector<std::string>{"PARRD 1 3: Error reading from Parameter case file"});
  EXPECT_EQ(echoes(listing_.lines()), std::vector<std::string>{});
}

// A line whose text runs beyond its 256th character is refused rather than
// applied cut short, unless a "#" in its first 256 characters makes the rest
// a comment.
TEST_F(Statements, ALineLongerThan256CharactersIsNotApplied) {
  std::string cut = "CHANGE K = 0";  // 256 characters: cut there, K would become 122
  for (int k = 0; k < 122; ++k) cut += "+1";
  ASSERT_EQ(cut.size(), 256u);
  const std::string exact = "CHANGE N = " + std::string(244, ' ') + "5";
  ASSERT_EQ(exact.size(), 256u);
  const std::string commented = "CHANGE T1 = 3  # " + std::string(250, 'c');
  const std::string blank_head = std::string(256, ' ') + "CHANGE T2 = 4";
  const Case c = run({cut + "+1", exact, commented, blank_head, "CHANGE T3 = 5"});
  EXPECT_EQ(c.failed, 2);
  EXPECT_EQ(c.ios, io::kEndOfFile);
  // The message quotes the line's first 150 characters (said() trims).
  const std::string head = "PARRD 3 3: Statement longer than 256 characters@";
  EXPECT_EQ(said(), (std::vector<std::string>{head + cut.substr(0, 150), head}));
  EXPECT_EQ(echoes(listing_.lines()),
            (std::vector<std::string>{" CHANGE  N=5", " CHANGE  T1=3", " CHANGE  T3=5"}));
  EXPECT_EQ(s.UCNR(1), 1.5);  // K unchanged
  EXPECT_EQ(s.UCNI(1), 5);
  EXPECT_EQ(s.TEMP(1), 3.0);
  EXPECT_EQ(s.TEMP(2), 30.0);
  EXPECT_EQ(s.TEMP(3), 5.0);
}

// A record of more than 999,999 characters is refused whole, even a
// comment or a blank line, before any text routine sees it (their guards
// would end the run); one of 999,999 is read as any other. The statements
// around it are applied. A header that long is handed back, marked, for
// the driver to refuse.
TEST_F(Statements, ARecordOfAMillionCharactersOrMoreIsRefusedWhole) {
  const std::string statement = "CHANGE T1 = 1" + std::string(2'000'000, ' ') + "2";
  const std::string comment = "# " + std::string(2'000'000, 'c');
  const std::string blank(1'000'000, ' ');
  const std::string longest_comment = "#" + std::string(999'998, 'c');
  const std::string longest_blank(999'999, ' ');
  const Case c = run({"CHANGE T2 = 4", statement, comment, blank, longest_comment, longest_blank + "\r",
                      "CHANGE T3 = 5", "!FINAL='NEXT'" + std::string(2'000'000, ' ') + "X"});
  EXPECT_EQ(c.failed, 3);
  EXPECT_EQ(c.ios, 0);
  const std::string head = "PARRD 4 3: Record longer than 256 characters@";
  EXPECT_EQ(said(), (std::vector<std::string>{head + "CHANGE T1 = 1", head + comment.substr(0, 150), head}));
  EXPECT_EQ(echoes(listing_.lines()), (std::vector<std::string>{" CHANGE  T2=4", " CHANGE  T3=5"}));
  EXPECT_EQ(s.TEMP(1), 20.0);  // unchanged
  EXPECT_EQ(s.TEMP(2), 4.0);
  EXPECT_EQ(s.TEMP(3), 5.0);
  EXPECT_EQ(c.line, "!FINAL='NEXT'");
  EXPECT_TRUE(run_state().par.header_too_long);
  EXPECT_EQ(run_state().par.header_record, "!FINAL='NEXT'" + std::string(243, ' '));

  // The next header of normal length clears the mark.
  run({"CHANGE T3 = 6", "!FINAL='LAST'"});
  EXPECT_FALSE(run_state().par.header_too_long);
  EXPECT_EQ(run_state().par.header_record, "!FINAL='LAST'");
}

// A refused record is quoted in its box by its first 150 characters with
// each control character shown as "?", so a record of NUL bytes puts no
// byte below 0x20 into the listing but its line ends; the "@" and "<NL>" of
// a quoted line print as text in the one field.
TEST_F(Statements, ARefusedRecordIsQuotedWithoutItsControlCharacters) {
  const Case c = run({std::string(1000, '\0'), std::string(1'000'001, '\0'), "\t" + std::string(300, '\0'),
                      "X a@b<NL>c", "CHANGE T1 = 3"});
  EXPECT_EQ(c.failed, 4);
  EXPECT_EQ(s.TEMP(1), 3.0);
  const std::string listing = listing_.text();
  EXPECT_EQ(std::count_if(listing.begin(), listing.end(),
                          [](char ch) { return static_cast<unsigned char>(ch) < 0x20 && ch != '\n'; }),
            0);
  const std::vector<std::string> lines = listing_.lines();
  const std::string blank = "@" + std::string(26, ' ');
  const std::string q45 = blank + std::string(45, '?');
  auto count = [&](const std::string& line) { return std::count(lines.begin(), lines.end(), line); };
  EXPECT_EQ(count("@     Problem............: Statement longer than 256 characters"), 2);
  EXPECT_EQ(count("@     Problem............: Record longer than 256 characters"), 1);
  EXPECT_EQ(count(q45), 9);                           // three records of 150, 45 to a line
  EXPECT_EQ(count(blank + std::string(15, '?')), 3);  // and 15 more each
  EXPECT_EQ(count(blank + "X a@b<NL>c"), 1);
  EXPECT_EQ(echoes(lines), std::vector<std::string>{" CHANGE  T1=3"});
}

// A short record's control characters (NUL, ESC, BS, DEL, a tab) show as
// "?" in its box and in the statement's echo, where a tab kept inside quotes
// shows as one blank; no byte below 0x20 reaches the listing but its line
// ends.
TEST_F(Statements, ControlCharactersOfAShortRecordShowAsQuestionMarks) {
  const std::string controls("\0\x1B\b\x7F", 4);
  const Case c =
      run({"X" + controls + "\tY", "CHANGE T1 = 1" + controls, "CHANGE COLOUR = 'a\tb" + controls + "'"});
  EXPECT_EQ(c.failed, 2);
  EXPECT_EQ(s.TEMP(1), 20.0);
  const std::string listing = listing_.text();
  EXPECT_EQ(
      std::count_if(listing.begin(), listing.end(), [](char ch) { return is_control(ch) && ch != '\n'; }), 0);
  EXPECT_EQ(
      echoes(listing_.lines()),
      (std::vector<std::string>{" CHANGE  T1=1????", " CHANGE  COLOUR='a b" + std::string(4, '?') + "'"}));
  const std::vector<std::string> lines = listing_.lines();
  const std::string blank = "@" + std::string(26, ' ');
  EXPECT_NE(std::find(lines.begin(), lines.end(), blank + "X?????Y"), lines.end()) << listing;
  EXPECT_NE(std::find(lines.begin(), lines.end(), blank + "1????"), lines.end()) << listing;
}

// A carriage return ending a line (Windows line ends) is not part of it: a
// statement or a case header of 256 characters before it is read whole,
// and a refused line is quoted without it. A UTF-8 byte-order mark is
// passed over at the start of the file only.
TEST_F(Statements, ACarriageReturnAndAByteOrderMarkAreNotPartOfTheLines) {
  const std::string exact = "CHANGE N = " + std::string(244, ' ') + "5";
  const std::string header = text::padded("!FINAL = 'NEXT'", 256);
  const std::string mark = "\xEF\xBB\xBF";
  const Case c = run(
      {mark + "CHANGE T1 = 3\r", exact + "\r", "NOT A STATEMENT\r", mark + "CHANGE T2 = 4\r", header + "\r"});
  EXPECT_EQ(echoes(listing_.lines()), (std::vector<std::string>{" CHANGE  T1=3", " CHANGE  N=5"}));
  EXPECT_EQ(said(), (std::vector<std::string>{kUnrecognised + "NOT A STATEMENT",
                                              kUnrecognised + mark + "CHANGE T2 = 4"}));
  EXPECT_EQ(c.failed, 2);
  EXPECT_EQ(c.line, "!FINAL='NEXT'");
  EXPECT_EQ(run_state().par.header_record, header);  // the driver's length check sees 256 characters
  EXPECT_EQ(s.TEMP(1), 3.0);
  EXPECT_EQ(s.UCNI(1), 5);
}

// References classified by the one rule that statements and CSV items share.
TEST_F(Statements, ReferencesAreClassifiedByOneRule) {
  struct RefCase {
    std::string ref;
    ReferenceKind kind;
    int code;
    std::string part;
  };
  using K = ReferenceKind;
  const std::vector<RefCase> cases = {
      {"T12", K::Node, 2, "12"},
      {"T:*", K::Node, 2, "*"},
      {"T:'#(1)-3'", K::Node, 2, "'#(1)-3'"},  // "(" inside quotes does not count
      {"QI:SUB:11", K::Node, 6, "SUB:11"},
      {"A:31", K::Node, 9, "31"},     // an entity code before ":" wins over submodel A
      {"TMAX12", K::Node, -2, "12"},  // the longest name: TMAX, not T
      {"HEATFLUX:PANEL", K::Node, -1, "PANEL"},
      {"GL12", K::Node, 42, "12"},       // PARNOD refuses it
      {"TABS", K::Constant, 0, "TABS"},  // letters after the code: a constant
      {"T", K::Constant, 0, "T"},
      {"K", K::Constant, 0, "K"},
      {"SUB:K", K::Constant, 0, "SUB:K"},
      {"GL(1,2)", K::Conductor, 42, "(1,2)"},
      {"GL:SUB:(3,4)", K::Conductor, 42, "SUB:(3,4)"},
      {"GL(1,SUB:2)", K::Conductor, 42, "(1,SUB:2)"},
      {"GV('#1,11',12)", K::Conductor, 45, "('#1,11',12)"},
      {"T(1,2)", K::Conductor, 2, "(1,2)"},  // PARCND refuses it
      {"VEC(2)", K::Array, 0, "VEC(2)"},
      {"MAT(1,2)", K::Array, 0, "MAT(1,2)"},  // M followed by a letter
      {"SUB:SVEC(*)", K::Array, 0, "SUB:SVEC(*)"},
      {"HEATFLUX(1)", K::Array, 0, "HEATFLUX(1)"},  // a user entity is no conductor type
  };
  for (const RefCase& rc : cases) {
    SCOPED_TRACE(rc.ref);
    const ReferenceClass got = classify_reference(rc.ref);
    EXPECT_EQ(got.kind, rc.kind);
    if (rc.kind == K::Node || rc.kind == K::Conductor) {
      EXPECT_EQ(got.code, rc.code);
    }
    EXPECT_EQ(got.part, rc.part);
  }
}

}  // namespace
}  // namespace tnet
