// Node value changes on PARMOD (support/param_model.hpp): both kinds of
// node, the count test, undefined values, texts,
// status letters and the columns of the user defined entities. The fixture
// checks after every test that the WORKI top is back where it was.
//
// PARMOD's internal node numbers: thermal 1-6 PARMOD 1-6 (6 merged, status
// C; 5 status B), 7 SUB 1, 8 SUB 11, 9 SUB 12; fluid 10-12 PARMOD 7-9
// (status F, J, U), 13-14 A 31-32 (F, F).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "diagnostics/undefined.hpp"
#include "model/entities.hpp"
#include "parameters/node_changes_impl.hpp"
#include "store/layout.hpp"
#include "support/param_fixture.hpp"
#include "support/param_names.hpp"

namespace tnet {
namespace {

namespace pm = test::parmod;

class NodeChanges : public test::ParamModelTest {
 protected:
  // The code ENTFND gives the entity name (negative for a user defined one).
  static int code(std::string_view name) {
    FStr<18> text;
    int icode = 0, len = 0;
    ENTFND(name, text.ref(), icode, len);
    EXPECT_EQ(len, static_cast<int>(name.size())) << name;
    return icode;
  }
  static int change(std::string_view entity, std::string_view ref, std::string_view value, int model = 1) {
    int status = -1;
    PARNOD("CHANGE ", code(entity), text::padded(ref, 256), value, model, status);
    return status;
  }
  static int scale(std::string_view entity, std::string_view ref, std::string_view value, int model = 1) {
    int status = -1;
    PARNOD("SCALE  ", code(entity), text::padded(ref, 256), value, model, status);
    return status;
  }
  // The messages so far, then forgets them.
  std::vector<std::string> taken() {
    std::vector<std::string> out = said();
    messages_.clear();
    return out;
  }
  static std::string undefined_box(const std::string& routine, const std::string& node10,
                                   const std::string& path) {
    return routine + " 1 3: " + std::string(kUndefinedProblem) + "@" + std::string(kUndefinedAction) +
           "solution. Node " + node10 + " in sub-model " + path;
  }
  ModelStore& s = store();
};

const std::string kLacking = "Fluid nodes selected for thermal only entity or vice versa";

TEST_F(NodeChanges, RealEntityOfThermalAndFluidNodes) {
  EXPECT_EQ(change("T", "*", "12.5"), 0);
  for (int i = 1; i <= pm::kThermal; ++i) EXPECT_EQ(s.TEMP(i), 12.5) << i;
  for (int k = 1; k <= pm::kFluid; ++k) EXPECT_EQ(s.FTEMP(k), 12.5) << k;
  EXPECT_EQ(change("T", "2", "2*3+4"), 0);
  EXPECT_EQ(s.TEMP(2), 10.0);
  EXPECT_EQ(change("T", "11", "-1", pm::kSub), 0);  // node 11 of the GET submodel
  EXPECT_EQ(s.TEMP(pm::kSub11), -1.0);
  EXPECT_EQ(scale("T", "SUB:*-ONLY", "2"), 0);
  EXPECT_EQ(s.TEMP(pm::kSub1), 25.0);
  EXPECT_EQ(s.TEMP(pm::kSub11), -2.0);
  EXPECT_EQ(s.FTEMP(4), 12.5);                 // A is not SUB's own
  EXPECT_EQ(scale("P", "INLET", "1.5+1"), 0);  // the factor's exponent without a letter
  EXPECT_EQ(s.FPRESS(1), 1.5e6);
  EXPECT_EQ(taken(), std::vector<std::string>{});
}

TEST_F(NodeChanges, CountTestWarnsWhenSomeNodesLackTheEntity) {
  // C exists for thermal nodes only: PARMOD's subtree has fluid nodes too.
  EXPECT_EQ(change("C", "*", "5"), 0);
  for (int i = 1; i <= pm::kThermal; ++i) EXPECT_EQ(s.CAP(i), 5.0) << i;
  EXPECT_EQ(taken(), std::vector<std::string>{"PARNOD 7 2: " + kLacking});
  // A holds fluid nodes only: nothing changed is a failure.
  EXPECT_EQ(change("C", "A:*", "6"), 7);
  EXPECT_EQ(change("FD", "'#1-3'", "0.1"), 7);  // FD exists for fluid nodes only
  EXPECT_EQ(taken(), (std::vector<std::string>{"PARNOD 7 3: " + kLacking, "PARNOD 7 3: " + kLacking}));
  EXPECT_EQ(s.CAP(1), 5.0);
  EXPECT_EQ(s.FDIA(1), 0.0);
  // An empty selection changes nothing and is no failure.
  EXPECT_EQ(change("C", "'no such label'", "6"), 0);
  EXPECT_EQ(taken(), std::vector<std::string>{});
}

TEST_F(NodeChanges, ChangeOfUndefinedValuesIsReportedAndStored) {
  // QI is undefined on PARMOD 2 and 4; FX on thermal PARMOD 3 and fluid PARMOD 8.
  EXPECT_EQ(change("QI", "'#1-5'", "1"), 0);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(s.QINT(i), 1.0) << i;
  EXPECT_EQ(change("FX", "*", "3"), 0);
  EXPECT_EQ(s.FXNT(3), 3.0);
  EXPECT_EQ(s.FXN(2), 3.0);
  EXPECT_EQ(taken(), (std::vector<std::string>{undefined_box("PARCNR", "         2", "PARMOD"),
                                               undefined_box("PARCNR", "         4", "PARMOD"),
                                               undefined_box("PARCNR", "         3", "PARMOD"),
                                               undefined_box("PARCFR", "         8", "PARMOD")}));
}

TEST_F(NodeChanges, ScaleLeavesUndefinedValuesAndFailsPerKindOfNode) {
  EXPECT_EQ(scale("QI", "'#1-5'", "2"), 1);
  EXPECT_EQ(s.QINT(1), 10.0);
  EXPECT_EQ(s.QINT(3), 14.0);
  EXPECT_TRUE(SLUNDF(s.QINT(2)));
  EXPECT_TRUE(SLUNDF(s.QINT(4)));
  EXPECT_EQ(taken(), (std::vector<std::string>{undefined_box("PARSNR", "         2", "PARMOD"),
                                               undefined_box("PARSNR", "         4", "PARMOD")}));
  s.FXNT(1) = 4;
  s.FXN(1) = 5;
  EXPECT_EQ(scale("FX", "*", "2"), 2);  // undefined on both kinds of node
  EXPECT_EQ(s.FXNT(1), 8.0);
  EXPECT_EQ(s.FXN(1), 10.0);
  EXPECT_TRUE(SLUNDF(s.FXNT(3)));
  EXPECT_TRUE(SLUNDF(s.FXN(2)));
  EXPECT_EQ(taken(), (std::vector<std::string>{undefined_box("PARSNR", "         3", "PARMOD"),
                                               undefined_box("PARSFR", "         8", "PARMOD")}));
}

TEST_F(NodeChanges, ValueAndReferenceFailuresChangeNothing) {
  EXPECT_EQ(change("T", "1", "1+"), 1);
  EXPECT_EQ(scale("T", "1", "1,5"), 2);
  EXPECT_EQ(scale("T", "1", ""), 3);  // a forgotten factor does not zero the value
  EXPECT_EQ(change("T", "NOSUCH", "1"), 8);
  EXPECT_EQ(change("T", "1", "1/(1/0)"), 2);
  EXPECT_EQ(s.TEMP(1), 20.0);
  EXPECT_EQ(taken().size(), 5U);
}

TEST_F(NodeChanges, TextEntities) {
  EXPECT_EQ(change("L", "1", "'a label longer than twenty-four characters'"), 0);
  EXPECT_EQ(s.LABEL(1), "a label longer than twen");
  EXPECT_EQ(change("L", "INLET", "''"), 0);
  EXPECT_TRUE(s.FLABEL(1).blank());
  EXPECT_EQ(change("FRG", "'#7-8'", "'GASLIQ'"), 0);  // 4 characters kept
  EXPECT_EQ(s.FLRG(1), "GASL");
  EXPECT_EQ(s.FLRG(2), "GASL");
  EXPECT_EQ(change("FST", "7", "'VAP'"), 0);
  EXPECT_EQ(s.FFST(1), "VAP");
  EXPECT_EQ(taken(), std::vector<std::string>{});
  // FT is not checked against the fluid names; thermal nodes have none.
  EXPECT_EQ(change("FT", "*", "'NO SUCH FLUID'"), 0);
  for (int k = 1; k <= pm::kFluid; ++k) EXPECT_EQ(s.FTYPE(k), "NO SUCH FLUID") << k;
  EXPECT_EQ(taken(), std::vector<std::string>{"PARNOD 7 2: " + kLacking});

  EXPECT_EQ(scale("L", "1", "2"), 1);
  EXPECT_EQ(scale("L", "1", "'x'"), 2);
  EXPECT_EQ(change("L", "1", "unquoted"), 1);
  EXPECT_EQ(taken(), (std::vector<std::string>{
                         "PARZVL 1 3: String is not delimited with single quotes@>>2<<",
                         "PARNOD 2 3: Cannot SCALE character data",
                         "PARZVL 1 3: String is not delimited with single quotes@>>unquoted<<"}));
  EXPECT_EQ(s.LABEL(1), "a label longer than twen");
}

struct StatusCase {
  const char* name;
  std::string ref;
  std::string value;
  int status;
  std::string thermal;  // STATUS of the 9 thermal nodes after the change
  std::string fluid;    // FLSTT of the 5 fluid nodes
  std::vector<std::string> messages = {};
};
TNET_PRINT_CASE_AS(StatusCase, name)

const std::string kToFluid = "PARCNS 2 3: Attempt to switch from thermal to fluid status@";
const std::string kToThermal = "PARCNS 3 3: Attempt to switch from fluid to thermal status@";
std::string invalid_status(const std::string& value) {
  return "PARCNS 1 3: Invalid definition of node status@<<" + value +
         ">> is an invalid node status. Please refer to KORVEL User Manual.";
}

class StatusLetters : public NodeChanges, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(StatusLetters, ChangeOnlyWithinTheKindOfNode) {
  const StatusCase& c = GetParam();
  EXPECT_EQ(change("D", c.ref, c.value), c.status);
  std::string thermal, thermal2, fluid;
  for (int i = 1; i <= pm::kThermal; ++i) thermal += s.STATUS(i), thermal2 += s.STAT2(i);
  for (int k = 1; k <= pm::kFluid; ++k) fluid += s.FLSTT(k);
  EXPECT_EQ(thermal, c.thermal);
  EXPECT_EQ(thermal2, c.thermal);
  EXPECT_EQ(fluid, c.fluid);
  EXPECT_EQ(said(), c.messages);
}

INSTANTIATE_TEST_SUITE_P(
    Parameters, StatusLetters,
    ::testing::Values(
        StatusCase{"thermal_to_boundary", "1", "B", 0, "BDDDBCDDD", "FJUFF"},
        StatusCase{"thermal_to_fluid_letter", "1", "F", 1, "DDDDBCDDD", "FJUFF", {kToFluid}},
        StatusCase{"merged_node_refused", "6", "D", 1, "DDDDBCDDD", "FJUFF", {kToFluid}},
        StatusCase{"two_letters", "1", "BD", 2, "DDDDBCDDD", "FJUFF", {invalid_status("BD")}},
        StatusCase{"lower_case", "1", "b", 2, "DDDDBCDDD", "FJUFF", {invalid_status("b")}},
        StatusCase{"quoted", "1", "'B'", 2, "DDDDBCDDD", "FJUFF", {invalid_status("'B'")}},
        // F and J become H; U is no letter a case may change.
        StatusCase{"fluid_nodes", "'#7-9'", "H", 1, "DDDDBCDDD", "HHUFF", {kToThermal}},
        StatusCase{"both_kinds_refused", "'#6-7'", "X", 2, "DDDDBCDDD", "FJUFF", {kToFluid, kToThermal}},
        StatusCase{"every_node",
                   "*",
                   "X",
                   2,
                   "XXXXXCXXX",
                   "FJUFF",
                   {kToFluid, kToThermal, kToThermal, kToThermal, kToThermal, kToThermal}}),
    test::NameBy<&StatusCase::name>{});

TEST_F(NodeChanges, StatusLettersCannotBeScaled) {
  EXPECT_EQ(scale("B", "1", "not read"), 8);
  EXPECT_EQ(s.STATUS(1), 'D');
  EXPECT_EQ(taken(), std::vector<std::string>{"PARNOD 8 3: Cannot SCALE node status"});
}

TEST_F(NodeChanges, UserDefinedEntitiesUseTheirColumns) {
  const int nnt = pm::kThermal, nnf = pm::kFluid;
  // Real entity 1 (HEATFLUX): undefined on thermal node 2 and fluid node 2.
  EXPECT_EQ(scale("HEATFLUX", "*", "2"), 2);
  EXPECT_EQ(s.SPRNR(1), 20.0);
  EXPECT_EQ(s.FSPRNR(5), 200.0);
  EXPECT_TRUE(SLUNDF(s.SPRNR(2)));
  EXPECT_EQ(s.SPRNR(nnt + 1), 101.0);  // TMAX untouched
  EXPECT_EQ(taken(), (std::vector<std::string>{undefined_box("PARSNR", "         2", "PARMOD"),
                                               undefined_box("PARSFR", "         8", "PARMOD")}));
  // Real entity 2 (TMAX): column 2.
  EXPECT_EQ(change("TMAX", "SUB:EDGE", "1"), 0);
  EXPECT_EQ(s.SPRNR(nnt + pm::kSub11), 1.0);
  EXPECT_EQ(s.SPRNR(pm::kSub11), 160.0);

  // Integer entity ICOUNT: an expression; SCALE refused after the value is read.
  s.FSPRNI(2) = kUndefinedInt;
  EXPECT_EQ(change("ICOUNT", "'#7-9'", "2*3"), 0);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(s.FSPRNI(k), 6) << k;
  EXPECT_EQ(s.FSPRNI(4), 4);
  EXPECT_EQ(s.SPRNI(1), 1);
  EXPECT_EQ(taken(), std::vector<std::string>{undefined_box("PARCFI", "         8", "PARMOD")});
  EXPECT_EQ(scale("ICOUNT", "*", "2"), 1);
  EXPECT_EQ(scale("ICOUNT", "*", "2.5"), 1);
  EXPECT_EQ(s.SPRNI(3), 3);
  EXPECT_EQ(taken(),
            (std::vector<std::string>{"PARUDE 1 3: Cannot SCALE integer data",
                                      "PARIVL 1 3: Assigned value is not recognised as an integer@2.5"}));

  // Character entity NOTE: 24 characters, thermal and fluid columns.
  EXPECT_EQ(change("NOTE", "SUB:*", "'hot'"), 0);
  for (int i = pm::kSub1; i <= pm::kSub12; ++i) EXPECT_EQ(s.SPRNC(i), "hot") << i;
  EXPECT_EQ(s.FSPRNC(4), "hot");
  EXPECT_EQ(s.FSPRNC(5), "hot");
  EXPECT_TRUE(s.SPRNC(1).blank());
  EXPECT_TRUE(s.FSPRNC(3).blank());
  EXPECT_EQ(scale("NOTE", "1", "'x'"), 2);
  EXPECT_EQ(taken(), std::vector<std::string>{"PARUDE 2 3: Cannot SCALE character data"});
  (void)nnf;
}

TEST_F(NodeChanges, CodesThatAreNoNodeEntity) {
  for (const int icode : {0, 37, 42, 47, 48, 59, 102}) {
    int status = -1;
    PARNOD("CHANGE", icode, "*", "1", 1, status);
    EXPECT_EQ(status, 6) << icode;
  }
  int status = -1;
  PARNOD("CHANGE", -5, "*", "1", 1, status);  // beyond the model's user defined entities
  EXPECT_EQ(status, 6);
  std::vector<std::string> expected(7, "PARNOD 6 3: Invalid or unrecognised entity type");
  expected.push_back("PARUDE 6 3: Invalid or unrecognised entity type");
  EXPECT_EQ(taken(), expected);
}

TEST_F(NodeChanges, NodeListMustFitInWorkSpace) {
  const int dystor = s.FLAGS(flag::kDystor);
  const int total = pm::kThermal + pm::kFluid;
  // The list takes a free word and NNT + NNF words above the top.
  s.FLAGS(flag::kWorkiTop) = dystor - total;
  EXPECT_EQ(change("T", "1", "5"), 1);
  EXPECT_EQ(s.FLAGS(flag::kWorkiTop), dystor - total);
  EXPECT_EQ(s.TEMP(1), 20.0);
  EXPECT_EQ(taken(), std::vector<std::string>{"PARNOD 1 3: Insufficient dynamic core@Increase DYSTOR"});
  s.FLAGS(flag::kWorkiTop) = dystor - total - 1;
  EXPECT_EQ(change("T", "1", "5"), 0);
  EXPECT_EQ(s.FLAGS(flag::kWorkiTop), dystor - total - 1);
  EXPECT_EQ(s.TEMP(1), 5.0);
  s.FLAGS(flag::kWorkiTop) = worki_top_;
}

}  // namespace
}  // namespace tnet
