// The heat-load routines of DULMAR: the orbit loads (QS0101) from its
// position table, the constant loads (QS0102) from its load table, and the
// hooks QS0103 and GM0001, which do nothing.
#include "block_frames.hpp"
#include "load_tables.hpp"
#include "model/interpolation.hpp"

namespace tnet {

using dulmar::kLoadedNodes;

// For each loaded node j, in ascending order, with its table position k: its
// solar, albedo and earth tables (arrays 2N + 1 + k, k and N + 1 + k)
// interpolated linearly at TIMEM, folded into the orbit period (the first
// real user constant) from the start of the orbit time array N + 1.
void QS0101() {
  ModelStore& s = store();
  for (const dulmar::PositionRow& row : dulmar::kPositionTable) {
    const int j = row.node, k = row.table;
    s.QSOL(frame::node(j)) =
        INTCYC(cc::TIMEM(), frame::array(kLoadedNodes + 1), frame::array(2 * kLoadedNodes + 1 + k), 1,
               s.UCNR(frame::real_constant(1)), 0.0);
    s.QALB(frame::node(j)) = INTCYC(cc::TIMEM(), frame::array(kLoadedNodes + 1), frame::array(k), 1,
                                    s.UCNR(frame::real_constant(1)), 0.0);
    s.QEAR(frame::node(j)) =
        INTCYC(cc::TIMEM(), frame::array(kLoadedNodes + 1), frame::array(kLoadedNodes + 1 + k), 1,
               s.UCNR(frame::real_constant(1)), 0.0);
  }
}

// Rows 1 to M of the load table into QS, QA and QE of nodes 1 to M.
void QS0102() {
  ModelStore& s = store();
  for (int j = 1; j <= dulmar::kLoadRows; ++j) {
    const dulmar::LoadRow& row = dulmar::kLoadTable[j - 1];
    s.QSOL(frame::node(j)) = row.qs;
    s.QALB(frame::node(j)) = row.qa;
    s.QEAR(frame::node(j)) = row.qe;
  }
}

void QS0103() {}

void GM0001(int& /*FLAG*/) {}

}  // namespace tnet
