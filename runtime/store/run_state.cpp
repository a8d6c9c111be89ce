#include "store/run_state.hpp"

#include <cstdio>
#include <utility>
#include <vector>

#include "io/units.hpp"

namespace tnet {

RunState& run_state() {
  // Built on first use, so that code running during static initialisation
  // finds it ready.
  static RunState state;
  return state;
}

void reset_run_state() {
  std::vector<RunEndCloser> closers = std::move(run_state().closers);
  run_state().closers.clear();
  for (RunEndCloser& c : closers)
    if (c.close) c.close();
  io::reset_units();
  std::FILE* const out = run_state().units.standard_output;
  run_state() = RunState{};
  run_state().units.standard_output = out;
  run_state().units.connect_listing();
}

}  // namespace tnet
