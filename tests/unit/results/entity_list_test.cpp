// The entity-string grammar: every example string with its flags,
// selections and messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "results/results.hpp"
#include "tmd_fixture.hpp"

namespace tnet {
namespace {

// Node entity entries: 1..41 the codes; 42, 43 the real user defined
// entities TPLUS and TPLUS_HALF_ENTITY1; 44 integer COUNT; 45 character NOTE.
constexpr int kEntries = 45;
constexpr int kUntouched = 7;

// One example entity string and what the parser must leave behind: the three block flags (1 set, 0
// cleared), the node-entry and conductor-kind selections, and the FAILURE boxes in listing order.
struct GrammarCase {
  std::string entities;
  int nodes, conductors, constants;
  std::vector<int> node_entries;      // selected (1-based); {-1}: all; {0}: untouched
  std::vector<int> kinds;             // selected (1-based GL..GP); {-1}: all; {0}: untouched
  std::vector<std::string> messages;  // "number|text", the text as a box shows it
};
// gtest calls this when a parameterised case fails, so the report names the case by its entity
// string alone rather than dumping the struct's bytes.
[[maybe_unused]] void PrintTo(const GrammarCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.entities);
}

// Builds n blanks, not dots; the cases use it to line up carets, e.g. dots(6) before "^" puts the
// caret at index 6, under the "(" of 'NODES(T' once the opening quote is counted.
std::string dots(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// A later NODES block replaces an earlier selection, so "NODES(T), NODES(C)" keeps only entry 3.
// Blanks before an element are skipped. A trailing comma alone is accepted, but a comma followed
// by blanks gives an empty block name. On some errors the block flag is still set, as with
// "NODES()", while a bad block name leaves every flag at 0 and every array untouched.
const std::vector<GrammarCase> kCases = {
    {"", 1, 1, 1, {-1}, {-1}, {}},
    {"   ", 1, 1, 1, {-1}, {-1}, {}},
    {"NODES, CONDUCTORS", 1, 1, 0, {-1}, {-1}, {}},
    {"NODES(T, QS)", 1, 0, 0, {2, 8}, {0}, {}},
    {"NODES()",
     1,
     0,
     0,
     {},
     {0},
     {"3|Entity name invalid@Parsing GFF entity string@'' found in<NL>'NODES()'@DMPTMD called"}},
    {"nodes",
     0,
     0,
     0,
     {0},
     {0},
     {"5|Invalid block name@Parsing GFF entity string@Found \"nodes\"@DMPTMD called"}},
    {"NODE",
     0,
     0,
     0,
     {0},
     {0},
     {"5|Invalid block name@Parsing GFF entity string@Found \"NODE\"@DMPTMD called"}},
    {"NODES(T",
     1,
     0,
     0,
     {2},
     {0},
     {"2|Close-bracket missing@Parsing GFF entity string@'NODES(T'<NL>" + dots(6) + "^@DMPTMD called"}},
    {"NODES(T) X, CONSTANTS",
     1,
     0,
     1,
     {2},
     {0},
     {"1|Comma missing after close-bracket@Parsing GFF entity string@'NODES(T) X, CONSTANTS'<NL>" + dots(9) +
      "^@DMPTMD called"}},
    {"CONDUCTORS(GL, GX)",
     0,
     1,
     0,
     {0},
     {1},
     {"4|Invalid conductor type@Parsing GFF entity string@'GX' found in<NL>'CONDUCTORS(GL, GX)'@DMPTMD called"}},
    {"CONSTANTS(ANY)", 0, 0, 1, {0}, {0}, {}},
    {"NODES(T), NODES(C)", 1, 0, 0, {3}, {0}, {}},
    {"NODES(TPLUS, COUNT,NOTE), CONDUCTORS(M)", 1, 1, 0, {42, 44, 45}, {5}, {}},
    {"NODES(TPLUS_HALF_ENTITY1)",
     1,
     0,
     0,
     {},
     {0},
     {"3|Entity name invalid@Parsing GFF entity string@'TPLUS_HALF' found in<NL>'NODES(TPLUS_HALF_ENTITY1)'@DMPTMD called"}},
    {"NODES(" + dots(99) + "TC)", 1, 0, 0, {2}, {0}, {}},
    {"NODES,", 1, 0, 0, {-1}, {0}, {}},
    {"NODES,  ",
     1,
     0,
     0,
     {-1},
     {0},
     {"5|Invalid block name@Parsing GFF entity string@Found \"\"@DMPTMD called"}},
};

// TmdTest supplies load(), boxes() and listing_; the parameter is one GrammarCase.
class EntityGrammar : public test::TmdTest, public ::testing::WithParamInterface<GrammarCase> {};

// Expands a selection spec into the full array: {-1} gives all 1s, {0} all kUntouched, and any
// other list a zeroed array with 1 at each 1-based entry, so {} means nothing selected; {2, 8}
// over 45 entries sets v[1] and v[7].
std::vector<int> expected(const std::vector<int>& spec, int size) {
  std::vector<int> v(static_cast<std::size_t>(size), 0);
  if (spec == std::vector<int>{-1}) return std::vector<int>(static_cast<std::size_t>(size), 1);
  if (spec == std::vector<int>{0}) return std::vector<int>(static_cast<std::size_t>(size), kUntouched);
  for (int k : spec) v[static_cast<std::size_t>(k - 1)] = 1;
  return v;
}

TEST_P(EntityGrammar, GivesItsFlagsSelectionsAndMessages) {
  const GrammarCase& c = GetParam();
  load();
  // Flags start at -1 and selections at kUntouched so any slot the parser does not write shows up
  // as a mismatch.
  int nodes = -1, conductors = -1, constants = -1;
  std::vector<int> nodesel(kEntries, kUntouched), condsel(6, kUntouched);
  // "DMPTMD" is the caller name that closes each message as "DMPTMD called".
  GffParseEntityList(c.entities, "DMPTMD", nodes, conductors, constants, nodesel, condsel);
  EXPECT_EQ(nodes, c.nodes);
  EXPECT_EQ(conductors, c.conductors);
  EXPECT_EQ(constants, c.constants);
  EXPECT_EQ(nodesel, expected(c.node_entries, kEntries));
  EXPECT_EQ(condsel, expected(c.kinds, 6));
  const auto b = boxes();
  // The box count is checked first so the loop below can index boxes and expected messages
  // together.
  ASSERT_EQ(b.size(), c.messages.size()) << listing_.text();
  for (std::size_t i = 0; i < b.size(); ++i) {
    const std::string& m = c.messages[i];
    // The number is everything before the first "|"; the rest of the string, bars included, is the
    // expected text.
    const std::size_t bar = m.find('|');
    EXPECT_EQ(b[i].severity, "FAILURE");
    EXPECT_EQ(b[i].routine, "ParseGffEntityList");
    EXPECT_EQ(b[i].number, std::stoi(m.substr(0, bar)));
    // Both sides go through test::flat, so the case table can spell line breaks as "<NL>" and
    // fields as "@".
    EXPECT_EQ(test::flat(b[i].text), test::flat(m.substr(bar + 1))) << listing_.text();
  }
}

// Each kCases entry becomes its own test instance under the Strings prefix.
INSTANTIATE_TEST_SUITE_P(Strings, EntityGrammar, ::testing::ValuesIn(kCases));

// The string and the element a message quotes are shown as they stand: an
// "@" or "<NL>" in them is no field separator and no line break.
using EntityQuotes = test::TmdTest;

// The element contains "@" and "<NL>"; they must appear literally in the Info line, and the whole
// string must appear on the next line indented 26 blanks, followed by the Context line.
TEST_F(EntityQuotes, ShowTheStringAsItStands) {
  load();
  int nodes = -1, conductors = -1, constants = -1;
  std::vector<int> nodesel(kEntries, kUntouched), condsel(6, kUntouched);
  GffParseEntityList("NODES(T@X<NL>)", "DMPTMD", nodes, conductors, constants, nodesel, condsel);
  const std::vector<std::string> lines = listing_.lines();
  const auto info = std::find(lines.begin(), lines.end(), "@     Info...............: 'T@X<NL>' found in");
  ASSERT_NE(info, lines.end()) << listing_.text();
  // Makes sure info[1] and info[2] both exist before they are read.
  ASSERT_NE(info + 2, lines.end());
  EXPECT_EQ(info[1], "@" + std::string(26, ' ') + "'NODES(T@X<NL>)'");
  EXPECT_EQ(info[2], "@     Context............: DMPTMD called");
}

using EntityCarets = test::TmdTest;

// The caret stands under the "(" of message 2 on the line below the
// string. A ")" beyond column 80 still gets its message, caret and all.
TEST_F(EntityCarets, CaretLinesPointAtTheirPlace) {
  // Both parses write to one listing: the first raises message 2 (close-bracket missing), the
  // second message 1, with the string pushed 90 blanks to the right.
  load();
  int n = 0, c = 0, k = 0;
  // Zero-filled here because only the messages are checked.
  std::vector<int> nodesel(kEntries), condsel(6);
  GffParseEntityList("NODES(T", "ParTmd", n, c, k, nodesel, condsel);
  GffParseEntityList(dots(90) + "NODES(T) X", "ParTmd", n, c, k, nodesel, condsel);
  const auto lines = listing_.lines();
  std::size_t at = 0;
  while (at < lines.size() && lines[at].find("'NODES(T'") == std::string::npos) ++at;
  ASSERT_LT(at + 1, lines.size()) << listing_.text();
  EXPECT_EQ(lines[at + 1].find('^'), lines[at].find('(')) << listing_.text();
  const auto b = boxes();
  ASSERT_EQ(b.size(), 2u);
  std::string shown;
  // Blanks are dropped from the second box's text, which also removes the 90 leading blanks, so
  // the check holds however that long string is spaced or wrapped.
  for (char ch : test::flat(b[1].text))
    if (ch != ' ') shown.push_back(ch);
  EXPECT_EQ(b[1].number, 1);
  EXPECT_EQ(shown, "Commamissingafterclose-bracketParsingGFFentitystring'NODES(T)X'^ParTmdcalled");
}

}  // namespace
}  // namespace tnet
