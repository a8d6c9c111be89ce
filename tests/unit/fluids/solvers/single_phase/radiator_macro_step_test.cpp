// Whole runs of FLTMTS on a radiator: the walls solved once per macro-step
// with the fluid held at the macro-step's start give an error first order
// in DTIMEI, whatever FSTEPS, where FLTNTS's common step is second order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fluids/solvers/single_phase/single_phase.hpp"
#include "single_phase_fixture.hpp"

namespace tnet {
namespace {

class Radiator : public test::SinglePhaseTest {
 protected:
  // 0.002 kg/s of water held at 60 C into pipe nodes 102 .. 105 (D 0.02 m,
  // L 0.5 m, at 60 C), outlet 106 held at pressure; each pipe node cooled
  // by GL 5 W/K to a 2000 J/K panel (61 .. 64, from -50 C) radiating 0.5 m2
  // to space (node 99 at 0 K). To 4000 s, outputs every 400 s, the panels'
  // temperatures recorded.
  void load_radiator(double dtimei, int fsteps) {
    mdb::Model m("RADIATOR");
    test::add_radiator(m, 'K', 60.0, 0.0);
    load_run(m);
    store().FMSOR(fluid(101)) = 0.002;
    cc::RELXCA() = 1.0e-6;
    cc::NLOOP() = 100;
    cc::FSTEPS() = fsteps;
    cc::DTIMEI() = dtimei;
    cc::DTMIN() = 1.0e-3;
    cc::TIMEND() = 4000.0;
    cc::OUTINT() = 400.0;
    panels_.clear();
    blocks_.on_output = [this] {
      std::vector<double> t;
      for (int k = 1; k <= 4; ++k) t.push_back(store().TEMP(thermal(60 + k)));
      panels_.push_back(t);
    };
  }

  // The largest difference at the outputs from `reference`.
  double worst_against(const std::vector<std::vector<double>>& reference) const {
    EXPECT_EQ(panels_.size(), reference.size());
    double worst = 0.0;
    for (std::size_t k = 0; k < panels_.size() && k < reference.size(); ++k)
      for (std::size_t j = 0; j < 4; ++j) worst = std::max(worst, std::abs(panels_[k][j] - reference[k][j]));
    return worst;
  }

  std::vector<std::vector<double>> panels_;
};

TEST_F(Radiator, FltmtsMacroStepErrorIsFirstOrder) {
  // Against FLTNTS on 1 s steps: about 0.54 K at DTIMEI 10 and 5 to 6 K at
  // 100 under FLTMTS, for one sub-step per macro-step as for ten; FLTNTS
  // 0.008 K at 10.
  load_radiator(1.0, 1);
  FLTNTS();
  const std::vector<std::vector<double>> reference = panels_;
  load_radiator(10.0, 1);
  FLTNTS();
  EXPECT_LT(worst_against(reference), 0.02);
  for (const int fsteps : {1, 4, 10}) {
    SCOPED_TRACE("FSTEPS " + std::to_string(fsteps));
    load_radiator(10.0, fsteps);
    FLTMTS();
    const double at10 = worst_against(reference);
    load_radiator(100.0, fsteps);
    FLTMTS();
    const double at100 = worst_against(reference);
    EXPECT_GT(at10, 0.4);
    EXPECT_LT(at10, 0.7);
    EXPECT_GT(at100 / at10, 8.0);
    EXPECT_LT(at100 / at10, 12.0);
  }
}

}  // namespace
}  // namespace tnet
