// checked_store() on a store of 3 thermal and 2 fluid nodes in one
// submodel: an index inside a block reaches the store's own element (a
// counted block counts the access as store() does); one outside it ends the
// run with a FATAL ERROR that names the block, the index and the block's
// elements, and the operation block when OPBLOK names one.
#include "model/checked_store.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "support/harness.hpp"

namespace tnet {
namespace {

class CheckedStoreTest : public test::RuntimeTest {
 protected:
  CheckedStoreTest() {
    ModelStore& s = store();
    s.FLAGS(flag::kThermalNodes) = 3;
    s.FLAGS(flag::kFluidNodes) = 2;
    s.FLAGS(flag::kSubmodels) = 1;
    s.allocate();
  }
};

TEST_F(CheckedStoreTest, AnIndexInsideReachesTheStoresOwnElement) {
  ModelStore& s = store();
  CheckedStore c = checked_store();
  c.TEMP(3) = 42.0;
  EXPECT_EQ(s.TEMP(3), 42.0);
  EXPECT_EQ(&c.FTEMP(1), &s.FTEMP(1));
  EXPECT_EQ(&c.MDIR(mdir::kThermalNodes, 2), &s.MDIR(mdir::kThermalNodes, 2));
  EXPECT_EQ(c.TEMP.size(), 3);
  const unsigned long long writes = s.conductor_writes();
  (void)c.GLIN(1);
  EXPECT_EQ(s.conductor_writes(), writes + 1);
}

struct Outside {
  const char* what;
  std::function<void()> access;
  std::string text;  // the box's second field
};

TEST_F(CheckedStoreTest, AnIndexOutsideIsAFatalErrorNamingBlockAndIndex) {
  const std::string rows = std::to_string(store().MDIR.rows());
  const std::vector<Outside> cases = {
      {"past TEMP", [] { (void)checked_store().TEMP(4); }, "TEMP(4): TEMP has elements 1 to 3"},
      {"a fluid node's INTNOD in TEMP", [] { checked_store().TEMP(3 + 2) = 1.0; },
       "TEMP(5): TEMP has elements 1 to 3"},
      {"past FTEMP", [] { checked_store().FTEMP(3) = 60.0; }, "FTEMP(3): FTEMP has elements 1 to 2"},
      {"zero", [] { (void)checked_store().QINT(0); }, "QINT(0): QINT has elements 1 to 3"},
      {"minus one", [] { checked_store().FMSOR(-1) = 0.002; }, "FMSOR(-1): FMSOR has elements 1 to 2"},
      {"a column past MDIR", [] { (void)checked_store().MDIR(1, 3); },
       "MDIR(1, 3): MDIR has rows 1 to " + rows + " and columns 1 to 2"},
      {"a window past GLIN", [] { (void)checked_store().GLIN.window(1, 2); },
       "GLIN(2): GLIN has elements 1 to 1"},
      // Windows whose last index is no long long name the first index past
      // the end, never a wrapped one.
      {"a window of LLONG_MAX elements from 2",
       [] { (void)checked_store().TEMP.window(2, std::numeric_limits<long long>::max()); },
       "TEMP(4): TEMP has elements 1 to 3"},
      {"a window of LLONG_MAX elements from LLONG_MAX",
       [] {
         constexpr long long kMax = std::numeric_limits<long long>::max();
         (void)checked_store().FTEMP.window(kMax, kMax);
       },
       "FTEMP(" + std::to_string(std::numeric_limits<long long>::max()) + "): FTEMP has elements 1 to 2"},
      {"a window of -1 elements", [] { (void)checked_store().TEMP.window(1, -1); },
       "TEMP(-1): TEMP has elements 1 to 3"},
  };
  for (const Outside& c : cases) {
    SCOPED_TRACE(c.what);
    const test::RunEnd end = test::expect_fatal(c.access);
    ASSERT_EQ(end.messages.size(), 1u);
    EXPECT_EQ(end.messages[0].severity, 4);
    EXPECT_EQ(end.messages[0].number, 1);
    EXPECT_EQ(end.messages[0].routine, "STORE");
    EXPECT_EQ(end.messages[0].trimmed(), "Index outside a block of the model store@" + c.text);
  }
  cc::OPBLOK() = "VARIABLES1";
  const test::RunEnd end = test::expect_fatal([] { (void)checked_store().TEMP(0); });
  ASSERT_EQ(end.messages.size(), 1u);
  EXPECT_EQ(
      end.messages[0].trimmed(),
      "Index outside a block of the model store@TEMP(0): TEMP has elements 1 to 3@In operation block VARIABLES1");
}

#if TNET_CHECK_BOUNDS
// The store's own window check, under the checked one: a window whose end
// is past every long long stops the runtime's code too, never wrapping
// into a span past the block.
TEST_F(CheckedStoreTest, TheStoresOwnWindowCheckNeverWraps) {
  constexpr long long kMax = std::numeric_limits<long long>::max();
  EXPECT_DEATH((void)store().TEMP.window(2, kMax), "bounds check failed");
  EXPECT_DEATH((void)store().FTEMP.window(kMax, kMax), "bounds check failed");
  EXPECT_EQ(store().TEMP.window(2, 2).size(), 2u);
  EXPECT_EQ(store().TEMP.window(4, 0).size(), 0u);
}
#endif

}  // namespace
}  // namespace tnet
