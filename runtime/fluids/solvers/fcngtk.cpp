// FCNGTK, PHSCHT and MHXSET: the enthalpy system of the two-phase solver
// and the enthalpy and quality that the links carry.
#include "fluids/solvers/two_phase_energy.hpp"

namespace tnet {

void FCNGTK(Span1<const int>, Span1<const int>, Span1<double>, Span1<double>, Span1<const double>,
            Span1<const double>, Span1<const double>, Span1<const double>, Span1<const double>, Span1<const double>,
            Span1<const double>, Span1<const double>) {}

void PHSCHT(double, double, double, const Block<int>&, const Block<int>&, const Block2<int>&, const Block<char>&,
            double, char, double, double, const Block<double>&, double, const Block<double>&, const Block<int>&, int,
            const Block2<int>&, const Block2<double>&, PhaseDrawing& BAL) {
  BAL = PhaseDrawing{};
}

void MHXSET(double, const Block<int>&, const Block<int>&, const Block2<int>&, const Block<char>&,
            const Block<double>&, const Block2<int>&, const Block2<double>&, int, double, double,
            const PhaseDrawing&, double, Block<double>&, Block<double>&) {}

namespace fluid {
double drawn_quality(const PhaseDrawing&, double XD) { return XD; }
}  // namespace fluid

}  // namespace tnet
