// FCMOMK, SMFLX1, SMFLX2 and SGFLIN: the linearised momentum of the mass
// flow links of the two-phase solver.
#include "fluids/solvers/two_phase_flow.hpp"

namespace tnet {

void FCMOMK(int, Span1<const double>, Span1<const double>, Span1<const double>, Span1<const double>,
            const LinkCoefficients&) {}

void SMFLX1(const Block<int>&, const Block<int>&, const Block2<int>&, const Block<char>&, const Block<double>&,
            const Block<double>&, const Block<char>&, int, double, int, int, double, double, double, double,
            double& MF1, double& MF2) {
  MF1 = MF2 = 0.0;
}

void SMFLX2(const Block<int>&, const Block<int>&, const Block2<int>&, const Block<char>&, const Block<double>&,
            const Block<double>&, const Block<char>&, int, double, int, int, double, double, double, double,
            double& MF1, double& MF2) {
  MF1 = MF2 = 0.0;
}

void SGFLIN(const Block<int>&, const Block<int>&, const Block<char>&, const Block2<int>&, int, const Block<double>&,
            int, double& SUM) {
  SUM = 0.0;
}

}  // namespace tnet
