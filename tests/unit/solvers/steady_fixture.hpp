// What the steady-state tests share: a model written with the writer and
// loaded into the store as a run loads it (the loader tests' fixture), and
// the arrays of an ordering.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "mdbwriter/model.hpp"
#include "solvers/steady_impl.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "support/loader_fixture.hpp"

namespace tnet::test {

// The positions, first columns and diagonal pointers of an ordering.
struct Ordering {
  std::vector<int> inode, ipos, icol, idiag;
  std::int64_t p = 0;
};

class SteadyTest : public LoaderTest {
 protected:
  // Loads the model (with a small DYSTOR unless the test set one) and sets
  // the listing state of a started run.
  void load_model(mdb::Model& m) {
    if (m.dystor_base == 1'000'000) m.dystor_base = 10'000;
    ASSERT_EQ(load(m), 0);
    ModelStore& s = store();
    s.PRTINF(1) = 60;
    s.PRTINF(2) = 0;
    s.PRTINF(3) = 6;
    s.PRTINF(4) = 1;
  }

  // S3PNTR on the loaded model.
  static Ordering order() {
    const int n = store().FLAGS(flag::kThermalNodes);
    Ordering o;
    o.inode.assign(n, 0);
    o.ipos.assign(n, 0);
    o.icol.assign(n, 0);
    o.idiag.assign(n, 0);
    std::vector<int> front(n), lowest(n), state(n), score(n);
    S3PNTR(n, Span1<int>(o.idiag), Span1<int>(o.icol), Span1<int>(o.ipos), Span1<int>(o.inode),
           Span1<int>(front), Span1<int>(lowest), Span1<int>(state), Span1<int>(score), o.p);
    return o;
  }
};

}  // namespace tnet::test
