// The heat-load routines of CORDANE: the orbit loads (QS0101) from its
// position table, the constant loads (QS0102) from its load table, and the
// hooks QS0103 and GM0001, which do nothing.
#include "block_frames.hpp"
#include "load_tables.hpp"

namespace tnet {

// The orbit loads from the position table; the constant loads of nodes 1 to
// M from the load table.
void QS0101() { frame::orbit_loads(cordane::kPositionTable); }

void QS0102() { frame::constant_loads(cordane::kLoadTable); }

void QS0103() {}

void GM0001(int& /*FLAG*/) {}

}  // namespace tnet
