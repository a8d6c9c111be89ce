#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "diagnostics/messages.hpp"
#include "io/units.hpp"
#include "parameters/parameters.hpp"
#include "store/text.hpp"
#include "support/boxes.hpp"
#include "support/harness.hpp"
#include "support/param_names.hpp"

namespace tnet {
namespace {

struct BaseNameCase {
  const char* model;
  int number;
  const char* title;
  const char* base;
};
TNET_PRINT_CASE_AS(BaseNameCase, base)

class CaseBaseName : public ::testing::TestWithParam<BaseNameCase> {};

TEST_P(CaseBaseName, IsModelParNumberAndTitle) {
  const BaseNameCase& c = GetParam();
  FStr<50> base = "stale text";
  int ierr = 0;
  PARFIL(0, c.model, 0, c.number, 0, "", base.ref(), FStr<24>(c.title).view(), 0, 6, 11, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(base.view(), FStr<50>(c.base).view());
}

INSTANTIATE_TEST_SUITE_P(
    Parameters, CaseBaseName,
    ::testing::Values(BaseNameCase{"ASHVEL                  ", 0, "ORIGINAL", "ASHVEL_PAR0000_ORIGINAL"},
                      BaseNameCase{"LONGMODELNAME", 7, "HOT CASE", "LONGMODE_PAR0007_HOT-CASE"},
                      BaseNameCase{"ABC", 12, "", "ABC_PAR0012"},
                      BaseNameCase{"ABC", 9999, "A  B C", "ABC_PAR9999_A--B-C"}),
    test::NameBy<&BaseNameCase::base>{});

// The files a case opens: the options, the case, and the files that exist
// afterwards (the listing's own ".out" included).
struct CaseFilesCase {
  const char* name;
  int parmonly;
  int icsvout;
  int icase;
  int icsv;
  int ioutput;
  const char* title;
  std::vector<std::string> files;
};
TNET_PRINT_CASE_AS(CaseFilesCase, name)

class CaseFiles : public test::RuntimeTest, public ::testing::WithParamInterface<CaseFilesCase> {};

TEST_P(CaseFiles, AreOpenedAsTheOptionsAsk) {
  const CaseFilesCase& c = GetParam();
  FStr<50> base;
  int ierr = 0;
  PARFIL(c.parmonly, "ABC", c.icsvout, c.icase, c.icsv, FStr<256>("()").view(), base.ref(),
         FStr<24>(c.title).view(), c.ioutput, 6, 11, ierr);
  EXPECT_EQ(ierr, 0);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(".")) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, c.files);
  // The listing now writes to the case listing when there is one.
  ASSERT_EQ(io::write(6, " listed"), 0);
  io::reset_units();
  const std::string out = std::string(base.trim()) + ".out";
  EXPECT_EQ(c.ioutput == 1 ? test::read_file(out) : listing_.text(), " listed\n");
}

INSTANTIATE_TEST_SUITE_P(
    Parameters, CaseFiles,
    ::testing::Values(
        CaseFilesCase{"NothingAsked", 0, 0, 1, 0, 0, "ONE", {}},
        CaseFilesCase{"SingleTableAtTheBaseCase", 0, 0, 0, 1, 0, "ORIGINAL", {"ABC_PAR.csv"}},
        CaseFilesCase{"SingleTableGoesOnAtCase1", 0, 0, 1, 1, 0, "ONE", {}},
        CaseFilesCase{"SingleTableAtCase1UnderParmonly", 1, 0, 1, 1, 0, "ONE", {"ABC_PAR.csv"}},
        CaseFilesCase{"SingleTableGoesOnAtCase2UnderParmonly", 1, 0, 2, 1, 0, "TWO", {}},
        CaseFilesCase{
            "MultipleTablesFromTheBaseCase", 0, 1, 0, 1, 0, "ORIGINAL", {"ABC_PAR0000_ORIGINAL.csv"}},
        CaseFilesCase{"MultipleTablesAtEveryCase", 0, 1, 3, 1, 0, "A B", {"ABC_PAR0003_A-B.csv"}},
        CaseFilesCase{"CaseListing", 0, 0, 1, 0, 1, "ONE", {"ABC_PAR0001_ONE.out"}},
        CaseFilesCase{
            "CaseListingAndTableWithoutTitle", 1, 1, 4, 1, 1, "", {"ABC_PAR0004.csv", "ABC_PAR0004.out"}}),
    test::NameBy<&CaseFilesCase::name>{});

// A case listing file takes over the listing only from a listing written
// whole: what the listing it leaves lost (here standard output on a full
// device) ends the run as failed, with the reason on standard error.
class CaseListing : public test::RuntimeTest {};

TEST_F(CaseListing, LeavesOnlyAListingWrittenWhole) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  io::set_standard_output(full);
  testing::internal::CaptureStderr();  // flushes every stream: before the record
  (void)io::write(6, " the base case's listing");
  FStr<50> base;
  int ierr = 0;
  const test::RunEnd end = test::run_end(
      [&] { PARFIL(0, "ABC", 0, 1, 0, "", base.ref(), FStr<24>("ONE").view(), 1, 6, 11, ierr); });
  const std::string err = testing::internal::GetCapturedStderr();
  io::reset_units();
  io::set_standard_output(nullptr);
  std::fclose(full);
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(err, " *** Listing could not be written: No space left on device ***\n");
}

// Each case listing counts the boxes of a message source afresh: the one a
// case leaves ends with its count lines, and the next prints the source's
// first 100 boxes again.
TEST_F(CaseListing, EachCaseListingCountsRepeatedMessagesAfresh) {
  FStr<50> base;
  int ierr = 0;
  auto repeat = [](int times) {
    for (int i = 0; i < times; ++i) SETERX("Repeated", 2, 2, "REPEAT");
  };
  auto count_lines = [](const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
      if (l.rfind(" Messages (", 0) == 0) out.push_back(l);
    return out;
  };
  PARFIL(0, "ABC", 0, 1, 0, "", base.ref(), FStr<24>("ONE").view(), 1, 6, 11, ierr);
  ASSERT_EQ(ierr, 0);
  repeat(130);
  PARFIL(0, "ABC", 0, 2, 0, "", base.ref(), FStr<24>("TWO").view(), 1, 6, 11, ierr);
  ASSERT_EQ(ierr, 0);
  repeat(105);
  report_message_counts(false);  // as the run end does
  EFLUSH(6);
  const auto one = test::read_lines("ABC_PAR0001_ONE.out");
  const auto two = test::read_lines("ABC_PAR0002_TWO.out");
  EXPECT_EQ(test::boxes_in(one).size(), 101u);
  EXPECT_EQ(test::boxes_in(two).size(), 101u);
  EXPECT_EQ(count_lines(one),
            std::vector<std::string>{" Messages (REPEAT,   2): 130 reported, the first 100 printed"});
  EXPECT_EQ(count_lines(two),
            std::vector<std::string>{" Messages (REPEAT,   2): 105 reported, the first 100 printed"});
}

// A title that would lead out of the run directory or hold a control
// character is refused before anything is opened; the title itself stays.
class RefusedTitles : public test::RuntimeTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(RefusedTitles, OpenNothing) {
  FStr<50> base;
  int ierr = 0;
  PARFIL(1, "ABC", 1, 1, 1, FStr<256>("()").view(), base.ref(), FStr<24>(std::string_view(GetParam())).view(),
         1, 6, 11, ierr);
  EXPECT_EQ(ierr, io::kBadName);
  EXPECT_TRUE(std::filesystem::is_empty("."));
  EXPECT_NE(listing_.text().find("SYSTEM ERROR"), std::string::npos);
  EXPECT_NE(listing_.text().find("Case base name cannot be used as a file name"), std::string::npos);
  EXPECT_EQ(base.trim().substr(0, 12), "ABC_PAR0001_");
}

INSTANTIATE_TEST_SUITE_P(Parameters, RefusedTitles,
                         ::testing::Values(std::string("../UP"), std::string("A\\B"), std::string("A\0B", 3),
                                           std::string("TAB\tX"), std::string("DEL\x7f")));

}  // namespace
}  // namespace tnet
