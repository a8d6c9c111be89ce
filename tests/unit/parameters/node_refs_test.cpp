// Node references on PARMOD (support/param_model.hpp): every form and
// status of PARNDS, the "#" lists of LNDSZL, the label texts of NDSOZL, and
// digit strings beyond the 32-bit range.
//
// PARMOD's internal node numbers: thermal 1-6 PARMOD 1-6 (6 merged), 7 SUB 1,
// 8 SUB 11, 9 SUB 12; fluid 10-12 PARMOD 7-9, 13-14 A 31-32. Submodel EMPTY
// has no nodes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parameters/node_refs_impl.hpp"
#include "store/layout.hpp"
#include "support/param_fixture.hpp"
#include "support/param_names.hpp"

namespace tnet {
namespace {

using test::ParamModelTest;
namespace pm = test::parmod;

// The count of PARMOD's internal node numbers, thermal first and fluid after; the "star" case
// expects every one of them, 1 to 14.
constexpr int kAll = pm::kThermal + pm::kFluid;

// One PARNDS call and what it must leave: the node reference text, the model number whose scope
// reads it, the status, and the messages.
struct SpecCase {
  const char* name;
  std::string spec;
  // By the cases below, 1 is PARMOD, 2 is SUB and 3 is A; pm::kEmpty is the submodel without
  // nodes.
  int model;
  int status;
  // Internal node numbers in the order PARNDS returns them, which for "#" lists is ascending with
  // duplicates dropped.
  std::vector<int> nodes;
  // Defaults to empty, so a case that names no messages also checks that nothing was said.
  std::vector<std::string> messages = {};
};
TNET_PRINT_CASE_AS(SpecCase, name)

const std::string kNoNode = "INTNOD 1 2: Node node found";
// number10 is the node number right-justified in ten characters, such as "        11" or
// "2147483647".
std::string no_such(const std::string& number10) {
  return "Node does not exist in sub-model@Node Number: " + number10;
}
const std::string kUnknown = "NodeSpec cannot be interpreted@Not recognised as valid format or value";
// This and the next three texts end in a colon because LNDSZL appends the whole selection string
// after it, as in kRange + "#3-1".
const std::string kRange =
    "LNDSZL 2 3: NDSOZL: Illegal range construct in ZLABEL@Second value less than first:";
const std::string kDashes =
    "LNDSZL 3 3: NDSOZL: Illegal range construct in ZLABEL@Consecutive dashes as delimiters:";
const std::string kOpen = "LNDSZL 4 3: NDSOZL: Illegal range construct in ZLABEL@No upper limit on range:";
// The item follows the "@"; it is empty when the list is malformed rather than naming an unknown
// item, as with "#1,,2", "#-5" or "#" alone.
const std::string kItem = "LNDSZL 1 3: NDSOZL: Unrecognised sub-model / alias in ZLABEL@";

class NodeSpecs : public ParamModelTest, public ::testing::WithParamInterface<SpecCase> {};

// The list comes back in a larger array filled with garbage: the "#" list
// zeroes it and marks in it, and only the first N words count.
TEST_P(NodeSpecs, SelectTheDocumentedNodes) {
  const SpecCase& c = GetParam();
  // The list has three words more than there are nodes and starts at -7 in every word, so stale
  // words past N would show up if the slice below read them.
  std::vector<int> list(kAll + 3, -7);
  int n = -1, status = -1;
  PARNDS(c.spec, c.model, kAll + 3, list, n, status);
  EXPECT_EQ(status, c.status);
  // std::max keeps the slice empty if n stays negative.
  EXPECT_EQ(std::vector<int>(list.begin(), list.begin() + std::max(0, n)), c.nodes);
  // Messages must match exactly and in order, so a case also fails if an extra message is raised.
  EXPECT_EQ(said(), c.messages);
}

// Statuses, as the cases expect them: 3 for a user number not found in the submodel, 4 for digits
// followed by letters, 5 for a malformed star, 6 for an unclosed quote, 7 for an alias whose node
// does not exist, and 8 or 9 for a name that is neither alias nor constant. For a bad path or "#"
// list the status is the one LSMINT or LNDSZL raises, named in the message. A blank inside quotes
// is part of the label: 'panel ' finds nodes 1 and 2, 'panel' also finds 3.
INSTANTIATE_TEST_SUITE_P(
    Parameters, NodeSpecs,
    ::testing::Values(
        // User numbers of the submodel alone; a path moves into a descendant.
        SpecCase{"number", "2", 1, 0, {2}}, SpecCase{"fluid_number", "7", 1, 0, {10}},
        SpecCase{"number_of_a_child", "11", 1, 3, {}, {kNoNode, "PARNDS 3 3: " + no_such("        11")}},
        SpecCase{"path_number", "SUB:11", 1, 0, {8}}, SpecCase{"nested_path", "SUB:A:31", 1, 0, {13}},
        SpecCase{"grandchild_path", "A:32", 1, 0, {14}}, SpecCase{"number_in_get_submodel", "12", 2, 0, {9}},
        SpecCase{"trailing_blanks", "3     ", 1, 0, {3}},
        SpecCase{"digits_then_letters",
                 "12a",
                 1,
                 4,
                 {},
                 {"PARNDS 4 3: Unrecognised format for node reference@12a"}},
        SpecCase{"bad_path",
                 "BAD:12",
                 1,
                 2,
                 {},
                 {"LSMINT 2 3: Mistake in ZENT/ZLABEL, invalid or ambiguous submodel@BAD"}},
        SpecCase{"empty_path_name",
                 ":12",
                 1,
                 1,
                 {},
                 {"LSMINT 1 3: Mistake in ZENT/ZLABEL, syntax error at \":\"@"}},
        // "*" and "*-ONLY".
        SpecCase{"star", "*", 1, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
        SpecCase{"star_in_sub", "*", 2, 0, {7, 8, 9, 13, 14}},
        SpecCase{"star_only_in_sub", "*-ONLY", 2, 0, {7, 8, 9}},
        SpecCase{"star_only_fluid_submodel", "*-ONLY", 3, 0, {13, 14}},
        SpecCase{"path_star_only", "SUB:*-ONLY", 1, 0, {7, 8, 9}},
        SpecCase{"star_only_without_nodes", "*-ONLY", pm::kEmpty, 0, {}},
        SpecCase{"star_without_nodes", "EMPTY:*", 1, 0, {}},
        SpecCase{"star_without_dash",
                 "*ONLY",
                 1,
                 5,
                 {},
                 {"PARNDS 5 3: Unrecognised format for node reference@*ONLY"}},
        SpecCase{"star_lower_case",
                 "*-only",
                 1,
                 5,
                 {},
                 {"PARNDS 5 3: Unrecognised format for node reference@*-only"}},
        // Quoted selection strings: labels of the submodel and its descendants.
        SpecCase{"unclosed_quote", "'ABC", 1, 6, {}, {"PARNDS 6 3: String not terminated with quote@'ABC"}},
        SpecCase{"lone_quote", "'", 1, 6, {}, {"PARNDS 6 3: String not terminated with quote@'"}},
        SpecCase{"empty_label", "''", 2, 0, {7, 8, 9, 13, 14}}, SpecCase{"label", "'panel'", 1, 0, {1, 2, 3}},
        SpecCase{"label_with_blank", "'panel '", 1, 0, {1, 2}},
        SpecCase{"label_in_descendants", "'plate'", 1, 0, {7, 8, 9}},
        SpecCase{"label_of_no_node", "'nothing like it'", 1, 0, {}},
        // "#" lists.
        SpecCase{"range_backwards", "'#3-1'", 1, 2, {}, {kRange + "#3-1"}},
        SpecCase{"two_dashes", "'#1-3-5'", 1, 3, {}, {kDashes + "#1-3-5"}},
        SpecCase{"open_range", "'#5-'", 1, 4, {}, {kOpen + "#5-"}},
        SpecCase{"open_range_in_group", "'#5-;6'", 1, 4, {}, {kOpen + "#5-;6"}},
        SpecCase{"two_commas", "'#1,,2'", 1, 1, {}, {kItem}},
        SpecCase{"leading_dash", "'#-5'", 1, 1, {}, {kItem}},
        SpecCase{"hash_alone", "'#'", 1, 1, {}, {kItem}}, SpecCase{"trailing_comma", "'#1,'", 1, 0, {1}},
        SpecCase{"trailing_semicolon", "'#1;'", 1, 0, {1}},
        SpecCase{"range_thermal_and_fluid", "'#1-10'", 1, 0, {1, 2, 3, 4, 5, 6, 10, 11, 12}},
        SpecCase{"unsorted_with_duplicates", "'#9,1-3,2'", 1, 0, {1, 2, 3, 12}},
        SpecCase{"sorted", "'#1-3,9'", 1, 0, {1, 2, 3, 12}},
        SpecCase{"blanks_ignored", "'# 1 - 3 , 9'", 1, 0, {1, 2, 3, 12}},
        SpecCase{"group_paths", "'#SUB:1-3;7'", 1, 0, {7, 10}},
        SpecCase{"nested_group_path", "'#SUB:A:31-40'", 1, 0, {13, 14}},
        SpecCase{"group_path_of_descendant", "'#A:31'", 1, 0, {13}},
        SpecCase{"path_reads_into_quotes",
                 "SUB:'#A:1-5'",
                 1,
                 2,
                 {},
                 {"LSMINT 2 3: Mistake in ZENT/ZLABEL, invalid or ambiguous submodel@SUB:'#A"}},
        SpecCase{"alias_items", "'#PANEL-RADIATOR,INLET'", 1, 0, {1, 2, 3, 10}},
        SpecCase{"alias_of_no_node", "'#GHOST'", 1, 0, {}},
        SpecCase{"unknown_item", "'#1,NOPE'", 1, 1, {}, {kItem + "NOPE"}},
        SpecCase{
            "item_beyond_40", "'#" + std::string(41, 'x') + "'", 1, 1, {}, {kItem + std::string(40, 'x')}},
        SpecCase{"long_digit_item", "'#" + std::string(44, '0') + "2'", 1, 0, {2}},
        // Aliases, then character constants holding a selection string.
        SpecCase{"alias", "PANEL", 1, 0, {1}}, SpecCase{"alias_of_fluid_node", "INLET", 1, 0, {10}},
        SpecCase{"alias_before_constant", "RADIATOR", 1, 0, {3}},
        SpecCase{
            "alias_of_no_node_fails", "GHOST", 1, 7, {}, {kNoNode, "PARNDS 7 3: " + no_such("        99")}},
        SpecCase{"alias_in_path", "SUB:EDGE", 1, 0, {8}}, SpecCase{"named_list", "HOTSET", 1, 0, {1, 2, 3}},
        SpecCase{"named_label", "PANELS", 1, 0, {1, 2, 3}},
        SpecCase{"named_list_of_sub", "SUBSET", 2, 0, {8, 9}},
        SpecCase{"named_list_in_path", "SUB:SUBSET", 1, 0, {8, 9}},
        SpecCase{"named_set_too_long", "LONGSET", 1, 1, {}},
        SpecCase{"no_such_name", "NOSUCH", 1, 8, {}, {"PARNDS 8 3: " + kUnknown}},
        SpecCase{"constant_of_parent", "HOTSET", 2, 8, {}, {"PARNDS 8 3: " + kUnknown}},
        SpecCase{"no_constants", "A:NOSUCH", 1, 9, {}, {"PARNDS 9 3: " + kUnknown}},
        // Digit strings beyond the 32-bit range saturate: 4294967298 would
        // wrap to 2 and 4294967297 to 1.
        SpecCase{
            "number_beyond_range", "4294967298", 1, 3, {}, {kNoNode, "PARNDS 3 3: " + no_such("2147483647")}},
        SpecCase{"item_beyond_range", "'#4294967297'", 1, 0, {}},
        SpecCase{"range_end_beyond_range", "'#7-4294967297'", 1, 0, {10, 11, 12}},
        SpecCase{"range_start_beyond_range", "'#4294967297-4294967298'", 1, 0, {}}),
    test::NameBy<&SpecCase::name>{});

// PARNDS needs room for every node of the model before it reads the reference, so kAll - 1 words
// are refused even for the single node "1", and n is left at 0.
TEST_F(ParamModelTest, NodeReferenceChecksRoomAndModelNumber) {
  std::vector<int> list(kAll, 0);
  int n = -1, status = -1;
  PARNDS("1", 1, kAll - 1, list, n, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(n, 0);
  // A list shorter than its stated room counts by its own size.
  PARNDS("1", 1, kAll, std::span<int>(list).first(kAll - 1), n, status);
  EXPECT_EQ(status, 1);
  // Model numbers 0 and 5 both fall outside the accepted range and give status 2.
  PARNDS("1", 0, kAll, list, n, status);
  EXPECT_EQ(status, 2);
  PARNDS("1", 5, kAll, list, n, status);
  EXPECT_EQ(status, 2);
  // Both tests are made: two boxes, the last status.
  PARNDS("1", -1, kAll - 1, list, n, status);
  EXPECT_EQ(status, 2);
  // Five calls give six messages: one room, one room, two for the model numbers, then both for the
  // last call.
  const std::string room = "PARNDS 1 3: Node list is too short for data@Contact central support";
  const std::string model = "PARNDS 2 3: Model number is invalid@Contact central support";
  EXPECT_EQ(said(), (std::vector<std::string>{room, room, model, model, room, model}));
}

// NDSOZL reads a label text or "#" list directly; a negative model number selects that submodel's
// own nodes only, a positive one adds its descendants, and the fifth argument switches the
// messages on.
TEST_F(ParamModelTest, LabelTextsSelectInTheScopeOfTheModelNumber) {
  std::vector<int> list(kAll, 0);
  int n = -1, status = -1;
  auto nodes = [&] { return std::vector<int>(list.begin(), list.begin() + n); };
  NDSOZL("plate", -2, list, kAll, 1, n, status);  // SUB alone
  EXPECT_EQ(status, 0);
  EXPECT_EQ(nodes(), (std::vector<int>{7, 8, 9}));
  NDSOZL("branch", -2, list, kAll, 1, n, status);  // A's nodes are not SUB's own
  EXPECT_EQ(n, 0);
  // With +2 the descendants of SUB count too, so the "branch" label now finds A's nodes, internal
  // 13 and 14.
  NDSOZL("branch", 2, list, kAll, 1, n, status);
  EXPECT_EQ(nodes(), (std::vector<int>{13, 14}));
  NDSOZL("loop ", 1, list, kAll, 1, n, status);  // the trailing blank counts
  EXPECT_EQ(nodes(), (std::vector<int>{10, 11, 12}));
  // The "#" numbers are user numbers of SUB, so 11 and 12 resolve to internal 8 and 9.
  NDSOZL("#11-12", -2, list, kAll, 1, n, status);  // a "#" list in SUB
  EXPECT_EQ(nodes(), (std::vector<int>{8, 9}));
  EXPECT_EQ(said(), std::vector<std::string>{});

  // The same checks as PARNDS: model 0 and 5 give status 2 and a list with room for kAll - 1 gives
  // status 1.
  NDSOZL("plate", 0, list, kAll, 1, n, status);
  EXPECT_EQ(status, 2);
  NDSOZL("#1", 5, list, kAll, 1, n, status);
  EXPECT_EQ(status, 2);
  NDSOZL("plate", 1, list, kAll - 1, 1, n, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(said(), (std::vector<std::string>{
                        "NDSOZL 2 3: Invalid model number@Contact central support",
                        "NDSOZL 2 3: Invalid model number@Contact central support",
                        "NDSOZL 1 3: Node list is too short for data@Contact central support"}));
  // Clearing here lets the block below prove that the report flag 0 silences every message.
  messages_.clear();
  // Without the report flag the statuses are the same and nothing is said.
  NDSOZL("plate", 0, list, kAll, 0, n, status);
  EXPECT_EQ(status, 2);
  // The backwards range gives status 2, the same status LNDSZL reports for it with messages on.
  NDSOZL("#3-1", 1, list, kAll, 0, n, status);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(said(), std::vector<std::string>{});
}

// LNDSZL names its caller in the message text, so each caller's messages show its own routine
// name.
TEST_F(ParamModelTest, HashListMessagesNameTheCaller) {
  ModelStore& s = store();
  std::vector<int> list(kAll, 99);
  int n = -1, status = -1;
  // The caller name "PRCNOD  " carries trailing blanks, and the message shows it trimmed as
  // "PRCNOD:"; the list starts at 99 in every word to show that no old content leaks into the
  // result.
  LNDSZL(s.FNUMB, kAll, 1, s.MDIR, mdir::kRows, 4, pm::kThermal, s.NUMBR, 1, "PRCNOD  ", s.NAMM, "#4-2",
         status, list, n);
  EXPECT_EQ(status, 2);
  // A failing list returns no nodes, even though the range could be read as nodes 2 to 4.
  EXPECT_EQ(n, 0);
  EXPECT_EQ(said(),
            std::vector<std::string>{
                "LNDSZL 2 3: PRCNOD: Illegal range construct in ZLABEL@Second value less than first:#4-2"});
  messages_.clear();
  // A group path that names no submodel ends the list with LSMINT's status.
  LNDSZL(s.FNUMB, kAll, 1, s.MDIR, mdir::kRows, 4, pm::kThermal, s.NUMBR, 1, "PRCNOD", s.NAMM, "#1;NONE:2",
         status, list, n);
  // The first group "#1" is valid, yet the bad path in the second group fails the whole list with
  // LSMINT's status 2 instead of returning node 1.
  EXPECT_EQ(status, 2);
  EXPECT_EQ(said(), std::vector<std::string>{
                        "LSMINT 2 3: Mistake in ZENT/ZLABEL, invalid or ambiguous submodel@NONE"});
  // The whole list is the marker array: what was in it does not matter.
  LNDSZL(s.FNUMB, kAll, 2, s.MDIR, mdir::kRows, 4, pm::kThermal, s.NUMBR, 1, "PRCNOD", s.NAMM, "#12,1;A:32",
         status, list, n);
  // With model 2 (SUB) the items 12 and 1 resolve to SUB 12 and SUB 1, internal 9 and 7, and A:32
  // to 14; the result comes back sorted as 7, 9, 14.
  EXPECT_EQ(status, 0);
  EXPECT_EQ(std::vector<int>(list.begin(), list.begin() + n), (std::vector<int>{7, 9, 14}));
}

}  // namespace
}  // namespace tnet
