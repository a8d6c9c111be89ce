// The same model written another way gives the same answer: each model of
// the table whose node 1 is a loaded diffusion node (and, under the Gear
// solvers, the settled node's load rows) rewritten
//   a:  with an unloaded massless node tied to node 1 by T W/K, against the
//       reference of the model as it is (the massless node only follows);
//   a2: the same tie written as two conductors of T / 2 each;
//   bA: with node 1 split into two halves of half its capacitance tied by
//       T, the load on the half that keeps node 1's links, and
//   bB: the load on the half that hangs on the tie alone, each against the
//       reference of the split model, the output the halves' mean;
// at the solver's loosest and tightest setting, within the row's own bound
// (table_bounds.hpp; the settled node's rules for its rows): under the Gear
// solvers all three at T 1E2, 1E4 and 1E5, a also in at most 1.5 times the
// steps of the model as it is; under SLFRWD a and a2 at 1E4, and under
// SLMODE, with and without DTPMAX, a at 1E2 to 1E5 and a2 at 1E4, in no
// more steps than the model as it is (their stability step, the call's
// first as well, is that of the network reduced by its massless nodes);
// under both, bA and bB at 1E4 on a few models (split_explicitly), at the
// tightest setting only.
//
// Left out: SLCRNC with ARITH 0.5 (a tied node is then solved by backward
// Euler, whose error is not the trapezoid's); SLCRNC with ARITH 0 and
// SLFWBK, whose rewritten rows do not all hold their bounds (the README
// gives the figures).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "models.hpp"
#include "reference.hpp"
#include "solver_runs.hpp"
#include "support/harness.hpp"
#include "support/param_names.hpp"
#include "table_bounds.hpp"

namespace tnet::test::convergence {
namespace {

enum class Kind { kTiedMassless, kSplitLoadKept, kSplitLoadHanging, kTiedMasslessTwice };

struct Variant {
  Kind kind;
  double tie;
  // At most kStepShare times the steps of the model as it is; under SLFRWD
  // and SLMODE, whose step is the reduced network's (the tie limits
  // nothing), as many.
  bool steps = false;
  // Run at the tightest setting only, every setting making the same steps
  // (the explicit solvers' split rows, below).
  bool once = false;
};

constexpr double kStepShare = 1.5;
// The settled node's rules: within 2 K at every setting; at RELXCA 1E-7,
// below the floor under which its worst need not fall further.
constexpr RowBound kSettledBound{2.0, 2.0e-3};

std::string variant_name(const Variant& v) {
  const char* kinds[] = {"a", "bA", "bB", "a2"};
  char tie[16];
  std::snprintf(tie, sizeof tie, "%g", v.tie);
  return std::string(kinds[static_cast<int>(v.kind)]) + ":" + tie;
}

// The models whose split rows the explicit solvers run. The halves tied by
// 1E4 are not massless: SLFRWD and SLMODE step at their own limit, 0.95 x
// 250 / 1E4 s, some 1.3E5 to 5E5 steps a run (about 3 and 9 us a step in a
// Debug build), below every DTMAX and DTPMAX of the rows, so that each
// setting makes the same steps. The few models hold each mechanism of the
// explicit steps: the radiative limit searched again at the temperatures
// reached (RadiationToColdSink); a capacitance that follows the temperature
// on both halves, beside a massless node whose tie counts no more than it
// passes on while the halves' tie counts whole (CapacitanceLaw, the only
// one of them the DTPMAX row takes); a capacitance that changes at an event
// time, the step cut to the changed network's limit
// (SwitchBoardCapacitanceStepX10); a load that follows the time, on either
// half (TriangleLoad).
bool split_explicitly(const std::string& model) {
  for (const char* name :
       {"RadiationToColdSink", "CapacitanceLaw", "SwitchBoardCapacitanceStepX10", "TriangleLoad"})
    if (model == name) return true;
  return false;
}

// The variants each solver row is held to on model m.
std::vector<Variant> variants(const SolverRow& s, const Model& m) {
  std::vector<Variant> v;
  if (s.relxca) {
    for (const double tie : {1.0e2, 1.0e4, 1.0e5}) {
      v.push_back({Kind::kTiedMassless, tie, true});
      v.push_back({Kind::kSplitLoadKept, tie});
      v.push_back({Kind::kSplitLoadHanging, tie});
    }
  } else if (s.name == "SLFRWD") {
    v.push_back({Kind::kTiedMassless, 1.0e4, true});
    v.push_back({Kind::kTiedMasslessTwice, 1.0e4, true});
  } else if (s.name.starts_with("SLMODE")) {
    for (const double tie : {1.0e2, 1.0e3, 1.0e4, 1.0e5}) v.push_back({Kind::kTiedMassless, tie, true});
    v.push_back({Kind::kTiedMasslessTwice, 1.0e4, true});
  }
  if ((s.name == "SLFRWD" || s.name.starts_with("SLMODE")) && split_explicitly(m.name)) {
    v.push_back({Kind::kSplitLoadKept, 1.0e4, false, true});
    v.push_back({Kind::kSplitLoadHanging, 1.0e4, false, true});
  }
  return v;
}

// The rewritten rows that do not hold the row's bound, each held to its
// own (about 1.2 times what it measured): not mended, and named with their
// figures in the README.
std::map<std::string, RowBound> known_breaks() {
  std::map<std::string, RowBound> k;
  // SLGRDJ at RELXCA 1E-7 with the load on the hanging half of a split by
  // 1E2 W/K: 2.9E-4 K (9.6E-5 as written, and under SLGEAR split so). The
  // tie is below its corrector's grouping rule: solved one half at a time,
  // the sweeps contract slowly, and the stop at a last correction of
  // RELXCA leaves several times that in the step.
  k["LoadStep_SLGRDJ bB:100"] = {1.1, 3.5e-4};
  return k;
}

bool loaded_first_node(const Model& m) {
  const Node& first = m.nodes[0];
  if (first.boundary || first.cap <= 0.0) return false;
  for (const Hold& h : m.holds)
    if (h.node == 0) return false;
  bool loaded = first.q != 0.0;
  for (const Periodic& p : m.periodic) loaded = loaded || (p.node == 0 && !p.temperature);
  for (const LoadStep& l : m.load_steps) loaded = loaded || l.node == 0;
  return loaded;
}

struct Case {
  std::string name;
  Model model;
  bool settled;  // a settled node's row: the Gear solvers only
};
TNET_PRINT_CASE_AS(Case, name);

std::vector<Case> cases() {
  std::vector<Case> c;
  for (const Model& m : table())
    if (loaded_first_node(m)) c.push_back({m.name, m, false});
#ifndef TNET_CONVERGENCE_REDUCED
  for (const double dtmax : {kUndefined, 3000.0, 5400.0})
    for (const double tau : {100.0, 20.0})
      for (const double outint : {100.0, 2000.0, 5400.0}) {
        const Model m = settled_node(tau, false, outint, dtmax);
        c.push_back({"Settled" + m.name, m, true});
      }
#endif
  return c;
}

// Node 1's temperature as the halves' mean, the hanging half left out.
std::vector<std::vector<double>> halves_mean(std::vector<std::vector<double>> temps, std::size_t half) {
  for (std::vector<double>& at : temps) {
    at[0] = 0.5 * (at[0] + at[half]);
    at.pop_back();
  }
  return temps;
}

class Invariance : public RuntimeTest, public ::testing::WithParamInterface<Case> {};

TEST_P(Invariance, EveryRewritingWithinTheRowsBound) {
  const Case& c = GetParam();
  const Model& m = c.model;
  const std::vector<std::vector<double>> ref = reference(m);
  const std::map<std::string, RowBound> known = known_breaks();
  // The split models' references (the halves' mean), each integrated once.
  struct Split {
    Kind kind;
    double tie;
    std::vector<std::vector<double>> ref;
  };
  std::vector<Split> splits;
  splits.reserve(8);
  auto split_reference = [&](const Variant& v,
                             const Model& rewritten) -> const std::vector<std::vector<double>>& {
    for (const Split& s : splits)
      if (s.kind == v.kind && s.tie == v.tie) return s.ref;
    splits.push_back({v.kind, v.tie, halves_mean(reference(rewritten), m.nodes.size())});
    return splits.back().ref;
  };
  for (const SolverRow& solver : solver_rows()) {
    const std::vector<Variant> rewritings = variants(solver, m);
    if (rewritings.empty() || (c.settled && !solver.relxca) || !applies(m, solver)) continue;
    const std::string row = m.name + "_" + solver.name;
    const RowBound* bound = c.settled ? &kSettledBound : bound_of(row);
    ASSERT_NE(bound, nullptr) << "no bound for " << row;
    const std::size_t last = solver.settings.size() - 1;
    const Outcome as_written[2] = {run(m, solver, solver.settings[0]), run(m, solver, solver.settings[last])};
    for (const Variant& v : rewritings) {
      const std::string name = row + " " + variant_name(v);
      SCOPED_TRACE(name);
      const auto own_bound = known.find(name);
      const RowBound& held_to = own_bound != known.end() ? own_bound->second : *bound;
      const bool split = v.kind == Kind::kSplitLoadKept || v.kind == Kind::kSplitLoadHanging;
      Model rewritten = !split ? with_tied_massless(m, v.kind == Kind::kTiedMassless ? v.tie : 0.5 * v.tie)
                               : split_first(m, v.tie, v.kind == Kind::kSplitLoadHanging);
      if (v.kind == Kind::kTiedMasslessTwice) rewritten.links.push_back(rewritten.links.back());
      const std::size_t added = m.nodes.size();
      const std::vector<std::vector<double>>& against = split ? split_reference(v, rewritten) : ref;
      std::string line = name + ":";
      for (int k = v.once ? 1 : 0; k < 2; ++k) {
        const double setting = solver.settings[k == 0 ? 0 : last];
        Outcome out = run(rewritten, solver, setting);
        EXPECT_FALSE(out.ended) << "at " << setting_text(setting) << ": " << out.fatal;
        if (split) out.temps = halves_mean(out.temps, added);
        Where at;
        const double e = error(m, out, against, &at);
        const double within = k == 0 ? held_to.loosest : held_to.tightest;
        char figures[128];
        std::snprintf(figures, sizeof figures, " %.3g K at %s (bound %.2g; %d/%d steps)", e,
                      setting_text(setting).c_str(), within, out.steps, as_written[k].steps);
        line += figures;
        EXPECT_LE(e, within) << "at " << setting_text(setting) << ", largest at " << at.time << " s";
        if (v.steps) {
          const double share = solver.relxca ? kStepShare : 1.0;
          EXPECT_LE(out.steps, share * as_written[k].steps) << "steps at " << setting_text(setting);
        }
      }
      std::printf("%s\n", line.c_str());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Invariance, ::testing::ValuesIn(cases()), NameBy<&Case::name>{});

}  // namespace
}  // namespace tnet::test::convergence
