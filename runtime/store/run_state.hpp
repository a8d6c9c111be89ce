// State of the run that lives outside the model store: the running message
// numbers of the two reporters and other per-run counters. One object, so a
// test can reset everything between tests.
#pragma once

namespace tnet {

struct RunState {
  int seterx_number = 0;  // last number given by SETERX
  int errnew_number = 0;  // last number given by ERRNEW
};

RunState& run_state();
void reset_run_state();

}  // namespace tnet
