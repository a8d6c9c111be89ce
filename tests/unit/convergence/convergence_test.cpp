// Every transient solver converges as its own accuracy control tightens:
// each model of the table (models.cpp) under each solver at the three
// settings of its row (solver_runs.cpp), every output against the
// reference integrated here. A row fails when a run ends with a FATAL ERROR
// or prints a value that is not a number or beyond 1E10, when the error at
// the loosest or the tightest setting exceeds the row's own bound
// (table_bounds.hpp: three times the error a run of the solvers measured,
// or 1E-5 K), or when the error does not fall by the solver's order from the
// loosest setting to the tightest (SolverRow::fall; unless the error at the
// loosest is below kFallFloor).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "exact_network.hpp"
#include "models.hpp"
#include "reference.hpp"
#include "solver_runs.hpp"
#include "support/harness.hpp"
#include "support/param_names.hpp"
#include "table_bounds.hpp"

namespace tnet::test::convergence {
namespace {

// The reference first: against the exact answer where the model is linear
// and does not change (the massless nodes eliminated, the matrix
// exponential), and against itself on steps twice as long elsewhere.
double largest_difference(const std::vector<std::vector<double>>& a,
                          const std::vector<std::vector<double>>& b) {
  EXPECT_EQ(a.size(), b.size());
  double worst = 0.0;
  for (std::size_t k = 0; k < std::min(a.size(), b.size()); ++k)
    for (std::size_t i = 0; i < a[k].size(); ++i) worst = std::max(worst, std::abs(a[k][i] - b[k][i]));
  return worst;
}

// The models of the table tested here: under the sanitizers, a model of each
// family of change.
std::vector<Model> tested() {
  std::vector<Model> t = table();
#ifdef TNET_CONVERGENCE_REDUCED
  const std::vector<std::string> reduced{"LinearMassless", "RadiationToColdSink", "CapacitanceStep",
                                         "SwitchByLetter", "CoolingNoDtimei",     "TriangleLoad"};
  std::erase_if(
      t, [&](const Model& m) { return std::find(reduced.begin(), reduced.end(), m.name) == reduced.end(); });
#endif
  return t;
}

TEST(ConvergenceReference, LinearModelsAtTheirExactAnswer) {
  for (const std::string name : {"PlainBoard", "LinearMassless", "CoolingNoDtimei"}) {
    SCOPED_TRACE(name);
    const Model m = named(name);
    Linear net;
    std::vector<double> start;
    for (const Node& node : m.nodes) {
      net.cap.push_back(node.cap);
      net.load.push_back(node.q);
      net.held.push_back(node.boundary ? 1 : 0);
      start.push_back(node.t0);
    }
    for (const Link& l : m.links) net.links.push_back({l.a + 1, l.b + 1, l.g});
    std::vector<std::vector<double>> exact_answer;
    for (const double t : m.output_times()) exact_answer.push_back(exact(net, start, t));
    const double worst = largest_difference(reference(m), exact_answer);
    std::printf("reference of %s: %.3g K from exact\n", name.c_str(), worst);
    EXPECT_LT(worst, 1.0e-7);
  }
}

TEST(ConvergenceReference, EveryNonlinearModelSettledInItsSteps) {
  for (const Model& m : tested()) {
    if (m.cap_laws.empty() && m.cond_laws.empty() && m.periodic.empty() && m.name != "RadiationToColdSink")
      continue;
    SCOPED_TRACE(m.name);
    const double worst = largest_difference(reference(m), reference(m, 0.5 * m.reference_step));
    std::printf("reference of %s: %.3g K from steps half as long\n", m.name.c_str(), worst);
    EXPECT_LT(worst, 1.0e-4);
  }
}

// The board of the phase-change band passes through the band; the
// capacitance law takes the board past 120 C (x 4 over the run).
TEST(ConvergenceReference, TheModelsReachWhatTheyTest) {
  const std::vector<std::vector<double>> band = reference(named("PhaseChangeBand"));
  EXPECT_GT(band.back()[0], 46.0);
  const std::vector<std::vector<double>> law = reference(named("CapacitanceLaw"));
  EXPECT_GT(law.back()[0], 120.0);
}

struct Case {
  std::string name;
  Model model;
  SolverRow solver;
};
TNET_PRINT_CASE_AS(Case, name);

std::vector<Case> cases() {
  std::vector<Case> c;
  for (const Model& m : tested())
    for (const SolverRow& s : solver_rows())
      if (applies(m, s)) c.push_back({m.name + "_" + s.name, m, s});
  return c;
}

class Convergence : public RuntimeTest, public ::testing::WithParamInterface<Case> {};

// Below this error at the loosest setting the fall is not asked for: the
// tightest then sits near the reference's own accuracy.
constexpr double kFallFloor = 1.0e-3;

TEST_P(Convergence, ErrorFallsAsTheSettingTightens) {
  const Case& c = GetParam();
  const std::vector<std::vector<double>> ref = reference(c.model);
  double e[3];
  Where at[3];
  for (int k = 0; k < 3; ++k) {
    const double setting = c.solver.settings[static_cast<std::size_t>(k)];
    const Outcome out = run(c.model, c.solver, setting);
    EXPECT_FALSE(out.ended) << c.solver.name << " at " << setting_text(setting) << " ended: " << out.fatal;
    e[k] = error(c.model, out, ref, &at[k]);
    EXPECT_TRUE(std::isfinite(e[k])) << "an output missing, not a number or beyond 1E10 at "
                                     << setting_text(setting);
  }
  const RowBound* bound = bound_of(c.name);
  const char* control = c.solver.relxca ? "RELXCA" : c.solver.dtpmax ? "DTPMAX" : "DTMAX";
  std::printf("%s: %.3g / %.3g / %.3g K at %s %s / %s / %s; bounds %.2g / %.2g K, fall x %g\n",
              c.name.c_str(), e[0], e[1], e[2], control, setting_text(c.solver.settings[0]).c_str(),
              setting_text(c.solver.settings[1]).c_str(), setting_text(c.solver.settings[2]).c_str(),
              bound != nullptr ? bound->loosest : 0.0, bound != nullptr ? bound->tightest : 0.0,
              c.solver.fall);
  if (bound == nullptr) {
    ADD_FAILURE() << "no bound for " << c.name << " in table_bounds.hpp";
  } else {
    EXPECT_LE(e[0], bound->loosest) << "at the loosest setting, largest at " << at[0].time << " s, node "
                                    << at[0].node;
    EXPECT_LE(e[2], bound->tightest) << "at the tightest setting, largest at " << at[2].time << " s, node "
                                     << at[2].node;
  }
  if (e[0] >= kFallFloor) {
    EXPECT_LE(e[2], e[0] / c.solver.fall)
        << "not fallen by x " << c.solver.fall << " from the loosest setting (largest at " << at[0].time
        << " s, node " << at[0].node << ", then at " << at[2].time << " s, node " << at[2].node << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Convergence, ::testing::ValuesIn(cases()), NameBy<&Case::name>{});

}  // namespace
}  // namespace tnet::test::convergence
