// Conductor changes on PARMOD: PARCND sets, scales and switches the
// conductors a reference names; its refusals change nothing; undefined
// values; the WORKI top is the same after every statement.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "diagnostics/undefined.hpp"
#include "parameters/conductors.hpp"
#include "store/layout.hpp"
#include "store/text.hpp"
#include "support/param_fixture.hpp"
#include "support/param_names.hpp"

namespace tnet {
namespace {

using test::ParamModelTest;
namespace pm = test::parmod;

// Entity type codes for the conductor kinds. The refusal cases use 41 and 48, just outside 42 to
// 47, and PARCND refuses both as not a conductor.
constexpr int kGL = 42, kGR = 43, kGF = 44, kGV = 45, kM = 46, kGP = 47;

// One statement as the statement reader hands it over: the reference in 256
// characters; the WORKI top must come back.
int parcnd(std::string_view verb, int code, std::string_view ref, std::string_view value,
           int model = pm::kMain) {
  // Every statement in this file goes through here, refused ones too. So every one is checked to
  // leave the WORKI top where it found it, with no work list left reserved.
  const int top = store().FLAGS(flag::kWorkiTop);
  // Starts at -1 so that a PARCND that never sets the status fails every expectation, since all
  // expected statuses are 0 or above.
  int status = -1;
  PARCND(verb, code, text::padded(ref, 256), value, model, status);
  // The message names the verb and reference, so a failure points at the statement that moved the
  // top.
  EXPECT_EQ(store().FLAGS(flag::kWorkiTop), top) << verb << " " << ref;
  return status;
}

// Every conductor value and letter, to tell that nothing changed.
struct Snapshot {
  std::vector<double> values;
  std::string letters;
  int switched_off = 0;
  // Values are compared by bit pattern, not by ==. A NaN pattern then equals itself, and a value
  // rewritten from 0.0 to -0.0 counts as a change.
  bool operator==(const Snapshot& o) const {
    if (values.size() != o.values.size() || letters != o.letters || switched_off != o.switched_off)
      return false;
    for (std::size_t i = 0; i < values.size(); ++i)
      if (std::bit_cast<std::uint64_t>(values[i]) != std::bit_cast<std::uint64_t>(o.values[i])) return false;
    return true;
  }
};

Snapshot snapshot() {
  ModelStore& s = store();
  Snapshot out;
  // Covers the six value blocks and the five letter blocks in a fixed order, so two snapshots line
  // up element by element.
  for (const Block<double>* b :
       {&s.GLIN.block(), &s.GRAD.block(), &s.GFLO.block(), &s.GVEW, &s.FMFLO, &s.FGP})
    for (long long i = 1; i <= b->size(); ++i) out.values.push_back((*b)(i));
  for (const Block<char>* b : {&s.GLST, &s.GRST, &s.GFST, &s.GVST, &s.FLST})
    for (long long i = 1; i <= b->size(); ++i) out.letters.push_back((*b)(i));
  // The switch-off flag is taken too, so an ON or OFF that touched it would count as a change.
  out.switched_off = s.FLAGS(flag::kSwitchedOff);
  return out;
}

TEST_F(ParamModelTest, ChangeAndScaleSetTheSelectedValues) {
  ModelStore& s = store();
  // "2*3" is evaluated to 6 and stored in both GL between PARMOD 1 and 2, which are GL 1 and 2.
  EXPECT_EQ(parcnd("CHANGE", kGL, "(1,2)", "2*3"), 0);
  EXPECT_DOUBLE_EQ(s.GLIN(1), 6.0);
  EXPECT_DOUBLE_EQ(s.GLIN(2), 6.0);
  // Sequence number 2 picks only the second of the pair: GLIN(2) goes 6 -> 3. GLIN(1) stays 6, and
  // GLIN(3) at 1.0 shows GL 3 was not selected.
  EXPECT_EQ(parcnd("SCALE", kGL, "(2,1,2)", "0.5"), 0);
  EXPECT_DOUBLE_EQ(s.GLIN(1), 6.0);
  EXPECT_DOUBLE_EQ(s.GLIN(2), 3.0);
  EXPECT_DOUBLE_EQ(s.GLIN(3), 1.0);

  // GV 3 and 4 are both SUB 11 -> 12, so both are set. GV 2 keeps its 0.12.
  EXPECT_EQ(parcnd("CHANGE", kGV, "SUB:(11,12)", "1"), 0);
  EXPECT_DOUBLE_EQ(s.GVEW(2), 0.12);
  EXPECT_DOUBLE_EQ(s.GVEW(3), 1.0);
  EXPECT_DOUBLE_EQ(s.GVEW(4), 1.0);
  // The GP of link (7,8) is link 1's. Only FGP(1) changes; the link's mass flow FMFLO(1) stays
  // 0.01.
  EXPECT_EQ(parcnd("CHANGE", kGP, "(7,8)", "15"), 0);
  EXPECT_DOUBLE_EQ(s.FGP(1), 15.0);
  EXPECT_DOUBLE_EQ(s.FMFLO(1), 0.01);
  // "*-ONLY" selects links 1-3, which PARMOD holds, so each doubles: FMFLO(1) 0.01 -> 0.02. Link
  // 4, held by A, stays 0.04.
  EXPECT_EQ(parcnd("SCALE", kM, "(*-ONLY)", "2"), 0);
  for (int k = 1; k <= 3; ++k) EXPECT_DOUBLE_EQ(s.FMFLO(k), 0.02 * k) << k;
  EXPECT_DOUBLE_EQ(s.FMFLO(4), 0.04);
  // A statement read in a submodel: its references start there.
  EXPECT_EQ(parcnd("CHANGE", kGL, "(11,12)", "9", pm::kSub), 0);
  EXPECT_DOUBLE_EQ(s.GLIN(7), 9.0);
  EXPECT_TRUE(said().empty());
}

TEST_F(ParamModelTest, OnAndOffSetOnlyTheStatusLetters) {
  ModelStore& s = store();
  const Snapshot before = snapshot();
  // Kept to show that switching link 1 leaves link 2's letter alone.
  const char link2 = s.FLST(2);
  // OFF writes 'I' into the letters of GL 1 and 2 only. GL 3 stays 'A' and GLIN(1) keeps 0.5.
  EXPECT_EQ(parcnd("CHANGE", kGL, "(1,2)", "OFF"), 0);  // "OFF GL(1,2)" comes the same way
  EXPECT_EQ(s.GLST(1), 'I');
  EXPECT_EQ(s.GLST(2), 'I');
  EXPECT_EQ(s.GLST(3), 'A');
  EXPECT_DOUBLE_EQ(s.GLIN(1), 0.5);
  EXPECT_EQ(parcnd("SCALE", kGL, "SUB:(1,11)", "ON"), 0);  // the word wins over the verb
  EXPECT_EQ(s.GLST(6), 'A');
  // The GF direction counts here: (2,1) is GF 2, so GF 1 keeps 'A'.
  EXPECT_EQ(parcnd("CHANGE", kGF, "(2,1)", "OFF"), 0);
  EXPECT_EQ(s.GFST(1), 'A');
  EXPECT_EQ(s.GFST(2), 'I');
  EXPECT_EQ(parcnd("CHANGE", kGR, "(5,1)", "OFF"), 0);
  EXPECT_EQ(s.GRST(1), 'I');
  EXPECT_EQ(parcnd("CHANGE", kM, "(7,8)", "OFF"), 0);  // the link's letter, shared by its GP
  EXPECT_EQ(s.FLST(1), 'I');
  EXPECT_EQ(s.FLST(2), link2);
  // Only the letters moved: values and the switch-off flag are as loaded.
  const Snapshot after = snapshot();
  // Compared one by one with EXPECT_DOUBLE_EQ so that a failure reports the index of the value
  // that moved.
  EXPECT_EQ(after.values.size(), before.values.size());
  for (std::size_t i = 0; i < before.values.size(); ++i)
    EXPECT_DOUBLE_EQ(after.values[i], before.values[i]) << i;
  EXPECT_EQ(after.switched_off, before.switched_off);
  EXPECT_TRUE(said().empty());
}

struct Refusal {
  const char* name;
  const char* verb;
  int code;
  const char* ref;
  const char* value;
  int status;
  // The boxes expected, in the order they are said; the collection's own boxes can come before
  // PARCND's.
  std::vector<std::string> said;
};
TNET_PRINT_CASE_AS(Refusal, name)

class ConductorRefusals : public ParamModelTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ConductorRefusals, ChangeNothing) {
  const Refusal& c = GetParam();
  const Snapshot before = snapshot();
  // The expected status is the number in the box of whichever routine stopped the statement, e.g.
  // 3 from PARCNP for "(ALL)".
  EXPECT_EQ(parcnd(c.verb, c.code, c.ref, c.value), c.status);
  EXPECT_EQ(said(), c.said);
  // A refusal must leave every value, letter and the switch-off flag bit for bit as they were.
  EXPECT_TRUE(snapshot() == before);
  // Only messages PARCND raises itself are checked to hold 300 characters. Boxes from the routines
  // it calls are not.
  for (const test::Message& m : messages_.messages()) {
    if (m.routine == "PARCND") {
      EXPECT_EQ(m.text.size(), 300u);
    }
  }
}

// Said by the GV search when the reference's range holds no GV. In two cases it comes before
// PARCND's own box.
const std::string kSearch = "PARGGV 1 3: Error searching node pair list@Contact Central Support";

INSTANTIATE_TEST_SUITE_P(
    Parameters, ConductorRefusals,
    ::testing::Values(
        Refusal{
            "code_41", "CHANGE", 41, "(1,2)", "1", 1, {"PARCND 1 3: Invalid entity type - not a conductor"}},
        Refusal{
            "code_48", "CHANGE", 48, "(1,2)", "1", 1, {"PARCND 1 3: Invalid entity type - not a conductor"}},
        Refusal{"reference",
                "CHANGE",
                kGL,
                "(ALL)",
                "1",
                3,
                {"PARCNP 3 3: Ill-formed node pair reference@(ALL)"}},
        Refusal{
            "sequence", "CHANGE", kGL, "(1,2,X)", "1", 6, {"PARCNP 6 3: Sequence number not an integer@X"}},
        Refusal{"node",
                "SCALE",
                kGL,
                "(1,SUB:44)",
                "2",
                3,
                {"INTNOD 1 2: Node node found",
                 "PARNDS 3 3: Node does not exist in sub-model@Node Number:         44"}},
        // GV and GP have no letters: refused after the collection, also
        // when nothing matched, after the collection's own boxes.
        Refusal{"off_gv", "CHANGE", kGV, "SUB:(1,11)", "OFF", 9, {"PARCND 9 3: Cannot change status of GVs"}},
        Refusal{"on_gp", "CHANGE", kGP, "(7,8)", "ON", 10, {"PARCND 10 3: Cannot change status of GPs"}},
        Refusal{"off_gp_no_match",
                "CHANGE",
                kGP,
                "(8,7)",
                "OFF",
                10,
                {"PARCND 10 3: Cannot change status of GPs"}},
        Refusal{"off_gv_no_range",
                "CHANGE",
                kGV,
                "(1,2)",
                "OFF",
                9,
                {kSearch, "PARCND 9 3: Cannot change status of GVs"}},
        Refusal{"change_gv_no_range",
                "CHANGE",
                kGV,
                "(1,2)",
                "1",
                11,
                {kSearch, "PARCND 11 3: No matching conductors found"}},
        Refusal{"no_match", "CHANGE", kGL, "(1,3)", "1", 11, {"PARCND 11 3: No matching conductors found"}},
        Refusal{"sequence_beyond",
                "SCALE",
                kGL,
                "(1,2,3)",
                "2",
                11,
                {"PARCND 11 3: No matching conductors found"}},
        Refusal{
            "no_nodes", "CHANGE", kGV, "EMPTY:(*)", "1", 11, {"PARCND 11 3: No matching conductors found"}},
        Refusal{"held_by_SUB",
                "CHANGE",
                kGF,
                "(SUB:12,2)",
                "1",
                11,
                {"PARCND 11 3: No matching conductors found"}},
        // The value is read before the collection.
        Refusal{"expression",
                "CHANGE",
                kGL,
                "(1,2)",
                "1/",
                1,
                {"PARRGT 1 3: Illegal expression - ends with an operator"}},
        Refusal{"blank_factor",
                "SCALE",
                kGL,
                "(1,2)",
                " ",
                3,
                {"PARRVL 3 3: Assigned value is not recognised as a real@"}},
        Refusal{"infinite_factor",
                "SCALE",
                kGL,
                "(1,2)",
                "1E400",
                3,
                {"PARRVL 3 3: Assigned value is not recognised as a real@1E400"}}),
    test::NameBy<&Refusal::name>{});

TEST_F(ParamModelTest, UndefinedConductorValues) {
  ModelStore& s = store();
  // GL 3 becomes undefined, and ('#1,2','#2,3') below selects GL 1-3.
  SETUND(s.GLIN(3));
  const std::string box1 =
      "PARSTR 1 3: Entity value is undefined - it was possibly defined by an expression of the model language@The value may be overwritten by that expression during the solution";
  // substr(8) drops "PARSTR 1", giving "PARSTR 2 3: Entity value is undefined…", the same text
  // under status 2.
  const std::string box2 = "PARSTR 2" + box1.substr(8);

  // A scale leaves it undefined and fails; the others are still scaled.
  EXPECT_EQ(parcnd("SCALE", kGL, "('#1,2','#2,3')", "2"), 2);
  EXPECT_TRUE(SLUNDF(s.GLIN(3)));
  EXPECT_DOUBLE_EQ(s.GLIN(1), 1.0);
  EXPECT_DOUBLE_EQ(s.GLIN(2), 0.5);
  EXPECT_EQ(said(), std::vector<std::string>{box2});
  // Cleared so that said() below holds only the change's box.
  messages_.clear();

  // A change stores the value after its box and succeeds.
  EXPECT_EQ(parcnd("CHANGE", kGL, "(2,3)", "5"), 0);
  EXPECT_DOUBLE_EQ(s.GLIN(3), 5.0);
  EXPECT_EQ(said(), std::vector<std::string>{box1});
}

TEST_F(ParamModelTest, ATwoWayGfIsScaledOnce) {
  ModelStore& s = store();
  // Both nodes of GF 6 (SUB 11 <-> 12) are in both lists: the collectors
  // find it from each node.
  EXPECT_EQ(parcnd("SCALE", kGF, "SUB:(*)", "2"), 0);
  // For "*" the collectors list GF 6 twice, yet its value is doubled once: 1.8 here, then 18.0
  // after ×10, not 36.
  EXPECT_DOUBLE_EQ(s.GFLO(6), 1.8);
  EXPECT_DOUBLE_EQ(s.GFLO(7), 0.8);  // SUB 12 -> PARMOD 2: PARMOD 2 is not in the lists
  // "(*)" reaches GF 7, held by SUB, and PARMOD's GF 1 alike.
  EXPECT_EQ(parcnd("SCALE", kGF, "(*)", "10"), 0);
  EXPECT_DOUBLE_EQ(s.GFLO(6), 18.0);
  EXPECT_DOUBLE_EQ(s.GFLO(7), 8.0);
  EXPECT_DOUBLE_EQ(s.GFLO(1), 1.0);
}

TEST_F(ParamModelTest, NoRoomForTheWorkListIsStatus8) {
  ModelStore& s = store();
  const int saved = s.FLAGS(flag::kWorkiTop);
  const int dystor = s.FLAGS(flag::kDystor);
  // The most nodes a list could hold; with the top this close, PARCNP's own list check fails
  // first.
  const int nodes = pm::kThermal + pm::kFluid;
  // The lists of (1,2) end 4 words above the top; GL's work list takes 14.
  s.FLAGS(flag::kWorkiTop) = dystor - 17;
  const Snapshot before = snapshot();
  EXPECT_EQ(parcnd("CHANGE", kGL, "(1,2)", "1"), 8);
  EXPECT_TRUE(snapshot() == before);
  s.FLAGS(flag::kWorkiTop) = dystor - 18;
  EXPECT_EQ(parcnd("CHANGE", kGL, "(1,2)", "1"), 0);
  s.FLAGS(flag::kWorkiTop) = dystor - nodes;
  EXPECT_EQ(parcnd("CHANGE", kGL, "(1,2)", "1"), 4);
  // Restored so that the fixture's store is as loaded for the checks and tests that follow.
  s.FLAGS(flag::kWorkiTop) = saved;
  // One box per refusal, in order; the call that fitted says nothing.
  EXPECT_EQ(said(), (std::vector<std::string>{"PARCND 8 3: Insufficient dynamic core@Increase DYSTOR",
                                              "PARCNP 4 3: Insufficient dynamic core@Increase DYSTOR"}));
}

}  // namespace
}  // namespace tnet
