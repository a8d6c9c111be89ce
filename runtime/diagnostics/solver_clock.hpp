// The solver-entry clock: a line on the error output at each entry of
// SOLCYC and SOLVFM (where the deliverables' solutions start), for timing
// the start-up of a run from outside (bench/run_times.py). Written only
// while the environment variable TNET_SOLVER_CLOCK is set; listings and run
// files never see it.
#pragma once

#include <string_view>

namespace tnet {

// "solver entry NAME at SECONDS" on the error output, SECONDS the monotonic
// clock of the machine (CLOCK_MONOTONIC, shared by every process), when
// TNET_SOLVER_CLOCK is set; nothing otherwise.
void note_solver_entry(std::string_view solver);

}  // namespace tnet
