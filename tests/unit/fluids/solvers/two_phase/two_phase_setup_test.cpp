// The entry of the two-phase solver: the ordering into sub-networks and its
// skyline profile, the settings checks and what a skipped solution leaves,
// the initial link enthalpies, the stability number, and a model without
// fluid nodes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fluids/properties/properties.hpp"
#include "fluids/solvers/two_phase/two_phase_impl.hpp"
#include "support/stub_model.hpp"
#include "two_phase_fixture.hpp"

namespace tnet {
namespace {

using test::TwoPhaseTest;

// Collects what FPNTER returns for one model. The seven arrays get one entry per fluid node. nsub
// and size start at -1 so a test can tell that FPNTER wrote them.
struct Ordering {
  std::vector<int> diag, first_col, last_col, inverse, order, sub_ends, first_row;
  int nsub = -1, size = -1;
};

// FPNTER over the loaded model, each output array pre-filled with -7.
Ordering order_loaded_model() {
  const ModelStore& s = store();
  const int nfn = s.FLAGS(flag::kFluidNodes);
  Ordering o;
  // Each entry starts at -7, so any entry FPNTER leaves alone shows up as -7 in a comparison.
  for (std::vector<int>* v :
       {&o.diag, &o.first_col, &o.last_col, &o.inverse, &o.order, &o.sub_ends, &o.first_row})
    v->assign(static_cast<std::size_t>(nfn), -7);
  // The span views the vector's own storage, so it must be made after the assign above has sized
  // the vector to nfn.
  auto span = [&](std::vector<int>& v) { return Span1<int>(v.data(), nfn); };
  // The skyline results land in the spans, and the sub-network count and profile size land in
  // o.nsub and o.size.
  FPNTER(s.FLAGS(flag::kFcseqLength), s.FCSEQ, s.FCSP, nfn, s.FLAGS(flag::kThermalNodes), s.STATUS,
         span(o.diag), span(o.first_col), span(o.last_col), span(o.inverse), span(o.order), o.nsub,
         span(o.sub_ends), span(o.first_row), o.size);
  return o;
}

// Each row is stored from first_col to last_col in one run, and diag is the position of its
// diagonal within that run. Row 1 takes positions 1-2 with its diagonal at 1. Row 2 takes 3-5 with
// its diagonal at 4, and row 3 takes 6-8 with its diagonal at 8, which gives a size of 8.
TEST_F(TwoPhaseTest, OrderingOfAChain) {
  mdb::Model m("CHAIN");
  for (int n = 1; n <= 3; ++n) m.main().fnode(n, test::pipe_node("WATER", 0.0, 20.0, 0.01, 1.0));
  m.main().link(1, 2);
  m.main().link(2, 3);
  load_two_phase(m);
  const Ordering o = order_loaded_model();
  EXPECT_EQ(o.order, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(o.nsub, 1);
  EXPECT_EQ(o.sub_ends[0], 3);
  // Row 1 holds columns 1-2; rows 2 and 3 (the sub-network's last) 1-3.
  EXPECT_EQ(o.first_col, (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(o.last_col, (std::vector<int>{2, 3, 3}));
  EXPECT_EQ(o.diag, (std::vector<int>{1, 4, 8}));
  EXPECT_EQ(o.first_row, (std::vector<int>{1, 1, 2}));
  EXPECT_EQ(o.size, 8);
}

TEST_F(TwoPhaseTest, OrderingOfTwoSeparateLoops) {
  // Loop 1-3-5 and loop 2-4-6: the second starts at node 2, the lowest the
  // first did not reach.
  mdb::Model m("LOOPS");
  for (int n = 1; n <= 6; ++n) m.main().fnode(n, test::pipe_node("WATER", 0.0, 20.0, 0.01, 1.0));
  m.main().link(1, 3);
  m.main().link(2, 4);
  m.main().link(3, 5);
  m.main().link(4, 6);
  m.main().link(5, 1);
  m.main().link(6, 2);
  load_two_phase(m);
  const Ordering o = order_loaded_model();
  EXPECT_EQ(o.nsub, 2);
  // The fourth ordered entry is fluid node 2, so the second sub-network begins there.
  EXPECT_EQ(store().FNUMB(o.order[3]), 2);
  // fluid(2) - 1 turns the 1-based index from fluid() into a vector position. That node sits in
  // row 4.
  EXPECT_EQ(o.inverse[static_cast<std::size_t>(fluid(2) - 1)], 4);
  EXPECT_EQ(std::vector<int>(o.sub_ends.begin(), o.sub_ends.begin() + 2), (std::vector<int>{3, 6}));
  EXPECT_EQ(o.first_col[2], 1);  // row 3 from column 1
  EXPECT_EQ(o.first_col[5], 4);  // row 6 from column 4
  EXPECT_EQ(o.last_col, (std::vector<int>{3, 3, 3, 6, 6, 6}));
  // Each sub-network fills a 3-by-3 block. Rows 1-3 take positions 1-3, 4-6 and 7-9, with
  // diagonals at 1, 5 and 9. Rows 4-6 start at column 4 and take 10-12, 13-15 and 16-18, with
  // diagonals at 10, 14 and 18.
  EXPECT_EQ(o.diag, (std::vector<int>{1, 5, 9, 10, 14, 18}));
  EXPECT_EQ(o.size, 18);
  // order and inverse undo each other: every row maps to a node and back to the same row.
  for (int r = 1; r <= 6; ++r) EXPECT_EQ(o.inverse[static_cast<std::size_t>(o.order[r - 1] - 1)], r);
}

TEST_F(TwoPhaseTest, OrderingWithoutFluidNodesWritesNothing) {
  std::vector<int> sentinel(4, -7);
  // The span has length zero over a four-entry buffer. Any write through it would change the
  // sentinel, which is checked below.
  Span1<int> none(sentinel.data(), 0);
  Block<int> fcseq, fcsp;
  fcseq.allocate(1);
  fcsp.allocate(1);
  Block<char> status;
  status.allocate(1, 'D');
  int nsub = -1, size = -1;
  // There are no fluid nodes here, so FPNTER is expected only to zero nsub and size.
  FPNTER(1, fcseq, fcsp, 0, 1, status, none, none, none, none, none, nsub, none, none, size);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(nsub, 0);
  EXPECT_EQ(sentinel, std::vector<int>(4, -7));
}

TEST_F(TwoPhaseTest, EndTimeNotAfterStartSkipsTheSolution) {
  mdb::Model m("SKIP");
  m.main().fnode(1, test::pipe_node("WATER", 0.0, 20.0, 0.02, 1.0, 'R'));
  load_two_phase(m);
  cc::TIMEO() = 5.0;
  cc::TIMEND() = 5.0;
  // TIMEN is set to -1 so that the check further down can show it was never touched.
  cc::TIMEN() = -1.0;
  // Zero loop limits make it visible that FGENFI still replaces them with 100 before it skips the
  // solution.
  cc::NLOOPH() = 0;
  cc::NLOOPT() = 0;
  test::MessageRecorder rec;
  expect_tops_kept([] { FGENFI(); });
  ASSERT_EQ(rec.messages().size(), 1u);
  EXPECT_EQ(rec.messages()[0].severity, 3);
  EXPECT_EQ(rec.messages()[0].number, 5);
  EXPECT_EQ(
      rec.messages()[0].trimmed(),
      "FGENFI: TIMEND is not greater than TIMEO@See Engineering Manual for control constant definitions");
  // The stored text is 250 characters long whatever its wording, which is why the comparison above
  // uses trimmed().
  EXPECT_EQ(rec.messages()[0].text.size(), 250u);
  // No block callback was recorded, so the skip comes before any set-up call.
  EXPECT_TRUE(blocks_.calls().empty());
  EXPECT_EQ(cc::TIMEN(), -1.0);  // the times are left as they were
  EXPECT_EQ(cc::TIMEO(), 5.0);
  EXPECT_EQ(cc::NLOOPH(), 100);  // the loop limits were still defaulted
  EXPECT_EQ(cc::NLOOPT(), 100);
  EXPECT_EQ(cc::SOLVER().trim(), "");
  EXPECT_EQ(cc::MODULE().trim(), "FGENFI");
}

TEST_F(TwoPhaseTest, UndefinedOutputIntervalDefaultsWithAWarning) {
  // FGENFI joins the warning's two sentences with "; see", where the other
  // solvers write ", see".
  mdb::Model m("OUTINT");
  m.main().fnode(1, test::pipe_node("WATER", 0.0, 20.0, 0.02, 1.0, 'R'));
  load_two_phase(m);
  cc::TIMEO() = 2.0;
  cc::TIMEND() = 7.0;
  SETUND(cc::OUTINT());
  test::MessageRecorder rec;
  expect_tops_kept([] { FGENFI(); });
  ASSERT_FALSE(rec.messages().empty());
  const test::Message& w = rec.messages()[0];
  EXPECT_EQ(w.severity, 2);
  EXPECT_EQ(w.number, 6);
  EXPECT_EQ(w.routine, "FGENFI");
  EXPECT_EQ(
      w.trimmed(),
      "FGENFI: Control constant OUTINT not specified@Default is TIMEND - TIMEO; see User Manual description of FGENFI for a list of control constants");
  EXPECT_EQ(w.text.size(), 250u);
  // OUTINT defaults to TIMEND - TIMEO, which is 7 - 2 = 5.
  EXPECT_EQ(cc::OUTINT(), 5.0);
  // TIMEO ends at TIMEND, showing that the run went on after the warning.
  EXPECT_EQ(cc::TIMEO(), 7.0);
}

TEST_F(TwoPhaseTest, RequiredConstants) {
  struct Case {
    const char* constant;
    bool thermal;  // the model has a thermal node
    int number;    // 0: accepted
  };
  // RELXCA is required only when the model has a thermal node. Without one, the undefined value is
  // accepted, which is the third case.
  for (const Case& c : {Case{"NLOOP", false, 1}, Case{"RELXCA", true, 2}, Case{"RELXCA", false, 0},
                        Case{"FRLXCA", false, 3}, Case{"RELXMA", false, 4}}) {
    SCOPED_TRACE(c.constant + std::string(c.thermal ? " with" : " without") + " thermal nodes");
    mdb::Model m("REQ");
    if (c.thermal) m.main().node(1, {.T = 20.0, .C = 0.0, .type = 'B'});
    m.main().fnode(1, test::pipe_node("WATER", 0.0, 20.0, 0.02, 1.0, 'R'));
    load_two_phase(m);
    const std::string name = c.constant;
    // NLOOP is given the value SKUNDF(), while the other constants are made undefined through
    // SETUND.
    if (name == "NLOOP") cc::NLOOP() = SKUNDF();
    if (name == "RELXCA") SETUND(cc::RELXCA());
    if (name == "FRLXCA") SETUND(cc::FRLXCA());
    if (name == "RELXMA") SETUND(cc::RELXMA());
    if (c.number == 0) {
      expect_tops_kept([] { FGENFI(); });
      // An accepted run carries TIMEO to 10.
      EXPECT_EQ(cc::TIMEO(), 10.0);
    } else {
      const test::Message msg = fatal_keeping_tops([] { FGENFI(); });
      EXPECT_EQ(msg.number, c.number);
      const std::string expected =
          "FGENFI: Control constant " + name +
          " not specified@See User Manual description of FGENFI for a list of required control constants";
      EXPECT_EQ(msg.trimmed(), expected);
      EXPECT_EQ(msg.text.size(), 250u);
    }
  }
}

TEST_F(TwoPhaseTest, WorkSpaceShortages) {
  // Three nodes in a chain: integer need 7 NFN + NFC = 23 words, real need
  // 17 NFN + 6 NFC + 5 NND + NSUB + SIZE = 51 + 12 + 0 + 1 + 8 = 72 words.
  struct Case {
    int int_room, real_room, number, shortfall;
  };
  // The first case gives 22 integer words against the 23 needed, so error 7 reports a shortfall of
  // 1. The second gives 70 real words against 72, so error 8 reports a shortfall of 2.
  for (const Case& c : {Case{22, 1000, 7, 1}, Case{1000, 70, 8, 2}}) {
    mdb::Model m("SHORT");
    for (int n = 1; n <= 3; ++n) m.main().fnode(n, test::pipe_node("WATER", 0.0, 20.0, 0.01, 1.0, 'R'));
    m.main().link(1, 2);
    m.main().link(2, 3);
    load_two_phase(m);
    ModelStore& s = store();
    // The room is the gap between the dynamic-storage flag and the work-space top, so lowering the
    // top by c.int_room leaves exactly that much.
    s.FLAGS(flag::kWorkiTop) = s.FLAGS(flag::kDystor) - c.int_room;
    s.FLAGS(flag::kWorkTop) = s.FLAGS(flag::kDystor) - c.real_room;
    const test::Message msg = fatal_keeping_tops([] { FGENFI(); });
    EXPECT_EQ(msg.number, c.number);
    // The shortfall is right-aligned in the nine characters that start at position 41.
    EXPECT_EQ(msg.text.substr(41, 9), "        " + std::to_string(c.shortfall));
  }
}

TEST_F(TwoPhaseTest, InitialLinkEnthalpiesComeFromTheUpstreamEnd) {
  // Link 1 draws vapour (quality 0.25) at its first end but flows backwards,
  // so it carries node 2's state; link 2 draws at its first end, which is
  // upstream; link 3 draws nothing.
  mdb::Model m("DRAW");
  m.main().fnode(1, test::fluid_node("WATER", 0.0, 0.0, 0.5, 'F'));
  m.main().fnode(2, test::pipe_node("WATER", 0.0, 30.0, 0.02, 1.0));
  // The negative flow rate makes node 2 the upstream end of link 1.
  m.main().link(1, 2, -0.1);
  m.main().link(1, 2, 0.2);
  m.main().link(2, 1, 0.3);
  load_two_phase(m);
  ModelStore& s = store();
  s.FQUAL(1) = 0.5;
  s.FENTH(1) = 1.0e6;
  s.FENTH(2) = 1.25e5;
  s.FQUAL(2) = 0.0;
  for (int k = 1; k <= 2; ++k) {
    // For links 1 and 2, draw is switched on at the first end with quality 0.25.
    s.CPHSON(1, k) = 1;
    s.CPHSX(1, k) = 0.25;
  }
  MHXINI(s.FENTH, s.FLAGS(flag::kFcseqLength), s.FNPAIR, s.FPRESS, s.FCSEQ, s.FCSP, s.FTYPE, 0, s.FMFLO,
         s.CMTYPE, 3, 2, 0, s.STATUS, s.CPHSON, s.CPHSX, s.FQUAL, s.CMFLH, s.CMFLX);
  // Link 1 ignores its draw and takes node 2's enthalpy and quality 0, because it flows backwards.
  EXPECT_EQ(s.CMFLH(1), 1.25e5);
  EXPECT_EQ(s.CMFLX(1), 0.0);
  const int water = FTYPEI("WATER");
  const double ts = XTEMPS(s.FPRESS(1), water, 0);
  const double hl = XENTHS(s.FPRESS(1), ts, 0.0, water, 0), hv = XENTHS(s.FPRESS(1), ts, 1.0, water, 0);
  EXPECT_EQ(s.CMFLX(2), 0.25);
  // At node 1's pressure, quality 0.25 mixes the saturated liquid and vapour enthalpies in the
  // ratio 3 : 1.
  EXPECT_DOUBLE_EQ(s.CMFLH(2), 0.75 * hl + 0.25 * hv);
  // Link 3 flows from node 2 to node 1, so it carries node 2's enthalpy.
  EXPECT_EQ(s.CMFLH(3), 1.25e5);
}

TEST_F(TwoPhaseTest, StabilityNumberOverDiffusionNodes) {
  // Node 1: C 10 over G 2 + 3 = 5 -> 2; node 2: C 0 (arithmetic); node 3:
  // no active conductor; node 4: C 3 over G 3 -> 1, the smallest; node 5 a
  // boundary node.
  mdb::Model m("CSG");
  m.main().node(1, {.T = 20.0, .C = 10.0});
  m.main().node(2, {.T = 20.0, .C = 0.0});
  m.main().node(3, {.T = 20.0, .C = 1.0});
  m.main().node(4, {.T = 20.0, .C = 3.0});
  m.main().node(5, {.T = 20.0, .C = 0.1, .type = 'B'});
  m.main().gl(1, 2, 2.0);
  m.main().gl(1, 4, 3.0);
  m.main().gl(3, 5, 1.0).status = 'I';
  m.main().fnode(1, test::pipe_node("WATER", 0.0, 20.0, 0.02, 1.0, 'R'));
  load_two_phase(m);
  double csgmin = 0.0;
  int ncsgmn = -3;
  // All five thermal nodes are scanned, and the smallest C over G and the node that gives it are
  // written back.
  SCKCSG(store().CAP, 5, store().STATUS, csgmin, ncsgmn, cc::STEFAN(), cc::TABS());
  // Node 4 gives 3 / 3 = 1, which beats node 1's 10 / 5 = 2. Node 3 is left out because its only
  // conductor is inactive, and the boundary node 5 is left out as well.
  EXPECT_DOUBLE_EQ(csgmin, 1.0);
  EXPECT_EQ(ncsgmn, thermal(4));
}

TEST_F(TwoPhaseTest, ModelWithoutFluidNodes) {
  mdb::Model m("DRY");
  m.main().node(1, {.T = 20.0, .C = 10.0, .QI = 5.0});
  load_two_phase(m);
  test::MessageRecorder rec;
  expect_tops_kept([] { FGENFI(); });
  ASSERT_EQ(rec.messages().size(), 1u);
  EXPECT_EQ(rec.messages()[0].severity, 2);
  EXPECT_EQ(rec.messages()[0].number, 9);
  EXPECT_EQ(rec.messages()[0].routine, "FGENFI");
  EXPECT_EQ(rec.messages()[0].text.substr(0, 82),
            "FGENFI: No fluid nodes in the model@Nothing is solved; the times are set to TIMEND");
  // The set-up calls only; no step, no VARIABLES2, no OUTPUTS.
  EXPECT_EQ(blocks_.soltyps(), (std::vector<std::string>{"", "THERMAL"}));
  EXPECT_TRUE(blocks_.of('2').empty());
  EXPECT_TRUE(blocks_.of('O').empty());
  // The node's load of 5 does not move its temperature, because no step is taken.
  EXPECT_EQ(store().TEMP(1), 20.0);
  // TIMEO, TIMEN and TIMEM all jump to TIMEND, which is 10 here.
  EXPECT_EQ(cc::TIMEO(), 10.0);
  EXPECT_EQ(cc::TIMEN(), 10.0);
  EXPECT_EQ(cc::TIMEM(), 10.0);
}

}  // namespace
}  // namespace tnet
