// A model of models.hpp run under one of the transient solvers at one
// setting of the solver's own accuracy control, and the error of its
// outputs against the reference.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "models.hpp"

namespace tnet::test::convergence {

// A transient solver and the three settings of its accuracy control,
// loosest first: RELXCA for the Gear solvers, DTMAX for the others
// (kUndefined: not given, the solver's own steps) with RELXCA tightened
// beside it (kRelxcaWithDtmax); `fall` is the factor by which the method's
// order makes the error fall from the loosest setting to the tightest.
struct SolverRow {
  std::string name;
  void (*solve)() = nullptr;
  double arith = 0.0;
  bool relxca = false;  // the setting is RELXCA (else DTMAX)
  std::array<double, 3> settings{};
  double fall = 10.0;
  bool needs_dtimei = false;  // DTIMEI is one of its required constants
  int fewest_nodes = 1;       // nodes with a capacitance it needs (SLMODE's modes: 2)
  // The setting is DTPMAX instead of DTMAX; the row takes only the models
  // whose capacitance follows the temperature.
  bool dtpmax = false;
};

[[nodiscard]] std::vector<SolverRow> solver_rows();

// RELXCA at each DTMAX setting of the solvers that step by DTMAX, loosest
// first: the iterations' stop must tighten as the steps shorten.
inline constexpr std::array<double, 3> kRelxcaWithDtmax{1.0e-3, 1.0e-5, 1.0e-7};
// RELXCA beside `setting` of a DTMAX row.
[[nodiscard]] double relxca_with(const SolverRow& solver, double setting);

// Whether the solver takes the model: DTIMEI given where the solver requires
// it, enough nodes with a capacitance at the start, a capacitance law for a
// DTPMAX row, no DTMAX of the model's own unless the row's setting is
// RELXCA.
[[nodiscard]] bool applies(const Model& m, const SolverRow& solver);

struct Outcome {
  std::vector<double> times;
  std::vector<std::vector<double>> temps;  // every node at each output
  std::string fatal;                       // the text of the FATAL ERROR that ended the run, if one did
  bool ended = false;                      // the run ended (FATAL ERROR or FAILUR)
  int steps = 0;                           // accepted steps (VARIABLES2 calls)
  long long variables1 = 0;                // VARIABLES1 calls
};

// The store loaded with `m` as a run of it starts: its network (node i + 1,
// each link a GL or a GR numbered in its order), every node's start
// temperature, the boundaries' letter, the event times, and the values its
// model code sets at 0 s. The control constants are left as they are.
void load(const Model& m);

// A fresh store loaded with `m` (RELXCA 1E-3, NLOOP 500, TABS 273.15, from
// 0 to m.end), the model code of `m` in VARIABLES1, the solver's setting,
// `controls` (when given: controls set after the row's), and the solver's
// call; the outputs it printed.
[[nodiscard]] Outcome run(const Model& m, const SolverRow& solver, double setting,
                          const std::function<void()>& controls = nullptr);

// The largest difference from `ref` over the outputs and the nodes that are
// no boundary (a massless node not at an event time, where either side of
// the change is its answer); infinite when the run ended, an output is
// missing, or a value is not a number or beyond 1E10.
// Where it is largest goes to `at` (the output time and the node, 1-based)
// when given.
struct Where {
  double time = 0.0;
  int node = 0;
};
// With `capacitive`, over the nodes with a capacitance only.
[[nodiscard]] double error(const Model& m, const Outcome& out, const std::vector<std::vector<double>>& ref,
                           Where* at = nullptr, bool capacitive = false);

// "undefined" or the setting in %g.
[[nodiscard]] std::string setting_text(double setting);

}  // namespace tnet::test::convergence
