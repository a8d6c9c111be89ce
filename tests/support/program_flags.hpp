// FLAGS as a generated main program sets them, from a model description (the
// writer's mdb::Model::flags(), a test program's program_flags(), a
// deliverable's description): word k at [k - 1]. Header only, so that test
// model programs and benchmarks use it without the test library.
#pragma once

#include <array>

#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet::test {

using Flags = std::array<int, flag::kWords>;

inline void set_flags(const Flags& words) {
  for (int k = 1; k <= flag::kWords; ++k) store().FLAGS(k) = words[static_cast<std::size_t>(k - 1)];
}

}  // namespace tnet::test
