// Transport time lag: history, node throughput and delayed lookup.
#include "fluids/solvers/time_lag.hpp"

namespace tnet {

namespace fluid {

// Slots are columns of rows() entries each: with NFN = 3 (4 rows), row 2 of slot 3 is element (3 -
// 1) * 4 + 2 = 10 of the 1-based history.
double& TimeLag::at(int row, int slot) const { return history(static_cast<long long>(slot - 1) * rows() + row); }
// The row count follows from the history's size; with nhist of 0 or below it is 0.
int TimeLag::rows() const { return nhist > 0 ? static_cast<int>(history.size() / nhist) : 0; }
bool time_lag_on() { return false; }
// Only the clock moves here: the slot returned is counte as it stands.
int advance_time_lag(TimeLag& lag, std::span<const double>, std::span<const double>, double DT) {
  lag.clock += DT;
  return lag.counte;
}

}  // namespace fluid

void GHIINI(int& NODE, std::span<const double>, std::span<const double>, double, double, double&, double&, int,
            Span1<double>) {
  // NODE ends at 1; the history, G and GT are left as they came.
  NODE = 1;
}
void SGNODM(const Block<char>&, const Block<double>&, const Block<char>&, const Block<double>&, double, int, double& W,
            int, const Block<int>&, const Block<int>&, int, int, int, const Block<char>&) {
  // W is 0 for every node.
  W = 0.0;
}
void SGTDEL(int, int, double, int, int, double, int& K, double& TD, Span1<const double>) {
  // K = 0 and TD = 0 whatever the inputs.
  K = 0;
  TD = 0.0;
}

}  // namespace tnet
