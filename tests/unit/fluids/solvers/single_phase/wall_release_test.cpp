// A wall node that model code holds (a boundary at a temperature it sets)
// and then releases (a diffusion node again) within a step of the four
// fluid-loop solvers with thermal nodes, against the run's own steps solved
// exactly by the solver's own scheme with the node released at the opening
// of the step in which it was released (FLTMTS: of the next macro-step); and
// a node of a tied chain made a boundary inside an FLTMTS sub-step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "store/layout.hpp"
#include "tied_walls_fixture.hpp"

namespace tnet {
namespace {

using test::Wall;

enum class Scheme {
  Trapezoid,  // FLTNTS, FGENFI: the pipe at the step's start and end
  Forward,    // FLTNTF: the forward difference, the massless nodes balanced at the end
  Macro,      // FLTMTS: the trapezoid over the macro-step, the pipe at its start
};

Scheme scheme_of(const std::string& solver) {
  if (solver == "FLTNTF") return Scheme::Forward;
  if (solver == "FLTMTS") return Scheme::Macro;
  return Scheme::Trapezoid;
}

class WallRelease : public test::ExactRuns {
 protected:
  // An accepted step (FLTMTS: sub-step) as VARIABLES2 sees it: its start
  // and end, its macro-step's (FLTMTS), the pipe's and the wall's
  // temperatures at its end.
  struct Rec {
    double t0, t1, m0, m1;
    std::vector<double> pipe, wall;
  };

  // A hold of node `number` at `value` over the steps (FLTMTS: the
  // macro-steps) that start in [from, to); for a node held from the end of
  // a sub-step inside a macro-step, `sub_end` is that end and `from` the
  // next macro-step's start.
  struct Hold {
    int number;
    double value, from, to;
    double sub_end = -1.0;
  };

  void record(const Wall& w) {
    recs_.clear();
    off_balance_ = 0.0;
    blocks_.on_variables2 = [this, w] {
      const ModelStore& s = store();
      off_balance_ = std::max(off_balance_, worst_off_balance(w));
      Rec r{cc::TIMEO(), cc::TIMEN(), cc::TIMEOT(), cc::TIMENT(), {}, {}};
      for (int n = 102; n <= 101 + test::kPipe; ++n) r.pipe.push_back(s.FTEMP(fluid(n)));
      for (const Wall::Node& n : w.nodes) r.wall.push_back(s.TEMP(thermal(n.number)));
      recs_.push_back(r);
    };
  }

  // The messages of a run at severity 3 or above, one per line.
  static std::string boxes(const test::MessageRecorder& rec) {
    std::string out;
    for (const test::Message& m : rec.messages())
      if (m.severity >= 3) out += m.routine + " " + std::to_string(m.number) + ": " + m.trimmed() + "\n";
    return out;
  }

  // The largest difference between the recorded steps whose end lies in
  // (from, to] and the same steps solved exactly under `scheme`, every
  // node of w followed from the start at 20 C, the holds applied; node
  // `skip` (if any) is followed but not compared.
  double worst_in(const Wall& w, Scheme scheme, const std::vector<Hold>& holds, double from, double to,
                  int skip = 0) const {
    const std::size_t n = w.nodes.size();
    std::vector<double> t(n, 20.0), f(test::kPipe, 20.0);
    double worst = 0.0;
    // The held value of node k in the step (macro-step) starting at s, or
    // NaN.
    auto held = [&](std::size_t k, double s) {
      for (const Hold& h : holds)
        if (w.nodes[k].number == h.number && s >= h.from && s < h.to) return h.value;
      return std::nan("");
    };
    auto compare = [&](const Rec& r, const std::vector<double>& x) {
      if (r.t1 > from && r.t1 <= to)
        for (std::size_t k = 0; k < n; ++k)
          if (w.nodes[k].number != skip) worst = std::max(worst, std::abs(r.wall[k] - x[k]));
    };
    std::size_t i = 0;
    while (i < recs_.size()) {
      const Rec& r = recs_[i];
      const double s = scheme == Scheme::Macro ? r.m0 : r.t0;
      for (std::size_t k = 0; k < n; ++k)
        if (!std::isnan(held(k, s))) t[k] = held(k, s);
      t = solve_rows(w, t, f, f, 0.0, Row::Start, [&](std::size_t k) { return held(k, s); });
      if (scheme != Scheme::Macro) {
        const double dt = r.t1 - r.t0;
        const Row kind = scheme == Scheme::Forward ? Row::Forward : Row::Trapezoid;
        t = solve_rows(w, t, f, r.pipe, dt, kind, [&](std::size_t k) { return held(k, s); });
        compare(r, t);
        f = r.pipe;
        ++i;
        continue;
      }
      // The macro-step: its own solution, then each sub-step's capacitive
      // nodes on the straight line to it, the massless ones balanced.
      const std::vector<double> start = t;
      const std::vector<double> end =
          solve_rows(w, t, f, f, r.m1 - r.m0, Row::Trapezoid, [&](std::size_t k) { return held(k, s); });
      for (; i < recs_.size() && recs_[i].m0 == r.m0; ++i) {
        const Rec& sub = recs_[i];
        const double a = (sub.t1 - r.m0) / (r.m1 - r.m0);
        std::vector<double> x(n);
        for (std::size_t k = 0; k < n; ++k) x[k] = start[k] + (end[k] - start[k]) * a;
        for (const Hold& h : holds)
          if (h.sub_end > r.m0 && sub.t1 >= h.sub_end && sub.t1 <= r.m1) x[w.index(h.number)] = h.value;
        x = solve_rows(w, x, f, f, 0.0, Row::Start, [&](std::size_t k) { return held(k, s); });
        compare(sub, x);
        f = sub.pipe;
        t = x;
      }
    }
    return worst;
  }

  std::vector<Rec> recs_;
  double off_balance_ = 0.0;  // worst_off_balance() over the accepted steps recorded

 private:
  enum class Row {
    Start,      // the massless nodes balanced, every other node kept
    Trapezoid,  // the trapezoid from t (pipe f0) to the end (pipe f1)
    Forward,    // the forward difference of the capacitive nodes
  };

  // One set of rows over the wall's nodes from t, each held node (a value
  // from held(k), NaN when none) kept at its value.
  template <class Held>
  static std::vector<double> solve_rows(const Wall& w, const std::vector<double>& t,
                                        const std::vector<double>& f0, const std::vector<double>& f1,
                                        double dt, Row kind, Held held) {
    const std::size_t n = w.nodes.size();
    // Net flow into node k at wall x and pipe p.
    auto flow = [&](std::size_t k, const std::vector<double>& x, const std::vector<double>& p) {
      double q = 0.0;
      for (const Wall::Edge& e : w.edges) {
        if (e.a != w.nodes[k].number && e.b != w.nodes[k].number) continue;
        q += e.g * (x[w.index(e.a == w.nodes[k].number ? e.b : e.a)] - x[k]);
      }
      if (w.cooled_at(k))
        for (const double fp : p) q += test::kPipeG * (fp - x[k]);
      return q;
    };
    std::vector<double> a(n * n, 0.0), b(n, 0.0);
    for (std::size_t k = 0; k < n; ++k) {
      const Wall::Node& node = w.nodes[k];
      const double h = held(k);
      const bool massless = !(node.C > 0.0);
      a[k * n + k] = 1.0;
      b[k] = t[k];
      if (!std::isnan(h)) {
        b[k] = h;
        continue;
      }
      if (kind == Row::Forward && !massless) {
        b[k] = t[k] + dt / node.C * (node.Q + flow(k, t, f0));
        continue;
      }
      if (!massless && kind == Row::Start) continue;
      // Row k: c x_k + wt (sum g (x_k - x_j) + cooling) = rhs.
      const double wt = massless ? 1.0 : 0.5, c = massless ? 0.0 : node.C / dt;
      const std::vector<double>& pipe = kind == Row::Start ? f0 : f1;
      a[k * n + k] = c;
      b[k] = node.Q + c * t[k] + (massless ? 0.0 : 0.5 * flow(k, t, f0));
      if (w.cooled_at(k))
        for (const double fp : pipe) {
          a[k * n + k] += wt * test::kPipeG;
          b[k] += wt * test::kPipeG * fp;
        }
      for (const Wall::Edge& e : w.edges) {
        if (e.a != node.number && e.b != node.number) continue;
        const std::size_t j = w.index(e.a == node.number ? e.b : e.a);
        a[k * n + k] += wt * e.g;
        a[k * n + j] -= wt * e.g;
      }
    }
    return test::solve(a, b);
  }
};

TEST_F(WallRelease, BoardReleasedWithinAStepIsSolvedFromTheStepsOpening) {
  // The cold plate's board held at 60 C from the opening of the step at
  // 4000 s, released by the 1st (the opening), 3rd, 5th, 6th or 7th
  // VARIABLES1 call of the step at 8000 s (inside the hydraulics or the
  // thermal passes, as a thermostat on the iterated temperatures would;
  // FLTMTS's 3rd in its macro-step's passes, the others in its first
  // sub-step): every step end to the next output within
  // 0.05 K of the same steps solved with the board a diffusion node from the
  // opening of that step (FLTMTS: from the next macro-step's, the board
  // held to the end of the one in which model code released it), and no
  // box. FLTNTF's steps are its stability limit whatever DTIMEI.
  const Wall w = test::board(1.0);
  constexpr double kHeld = 60.0, kFrom = 4000.0, kBack = 8000.0, kNextOutput = 12000.0;
  for (const char* solver : {"FLTNTS", "FLTMTS", "FGENFI", "FLTNTF"})
    for (const double dtimei : {600.0, 60.0})
      for (const int call : {1, 3, 5, 6, 7}) {
        SCOPED_TRACE(std::string(solver) + " DTIMEI " + std::to_string(dtimei) + " call " +
                     std::to_string(call));
        const Scheme scheme = scheme_of(solver);
        load_for(solver, w, 1.0e-3, kNextOutput);
        cc::DTMIN() = 1.0e-3;
        cc::DTIMEI() = dtimei;
        record(w);
        int calls = 0;
        bool held = false;
        double released_in = -1.0, macro_start = -1.0, macro_end = -1.0;
        blocks_.on_variables1 = [&] {
          ModelStore& s = store();
          const int board = thermal(10);
          if (!held && cc::TIMEO() >= kFrom) {
            // As STATST does for a node of an active submodel.
            s.STATUS(board) = s.STAT2(board) = 'B';
            s.TEMP(board) = kHeld;
            held = true;
          }
          if (released_in >= 0.0 || !(cc::TIMEO() >= kBack) || ++calls < call) return;
          s.STATUS(board) = s.STAT2(board) = 'D';
          released_in = cc::TIMEO();
          macro_start = cc::TIMEOT();
          macro_end = cc::TIMENT();
        };
        test::MessageRecorder rec;
        entry(solver)();
        ASSERT_GE(released_in, kBack) << "not released";
        EXPECT_EQ(boxes(rec), "");
        // The release falls within the step (FLTMTS: macro-step) at 8000 s;
        // FLTNTS's and FLTNTF's step with the board held makes 6 calls, and
        // the 7th opens the next step.
        const double opening = scheme == Scheme::Macro ? macro_start : released_in;
        if (call < 7 || scheme == Scheme::Macro || std::string(solver) == "FGENFI") {
          EXPECT_EQ(opening, kBack);
        }
        // From the opening of the step in which it was released; FLTMTS
        // from the next macro-step's, unless released at the opening.
        const double back = scheme == Scheme::Macro && call > 1 ? macro_end : opening;
        const double worst = worst_in(w, scheme, {{10, kHeld, kFrom, back}}, kBack, kNextOutput);
        EXPECT_LT(worst, 0.05);
        if (scheme == Scheme::Macro && call > 1) {
          // What the delay costs, against the board released at 8000 s: in
          // the macro-step, and at the next output.
          const std::vector<Hold> at_once{{10, kHeld, kFrom, kBack}};
          EXPECT_NEAR(worst_in(w, scheme, at_once, kBack, macro_end), dtimei > 100.0 ? 28.71 : 3.37, 0.02);
          EXPECT_NEAR(worst_in(w, scheme, at_once, kNextOutput - 1.0, kNextOutput),
                      dtimei > 100.0 ? 3.44 : 0.30, 0.02);
        }
      }
}

TEST_F(WallRelease, MasslessInterfaceReleasedWithinAStepIsBalancedInThatStep) {
  // The cold plate's massless interface 20 held at 60 C from the opening of
  // the step at 4000 s and released by each VARIABLES1 call of the step at
  // 8000 s (FLTMTS: of its macro-step), at DTIMEI 600 and 60 and RELXCA
  // 1E-3 and 1E-6: every massless diffusion node within 10 RELXCA of its
  // balance at every accepted step (sub-step) end, no box; the wall to the
  // next output within 0.05 K of the same steps solved with the interface a
  // diffusion node from the opening of the step in which it was released
  // (balanced there against the step's start); FLTMTS: the board and the
  // baseplate against the same macro-steps with the interface a diffusion
  // node from the next macro-step's opening.
  const Wall w = test::board(1.0);
  constexpr double kHeld = 60.0, kFrom = 4000.0, kBack = 8000.0, kNextOutput = 12000.0;
  for (const char* solver : {"FLTNTS", "FLTMTS", "FGENFI", "FLTNTF"})
    for (const double dtimei : {600.0, 60.0})
      for (const double relxca : {1.0e-3, 1.0e-6})
        for (int call = 1;; ++call) {
          SCOPED_TRACE(std::string(solver) + " DTIMEI " + std::to_string(dtimei) + " RELXCA " +
                       std::to_string(relxca) + " call " + std::to_string(call));
          const Scheme scheme = scheme_of(solver);
          load_for(solver, w, relxca, kNextOutput);
          cc::DTMIN() = 1.0e-3;
          cc::DTIMEI() = dtimei;
          record(w);
          int calls = 0;
          bool held = false, passes = true, in_passes = false;
          double released_in = -1.0, macro_start = -1.0, macro_end = -1.0;
          blocks_.on_variables1 = [&] {
            ModelStore& s = store();
            const int node = thermal(20);
            if (!held && cc::TIMEO() >= kFrom) {
              s.STATUS(node) = s.STAT2(node) = 'B';
              s.TEMP(node) = kHeld;
              held = true;
            }
            if (released_in >= 0.0 || !(cc::TIMEO() >= kBack) || ++calls < call) {
              // FLTMTS: its macro-step's passes are the calls with SOLTYP
              // "THERMAL" that follow its opening.
              if (calls > 1) passes = passes && cc::SOLTYP().trim() == "THERMAL";
              return;
            }
            if (calls > 1) passes = passes && cc::SOLTYP().trim() == "THERMAL";
            in_passes = calls == 1 || passes;
            s.STATUS(node) = s.STAT2(node) = 'D';
            released_in = cc::TIMEO();
            macro_start = cc::TIMEOT();
            macro_end = cc::TIMENT();
          };
          test::MessageRecorder rec;
          entry(solver)();
          ASSERT_GE(released_in, kBack) << "not released";
          const double opening = scheme == Scheme::Macro ? macro_start : released_in;
          if (opening > kBack) break;  // the call opened the next step: every call of the step tried
          EXPECT_EQ(boxes(rec), "");
          EXPECT_LT(off_balance_, 10.0 * relxca);
          if (scheme == Scheme::Macro) {
            // Released at the macro-step's opening or in its passes: a
            // diffusion node from the opening; at a sub-step's call, from
            // the next macro-step's.
            const double back = in_passes ? opening : macro_end;
            EXPECT_LT(worst_in(w, scheme, {{20, kHeld, kFrom, back}}, kBack, kNextOutput, 20), 0.05);
          } else {
            EXPECT_LT(worst_in(w, scheme, {{20, kHeld, kFrom, opening}}, kBack, kNextOutput), 0.05);
          }
        }
}

TEST_F(WallRelease, ChainNodeMadeABoundaryInsideAnFltmtsSubStepKeepsItsTemperature) {
  // Eight 1000 J/K nodes tied in a chain by 1E5 (10 W on the first, the
  // last cooled by the pipe); model code makes its 4th node a boundary at
  // 50 C by the 2nd to 12th VARIABLES1 call of the macro-step at 4000 s (in
  // its passes or in one of its sub-steps) and a diffusion node again at
  // 8000 s. The node reads 50 C at every output while held, and every
  // sub-step end after the change is within 0.05 K of the same macro-steps
  // solved exactly: set in the macro-step's passes, the node held from the
  // macro-step's start (its start formed again from the value set, as at
  // its opening); set in a sub-step, held from that sub-step's end, the
  // other nodes on the macro-step's solution. The chain's ringing is the
  // trapezoid's own.
  const Wall w = test::chain(1.0e5);
  constexpr int kNode = 34;
  constexpr double kHeld = 50.0, kFrom = 4000.0, kBack = 8000.0, kEnd = 12000.0;
  int set_in_passes = 0, set_in_sub_steps = 0;
  for (int call = 2; call <= 12; ++call) {
    SCOPED_TRACE("call " + std::to_string(call));
    load_for("FLTMTS", w, 1.0e-6, kEnd);
    cc::DTMIN() = 1.0e-3;
    record(w);
    int calls = 0;
    double sub_end = -1.0, macro_end = -1.0;
    // The macro-step's passes are its calls with SOLTYP "THERMAL" that
    // follow its opening call.
    bool passes = true, in_passes = false, back = false;
    blocks_.on_variables1 = [&] {
      ModelStore& s = store();
      const int node = thermal(kNode);
      if (sub_end < 0.0 && cc::TIMEO() >= kFrom && ++calls == call) {
        passes = passes && cc::SOLTYP().trim() == "THERMAL";
        s.STATUS(node) = s.STAT2(node) = 'B';
        s.TEMP(node) = kHeld;
        sub_end = cc::TIMEN();
        macro_end = cc::TIMENT();
        in_passes = passes;
      } else if (calls > 1) {
        passes = passes && cc::SOLTYP().trim() == "THERMAL";
      }
      if (!back && cc::TIMEO() >= kBack) {
        s.STATUS(node) = s.STAT2(node) = 'D';
        back = true;
      }
    };
    test::MessageRecorder rec;
    entry("FLTMTS")();
    ASSERT_GT(sub_end, kFrom) << "not held";
    ASSERT_EQ(macro_end, kFrom + 600.0) << "held outside the macro-step at 4000 s";
    EXPECT_EQ(boxes(rec), "");
    const std::size_t k = w.index(kNode);
    for (std::size_t t = 0; t < times_.size(); ++t) {
      if (times_[t] > kFrom && times_[t] <= kBack) {
        EXPECT_EQ(temps_[t][k], kHeld) << "at " << times_[t];
      }
    }
    // Set in the macro-step's passes: as if set at its opening (its start
    // formed again from the held value). In a sub-step: from that
    // sub-step's end.
    const Hold hold =
        in_passes ? Hold{kNode, kHeld, kFrom, kBack} : Hold{kNode, kHeld, macro_end, kBack, sub_end};
    EXPECT_LT(worst_in(w, Scheme::Macro, {hold}, kFrom, kEnd), 0.05);
    ++(in_passes ? set_in_passes : set_in_sub_steps);
  }
  EXPECT_GT(set_in_passes, 0);
  EXPECT_GT(set_in_sub_steps, 0);
}

TEST_F(WallRelease, ChainNodeReleasedWithinAnFltmtsMacroStepIsHeldToItsEnd) {
  // The chain's 4th node held at 50 C from the opening of the macro-step at
  // 4000 s and made a diffusion node again by the 3rd, 5th or 7th
  // VARIABLES1 call of the macro-step at 8000 s (its passes or its
  // sub-steps): its group holds it to the macro-step's end, and every
  // sub-step end to 12000 s is within 0.05 K of the same macro-steps solved
  // with the node held to there.
  const Wall w = test::chain(1.0e5);
  constexpr int kNode = 34;
  constexpr double kHeld = 50.0, kFrom = 4000.0, kBack = 8000.0, kEnd = 12000.0;
  for (const int call : {3, 5, 7}) {
    SCOPED_TRACE("call " + std::to_string(call));
    load_for("FLTMTS", w, 1.0e-6, kEnd);
    cc::DTMIN() = 1.0e-3;
    record(w);
    int calls = 0;
    bool held = false;
    double macro_end = -1.0;
    blocks_.on_variables1 = [&] {
      ModelStore& s = store();
      const int node = thermal(kNode);
      if (!held && cc::TIMEO() >= kFrom) {
        s.STATUS(node) = s.STAT2(node) = 'B';
        s.TEMP(node) = kHeld;
        held = true;
      }
      if (macro_end >= 0.0 || !(cc::TIMEO() >= kBack) || ++calls < call) return;
      s.STATUS(node) = s.STAT2(node) = 'D';
      macro_end = cc::TIMENT();
    };
    test::MessageRecorder rec;
    entry("FLTMTS")();
    ASSERT_EQ(macro_end, kBack + 600.0) << "released outside the macro-step at 8000 s";
    EXPECT_EQ(boxes(rec), "");
    EXPECT_LT(worst_in(w, Scheme::Macro, {{kNode, kHeld, kFrom, macro_end}}, kBack, kEnd), 0.05);
  }
}

}  // namespace
}  // namespace tnet
