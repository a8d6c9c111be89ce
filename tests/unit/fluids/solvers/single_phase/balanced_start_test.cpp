// A fluid-loop solver call that starts with a massless wall node out of
// balance. The cold plate's board 10 (500 J/K, 40 W) tied by GL 1E5 to its
// massless interface 20, which has 0.5 W/K to the baseplate 1 (20000 J/K,
// cooled by the water pipe): the file holds the tie with the board at 60 C
// and the interface at 20 C, or a first call runs the open contact (GL 1)
// and EXECUTION closes it before the next. Every output of the call, its
// start included, must lie within 0.01 K of the same call whose interface
// starts balanced, under the four solvers with thermal nodes, with no
// message at or above ERROR.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tied_walls_fixture.hpp"

namespace tnet {
namespace {

constexpr double kTie = 1.0e5;

struct Output {
  double time, board, interface, base;
};

class FluidBalancedStart : public test::ExactRuns {
 protected:
  // The interface in balance between board and baseplate.
  void balance_interface() {
    ModelStore& s = store();
    s.TEMP(thermal(20)) = (kTie * s.TEMP(thermal(10)) + 0.5 * s.TEMP(thermal(1))) / (kTie + 0.5);
  }

  // The call of `solver` that starts with the tie closed, its interface
  // balanced first when `balanced`; its outputs. `between_calls`: a first
  // call runs the open contact to `first_end`, then the contact is closed.
  std::vector<Output> run(const std::string& solver, bool between_calls, bool balanced, double first_end,
                          double end, double outint) {
    const test::Wall w = test::board(between_calls ? 1.0 : kTie);
    load_for(solver, w, 1.0e-3, end);
    cc::DTMIN() = 1.0e-3;
    cc::OUTINT() = outint;
    ModelStore& s = store();
    std::vector<Output> out;
    blocks_.on_output = [&out, this] {
      const ModelStore& st = store();
      out.push_back({cc::TIMEN(), st.TEMP(thermal(10)), st.TEMP(thermal(20)), st.TEMP(thermal(1))});
    };
    if (between_calls) {
      cc::TIMEND() = first_end;
      entry(solver)();
      s.GLIN(gl(10, 20)) = kTie;  // as EXECUTION sets it
      cc::TIMEND() = end;
      out.clear();
    } else {
      s.TEMP(thermal(10)) = 60.0;
    }
    if (balanced) balance_interface();
    entry(solver)();
    return out;
  }
};

TEST_F(FluidBalancedStart, EveryOutputAsFromABalancedInterface) {
  for (const char* solver : {"FGENFI", "FLTMTS", "FLTNTF", "FLTNTS"})
    for (const bool between_calls : {false, true}) {
      SCOPED_TRACE(std::string(solver) + (between_calls ? " closed between calls" : " closed in the file"));
      // FLTNTF's steps on the tie are 4.75 ms long.
      const bool explicit_steps = std::string(solver) == "FLTNTF";
      const double first_end = 4000.0;
      const double end =
          explicit_steps ? (between_calls ? 4040.0 : 40.0) : (between_calls ? 12000.0 : 40000.0);
      const double outint = explicit_steps ? 20.0 : 4000.0;
      std::vector<Output> reference, out;
      test::MessageRecorder rec;
      try {
        reference = run(solver, between_calls, true, first_end, end, outint);
        rec.clear();
        out = run(solver, between_calls, false, first_end, end, outint);
      } catch (...) {
        ADD_FAILURE() << "the run ended early";
        continue;
      }
      for (const test::Message& m : rec.messages())
        EXPECT_LT(m.severity, 3) << m.routine << " " << m.trimmed();
      ASSERT_EQ(out.size(), reference.size());
      ASSERT_GE(out.size(), 2u);
      EXPECT_EQ(out.back().time, end);
      double worst = 0.0;
      for (std::size_t k = 0; k < out.size(); ++k) {
        const Output& o = out[k];
        const Output& r = reference[k];
        SCOPED_TRACE(o.time);
        EXPECT_EQ(o.time, r.time);
        worst = std::max({worst, std::abs(o.board - r.board), std::abs(o.interface - r.interface),
                          std::abs(o.base - r.base)});
      }
      EXPECT_LT(worst, 0.01);
      RecordProperty(std::string(solver) + (between_calls ? "_between_calls" : "_file"),
                     std::to_string(worst));
    }
}

}  // namespace
}  // namespace tnet
