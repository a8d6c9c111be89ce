#include "store/run_state.hpp"

namespace tnet {

namespace {
RunState g_run_state;
}

RunState& run_state() { return g_run_state; }
void reset_run_state() { g_run_state = RunState{}; }

}  // namespace tnet
