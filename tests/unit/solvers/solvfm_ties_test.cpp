// SOLVFM on networks with conductances far larger than the path to their
// boundary: the factorisation's pivot test fires, but the nodes are joined
// to a boundary, so the network is solved (to the accuracy its conditioning
// allows) instead of being refused as a floating group. A floating group
// is still refused, however hard it is tied, and a pivot that is not
// positive is reported as an ill-conditioned network.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "solvers/solvers.hpp"
#include "support/boxes.hpp"
#include "unit/solvers/steady_fixture.hpp"

namespace tnet {
namespace {

constexpr double kStefan = 5.670374419e-8;
constexpr double kTabs = 273.15;

class SolvfmTies : public test::SteadyTest {
 protected:
  void load_with(const std::function<void(mdb::Submodel&)>& build) {
    mdb::Model m("TIES");
    build(m.main());
    m.cc("DAMPT", 1.0);
    m.cc("NLOOP", 200);
    m.cc("RELXCA", 1.0e-3);
    m.cc("INBALA", 1.0);
    m.cc("INBALR", 0.001);
    m.cc("STEFAN", kStefan);
    m.cc("TABS", kTabs);
    m.cc("MLEVEL", 0);
    load_model(m);
  }
  static double temp(int user) {
    for (int k = 1; k <= store().FLAGS(flag::kThermalNodes); ++k)
      if (store().NUMBR(k) == user) return store().TEMP(k);
    ADD_FAILURE() << "no node " << user;
    return 0.0;
  }
};

// Node 1 (5 W) tied to node 2, which is joined by 1 W/K to boundary node 99
// at 0 C: T2 = 5 C and T1 = 5 + 5 / tie C. The bounds follow the
// conditioning (about tie / 1 W/K); at 1E12 the iterations may also end
// with the FAILURE that they did not converge.
TEST_F(SolvfmTies, TiedNodesAreSolved) {
  struct Case {
    double tie, bound;
    bool may_fail;
  };
  for (const Case c : {Case{1.0e6, 1.0e-6, false}, Case{1.0e9, 1.0e-3, false}, Case{1.0e12, 0.5, true}}) {
    SCOPED_TRACE("tie " + std::to_string(c.tie));
    test::reset_all();
    load_with([&](mdb::Submodel& top) {
      top.node(1, {.T = 20.0, .QI = 5.0});
      top.node(2, {.T = 20.0});
      top.node(99, {.T = 0.0, .type = 'B'});
      top.gl(1, 2, c.tie);
      top.gl(2, 99, 1.0);
    });
    const std::size_t before = test::boxes_in(listing_.lines()).size();
    SOLVFM();
    std::vector<test::Box> b = test::boxes_in(listing_.lines());
    b.erase(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(before));
    for (const test::Box& x : b) {
      EXPECT_EQ(x.severity, "FAILURE") << x.text;
      EXPECT_TRUE(c.may_fail) << x.text;
      EXPECT_EQ(test::flat(x.text), test::flat("SOLVFM: Solution failed to converge@NLOOP count exceeded"));
    }
    if (!b.empty()) continue;
    EXPECT_NEAR(temp(2), 5.0, c.bound);
    EXPECT_NEAR(temp(1), 5.0 + 5.0 / c.tie, c.bound);
  }
}

// A box (1 W) tied by 1E6 W/K to a radiator of 1E-3 m2 facing space at
// -270 C: both near the radiator's balance, sigma 1E-3 (T^4 - 3.15^4) = 1 W.
TEST_F(SolvfmTies, TiedToARadiator) {
  load_with([](mdb::Submodel& top) {
    top.node(1, {.T = 20.0, .QI = 1.0});
    top.node(2, {.T = 20.0});
    top.node(99, {.T = -270.0, .type = 'B'});
    top.gl(1, 2, 1.0e6);
    top.gr(2, 99, 1.0e-3);
  });
  SOLVFM();
  EXPECT_TRUE(test::boxes_in(listing_.lines()).empty()) << listing_.text();
  const double radiator = std::pow(1.0 / (kStefan * 1.0e-3) + std::pow(3.15, 4), 0.25) - kTabs;
  EXPECT_NEAR(temp(2), radiator, 1e-3);
  EXPECT_NEAR(temp(1), radiator + 1.0e-6, 1e-3);
}

// What the search may not excuse. A pair tied by 1E8 and joined to nothing
// else, beside a grounded node: the floating group's FATAL ERROR, naming
// the pair's second node. A node tied by 1E12 to a node whose only path to
// the boundary is 1E-5 W/K: the path exists, but the pivot cancels to 0 in
// rounding: the ill-conditioned network's FATAL ERROR.
TEST_F(SolvfmTies, UnsolvableTiesEndTheRun) {
  struct Case {
    std::string name;
    std::function<void(mdb::Submodel&)> build;
    std::string text;
    int number;
  };
  const std::vector<Case> cases = {
      {"floating pair",
       [](mdb::Submodel& top) {
         top.node(1, {.T = 20.0, .QI = 5.0});
         top.node(99, {.T = 0.0, .type = 'B'});
         top.node(3, {.T = 10.0});
         top.node(4, {.T = 30.0});
         top.gl(1, 99, 1.0);
         top.gl(3, 4, 1.0e8);
       },
       "Singular submatrix encountered - run aborted@A group of nodes are connected to each other but not to a boundary - including node         4 of submodel TIES",
       1},
      {"ill-conditioned",
       [](mdb::Submodel& top) {
         top.node(1, {.T = 20.0, .QI = 5.0});
         top.node(2, {.T = 20.0});
         top.node(99, {.T = 0.0, .type = 'B'});
         top.gl(1, 2, 1.0e12);
         top.gl(2, 99, 1.0e-5);
       },
       "SOLVFM: Network too ill-conditioned to factor@", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::reset_all();
    load_with(c.build);
    const std::size_t before = test::boxes_in(listing_.lines()).size();
    test::expect_fatal(SOLVFM);
    const std::vector<test::Box> b = test::boxes_in(listing_.lines());
    ASSERT_EQ(b.size(), before + 1) << listing_.text();
    EXPECT_EQ(b.back().severity, "FATAL ERROR");
    EXPECT_EQ(b.back().routine, "S3SLVE");
    EXPECT_EQ(b.back().number, c.number);
    EXPECT_EQ(test::flat(b.back().text).rfind(test::flat(c.text), 0), 0u) << b.back().text;
  }
}

}  // namespace
}  // namespace tnet
