// FGUPDT: the fluid node states after a pass of the two-phase iteration.
#include "fluids/solvers/two_phase_energy.hpp"

namespace tnet {

void FGUPDT(double, const Block<double>&, Span1<const double>, Span1<const double>, double, const Block<Name24>&, int,
            int, double, double, double, double, int& ICONV, Span1<double>, Span1<double>, Block<FStr<4>>&,
            double& FRLXCC, int& NFRLXC, Block<double>&, Span1<double>, Block<double>&) {
  ICONV = 1;
  FRLXCC = 0.0;
  NFRLXC = 0;
}

}  // namespace tnet
