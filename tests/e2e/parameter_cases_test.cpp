// The parameters files of tests/fixtures/parameters run through the test
// model program ORBITER1X (tests/programs/orbiter) as a user runs them: the
// file copied to ORBITER1.PAR beside the model data file, the program
// started without arguments. The listing, the files each run leaves and its
// exit status are checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "orbiter/model.hpp"
#include "support/harness.hpp"
#include "support/param_names.hpp"

namespace tnet {
namespace {

namespace fs = std::filesystem;

const fs::path kParameters = fs::path(TNET_FIXTURES_DIR) / "parameters";

class ParameterCases : public ::testing::Test {
 protected:
  // Runs ORBITER1X with the parameters file text; keeps its listing.
  test::ChildResult run(const std::string& parameters) {
    test::write_orbiter();
    std::ofstream("ORBITER1.PAR") << parameters;
    result_ = test::run_child(ORBITER_PROGRAM, dir_.path());
    std::istringstream in(result_.out);
    lines_.clear();
    for (std::string l; std::getline(in, l);) lines_.push_back(l);
    return result_;
  }
  test::ChildResult run_fixture(const std::string& name) { return run(test::read_file(kParameters / name)); }

  static std::vector<std::string> files() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::string last_progress_line() {
    const std::vector<std::string> mon = test::read_lines("ORBITER1.MON");
    return mon.empty() ? std::string() : mon.back();
  }
  // Index of the first listing line equal to `line`; the number of lines
  // when there is none.
  std::size_t find(const std::string& line) const {
    return static_cast<std::size_t>(std::find(lines_.begin(), lines_.end(), line) - lines_.begin());
  }
  bool has(const std::string& line) const { return find(line) < lines_.size(); }

  test::TempDir dir_;
  test::ChildResult result_;
  std::vector<std::string> lines_;
};

// The lines between the banner of a case and the next banner (or the end).
std::vector<std::string> case_section(const std::vector<std::string>& lines, int number) {
  const std::string head = " # Parameter Case No.: " + std::string(5 - std::to_string(number).size(), ' ') +
                           std::to_string(number) + "            #";
  auto from = std::find(lines.begin(), lines.end(), head);
  if (from == lines.end()) return {};
  auto to = std::find_if(from + 1, lines.end(),
                         [](const std::string& l) { return l.rfind(" # Parameter Case No.:", 0) == 0; });
  return {from, to};
}

bool contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The listing lines that begin with `prefix`, in order.
std::vector<std::string> starting(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& l : lines)
    if (l.rfind(prefix, 0) == 0) found.push_back(l);
  return found;
}

// The n-th (from 0) value of an " EXECUTION T=" or similar line of F9.3 fields.
double field(const std::string& line, std::size_t prefix, int n, int width = 9) {
  return std::stod(
      line.substr(prefix + static_cast<std::size_t>(n * width), static_cast<std::size_t>(width)));
}

TEST_F(ParameterCases, FileAValuesTitlesRestoreAndOneTableForTheRun) {
  const auto r = run_fixture("A.PAR");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(last_progress_line().find("END-SUCCESS"), std::string::npos);
  EXPECT_EQ(files(), (std::vector<std::string>{"ORBITER1.MDB", "ORBITER1.MON", "ORBITER1.PAR", "ORBITER1.TRA",
                                               "ORBITER1_PAR.csv"}));

  // The base case runs first, before any banner.
  const std::size_t first_banner = find(" # Parameter Case No.:     1            #");
  ASSERT_LT(first_banner, lines_.size()) << r.out;
  EXPECT_LT(find(" INITIAL CASE=0 T1=   20.000"), first_banner);
  EXPECT_LT(find(" END CASE=0 TIMEN=   20.00 T1=   10.079"), first_banner);

  // Case 1, "HOT CASE": restored (T1 back at 20) and INITIAL run, then its
  // statements echoed and applied.
  const auto case1 = case_section(lines_, 1);
  ASSERT_GE(case1.size(), 4u) << r.out;
  EXPECT_EQ(std::vector<std::string>(case1.begin() + 1, case1.begin() + 4),
            (std::vector<std::string>{" # Type: !INITIAL                       #",
                                      " # Title: HOT CASE                      #",
                                      " #                                      #"}));
  EXPECT_EQ(starting(case1, " INITIAL"), std::vector<std::string>{" INITIAL CASE=1 T1=   20.000"});
  EXPECT_EQ(starting(case1, " CHANGE  "),
            (std::vector<std::string>{" CHANGE  QI12=2*15.5", " CHANGE  HTR(2)=1.5,2,3E-1"}));
  EXPECT_TRUE(contains(case1, " SCALE   GL(1,2)*1.5"));
  EXPECT_TRUE(contains(
      case1,
      " EXECUTION CASE=1 TIMEND=     20.00 POWER=  10.000 EFF=   0.900 GL12=  3.0000 HTR=   1.000   1.500   2.000   0.300"));
  EXPECT_TRUE(
      contains(case1, " EXECUTION QI=    0.000    0.000    0.000   31.000    0.000    0.000    0.000"));

  // Case 2, "COOLDOWN": goes on from case 1's end, no INITIAL; the GR of
  // PANEL between its own nodes is switched off.
  const auto case2 = case_section(lines_, 2);
  EXPECT_TRUE(contains(case2, " # Title: COOLDOWN                      #"));
  EXPECT_TRUE(starting(case2, " INITIAL").empty());
  EXPECT_EQ(starting(case2, " CHANGE  "), std::vector<std::string>{" CHANGE  QI:HOTSET=0"});
  EXPECT_TRUE(contains(case2, " OFF     GR:PANEL:(*)"));
  const auto end1 = starting(case1, " END CASE=1");
  const auto t2 = starting(case2, " EXECUTION T=");
  ASSERT_EQ(end1.size(), 1u);
  ASSERT_EQ(t2.size(), 1u);
  EXPECT_EQ(field(t2[0], 13, 0), std::stod(end1[0].substr(end1[0].find("T1=") + 3)));
  EXPECT_TRUE(
      contains(case2, " EXECUTION QI=    0.000    0.000    0.000   31.000    0.000    0.000    0.000"));
  const auto status2 = starting(case2, " EXECUTION STATUS=");
  ASSERT_EQ(status2.size(), 1u);
  EXPECT_NE(status2[0].find('I'), std::string::npos) << status2[0];

  // Case 3, no title: restored again, INITIAL, every node of PANEL set.
  const auto case3 = case_section(lines_, 3);
  EXPECT_TRUE(contains(case3, " # Title:                               #"));
  EXPECT_TRUE(contains(case3, " INITIAL CASE=3 T1=   20.000"));
  EXPECT_TRUE(contains(case3, " GET     PANEL"));
  EXPECT_TRUE(contains(case3, " CHANGE  T:*=20-273.15"));
  EXPECT_TRUE(
      contains(case3, " EXECUTION T=   20.000   10.000    0.000   15.000 -253.150 -253.150 -253.150"));
  EXPECT_TRUE(contains(case3, " EXECUTION STATUS=DDDDDDB GRST=AAAAAAAA"));
  EXPECT_TRUE(contains(
      case3,
      " EXECUTION CASE=3 TIMEND=     20.00 POWER=  10.000 EFF=   0.900 GL12=  2.0000 HTR=   1.000   2.000   3.000   4.000"));
  EXPECT_TRUE(case_section(lines_, 4).empty());
}

TEST_F(ParameterCases, FileBChecksEveryCaseRunsNoBlockAndFails) {
  const auto r = run_fixture("B.PAR");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(last_progress_line().find("END-FAILURE"), std::string::npos);
  // No case file, no block, no scratch file left.
  EXPECT_EQ(files(),
            (std::vector<std::string>{"ORBITER1.MDB", "ORBITER1.MON", "ORBITER1.PAR", "ORBITER1.TRA"}));
  EXPECT_EQ(r.out.find("INITIAL CASE"), std::string::npos);
  EXPECT_EQ(r.out.find("EXECUTION"), std::string::npos);

  const auto case1 = case_section(lines_, 1);
  EXPECT_TRUE(contains(case1, " # Type: !INITIAL                       #"));
  EXPECT_TRUE(contains(case1, " # Title: A                             #"));
  EXPECT_EQ(starting(case1, " CHANGE  "),
            (std::vector<std::string>{" CHANGE  TIMEND=2*3600", " CHANGE  XYZ=1"}));
  EXPECT_EQ(starting(case1, " SCALE   "), std::vector<std::string>{" SCALE   L12*2"});
  EXPECT_TRUE(starting(case1, " set").empty());
  EXPECT_EQ(starting(case1, "@     Reference..........: "),
            (std::vector<std::string>{"@     Reference..........: (PARCCT,   1)",
                                      "@     Reference..........: (PARZVL,   1)",
                                      "@     Reference..........: (PARRD,   2)"}));

  const auto case2 = case_section(lines_, 2);
  EXPECT_TRUE(contains(case2, " # Type: !FINAL                         #"));
  EXPECT_TRUE(contains(case2, " # Title: B                             #"));
  EXPECT_TRUE(contains(case2, " OFF     GV(1,2)"));
  EXPECT_TRUE(contains(case2, "@     Problem............: Cannot change status of GVs"));
  EXPECT_EQ(starting(case2, "@     Reference..........: "),
            std::vector<std::string>{"@     Reference..........: (PARCND,   9)"});
  const std::size_t fails = find(" *** PROGRAM FAILS IN READING PARAMETERS FILE ***");
  ASSERT_LT(fails, lines_.size());
  EXPECT_EQ(lines_[fails - 1], "");
  EXPECT_EQ(lines_[fails - 2], "");
}

TEST_F(ParameterCases, UnderCheckAFailedFirstCaseFailsTheRunThoughTheLastIsClean) {
  const auto r = run("$PARAMETERS,CHECK\n!INITIAL='BAD'\nCHANGE XYZ = 1\n!FINAL='GOOD'\nCHANGE T12 = 5\n");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_TRUE(contains(case_section(lines_, 2), " CHANGE  T12=5"));
  EXPECT_TRUE(has(" *** PROGRAM FAILS IN READING PARAMETERS FILE ***"));
  EXPECT_NE(last_progress_line().find("END-FAILURE"), std::string::npos);
}

// Input the run refuses, each with its box, after which the cases stop
// (under CHECK the checking goes on): status 1, the failure line, no case
// executed and no text routine's guard reached.
struct Refused {
  const char* name;
  std::string parameters;
  std::vector<std::string> listed;  // lines of the listing, in order (their beginnings)
};
TNET_PRINT_CASE_AS(Refused, name)

class RefusedInput : public ParameterCases, public ::testing::WithParamInterface<Refused> {};

TEST_P(RefusedInput, FailsTheRunWithItsBox) {
  const Refused& c = GetParam();
  const auto r = run(c.parameters);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(last_progress_line().find("END-FAILURE"), std::string::npos);
  EXPECT_EQ(r.out.find("EXECUTION CASE="), std::string::npos);
  EXPECT_EQ(r.out.find("Unrecoverable error condition"), std::string::npos);
  std::size_t at = 0;
  for (const std::string& line : c.listed) {
    const auto it = std::find_if(lines_.begin() + static_cast<std::ptrdiff_t>(at), lines_.end(),
                                 [&](const std::string& l) { return l.rfind(line, 0) == 0; });
    ASSERT_NE(it, lines_.end()) << line << "\n" << r.out.substr(0, 20'000);
    at = static_cast<std::size_t>(it - lines_.begin()) + 1;
  }
  EXPECT_TRUE(has(" *** PROGRAM FAILS IN READING PARAMETERS FILE ***"));
}

const std::string kTwoMegabytes(2'000'000, ' ');
const std::string kCase1 = "$PARAMETERS,PARMONLY\n!FINAL='ONE'\n";
const std::string kProblem = "@     Problem............: ";
const std::string kAction = "@" + std::string(26, ' ');  // the box's second field, under the first

INSTANTIATE_TEST_SUITE_P(
    Listing, RefusedInput,
    ::testing::Values(
        // A line of two million characters, a comment too: the box of a
        // line longer than 256 characters, quoting its beginning.
        Refused{
            "StatementOfTwoMegabytes",
            kCase1 + "CHANGE T12 = 5" + kTwoMegabytes + "6\nCHANGE T12 = 7\n",
            {kProblem + "Record longer than 256 characters", kAction + "CHANGE T12 = 5", " CHANGE  T12=7"}},
        Refused{"CommentOfTwoMegabytes",
                kCase1 + "# " + std::string(2'000'000, 'c') + "\nCHANGE T12 = 7\n",
                {kProblem + "Record longer than 256 characters", kAction + "#", kAction + "ccc",
                 " CHANGE  T12=7"}},
        // CHECK refuses a title the real run refuses, as a failed
        // statement of its case, and goes on checking.
        Refused{
            "TitleUnderCheck",
            "$PARAMETERS,CHECK\n!FINAL='A/B'\nCHANGE T12 = 5\n!FINAL='GOOD'\nCHANGE T12 = 6\n",
            {" # Title: A/B", "@@@@  SYSTEM ERROR", kProblem + "Case base name cannot be used as a file name",
             " CHANGE  T12=5", " # Title: GOOD", " CHANGE  T12=6"}},
        // Parentheses that do not pair.
        Refused{"SurplusClose",
                kCase1 + "CHANGE T12 = 1+2)*5\n",
                {" CHANGE  T12=1+2)*5", kProblem + "Unable to interpret expression", kAction + "1+2)*5"}},
        Refused{"MissingClose",
                kCase1 + "CHANGE T12 = (1+2\n",
                {" CHANGE  T12=(1+2", kProblem + "Unable to interpret expression", kAction + "(1+2"}},
        Refused{"OneOfTwoClosed",
                kCase1 + "CHANGE T12 = ((2)\n",
                {" CHANGE  T12=((2)", kProblem + "Unable to interpret expression", kAction + "((2)"}}),
    test::NameBy<&Refused::name>{});

TEST_F(ParameterCases, FileCListingsAndFilesPerCaseFromVariables2) {
  const auto r = run_fixture("C.PAR");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(last_progress_line().find("END-SUCCESS"), std::string::npos);
  const std::string one = "ORBITER1_PAR0001_END-OF-LIFE", two = "ORBITER1_PAR0002_BOL";
  EXPECT_EQ(files(), (std::vector<std::string>{"ORBITER1.MDB", "ORBITER1.MON", "ORBITER1.PAR", "ORBITER1.TRA",
                                               one + ".GFF", one + ".TMD", one + ".csv", one + ".out",
                                               two + ".GFF", two + ".TMD", two + ".csv", two + ".out"}));
  // No base case, and from case 1's PARFIL on the listing is the case's.
  EXPECT_EQ(r.out, "");

  const std::vector<std::string> out1 = test::read_lines(one + ".out");
  EXPECT_TRUE(contains(out1, " # Title: END OF LIFE                   #"));
  EXPECT_TRUE(starting(out1, " INITIAL").empty());  // a first !FINAL case runs on the model as loaded
  EXPECT_EQ(starting(out1, " CHANGE  "),
            (std::vector<std::string>{" CHANGE  POWER=(10+2)*1.5", " CHANGE  D12=B"}));
  EXPECT_TRUE(contains(out1, " SCALE   EPS:**1.1"));
  EXPECT_TRUE(contains(
      out1,
      " EXECUTION CASE=1 TIMEND=     20.00 POWER=  18.000 EFF=   0.900 GL12=  2.0000 HTR=   1.000   2.000   3.000   4.000"));
  EXPECT_TRUE(contains(out1, " EXECUTION EPS=  0.8800  0.8800  0.8800  0.5500  0.9900  0.9900  0.9900"));
  EXPECT_TRUE(contains(out1, " EXECUTION T=   20.000   10.000    0.000   15.000    0.000  -20.000  -50.000"));
  const auto status1 = starting(out1, " EXECUTION STATUS=");
  ASSERT_EQ(status1.size(), 1u);
  EXPECT_EQ(status1[0].substr(0, 25), " EXECUTION STATUS=DDDBDDB");
  EXPECT_TRUE(case_section(out1, 2).empty());

  const std::vector<std::string> out2 = test::read_lines(two + ".out");
  EXPECT_TRUE(contains(out2, " # Parameter Case No.:     2            #"));
  EXPECT_TRUE(contains(out2, " # Title: BOL                           #"));
  EXPECT_TRUE(contains(out2, " INITIAL CASE=2 T1=   20.000"));
  EXPECT_TRUE(contains(out2, " ON      GR:PANEL:(*)"));
  EXPECT_TRUE(contains(out2, " CHANGE  HTR(*)=0"));
  EXPECT_TRUE(contains(
      out2,
      " EXECUTION CASE=2 TIMEND=     20.00 POWER=  10.000 EFF=   0.900 GL12=  2.0000 HTR=   0.000   0.000   0.000   0.000"));
  EXPECT_TRUE(contains(out2, " EXECUTION STATUS=DDDDDDB GRST=AAAAAAAA"));
  EXPECT_TRUE(case_section(out2, 1).empty());

  // Each GFF file passes the independent parser: one header, and one data
  // block per VARIABLES2 call of its case (one per accepted step), as many
  // as its CSV file has rows.
  for (const std::string& base : {one, two}) {
    const auto parsed = test::shell("/usr/bin/python3 " + test::quoted(READ_GFF_SCRIPT) + " " +
                                    test::quoted(base + ".GFF") + " > " + test::quoted(base + ".json"));
    ASSERT_EQ(parsed.status, 0) << parsed.out;
    const auto count = test::shell(
        "/usr/bin/python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print(len(d), len(d[0][\"blocks\"]))' " +
        test::quoted(base + ".json"));
    ASSERT_EQ(count.status, 0) << count.out;
    const std::size_t steps = starting(test::read_lines(base + ".out"), " V2 CASE=").size();
    EXPECT_EQ(steps, 4u) << base;  // TIMEND 20 in steps of DTIMEI 5
    EXPECT_EQ(count.out, "1 " + std::to_string(steps) + "\n") << base;
    EXPECT_EQ(test::read_lines(base + ".csv").size(), 3 + steps) << base;
  }
}

// A parameters file saved with Windows line ends, or beginning with a UTF-8
// byte-order mark (as some editors save it), runs as the same file with
// plain line ends: the variants are made here from each fixture. What a
// run leaves is compared with the times of day and dates masked, the TMD
// files through h5dump.
class LineEnds : public ParameterCases, public ::testing::WithParamInterface<const char*> {
 protected:
  using Outcome = std::map<std::string, std::string>;

  // The exit status, the listing and every file the run wrote, with its
  // contents; the folder is emptied afterwards.
  Outcome outcome(const std::string& parameters) {
    const test::ChildResult r = run(parameters);
    Outcome out{{"(status)", std::to_string(r.status)}, {"(listing)", masked(r.out)}};
    for (const std::string& name : files()) {
      if (name.ends_with(".TMD")) {
        const test::ChildResult dump = test::shell("h5dump " + test::quoted(name));
        EXPECT_EQ(dump.status, 0) << dump.out;
        out[name] = masked(dump.out);
      } else if (name != "ORBITER1.PAR" && name != "ORBITER1.MDB") {
        out[name] = masked(test::read_file(name));
      }
      fs::remove(name);
    }
    return out;
  }
  static std::string masked(const std::string& text) {
    static const std::regex clock(R"(\d\d:\d\d:\d\d)");
    static const std::regex date(R"(\d{1,2} [A-Z][a-z]+ \d{4})");
    return std::regex_replace(std::regex_replace(text, clock, "hh:mm:ss"), date, "d Month yyyy");
  }
  static void expect_same(const Outcome& got, const Outcome& expected, const std::string& variant) {
    auto names = [](const Outcome& o) {
      std::vector<std::string> n;
      for (const auto& entry : o) n.push_back(entry.first);
      return n;
    };
    EXPECT_EQ(names(got), names(expected)) << variant;
    for (const auto& [name, text] : expected) {
      if (got.contains(name)) {
        EXPECT_EQ(got.at(name), text) << variant << ": " << name;
      }
    }
  }
};

std::string windows_line_ends(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

const std::string kByteOrderMark = "\xEF\xBB\xBF";

TEST_P(LineEnds, AreNotPartOfTheRecords) {
  const std::string plain = test::read_file(kParameters / GetParam());
  ASSERT_EQ(plain.find('\r'), std::string::npos) << "the fixture keeps plain line ends";
  const Outcome expected = outcome(plain);
  ASSERT_GT(expected.size(), 3u) << "the status, the listing and the run's files";
  expect_same(outcome(windows_line_ends(plain)), expected, "Windows line ends");
  expect_same(outcome(kByteOrderMark + plain), expected, "byte-order mark");
  expect_same(outcome(kByteOrderMark + windows_line_ends(plain)), expected, "both");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, LineEnds, ::testing::Values("A.PAR", "B.PAR", "C.PAR"),
                         [](const auto& fixture) { return std::string(fixture.param).substr(0, 1); });

}  // namespace
}  // namespace tnet
