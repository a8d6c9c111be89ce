// The operation blocks of a model for unit tests that run the case driver or
// a solver without a model program: each block calls its hook when set.
#pragma once

#include <functional>

namespace tnet::test {

struct StubModel {
  std::function<void()> initial, execution, variables1, variables2, outputs;
};

// The hooks the stub blocks call; reset_all() clears them.
StubModel& stub_model();

}  // namespace tnet::test
