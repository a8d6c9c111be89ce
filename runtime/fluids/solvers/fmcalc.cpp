// FMCALC and MFCONT: the new link flows of one pass of the two-phase solver.
#include "fluids/solvers/two_phase_flow.hpp"

namespace tnet {

void FMCALC(int, Span1<const double>, Span1<const double>, Span1<const double>, Span1<const double>,
            Span1<const double>, Span1<const double>, Span1<const double>, const LinkCoefficients&) {}

double MFCONT(const Block<int>&, const Block<int>&, const Block2<int>&, const Block<char>&, const Block<double>&,
              const Block<double>&, int, int, Span1<const double>, Span1<const double>, double, Span1<const double>,
              Span1<const double>, Span1<const double>, Span1<const double>, const Block<double>&) {
  return 0.0;
}

}  // namespace tnet
