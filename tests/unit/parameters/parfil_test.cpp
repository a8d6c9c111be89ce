#include <gtest/gtest.h>

#include "parameters/parameters.hpp"
#include "store/text.hpp"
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

}  // namespace
}  // namespace tnet
