#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "diagnostics/messages.hpp"
#include "io/units.hpp"
#include "store/control_constants.hpp"
#include "store/run_state.hpp"
#include "store/store.hpp"
#include "support/boxes.hpp"
#include "support/harness.hpp"
#include "support/messages.hpp"

namespace tnet {
namespace {

using Lines = std::vector<std::string>;

const std::string B = "@" + std::string(26, ' ');  // blank label
const std::string P = "@     Problem............: ";
const std::string A = "@     Current action.....: ";
const std::string I = "@     Info...............: ";
const std::string C = "@     Context............: ";

class Seterx : public test::RuntimeTest {
 protected:
  // The field lines of the only box on the listing: after the five heading
  // lines, before the five closing ones.
  Lines body() {
    const Lines all = listing_.lines();
    if (all.size() < 10) return {"<no box>"};
    return Lines(all.begin() + 5, all.end() - 5);
  }
};

TEST_F(Seterx, WorkedExampleFatalBoxCharacterForCharacter) {
  run_state().seterx_number = 11;
  store().PRTINF(2) = 5;
  test::expect_fatal([] {
    SETERX("Page width outside allowable limits@Control constant WIDTH should be between 80 and 132", 4, 1,
           "PRPAGE");
  });
  const Lines expected = {
      B,
      "@---------------------------------------------------- | MESSAGE   12 |-",
      B,
      "@@@@  FATAL ERROR          ",
      B,
      "@     Problem............: Page width outside allowable limits",
      "@                          Control constant WIDTH should be between 80 ",
      "@                          and 132",
      B,
      "@     Reference..........: (PRPAGE,   1)",
      B,
      "@----------------------------------------------------------------------",
      B,
  };
  const Lines got = listing_.lines();
  EXPECT_EQ(got, expected);
  ASSERT_EQ(got.size(), 13u);
  EXPECT_EQ(got[1].size(), 71u);
  EXPECT_EQ(got[11].size(), 71u);
  EXPECT_EQ(store().PRTINF(2), 5 + 13);
}

struct FieldCase {
  const char* name;
  std::string text;
  Lines body;
};

TEST_F(Seterx, FieldsLabelsAndLineBreaking) {
  const std::string a40(40, 'a'), a44(44, 'a'), w100(100, 'w');
  const std::vector<FieldCase> cases = {
      {"one @: the remark goes under the blank label",
       "Problem text@remark",
       {P + "Problem text", B + "remark"}},
      {"four fields, text after a fourth @ never printed",
       "P1@A1@I1@C1@never",
       {P + "P1", A + "A1", I + "I1", C + "C1"}},
      {"an empty field writes no line, not even its label", "P1@@I1", {P + "P1", I + "I1"}},
      {"trailing blanks of the text are ignored", "P1@A1@   ", {P + "P1", A + "A1"}},
      {"44 characters fit on one line", a44, {P + a44}},
      {"45 characters are broken at the last blank", a40 + " bbbb", {P + a40 + " ", B + "bbbb"}},
      {"a blank as 45th character ends a 45-character line", a44 + " b", {P + a44 + " ", B + "b"}},
      {"a long word is cut into pieces of 45",
       w100,
       {P + w100.substr(0, 45), B + w100.substr(45, 45), B + w100.substr(90)}},
      {"<NL> at the start of a field: no field label", "<NL>starts low", {B + "starts low"}},
      {"two <NL> in a row give no empty line", "one<NL><NL>two", {P + "one", B + "two"}},
      {"<NL> inside a labelled field", "P1@A1<NL>more@I1", {P + "P1", A + "A1", B + "more", I + "I1"}},
      {"a blank text prints no field line", "     ", {}},
  };
  for (const FieldCase& c : cases) {
    test::reset_all();
    test::ListingCapture listing;
    SETERX(c.text, 2, 7, "ROUT");
    const Lines all = listing.lines();
    ASSERT_GE(all.size(), 10u) << c.name;
    EXPECT_EQ(Lines(all.begin() + 5, all.end() - 5), c.body) << c.name;
    EXPECT_EQ(all[3], "@@@@  WARNING              ") << c.name;
    EXPECT_EQ(all[all.size() - 4], "@     Reference..........: (ROUT,   7)") << c.name;
  }
}

TEST_F(Seterx, ShortBoxesShowTheProblemOnly) {
  cc::MSHORT() = 1;
  SETERX("Problem@Action@Info@Context", 3, 2, "SHORTB");
  const Lines got = listing_.lines();
  ASSERT_EQ(got.size(), 11u);
  EXPECT_EQ(got[3], "@@@@  FAILURE              ");
  EXPECT_EQ(got[5], P + "Problem");
  EXPECT_EQ(got[6], B);
  EXPECT_EQ(got[7], "@     Reference..........: (SHORTB,   2)");
}

TEST_F(Seterx, PrintThresholdAndMessageNumbers) {
  struct Case {
    int mlevel, isev;
    const char* label;  // nullptr: nothing printed
  };
  const Case cases[] = {
      {0, 1, "@@@@  DIAGNOSTIC           "},
      {1, 1, nullptr},
      {1, 2, "@@@@  WARNING              "},
      {2, 2, nullptr},
      {3, 3, nullptr},
      {2, 3, "@@@@  FAILURE              "},
  };
  int expected_number = 0;
  for (const Case& c : cases) {
    cc::MLEVEL() = c.mlevel;
    const int before = store().PRTINF(2);
    const std::size_t lines_before = listing_.lines().size();
    SETERX("Text", c.isev, 1, "R");
    ++expected_number;
    EXPECT_EQ(run_state().seterx_number, expected_number);
    const Lines got = listing_.lines();
    if (c.label == nullptr) {
      EXPECT_EQ(got.size(), lines_before) << c.mlevel << " " << c.isev;
      EXPECT_EQ(store().PRTINF(2), before);
    } else {
      ASSERT_EQ(got.size(), lines_before + 11);
      EXPECT_EQ(got[lines_before + 3], c.label);
      EXPECT_EQ(got[lines_before + 1].substr(53), " | MESSAGE " +
                                                      std::string(expected_number < 10 ? "   " : "  ") +
                                                      std::to_string(expected_number) + " |-");
      EXPECT_EQ(store().PRTINF(2), before + 11);
    }
  }
}

TEST_F(Seterx, MlevelOutsideItsRangeBecomesZero) {
  for (int bad : {-1, 4, 99}) {
    cc::MLEVEL() = bad;
    SETERX("Text", 1, 1, "R");
    EXPECT_EQ(cc::MLEVEL(), 0);
  }
  EXPECT_EQ(listing_.lines().size(), 3u * 11u);  // all three printed
}

TEST_F(Seterx, SeverityOutsideOneToFourIsFatal) {
  for (int sev : {0, 5, -3}) {
    test::reset_all();
    test::ListingCapture listing;
    SCOPED_TRACE("severity " + std::to_string(sev));
    test::expect_fatal([sev] { SETERX("Odd severity", sev, 1, "R"); });
    ASSERT_GE(listing.lines().size(), 4u);
    EXPECT_EQ(listing.lines()[3], "@@@@  FATAL ERROR          ");
  }
}

TEST_F(Seterx, FatalMessageEndsTheRunEvenWhenNotPrinted) {
  // MLEVEL cannot hide a fatal message (its top is 3), but it still ends
  // the run after the box.
  cc::MLEVEL() = 3;
  test::expect_fatal([] { SETERX("Fatal", 4, 1, "R"); });
  EXPECT_EQ(listing_.lines().size(), 11u);
}

TEST_F(Seterx, NumbersThatDoNotFitShowAsterisksAndTheRoutineKeepsItsLength) {
  run_state().seterx_number = 9999;
  SETERX("Text", 1, 1000, "AB    ");
  Lines got = listing_.lines();
  ASSERT_EQ(got.size(), 11u);
  EXPECT_EQ(got[1].substr(52), "- | MESSAGE **** |-");
  EXPECT_EQ(got[7], "@     Reference..........: (AB    , ***)");

  test::ListingCapture again;
  SETERX("Text", 1, -99, "R");
  got = again.lines();
  EXPECT_EQ(got[7], "@     Reference..........: (R, -99)");
}

TEST_F(Seterx, TraceOneSendsTheBoxToTheOpenTraceFileAndStillCountsItsLines) {
  ASSERT_EQ(io::open(13, "M.TRA", io::Form::Formatted, "UNKNOWN"), 0);
  cc::TRACE() = 1;
  store().PRTINF(2) = 3;
  SETERX("To the trace@file", 2, 1, "R");
  ASSERT_EQ(io::close(13, true), 0);
  EXPECT_TRUE(listing_.lines().empty());
  const Lines trace = test::read_lines("M.TRA");
  ASSERT_EQ(trace.size(), 12u);
  EXPECT_EQ(trace[5], P + "To the trace");
  EXPECT_EQ(trace[6], B + "file");
  EXPECT_EQ(store().PRTINF(2), 3 + 12);
}

TEST_F(Seterx, TraceOneWithoutATraceFileFallsBackToTheListing) {
  cc::TRACE() = 1;
  SETERX("Nowhere else to go", 2, 1, "R");
  EXPECT_EQ(listing_.lines().size(), 11u);
  EXPECT_FALSE(std::filesystem::exists("fort.13"));
  EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::current_path()));
}

// The end of every message text is found by SLNLEN, printed or not, so a text
// of a million characters meets SLNLEN's guard.
TEST_F(Seterx, TextOfAMillionCharactersEndsTheRunInSlnlenEvenWhenNotPrinted) {
  cc::MLEVEL() = 3;
  SETERX(std::string(999'999, 'A'), 1, 1, "R");  // below the guard: returns, prints nothing
  EXPECT_TRUE(listing_.lines().empty());
  expect_error([] { SETERX(std::string(1'000'000, 'A'), 1, 1, "R"); }, "SLNLEN");
  EXPECT_EQ(run_state().seterx_number, 2);
}

// The test seam sees every message as passed, printed or not.
// The MESSAGE numbers of the boxes on the listing, in order.
std::vector<int> message_numbers(const Lines& lines) {
  std::vector<int> numbers;
  for (const std::string& l : lines)
    if (l.size() == 71 && l.compare(53, 11, " | MESSAGE ") == 0)
      numbers.push_back(std::stoi(l.substr(64, 4)));
  return numbers;
}

// One WARNING repeated 250 times: its first 100 boxes, then the notice in
// place of the 101st under that call's number, then nothing more of that
// source, while the numbers count every call. Other sources, and a FATAL
// ERROR of the capped source, are printed; the run end writes the count.
TEST_F(Seterx, RepeatedMessagesArePrintedAHundredTimesThenCounted) {
  for (int i = 0; i < 250; ++i) SETERX("Pressure outside its range@Value limited", 2, 3, "PCP02");
  SETERX("Another source", 2, 4, "PCP02");
  EXPECT_EQ(run_state().message_tallies.size(), 2u);
  const auto ended = test::run_end([] { SETERX("Pressure outside its range", 4, 3, "PCP02"); });
  EXPECT_EQ(ended.status, 1);
  const Lines lines = listing_.lines();
  const auto boxes = test::boxes_in(lines);
  ASSERT_EQ(boxes.size(), 103u);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(boxes[i].severity, "WARNING");
    EXPECT_EQ(boxes[i].routine, "PCP02");
    EXPECT_EQ(boxes[i].number, 3);
  }
  EXPECT_EQ(boxes[100].severity, "WARNING");
  EXPECT_EQ(boxes[100].routine, "SETERX");
  EXPECT_EQ(boxes[100].number, 1);
  EXPECT_EQ(
      test::flat(boxes[100].text),
      test::flat(
          "Further messages of this kind are counted, not printed@Messages (PCP02,   3): the count is given at the end of the listing"));
  EXPECT_EQ(boxes[101].routine, "PCP02");
  EXPECT_EQ(boxes[101].number, 4);
  EXPECT_EQ(boxes[102].severity, "FATAL ERROR");
  std::vector<int> want;
  for (int n = 1; n <= 101; ++n) want.push_back(n);
  want.push_back(251);
  want.push_back(252);
  EXPECT_EQ(message_numbers(lines), want);
  // The count line follows the FATAL ERROR's box; the source of four
  // boxes has none.
  EXPECT_EQ(lines.back(), " Messages (PCP02,   3): 250 reported, the first 100 printed");
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.rfind(" Messages (", 0) == 0; }),
            1);
  EXPECT_TRUE(run_state().message_tallies.empty());
}

// Boxes not printed (severity at or below MLEVEL) do not count; boxes on
// the trace file have their count line there; a case listing's end writes
// and forgets the counts of the listing's sources only.
TEST_F(Seterx, CountLinesGoWhereTheBoxesWentAndEachCaseListingCountsAfresh) {
  cc::MLEVEL() = 1;
  for (int i = 0; i < 150; ++i) SETERX("Diagnostic", 1, 1, "QUIET");
  for (int i = 0; i < 120; ++i) SETERX("On the listing", 2, 1, "LOUD");
  ASSERT_EQ(io::open(13, "M.TRA", io::Form::Formatted, "UNKNOWN"), 0);
  cc::TRACE() = 1;
  for (int i = 0; i < 101; ++i) SETERX("On the trace file", 2, 1, "TRACED");
  report_message_counts(true);
  Lines listing = listing_.lines();
  EXPECT_EQ(test::boxes_in(listing).size(), 101u);
  EXPECT_EQ(listing.back(), " Messages (LOUD,   1): 120 reported, the first 100 printed");
  // The next case listing counts LOUD afresh; TRACED goes on.
  for (int i = 0; i < 2; ++i) SETERX("On the trace file", 2, 1, "TRACED");
  cc::TRACE() = 0;
  SETERX("On the listing", 2, 1, "LOUD");
  report_message_counts(false);
  ASSERT_EQ(io::close(13, true), 0);
  listing = listing_.lines();
  EXPECT_EQ(test::boxes_in(listing).size(), 102u);
  EXPECT_EQ(listing.back().rfind('@', 0), 0u);  // no count line for one LOUD box
  const Lines trace = test::read_lines("M.TRA");
  EXPECT_EQ(test::boxes_in(trace).size(), 101u);
  EXPECT_EQ(trace.back(), " Messages (TRACED,   1): 103 reported, the first 100 printed");
}

TEST_F(Seterx, ObserverSeesEveryMessageAsPassed) {
  cc::MLEVEL() = 3;  // nothing below a fatal error is printed
  {
    test::MessageRecorder recorder;
    SETERX("Quiet text@   ", 2, 7, "ROUT  ");
    ASSERT_EQ(recorder.messages().size(), 1u);
    const test::Message& m = recorder.messages()[0];
    EXPECT_EQ(m.text, "Quiet text@   ");
    EXPECT_EQ(m.severity, 2);
    EXPECT_EQ(m.number, 7);
    EXPECT_EQ(m.routine, "ROUT  ");
  }
  SETERX("After the recorder", 1, 1, "ROUT");  // no observer left
  EXPECT_EQ(listing_.text(), "");
  EXPECT_EQ(run_state().seterx_number, 2);
}

}  // namespace
}  // namespace tnet
