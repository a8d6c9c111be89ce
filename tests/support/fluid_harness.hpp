// The harness of the fluid-loop tests: small fluid models written with the
// model-data-file writer and loaded as a run loads them (so that FCSP/FCSEQ
// and the thermal sequences are the loader's), the record of the calls of
// VARIABLES1, VARIABLES2 and OUTPUTS (whose hooks a test sets), a check that
// both work-space tops are back after a solver-level call (on a FATAL path
// too), and a counter of property calls.
//
//   class MyTest : public test::FluidLoopTest {};
//   TEST_F(MyTest, Something) {
//     mdb::Model m("LOOP");
//     m.main().fnode(1, test::pipe_node("WATER", 0.0, 20.0, 0.01, 1.0, 'J'));
//     m.main().fnode(2, test::pipe_node("WATER", 0.0, 20.0, 0.01, 1.0));
//     m.main().link(1, 2);
//     load_fluid(m);
//     blocks_.on_variables1 = [] { store().FPSRC(1) = 100.0; };
//     expect_tops_kept([] { FLTNTS(); });
//     EXPECT_EQ(blocks_.soltyps().front(), "");
//     const test::Message fatal = fatal_keeping_tops([] { ... });
//   }
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/messages.hpp"
#include "mdbwriter/model.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "support/block_calls.hpp"
#include "support/loader_fixture.hpp"
#include "support/messages.hpp"

namespace tnet::test {

// A fluid node of `fluid` at gauge pressure P and temperature T with
// descriptor "P&T", quality VQ, status `status`, every other value 0.
mdb::FluidNode fluid_node(std::string_view fluid, double P, double T, double VQ = 0.0, char status = 'F');

// A pipe segment: fluid_node with diameter D, length L, flow area
// pi D^2 / 4 and volume area x L.
mdb::FluidNode pipe_node(std::string_view fluid, double P, double T, double D, double L, char status = 'F');

// Adds to M the water radiator of the user's guide: inlet 101 (status `inlet`; with
// `source` > 0 fed by its mass source, `source` kg/s at 60 C) at 60 C, pipe
// nodes 102 .. 105 and the outlet 106 (`J`) at `pipe_start` C (D 0.02 m,
// L 0.5 m), links of GP 1E-2; each pipe node cooled by GL 5 W/K to a
// 2000 J/K panel (61 .. 64, from -50 C) radiating 0.5 m2 to space (node 99
// at 0 K).
void add_radiator(mdb::Model& m, char inlet, double pipe_start, double source);

// Counts every call of a property wrapper while alive.
class PropertyCalls {
 public:
  PropertyCalls();
  ~PropertyCalls();
  PropertyCalls(const PropertyCalls&) = delete;
  PropertyCalls& operator=(const PropertyCalls&) = delete;
  int count() const { return count_; }

 private:
  int count_ = 0;
};

// Fixture of the fluid tests: a loader test (fresh store, captured listing,
// temporary directory) with the fluid blocks recording.
class FluidLoopTest : public LoaderTest {
 protected:
  // Writes and loads m (a DYSTOR of 10,000 unless the model set its own),
  // sets the listing state of a started run and the control constants that
  // the model left undefined and every fluid test needs: TABS 273.15,
  // PABS 101325, STEFAN 5.67E-8, GRAVX/Y/Z 0; OUTIME "ALL", SOLVER and
  // SOLTYP blank.
  void load_fluid(mdb::Model& m);

  // Internal indices of nodes of the main model by user number: fluid node
  // index j (FNUMB(j) == number) and thermal node index.
  static int fluid(int number);
  static int thermal(int number);
  // The link index of the main model's link from fluid node a to b.
  static int link(int a, int b);

  // Runs f and expects RWTOP and IWTOP as before.
  template <class F>
  void expect_tops_kept(F&& f) {
    const int real = store().FLAGS(flag::kWorkTop), ints = store().FLAGS(flag::kWorkiTop);
    f();
    EXPECT_EQ(store().FLAGS(flag::kWorkTop), real) << "RWTOP not given back";
    EXPECT_EQ(store().FLAGS(flag::kWorkiTop), ints) << "IWTOP not given back";
  }

  // f must end the run with a FATAL ERROR (expect_fatal) with both tops
  // given back on the way: returns that message (text as passed).
  template <class F>
  Message fatal_keeping_tops(F&& f) {
    Message fatal;
    expect_tops_kept([&] { fatal = expect_fatal(std::forward<F>(f)).fatal(); });
    return fatal;
  }

  // A real death test: in a child process with the process exit restored, f
  // must end the program with status 1 ("END-FAILURE").
  template <class F>
  void expect_fatal_exit(F&& f) {
    EXPECT_EXIT(
        {
          set_exit_hook({});
          f();
        },
        ::testing::ExitedWithCode(1), "");
  }

  BlockRecorder blocks_;
};

}  // namespace tnet::test
