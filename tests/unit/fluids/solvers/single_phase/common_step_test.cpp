// The common-step schemes with fluid nodes (the scheme fixture's water line
// with an inlet, a pipe, a node without storage and a held node): how
// FLTNEX and FLTNIM combine the thermal and the fluid parts of a step.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fluids/solvers/single_phase/thermal_schemes_impl.hpp"
#include "scheme_fixture.hpp"

namespace tnet {
namespace {

class CommonStep : public test::SchemeTest {
 protected:
  double largest_fluid_change() {
    double d = 0.0;
    for (std::size_t i = 0; i < fn_.size(); ++i) d = std::max(d, std::abs(fn_[i] - f0_[i]));
    return d;
  }
  std::vector<double> twork_{0.0}, wnd_{0.0};
  std::vector<int> tflags_{0}, fflags_ = std::vector<int>(5, 0);
  fluid::TimeLag lag_;
  fluid::TiedPasses tied_;  // not opened: no thermal nodes
};

TEST_F(CommonStep, ImplicitStepOfTheFluidAloneTakesTheFluidChange) {
  std::vector<int> order{1, 2, 3, 4, 5};
  std::vector<double> fwork(5, 0.0);
  int niter = 0;
  double dthmax = -1.0;
  FLTNIM(span(t0_), span(twork_), span(tp_), span(f0_), span(fwork), span(fn_), span(cpf_), span(rhof_),
         span(volc_), Span1<const int>(order.data(), 5), Span1<int>(tflags_.data(), 1),
         Span1<int>(fflags_.data(), 5), span(wnd_), "NY", lag_, tied_, niter, dthmax);
  // No thermal change was computed: DTHMAX is the fluid one.
  EXPECT_GT(dthmax, 0.0);
  EXPECT_EQ(dthmax, largest_fluid_change());
  EXPECT_EQ(fn(10), 60.0);
  EXPECT_EQ(fn(13), 40.0);
  EXPECT_EQ(blocks_.soltyps(), std::vector<std::string>(static_cast<std::size_t>(niter), "THERMAL"));
  EXPECT_TRUE(cc::SOLTYP().blank());
  EXPECT_LE(cc::FRLXCC(), cc::FRLXCA());
}

TEST_F(CommonStep, ExplicitStepCountsTheThermalAndTheFluidPasses) {
  cc::RELXCA() = 1e-9;
  cc::RLCOUR() = 1.0;
  cc::DTCOUR() = 1e38;
  int niter = 0;
  double dthmax = -1.0;
  fluid::TiedPasses tied;
  tied.open();
  FLTNEX(span(t0_), span(tp_), span(f0_), span(fn_), span(volc_), span(wnd_), "YY", lag_, tied, niter,
         dthmax);
  // The thermal network is one boundary node: one FSTARH pass; the node
  // without storage needs a few Newton passes of its own.
  const std::size_t calls = blocks_.soltyps().size();
  EXPECT_EQ(static_cast<std::size_t>(niter), calls);
  EXPECT_GE(niter, 3);
  EXPECT_EQ(dthmax, largest_fluid_change());
  EXPECT_GT(dthmax, 0.0);
  // The fluid nodes continue the minimum that FSTDIF started afresh.
  EXPECT_LT(cc::CSGMIN(), 1e38);
  EXPECT_DOUBLE_EQ(cc::DTIMEI(), 0.95 * cc::CSGMIN());
  EXPECT_TRUE(cc::SOLTYP().blank());
}

}  // namespace
}  // namespace tnet
