// The case driver run in-process through MAINA on a small model with the
// stub model's blocks: how every failure of a parameters file ends the
// cases and the run, and which case headers are accepted.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "diagnostics/dates.hpp"
#include "diagnostics/interrupt.hpp"
#include "diagnostics/strings.hpp"
#include "io/units.hpp"
#include "mdbwriter/model.hpp"
#include "orbiter/model.hpp"
#include "store/control_constants.hpp"
#include "store/run_state.hpp"
#include "store/store.hpp"
#include "store/text.hpp"
#include "support/harness.hpp"
#include "support/messages.hpp"
#include "support/param_names.hpp"
#include "support/program_flags.hpp"
#include "support/stub_model.hpp"

namespace tnet {
namespace {

namespace fs = std::filesystem;

const char* const kFailureLine = " *** PROGRAM FAILS IN READING PARAMETERS FILE ***";

class CaseDriver : public test::RuntimeTest {
 protected:
  CaseDriver() {
    set_clock([] { return LocalTime{2011, 5, 5, 9, 3, 7}; });
    test::stub_model().initial = [this] { calls_ += "I"; };
    test::stub_model().execution = [this] { calls_ += "E"; };
    mdb::Model m("ABC");
    m.dystor_base = 1000;
    m.main().node(1, {.T = 10.0, .C = 1.0});
    m.main().node(2, {.T = 20.0, .C = 1.0});
    m.cc("WIDTH", 132);
    m.cc("LENGTH", 60);
    m.write("ABC.MDB");
    test::set_flags(m.flags());
  }
  ~CaseDriver() override { set_clock({}); }

  int run(const std::string& parameters) {
    std::ofstream("ABC.PAR") << parameters;
    return test::run_main("ABC");
  }
  // The last FAILURE message as "ROUTINE number: text".
  std::string last_failure() const {
    for (auto m = messages_.messages().rbegin(); m != messages_.messages().rend(); ++m)
      if (m->severity == 3) return m->routine + " " + std::to_string(m->number) + ": " + m->trimmed();
    return "(none)";
  }
  bool listed(const std::string& text) { return listing_.text().find(text) != std::string::npos; }

  test::MessageRecorder messages_;
  std::string calls_;
};

// A failing parameters file: what the test prepares besides the file, the
// blocks that ran (I INITIAL, E EXECUTION), the last FAILURE message (its
// beginning) and a banner line that must not be printed.
struct Failure {
  const char* name;
  std::string parameters;
  std::function<void(std::string& calls)> prepare;
  const char* calls;
  std::string message;
  const char* no_banner;
};
TNET_PRINT_CASE_AS(Failure, name)

class CaseDriverFailures : public CaseDriver, public ::testing::WithParamInterface<Failure> {};

TEST_P(CaseDriverFailures, StopTheCasesAndEndTheRunAsFailed) {
  const Failure& c = GetParam();
  if (c.prepare) c.prepare(calls_);
  EXPECT_EQ(run(c.parameters), 1);
  EXPECT_EQ(calls_, c.calls);
  EXPECT_EQ(last_failure().substr(0, c.message.size()), c.message) << listing_.text();
  EXPECT_TRUE(listed(std::string("\n\n") + kFailureLine + "\n\n\n")) << listing_.text();
  EXPECT_EQ(test::read_lines("ABC.MON").back(), "09:03:07,END-FAILURE");
  if (*c.no_banner) {
    EXPECT_FALSE(listed(c.no_banner)) << listing_.text();
  }
}

std::string cases_under_check(int count) {
  std::string text = "$PARAMETERS,CHECK\n";
  for (int k = 0; k < count; ++k) text += "!FINAL\n";
  return text;
}

// An options record whose CHECK lies beyond column 256.
std::string long_options() {
  std::string list = "(T1";
  while (list.size() < 260) list += ",T1";
  return "$PARAMETERS,CSV_ENTITIES=" + list + "),CHECK\n!FINAL\n";
}

// A case header with text beyond column 256 after a case whose statements
// were read: the header comes back through the statement reader.
std::string long_later_header() {
  return "$PARAMETERS,PARMONLY\n!FINAL='ONE'\nCHANGE T1=5\n!FINAL='TWO'" + std::string(250, ' ') + "X\n";
}

// Two million characters: more than any record that is read at all.
std::string two_megabytes(char c) { return std::string(2'000'000, c); }

// Cuts the scratch file in half while the base case runs.
void truncate_scratch(std::string& calls) {
  test::stub_model().execution = [&calls] {
    calls += "E";
    ASSERT_EQ(io::flush(2), 0);
    fs::resize_file("ABC.COM", fs::file_size("ABC.COM") / 2);
  };
}

INSTANTIATE_TEST_SUITE_P(
    Files, CaseDriverFailures,
    ::testing::Values(
        Failure{"Empty", "", {}, "", "PARAMX 1: Error reading from Parameter Case file@", ""},
        Failure{"CommentsOnly",
                "# nothing but comments\n\n   \t\n  # more\n",
                {},
                "",
                "PARAMX 1: Error reading from Parameter Case file@",
                ""},
        Failure{"HeaderFirst",
                "!INITIAL='A'\nCHANGE T1=5\n",
                {},
                "",
                "PAROPT 8: $PARAMETERS record: Unrecognised statement@",
                "# Parameter Case No.:"},
        Failure{"OptionsAlone",
                "$PARAMETERS\n",
                {},
                "IE",
                "PARAMX 3: Error reading from Parameter Case file@",
                ""},
        Failure{"UnknownType",
                "$PARAMETERS\n!FINAL='ONE'\n!FINALX\nCHANGE T1=5\n",
                {},
                "IEE",
                "PARAMX 5: Unrecognised Parameter Case type@!FINALX",
                "# Parameter Case No.:     2"},
        Failure{"LowerCaseType",
                "$PARAMETERS,PARMONLY\n!initial\n",
                {},
                "",
                "PARAMX 5: Unrecognised Parameter Case type@!initial",
                "# Parameter Case No.:"},
        Failure{"Case10000",
                cases_under_check(10000),
                {},
                "",
                "PARAMX 4: Too many parameter cases in a single run@Only 9999 allowed",
                "# Parameter Case No.:10000"},
        Failure{"FailingStatement",
                "$PARAMETERS,PARMONLY\n!FINAL='ONE'\nCHANGE XYZ=1\nCHANGE T1=5\n!FINAL='TWO'\n",
                {},
                "",
                "PARCCT 1: Unrecognised entity reference",
                "# Parameter Case No.:     2"},
        Failure{"ReadErrorInStatements",
                "$PARAMETERS,PARMONLY\n!FINAL='ONE'\nCHANGE T1=5\nCHANGE T1=6\n!FINAL='TWO'\n",
                [](std::string&) { io::fail_nth_read(3, 4, io::kPlatformBase + 5); }, "",
                "PARRD 1: Error reading from Parameter case file", "# Parameter Case No.:     2"},
        // Lines that end in a carriage return alone: the box says so,
        // whichever reader meets the record.
        Failure{
            "CarriageReturnsAlone",
            "$PARAMETERS\r!FINAL='ONE'\rCHANGE T1=5\r",
            {},
            "",
            "PARAMX 1: Carriage return inside a record of the parameters file@Lines that end in a carriage "
            "return alone are not read: save the file with LF or CR LF line ends",
            "# Parameter Case No.:"},
        Failure{"CarriageReturnAloneInStatements",
                "$PARAMETERS,PARMONLY\n!FINAL='ONE'\nCHANGE T1=5\rCHANGE T1=6\n!FINAL='TWO'\n",
                {},
                "",
                "PARRD 1: Carriage return inside a record of the parameters file@",
                "# Parameter Case No.:     2"},
        Failure{"TruncatedScratchFile", "$PARAMETERS\n!INITIAL='ONE'\n!FINAL='TWO'\n", truncate_scratch, "IE",
                "PARAMX 6: Failed to restore the model data from the scratch file@Parameter case not run",
                "# Parameter Case No.:     2"},
        Failure{"CheckBeyondColumn256",
                long_options(),
                {},
                "",
                "PARAMX 1: Record longer than 256 characters@$PARAMETERS,",
                "# Parameter Case No.:"},
        Failure{"FirstHeaderBeyondColumn256",
                "$PARAMETERS,PARMONLY\n!FINAL='ONE'" + std::string(250, ' ') + "X\n",
                {},
                "",
                "PARAMX 3: Record longer than 256 characters@!FINAL='ONE'",
                "# Parameter Case No.:"},
        Failure{"LaterHeaderBeyondColumn256",
                long_later_header(),
                {},
                "E",
                "PARAMX 3: Record longer than 256 characters@!FINAL='TWO'",
                "# Parameter Case No.:     2"},
        // Records of more than 999,999 characters: the same box, whatever
        // they hold, and no text routine's guard ends the run.
        Failure{"CommentOfTwoMegabytesBeforeTheOptions",
                "# " + two_megabytes('c') + "\n$PARAMETERS\n!FINAL='ONE'\n",
                {},
                "",
                "PARAMX 1: Record longer than 256 characters@# ccc",
                "# Parameter Case No.:"},
        Failure{"OptionsOfTwoMegabytes",
                "$PARAMETERS,PARMONLY" + two_megabytes(' ') + "X\n!FINAL='ONE'\n",
                {},
                "",
                "PARAMX 1: Record longer than 256 characters@$PARAMETERS,PARMONLY",
                "# Parameter Case No.:"},
        Failure{"FirstHeaderOfTwoMegabytes",
                "$PARAMETERS,PARMONLY\n!FINAL='ONE'" + two_megabytes(' ') + "X\n",
                {},
                "",
                "PARAMX 3: Record longer than 256 characters@!FINAL='ONE'",
                "# Parameter Case No.:"},
        Failure{"StatementOfTwoMegabytes",
                "$PARAMETERS,PARMONLY\n!FINAL='ONE'\nCHANGE T1=5" + two_megabytes(' ') + "6\n!FINAL='TWO'\n",
                {},
                "",
                "PARRD 4: Record longer than 256 characters@CHANGE T1=5",
                "# Parameter Case No.:     2"},
        Failure{"CommentOfTwoMegabytesInACase",
                "$PARAMETERS,PARMONLY\n!FINAL='ONE'\n#" + two_megabytes('#') + "\n!FINAL='TWO'\n",
                {},
                "",
                "PARRD 4: Record longer than 256 characters@###",
                "# Parameter Case No.:     2"},
        Failure{"LaterHeaderOfTwoMegabytes",
                "$PARAMETERS,PARMONLY\n!FINAL='ONE'\nCHANGE T1=5\n!FINAL='TWO'" + two_megabytes(' ') + "X\n",
                {},
                "E",
                "PARAMX 3: Record longer than 256 characters@!FINAL='TWO'",
                "# Parameter Case No.:     2"},
        Failure{"CsvItemFailsInTheHeader",
                "$PARAMETERS,CSV_ENTITIES=(T1,XYZ)\n!FINAL='ONE'\n",
                {},
                "",
                "PARHDC 3: Error processing CSV_ENTITIES at @XYZ",
                "# Parameter Case No.:"},
        Failure{"CheckSumsFailures",
                "$PARAMETERS,CHECK\n!FINAL='ONE'\nCHANGE XYZ=1\n!FINAL='TWO'\nCHANGE T1=5\n",
                {},
                "",
                "PARCCT 1: Unrecognised entity reference",
                ""}),
    test::NameBy<&Failure::name>{});

// A signal received at start-up or during a case is acted on at the next
// boundary, the end of start-up or the start of the next case: the run ends
// there as failed (FATAL ERROR 1 of INTRPT), before the next case's banner.
TEST_F(CaseDriver, ASignalEndsTheRunBeforeTheNextCase) {
  struct Case {
    const char* what;
    bool before_start;  // received before MAINA: seen once start-up is done
    const char* calls;
  } cases[] = {{"at start-up", true, ""}, {"in the base case", false, "IE"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    calls_.clear();
    const std::size_t before = messages_.messages().size();
    test::stub_model().execution = [this] {
      calls_ += "E";
      detail::pending_signal.store(SIGHUP);
    };
    if (c.before_start) detail::pending_signal.store(SIGHUP);
    EXPECT_EQ(run("$PARAMETERS\n!FINAL='ONE'\n!FINAL='TWO'\n"), 1);
    EXPECT_EQ(calls_, c.calls);
    ASSERT_EQ(messages_.messages().size(), before + 1);
    const test::Message& m = messages_.messages().back();
    EXPECT_EQ(m.routine + " " + std::to_string(m.number) + ": " + m.trimmed(),
              "INTRPT 1: Run interrupted by signal 1@");
    EXPECT_FALSE(listed("# Parameter Case No.:"));
    EXPECT_EQ(test::read_lines("ABC.MON").back(), "09:03:07,END-FAILURE");
    EXPECT_EQ(run_state().interrupted_by, SIGHUP);
  }
}

TEST_F(CaseDriver, ATitleWithASlashOpensNoFileAndStopsTheCases) {
  // Without the refusal the case listing would be "../ESCAPE.out" through
  // the directory below.
  fs::create_directory("ABC_PAR0001_x");
  EXPECT_EQ(run("$PARAMETERS,PARMONLY,OUTPUT=MULTIPLE\n!FINAL='x/../../ESCAPE'\n!FINAL='TWO'\n"), 1);
  EXPECT_EQ(calls_, "");
  EXPECT_FALSE(fs::exists(dir_.path().parent_path() / "ESCAPE.out"));
  EXPECT_TRUE(fs::is_empty("ABC_PAR0001_x"));
  EXPECT_TRUE(listed("SYSTEM ERROR")) << listing_.text();
  EXPECT_TRUE(listed("Case base name cannot be used as a file name")) << listing_.text();
  EXPECT_TRUE(listed("ABC_PAR0001_x/../../ESCAPE"));
  EXPECT_FALSE(listed("# Parameter Case No.:"));
  EXPECT_TRUE(listed(kFailureLine));
  EXPECT_EQ(test::read_lines("ABC.MON").back(), "09:03:07,END-FAILURE");
}

// CHECK refuses the titles the real run would refuse, with the same box,
// as a failed statement of that case; the checking goes on, and the run
// ends as failed. No file is named from the title.
TEST_F(CaseDriver, UnderCheckARefusedTitleIsAFailedStatementOfItsCase) {
  EXPECT_EQ(run("$PARAMETERS,CHECK,OUTPUT=MULTIPLE\n!FINAL='x/../../ESCAPE'\nCHANGE T1=5\n"
                "!INITIAL='FINE'\nCHANGE T2=6\n"),
            1);
  EXPECT_EQ(calls_, "");
  const std::string text = listing_.text();
  const std::size_t box = text.find("Case base name cannot be used as a file name");
  const std::size_t banner1 = text.find("# Parameter Case No.:     1");
  const std::size_t echo1 = text.find(" CHANGE  T1=5");
  const std::size_t banner2 = text.find("# Parameter Case No.:     2");
  ASSERT_NE(box, std::string::npos) << text;
  EXPECT_LT(banner1, box);  // the box belongs to its case
  EXPECT_LT(box, echo1);
  EXPECT_LT(echo1, banner2);
  EXPECT_NE(banner2, std::string::npos);
  EXPECT_NE(text.find(" CHANGE  T2=6"), std::string::npos);  // the checking went on
  EXPECT_EQ(text.find("Case base name", box + 1), std::string::npos) << "case 2's title is fine";
  EXPECT_TRUE(listed("SYSTEM ERROR"));
  EXPECT_TRUE(listed("ABC_PAR0001_x/../../ESCAPE"));
  EXPECT_TRUE(listed(std::string("\n\n") + kFailureLine + "\n\n\n"));
  EXPECT_EQ(test::read_lines("ABC.MON").back(), "09:03:07,END-FAILURE");
  for (const auto& e : fs::directory_iterator("."))
    EXPECT_EQ(e.path().filename().string().find("_PAR"), std::string::npos);

  // The same file with an acceptable title checks clean.
  calls_.clear();
  EXPECT_EQ(run("$PARAMETERS,CHECK,OUTPUT=MULTIPLE\n!FINAL='x-y'\nCHANGE T1=5\n"), 0);
  EXPECT_EQ(test::read_lines("ABC.MON").back(), "09:03:07,END-SUCCESS");
}

// Under CHECK a title of control characters (refused, as above) still heads
// its case's banner: each shows there as "?", none reaches the listing.
TEST_F(CaseDriver, UnderCheckABannerShowsATitlesControlCharactersAsQuestionMarks) {
  EXPECT_EQ(run("$PARAMETERS,CHECK\n!FINAL='a\x1B"
                "b\tc\x7F'\n"),
            1);
  EXPECT_TRUE(listed("\n # Title: a?b?c?                  ")) << listing_.text();
  const std::string text = listing_.text();
  EXPECT_EQ(std::count_if(text.begin(), text.end(), [](char ch) { return ch != '\n' && is_control(ch); }), 0)
      << text;
}

TEST_F(CaseDriver, ACaseListingThatCannotBeCreatedIsReportedOnTheListing) {
  fs::create_directory("ABC_PAR0002_TWO.out");
  EXPECT_EQ(run("$PARAMETERS,OUTPUT=MULTIPLE\n!FINAL='ONE'\n!FINAL='TWO'\n"), 1);
  EXPECT_EQ(calls_, "IEE");  // the base case and case 1 ran, each on its own listing
  const std::string case1 = test::read_file("ABC_PAR0001_ONE.out");
  EXPECT_NE(case1.find("# Parameter Case No.:     1"), std::string::npos);
  // The box and the failure lines go to the listing that was open: case 1's.
  EXPECT_NE(case1.find("Error opening file"), std::string::npos) << case1;
  EXPECT_NE(case1.find("ABC_PAR0002_TWO.out"), std::string::npos);
  EXPECT_NE(case1.find(kFailureLine), std::string::npos);
  EXPECT_TRUE(fs::exists("ABC_PAR0000_ORIGINAL.out"));
  EXPECT_EQ(test::read_lines("ABC.MON").back(), "09:03:07,END-FAILURE");
}

TEST_F(CaseDriver, ALaterHeaderWhoseTextBeyondColumn256IsACommentIsRead) {
  EXPECT_EQ(
      run("$PARAMETERS,PARMONLY\n!FINAL='ONE'\nCHANGE T1=5\n!FINAL='TWO' #" + std::string(300, 'x') + "\n"),
      0)
      << listing_.text();
  EXPECT_EQ(calls_, "EE");
  EXPECT_EQ(cc::PARNAM().trim(), "TWO");
}

TEST_F(CaseDriver, ATitleWithoutQuotesIsReportedAndTheCaseRunsWithThePreviousTitle) {
  EXPECT_EQ(run("$PARAMETERS,PARMONLY\n!FINAL='ONE'\n!FINAL=TWO\n"), 0);
  EXPECT_EQ(calls_, "EE");
  EXPECT_EQ(last_failure(), "PARZVL 1: String is not delimited with single quotes@>>TWO<<");
  const std::size_t second = listing_.text().find("# Parameter Case No.:     2");
  ASSERT_NE(second, std::string::npos);
  EXPECT_NE(listing_.text().find("# Title: ONE      ", second), std::string::npos);
  EXPECT_EQ(run_state().par.CASEBASE, "ABC_PAR0002_ONE");
}

// A carriage return ending a record (Windows line ends) and a UTF-8
// byte-order mark opening the file are not part of the records: the options
// record is read, and case headers of 256 characters, one read by the
// driver and one by the statement reader, are not refused as longer.
struct LineEnd {
  const char* name;
  const char* start;  // before the first record
  const char* end;    // of every record
};
TNET_PRINT_CASE_AS(LineEnd, name)

class LineEnds : public CaseDriver, public ::testing::WithParamInterface<LineEnd> {};

TEST_P(LineEnds, AreNotPartOfTheRecords) {
  const LineEnd& c = GetParam();
  const std::string records[] = {"$PARAMETERS,PARMONLY", text::padded("!FINAL='ONE'", 256), "CHANGE T1=5",
                                 text::padded("!FINAL='TWO'", 256)};
  std::string file = c.start;
  for (const std::string& r : records) file += r + c.end + "\n";
  EXPECT_EQ(run(file), 0) << listing_.text();
  EXPECT_EQ(calls_, "EE");
  EXPECT_EQ(last_failure(), "(none)");
  EXPECT_EQ(cc::PARNAM().trim(), "TWO");
  EXPECT_EQ(store().TEMP(1), 5.0);
}

INSTANTIATE_TEST_SUITE_P(Files, LineEnds,
                         ::testing::Values(LineEnd{"CarriageReturns", "", "\r"},
                                           LineEnd{"ByteOrderMark", "\xEF\xBB\xBF", ""},
                                           LineEnd{"Both", "\xEF\xBB\xBF", "\r"}),
                         test::NameBy<&LineEnd::name>{});

// Case headers: the type is the text before the first "=", cut to 8
// characters and compared as written.
struct Header {
  const char* name;
  const char* header;
  const char* type;   // in the banner
  const char* title;  // in the banner; PARNAM
  const char* calls;
};
TNET_PRINT_CASE_AS(Header, name)

class CaseHeaders : public CaseDriver, public ::testing::WithParamInterface<Header> {};

TEST_P(CaseHeaders, AreSplitIntoTypeAndTitle) {
  const Header& c = GetParam();
  EXPECT_EQ(run(std::string("$PARAMETERS,PARMONLY\n") + c.header + "\n"), 0) << listing_.text();
  EXPECT_EQ(calls_, c.calls);
  EXPECT_TRUE(listed(std::string("\n # Type: ") + c.type)) << listing_.text();
  EXPECT_TRUE(listed(std::string("\n # Title: ") + c.title)) << listing_.text();
  EXPECT_EQ(cc::PARNAM().trim(), c.title);
}

INSTANTIATE_TEST_SUITE_P(
    Files, CaseHeaders,
    ::testing::Values(Header{"Initial", "  !INITIAL = 'HOT CASE'  # comment", "!INITIAL", "HOT CASE", "IE"},
                      Header{"FinalAlone", "!FINAL", "!FINAL  ", "", "E"},
                      Header{"InitialAndALetter", "!INITIALS='X'", "!INITIAL", "X", "IE"},
                      Header{"TitleCut", "!FINAL='ABCDEFGHIJKLMNOPQRSTUVWXYZ'", "!FINAL  ",
                             "ABCDEFGHIJKLMNOPQRSTUVWX", "E"},
                      Header{"EmptyTitle", "!FINAL=''", "!FINAL  ", "", "E"}),
    test::NameBy<&Header::name>{});

TEST_F(CaseDriver, TheBannerIsSevenLinesOfFortyCharactersAndTwoEmptyLines) {
  EXPECT_EQ(run("$PARAMETERS,PARMONLY\n!FINAL='ONE'\n"), 0);
  const std::vector<std::string> lines = listing_.lines();
  const auto at = std::find(lines.begin(), lines.end(), " # Parameter Case No.:     1            #");
  ASSERT_NE(at, lines.end()) << listing_.text();
  ASSERT_GE(at - lines.begin(), 2);
  const std::vector<std::string> banner(at - 2, at + 7);
  const std::vector<std::string> expected = {" ########################################",
                                             " #                                      #",
                                             " # Parameter Case No.:     1            #",
                                             " # Type: !FINAL                         #",
                                             " # Title: ONE                           #",
                                             " #                                      #",
                                             " ########################################",
                                             "",
                                             ""};
  EXPECT_EQ(banner, expected);
  EXPECT_EQ(*(at - 3), "");  // the page header ends before it
  EXPECT_EQ(store().PRTINF(2), 1);
}

TEST_F(CaseDriver, UnderCheckTheStatementsOfFileBChangeTheStore) {
  mdb::Model m("ORBITER1X");
  test::describe_orbiter(m);
  m.write("ORBITER1.MDB");
  test::set_flags(m.flags());
  fs::copy_file(fs::path(TNET_FIXTURES_DIR) / "parameters" / "B.PAR", "ORBITER1.PAR");
  EXPECT_EQ(test::run_main("ORBITER1X"), 1);
  EXPECT_EQ(calls_, "");  // no block runs under CHECK
  EXPECT_EQ(cc::TIMEND(), 7200.0);
  EXPECT_EQ(run_state().par.ICASE, 2);
}

}  // namespace
}  // namespace tnet
