// The control constants without a default that each fluid-loop solver reads
// on a model: one left undefined ends the run at the call's start with a
// FATAL ERROR naming it (never a NaN in the state first); one the solver
// does not read, or writes, stays optional and leaves the run bit for bit.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "diagnostics/undefined.hpp"
#include "fluids/solvers/single_phase/single_phase.hpp"
#include "fluids/solvers/two_phase/two_phase.hpp"
#include "model/node_values.hpp"
#include "store/control_constants.hpp"
#include "support/fluid_harness.hpp"

namespace tnet {
namespace {

struct Solver {
  const char* name;
  void (*run)();
  int number;                      // of the FATAL ERROR
  std::set<std::string> required;  // the constants it reads on the model
  // Read, but optional: an undefined one is never taken as small (NaN
  // comparisons are false); the run goes on, close to the reference.
  std::set<std::string> optional_read = {};
};

// The parameter's name in the test list (not its bytes).
void PrintTo(const Solver& s, std::ostream* os) { *os << s.name; }

const std::vector<std::string> kConstants = {"TIMEO", "TABS",  "PABS",   "DAMPT", "GRAVX",
                                             "GRAVY", "GRAVZ", "MINFLO", "MINDP", "DAMPM"};

const std::set<std::string> kSinglePhase = {"TIMEO", "TABS",  "PABS",   "DAMPT", "GRAVX",
                                            "GRAVY", "GRAVZ", "MINFLO", "MINDP", "DAMPM"};

double& constant(const std::string& name) {
  if (name == "TIMEO") return cc::TIMEO();
  if (name == "TABS") return cc::TABS();
  if (name == "PABS") return cc::PABS();
  if (name == "DAMPT") return cc::DAMPT();
  if (name == "GRAVX") return cc::GRAVX();
  if (name == "GRAVY") return cc::GRAVY();
  if (name == "GRAVZ") return cc::GRAVZ();
  if (name == "MINFLO") return cc::MINFLO();
  if (name == "MINDP") return cc::MINDP();
  return cc::DAMPM();
}

class PlateTest : public test::FluidLoopTest {
 protected:
  // The cold plate's pipe, short: 0.05 kg/s of water from the held inlet 1
  // (20 C) through 2 and 3 to the outlet 4 (held pressure), a board of
  // 500 J/K at 40 C with 40 W on GL 1 W/K to node 2 and 3. Every constant
  // of the table defined; to 200 s, DTIMEI 20, outputs every 100 s.
  void load_plate() {
    mdb::Model m("PLATE");
    mdb::FluidNode inlet = test::pipe_node("WATER", 0.0, 20.0, 0.02, 0.5, 'K');
    inlet.FM = 0.05;
    m.main().fnode(1, inlet);
    m.main().fnode(2, test::pipe_node("WATER", 0.0, 20.0, 0.02, 0.5));
    m.main().fnode(3, test::pipe_node("WATER", 0.0, 20.0, 0.02, 0.5));
    m.main().fnode(4, test::pipe_node("WATER", 0.0, 20.0, 0.02, 0.5, 'J'));
    for (int n = 1; n <= 3; ++n) m.main().link(n, n + 1).gp = 1.0e-2;
    m.main().node(10, {.T = 40.0, .C = 500.0});
    m.main().gl(10, 2, 1.0);
    m.main().gl(10, 3, 1.0);
    load_fluid(m);
    FINITS(" ", 1);
    store().QINT(thermal(10)) = 40.0;
    cc::TIMEO() = 0.0;
    cc::TIMEND() = 200.0;
    cc::OUTINT() = 100.0;
    cc::DTIMEI() = 20.0;
    cc::DTMIN() = 1.0e-3;
    cc::FSTEPS() = 4;
    cc::NLOOP() = 100;
    cc::RELXCA() = 1.0e-3;
    cc::FRLXCA() = 1.0e-3;
    cc::RELXMA() = 1.0e-3;
    cc::DAMPT() = 1.0;
    cc::DAMPM() = 1.0;
    cc::MINFLO() = 1.0e-9;
    cc::MINDP() = 1.0e-6;
    cc::QTRSOL() = "NO";
    outputs_.clear();
    blocks_.on_output = [this] {
      outputs_.push_back(store().TEMP(thermal(10)));
      outputs_.push_back(store().FTEMP(fluid(3)));
      outputs_.push_back(store().FMFLO(2));
    };
  }

  std::vector<double> outputs_;
};

class ReadConstants : public PlateTest, public ::testing::WithParamInterface<Solver> {};

TEST_P(ReadConstants, EachConstantReadStopsTheCallStartAndEachOtherIsOptional) {
  const Solver& solver = GetParam();
  load_plate();
  solver.run();
  const std::vector<double> reference = outputs_;
  ASSERT_GE(reference.size(), 6u);
  for (const std::string& name : kConstants) {
    SCOPED_TRACE(name);
    load_plate();
    SETUND(constant(name));
    if (solver.optional_read.count(name) != 0) {
      solver.run();
      ASSERT_EQ(outputs_.size(), reference.size());
      for (std::size_t k = 0; k < reference.size(); ++k) EXPECT_NEAR(outputs_[k], reference[k], 1.0e-3) << k;
      // Undefined is read as 0 (MINDP: no link is a low-flow link), bit
      // for bit.
      const std::vector<double> undefined = outputs_;
      load_plate();
      constant(name) = 0.0;
      solver.run();
      EXPECT_EQ(outputs_, undefined);
      continue;
    }
    if (solver.required.count(name) == 0) {
      solver.run();
      // Bit for bit: the same doubles.
      EXPECT_EQ(outputs_, reference);
      continue;
    }
    const test::Message fatal = fatal_keeping_tops([&] { solver.run(); });
    EXPECT_EQ(fatal.number, solver.number);
    EXPECT_EQ(fatal.routine, solver.name);
    EXPECT_NE(fatal.text.find("Control constant " + name + " not specified"), std::string::npos)
        << fatal.text;
    EXPECT_TRUE(outputs_.empty());  // stopped before the first output
  }
}

// A flow that is not a number (model code's DAMPM a NaN that is not the
// undefined marker, from the second step) is named as such, before the
// temperatures it spoils.
TEST_F(PlateTest, FlowThatIsNotANumberIsNamed) {
  load_plate();
  blocks_.on_variables1 = [] {
    if (cc::TIMEO() > 0.0) cc::DAMPM() = std::numeric_limits<double>::quiet_NaN();
  };
  const test::Message fatal = fatal_keeping_tops([] { FLTNTS(); });
  EXPECT_EQ(fatal.trimmed().substr(0, 41), "FLTNTS: Mass flow is not a number@The fir");
}

INSTANTIATE_TEST_SUITE_P(
    Solvers, ReadConstants,
    ::testing::Values(
        Solver{"FLTMTS", FLTMTS, 14, kSinglePhase}, Solver{"FLTNTS", FLTNTS, 12, kSinglePhase},
        Solver{"FLTNTF",
               FLTNTF,
               11,
               {"TIMEO", "TABS", "PABS", "GRAVX", "GRAVY", "GRAVZ", "MINFLO", "MINDP", "DAMPM"}},
        Solver{"FGENFI", FGENFI, 15, {"TIMEO", "TABS", "PABS", "DAMPT", "GRAVZ", "MINFLO"}, {"MINDP"}}),
    [](const ::testing::TestParamInfo<Solver>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace tnet
