// note_solver_entry: the solver-entry clock line.
#include "diagnostics/solver_clock.hpp"

#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace tnet {

void note_solver_entry(std::string_view solver) {
  // Any value of the variable, even an empty one, turns the line on.
  if (std::getenv("TNET_SOLVER_CLOCK") == nullptr) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // The precision argument bounds the name, since a string_view need not be null-terminated;
  // nanoseconds are zero-padded to nine digits.
  std::fprintf(stderr, "solver entry %.*s at %lld.%09ld\n", static_cast<int>(solver.size()), solver.data(),
               static_cast<long long>(now.tv_sec), static_cast<long>(now.tv_nsec));
  std::fflush(stderr);
}

}  // namespace tnet
