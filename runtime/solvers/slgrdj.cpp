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
// residual (col::kCorrection, 0 for other nodes) and the diagonal
// (col::kCorrector) of
// every diffusion node (S6JCLC); delta_i = F_i / J_ii; the update and test
// (S6CONV).
Correction S6CORR(const Frame& frame, const History& h) {
  const ModelStore& s = store();
  const int n = h.n;
  const Span1<double> f = h.column(col::kCorrection);
  const Span1<const double> b = h.column(col::kHistory);
  const Span1<double> diagonal = h.column(col::kCorrector);
  const Span1<double> bound = h.column(col::kBound);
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
        if (s.STATUS(i) != 'D') {
          f(i) = 0.0;
          bound(i) = -1.0;
          continue;
        }
        const Balance bal = node_balance(i, alpha, b(i), nullptr, "S6JCLC");
        f(i) = bal.f;
        diagonal(i) = bal.diagonal;
        bound(i) = bal.bound;
      }
    }
    {
      PassGuard guard("S6CORR");
      for (int i = 1; i <= n; ++i) {
        guard.pass();
        if (s.STATUS(i) != 'D') continue;
        if (std::abs(diagonal(i)) < 1.0e-37)
          node_fatal(frame.text("Singular matrix in corrector@"), i, 8, frame.name());
        f(i) = f(i) / diagonal(i);
      }
    }

    if (update_and_test(frame, f, bound, false, "S6CONV")) return {alpha, true, false};
    if (cc::RELXCC() > previous) return {alpha, false, false};
    previous = cc::RELXCC();
  }
}

}  // namespace solver::gear

void SLGRDJ() { solver::gear::run_gear(false); }

}  // namespace tnet
