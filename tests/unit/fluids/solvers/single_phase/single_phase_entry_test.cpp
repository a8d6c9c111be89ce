// The entries of the single-phase solvers: settings checks and their texts,
// the storage checks, the first step, the start-up order and what a run
// leaves behind.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fluids/solvers/single_phase/single_phase.hpp"
#include "single_phase_fixture.hpp"
#include "store/layout.hpp"

namespace tnet {
namespace {

using test::Message;
using test::SinglePhaseTest;

class Entries : public SinglePhaseTest {
 protected:
  // A model with thermal and fluid nodes, so that every check applies.
  void load_both() {
    mdb::Model m("BOTH");
    water_chain(m);
    load_run(m);
  }
};

std::string required(std::string_view solver, std::string_view constant, std::string_view manual,
                     std::string_view tail = "required control constants") {
  return std::string(solver) + ": Control constant " + std::string(constant) +
         " not specified@See User Manual description of " + std::string(manual) + " for a list of " +
         std::string(tail);
}

struct CheckCase {
  const char* solver;
  const char* constant;  // made undefined
  int number;
  std::string text;
};

TEST_F(Entries, EachRequiredConstantHasItsFatalMessage) {
  const std::vector<CheckCase> cases = {
      {"FLTMTS", "NLOOP", 3, required("FLTMTS", "NLOOP", "FLTMTS")},
      {"FLTMTS", "RELXMA", 4, required("FLTMTS", "RELXMA", "FLTMTS")},
      {"FLTMTS", "FRLXCA", 5, required("FLTMTS", "FRLXCA", "FLTMTS")},
      {"FLTMTS", "FSTEPS", 6, required("FLTMTS", "FSTEPS", "FLTMTS")},
      {"FLTMTS", "RELXCA", 7, required("FLTMTS", "RELXCA", "FLTMTS")},
      {"FLTMTS", "DTIMEI", 8, required("FLTMTS", "DTIMEI", "FLTNTS")},
      {"FLTNTF", "NLOOP", 3, required("FLTNTF", "NLOOP", "FLTNTF", "control connstants")},
      {"FLTNTF", "RELXCA", 4, required("FLTNTF", "RELXCA", "FLTNTF", "control connstants")},
      {"FLTNTF", "RELXMA", 5, required("FLTNTF", "RELXMA", "FLTNTF")},
      {"FLTNTF", "FRLXCA", 6, required("FLTNTF", "FRLXCA", "FLTNTF")},
      {"FLTNTS", "NLOOP", 3, required("FLTNTS", "NLOOP", "FLTNTS")},
      {"FLTNTS", "DTIMEI", 4, required("FLTNTS", "DTIMEI", "FLTNTS")},
      {"FLTNTS", "RELXMA", 5, required("FLTNTS", "RELXMA", "FLTNTS")},
      {"FLTNTS", "FRLXCA", 6, required("FLTNTS", "FRLXCA", "FLTNTS")},
      {"FLTNTS", "RELXCA", 7, required("FLTNTS", "RELXCA", "FLTNTS")},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(std::string(c.solver) + " " + c.constant);
    load_both();
    const std::string_view k = c.constant;
    if (k == "NLOOP") cc::NLOOP() = SKUNDF();
    if (k == "FSTEPS") cc::FSTEPS() = SKUNDF();
    if (k == "RELXMA") SETUND(cc::RELXMA());
    if (k == "FRLXCA") SETUND(cc::FRLXCA());
    if (k == "RELXCA") SETUND(cc::RELXCA());
    if (k == "DTIMEI") SETUND(cc::DTIMEI());
    const Message m = fatal_keeping_tops(test::solver_entry(c.solver));
    EXPECT_EQ(m.trimmed(), c.text);
    EXPECT_EQ(m.number, c.number);
    EXPECT_EQ(m.routine, c.solver);
  }
}

TEST_F(Entries, OnlyTheFirstMissingConstantIsReported) {
  // FLTMTS: RELXCA (7) and FRLXCA (5) missing: 5. FLTNTS checks RELXCA (7)
  // after FRLXCA (6).
  for (const char* solver : {"FLTMTS", "FLTNTS"}) {
    SCOPED_TRACE(solver);
    load_both();
    SETUND(cc::RELXCA());
    SETUND(cc::FRLXCA());
    const Message m = fatal_keeping_tops(test::solver_entry(solver));
    EXPECT_EQ(m.number, std::string_view(solver) == "FLTMTS" ? 5 : 6);
  }
}

TEST_F(Entries, ConstantsOfAnAbsentPartAreNotRequired) {
  // FLTNTF without thermal nodes runs without RELXCA; without fluid nodes
  // without RELXMA and FRLXCA.
  {
    mdb::Model m("FLUIDS");
    m.main().fnode(1, test::pipe_node("WATER", 0.0, 20.0, 0.02, 1.0));
    load_run(m);
    SETUND(cc::RELXCA());
    expect_tops_kept([] { FLTNTF(); });
    EXPECT_EQ(cc::TIMEO(), 10.0);
  }
  {
    mdb::Model m("THERMAL");
    thermal_pair(m);
    load_run(m);
    SETUND(cc::RELXMA());
    SETUND(cc::FRLXCA());
    expect_tops_kept([] { FLTNTF(); });
    EXPECT_EQ(cc::TIMEO(), 10.0);
  }
}

TEST_F(Entries, TimeCheck) {
  // FLTMTS: a FAILURE, then the storage goes back, SOLVER is reset and the
  // times stay; FLTNTF and FLTNTS end the run.
  load_both();
  cc::TIMEO() = 10.0;
  cc::TIMEN() = 3.0;
  test::MessageRecorder rec;
  expect_tops_kept([] { FLTMTS(); });
  ASSERT_EQ(rec.messages().size(), 1u);
  EXPECT_EQ(rec.messages()[0].severity, 3);
  EXPECT_EQ(rec.messages()[0].number, 1);
  EXPECT_EQ(
      rec.messages()[0].trimmed(),
      "FLTMTS: TIMEND is not greater than TIMEO@See Engineering Manual for control constant definitions");
  EXPECT_EQ(cc::SOLVER().trim(), "");
  EXPECT_EQ(cc::TIMEN(), 3.0);
  EXPECT_TRUE(blocks_.calls().empty());
  for (const char* solver : {"FLTNTF", "FLTNTS"}) {
    const Message m = fatal_keeping_tops(test::solver_entry(solver));
    EXPECT_EQ(m.number, 1);
    EXPECT_EQ(
        m.trimmed(),
        std::string(solver) +
            ": TIMEND is not greater than TIMEO@See Engineering Manual for control constant definitions");
  }
}

TEST_F(Entries, UndefinedOutputIntervalDefaultsWithAWarning) {
  for (const char* solver : {"FLTMTS", "FLTNTF", "FLTNTS"}) {
    SCOPED_TRACE(solver);
    load_both();
    SETUND(cc::OUTINT());
    test::MessageRecorder rec;
    test::solver_entry(solver)();
    ASSERT_FALSE(rec.messages().empty());
    const Message& m = rec.messages()[0];
    EXPECT_EQ(m.severity, 2);
    EXPECT_EQ(m.number, 2);
    const std::string manual = std::string_view(solver) == "FLTMTS" ? "SLFRWD" : solver;
    EXPECT_EQ(
        m.trimmed(),
        std::string(solver) +
            ": Control constant OUTINT not specified@Default is TIMEND - TIMEO, see User Manual description of " +
            manual + " for a list of control constants");
    EXPECT_EQ(cc::OUTINT(), 10.0);
    EXPECT_EQ(cc::TIMEO(), 10.0);
  }
}

TEST_F(Entries, SubStepCountIsCheckedAfterTheStorage) {
  load_both();
  cc::FSTEPS() = 0;
  Message m = fatal_keeping_tops([] { FLTMTS(); });
  EXPECT_EQ(m.number, 11);
  EXPECT_EQ(m.trimmed(), "FLTMTS: Control constant FSTEPS must be greater than zero");
  // With the storage short as well, the storage message comes first.
  load_both();
  cc::FSTEPS() = 0;
  store().FLAGS(flag::kWorkTop) = store().FLAGS(flag::kDystor) - 5;
  m = fatal_keeping_tops([] { FLTMTS(); });
  EXPECT_EQ(m.number, 10);
}

// The real storage an entry needs above RWTOP for the water chain: NND 1,
// NFN 3, NFC 2, SIZE 7 (a chain of three), no lag.
TEST_F(Entries, RealStorageShortByOneWord) {
  struct Need {
    const char* solver;
    int number;
    long long words;
  };
  const Need needs[] = {
      {"FLTMTS", 10, 15 * 3 + 7 + 5 * 1 + 2 * 2 + 5},
      {"FLTNTF", 8, std::max(7 + 8 * 3 + 2 * 2 + 1, 7 + 3 * 1 + 9 * 3 + 3)},
      {"FLTNTS", 9, std::max(7 + 4 * 1 + 10 * 3 + 4, 7 + 1 + 8 * 3 + 2 * 2)},
  };
  for (const Need& n : needs) {
    SCOPED_TRACE(n.solver);
    load_both();
    ModelStore& s = store();
    s.FLAGS(flag::kDystor) = static_cast<int>(s.FLAGS(flag::kWorkTop) + n.words - 1);
    const Message m = fatal_keeping_tops(test::solver_entry(n.solver));
    EXPECT_EQ(m.number, n.number);
    EXPECT_EQ(
        m.trimmed(),
        std::string(n.solver) +
            ": Insufficient work space@An extra         1 words needed, increase DYSTOR on $EXECUTION record, see User Manual description of $EXECUTION block");
    // With the word given, the run goes through.
    load_both();
    store().FLAGS(flag::kDystor) = static_cast<int>(store().FLAGS(flag::kWorkTop) + n.words);
    expect_tops_kept(test::solver_entry(n.solver));
    EXPECT_EQ(cc::TIMEO(), 10.0);
  }
}

TEST_F(Entries, FirstStepOfTheSplitSolver) {
  // DTIMEI 10, FSTEPS 4, OUTINT 15, TIMEND 100: TOUT 15; TIMENT = min(15,
  // 20) = 15 > 10, so 7.5; TIMEN = min(15, 5) = 5 > 2.5, so 2.5.
  mdb::Model m("THERMAL");
  thermal_pair(m);
  load_run(m);
  cc::DTIMEI() = 10.0;
  cc::FSTEPS() = 4;
  cc::OUTINT() = 15.0;
  cc::TIMEND() = 100.0;
  struct Seen {
    double dtimut, dtimif, timent, timen, timem, dtimeu;
  } seen{};
  bool first = true;
  blocks_.on_variables1 = [&] {
    if (!first) return;
    first = false;
    seen = {cc::DTIMUT(), cc::DTIMIF(), cc::TIMENT(), cc::TIMEN(), cc::TIMEM(), cc::DTIMEU()};
  };
  FLTMTS();
  EXPECT_DOUBLE_EQ(seen.dtimut, 7.5);
  EXPECT_DOUBLE_EQ(seen.dtimif, 2.5);
  EXPECT_DOUBLE_EQ(seen.timent, 7.5);
  EXPECT_DOUBLE_EQ(seen.timen, 2.5);
  EXPECT_DOUBLE_EQ(seen.timem, 1.25);
  EXPECT_DOUBLE_EQ(seen.dtimeu, 2.5);
}

TEST_F(Entries, StartUpOrderAndTheOutputAtTheStart) {
  // VARIABLES1 with SOLTYP blank, then "THERMAL"; then OUTPUTS at TIMEO:
  // FLTNTS with TIMEN and TIMEM at TIMEO, FLTMTS with TIMEN only, FLTNTF
  // from its time loop (TIMEN = TIMEM = TIMEO before its first step).
  for (const char* solver : {"FLTMTS", "FLTNTF", "FLTNTS"}) {
    SCOPED_TRACE(solver);
    load_both();
    cc::TIMEO() = 2.0;
    cc::TIMEND() = 12.0;
    blocks_.clear();
    test::solver_entry(solver)();
    const std::vector<test::BlockCall>& calls = blocks_.calls();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0].block, '1');
    EXPECT_EQ(calls[0].soltyp, "");
    EXPECT_EQ(calls[1].block, '1');
    EXPECT_EQ(calls[1].soltyp, "THERMAL");
    const std::vector<test::BlockCall> outputs = blocks_.of('O');
    ASSERT_FALSE(outputs.empty());
    EXPECT_EQ(outputs.front().timen, 2.0);
    const std::string_view name = solver;
    if (name == "FLTMTS") {
      EXPECT_GT(outputs.front().timem, 2.0);
    } else {
      EXPECT_EQ(outputs.front().timem, 2.0);
    }
    EXPECT_EQ(outputs.back().timen, 12.0);
    // Outputs every OUTINT (5) from the start.
    EXPECT_EQ(blocks_.times('O'), (std::vector<double>{2.0, 7.0, 12.0}));
    EXPECT_EQ(cc::TIMEO(), 12.0);
    EXPECT_EQ(cc::TIMEN(), 12.0);
    EXPECT_EQ(cc::TIMEM(), 12.0);
    EXPECT_EQ(cc::MODULE().trim(), name);
    EXPECT_EQ(cc::SOLVER().trim(), "");
  }
}

TEST_F(Entries, StartUpStabilityNumbersAndSmallFlows) {
  // Chain J 1 -> F 2 -> H 3 -> J 4 pumped from 1, thermal node 10 joined to
  // 2 (GL 1) and 3 (GL 4). CSGHYD: CSGMIN over the thermal node (C / G =
  // 100 / 5); FCSGMN over the fluid nodes, the "H" node left out although
  // its ratio is the smallest. A flow of exactly MINFLO after the first
  // hydraulic solution becomes 0; DTCOUR keeps the unzeroed flow.
  struct Seen {
    double csgmin, fcsgmn, dtcour, flow;
    int ncsgmn, fncsgm;
  };
  auto run = [&](double minflo) {
    mdb::Model m("CHAIN");
    for (int n = 1; n <= 4; ++n)
      m.main().fnode(n, test::pipe_node("WATER", 0.0, 20.0, 0.02, 1.0,
                                        n == 1 || n == 4 ? 'J'
                                        : n == 3         ? 'H'
                                                         : 'F'));
    for (int n = 1; n <= 3; ++n) m.main().link(n, n + 1).gp = 1.0e-3;
    m.main().node(10, {.T = 20.0, .C = 100.0});
    m.main().gl(10, 2, 1.0);
    m.main().gl(10, 3, 4.0);
    load_run(m);
    store().FPSRC(link(1, 2)) = 500.0;
    cc::DAMPM() = 0.5;
    cc::MINFLO() = minflo;
    Seen seen{};
    blocks_.on_output = [&] {
      if (cc::TIMEN() != 0.0) return;
      seen = {cc::CSGMIN(), cc::FCSGMN(), cc::DTCOUR(), store().FMFLO(link(1, 2)),
              cc::NCSGMN(), cc::FNCSGM()};
    };
    FLTMTS();
    return seen;
  };
  const Seen first = run(1.0e-9);
  EXPECT_DOUBLE_EQ(first.csgmin, 100.0 / 5.0);
  EXPECT_EQ(first.ncsgmn, thermal(10));
  EXPECT_LT(first.fcsgmn, 1.0e38);
  EXPECT_EQ(first.fncsgm, 1 + fluid(2));
  ASSERT_GT(first.flow, 0.0);
  EXPECT_LT(first.dtcour, 1.0e38);
  const Seen at_minflo = run(first.flow);
  EXPECT_EQ(at_minflo.flow, 0.0);
  EXPECT_NEAR(at_minflo.dtcour, first.dtcour, 1.0e-6 * first.dtcour);
}

TEST_F(Entries, CycleKindStaysAndTwoCallsKeepTheTops) {
  load_both();
  cc::SOLVER() = "CYFL1P";
  expect_tops_kept([] {
    FLTNTS();
    cc::TIMEND() = 20.0;
    FLTMTS();
  });
  EXPECT_EQ(cc::SOLVER().trim(), "CYFL1P");
  EXPECT_EQ(cc::TIMEO(), 20.0);
}

}  // namespace
}  // namespace tnet
