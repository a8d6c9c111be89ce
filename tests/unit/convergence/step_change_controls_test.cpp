// The controls that shorten a step after it has been tried converge as the
// step controls do: DTPMAX (the largest change of a node in one step) and
// DTROCA (the largest change of a node's rate) under the solvers that read
// them, and DTMAX under the Gear solvers where it holds the step far below
// what their error test allows. Each row runs one model at five or six
// settings, loosest first, against the reference of the convergence table,
// on loads that change in time and at least two nodes with a capacitance:
// a board under the orbit or the triangle load tied to a baseplate and the
// ordinary box (a massless interface, a radiator under a sun with an
// eclipse) for DTPMAX and DTROCA; the table's boards under the orbit and the
// triangle loads and the ordinary box for the Gear solvers' DTMAX, at RELXCA
// 1E-7, down to 0.5-s steps where the error test would allow steps of
// minutes.
//
// What a row asks of its errors e[0..]:
//  - Falls: from the loosest to 0.25 K at least 4 times, and from 0.25 to
//    0.1 K at least twice, each unless already below kFallFloor (SLMODE's
//    first-order steps under DTPMAX);
//  - Within: the two tightest within kWithin (SLCRNC, whose trapezoid is
//    within it at its own steps);
//  - NoWorse: no setting worse than 1.5 times the looser one before it plus
//    the row's floor (SLFWBK's DTPMAX, the Gear solvers' DTMAX). SLFWBK's
//    steps are DTIMEI's until DTPMAX is given, and then follow DTPMAX alone,
//    growing past DTIMEI where little changes: its rows compare the given
//    settings only (the board under the triangle 0.053 -> 0.089 K, the box
//    0.008 -> 0.17 K from undefined to 4 K).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "models.hpp"
#include "reference.hpp"
#include "solver_runs.hpp"
#include "solvers/solvers.hpp"
#include "store/control_constants.hpp"
#include "support/harness.hpp"
#include "support/param_names.hpp"

namespace tnet::test::convergence {
namespace {

constexpr double kFallFloor = 1.0e-3;  // K
constexpr double kWithin = 0.05;       // K
constexpr double kWorse = 1.5;

enum class Control { Dtpmax, Dtroca, Dtmax };
enum class Ask { Falls, Within, NoWorse };

const std::vector<double> kChangeSettings{kUndefined, 4.0, 1.0, 0.25, 0.1};
const std::vector<double> kGearDtmax{kUndefined, 10.0, 5.0, 2.0, 1.0, 0.5};

struct Case {
  std::string name;
  Model model;
  void (*solve)() = nullptr;
  Control control = Control::Dtpmax;
  std::vector<double> settings;
  double relxca = 1.0e-5;
  Ask ask = Ask::Falls;
  double floor = 1.0e-3;  // K, of NoWorse
  std::size_t first = 1;  // the first setting NoWorse compares with the one before it
  // When above 0, K: the nodes with a capacitance within it at the settings
  // 1 and 0.25 K (a massless node is balanced for the loads of a step's
  // middle, and its own error is the row's).
  double capacitive = 0.0;
};
TNET_PRINT_CASE_AS(Case, name);

std::vector<Model> models() {
  return {board_on_baseplate("BoardOrbit", Periodic::Kind::Orbit),
          board_on_baseplate("BoardTriangle", Periodic::Kind::Triangle), ordinary_box()};
}

std::vector<Case> cases() {
  std::vector<Case> c;
  for (const Model& m : models()) {
    c.push_back({"SLMODE_Dtpmax_" + m.name, m, SLMODE, Control::Dtpmax, kChangeSettings, 1.0e-5, Ask::Falls});
    c.push_back(
        {"SLCRNC_Dtpmax_" + m.name, m, SLCRNC, Control::Dtpmax, kChangeSettings, 1.0e-5, Ask::Within});
    c.push_back(
        {"SLCRNC_Dtroca_" + m.name, m, SLCRNC, Control::Dtroca, kChangeSettings, 1.0e-5, Ask::Within});
    c.push_back({"SLFWBK_Dtpmax_" + m.name, m, SLFWBK, Control::Dtpmax, kChangeSettings, 1.0e-5, Ask::NoWorse,
                 1.0e-3, 2});
  }
  // A massless node whose balance moves with its load: the cut step's
  // massless balance at the cut step's loads is where the step starts from.
  const Model weak = loaded_massless_on_weak_link();
  c.push_back({"SLMODE_Dtpmax_" + weak.name, weak, SLMODE, Control::Dtpmax, kChangeSettings, 1.0e-5,
               Ask::Falls, 1.0e-3, 1, 0.5});
  const std::vector<Model> loads{named("OrbitLoad"), named("TriangleLoad"), ordinary_box()};
  for (const Model& m : loads)
    for (const auto& [name, solve] :
         {std::pair<const char*, void (*)()>{"SLGEAR", SLGEAR}, {"SLGRDJ", SLGRDJ}})
      c.push_back({std::string(name) + "_Dtmax_" + m.name, m, solve, Control::Dtmax, kGearDtmax, 1.0e-7,
                   Ask::NoWorse, 1.0e-5});
  return c;
}

void set_control(Control control, double setting) {
  if (std::isnan(setting)) return;
  switch (control) {
    case Control::Dtpmax:
      cc::DTPMAX() = setting;
      break;
    case Control::Dtroca:
      cc::DTROCA() = setting;
      break;
    case Control::Dtmax:
      cc::DTMAX() = setting;
      break;
  }
}

class StepChangeControls : public RuntimeTest, public ::testing::WithParamInterface<Case> {};

TEST_P(StepChangeControls, ErrorFollowsTheControl) {
  const Case& c = GetParam();
  const std::vector<std::vector<double>> ref = reference(c.model);
  SolverRow row;
  row.name = c.name;
  row.solve = c.solve;
  std::vector<double> e, capacitive;
  std::vector<Where> at;
  std::string figures;
  for (const double setting : c.settings) {
    const Outcome out = run(c.model, row, kUndefined, [&] {
      cc::RELXCA() = c.relxca;
      set_control(c.control, setting);
    });
    EXPECT_FALSE(out.ended) << "at " << setting_text(setting) << " ended: " << out.fatal;
    at.emplace_back();
    e.push_back(error(c.model, out, ref, &at.back()));
    capacitive.push_back(error(c.model, out, ref, nullptr, true));
    char s[96];
    std::snprintf(s, sizeof s, "%s%.3g K at %s (%d steps)", figures.empty() ? "" : " / ", e.back(),
                  setting_text(setting).c_str(), out.steps);
    figures += s;
  }
  std::printf("%s: %s\n", c.name.c_str(), figures.c_str());
  const std::size_t n = e.size();
  for (std::size_t k = 0; k < n; ++k)
    EXPECT_TRUE(std::isfinite(e[k])) << "an output missing or not a number at "
                                     << setting_text(c.settings[k]);
  auto where = [&](std::size_t k) {
    return " (largest at " + std::to_string(at[k].time) + " s, node " + std::to_string(at[k].node) + ")";
  };
  if (c.capacitive > 0.0) {
    for (std::size_t k = n - 3; k < n - 1; ++k) {
      std::printf("%s: the nodes with a capacitance %.3g K at %s\n", c.name.c_str(), capacitive[k],
                  setting_text(c.settings[k]).c_str());
      EXPECT_LE(capacitive[k], c.capacitive)
          << "the nodes with a capacitance at " << setting_text(c.settings[k]);
    }
  }
  switch (c.ask) {
    case Ask::Falls:
      // The settings end in 0.25 and 0.1 K.
      if (e[n - 2] >= kFallFloor) {
        EXPECT_LE(e[n - 2], e[0] / 4.0) << "not fallen x 4 to 0.25 K" << where(n - 2);
      }
      if (e[n - 1] >= kFallFloor) {
        EXPECT_LE(e[n - 1], e[n - 2] / 2.0) << "not fallen x 2 to 0.1 K" << where(n - 1);
      }
      break;
    case Ask::Within:
      for (std::size_t k = n - 2; k < n; ++k)
        EXPECT_LE(e[k], kWithin) << "at " << setting_text(c.settings[k]) << where(k);
      break;
    case Ask::NoWorse:
      for (std::size_t k = c.first; k < n; ++k)
        EXPECT_LE(e[k], kWorse * e[k - 1] + c.floor)
            << "at " << setting_text(c.settings[k]) << " worse than at " << setting_text(c.settings[k - 1])
            << where(k);
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, StepChangeControls, ::testing::ValuesIn(cases()), NameBy<&Case::name>{});

}  // namespace
}  // namespace tnet::test::convergence
