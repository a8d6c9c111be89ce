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
// tightest setting only; under SLCRNC with ARITH 0 and SLFWBK all three at
// T 1E4 and 1E5, and under SLCRNC with ARITH 0 a at 1E2 at the tightest
// setting only.
//
// Left out: SLCRNC with ARITH 0.5 (a tied node is then solved by backward
// Euler, whose error is not the trapezoid's).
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
  // Run at the tightest setting only: the explicit solvers' split rows
  // (below), every setting making the same steps, and SLCRNC's a:100.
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
  } else if (s.name == "SLCRNC_Arith0" || s.name == "SLFWBK") {
    for (const double tie : {1.0e4, 1.0e5}) {
      v.push_back({Kind::kTiedMassless, tie});
      v.push_back({Kind::kSplitLoadKept, tie});
      v.push_back({Kind::kSplitLoadHanging, tie});
    }
    if (s.name == "SLCRNC_Arith0") v.push_back({Kind::kTiedMassless, 1.0e2, false, true});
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

// The trapezoid's rows (SLCRNC with ARITH 0, SLFWBK) that do not hold the
// row's bound, each held to about 1.2 times what it measured. Two halves
// tied by T have a mode of their difference with a time constant of
// 250 J/K / 2T (12.5 ms at 1E4), which the trapezoid does not damp: a
// 3.75-s step multiplies it by -0.987 at 1E4 and -0.9987 at 1E5.
void trapezoid_breaks(std::map<std::string, RowBound>& k) {
  // Held to the row's own bound at the loosest setting.
  auto at_tightest = [&](const std::string& row, const char* variant, double tightest) {
    k[row + " " + variant] = {bound_of(row)->loosest, tightest};
  };
  // Started at 0 s and at the switches, the mode rings through the switch
  // board's massless interface (1.0-1.2E-4 K at 3.75 s, 4.7E-4 at 7.5 s,
  // the model's own 5.8E-6 at 1.875 s; SwitchByLetter 3.8E-4 at 3.75 s,
  // and at 1E5 1.71-1.78E-4 against its row's 1.8E-4).
  for (const char* model :
       {"LinearMassless", "SwitchByValue", "SwitchBoardCapacitanceStepX10", "SwitchBoardCapacitanceStepX2",
        "SwitchBoardCapacitanceStepX1_5", "SwitchByLetter"})
    for (const char* solver : {"_SLCRNC_Arith0", "_SLFWBK"})
      for (const char* variant : {"bA:10000", "bB:10000"})
        at_tightest(std::string(model) + solver, variant,
                    std::string(model) == "SwitchByLetter" ? 4.6e-4 : 1.45e-4);
  for (const char* row : {"SwitchByLetter_SLCRNC_Arith0", "SwitchByLetter_SLFWBK"})
    for (const char* variant : {"bA:100000", "bB:100000"}) at_tightest(row, variant, 2.2e-4);
  // Started again whenever a half's capacitance jumps at the band's edges
  // (SLCRNC 0.039, 0.0176, 0.0029, 8.4E-4 K at 7.5, 3.75, 1.875 and 0.9375
  // s at 1E5).
  for (const char* variant : {"bA:100000", "bB:100000"}) {
    at_tightest("PhaseChangeBand_SLCRNC_Arith0", variant, 0.0213);
    at_tightest("PhaseChangeBandOutint2000_SLCRNC_Arith0", variant, 0.0059);
  }
}

// The rewritten rows that do not hold the row's bound, each held to its
// own (about 1.2 times what it measured): not mended, and named with their
// figures in the README.
std::map<std::string, RowBound> known_breaks() {
  std::map<std::string, RowBound> k;
  // SLGRDJ at RELXCA 1E-7 on the load step split by 1E2 W/K, the load on
  // either half: 2.9E-4 K (9.6E-5 as written, and under SLGEAR split so).
  // The tie is below its corrector's grouping rule: solved one half at a
  // time, the sweeps contract slowly, and the stop at a last correction of
  // RELXCA leaves several times that in the step.
  for (const char* variant : {"bA:100", "bB:100"})
    k[std::string("LoadStep_SLGRDJ ") + variant] = {1.1, 3.5e-4};
  trapezoid_breaks(k);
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
