// PRTGRP and its flows on a loaded model with a node of status "X", a merged
// member (status "C"), a switched-off conductor, GL, GR and one-way GF
// conductors into and out of the group, a fluid node on each side and a mass
// flow link. Values are chosen so that every sum is exact in binary: the
// summary, printed with 17 digits, must show the hand-computed values bit
// for bit, whichever way the routines find the group's conductors.
#include "model/groups.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <ios>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "diagnostics/edit.hpp"
#include "diagnostics/undefined.hpp"
#include "model/status.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "support/boxes.hpp"
#include "support/loader_fixture.hpp"
#include "support/seq_walk.hpp"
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

// A loaded model whose summaries are read back from the listing.
class SummaryListingTest : public test::LoaderTest {
 protected:
  // The lines of the last summary from its ZLABEL line on.
  std::vector<std::string> last_summary() {
    const auto lines = listing_.lines();
    std::size_t at = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].rfind("   ZLABEL   = ", 0) == 0) at = i;
    if (at == lines.size()) return {};
    std::vector<std::string> out;
    for (std::size_t i = at; i < lines.size() && lines[i] != "1" && lines[i].rfind('@', 0) != 0; ++i)
      out.push_back(lines[i]);
    return out;
  }
};

double value_of(const std::string& line) { return std::stod(line.substr(39)); }

class GroupSummaryTest : public SummaryListingTest {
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
};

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

// The value format from FORMAT is held to the writer's bounds as a node
// table's row format is; FORMAT's 8 characters reach the records' bound at
// most ("999/F1.0": the label's record, 998 empty ones and the value's), so
// every line is written. A format that cannot be read is refused with a
// FAILURE, and F10.2 is used.
TEST_F(GroupSummaryTest, ValueFormatsUpToTheWriterBoundsAreWritten) {
  struct Case {
    const char* format;
    bool refused;
    std::size_t records;  // per value line
  };
  const Case cases[] = {
      {"1PE24.16", false, 1}, {"999/F1.0", false, 1000}, {"9999/F1.", true, 1},  // "F1." cannot be read
  };
  for (const Case& c : cases) {
    cc::FORMAT() = c.format;
    const std::size_t before = test::boxes_in(listing_.lines()).size();
    PRTGRP("IN ", 1);
    const auto boxes = test::boxes_in(listing_.lines());
    if (c.refused) {
      ASSERT_EQ(boxes.size(), before + 1) << c.format;
      EXPECT_EQ(boxes.back().severity, "FAILURE");
      EXPECT_EQ(boxes.back().routine, "PRTGRP");
      EXPECT_EQ(boxes.back().number, 4);
      EXPECT_EQ(boxes.back().text,
                std::string("PRTGRP: Mistake in FORMAT, edit descriptor cannot be read@FORMAT=") + c.format);
    } else {
      EXPECT_EQ(boxes.size(), before) << c.format;
    }
    // 15 value lines and the blank line after the capacitance.
    const auto got = last_summary();
    ASSERT_EQ(got.size(), 3 + 15 * c.records + 1) << c.format;
    EXPECT_EQ(got[3].substr(0, 22), " Minimum Temperature :");
    if (c.records == 1) {
      EXPECT_EQ(got[3].substr(39),
                c.refused ? edit::F(10, 2, Expected().tmin) : edit::PE(24, 16, Expected().tmin));
    } else {
      EXPECT_EQ(got[3], " Minimum Temperature :");
      for (std::size_t k = 1; k + 1 < c.records; ++k) ASSERT_EQ(got[3 + k], "") << k;
      EXPECT_EQ(got[3 + c.records - 1].size(), 1u);
    }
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

// The order of the boundary terms. Every outside node below has several
// conductors of each kind into the group, and temperatures and conductances
// are inexact in binary and of mixed magnitudes, so that adding the same terms
// in another order changes the last bits of the sums. The expected sums walk
// each outside node's sections as read from CSEQ and FCSEQ by the test's own
// reader, in that order.
//
// Internal numbers: the main model's thermal nodes 1-9; SUB's nodes 1 and 2
// are 10 and 11, its spare nodes 3-24 are 12-33 (they make the model large
// against the group); fluid nodes 20 and 21 are 34 and 35. Node 4 is merged
// into node 3 (both outside) and node 9 into node 8 (both in the group);
// node 5 is taken out (status "X").
constexpr int kOrderMember = 4, kOrderTakenOut = 5, kOrderThermal = 33, kOrderAll = 35;
constexpr double kOrderTabs = 273.15, kOrderStefan = 5.6704e-8;
// The group "IN ": nodes 1, 2, 8, 9, 11 and fluid node 21 (node 5 is not
// listed: its status is "X").
const std::vector<int> kOrderGroup = {1, 2, 8, 9, 11, 35};

void describe_order(mdb::Model& m) {
  mdb::Submodel& top = m.main();
  mdb::Submodel& sub = top.add_submodel("SUB");
  top.node(1, {.T = 20.1, .C = 0.7, .label = "IN A"});
  top.node(2, {.T = 1.0 / 3.0, .C = 1.1, .label = "IN B"});
  top.node(3, {.T = 55.55, .C = 2.3, .label = "OUT MASTER"});
  top.node(4, {.T = 55.55, .C = 0.9, .label = "OUT MEMBER"});
  top.node(5, {.T = 77.7, .C = 3.1, .label = "IN X"});
  top.node(6, {.T = -12.3, .C = 0.13, .label = "OUT P"});
  top.node(7, {.T = 98.765, .C = 41.7, .label = "OUT Q"});
  top.node(8, {.T = 0.3, .C = 1.9, .label = "IN MASTER"});
  top.node(9, {.T = 0.3, .C = 0.01, .label = "IN MEMBER"});
  top.fnode(20, {.P = 1.01e5, .FE = 1234.5, .T = -30.507, .fluid = "WATER", .label = "OUT FLUID"});
  top.fnode(21, {.P = 2.2e5, .FE = 987.6, .T = 8.8, .fluid = "WATER", .label = "IN FLUID"});
  sub.node(1, {.T = -54.1, .C = 0.6, .label = "OUT S1"});
  sub.node(2, {.T = 150.15, .C = 0.8, .label = "IN S2"});
  for (int k = 3; k <= 24; ++k) sub.node(k, {.label = "SPARE"});

  for (const auto& [a, b, g] : std::vector<std::tuple<int, int, double>>{
           {1, 3, 0.3},    {2, 3, 1.0 / 3.0}, {3, 9, 7.77},  {1, 4, 1.23},      {2, 4, 29.2},
           {4, 8, 0.917},  {4, 9, 0.0337},    {1, 6, 2.2},   {2, 6, 1.0 / 7.0}, {6, 8, 0.45},
           {6, 9, 19.9},   {1, 7, 6.13},      {2, 7, 0.17},  {7, 9, 0.033},     {5, 6, 0.5},
           {3, 5, 0.7},    {1, 2, 0.9},       {3, 6, 1.3},   {1, 20, 0.27},     {8, 20, 1.9},
           {2, 20, 0.317}, {9, 20, 0.0246},   {6, 21, 0.61}, {3, 21, 0.0042}})
    top.gl(a, b, g);
  top.gl(7, 8, 1.1).status = 'I';
  top.gl({top, 1}, {sub, 1}, 0.37);
  top.gl({top, 8}, {sub, 1}, 2.9);
  top.gl({top, 6}, {sub, 2}, 0.123);
  top.gl({top, 7}, {sub, 2}, 0.77);
  top.gl({top, 4}, {sub, 2}, 5.37);
  top.gl({top, 20}, {sub, 2}, 0.43);
  sub.gl(1, 2, 0.29);

  for (const auto& [a, b, g] : std::vector<std::tuple<int, int, double>>{{1, 3, 0.031},
                                                                         {2, 3, 1.0 / 3.0},
                                                                         {3, 9, 0.0077},
                                                                         {2, 4, 0.456},
                                                                         {4, 8, 0.0091},
                                                                         {1, 6, 0.22},
                                                                         {6, 8, 0.045},
                                                                         {6, 9, 1.99},
                                                                         {1, 7, 0.61},
                                                                         {2, 7, 0.017},
                                                                         {7, 9, 0.33},
                                                                         {5, 7, 0.5},
                                                                         {1, 20, 0.0271},
                                                                         {2, 20, 3.17},
                                                                         {8, 20, 0.19}})
    top.gr(a, b, g);
  top.gr(7, 8, 0.11).status = 'I';
  top.gr({top, 1}, {sub, 1}, 0.037);
  top.gr({top, 7}, {sub, 2}, 0.077);
  top.gr({top, 8}, {sub, 1}, 0.29);
  sub.gr(1, 2, 0.029);

  for (const auto& [from, to, g] : std::vector<std::tuple<int, int, double>>{{3, 1, 21.7},
                                                                             {2, 3, 0.037},
                                                                             {4, 2, 1.7},
                                                                             {1, 4, 77.0},
                                                                             {9, 3, 6.3e-3},
                                                                             {3, 8, 0.52},
                                                                             {6, 1, 0.0317},
                                                                             {2, 6, 1.0 / 3.0},
                                                                             {6, 9, 2.1},
                                                                             {8, 6, 0.011},
                                                                             {7, 2, 44.4},
                                                                             {7, 8, 0.25},
                                                                             {5, 6, 0.8},
                                                                             {20, 1, 0.15},
                                                                             {2, 20, 0.071},
                                                                             {20, 8, 7.3},
                                                                             {9, 20, 0.0113},
                                                                             {6, 21, 0.4},
                                                                             {21, 7, 0.09}})
    top.gf(from, to, g);
  top.gf(1, 7, 0.06).status = 'I';
  top.gf({top, 1}, {sub, 1}, 0.5);
  top.gf({sub, 1}, {top, 8}, 0.75);
  top.gf({top, 6}, {sub, 2}, 0.19);
  top.gf({sub, 2}, {top, 7}, 1.25);
  sub.gf(2, 1, 0.6);

  m.merge({top, 3}, {{top, 4}});
  m.merge({top, 8}, {{top, 9}});
  m.cc("TABS", kOrderTabs);
  m.cc("STEFAN", kOrderStefan);
  m.cc("WIDTH", 132);
  m.cc("LENGTH", 60);
}

struct FlowSums {
  double gl = 0, gr = 0, gf = 0;
};

// The flows into the group, adding the terms node by node in the order of
// the full sequences; the terms of each kind of the outside nodes that
// `backwards` picks are taken in the reverse order.
FlowSums flows_in_sequence_order(const std::function<bool(int)>& backwards = {}) {
  const ModelStore& s = store();
  const int nnd = s.FLAGS(flag::kThermalNodes);
  auto in_group = [](int node) { return std::ranges::find(kOrderGroup, node) != kOrderGroup.end(); };
  auto T = [&](int node) { return node <= nnd ? s.TEMP(node) : s.FTEMP(node - nnd); };
  auto out_of_network = [&](int node) {
    return node <= nnd && (s.STATUS(node) == 'X' || s.STATUS(node) == 'C');
  };
  FlowSums sums;
  for (int o = 1; o <= s.FLAGS(flag::kThermalNodes) + s.FLAGS(flag::kFluidNodes); ++o) {
    if (in_group(o) || out_of_network(o)) continue;
    std::array<test::SeqSection, 3> sections;
    if (o <= nnd) {
      sections = test::thermal_sections(o);
    } else {
      const auto fluid = test::fluid_sections(o - nnd);
      std::copy(fluid.begin() + 1, fluid.end(), sections.begin());
    }
    if (backwards && backwards(o))
      for (auto& section : sections) std::ranges::reverse(section);
    // The walk passes over thermal neighbours of status "X" (and "C" from a
    // thermal node).
    auto passed_over = [&](int g) {
      return g <= nnd && (s.STATUS(g) == 'X' || (o <= nnd && s.STATUS(g) == 'C'));
    };
    for (const test::SeqEntry e : sections[0]) {
      if (passed_over(e.node) || !in_group(e.node) || s.GLST(e.cond) == 'I') continue;
      sums.gl -= s.GLIN(e.cond) * (T(e.node) - T(o));
    }
    for (const test::SeqEntry e : sections[1]) {
      if (passed_over(e.node) || !in_group(e.node) || s.GRST(e.cond) == 'I') continue;
      const double a = T(e.node) + kOrderTabs, b = T(o) + kOrderTabs;
      sums.gr -= s.GRAD(e.cond) * kOrderStefan * (a * a * a * a - b * b * b * b);
    }
    for (const test::SeqEntry e : sections[2]) {
      const int c = e.cond < 0 ? -e.cond : e.cond;
      if (passed_over(e.node) || out_of_network(e.node) || !in_group(e.node) || s.GFST(c) == 'I') continue;
      if (e.cond < 0)
        sums.gf += s.GFLO(c) * (T(o) + kOrderTabs);
      else
        sums.gf -= s.GFLO(c) * (T(e.node) + kOrderTabs);
    }
  }
  return sums;
}

// The sums of two orders tell them apart in the linear and radiative walk
// and in the one-way walk.
bool order_shows(const FlowSums& a, const FlowSums& b) {
  return (a.gl != b.gl || a.gr != b.gr) && a.gf != b.gf;
}

class GroupFlowOrderTest : public SummaryListingTest {
 protected:
  void SetUp() override {
    mdb::Model m("ORDER");
    describe_order(m);
    ASSERT_EQ(m.problems(), std::vector<std::string>{});
    ASSERT_EQ(load(m), 0) << listing_.text();
    ModelStore& s = store();
    ASSERT_EQ(s.FLAGS(flag::kThermalNodes), kOrderThermal);
    ASSERT_EQ(s.FLAGS(flag::kThermalNodes) + s.FLAGS(flag::kFluidNodes), kOrderAll);
    ASSERT_EQ(s.STATUS(kOrderMember), 'C');
    ASSERT_EQ(s.STATUS(9), 'C');
    cc::MODEL() = 1;  // model code of the main model
    STATST("N5", "X");
    ASSERT_EQ(s.STATUS(kOrderTakenOut), 'X');
    s.FLAGS(flag::kWorkTop) = 1;
    s.FLAGS(flag::kWorkiTop) = 1;
    test::start_listing(132, 60);
    cc::FORMAT() = "1PE24.16";
  }

  // The flows of the last summary.
  FlowSums printed_flows() {
    FlowSums got;
    int found = 0;
    for (const std::string& line : last_summary()) {
      auto read = [&](std::string_view label, double& v) {
        if (line.rfind(label, 0) != 0) return;
        v = value_of(line);
        ++found;
      };
      read(" Total Linear Heat Flux (GL) :", got.gl);
      read(" Total Radiative Heat Flux (GR) :", got.gr);
      read(" Total One-Way Heat Flux (GF) :", got.gf);
    }
    EXPECT_EQ(found, 3) << listing_.text();
    return got;
  }
};

void expect_same_bits(const FlowSums& got, const FlowSums& want) {
  EXPECT_EQ(got.gl, want.gl) << std::hexfloat << got.gl << " " << want.gl;
  EXPECT_EQ(got.gr, want.gr) << std::hexfloat << got.gr << " " << want.gr;
  EXPECT_EQ(got.gf, want.gf) << std::hexfloat << got.gf << " " << want.gf;
}

TEST_F(GroupFlowOrderTest, SummaryAddsTheTermsInTheOrderOfTheFullSequences) {
  const FlowSums want = flows_in_sequence_order();
  // The model tells the orders apart: the terms of the thermal nodes (read
  // from the compact copy), and those of the fluid node (read from its full
  // sequence), taken backwards give other sums.
  for (const bool thermal : {true, false})
    ASSERT_TRUE(
        order_shows(want, flows_in_sequence_order([&](int o) { return (o <= kOrderThermal) == thermal; })))
        << thermal;

  {
    SCOPED_TRACE("summary");
    PRTGRP("IN ", 1);
    EXPECT_TRUE(test::boxes_in(listing_.lines()).empty()) << listing_.text();
    expect_same_bits(printed_flows(), want);
  }

  // The flow routines over the lists, and the summary when WORKI has no
  // room left for its marks (the group and outside lists take NT words
  // and leave n + 1 < (NT + 1) / 4), give the same bits.
  std::vector<int> outs;
  for (int node = 1; node <= kOrderAll; ++node)
    if (std::ranges::find(kOrderGroup, node) == kOrderGroup.end()) outs.push_back(node);
  const int n = static_cast<int>(kOrderGroup.size()), nc = static_cast<int>(outs.size());
  int ierr = -1;
  FlowSums listed;
  listed.gl = LSBNDF(1, kOrderGroup, outs, n, nc, ierr, "TEST");
  EXPECT_EQ(ierr, 0);
  listed.gr = LSBNDF(2, kOrderGroup, outs, n, nc, ierr, "TEST");
  EXPECT_EQ(ierr, 0);
  listed.gf = LNDFFX(kOrderGroup, outs, n, nc, ierr, "TEST");
  EXPECT_EQ(ierr, 0);
  expect_same_bits(listed, want);
  SCOPED_TRACE("summary without room for its marks");

  ModelStore& s = store();
  ASSERT_LT(n + 1, (kOrderAll + 1) / 4);
  s.FLAGS(flag::kWorkiTop) = s.FLAGS(flag::kDystor) - kOrderAll - n;
  PRTGRP("IN ", 1);
  EXPECT_TRUE(test::boxes_in(listing_.lines()).empty()) << listing_.text();
  expect_same_bits(printed_flows(), want);
}

// A merged member that model code gives a letter of its own is an outside
// node like any other: it has no entries in the compact copy, and its flows
// follow its full sequence, which joins its own entries to its master's.
TEST_F(GroupFlowOrderTest, MergedMemberGivenALetterIsWalkedThroughItsFullSequence) {
  const FlowSums merged = flows_in_sequence_order();
  STATST("N4", "D");
  ASSERT_EQ(store().STATUS(kOrderMember), 'D');
  const FlowSums want = flows_in_sequence_order();
  ASSERT_NE(want.gl, merged.gl);
  ASSERT_NE(want.gr, merged.gr);
  ASSERT_NE(want.gf, merged.gf);
  ASSERT_TRUE(order_shows(want, flows_in_sequence_order([](int o) { return o == kOrderMember; })));
  PRTGRP("IN ", 1);
  EXPECT_TRUE(test::boxes_in(listing_.lines()).empty()) << listing_.text();
  expect_same_bits(printed_flows(), want);
}

}  // namespace
}  // namespace tnet
