// FGENFI: entry and set-up of the two-phase solver (work in progress).
#include "fluids/solvers/two_phase.hpp"

namespace tnet {

void FGENFI() {}
// Writes only its two reference outputs: NSUB and SIZE come back as 0, and the integer spans it
// receives keep whatever the caller put in them.
void FPNTER(int, const Block<int>&, const Block<int>&, int, int, const Block<char>&, Span1<int>, Span1<int>,
            Span1<int>, Span1<int>, Span1<int>, int& NSUB, Span1<int>, Span1<int>, int& SIZE) {
  NSUB = 0;
  SIZE = 0;
}
void FGFIIN(const Block<double>&, const Block<double>&, const Block<Name24>&, int, int, double,
            const Block<double>&, double, const Block<double>&, Span1<double>, Span1<double>, Span1<double>) {}
// The two writable blocks at the end are left as they arrived; nothing is read from the inputs.
void MHXINI(const Block<double>&, int, const Block2<int>&, const Block<double>&, const Block<int>&,
            const Block<int>&, const Block<Name24>&, int, const Block<double>&, const Block<int>&, int, int, int,
            const Block<char>&, const Block2<int>&, const Block2<double>&, const Block<double>&, Block<double>&,
            Block<double>&) {}
void SCKCSG(const Block<double>&, int, const Block<char>&, double&, int&, double, double) {}
void FGFIIT(fluid::TwoPhaseWork&, double, double) {}
void FFITST(fluid::TwoPhaseWork&, fluid::StepControl&) {}
void SFICOU(const Block<double>&, const Block<double>&, const Block2<int>&, const Block<double>&,
            const Block<Name24>&, const Block<double>&, int, int, int, const Block<double>&, const Block<double>&,
            double&) {}
void TSTAB2(fluid::TwoPhaseWork&) {}
// Reports convergence on every call through ICONV = 1 and leaves both reference reals unchanged.
void FGFITR(fluid::TwoPhaseWork&, int, double&, double&, int& ICONV) { ICONV = 1; }
// NPASS comes back 0 and ICONVT 1 whatever the work record holds, so a caller sees no passes and
// convergence at once.
void FWBKT3(fluid::TwoPhaseWork&, int, int, int& NPASS, int& ICONVT) {
  NPASS = 0;
  ICONVT = 1;
}
// Every reference real and every block keeps the caller's value.
void SNGSUM(const Block<double>&, const Block<double>&, const Block<double>&, int, int, int, int, int, double,
            const Block<double>&, double, const Block<double>&, double&, double&, double&, double&, double&,
            double&, const Block<char>&, const Block<char>&, const Block<char>&, int, const Block<char>&,
            const Block<int>&, const Block<int>&) {}
// The four reference outputs among its arguments are returned as they came in.
void FBTCL3(double, double, double, int, double, double, double, double, double, double, double, double, double,
            double, double, double, double, double, double, double, double&, double, int, int&, double&, int&) {}
namespace fluid {
// The output factor keeps the value the caller set before the call.
void relax_factor(double, double, double&) {}
}  // namespace fluid

}  // namespace tnet
