// The conventions every fluid solver shares: SOLTYP, SMODND, the work-space
// text and borrowing, undefined step bounds, loop limits of 0; and the
// harness they are tested with (a loaded fluid model, the recording blocks).
#include "fluids/solvers/common/conventions.hpp"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "diagnostics/messages.hpp"
#include "diagnostics/undefined.hpp"
#include "model/walkers.hpp"
#include "model_program.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "support/fluid_harness.hpp"

namespace tnet {
namespace {

class Conventions : public test::FluidLoopTest {
 protected:
  // Main model: water nodes 1 ("J") - 2 - 3 joined by links 1->2, 2->3, a
  // thermal node 10 joined to fluid node 2 by GL 5; submodel SUB with
  // fluid node 7.
  void load_loop() {
    mdb::Model m("LOOP");
    mdb::Submodel& top = m.main();
    // The trailing 'J' becomes the node's FLSTT status, which is checked in the harness test.
    top.fnode(1, test::pipe_node("WATER", 0.0, 20.0, 0.01, 1.0, 'J'));
    top.fnode(2, test::pipe_node("WATER", 0.0, 20.0, 0.01, 1.0));
    top.fnode(3, test::pipe_node("WATER", 0.0, 20.0, 0.01, 1.0));
    top.link(1, 2, 0.5);
    top.link(2, 3, 0.5);
    // Node 10 is a plain thermal node (T 50, C 1). It becomes reachable from fluid node 2 only
    // through GL 5.
    top.node(10, {.T = 50.0, .C = 1.0});
    top.gl(10, 2, 5.0);
    // Fluid node 7 of SUB is stored fourth, after the main model's three fluid nodes.
    top.add_submodel("SUB").fnode(7, test::fluid_node("AIRW", 0.0, 20.0));
    // Every node and conductor must be added before this call; each test calls load_loop before it
    // reads the store.
    load_fluid(m);
  }
};

TEST_F(Conventions, SoltypIsCutOrPaddedToSevenCharacters) {
  load_loop();
  const struct {
    std::string in, out;
  } cases[] = {{" ", "       "},
               {"", "       "},
               {"FLUID", "FLUID  "},
               {"THERMALXY", "THERMAL"},
               {"HUMID", "HUMID  "}};
  for (const auto& c : cases) {
    // STSOLT pads with blanks or cuts to seven characters: "THERMALXY" becomes "THERMAL", and an
    // empty or one-blank input becomes seven blanks.
    STSOLT(c.in);
    EXPECT_EQ(std::string(cc::SOLTYP().view()), c.out) << "'" << c.in << "'";
  }
}

TEST_F(Conventions, SmodndNamesTheOwningSubmodel) {
  load_loop();
  EXPECT_EQ(SMODND(fluid(1)), 1);
  EXPECT_EQ(SMODND(4), 2);  // fluid node 7 of SUB follows the main model's three
  // Fluid node numbers follow the thermal nodes, so the second fluid node is the thermal count +
  // 2.
  EXPECT_EQ(fluid::node_number(2), store().FLAGS(flag::kThermalNodes) + 2);
  EXPECT_EQ(fluid::fluid_index(4), 4);  // "AIRW"
  EXPECT_EQ(fluid::fluid_index(1), 2);  // "WATER"
}

TEST_F(Conventions, LinkDirections) {
  load_loop();
  ModelStore& s = store();
  const int k = link(1, 2);
  // With zero flow the link's first node counts as upstream, yet the flow enters neither end.
  s.FMFLO(k) = 0.0;
  EXPECT_EQ(fluid::upstream_node(k), fluid(1));
  EXPECT_FALSE(fluid::flows_into(k, fluid(2)));
  EXPECT_FALSE(fluid::flows_into(k, fluid(1)));
  // A negative flow reverses the direction: node 2 becomes upstream and the flow enters node 1.
  s.FMFLO(k) = -1.0;
  EXPECT_EQ(fluid::upstream_node(k), fluid(2));
  EXPECT_TRUE(fluid::flows_into(k, fluid(1)));
  EXPECT_FALSE(fluid::flows_into(k, fluid(2)));
  s.FMFLO(k) = 1.0;
  EXPECT_TRUE(fluid::flows_into(k, fluid(2)));
}

TEST_F(Conventions, UndefinedStepBoundSetsNoBound) {
  const double undef = undefined_double();
  // An undefined bound leaves the step unchanged. A defined bound acts as a floor in at_least (0.5
  // becomes 1.0) and as a ceiling in at_most (2.0 becomes 1.0).
  EXPECT_EQ(fluid::at_least(0.5, undef), 0.5);
  EXPECT_EQ(fluid::at_most(0.5, undef), 0.5);
  EXPECT_EQ(fluid::at_least(0.5, 1.0), 1.0);
  EXPECT_EQ(fluid::at_least(2.0, 1.0), 2.0);
  EXPECT_EQ(fluid::at_most(2.0, 1.0), 1.0);
  EXPECT_EQ(fluid::at_most(0.5, 1.0), 0.5);
  // Both bounds undefined: the step itself, whatever its size.
  EXPECT_EQ(fluid::at_most(fluid::at_least(1.0e30, undef), undef), 1.0e30);
}

TEST_F(Conventions, LoopLimitsOfZeroBecomeNloop) {
  load_loop();
  cc::NLOOP() = 25;
  cc::NLOOPH() = 0;
  cc::NLOOPT() = SKUNDF();
  // Only a limit of 0 is replaced by NLOOP (25); SKUNDF and nonzero limits are left as they are.
  fluid::default_loop_limits();
  EXPECT_EQ(cc::NLOOPH(), 25);
  EXPECT_EQ(cc::NLOOPT(), SKUNDF());  // undefined stays undefined
  cc::NLOOPH() = 3;
  cc::NLOOPT() = 0;
  fluid::default_loop_limits();
  EXPECT_EQ(cc::NLOOPH(), 3);
  EXPECT_EQ(cc::NLOOPT(), 25);
}

TEST_F(Conventions, SolverIdentityKeepsACycleKind) {
  load_loop();
  // With the single-phase kind, SOLVER becomes TRFL1P and MODULE takes the routine name;
  // end_solver blanks SOLVER again.
  fluid::start_solver("FLTNTS", fluid::kSinglePhaseKind);
  EXPECT_EQ(cc::MODULE().trim(), "FLTNTS");
  EXPECT_EQ(cc::SOLVER().trim(), "TRFL1P");
  fluid::end_solver();
  EXPECT_TRUE(cc::SOLVER().blank());
  cc::SOLVER() = "CYFL2P";
  // A SOLVER already set (CYFL2P) is kept by start_solver and is not blanked by end_solver, while
  // MODULE still follows the routine.
  fluid::start_solver("FGENFI", fluid::kTwoPhaseKind);
  EXPECT_EQ(cc::SOLVER().trim(), "CYFL2P");
  fluid::end_solver();
  EXPECT_EQ(cc::SOLVER().trim(), "CYFL2P");
  EXPECT_EQ(cc::MODULE().trim(), "FGENFI");
}

TEST_F(Conventions, WorkSpaceTextCarriesTheShortfallAtCharacters42To50) {
  // The routine name and text fill the first 41 characters, the shortfall is right-aligned in the
  // next nine, and the whole text is 150 characters long.
  const std::string t = insufficient_work_space("FLTMTS", 1);
  EXPECT_EQ(t.substr(0, 41), "FLTMTS: Insufficient work space@An extra ");
  EXPECT_EQ(t.substr(41, 9), "        1");
  EXPECT_EQ(
      t.substr(50),
      " words needed, increase DYSTOR on $EXECUTION record, see User Manual description of $EXECUTION block");
  EXPECT_EQ(t.size(), 150u);
  // The third argument selects the second wording, which uses a colon and a full stop.
  const std::string g = insufficient_work_space("FGENFI", 123456789, true);
  EXPECT_EQ(g.substr(41, 9), "123456789");
  EXPECT_EQ(
      g.substr(50),
      " words needed: increase DYSTOR on $EXECUTION record. See User Manual description of $EXECUTION block");
  // A one-letter name moves the field five places left, to index 36, and a 10-digit shortfall
  // overflows the nine places, giving asterisks.
  EXPECT_EQ(insufficient_work_space("X", 1234567890).substr(36, 9), "*********");
}

TEST_F(Conventions, BorrowedWorkSpaceIsGivenBackOnEveryReturn) {
  mdb::Model m("LOOP");
  m.main().fnode(1, test::fluid_node("WATER", 0.0, 20.0));
  m.main().event_array("EV", 5, {10.0});
  m.main().event_array("OUT", 6, {0.0, 100.0});
  load_fluid(m);
  ModelStore& s = store();
  expect_tops_kept([&] {
    fluid::FluidWork work("FLTNTS");
    const int top = work.int_top();
    // Each of the two event arrays, EV and OUT, takes one integer word, so int_top rises by 2.
    work.take_event_list();
    EXPECT_EQ(work.event_count(), 2);
    EXPECT_EQ(work.int_top(), top + 2);
    // Asking for exactly DYSTOR words passes the check.
    EXPECT_TRUE(work.check(s.FLAGS(flag::kDystor), 7));
    const int first = work.take_real(10);
    EXPECT_EQ(first, work.entry_real_top());
    EXPECT_EQ(work.real_top(), first + 10);
  });
  // One word short: FATAL ERROR with the shortfall 1, both tops back.
  s.FLAGS(flag::kWorkTop) = 17;
  s.FLAGS(flag::kWorkiTop) = 5;
  const test::Message fatal = fatal_keeping_tops([&] {
    fluid::FluidWork work("FLTNTS");
    work.take_event_list();
    (void)work.take_real(3);
    (void)work.check(s.FLAGS(flag::kDystor) + 1LL, 8);
  });
  EXPECT_EQ(fatal.trimmed(), insufficient_work_space("FLTNTS", 1));
  EXPECT_EQ(fatal.number, 8);
  EXPECT_EQ(fatal.routine, "FLTNTS");
}

TEST_F(Conventions, FatalPathEndsTheProcess) {
  load_loop();
  // Outside fatal_keeping_tops, the same failed check must end the process.
  expect_fatal_exit([] { (void)fluid::FluidWork("FLTMTS").check(store().FLAGS(flag::kDystor) + 5LL, 9); });
}

// The harness itself: the loaded sequences are the loader's, and the
// recording blocks see SOLTYP, TIMEM and TIMEN and run their hooks.
TEST_F(Conventions, HarnessLoadsFluidSequencesAndRecordsBlocks) {
  load_loop();
  ModelStore& s = store();
  // Four fluid nodes (1, 2, 3 and SUB's 7) and two links.
  EXPECT_EQ(s.FLAGS(flag::kFluidNodes), 4);
  EXPECT_EQ(s.FLAGS(flag::kLinks), 2);
  EXPECT_EQ(s.FLSTT(fluid(1)), 'J');
  // This equals π · 0.01² · 1.0 / 4, from the diameter and length given to pipe_node.
  EXPECT_NEAR(s.FVOL(fluid(2)), 3.1415927e-4 / 4.0, 1e-15);
  // Fluid node 2: links to 1 and 3, then GL 5 to thermal node 10.
  int isect = 0, iptr = 0, icond = 0, inode = 0;
  std::vector<std::array<int, 3>> walk;
  // SFUNPK carries its position between calls in isect, iptr, icond and inode, and iptr returns to
  // 0 when the walk is finished.
  do {
    SFUNPK(0, static_cast<int>(s.FCSEQ.size()), 4, s.FLAGS(flag::kThermalNodes), fluid(2), s.STATUS, s.FCSEQ,
           s.FCSP, isect, iptr, icond, inode);
    if (iptr != 0) walk.push_back({isect, icond, inode});
  } while (iptr != 0);
  ASSERT_EQ(walk.size(), 3u);
  EXPECT_EQ(walk[0][0], 1);
  EXPECT_EQ(walk[1][0], 1);
  // Section 1 holds the two fluid links, and section 2 holds GL 5 to thermal node 10.
  EXPECT_EQ(walk[2], (std::array<int, 3>{2, 1, thermal(10)}));
  EXPECT_EQ(s.GLIN(1), 5.0);

  // The hook runs inside V10001; its write is checked after OUTPUT.
  blocks_.on_variables1 = [] { store().FPSRC(1) = 100.0; };
  cc::TIMEM() = 1.0;
  cc::TIMEN() = 2.0;
  STSOLT("FLUID");
  V10001();
  // Each block records the TIMEN current at its own call, so V10001 sees 2.0 while V20001 and
  // OUTPUT see 3.0.
  cc::TIMEN() = 3.0;
  V20001();
  OUTPUT();
  EXPECT_EQ(s.FPSRC(1), 100.0);
  const std::vector<std::tuple<char, std::string, double, double>> want = {
      {'1', "FLUID", 1.0, 2.0}, {'2', "FLUID", 1.0, 3.0}, {'O', "FLUID", 1.0, 3.0}};
  using test::BlockCall;
  EXPECT_EQ(blocks_.seen(&BlockCall::block, &BlockCall::soltyp, &BlockCall::timem, &BlockCall::timen), want);
  // Three blocks ran, but FLUID appears only once.
  EXPECT_EQ(blocks_.soltyps(), std::vector<std::string>{"FLUID"});
}

}  // namespace
}  // namespace tnet
