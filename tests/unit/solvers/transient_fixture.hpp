// What the step tests of the transient solvers share: their small network,
// event-time arrays and the fixture base of their tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "network.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "support/block_calls.hpp"
#include "support/boxes.hpp"
#include "support/harness.hpp"

namespace tnet::test {

// The base of the solvers' step tests: the block calls recorded, the boxes
// of the listing, and a run from time 0 with one output interval.
class TransientSteps : public RuntimeTest {
 protected:
  // Every control constant undefined, then a run from 0 to `end` with its
  // one output at the end.
  static void run_from_zero(double end) {
    undefined_controls();
    run_to(end);
  }
  // Another run from 0 to `end` with the controls as they stand, the
  // recorded calls forgotten.
  void restart(double end) {
    rec.clear();
    run_to(end);
  }
  std::vector<Box> boxes() { return boxes_in(listing_.lines()); }
  // The listing's last box is this one.
  void expect_last_box(const std::string& severity, int number, const std::string& routine,
                       const std::string& text) {
    const std::vector<Box> m = boxes();
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m.back().severity, severity);
    EXPECT_EQ(m.back().number, number);
    EXPECT_EQ(m.back().routine, routine);
    EXPECT_EQ(m.back().text, text);
  }

  BlockRecorder rec;

 private:
  static void run_to(double end) {
    cc::TIMEO() = 0.0;
    cc::TIMEND() = end;
    cc::OUTINT() = end;
  }
};

// Node 1 (C 100, at 100) cooling through GL 1 to boundary node 2 at 0: the
// network of the solvers' step tests, whose steps are easy to follow by hand.
inline void load_cooling_node() {
  Network n;
  n.nodes = {1, 2};
  n.gl = {{1, 2, 1.0}};
  load_network(n);
  ModelStore& s = store();
  s.STATUS(2) = 'B';
  s.CAP(1) = 100.0;
  s.TEMP(1) = 100.0;
  s.TEMP(2) = 0.0;
}

// User arrays 1.. of the given kinds and values (kind 5 or 6: event times).
inline void event_arrays(const std::vector<std::pair<int, std::vector<double>>>& arrays) {
  ModelStore& s = store();
  const int n = static_cast<int>(arrays.size());
  s.FLAGS(flag::kArrays) = n;
  s.ARPT.allocate(n);
  s.AINF.allocate(5 * n);
  s.ARRR.allocate(2 * n);
  for (int i = 1; i <= n; ++i) {
    const auto& [kind, values] = arrays[static_cast<std::size_t>(i - 1)];
    const int at = 5 * (i - 1) + 1;
    s.ARPT(i) = at;
    s.AINF(at) = kind;
    s.AINF(at + 1) = static_cast<int>(values.size());
    s.AINF(at + 2) = 2 * (i - 1) + 1;
    s.AINF(at + 3) = 1;
    s.AINF(at + 4) = static_cast<int>(values.size());
    for (std::size_t k = 0; k < values.size(); ++k)
      s.ARRR(2 * (i - 1) + 1 + static_cast<long long>(k)) = values[k];
  }
}

}  // namespace tnet::test
