// What the steady-state routines share: the conductor dimensions and the
// work-space tests of SOLVFM.
#include <algorithm>
#include <string>

#include "diagnostics/messages.hpp"
#include "solvers/steady_impl.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet::steady {

Dimensions conductor_dimensions() {
  const ModelStore& s = store();
  return {std::max(s.FLAGS(flag::kGF), 1), std::max(s.FLAGS(flag::kGL), 1), std::max(s.FLAGS(flag::kGR), 1)};
}

// The integer space is tested for 10 N words and the three dimensions,
// although 9 N and the dimensions are laid out.
std::int64_t integer_excess(int top, int N, const Dimensions& d, int DYSTOR) {
  return std::int64_t{top} + 10 * std::int64_t{N} + d.gf + d.gl + d.gr - DYSTOR;
}

std::int64_t real_excess(int top, int N, std::int64_t P, int DYSTOR) {
  return std::int64_t{top} + P + 3 * std::int64_t{N} - DYSTOR;
}

void report_short_space(std::int64_t excess, int number) {
  fatal(insufficient_work_space("SOLVFM", excess), number, "SOLVFM");
}

}  // namespace tnet::steady
