// SLGRDJ and its corrector S6CORR (with S6JINT, S6JCLC and S6CONV): the Gear
// solver of SLGEAR (slgear.cpp) with a diagonal corrector.
// S6CORR takes Newton steps node by node, each node's correction from its
// own row with the temperatures of the previous iteration, and gives up as
// soon as the largest correction grows; the step loop then shortens the step.
#include <cmath>
#include <cstddef>

#include "diagnostics/guard.hpp"
#include "model_program.hpp"
#include "solvers/node_fatal.hpp"
#include "solvers/slgear_impl.hpp"
#include "solvers/solvers.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

namespace solver::gear {

// Each iteration: VARIABLES1; alpha and B for all nodes (S6JINT); the
// residual (column 11, 0 for other nodes) and the diagonal (column 13) of
// every diffusion node (S6JCLC); delta_i = F_i / J_ii; the update and test
// (S6CONV).
Correction S6CORR(const Frame& frame, const History& h) {
  const ModelStore& s = store();
  const int n = h.n;
  std::span<double> f = h.column(11);
  std::span<const double> b = h.column(10);
  std::span<double> diagonal = h.column(13);
  cc::LOOPCT() = 0;
  double previous = 1.0e11;
  PassGuard iterations("S6CORR");
  for (;;) {
    iterations.pass();
    cc::LOOPCT() += 1;
    V10001();

    const double alpha = history_term(h, false, "S6JINT");
    {
      PassGuard guard("S6JCLC");
      for (int i = 1; i <= n; ++i) {
        guard.pass();
        const std::size_t x = static_cast<std::size_t>(i - 1);
        if (s.STATUS(i) != 'D') {
          f[x] = 0.0;
          continue;
        }
        const Balance bal = node_balance(i, alpha, b[x], nullptr, "S6JCLC");
        f[x] = bal.f;
        diagonal[x] = bal.diagonal;
      }
    }
    {
      PassGuard guard("S6CORR");
      for (int i = 1; i <= n; ++i) {
        guard.pass();
        if (s.STATUS(i) != 'D') continue;
        const std::size_t x = static_cast<std::size_t>(i - 1);
        if (std::abs(diagonal[x]) < 1.0e-37)
          node_fatal(frame.text("Singular matrix in corrector@"), i, 8, frame.name());
        f[x] = f[x] / diagonal[x];
      }
    }

    if (update_and_test(frame, f, false, "S6CONV")) return {alpha, true, false};
    if (cc::RELXCC() > previous) return {alpha, false, false};
    previous = cc::RELXCC();
  }
}

}  // namespace solver::gear

void SLGRDJ() { solver::gear::run_gear(false); }

}  // namespace tnet
