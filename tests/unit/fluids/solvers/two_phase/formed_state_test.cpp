// FGENFI never solves from a state nobody formed: the model data file leaves
// a fluid node's enthalpy at 0, and a run without FINITS in INITIAL has its
// nodes completed at the call's start as FINITS completes them, with one
// WARNING; the mark that tells formed nodes is cleared at every load. And a
// step that is not a number is never taken.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "diagnostics/undefined.hpp"
#include "fluids/solvers/common/initial_states.hpp"
#include "fluids/solvers/two_phase/two_phase.hpp"
#include "io/units.hpp"
#include "model/node_values.hpp"
#include "startup/dump.hpp"
#include "store/control_constants.hpp"
#include "store/run_state.hpp"
#include "support/fluid_harness.hpp"

namespace tnet {
namespace {

class FormedState : public test::FluidLoopTest {
 protected:
  // The radiator of the guide's fluid loop: 0.01 kg/s of water at 60 C
  // into pipe nodes 102 .. 105 (D 0.02 m, L 0.5 m), outlet 106 held at
  // pressure; each pipe node cooled by GL 5 W/K to a 2000 J/K panel (61 ..
  // 64, from -50 C) radiating 0.5 m2 to space (node 99 at 0 K). The inlet
  // 101 is held (`K`, 60 C) or, `open`, an ordinary node fed by the mass
  // source at 60 C (FRSOR). The fluid nodes are given at 20 C, the inlet at
  // 60 C. To 2000 s in steps of 20 s, the panels recorded at each output.
  void load_radiator(bool open, bool finits) {
    mdb::Model m("RADIATOR");
    test::add_radiator(m, open ? 'F' : 'K', 20.0, 0.01);
    load_fluid(m);
    if (finits) FINITS(" ", 1);
    cc::TIMEO() = 0.0;
    cc::TIMEND() = 2000.0;
    cc::OUTINT() = 500.0;
    cc::DTIMEI() = 20.0;
    cc::NLOOP() = 100;
    cc::RELXCA() = 1.0e-3;
    cc::FRLXCA() = 1.0e-3;
    cc::RELXMA() = 1.0e-3;
    cc::DAMPT() = 1.0;
    cc::MINFLO() = 1.0e-9;
    cc::DTMIN() = 1.0e-3;
    cc::QTRSOL() = "NO";
    panels_.clear();
    blocks_.on_output = [this] {
      for (int k = 1; k <= 4; ++k) panels_.push_back(store().TEMP(thermal(60 + k)));
    };
  }

  // FGENFI's messages of number `number`.
  static std::vector<test::Message> numbered(const test::MessageRecorder& rec, int number) {
    std::vector<test::Message> out;
    for (const test::Message& m : rec.messages())
      if (m.routine == "FGENFI" && m.number == number) out.push_back(m);
    return out;
  }

  std::vector<double> panels_;
};

TEST_F(FormedState, LoadLeavesEveryNodeUnformedAndFinitsFormsItsSelection) {
  load_radiator(false, false);
  const int nfn = store().FLAGS(flag::kFluidNodes);
  ASSERT_EQ(nfn, 6);
  for (int j = 1; j <= nfn; ++j) EXPECT_FALSE(fluid_state_formed(j)) << j;
  EXPECT_EQ(store().FENTH(fluid(102)), 0.0);  // what the model data file holds
  fluid::complete_node_state(fluid(103));     // what FINITS does for each node it selects
  for (int j = 1; j <= nfn; ++j) EXPECT_EQ(fluid_state_formed(j), j == fluid(103)) << j;
  // Water at 20 C and 1 atm: 85.1 kJ/kg in the properties' reference.
  EXPECT_NEAR(store().FENTH(fluid(103)), 85.1e3, 0.1e3);
  FINITS(" ", 1);
  for (int j = 1; j <= nfn; ++j) EXPECT_TRUE(fluid_state_formed(j)) << j;
  // A load starts again with nothing formed.
  load_radiator(false, false);
  for (int j = 1; j <= nfn; ++j) EXPECT_FALSE(fluid_state_formed(j)) << j;
}

TEST_F(FormedState, RestoreOfTheStartUpDataClearsTheMarks) {
  // A parameter case restores the data dumped at start-up, before INITIAL:
  // the states FINITS formed since are gone, and so are their marks.
  load_radiator(false, false);
  ASSERT_EQ(io::open(2, "F.COM", io::Form::Unformatted, "UNKNOWN"), 0);
  int ierr = -1;
  DMPCOM(2, ierr);
  ASSERT_EQ(ierr, 0);
  FINITS(" ", 1);
  const int nfn = store().FLAGS(flag::kFluidNodes);
  for (int j = 1; j <= nfn; ++j) ASSERT_TRUE(fluid_state_formed(j)) << j;
  RSTCOM(2, ierr);
  ASSERT_EQ(ierr, 0);
  EXPECT_EQ(store().FENTH(fluid(102)), 0.0);
  for (int j = 1; j <= nfn; ++j) EXPECT_FALSE(fluid_state_formed(j)) << j;
  // FGENFI completes them again, with its WARNING.
  test::MessageRecorder rec;
  FGENFI();
  EXPECT_EQ(numbered(rec, 13).size(), 1u);
  for (int j = 1; j <= nfn; ++j) EXPECT_TRUE(fluid_state_formed(j)) << j;
  ASSERT_EQ(io::close(2, false), 0);
}

TEST_F(FormedState, CompletionIsFinitsPerNode) {
  load_radiator(true, false);
  fluid::complete_node_state(fluid(101));
  const ModelStore& s = store();
  const int j = fluid(101);
  const double h = s.FENTH(j), hsor = s.FHSOR(j), q = s.FQUAL(j);
  load_radiator(true, true);
  EXPECT_EQ(s.FENTH(j), h);
  EXPECT_EQ(s.FHSOR(j), hsor);  // the mass source's enthalpy from FRSOR
  EXPECT_EQ(s.FQUAL(j), q);
  EXPECT_NEAR(s.FHSOR(j), 251.2e3, 1.0e3);  // water at 60 C
}

TEST_F(FormedState, UnformedNodesAreCompletedAtTheCallStartWithOneWarning) {
  for (const bool open : {false, true}) {
    SCOPED_TRACE(open ? "open inlet fed by a mass source" : "held inlet");
    load_radiator(open, true);
    {
      test::MessageRecorder rec;
      FGENFI();
      EXPECT_TRUE(numbered(rec, 13).empty());
    }
    const std::vector<double> with_finits = panels_;
    ASSERT_EQ(with_finits.size(), 20u);

    load_radiator(open, false);
    test::MessageRecorder rec;
    FGENFI();
    const std::vector<test::Message> warnings = numbered(rec, 13);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].severity, 2);
    EXPECT_NE(warnings[0].text.find("6 fluid nodes"), std::string::npos) << warnings[0].text;
    EXPECT_NE(warnings[0].text.find("FINITS"), std::string::npos) << warnings[0].text;
    ASSERT_EQ(panels_.size(), with_finits.size());
    double worst = 0.0;
    for (std::size_t k = 0; k < panels_.size(); ++k)
      worst = std::max(worst, std::abs(panels_[k] - with_finits[k]));
    EXPECT_LT(worst, 0.1);
    // The panels warm from -50 C towards the 60 C water: a loop at 0 J/kg
    // (-0.4 C) would cool them.
    EXPECT_GT(panels_.back(), -20.0);
    // A second call finds every node formed.
    cc::TIMEND() = 2500.0;
    test::MessageRecorder again;
    FGENFI();
    EXPECT_TRUE(numbered(again, 13).empty());
  }
}

TEST_F(FormedState, EnthalpiesThatModelCodeSetAreKept) {
  // Model code that gives every fluid node its enthalpy itself (here the
  // values FINITS forms) has formed them: no completion, no WARNING.
  load_radiator(false, true);
  std::vector<double> enthalpies;
  for (int j = 1; j <= store().FLAGS(flag::kFluidNodes); ++j) enthalpies.push_back(store().FENTH(j));
  load_radiator(false, false);
  for (int j = 1; j <= store().FLAGS(flag::kFluidNodes); ++j) store().FENTH(j) = enthalpies[j - 1] + 1.0;
  cc::TIMEND() = 100.0;
  cc::OUTINT() = 100.0;
  test::MessageRecorder rec;
  bool seen = false;
  blocks_.on_variables1 = [&] {
    if (!seen) {
      EXPECT_EQ(store().FENTH(fluid(103)), enthalpies[fluid(103) - 1] + 1.0);
    }
    seen = true;
  };
  FGENFI();
  EXPECT_TRUE(seen);
  EXPECT_TRUE(numbered(rec, 13).empty());
}

TEST_F(FormedState, StepLengthThatNothingDefinesEndsTheRunAtTheCallStart) {
  struct Case {
    const char* what;
    bool links;
    double dtimei, rlcour, dtmax;
    const char* names;  // empty: the run goes on
  };
  const double undef = undefined_double();
  for (const Case& c :
       {Case{"links, neither DTIMEI nor RLCOUR", true, undef, undef, 100.0, "DTIMEI nor RLCOUR"},
        Case{"links, RLCOUR", true, undef, 0.5, undef, ""},
        Case{"no links, neither DTIMEI nor DTMAX", false, undef, 0.5, undef, "DTIMEI nor DTMAX"},
        Case{"no links, DTMAX", false, undef, undef, 100.0, ""}}) {
    SCOPED_TRACE(c.what);
    mdb::Model m("STEP");
    m.main().fnode(1, test::pipe_node("WATER", 0.0, 20.0, 0.02, 1.0, 'J'));
    m.main().fnode(2, test::pipe_node("WATER", 0.0, 20.0, 0.02, 1.0));
    if (c.links) m.main().link(1, 2).gp = 1.0e-2;
    m.main().node(10, {.T = 20.0, .C = 500.0});
    m.main().gl(10, 2, 1.0);
    load_fluid(m);
    FINITS(" ", 1);
    cc::TIMEO() = 0.0;
    cc::TIMEND() = 400.0;
    cc::OUTINT() = 400.0;
    cc::NLOOP() = 100;
    cc::RELXCA() = 1.0e-3;
    cc::FRLXCA() = 1.0e-3;
    cc::RELXMA() = 1.0e-3;
    cc::DAMPT() = 1.0;
    cc::MINFLO() = 1.0e-9;
    cc::DTIMEI() = c.dtimei;
    cc::RLCOUR() = c.rlcour;
    cc::DTMAX() = c.dtmax;
    if (std::string(c.names).empty()) {
      FGENFI();
      EXPECT_EQ(cc::TIMEO(), 400.0);
      continue;
    }
    const std::size_t calls = blocks_.calls().size();
    const test::Message fatal = fatal_keeping_tops([] { FGENFI(); });
    EXPECT_EQ(fatal.number, 14);
    EXPECT_EQ(fatal.routine, "FGENFI");
    EXPECT_NE(fatal.text.find(c.names), std::string::npos) << fatal.text;
    EXPECT_EQ(blocks_.calls().size(), calls);  // nothing was solved
  }
}

TEST_F(FormedState, StepThatIsNotANumberIsNeverTaken) {
  // RLCOUR defined at the call's start, made a NaN (not the undefined
  // marker) by model code at the first step's end: the next step, RLCOUR
  // times the Courant limit, would be a NaN that the bounds pass.
  load_radiator(false, true);
  SETUND(cc::DTIMEI());
  cc::RLCOUR() = 0.5;
  blocks_.on_variables2 = [] { cc::RLCOUR() = std::numeric_limits<double>::quiet_NaN(); };
  const test::Message fatal = fatal_keeping_tops([] { FGENFI(); });
  EXPECT_EQ(fatal.number, 13);
  EXPECT_EQ(fatal.routine, "FFITST");
  EXPECT_EQ(fatal.trimmed().substr(0, 37), "FGENFI: Time step is not a number@DTI");
  EXPECT_LT(cc::TIMEO(), 1.0e3);
}

}  // namespace
}  // namespace tnet
