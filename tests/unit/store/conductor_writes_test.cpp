// The store's conductor write counter: every mutable access path of GLIN,
// GRAD and GFLO moves it, reads never do (the solvers copy the values beside
// their neighbour tables and copy again only when it has moved).
#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>

#include "store/layout.hpp"
#include "store/store.hpp"
#include "support/harness.hpp"
#include "support/param_names.hpp"

namespace tnet {
namespace {

// A conductor block of the store by name.
struct Conductors {
  const char* name;
  CountedBlock<double> ModelStore::*values;
};
TNET_PRINT_CASE_AS(Conductors, name)

struct Access {
  std::string name;
  std::function<void(CountedBlock<double>&)> touch;
};

class ConductorWrites : public ::testing::TestWithParam<Conductors> {
 protected:
  ConductorWrites() {
    test::reset_all();
    ModelStore& s = store();
    s.FLAGS(flag::kGL) = 3;
    s.FLAGS(flag::kGR) = 3;
    s.FLAGS(flag::kGF) = 3;
    s.allocate();
  }
  CountedBlock<double>& block() { return store().*(GetParam().values); }
};

TEST_P(ConductorWrites, EveryMutableAccessPathMovesTheCounter) {
  const Access paths[] = {
      {"element", [](CountedBlock<double>& b) { b(2) = 5.0; }},
      {"data", [](CountedBlock<double>& b) { b.data()[1] = 5.0; }},
      {"all", [](CountedBlock<double>& b) { b.all()[1] = 5.0; }},
      {"window", [](CountedBlock<double>& b) { b.window(2, 2)[0] = 5.0; }},
      {"fill", [](CountedBlock<double>& b) { b.fill(5.0); }},
      {"block", [](CountedBlock<double>& b) { b.block()(2) = 5.0; }},
      {"allocate", [](CountedBlock<double>& b) { b.allocate(3, 5.0); }},
  };
  for (const Access& a : paths) {
    const unsigned long long before = store().conductor_writes();
    a.touch(block());
    EXPECT_NE(store().conductor_writes(), before) << a.name;
  }
}

TEST_P(ConductorWrites, ReadsLeaveTheCounterStill) {
  block()(2) = 7.0;
  const ModelStore& s = store();
  const CountedBlock<double>& b = s.*(GetParam().values);
  const unsigned long long before = s.conductor_writes();
  double sum = b(2) + b.data()[1] + b.all()[1] + b.block()(2);
  const Block<double>& plain = b;  // as a routine that reads a block receives it
  sum += plain(2);
  EXPECT_EQ(sum, 35.0);
  EXPECT_EQ(b.size(), 3);
  EXPECT_EQ(s.conductor_writes(), before);
}

INSTANTIATE_TEST_SUITE_P(Blocks, ConductorWrites,
                         ::testing::Values(Conductors{"GLIN", &ModelStore::GLIN},
                                           Conductors{"GRAD", &ModelStore::GRAD},
                                           Conductors{"GFLO", &ModelStore::GFLO}),
                         test::NameBy<&Conductors::name>{});

}  // namespace
}  // namespace tnet
