// Two chains of 70 nodes (1000 J/K each, neighbours tied by 1E5 W/K), one at
// 100 C and one at 20 C, joined end to end by a 1E5 tie that VARIABLES1
// closes at 600 s; against the network solved exactly (its symmetric
// eigenvectors), at every step end after the join. The exact network evens
// the step out within seconds; the trapezoid (SLCRNC with ARITH 0, SLFWBK)
// carries its fast modes with their sign flipped at every step: the nodes
// next to the tie stay about half the 80 K difference off, at any DTIMEI far
// above C / G (10 ms), but it does not grow. With ARITH > 0 the tied nodes
// take backward Euler steps and the ringing is gone within a few steps.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "network.hpp"
#include "solvers/solvers.hpp"
#include "store/control_constants.hpp"
#include "store/store.hpp"
#include "support/param_names.hpp"
#include "support/stub_model.hpp"
#include "transient_fixture.hpp"

namespace tnet {
namespace {

constexpr int kChain = 70, kNodes = 2 * kChain;
constexpr double kTie = 1.0e5, kCap = 1000.0, kJoin = 600.0;

// The exact temperatures t seconds after the join.
class Joined {
 public:
  Joined() {
    Eigen::MatrixXd a = Eigen::MatrixXd::Zero(kNodes, kNodes);
    for (int i = 0; i + 1 < kNodes; ++i) {
      a(i, i) += kTie / kCap;
      a(i + 1, i + 1) += kTie / kCap;
      a(i, i + 1) -= kTie / kCap;
      a(i + 1, i) -= kTie / kCap;
    }
    es_.compute(a);
    Eigen::VectorXd t0(kNodes);
    for (int i = 0; i < kNodes; ++i) t0(i) = i < kChain ? 100.0 : 20.0;
    c_ = es_.eigenvectors().transpose() * t0;
  }
  Eigen::VectorXd at(double t) const {
    Eigen::VectorXd y = c_;
    for (int j = 0; j < kNodes; ++j) y(j) *= std::exp(-es_.eigenvalues()(j) * t);
    return es_.eigenvectors() * y;
  }

 private:
  Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> es_;
  Eigen::VectorXd c_;
};

struct Row {
  std::string name;
  void (*solve)();
  double arith, dt;
  double bound;      // at every step end after the join
  int settled_from;  // steps after which the bound is 0.01 K (0: never)
};
TNET_PRINT_CASE_AS(Row, name);

class TiedChainsJoined : public test::TransientSteps, public ::testing::WithParamInterface<Row> {};

TEST_P(TiedChainsJoined, EveryStepAfterTheJoinAgainstTheExactNetwork) {
  const Row& row = GetParam();
  test::Network n;
  for (int i = 1; i <= kNodes; ++i) n.nodes.push_back(i);
  for (int i = 1; i < kNodes; ++i) n.gl.push_back({i, i + 1, i == kChain ? 0.0 : kTie});
  test::load_network(n);
  ModelStore& s = store();
  for (int i = 1; i <= kNodes; ++i) {
    s.CAP(i) = kCap;
    s.TEMP(i) = i <= kChain ? 100.0 : 20.0;
  }
  test::undefined_controls();
  cc::NLOOP() = 500;
  cc::RELXCA() = 1.0e-6;
  cc::ARITH() = row.arith;
  cc::DTIMEI() = row.dt;
  cc::TIMEO() = 0.0;
  cc::TIMEND() = kJoin + 12 * row.dt;
  cc::OUTINT() = cc::TIMEND();
  test::stub_model().variables1 = [] {
    if (cc::TIMEO() >= kJoin) store().GLIN(kChain) = kTie;
  };
  std::vector<double> worst;
  const Joined exact;
  test::stub_model().variables2 = [&] {
    if (cc::TIMEN() <= kJoin) return;
    const Eigen::VectorXd e = exact.at(cc::TIMEN() - kJoin);
    double w = 0.0;
    for (int i = 1; i <= kNodes; ++i) w = std::max(w, std::abs(store().TEMP(i) - e(i - 1)));
    worst.push_back(w);
  };
  row.solve();
  EXPECT_TRUE(boxes().empty()) << listing_.text();
  ASSERT_EQ(worst.size(), 12u);
  for (std::size_t k = 0; k < worst.size(); ++k) {
    SCOPED_TRACE(k + 1);
    const bool settled = row.settled_from > 0 && static_cast<int>(k + 1) >= row.settled_from;
    EXPECT_LE(worst[k], settled ? 0.01 : row.bound);
  }
  std::printf("%s: %.3g K after the first step, %.3g K after the twelfth\n", row.name.c_str(), worst.front(),
              worst.back());
}

INSTANTIATE_TEST_SUITE_P(Solvers, TiedChainsJoined,
                         ::testing::Values(Row{"SLCRNC_Arith0_60", SLCRNC, 0.0, 60.0, 40.0, 0},
                                           Row{"SLFWBK_60", SLFWBK, 0.0, 60.0, 40.0, 0},
                                           Row{"SLCRNC_Arith0_600", SLCRNC, 0.0, 600.0, 40.0, 0},
                                           Row{"SLCRNC_Arith05_60", SLCRNC, 0.5, 60.0, 10.0, 8},
                                           Row{"SLCRNC_Arith05_600", SLCRNC, 0.5, 600.0, 2.0, 4}),
                         test::NameBy<&Row::name>{});

}  // namespace
}  // namespace tnet
