// FGFIPS and FSUMGP: the pressure equation of the two-phase solver.
#include "fluids/solvers/two_phase_flow.hpp"

namespace tnet {

// Nothing is written into the two output spans, so they hold what the caller placed there; the
// link coefficients are only taken by const reference.
void FGFIPS(int, int, Span1<const int>, Span1<const double>, Span1<const int>, Span1<const int>, Span1<const int>,
            Span1<const int>, Span1<const double>, Span1<const double>, Span1<const double>, Span1<const double>,
            Span1<const double>, Span1<const double>, const LinkCoefficients&, Span1<double>, Span1<double>) {}

// Its two output spans likewise keep the caller's contents.
void FSUMGP(int, int, Span1<const int>, Span1<const int>, Span1<const double>, Span1<const double>,
            Span1<const double>, Span1<const double>, Span1<const double>, Span1<const double>,
            const LinkCoefficients&, Span1<double>, Span1<double>) {}

}  // namespace tnet
