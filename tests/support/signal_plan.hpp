// The signals a test model program raises itself at a chosen point of its
// run, so that a test of the interrupt handling has nothing racing: an
// environment variable "A,B,...:point" lists the signals' numbers and names
// the point. Header only, for the test model programs.
#pragma once

#include <time.h>

#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace tnet::test {

inline constexpr std::int64_t kNsPerSecond = 1'000'000'000;

// The signals that the environment variable `variable` plans at `point`,
// none when it is not set or names another point.
inline std::vector<int> planned_signals(const char* variable, std::string_view point) {
  const char* plan = std::getenv(variable);
  if (plan == nullptr) return {};
  const std::string_view p(plan);
  const std::size_t colon = p.find(':');
  if (colon == std::string_view::npos || p.substr(colon + 1) != point) return {};
  std::vector<int> sigs;
  for (std::string_view rest = p.substr(0, colon); !rest.empty();) {
    const std::string_view item = rest.substr(0, rest.find(','));
    int sig = 0;
    std::from_chars(item.data(), item.data() + item.size(), sig);
    sigs.push_back(sig);
    rest = item.size() < rest.size() ? rest.substr(item.size() + 1) : std::string_view{};
  }
  return sigs;
}

inline std::int64_t monotonic_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * kNsPerSecond + ts.tv_nsec;
}

// Sleeps until the monotonic clock reads `at`; a sleep that a signal cuts
// short goes on.
inline void sleep_until_ns(std::int64_t at) {
  const timespec t{static_cast<time_t>(at / kNsPerSecond), static_cast<long>(at % kNsPerSecond)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) != 0) {
  }
}

// Raises the signals in order, each `gap_ns` after the one before by the
// monotonic clock (a loaded machine can only lengthen the gaps). Returns
// when the first was raised, 0 when there was none.
inline std::int64_t raise_signals(const std::vector<int>& sigs, std::int64_t gap_ns) {
  if (sigs.empty()) return 0;
  const std::int64_t first = monotonic_ns();
  for (std::size_t k = 0; k < sigs.size(); ++k) {
    if (k > 0) sleep_until_ns(first + static_cast<std::int64_t>(k) * gap_ns);
    std::raise(sigs[k]);
  }
  return first;
}

}  // namespace tnet::test
