// Solver services: flags, METHOD bits, merged-node copies, node sums and heat
// flows on small networks with hand-computed answers, the event list and
// event times, the step end and output times built on them, and the runaway
// block.
#include "solvers/services.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "diagnostics/undefined.hpp"
#include "network.hpp"
#include "solvers/solvers.hpp"
#include "store/control_constants.hpp"
#include "store/store.hpp"
#include "support/harness.hpp"
#include "support/tree_fixture.hpp"

namespace tnet {
namespace {

using test::Network;

class Services : public test::RuntimeTest {
 protected:
  // Flags refreshed from the letters into local arrays.
  void refresh() {
    ModelStore& s = store();
    lgf.assign(static_cast<std::size_t>(std::max(1, s.FLAGS(3))), 0);
    lgl.assign(static_cast<std::size_t>(std::max(1, s.FLAGS(2))), 0);
    lgr.assign(static_cast<std::size_t>(std::max(1, s.FLAGS(4))), 0);
    lnode.assign(static_cast<std::size_t>(std::max(1, s.FLAGS(1))), 0);
    SLOGST(s.GFST.all(), s.GLST.all(), s.GRST.all(), 1, 1, 1, s.FLAGS(3), s.FLAGS(2), s.FLAGS(4), s.FLAGS(1),
           s.STATUS.all(), lgf, lgl, lgr, lnode);
  }
  struct Sums {
    double g, h, r, s;
  };
  Sums form1(int node) {
    ModelStore& s = store();
    Sums x{};
    S1GSUM(s.GFLO.all(), s.GLIN.all(), s.GRAD.all(), 1, lgf, lgl, lgr, lnode, s.NCSEQ.all(), s.NCSP.all(), 1,
           1, 1, s.FLAGS(1), node, cc::STEFAN(), s.TEMP.all(), cc::TABS(), x.g, x.h, x.r, x.s);
    return x;
  }
  Sums form4(int node) {
    ModelStore& s = store();
    Sums x{};
    S4GSUM(s.GFLO.all(), s.GLIN.all(), s.GRAD.all(), 1, lgf, lgl, lgr, lnode, s.NCSEQ.all(), s.NCSP.all(), 1,
           1, 1, s.FLAGS(1), node, cc::STEFAN(), s.TEMP.all(), cc::TABS(), x.g, x.h);
    return x;
  }
  Sums flows(int node) {
    ModelStore& s = store();
    Sums x{};
    SCNDHF(s.GFLO.all(), s.GFST.all(), s.GLIN.all(), s.GLST.all(), s.GRAD.all(), s.GRST.all(), 1,
           s.NCSEQ.all(), s.NCSP.all(), 1, 1, 1, 1, 1, s.FLAGS(1), s.STATUS.all(), node, cc::STEFAN(),
           s.TEMP.all(), s.FTEMP.all(), cc::TABS(), x.g, x.h, x.r);
    return x;  // g = QF, h = QL, r = QR
  }
  std::vector<int> lgf, lgl, lgr, lnode;
};

// Node 1 joined to 2 by GL 2 and GR 3, to 3 by GL 5, and receiving GF 7 from
// node 3; node 2 joined to 3 by GR 11.
Network four_kinds() {
  Network n;
  n.nodes = {1, 2, 3};
  n.gl = {{1, 2, 2.0}, {1, 3, 5.0}};
  n.gr = {{1, 2, 3.0}, {2, 3, 11.0}};
  n.gf = {{1, 3, 7.0}};
  return n;
}

TEST_F(Services, FlagsFollowTheLetters) {
  test::load_network(four_kinds());
  ModelStore& s = store();
  s.GLST(2) = 'I';
  s.STATUS(1) = 'B';
  s.STATUS(2) = 'X';
  refresh();
  EXPECT_EQ(lgl, (std::vector<int>{1, 0}));
  EXPECT_EQ(lgr, (std::vector<int>{1, 1}));
  EXPECT_EQ(lnode, (std::vector<int>{1, 0, 1}));
}

TEST_F(Services, MethodBits) {
  struct Case {
    int method, k;
    bool set;
  } cases[] = {{3, 2, true},       {4, 2, false},   {0, 1, false},      {0, 2, false}, {0, 1024, false},
               {1024, 1024, true}, {1026, 2, true}, {2047, 1024, true}, {6, 4, true},  {6, 1, false}};
  for (const Case& c : cases) {
    cc::METHOD() = c.method;
    EXPECT_EQ(MTDTST(c.k), c.set) << c.method << " " << c.k;
  }
}

TEST_F(Services, NodeSumsOfBothForms) {
  test::load_network(four_kinds());
  ModelStore& s = store();
  cc::TABS() = 273.0;
  cc::STEFAN() = 2.0;
  s.TEMP(1) = 10.0;
  s.TEMP(2) = 20.0;
  s.TEMP(3) = 30.0;
  refresh();
  // Which end of the GF conductor receives: the node whose GF word is positive.
  const Sums a = form1(1), c = form1(3);
  const bool one_receives = a.g > 7.0;
  const double t1 = 283.0, t2 = 293.0, t3 = 303.0;
  EXPECT_DOUBLE_EQ(a.g, 7.0 + (one_receives ? 7.0 : 0.0));
  EXPECT_DOUBLE_EQ(a.h, 2.0 * t2 + 5.0 * t3 + (one_receives ? 7.0 * t3 : 0.0));
  EXPECT_DOUBLE_EQ(a.r, 2.0 * 3.0);
  EXPECT_DOUBLE_EQ(a.s, 2.0 * 3.0 * std::pow(t2, 4));
  EXPECT_DOUBLE_EQ(c.g, 5.0 + (one_receives ? 0.0 : 7.0));

  const Sums b = form4(1);
  const double lin = 2.0 * 3.0 * (t1 * t1 + t2 * t2) * (t1 + t2);
  EXPECT_DOUBLE_EQ(b.g, lin + 2.0 + 5.0 + (one_receives ? 7.0 : 0.0));
  EXPECT_DOUBLE_EQ(b.h, lin * 20.0 + 2.0 * 20.0 + 5.0 * 30.0 + (one_receives ? 7.0 * 30.0 : 0.0));

  // A switched-off conductor and a neighbour taken out count no more.
  s.GRST(1) = 'I';
  s.STATUS(3) = 'X';
  refresh();
  const Sums d = form1(1);
  EXPECT_DOUBLE_EQ(d.g, 2.0);
  EXPECT_DOUBLE_EQ(d.h, 2.0 * t2);
  EXPECT_DOUBLE_EQ(d.r, 0.0);
  EXPECT_DOUBLE_EQ(d.s, 0.0);
}

// A node whose only conductor is a GF that leaves it: nothing in any sum, no
// flow.
TEST_F(Services, OneWayConductorLeavingTheNodeCountsNothing) {
  Network n;
  n.nodes = {1, 2};
  n.gf = {{1, 2, 4.0}};
  test::load_network(n);
  ModelStore& s = store();
  s.TEMP(1) = 50.0;
  s.TEMP(2) = 10.0;
  refresh();
  const Sums a = form1(1), b = form1(2);
  const int upstream = a.g == 0.0 ? 1 : 2;
  const int receiver = 3 - upstream;
  const Sums up1 = form1(upstream), up4 = form4(upstream), upf = flows(upstream);
  EXPECT_EQ(up1.g + up1.h + up4.g + up4.h + upf.g, 0.0);
  const Sums rf = flows(receiver);
  EXPECT_DOUBLE_EQ(rf.g, 4.0 * (s.TEMP(upstream) - s.TEMP(receiver)));
  EXPECT_EQ(a.g + b.g, 4.0);
}

TEST_F(Services, HeatFlowsReadTheLetters) {
  test::load_network(four_kinds());
  ModelStore& s = store();
  cc::TABS() = 100.0;
  cc::STEFAN() = 1.0e-8;
  s.TEMP(1) = 0.0;
  s.TEMP(2) = 100.0;
  s.TEMP(3) = 200.0;
  const Sums f = flows(2);
  EXPECT_DOUBLE_EQ(f.h, 2.0 * (100.0 - 200.0));
  EXPECT_DOUBLE_EQ(f.r, 3.0 * 1.0e-8 * (std::pow(100.0, 4) - std::pow(200.0, 4)) +
                            11.0 * 1.0e-8 * (std::pow(300.0, 4) - std::pow(200.0, 4)));
  EXPECT_EQ(f.g, 0.0);
  // A merged ("C") neighbour still counts, one taken out ("X") does not, a
  // switched-off conductor does not.
  s.STATUS(1) = 'C';
  EXPECT_DOUBLE_EQ(flows(2).h, -200.0);
  s.STATUS(1) = 'X';
  EXPECT_EQ(flows(2).h, 0.0);
  s.STATUS(1) = 'D';
  s.GRST(2) = 'I';
  EXPECT_DOUBLE_EQ(flows(2).r, 3.0 * 1.0e-8 * (std::pow(100.0, 4) - std::pow(200.0, 4)));
}

TEST_F(Services, MergedNodesTakeTheirMastersValue) {
  Network n;
  n.nodes = {1, 2, 3, 4};
  n.gl = {{1, 2, 1.0}, {3, 4, 1.0}};
  // Node 4 merged into node 1, nodes 2 and 3 into node ... one group each way.
  n.list35 = {10, 0, 1, 0, 0, -1, 1, 0, 0, 4};
  test::load_network(n);
  ModelStore& s = store();
  ASSERT_EQ(s.STATUS(4), 'C');
  std::vector<double> val{5.0, 6.0, 7.0, 8.0};
  SSNCNT(s.FLAGS(24), s.FLAGS(25), 4, s.CSEQ.all(), val);
  EXPECT_EQ(val, (std::vector<double>{5.0, 6.0, 7.0, 5.0}));

  // Without merged nodes (a table of length 2, no group) nothing changes.
  test::reset_all();
  n.list35.clear();
  test::load_network(n);
  std::vector<double> same{5.0, 6.0, 7.0, 8.0};
  SSNCNT(store().FLAGS(24), store().FLAGS(25), 4, store().CSEQ.all(), same);
  EXPECT_EQ(same, (std::vector<double>{5.0, 6.0, 7.0, 8.0}));
}

TEST_F(Services, StabilitySearchFindsTheSmallestTimeConstant) {
  test::load_network(four_kinds());
  ModelStore& s = store();
  cc::TABS() = 273.0;
  cc::STEFAN() = 2.0;
  s.TEMP(1) = 10.0;
  s.TEMP(2) = 20.0;
  s.TEMP(3) = 30.0;
  auto search = [&](int& node) {
    double csgmin = 0.0;
    S5CSGM(s.CAP, 3, s.STATUS, csgmin, node, s.GFLO, s.GFST, s.GLIN, s.GLST, s.GRAD, s.GRST, 0, s.FLAGS(24),
           1, 1, 1, s.CSEQ, s.CSP, cc::STEFAN(), s.TEMP, cc::TABS());
    return csgmin;
  };
  const double t1 = 283.0, t2 = 293.0, t3 = 303.0;
  const double r12 = 2.0 * 3.0 * (t1 * t1 + t2 * t2) * (t1 + t2);
  const double r23 = 2.0 * 11.0 * (t2 * t2 + t3 * t3) * (t2 + t3);
  // Node 2: GL 2 and both radiative conductors; node 1 and node 3 share the GF.
  s.CAP(1) = 1.0e9;
  s.CAP(2) = 5.0e8;
  s.CAP(3) = 0.0;  // no capacitance: not searched
  int node = 77;
  EXPECT_DOUBLE_EQ(search(node), 5.0e8 / (2.0 + r12 + r23));
  EXPECT_EQ(node, 2);
  s.STATUS(2) = 'B';  // only diffusion nodes
  const double g1 = search(node);
  EXPECT_EQ(node, 1);
  EXPECT_TRUE(std::abs(g1 - 1.0e9 / (2.0 + 5.0 + r12)) < 1e-6 * g1 ||
              std::abs(g1 - 1.0e9 / (14.0 + r12)) < 1e-6 * g1);
  s.CAP(1) = 0.0;
  node = 77;
  EXPECT_EQ(search(node), 1.0e38);
  EXPECT_EQ(node, 77);
}

// Event arrays: array 1 real, 2 kind 5 single time 5, 3 kind 6 repeating from
// 0 every 10, 4 kind 6 single time 33.
class Events : public Services {
 protected:
  Events() {
    ModelStore& s = store();
    s.FLAGS(19) = 4;
    s.ARPT.allocate(4);
    s.AINF.allocate(20);
    s.ARRR.allocate(10);
    auto desc = [&](int i, int at, int kind, int size, int data, int dim) {
      s.ARPT(i) = at;
      s.AINF(at) = kind;
      s.AINF(at + 1) = size;
      s.AINF(at + 2) = data;
      s.AINF(at + 3) = 1;
      s.AINF(at + 4) = dim;
    };
    desc(1, 1, 2, 2, 1, 2);
    desc(2, 6, 5, 1, 3, 1);
    desc(3, 11, 6, 2, 4, 2);
    desc(4, 16, 6, 1, 6, 1);
    s.ARRR(3) = 5.0;
    s.ARRR(4) = 0.0;
    s.ARRR(5) = 10.0;
    s.ARRR(6) = 33.0;
  }
  double lowered(std::string_view kind, double t0, double t1) {
    std::vector<int> list(4);
    int nev = 0, ierr = 0;
    SGTEVT(4, "SLCRNC", nev, list, ierr);
    LEVTIM(list, kind, nev, t0, t1);
    return t1;
  }
};

TEST_F(Events, ListHoldsTheEventArraysInOrder) {
  std::vector<int> list(3, 0);
  int nev = 0, ierr = 0;
  SGTEVT(3, "SLCRNC", nev, list, ierr);
  EXPECT_EQ(nev, 3);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(list, (std::vector<int>{2, 3, 4}));
}

TEST_F(Events, TooManyEventArraysEndTheRun) {
  test::start_listing();
  std::vector<int> list(2, 0);
  int nev = 0, ierr = 0;
  EXPECT_THROW(SGTEVT(2, "SLCRNC", nev, list, ierr), test::RunEnded);
  EXPECT_NE(listing_.text().find("SLCRNC: Insufficient dynamic core"), std::string::npos);
  EXPECT_NE(listing_.text().find("Increase DYSTOR setting on $EXECUTION"), std::string::npos)
      << listing_.text();
}

TEST_F(Events, EventTimesLowerTheEnd) {
  struct Case {
    std::string_view kind;
    double t0, t1, expect;
  } cases[] = {
      {"TIMESTEP", 0.0, 8.0, 5.0},     // kind 5 ends a step
      {"OUTPUT", 0.0, 8.0, 8.0},       // ... but is no output time
      {"OUTPUT", 0.0, 15.0, 10.0},     // the repeating kind 6
      {"OUTPUT", 10.0, 25.0, 20.0},    // 10 is not after T0
      {"TIMESTEP", 10.0, 20.0, 20.0},  // a time equal to T1 changes nothing
      {"OUTPUT", 30.0, 40.0, 33.0},    // the single kind-6 time
      {"TIMESTEP", 5.0, 5.5, 5.5},     // nothing inside
  };
  for (const Case& c : cases) EXPECT_EQ(lowered(c.kind, c.t0, c.t1), c.expect) << c.kind << " " << c.t0;
}

TEST_F(Events, NoEventArraysLeaveTheTime) {
  store().FLAGS(19) = 0;
  EXPECT_EQ(lowered("TIMESTEP", 0.0, 8.0), 8.0);
}

TEST_F(Events, LoopsThatCannotEndStopAtOnce) {
  ModelStore& s = store();
  test::start_listing();
  s.ARRR(4) = 0.0;
  s.ARRR(5) = 0.0;  // interval 0, start not after T0
  expect_error([&] { (void)lowered("OUTPUT", 0.0, 8.0); }, "LEVTIM");
  s.ARRR(5) = 0.0;
  s.ARRR(4) = 3.0;  // interval 0, start after T0: the start is the time
  EXPECT_EQ(lowered("OUTPUT", 0.0, 8.0), 3.0);
  s.ARRR(4) = 0.0;
  s.ARRR(5) = -1.0;  // interval below 0
  expect_error([&] { (void)lowered("OUTPUT", 0.0, 8.0); }, "LEVTIM");
  s.ARRR(4) = 1.0e20;
  s.ARRR(5) = 1.0;  // too small to move the time
  expect_error([&] { (void)lowered("OUTPUT", 2.0e20, 3.0e20); }, "LEVTIM");
}

// The step end and the output schedule over the event arrays above (a step
// event at 5, output events every 10 from 0 and at 33).
class TimeRules : public Events {
 protected:
  std::vector<int> events() {
    std::vector<int> list(4);
    int nev = 0, ierr = 0;
    SGTEVT(4, "SLCRNC", nev, list, ierr);
    list.resize(static_cast<std::size_t>(nev));
    return list;
  }
};

TEST_F(TimeRules, StepEndTakesTwoEqualStepsForAShortRemainder) {
  const double undefined = std::nan("");
  struct Case {
    const char* what;
    double from, dt, limit, expect;
  } cases[] = {
      {"a full step, the next one's room left", 0.0, 1.0, 100.0, 1.0},
      {"lowered to the step event at 5, then halved", 0.0, 4.0, 100.0, 2.5},
      {"the limit within two steps: halved", 0.0, 3.0, 4.0, 2.0},
      {"the limit within one step: reached", 6.0, 3.0, 9.0, 9.0},
      {"an undefined limit is ignored", 6.0, 2.0, undefined, 8.0},
      {"an output event ends a step too", 8.0, 3.0, 100.0, 10.0},
  };
  const std::vector<int> list = events();
  for (const Case& c : cases) EXPECT_EQ(solver::step_end(list, c.from, c.dt, c.limit), c.expect) << c.what;
}

TEST_F(TimeRules, OutputTimesMoveOnByTheIntervalAndStopAtEvents) {
  const std::vector<int> list = events();
  cc::OUTINT() = 7.0;
  cc::TIMEND() = 30.0;
  solver::OutputSchedule out;
  out.start(list, 0.0);
  EXPECT_EQ(out.regular, 7.0);
  EXPECT_EQ(out.next, 7.0);
  out.advance(list, 7.0);  // the regular time reached: on to 14, the event at 10 first
  EXPECT_EQ(out.regular, 14.0);
  EXPECT_EQ(out.next, 10.0);
  out.advance(list, 10.0);  // an event output: the regular time stays
  EXPECT_EQ(out.regular, 14.0);
  EXPECT_EQ(out.next, 14.0);
  out.advance(list, 14.0);
  EXPECT_EQ(out.regular, 21.0);
  EXPECT_EQ(out.next, 20.0);
  out.advance(list, 21.0);
  out.advance(list, 28.0);  // the regular time 35 is capped at TIMEND
  EXPECT_EQ(out.regular, 35.0);
  EXPECT_EQ(out.next, 30.0);
  SETUND(cc::TIMEND());  // an undefined end time sets no cap
  out.start(list, 42.0);
  EXPECT_EQ(out.next, 49.0);
}

class Runaway : public test::RuntimeTest {};

TEST_F(Runaway, BlockNamesTheNodeAndItsPath) {
  test::build_tree({{"MAIN", 0, 3, 0, {}, 101, 1}, {"ARM LEFT", 1, 2, 0, {}, 7, 1}});
  test::start_listing();
  PRTWAR(2);
  PRTWAR(5);
  const std::vector<std::string> expect{" TEMPERATURE GREATER THAN 1.0E10 DETECTED",
                                        "",
                                        " AT NODE NUMBER        102 IN SUBMODEL",
                                        "",
                                        " MAIN",
                                        "",
                                        "",
                                        " TEMPERATURE GREATER THAN 1.0E10 DETECTED",
                                        "",
                                        " AT NODE NUMBER          8 IN SUBMODEL",
                                        "",
                                        " MAIN:ARM",
                                        "",
                                        ""};
  EXPECT_EQ(listing_.lines(), expect);
  EXPECT_EQ(store().PRTINF(2), 14);
}

TEST_F(Runaway, LongPathsContinueOnFurtherLinesAndPagesBreakFirst) {
  std::vector<test::SubmodelSpec> subs;
  subs.reserve(7);
  for (int k = 0; k < 7; ++k)
    subs.push_back({std::string(1, static_cast<char>('A' + k)) + std::string(23, 'N'), k, 1, 0, {}, 1, 1});
  test::build_tree(subs);
  test::start_listing(80, 60);
  store().PRTINF(2) = 53;  // 7 lines left; 6 names need (6 + 4) / 5 + 4 = 6... 7 names need 6
  PRTWAR(7);
  std::vector<std::string> lines = listing_.lines();
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(lines[0], " TEMPERATURE GREATER THAN 1.0E10 DETECTED");
  store().PRTINF(2) = 55;  // 5 lines left: a new page first
  PRTWAR(7);
  lines = listing_.lines();
  const std::size_t second = 8;
  ASSERT_GT(lines.size(), second);
  EXPECT_EQ(lines[second], "1");
  // Five names of 24 characters and their separators fit in 124 columns;
  // the sixth starts a new line.
  const std::string joined5 =
      "ANNNNNNNNNNNNNNNNNNNNNNN:BNNNNNNNNNNNNNNNNNNNNNNN:CNNNNNNNNNNNNNNNNNNNNNNN:DNNNNNNNNNNNNNNNNNNNNNNN:ENNNNNNNNNNNNNNNNNNNNNNN";
  EXPECT_EQ(lines[4], " " + joined5);
  EXPECT_EQ(lines[5], " FNNNNNNNNNNNNNNNNNNNNNNN:GNNNNNNNNNNNNNNNNNNNNNNN");
  EXPECT_EQ(lines[6], "");
  EXPECT_EQ(lines[7], "");
}

}  // namespace
}  // namespace tnet
