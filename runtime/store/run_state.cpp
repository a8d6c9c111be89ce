#include "store/run_state.hpp"

#include <cstdio>

#include "io/units.hpp"

namespace tnet {

RunState& run_state() {
  // Built on first use, so that code running during static initialisation
  // finds it ready.
  static RunState state;
  return state;
}

void reset_run_state() {
  io::reset_units();
  std::FILE* const out = run_state().units.standard_output;
  run_state() = RunState{};
  run_state().units.standard_output = out;
  run_state().units.connect_listing();
}

}  // namespace tnet
