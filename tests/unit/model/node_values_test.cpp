// SETNDR, STORMM and FINITS on the selection model (27 thermal nodes, fluid
// nodes 28-29 of PANEL) with user defined entities.
#include "model/node_values.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "selection_fixture.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "support/boxes.hpp"
#include "support/user_entities.hpp"

namespace tnet {
namespace {

// Real entities T_MIN, TIM_MIN, T_MAX, TIM_MAX (101-104); integer ICNT,
// I_MIN, I_MAX (201-203); character TAG (301).
class NodeValuesTest : public test::RuntimeTest {
 protected:
  NodeValuesTest() {
    test::set_user_entities({.real = {"T_MIN", "TIM_MIN", "T_MAX", "TIM_MAX"},
                             .integer = {"ICNT", "I_MIN", "I_MAX"},
                             .text = {"TAG"},
                             .per_kind = 99});
    test::build_selection_model();
    test::start_listing();
  }

  // Returns a reference to the user real value of a given entry and node, where the entry is the
  // entity's place among the real entities (T_MIN 1 to TIM_MAX 4). Thermal nodes index SPRNR and
  // fluid nodes index FSPRNR, after the thermal count is subtracted. Example with 27 thermal and 2
  // fluid nodes: entry 3, node 5 is SPRNR(2*27+5) = SPRNR(59), and entry 3, node 28 is
  // FSPRNR(2*2+1) = FSPRNR(5).
  static double& user_real(int entry, int node) {
    ModelStore& s = store();
    const int nnd = s.FLAGS(flag::kThermalNodes), nfn = s.FLAGS(flag::kFluidNodes);
    return node <= nnd ? s.SPRNR((entry - 1) * nnd + node) : s.FSPRNR((entry - 1) * nfn + node - nnd);
  }
  // Integer twin of user_real, over SPRNI and FSPRNI. The entry counts among the integer entities:
  // ICNT 1, I_MIN 2, I_MAX 3.
  static int& user_int(int entry, int node) {
    ModelStore& s = store();
    const int nnd = s.FLAGS(flag::kThermalNodes), nfn = s.FLAGS(flag::kFluidNodes);
    return node <= nnd ? s.SPRNI((entry - 1) * nnd + node) : s.FSPRNI((entry - 1) * nfn + node - nnd);
  }
  std::vector<test::Box> boxes() { return test::boxes_in(listing_.lines()); }
};

// A null block means the entity has no value for that node kind. For "C", only the 27 thermal CAP
// values may change.
TEST_F(NodeValuesTest, SetsTheEntityOfTheKindsThatCarryIt) {
  ModelStore& s = store();
  struct Case {
    std::string ent;
    Block<double>* thermal;
    Block<double>* fluid;
  };
  for (const Case& c : std::vector<Case>{{"T", &s.TEMP, &s.FTEMP},
                                         {"C", &s.CAP, nullptr},
                                         {"QS", &s.QSOL, nullptr},
                                         {"QSI", &s.QSIS, nullptr},
                                         {"A", &s.AREA, &s.FAREA},
                                         {"P", nullptr, &s.FPRESS},
                                         {"FR", nullptr, &s.FRSOR},
                                         {"FZ", &s.FZNT, &s.FZN},
                                         {"VQ", nullptr, &s.FQUAL},
                                         {"VDT", nullptr, &s.FVDT}}) {
    // Each case starts from -1 in every real block, so a value of 20 can only come from this
    // case's SETNDR call.
    for (Block<double>* b : {&s.TEMP, &s.CAP, &s.QSOL, &s.QSIS, &s.AREA, &s.FZNT, &s.FTEMP, &s.FAREA,
                             &s.FPRESS, &s.FRSOR, &s.FZN, &s.FQUAL, &s.FVDT})
      b->fill(-1.0);
    // The name is padded with trailing blanks, so the match must ignore them.
    SETNDR(" ", c.ent + "   ", 20.0, 1);
    for (int n = 1; n <= 27 && c.thermal != nullptr; ++n)
      EXPECT_EQ((*c.thermal)(n), 20.0) << c.ent << " " << n;
    for (int j = 1; j <= 2 && c.fluid != nullptr; ++j)
      EXPECT_EQ((*c.fluid)(j), 20.0) << c.ent << " fluid " << j;
    // Nothing else changed: exactly the blocks of the entity hold 20.
    int changed = 0;
    // Counts every 20 across all thirteen blocks. A write into a wrong block would raise the count
    // above the expected 27 or 2.
    for (Block<double>* b : {&s.TEMP, &s.CAP, &s.QSOL, &s.QSIS, &s.AREA, &s.FZNT, &s.FTEMP, &s.FAREA,
                             &s.FPRESS, &s.FRSOR, &s.FZN, &s.FQUAL, &s.FVDT})
      for (long long i = 1; i <= b->size(); ++i) changed += (*b)(i) == 20.0;
    EXPECT_EQ(changed, (c.thermal ? 27 : 0) + (c.fluid ? 2 : 0)) << c.ent;
  }
  EXPECT_EQ(listing_.text(), "");
}

// Selections are resolved per model. "#5,7" in the main model hits nodes 5 and 7. "PANEL:2" in
// model 1 is thermal node 12, and "PANEL:52" is fluid node 2.
TEST_F(NodeValuesTest, SetsSelectedNodesAndUserEntities) {
  ModelStore& s = store();
  s.TEMP.fill(0.0);
  SETNDR("#5,7", "T", 3.5, -1);
  SETNDR("#PANEL:2;PANEL:52", "T", 4.5, 1);
  for (int n = 1; n <= 27; ++n) EXPECT_EQ(s.TEMP(n), n == 5 || n == 7 ? 3.5 : (n == 12 ? 4.5 : 0.0)) << n;
  EXPECT_EQ(s.FTEMP(2), 4.5);

  // T_MAX is the third real entity, so it is read back as entry 3 on all 29 nodes, while entry 1
  // (T_MIN) keeps 0.
  SETNDR(" ", "T_MAX", -273.0, 1);
  for (int node = 1; node <= 29; ++node) {
    EXPECT_EQ(user_real(3, node), -273.0) << node;
    EXPECT_EQ(user_real(1, node), 0.0) << node;
  }
  EXPECT_EQ(listing_.text(), "");
}

TEST_F(NodeValuesTest, InvalidEntitiesAndModelNumbersSetNothing) {
  ModelStore& s = store();
  s.TEMP.fill(1.0);
  // Each name is either not a nodal entity, not real (ICNT, TAG) or unknown. Each call adds one
  // FAILURE box, eight in all.
  for (const std::string ent : {"L", "FT", "GL", "G", "D", "ICNT", "TAG", "NOPE"}) SETNDR(" ", ent, 9.0, 1);
  SETNDR(" ", std::string(250, 'Z'), 9.0, 1);
  auto b = boxes();
  ASSERT_EQ(b.size(), 9u);
  EXPECT_EQ(
      test::flat(b[0].text),
      test::flat(
          "SETNDR: Invalid entity type L@The supplied entity is unrecognised or not a real nodal entity"));
  EXPECT_EQ(b[0].severity, "FAILURE");
  EXPECT_EQ(b[0].routine, "SETNDR");
  EXPECT_EQ(b[0].number, 1);
  EXPECT_EQ(
      test::flat(b[7].text),
      test::flat(
          "SETNDR: Invalid entity type NOPE@The supplied entity is unrecognised or not a real nodal entity"));
  // The box text is cut at 200 characters. The prefix "SETNDR: Invalid entity type " takes 28 of
  // them, which leaves 172 Z's.
  EXPECT_EQ(test::flat(b[8].text),
            "SETNDR: Invalid entity type " + std::string(200 - 28, 'Z'));  // cut at 200
  for (int n = 1; n <= 27; ++n) ASSERT_EQ(s.TEMP(n), 1.0);

  // An illegal model number: one box, nothing set.
  for (int model : {0, 8, -8}) SETNDR(" ", "T", 9.0, model);
  // The three illegal model numbers add one box each, 9 + 3 = 12.
  b = boxes();
  ASSERT_EQ(b.size(), 12u);
  EXPECT_EQ(test::flat(b[9].text),
            test::flat("SETNDR: Illegal current model number@Contact central support"));
  for (int n = 1; n <= 27; ++n) ASSERT_EQ(s.TEMP(n), 1.0);

  // A bad "#" list is reported for every node tested (the main model's
  // own nodes here), and sets nothing.
  SETNDR("#9-7", "T", 9.0, -1);
  // The descending range "9-7" is refused once per node tested, which adds ten boxes.
  EXPECT_EQ(boxes().size(), 12u + 10u);
}

// T_MIN starts at 100 and T_MAX at -100, so the first step sets both. The minimum 10 is first seen
// at time 1; its repeat at time 5 keeps time 1. The maximum 30 is first seen at time 2; its repeat
// at time 4 keeps time 2. Fluid nodes, at one degree more, end with 11 and 31.
TEST_F(NodeValuesTest, RunningExtremesAndTheirTimes) {
  ModelStore& s = store();
  SETNDR(" ", "T_MIN", 100.0, 1);
  SETNDR(" ", "T_MAX", -100.0, 1);
  const double temps[] = {10.0, 30.0, 20.0, 30.0, 10.0};
  for (int step = 0; step < 5; ++step) {
    cc::TIMEN() = 1.0 + step;
    s.TEMP.fill(temps[step]);
    s.FTEMP.fill(temps[step] + 1.0);
    STORMM("T", "T_MIN", "TIM_MIN", "T_MAX", "TIM_MAX");
  }
  for (int node : {1, 27}) {
    EXPECT_EQ(user_real(1, node), 10.0);
    EXPECT_EQ(user_real(2, node), 1.0);  // equal values keep the earlier time
    EXPECT_EQ(user_real(3, node), 30.0);
    EXPECT_EQ(user_real(4, node), 2.0);
  }
  EXPECT_EQ(user_real(1, 28), 11.0);
  EXPECT_EQ(user_real(3, 29), 31.0);

  // Extremes start from what the entities hold: no preset, no change of a
  // minimum from 0 by positive values.
  SETNDR(" ", "TIM_MIN", -1.0, 1);
  SETNDR(" ", "T_MIN", 0.0, 1);
  // The last temperatures are 10, which is above the preset minimum of 0. So neither T_MIN nor
  // TIM_MIN (-1) changes.
  STORMM("T", "T_MIN", "TIM_MIN", "T_MAX", "TIM_MAX");
  EXPECT_EQ(user_real(1, 1), 0.0);
  EXPECT_EQ(user_real(2, 1), -1.0);

  // A fluid-only entity watches the fluid nodes only.
  SETNDR(" ", "T_MAX", -100.0, 1);
  s.FPRESS.fill(5.0e5);
  cc::TIMEN() = 42.0;
  // P exists only on fluid nodes. Thermal node 1 keeps its T_MAX of -100, while fluid node 28
  // takes 5e5 at time 42.
  STORMM("P", "T_MIN", "TIM_MIN", "T_MAX", "TIM_MAX");
  EXPECT_EQ(user_real(3, 1), -100.0);
  EXPECT_EQ(user_real(3, 28), 5.0e5);
  EXPECT_EQ(user_real(4, 28), 42.0);
  EXPECT_EQ(listing_.text(), "");
}

// ICNT holds the node number, and the presets 1000 and -1000 lose to it. After one call, I_MIN and
// I_MAX both equal the node number, and the real time entities TIM_MIN and TIM_MAX (entries 2 and
// 4) hold TIMEN 7.
TEST_F(NodeValuesTest, IntegerExtremes) {
  for (int node = 1; node <= 29; ++node) {
    user_int(1, node) = node;
    user_int(2, node) = 1000;
    user_int(3, node) = -1000;
  }
  cc::TIMEN() = 7.0;
  STORMM("ICNT", "I_MIN", "TIM_MIN", "I_MAX", "TIM_MAX");
  EXPECT_EQ(user_int(2, 5), 5);
  EXPECT_EQ(user_int(3, 29), 29);
  EXPECT_EQ(user_real(2, 5), 7.0);
  EXPECT_EQ(user_real(4, 29), 7.0);
  EXPECT_EQ(listing_.text(), "");
}

// TEMP is 50, so any store would leave a nonzero value. Each of the eight refused combinations
// gives one STORMM FAILURE box.
TEST_F(NodeValuesTest, InvalidExtremeEntitiesStoreNothing) {
  store().TEMP.fill(50.0);
  struct Case {
    const char *ent, *zmin, *ztmin, *zmax, *ztmax;
  };
  for (const Case& c : std::vector<Case>{
           {"T", "I_MIN", "TIM_MIN", "T_MAX", "TIM_MAX"},     // integer minimum of a real entity
           {"T", "T_MIN", "I_MIN", "T_MAX", "TIM_MAX"},       // integer time
           {"T", "T_MIN", "TIM_MIN", "T", "TIM_MAX"},         // fixed code as the maximum
           {"ICNT", "T_MIN", "TIM_MIN", "T_MAX", "TIM_MAX"},  // real extremes of an integer entity
           {"L", "T_MIN", "TIM_MIN", "T_MAX", "TIM_MAX"},
           {"TAG", "T_MIN", "TIM_MIN", "T_MAX", "TIM_MAX"},
           {"NOPE", "T_MIN", "TIM_MIN", "T_MAX", "TIM_MAX"},
           {"T", "T_MIN", "TIM_MIN", "T_MAX", "NOPE"},
       })
    STORMM(c.ent, c.zmin, c.ztmin, c.zmax, c.ztmax);
  const auto b = boxes();
  ASSERT_EQ(b.size(), 8u);
  EXPECT_EQ(
      test::flat(b[0].text),
      test::flat(
          "STORMM: One or more invalid entity type@The supplied entity is unrecognised or not a real nodal entity. Arguments 2 - 5 must be user defined entities."));
  EXPECT_EQ(b[0].routine, "STORMM");
  EXPECT_EQ(b[0].severity, "FAILURE");
  for (int node = 1; node <= 29; ++node)
    for (int e = 1; e <= 4; ++e) ASSERT_EQ(user_real(e, node), 0.0);
}

// Sets up an integer work space of 40 with its top at 5, so each test can check that the top comes
// back to 5. Each fluid node starts with quality 0.5, so a quality of 0 shows the node was
// completed.
class FinitsTest : public NodeValuesTest {
 protected:
  FinitsTest() {
    ModelStore& s = store();
    s.FLAGS(flag::kDystor) = 40;
    s.WORKI.allocate(40);
    s.FLAGS(flag::kWorkiTop) = 5;
    // Both fluid nodes water at 20 C and one atmosphere, given by "P&T".
    cc::PABS() = 101325.0;
    cc::TABS() = 273.15;
    for (int j = 1; j <= 2; ++j) {
      s.FFST(j) = "P&T";
      s.FTYPE(j) = "WATER";
      s.FPRESS(j) = 0.0;
      s.FTEMP(j) = 20.0;
      s.FQUAL(j) = 0.5;
      s.FMSOR(j) = 0.0;
    }
  }
};

// Covers four paths: no fluid nodes (model -1), all nodes, one selected node, and an illegal model
// 0. The top must be back at 5 after each.
TEST_F(FinitsTest, ReturnsTheWorkSpaceOnEveryPath) {
  ModelStore& s = store();
  FINITS(" ", -1);  // no fluid nodes in the main model alone
  EXPECT_EQ(s.FLAGS(flag::kWorkiTop), 5);
  FINITS(" ", 1);
  EXPECT_EQ(s.FQUAL(1), 0.0);  // both nodes completed: liquid
  EXPECT_EQ(s.FQUAL(2), 0.0);
  s.FQUAL(1) = s.FQUAL(2) = 0.5;
  FINITS("#PANEL:51", 1);
  EXPECT_EQ(s.FQUAL(1), 0.0);  // the selected node only
  EXPECT_EQ(s.FQUAL(2), 0.5);
  EXPECT_EQ(s.FLAGS(flag::kWorkiTop), 5);
  EXPECT_EQ(listing_.text(), "");
  FINITS(" ", 0);
  EXPECT_EQ(s.FLAGS(flag::kWorkiTop), 5);
  const auto b = boxes();
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(test::flat(b[0].text),
            test::flat("FINITS: Illegal current model number@Contact central support"));
}

TEST_F(FinitsTest, FailuresAreFatal) {
  ModelStore& s = store();
  // The reversed range "52-51" gives the selection's own box first. FINITS then ends the run with
  // FATAL ERROR 2, and the work top is restored.
  EXPECT_THROW(FINITS("#52-51", 2), test::RunEnded);
  auto b = boxes();
  ASSERT_EQ(b.size(), 2u);  // the selection's box, then the fatal one
  EXPECT_EQ(test::flat(b[1].text), "Failed to initialise fluid state");
  EXPECT_EQ(b[1].severity, "FATAL ERROR");
  EXPECT_EQ(b[1].routine, "FINITS");
  EXPECT_EQ(b[1].number, 2);
  EXPECT_EQ(s.FLAGS(flag::kWorkiTop), 5);

  // With the top at 39, two fluid nodes need more than the 40 allocated. The run ends with
  // "Insufficient dynamic core", and the top is left unchanged.
  s.FLAGS(flag::kWorkiTop) = 39;  // 39 + 2 fluid nodes exceed 40
  EXPECT_THROW(FINITS(" ", 1), test::RunEnded);
  b = boxes();
  ASSERT_EQ(b.size(), 3u);
  EXPECT_EQ(test::flat(b[2].text), "Insufficient dynamic core");
  EXPECT_EQ(b[2].number, 1);
  EXPECT_EQ(s.FLAGS(flag::kWorkiTop), 39);
  // 38 + 2 reaches 40 exactly. This is accepted, and no new box is added.
  s.FLAGS(flag::kWorkiTop) = 38;  // exactly fits
  FINITS(" ", 1);
  EXPECT_EQ(boxes().size(), 3u);
}

}  // namespace
}  // namespace tnet
