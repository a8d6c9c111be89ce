// A small deterministic random generator (splitmix64) with draws that use
// only integer arithmetic and correctly rounded double operations, so that
// the same seed gives the same numbers on every platform and compiler.
#pragma once

#include <cstdint>

namespace tnet::modelgen {

class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}

  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }

  // Uniform in [0, 1), 53 bits.
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

  // Uniform in [lo, hi).
  double uniform(double lo, double hi) { return lo + (hi - lo) * unit(); }

  // Uniform integer in [0, n), without modulo bias; n > 0.
  uint64_t below(uint64_t n) {
    const uint64_t limit = UINT64_MAX - UINT64_MAX % n;
    uint64_t x = next();
    while (x >= limit) x = next();
    return x % n;
  }

  // The generator of one purpose of a model: each purpose draws from its own
  // stream, so that adding draws for one purpose moves no other's numbers.
  static Rng derive(uint64_t seed, uint64_t purpose) {
    Rng r(seed ^ (purpose * 0xD1B54A32D192ED03ULL));
    r.next();
    return r;
  }

 private:
  uint64_t state_;
};

}  // namespace tnet::modelgen
