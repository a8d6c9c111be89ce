// PRTGRP and its flows on a loaded model with a node of status "X", a merged
// member (status "C"), a switched-off conductor, GL, GR and one-way GF
// conductors into and out of the group, a fluid node on each side and a mass
// flow link. Values are chosen so that every sum is exact in binary: the
// summary, printed with 17 digits, must show the hand-computed values bit
// for bit, whichever way the routines find the group's conductors.
#include "model/groups.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "diagnostics/undefined.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "support/boxes.hpp"
#include "support/loader_fixture.hpp"
#include "support/tree_fixture.hpp"

namespace tnet {
namespace {

// Internal numbers: the main model's thermal nodes 1-6, SUB's 7-8, then the
// fluid nodes 10 (9) and 11 (10).
constexpr int kIn1 = 1, kIn2 = 2, kMaster = 3, kTakenOut = 4, kMember = 5, kOut = 6;
constexpr int kSub1 = 7, kSub2 = 8, kFluidOut = 9, kFluidIn = 10;
constexpr double kTabs = 256.0, kStefan = 0.125;

// The label "IN " selects nodes 1, 2, 4 (status "X": in the extremes and
// totals, outside for the flows) and fluid node 11.
void describe(mdb::Model& m) {
  mdb::Submodel& top = m.main();
  mdb::Submodel& sub = top.add_submodel("SUB");
  top.node(1, {.T = 20, .C = 1, .QI = 0.5, .label = "IN A"});
  top.node(2, {.T = 30, .C = 2, .QS = 0.25, .label = "IN B"});
  top.node(3, {.T = 50, .C = 4, .label = "OUT MASTER"});
  top.node(4, {.T = 90, .C = 8, .label = "IN X"});
  top.node(5, {.T = 70, .C = 16, .label = "OUT MEMBER"});
  top.node(6, {.T = 40, .C = 0.5, .label = "OUT"});
  top.fnode(10, {.P = 1e5, .FE = 1000, .T = 60, .fluid = "WATER", .label = "OUT FLUID"});
  top.fnode(11, {.P = 1.5e5, .FE = 2000, .T = 10, .FQ = 3, .fluid = "WATER", .label = "IN FLUID"});
  sub.node(1, {.label = "SUB ONE"});
  sub.node(2, {.label = "SUB TWO"});
  top.gl(1, 3, 2.0);
  top.gl(2, 5, 4.0);  // through the member: from its master
  top.gl(2, 4, 8.0);  // to the node of status "X": nothing
  top.gl(1, 6, 0.5).status = 'I';
  top.gl(6, 11, 1.0);
  top.gl(10, 1, 0.25);
  top.gl(3, 6, 1.0);  // both outside
  top.gr(2, 6, 0.5);
  top.gr(1, 4, 1.0);
  top.gr(1, 5, 0.25);
  top.gf(3, 1, 0.5);   // from outside into the group
  top.gf(2, 6, 0.25);  // from the group out
  top.gf(1, 4, 2.0);
  top.link(10, 11, 0.5);
  m.merge({top, 3}, {{top, 5}});
  m.cc("TABS", kTabs);
  m.cc("STEFAN", kStefan);
  m.cc("WIDTH", 132);
  m.cc("LENGTH", 60);
}

double radiative(double g, double t_out, double t_in) {
  auto fourth = [](double t) {
    const auto a = static_cast<std::int64_t>(t + kTabs);
    return static_cast<double>(a * a * a * a);
  };
  return g * kStefan * (fourth(t_out) - fourth(t_in));
}

// The summary of the group "IN ", from the description.
struct Expected {
  double tmin = 10, tmax = 90, pmin = 1.5e5, pmax = 1.5e5;
  double cap = 1 + 2 + 8;
  double qa = 0, qe = 0, qi = 0.5, qr = 0, qs = 0.25, fq = 3;
  double gl = 2.0 * (50 - 20) + 4.0 * (50 - 30) + 1.0 * (40 - 10) + 0.25 * (60 - 20);
  double gr = radiative(0.5, 40, 30) + radiative(0.25, 50, 20);
  double gf = 0.5 * (50 + kTabs) - 0.25 * (30 + kTabs);
  double m = 1000 * 0.5;
};

class GroupSummaryTest : public test::LoaderTest {
 protected:
  void SetUp() override {
    mdb::Model m("GROUPS");
    describe(m);
    ASSERT_EQ(m.problems(), std::vector<std::string>{});
    ASSERT_EQ(load(m), 0) << listing_.text();
    ModelStore& s = store();
    ASSERT_EQ(s.FLAGS(flag::kThermalNodes), 8);
    ASSERT_EQ(s.FLAGS(flag::kFluidNodes), 2);
    ASSERT_EQ(s.STATUS(kMember), 'C');
    s.STATUS(kTakenOut) = 'X';
    s.STATUS(kSub2) = 'X';
    s.FLAGS(flag::kWorkTop) = 1;
    s.FLAGS(flag::kWorkiTop) = 1;
    test::start_listing(132, 60);
    cc::FORMAT() = "1PE24.16";
  }

  // The lines of the last summary from its ZLABEL line on.
  std::vector<std::string> last_summary() {
    const auto lines = listing_.lines();
    std::size_t at = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].rfind("   ZLABEL   = ", 0) == 0) at = i;
    if (at == lines.size()) return {};
    std::vector<std::string> out;
    for (std::size_t i = at; i < lines.size() && lines[i] != "1" && lines[i].rfind("@", 0) != 0; ++i)
      out.push_back(lines[i]);
    return out;
  }
};

double value_of(const std::string& line) { return std::stod(line.substr(39)); }

TEST_F(GroupSummaryTest, SummaryShowsTheHandComputedSumsBitForBit) {
  const int top = store().FLAGS(flag::kWorkiTop);
  PRTGRP("IN ", 1);
  EXPECT_EQ(store().FLAGS(flag::kWorkiTop), top);
  EXPECT_TRUE(test::boxes_in(listing_.lines()).empty()) << listing_.text();
  const auto got = last_summary();
  const Expected x;
  struct Line {
    const char* label;
    double value;
  };
  const std::vector<Line> want = {
      {" Minimum Temperature :", x.tmin},
      {" Maximum Temperature :", x.tmax},
      {" Minimum Pressure :", x.pmin},
      {" Maximum Pressure :", x.pmax},
      {" Total Capacitance :", x.cap},
      {"", 0},
      {" Total Albedo Heat Flux (QA) :", x.qa},
      {" Total Earth Heat Flux (QE) :", x.qe},
      {" Total Internal Heat Flux (QI) :", x.qi},
      {" Total Remainder Heat Flux (QR) :", x.qr},
      {" Total Solar Heat Flux (QS) :", x.qs},
      {" Total Fluid Heat Flux (FQ) :", x.fq},
      {" Total Linear Heat Flux (GL) :", x.gl},
      {" Total Radiative Heat Flux (GR) :", x.gr},
      {" Total One-Way Heat Flux (GF) :", x.gf},
      {" Total Mass Flow Heat Flux (M) :", x.m},
  };
  ASSERT_EQ(got.size(), 3 + want.size()) << listing_.text();
  EXPECT_EQ(got[0], "   ZLABEL   = 'IN '");
  EXPECT_EQ(got[1], "   Submodel = GROUPS");
  EXPECT_EQ(got[2], "");
  for (std::size_t i = 0; i < want.size(); ++i) {
    const std::string& line = got[3 + i];
    if (want[i].label[0] == '\0') {
      EXPECT_EQ(line, "") << i;
      continue;
    }
    EXPECT_EQ(line.substr(0, std::string(want[i].label).size()), want[i].label);
    ASSERT_EQ(line.size(), 39u + 24u) << line;
    EXPECT_EQ(value_of(line), want[i].value) << line;
  }
}

// The flows through their public forms, over lists made by hand, and the
// group functions called one by one: the values the summary printed.
TEST_F(GroupSummaryTest, FlowRoutinesOverTheListsGiveTheSameSums) {
  const std::vector<int> group = {kIn1, kIn2, kFluidIn};
  const std::vector<int> outs = {kMaster, kTakenOut, kMember, kOut, kSub1, kSub2, kFluidOut};
  const int n = 3, nc = 7;
  const Expected x;
  int ierr = -1;
  EXPECT_EQ(LSBNDF(1, group, outs, n, nc, ierr, "TEST"), x.gl);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(LSBNDF(2, group, outs, n, nc, ierr, "TEST"), x.gr);
  EXPECT_EQ(LNDFFX(group, outs, n, nc, ierr, "TEST"), x.gf);
  EXPECT_EQ(LNDMFX(group, outs, n, nc, ierr, "TEST"), x.m);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(GRPMIN("IN ", "T", 1), x.tmin);
  EXPECT_EQ(GRPMAX("IN ", "T", 1), x.tmax);
  EXPECT_EQ(GRPSUM("IN ", "C", 1), x.cap);
  EXPECT_TRUE(test::boxes_in(listing_.lines()).empty()) << listing_.text();

  // Switched on, the conductor from node 6 to node 1 adds 0.5 (40 - 20).
  mdb::Model m("GROUPS");
  describe(m);
  store().GLST(m.main().conductor_index(mdb::CondKind::GL, 1, 6)) = 'A';
  EXPECT_EQ(LSBNDF(1, group, outs, n, nc, ierr, "TEST"), x.gl + 10.0);
  PRTGRP("IN ", 1);
  EXPECT_EQ(value_of(last_summary().at(15)), x.gl + 10.0);
}

// A "#" list whose failing item only a node of status "X" reaches: the
// group list (which leaves that node out) is made without a message, and
// each group function then reports the failure under its own name, as when
// it is called alone; the flows are still printed.
TEST_F(GroupSummaryTest, SelectionFailingOnlyForANodeOfStatusXIsReportedByEachGroupFunction) {
  PRTGRP("#SUB:1,BAD", 1);
  const auto boxes = test::boxes_in(listing_.lines());
  const std::vector<std::string> routines = {"GRPMIN", "GRPMAX", "GRPMIN", "GRPMAX", "GRPSUM", "GRPSUM",
                                             "GRPSUM", "GRPSUM", "GRPSUM", "GRPSUM", "GRPSUM"};
  ASSERT_EQ(boxes.size(), routines.size()) << listing_.text();
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_EQ(boxes[i].routine, "LKFNUM") << i;
    EXPECT_EQ(test::flat(boxes[i].text).rfind(routines[i] + ": Unrecognised sub-model / alias in ZLABEL", 0),
              0u)
        << boxes[i].text;
  }
  const auto got = last_summary();
  ASSERT_EQ(got.size(), 19u) << listing_.text();
  for (std::size_t i = 3; i < 15; ++i) {
    if (got[i].empty()) continue;
    EXPECT_EQ(got[i].substr(39), "undefined") << got[i];
  }
  for (std::size_t i = 15; i < 19; ++i) EXPECT_EQ(value_of(got[i]), 0.0) << got[i];
}

}  // namespace
}  // namespace tnet
