// PAROPT: the "$PARAMETERS" line, every option and error; PARZVL: texts in
// single quotes.
#include "parameters/options.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostics/messages.hpp"
#include "support/harness.hpp"
#include "support/messages.hpp"
#include "support/param_names.hpp"

namespace tnet {
namespace {

// What PAROPT leaves: the flags and words as "name=value" for those it
// wrote (the caller's sentinels elsewhere), IERR, and its messages as
// "number: text".
struct OptionCase {
  const char* name;
  std::string line;
  // For example, "CHECK ICSV=1 CSVENT=[(T1,T:SUB:12)]"; it is empty when PAROPT wrote nothing
  // beyond the two flags at 0.
  std::string set;  // the outputs written, in the order of the arguments
  // With several bad options this is the number of the last one reported: "BAD" then "OUTPUT=X"
  // leaves 2, not 7.
  int ierr;
  std::vector<std::string> messages;
};
TNET_PRINT_CASE_AS(OptionCase, name)

class Options : public test::RuntimeTest, public ::testing::WithParamInterface<OptionCase> {
 protected:
  // Collects the messages raised during each test so the checks below can compare them.
  test::MessageRecorder recorder_;
};

TEST_P(Options, SetWhatIsGivenAndReportEveryBadOption) {
  const OptionCase& c = GetParam();
  // Every output starts at -1 so the word checks below can tell which ones PAROPT wrote; a value
  // of -1 written by PAROPT would look unwritten.
  int check = -1, parmonly = -1, ioutput = -1, icsv = -1, icsvout = -1, igff = -1, itmd = -1, ioutfrom = -1;
  // "unset" plays the same part for the three text outputs.
  FStr<256> csvent = "unset", gffent = "unset", tmdent = "unset";
  int ierr = 0;
  // The line goes in padded to 256 characters, so PAROPT must ignore the trailing blanks.
  PAROPT(FStr<256>(c.line).view(), check, parmonly, ioutput, icsv, icsvout, igff, itmd, ioutfrom,
         csvent.ref(), gffent.ref(), tmdent.ref(), ierr);

  std::string set;
  auto word = [&](const char* n, int v) {
    // Joins written words with single blanks: an IOUTPUT of 1 adds "IOUTPUT=1".
    if (v != -1) set += std::string(set.empty() ? "" : " ") + n + "=" + std::to_string(v);
  };
  auto text = [&](const char* n, const FStr<256>& t) {
    // Texts are trimmed and shown in brackets, so an empty value written by PAROPT appears as
    // "[]", as in gff_empty.
    if (!(t == "unset")) set += std::string(set.empty() ? "" : " ") + n + "=[" + std::string(t.trim()) + "]";
  };
  // The two flags are always written as 0 or 1, even for a bare "$PARAMETERS" line.
  EXPECT_EQ(check == 0 || check == 1, true);  // always written
  EXPECT_EQ(parmonly == 0 || parmonly == 1, true);
  // The set follows argument order, not line order: "PARMONLY,CHECK" gives "CHECK PARMONLY", and
  // "CSV_ENTITIES=(...),CHECK" gives "CHECK ICSV=1 CSVENT=[...]".
  if (check == 1) set += "CHECK";
  if (parmonly == 1) set += std::string(set.empty() ? "" : " ") + "PARMONLY";
  word("IOUTPUT", ioutput);
  word("ICSV", icsv);
  word("ICSVOUT", icsvout);
  word("IGFF", igff);
  word("ITMD", itmd);
  word("IOUTFROM", ioutfrom);
  text("CSVENT", csvent);
  text("GFFENT", gffent);
  text("TMDENT", tmdent);
  EXPECT_EQ(set, c.set);
  EXPECT_EQ(ierr, c.ierr);

  std::vector<std::string> said;
  // Every message must come from PAROPT at severity 3 and is kept as "number: text".
  for (const test::Message& m : recorder_.messages()) {
    EXPECT_EQ(m.routine, "PAROPT");
    EXPECT_EQ(m.severity, 3);
    said.push_back(std::to_string(m.number) + ": " + m.trimmed());
  }
  EXPECT_EQ(said, c.messages);
}

// The rejected option follows the "@"; it is empty for a trailing or lone comma.
const std::string kOption7 = "$PARAMETERS record: Unrecognised option@";

// A repeated option keeps its last value (OUTPUT_FROM=VARIABLES2 then OUTPUTS leaves 0), a
// rejected option writes none of its outputs, every option after an error is still examined, and a
// line that does not start with "$PARAMETERS" followed by a comma or its end gives error 8.
INSTANTIATE_TEST_SUITE_P(
    Parameters, Options,
    ::testing::Values(
        OptionCase{"alone", "$PARAMETERS", "", 0, {}},
        OptionCase{"flags", "$PARAMETERS,PARMONLY,CHECK", "CHECK PARMONLY", 0, {}},
        OptionCase{
            "output_from", "$PARAMETERS,OUTPUT_FROM=VARIABLES2,OUTPUT_FROM=OUTPUTS", "IOUTFROM=0", 0, {}},
        OptionCase{
            "output_from_quoted",
            "$PARAMETERS,OUTPUT_FROM='VARIABLES2'",
            "",
            1,
            {"1: $PARAMETERS record: Unrecognised OUTPUT_FROM option value@Should be either OUTPUTS or VARIABLES2 (without quotes)"}},
        OptionCase{"output_twice", "$PARAMETERS,OUTPUT=SINGLE,OUTPUT=MULTIPLE", "IOUTPUT=1", 0, {}},
        OptionCase{
            "outputx",
            "$PARAMETERS,OUTPUTX",
            "",
            2,
            {"2: $PARAMETERS record: Unrecognised OUTPUT option value@Should be either SINGLE or MULTIPLE (without quotes)"}},
        OptionCase{"gff",
                   "$PARAMETERS,GFF_ENTITIES='NODES(T),CONDUCTORS'",
                   "IGFF=1 GFFENT=[NODES(T),CONDUCTORS]",
                   0,
                   {}},
        OptionCase{"gff_empty", "$PARAMETERS,GFF_ENTITIES=''", "IGFF=1 GFFENT=[]", 0, {}},
        OptionCase{"gff_one_quote",
                   "$PARAMETERS,GFF_ENTITIES='",
                   "",
                   3,
                   {"3: $PARAMETERS record: Unrecognised GFF_ENTITIES option format@GFF_ENTITIES='"}},
        OptionCase{"gff_unquoted",
                   "$PARAMETERS,GFF_ENTITIES=NODES",
                   "",
                   3,
                   {"3: $PARAMETERS record: Unrecognised GFF_ENTITIES option format@GFF_ENTITIES=NODES"}},
        OptionCase{"csv_output", "$PARAMETERS,CSV_OUTPUT=MULTIPLE", "ICSVOUT=1", 0, {}},
        OptionCase{
            "csv_output_bad",
            "$PARAMETERS,CSV_OUTPUT=BOTH",
            "",
            4,
            {"4: $PARAMETERS record: Unrecognised CSV_OUTPUT option value@Should be either SINGLE or MULTIPLE (without quotes)"}},
        OptionCase{"csv",
                   "$PARAMETERS,CSV_ENTITIES=(T1,T:SUB:12),CHECK",
                   "CHECK ICSV=1 CSVENT=[(T1,T:SUB:12)]",
                   0,
                   {}},
        OptionCase{"csv_empty", "$PARAMETERS,CSV_ENTITIES=()", "ICSV=1 CSVENT=[()]", 0, {}},
        OptionCase{"csv_open",
                   "$PARAMETERS,CSV_ENTITIES=(",
                   "",
                   5,
                   {"5: $PARAMETERS record: Unrecognised CSV_ENTITIES option format@CSV_ENTITIES=("}},
        OptionCase{"tmd", "$PARAMETERS,TMD_ENTITIES='NODES(T)'", "ITMD=1 TMDENT=[NODES(T)]", 0, {}},
        OptionCase{
            "tmd_unquoted",
            "$PARAMETERS,TMD_ENTITIES=NODES",
            "",
            6,
            {"6: Invalid TMD_ENTITIES format@Parsing parameter-case options@Input is:<NL>  TMD_ENTITIES=NODES<NL>Correct format is:<NL>  TMD_ENTITIES = '...'@$PARAMETERS line in parameter-case file"}},
        OptionCase{
            "tmd_one_quote",
            "$PARAMETERS,TMD_ENTITIES='",
            "",
            6,
            {"6: Invalid TMD_ENTITIES format@Parsing parameter-case options@Input is:<NL>  TMD_ENTITIES='<NL>Correct format is:<NL>  TMD_ENTITIES = '...'@$PARAMETERS line in parameter-case file"}},
        // The option is quoted as a value within the message's own fields.
        OptionCase{
            "tmd_at_sign",
            "$PARAMETERS,TMD_ENTITIES='a@b<NL>",
            "",
            6,
            {"6: Invalid TMD_ENTITIES format@Parsing parameter-case options@Input is:<NL>  " +
             message_value("TMD_ENTITIES='a@b<NL>") +
             "<NL>Correct format is:<NL>  TMD_ENTITIES = '...'@$PARAMETERS line in parameter-case file"}},
        OptionCase{"lower_case", "$PARAMETERS,check", "", 7, {"7: " + kOption7 + "check"}},
        OptionCase{"empty_last", "$PARAMETERS,CHECK,", "CHECK", 7, {"7: " + kOption7}},
        OptionCase{"comma_alone", "$PARAMETERS,", "", 7, {"7: " + kOption7}},
        OptionCase{
            "every_option_examined",
            "$PARAMETERS,BAD,OUTPUT=X,CHECK",
            "CHECK",
            2,
            {"7: " + kOption7 + "BAD",
             "2: $PARAMETERS record: Unrecognised OUTPUT option value@Should be either SINGLE or MULTIPLE (without quotes)"}},
        OptionCase{"header_first",
                   "!INITIAL='HOT'",
                   "",
                   8,
                   {"8: $PARAMETERS record: Unrecognised statement@!INITIAL='HOT'"}},
        OptionCase{"glued",
                   "$PARAMETERSCHECK",
                   "",
                   8,
                   {"8: $PARAMETERS record: Unrecognised statement@$PARAMETERSCHECK"}}),
    test::NameBy<&OptionCase::name>{});

// One PARZVL call: the text, the status it must return and the value it must leave.
struct QuotedCase {
  const char* name;
  std::string text;
  int ierr;
  std::string value;  // as left in a 6-character VALUE that held "old"
};
TNET_PRINT_CASE_AS(QuotedCase, name)

class Quoted : public test::RuntimeTest, public ::testing::WithParamInterface<QuotedCase> {
 protected:
  // Collects PARZVL's messages for the checks below.
  test::MessageRecorder recorder_;
};

TEST_P(Quoted, TakesTheTextBetweenTheQuotes) {
  const QuotedCase& c = GetParam();
  // Six characters holding "old" show both the cut of long texts and that a failure leaves the
  // value untouched.
  FStr<6> value = "old";
  int ierr = -1;
  PARZVL(c.text, value.ref(), ierr);
  EXPECT_EQ(ierr, c.ierr);
  // Both sides are compared as 6-character fields, so the trailing blanks of a short value do not
  // count.
  EXPECT_EQ(value.view(), FStr<6>(c.value).view());
  // A success says nothing; a failure says exactly one message, number 1 at severity 3.
  if (c.ierr == 0) {
    EXPECT_TRUE(recorder_.messages().empty());
  } else {
    ASSERT_EQ(recorder_.messages().size(), 1u);
    const test::Message& m = recorder_.messages()[0];
    EXPECT_EQ(m.routine, "PARZVL");
    EXPECT_EQ(m.number, 1);
    EXPECT_EQ(m.severity, 3);
    // The text is quoted as a value: its "@" and "<NL>" print as text.
    EXPECT_EQ(m.text, "String is not delimited with single quotes@>>" + message_value(c.text) + "<<");
  }
}

// A text longer than six characters is cut ("abcdefgh" gives "abcdef"), a doubled quote inside
// stays as two quotes, blanks after the closing quote are allowed but a blank before the opening
// quote is refused, and '' leaves a blank value.
INSTANTIATE_TEST_SUITE_P(Parameters, Quoted,
                         ::testing::Values(QuotedCase{"plain", "'abc'", 0, "abc"},
                                           QuotedCase{"trailing_blanks", "'abc'   ", 0, "abc"},
                                           QuotedCase{"two_quotes", "''", 0, ""},
                                           QuotedCase{"doubled_quote", "'it''s'", 0, "it''s"},
                                           QuotedCase{"cut", "'abcdefgh'", 0, "abcdef"},
                                           QuotedCase{"unquoted", "abc  ", 1, "old"},
                                           QuotedCase{"leading_quote_only", "'abc", 1, "old"},
                                           QuotedCase{"single_quote", "'", 1, "old"},
                                           QuotedCase{"leading_blank", " 'abc'", 1, "old"},
                                           QuotedCase{"at_and_new_line", "a@b<NL>c", 1, "old"}),
                         test::NameBy<&QuotedCase::name>{});

}  // namespace
}  // namespace tnet
