// What the step tests of the transient solvers share: a record of the calls
// of the model's blocks with the times each saw, their small network, and
// event-time arrays.
#pragma once

#include <ostream>
#include <utility>
#include <vector>

#include "network.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "support/stub_model.hpp"

namespace tnet::test {

struct Call {
  char block;  // '1' VARIABLES1, '2' VARIABLES2, 'O' OUTPUTS
  double timem, timen, timeo, dtimeu;
  int loopct;
  friend bool operator==(const Call&, const Call&) = default;
};

inline std::ostream& operator<<(std::ostream& o, const Call& c) {
  return o << c.block << "(M " << c.timem << ", N " << c.timen << ", O " << c.timeo << ", U " << c.dtimeu
           << ", L " << c.loopct << ")";
}

// Records every block call into `calls` while alive (the hooks stay set).
struct CallRecorder {
  CallRecorder() {
    stub_model().variables1 = record('1');
    stub_model().variables2 = record('2');
    stub_model().outputs = record('O');
  }
  std::function<void()> record(char b) {
    return [this, b] { calls.push_back({b, cc::TIMEM(), cc::TIMEN(), cc::TIMEO(), cc::DTIMEU(), cc::LOOPCT()}); };
  }
  std::vector<Call> of(char b) const {
    std::vector<Call> r;
    for (const Call& c : calls)
      if (c.block == b) r.push_back(c);
    return r;
  }
  // The step ends VARIABLES2 saw, and the output times.
  std::vector<double> step_ends() const { return times_of('2'); }
  std::vector<double> output_times() const { return times_of('O'); }
  std::vector<double> times_of(char b) const {
    std::vector<double> r;
    for (const Call& c : of(b)) r.push_back(c.timen);
    return r;
  }
  std::vector<Call> calls;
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
    for (std::size_t k = 0; k < values.size(); ++k) s.ARRR(2 * (i - 1) + 1 + static_cast<long long>(k)) = values[k];
  }
}

}  // namespace tnet::test
