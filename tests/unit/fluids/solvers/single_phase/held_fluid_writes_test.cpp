// What model code holds on the cold plate's inlet, under the four fluid-loop
// solvers, written the ordinary ways: at every VARIABLES1 call (the value
// it holds, a new value, a value formed from the loop's state), between
// two calls of the solver, and between FINITS and the first call. Each row
// runs as its own reference does, within the solver's bound, in no more
// than 1.5 times the reference's steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "fluids/properties/properties.hpp"
#include "fluids/solvers/two_phase/two_phase.hpp"
#include "model/node_values.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "support/messages.hpp"
#include "tied_walls_fixture.hpp"

namespace tnet {
namespace {

// The held value a row writes.
enum class Held {
  Temperature,  // FTEMP of the held ("K") inlet 101
  Enthalpy,     // FENTH of the held inlet (FGENFI: the single-phase solvers form it)
  Source,       // FRSOR of the open ("F") inlet fed by its mass source
};

struct Row {
  const char* solver;
  Held held;
};

void PrintTo(const Row& r, std::ostream* os) {
  *os << r.solver
      << (r.held == Held::Temperature ? " FTEMP"
          : r.held == Held::Enthalpy  ? " FENTH"
                                      : " FRSOR");
}

std::string row_name(const ::testing::TestParamInfo<Row>& p) {
  const char* held = p.param.held == Held::Temperature ? "Ftemp"
                     : p.param.held == Held::Enthalpy  ? "Fenth"
                                                       : "Frsor";
  return std::string(p.param.solver) + held;
}

class HeldWrites : public test::ExactRuns, public ::testing::WithParamInterface<Row> {
 protected:
  struct Run {
    std::vector<double> times;                // outputs after the start
    std::vector<std::vector<double>> values;  // the board, then the outlet, at each
    std::vector<double> held;                 // the held value at each output
    std::vector<double> formed;               // the held node's temperature formed from its enthalpy
    int steps = 0;                            // accepted steps
    int calls = 0;                            // VARIABLES1 calls
    std::string boxes;
  };

  static constexpr double kEnd = 3000.0, kFrom = 1000.0;
  // Steps after which a run is ended: FLTNTF's explicit steps are bounded
  // by the fluid nodes' stability (about 1 s here).
  [[nodiscard]] int cap() const { return std::string(GetParam().solver) == "FLTNTF" ? 20000 : 2000; }

  [[nodiscard]] bool two_phase() const { return std::string(GetParam().solver) == "FGENFI"; }

  static double& value(Held h) {
    ModelStore& s = store();
    if (h == Held::Temperature) return s.FTEMP(fluid(101));
    if (h == Held::Enthalpy) return s.FENTH(fluid(101));
    return s.FRSOR(fluid(101));
  }
  // Water's enthalpy at T and the inlet's pressure, as FINITS forms it.
  static double enthalpy_at(double T) {
    const ModelStore& s = store();
    const int i = fluid(101), node = s.FLAGS(flag::kThermalNodes) + i, f = FTYPEI(s.FTYPE(i));
    const double p = s.FPRESS(i);
    return XENTH(p, T, XGXPT(p, T, f, node), f, node);
  }
  // The value of temperature T in the row's quantity.
  static double as_held(Held h, double T) { return h == Held::Enthalpy ? enthalpy_at(T) : T; }

  // The cold plate for the row's solver at `relxca`, the open inlet for the
  // source's rows; `before_finits` runs between the load and FINITS.
  void load_plate(double relxca, double dtimei = 600.0, const std::function<void()>& before_finits = {}) {
    const Row& row = GetParam();
    load_for(row.solver, test::board(1.0), relxca, kEnd);
    cc::DTIMEI() = dtimei;
    cc::DTMIN() = 1.0e-3;
    cc::OUTINT() = 1000.0;
    ModelStore& s = store();
    s.FRSOR(fluid(101)) = 20.0;
    if (row.held == Held::Source) s.FLSTT(fluid(101)) = 'F';
    if (before_finits) before_finits();
    FINITS(" ", 1);  // again, for the source's state (the single-phase solvers do not read it)
  }

  // Runs `solver` to each end time of `ends` in turn (`between` before each
  // call after the first), `v1` at every VARIABLES1 call.
  Run run_with(const std::string& solver, const std::function<void()>& v1, std::vector<double> ends = {kEnd},
               const std::function<void()>& between = {}) {
    Run r;
    const Held h = GetParam().held;
    blocks_.on_variables1 = [&] {
      ++r.calls;
      if (v1) v1();
    };
    blocks_.on_variables2 = [&] {
      if (++r.steps >= cap()) cc::TIMEND() = cc::TIMEN();
    };
    blocks_.on_output = [&] {
      if (!(cc::TIMEN() > 0.0)) return;
      r.times.push_back(cc::TIMEN());
      std::vector<double> v;
      for (const test::Wall::Node& n : test::board(1.0).nodes) v.push_back(store().TEMP(thermal(n.number)));
      v.push_back(store().FTEMP(fluid(106)));
      r.values.push_back(v);
      r.held.push_back(value(h));
      const ModelStore& s = store();
      const int i = fluid(101);
      r.formed.push_back(
          XTEMP(s.FPRESS(i), s.FENTH(i), s.FQUAL(i), FTYPEI(s.FTYPE(i)), s.FLAGS(flag::kThermalNodes) + i));
    };
    test::MessageRecorder rec;
    for (std::size_t k = 0; k < ends.size() && r.steps < cap(); ++k) {
      if (k > 0 && between) between();
      cc::TIMEND() = ends[k];
      entry(solver)();
    }
    for (const test::Message& m : rec.messages())
      if (m.severity >= 2 && m.trimmed().find("RELXCA") == std::string::npos)
        r.boxes += m.routine + " " + std::to_string(m.number) + ": " + m.trimmed() + "\n";
    return r;
  }
  Run run(const std::function<void()>& v1, std::vector<double> ends = {kEnd},
          const std::function<void()>& between = {}) {
    return run_with(GetParam().solver, v1, std::move(ends), between);
  }

  // Row against reference: the same outputs, each within `bound`; at most
  // 1.5 times `steps` (the reference's when 0).
  static void expect_follows(const Run& row, const Run& ref, double bound, int steps = 0) {
    EXPECT_EQ(row.boxes, "");
    ASSERT_EQ(row.times, ref.times);
    double w = 0.0;
    for (std::size_t i = 0; i < row.times.size(); ++i)
      for (std::size_t k = 0; k < row.values[i].size(); ++k)
        w = std::max(w, std::abs(row.values[i][k] - ref.values[i][k]));
    EXPECT_LT(w, bound);
    EXPECT_LE(row.steps, 1.5 * (steps > 0 ? steps : ref.steps));
  }
};

TEST_P(HeldWrites, WrittenAtEveryCallSetBetweenCallsAndAfterFinits) {
  const Row& row = GetParam();
  const Held h = row.held;
  const bool fgenfi = two_phase();
#ifdef TNET_FLUIDS_REDUCED
  const std::vector<double> tolerances{1.0e-3};
#else
  const std::vector<double> tolerances{1.0e-3, 1.0e-6};
#endif
  for (const double relxca : tolerances) {
    const double bound = relxca > 1.0e-4 ? 0.05 : 1.0e-3;
    {
      SCOPED_TRACE("(i) the value it holds written at every call, RELXCA " + std::to_string(relxca));
      load_plate(relxca);
      const Run none = run({});
      load_plate(relxca);
      const double holds = value(h);
      const Run every = run([&] { value(h) = holds; });
      // Bit for bit under the four solvers (FGENFI: the value written is
      // both records' from FINITS on, so never a change).
      EXPECT_EQ(every.boxes, none.boxes);
      EXPECT_EQ(every.values, none.values);
      EXPECT_EQ(every.steps, none.steps);
    }
    {
      SCOPED_TRACE("(ii) a new value written at every call from 1000 s, RELXCA " + std::to_string(relxca));
      const double hot = as_held(h, 60.0);
      load_plate(relxca);
      bool written = false;
      const Run once = run([&] {
        if (!written && cc::TIMEO() >= kFrom) {
          value(h) = hot;
          written = true;
        }
      });
      load_plate(relxca);
      const double holds = value(h);
      const Run every = run([&] { value(h) = cc::TIMEO() >= kFrom ? hot : holds; });
      expect_follows(every, once, bound);
      // Taken: the outlet warms from 1000 s, and the held value reads what
      // was written at every output (FGENFI's held temperature has its
      // enthalpy formed again at the solved pressure). Before the new
      // enthalpy FGENFI's inlet holds the model data file's 20 C: the
      // enthalpy FINITS formed from it, written again, is no change.
      EXPECT_GT(every.values.back().back(), 30.0);
      for (std::size_t k = 0; k < every.times.size(); ++k) {
        const double want = every.times[k] > kFrom ? hot : holds;
        if (h == Held::Temperature) {
          EXPECT_NEAR(every.held[k], want, 1.0e-4) << every.times[k];
        } else if (h == Held::Enthalpy && every.times[k] <= kFrom) {
          EXPECT_NEAR(every.formed[k], 20.0, 1.0e-4) << every.times[k];
        } else {
          EXPECT_EQ(every.held[k], want) << every.times[k];
        }
      }
    }
    {
      SCOPED_TRACE("(iii) a value formed at every call from the outlet, RELXCA " + std::to_string(relxca));
      // inlet = 0.5 outlet + 30; FLTNTS's run of the same rule (on the
      // inlet's FTEMP or FRSOR) at RELXCA 1E-6 is the reference.
      constexpr double kStep = 37.5;
      const Held rule_on = h == Held::Source ? Held::Source : Held::Temperature;
      auto rule = [](Held on) {
        return [on] { value(on) = as_held(on, 0.5 * store().FTEMP(fluid(106)) + 30.0); };
      };
      load_plate(1.0e-6, kStep);
      const Run fltnts = run_with("FLTNTS", rule(rule_on));
      load_plate(relxca, kStep);
      const Run plain = run({});
      load_plate(relxca, kStep);
      const Run formed = run(rule(h));
      // Converged as the solver's own run of the rule at RELXCA 1E-6 (the
      // leg at 1E-6 is that run), and within the schemes' difference of
      // FLTNTS's: 1.5 times the measured 0.0705 K of FGENFI's first-order
      // transient, 0.105 K of FLTNTF's explicit steps, 0.055 K of FLTMTS's.
      if (relxca > 1.0e-4) {
        load_plate(1.0e-6, kStep);
        const Run own = run(rule(h));
        expect_follows(formed, own, bound, plain.steps);
      }
      const std::string solver = row.solver;
      const double schemes = solver == "FGENFI"   ? 0.106
                             : solver == "FLTNTF" ? 0.158
                             : solver == "FLTMTS" ? 0.082
                                                  : bound;
      expect_follows(formed, fltnts, schemes, plain.steps);
      std::printf("%s (iii) RELXCA %g: %d steps, %d without the rule; %d VARIABLES1 calls, %d without\n",
                  row.solver, relxca, formed.steps, plain.steps, formed.calls, plain.calls);
      // FGENFI: a held value's change keeps the iteration open only when
      // it is larger than FRLXCA as a temperature, so the rule's changes,
      // smaller at every pass, let it close. Measured: 1.95 times the
      // calls of the run without the rule (6226 and 3192 on FTEMP and
      // FENTH, 6066 and 3073 on FRSOR), 4.2 to 4.4 times when every
      // change keeps it open.
      if (fgenfi) {
        EXPECT_LE(formed.calls, 2.5 * plain.calls);
      }
      EXPECT_GT(formed.values.back().back(), 40.0);  // the loop warms itself towards 60 C
    }
    {
      SCOPED_TRACE("(iv) a value set between two calls, RELXCA " + std::to_string(relxca));
      const double hot = as_held(h, 60.0);
      // FGENFI: the run that sets the node's enthalpy there (FHSOR for the
      // source); the single-phase solvers: the value set at the second
      // call's first VARIABLES1 call.
      load_plate(relxca);
      bool second = false, done = false;
      const Run ref = run(
          [&] {
            if (second && !done && !fgenfi) value(h) = hot;
            done = second;
          },
          {kFrom, kEnd},
          [&] {
            second = true;
            ModelStore& s = store();
            if (!fgenfi) return;
            if (h == Held::Source) {
              s.FHSOR(fluid(101)) = enthalpy_at(60.0);
            } else {
              s.FENTH(fluid(101)) = enthalpy_at(60.0);
            }
          });
      load_plate(relxca);
      const Run between = run({}, {kFrom, kEnd}, [&] { value(h) = hot; });
      expect_follows(between, ref, bound);
      EXPECT_GT(between.values.back().back(), 30.0);
    }
    {
      SCOPED_TRACE("(v) a value set between FINITS and the first call, RELXCA " + std::to_string(relxca));
      // The reference: the model data file holds it (set before FINITS);
      // an enthalpy, which FGENFI never forms again at a new pressure as it
      // does a held temperature's, written at the first VARIABLES1 call.
      Run ref;
      if (h == Held::Enthalpy) {
        load_plate(relxca);
        bool written = false;
        ref = run([&] {
          if (!written) value(h) = as_held(h, 60.0);
          written = true;
        });
      } else {
        load_plate(relxca, 600.0, [&] { value(h) = 60.0; });
        ref = run({});
      }
      load_plate(relxca);
      value(h) = as_held(h, 60.0);
      const Run after = run({});
      expect_follows(after, ref, bound);
      EXPECT_GT(after.values.back().back(), 30.0);
    }
  }
}

// FGENFI on an inlet whose descriptor does not name the temperature
// ("P&FE"): a temperature or source temperature written at every call is
// refused at every call, with one WARNING, and never reaches the results.
class RefusedWrites : public HeldWrites {};

TEST_P(RefusedWrites, WrittenAtEveryCallStaysRefused) {
  const Held h = GetParam().held;
  auto by_enthalpy = [] {
    ModelStore& s = store();
    s.FFST(fluid(101)) = "P&FE";
    s.FENTH(fluid(101)) = s.FHSOR(fluid(101)) = enthalpy_at(20.0);
  };
  load_plate(1.0e-3, 600.0, by_enthalpy);
  const Run none = run({});
  load_plate(1.0e-3, 600.0, by_enthalpy);
  const double holds = value(h);
  const Run every = run([&] { value(h) = 25.0; });
  const std::string box = h == Held::Source ? "FGFITR 4: FGENFI: FRSOR of a mass source not taken"
                                            : "FGFITR 3: FGENFI: FTEMP of a held fluid node not taken";
  EXPECT_EQ(every.boxes.rfind(box, 0), 0U) << every.boxes;
  EXPECT_EQ(std::count(every.boxes.begin(), every.boxes.end(), '\n'), 1) << every.boxes;
  ASSERT_EQ(every.times, none.times);
  ASSERT_FALSE(every.times.empty());
  for (std::size_t k = 0; k < every.times.size(); ++k) {
    SCOPED_TRACE(every.times[k]);
    if (h == Held::Source) {
      EXPECT_EQ(every.held[k], holds);
    } else {
      EXPECT_NEAR(every.held[k], every.formed[k], 1.0e-9);  // FTEMP agrees with FENTH
      EXPECT_NEAR(every.held[k], none.held[k], 1.0e-6);
    }
    for (std::size_t n = 0; n < every.values[k].size(); ++n)
      EXPECT_NEAR(every.values[k][n], none.values[k][n], 0.05);
  }
}

INSTANTIATE_TEST_SUITE_P(Fgenfi, RefusedWrites,
                         ::testing::Values(Row{"FGENFI", Held::Temperature}, Row{"FGENFI", Held::Source}),
                         row_name);

INSTANTIATE_TEST_SUITE_P(Solvers, HeldWrites,
                         ::testing::Values(Row{"FLTNTS", Held::Temperature}, Row{"FLTNTS", Held::Source},
                                           Row{"FLTNTF", Held::Temperature}, Row{"FLTNTF", Held::Source},
                                           Row{"FLTMTS", Held::Temperature}, Row{"FLTMTS", Held::Source},
                                           Row{"FGENFI", Held::Temperature}, Row{"FGENFI", Held::Enthalpy},
                                           Row{"FGENFI", Held::Source}),
                         row_name);

}  // namespace
}  // namespace tnet
