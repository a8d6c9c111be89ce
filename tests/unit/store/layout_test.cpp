#include "store/layout.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "store/control_constants.hpp"
#include "store/store.hpp"
#include "support/harness.hpp"

namespace tnet {
namespace {

// Three nodes, written word by word as LPCSCN lays them out: node 1 has one
// GL and one GF entry (it is the GF conductor's upstream node), node 2 is a
// merged member without entries, node 3 has two GR entries and the GF entry
// it is acted on by.
TEST(ConductorWalker, ReadsEachNodesEntriesPerKindWithTheGfSign) {
  test::reset_all();
  ModelStore& s = store();
  s.FLAGS(flag::kThermalNodes) = 3;
  s.FLAGS(flag::kGL) = 1;
  s.FLAGS(flag::kGR) = 1;
  s.FLAGS(flag::kGF) = 1;
  s.allocate();
  const int ncsp[18] = {1, 1, 3, 0, 3, 1, 0, 0, 0, 0, 0, 0, 5, 0, 5, 2, 9, 1};
  for (int q = 1; q <= 18; ++q) s.NCSP(q) = ncsp[q - 1];
  const int ncseq[10] = {3, 1, 3, -1, 1, 1, 1, 7, 1, 1};
  for (int q = 1; q <= 10; ++q) s.NCSEQ(q) = ncseq[q - 1];

  auto entries = [&s](int n, Section k) {
    std::vector<std::pair<int, int>> v;
    for (const ConductorEntry e : conductors(s, n, k)) v.emplace_back(e.neighbour, e.word);
    return v;
  };
  using V = std::vector<std::pair<int, int>>;
  EXPECT_EQ(entries(1, Section::GL), (V{{3, 1}}));
  EXPECT_TRUE(conductors(s, 1, Section::GR).empty());
  EXPECT_EQ(entries(1, Section::GF), (V{{3, -1}}));
  for (const Section k : {Section::GL, Section::GR, Section::GF}) EXPECT_TRUE(conductors(s, 2, k).empty());
  EXPECT_TRUE(conductors(s, 3, Section::GL).empty());
  EXPECT_EQ(entries(3, Section::GR), (V{{1, 1}, {1, 7}}));
  EXPECT_EQ(entries(3, Section::GF), (V{{1, 1}}));

  const ConductorEntry up = conductors(s, 1, Section::GF)[0];
  const ConductorEntry down = conductors(s, 3, Section::GF)[0];
  EXPECT_TRUE(up.upstream());
  EXPECT_FALSE(down.upstream());
  EXPECT_EQ(up.conductor(), 1);
  EXPECT_EQ(down.conductor(), 1);
  EXPECT_EQ(conductors(s, 3, Section::GR).size(), 2);
}

TEST(ControlConstantCounts, ComeFromTheTableAndCoverTheTextBlock) {
  int ints = 0, reals = 0, texts = 0, local = 0, chars = 0;
  for (int p = 0; p < cc::kCount; ++p) {
    const cc::Info& c = cc::table()[p];
    ints += c.kind == cc::Kind::Int;
    reals += c.kind == cc::Kind::Real;
    local += c.kind == cc::Kind::LocalInt;
    if (c.kind == cc::Kind::Text) {
      EXPECT_EQ(c.first, chars + 1) << c.name;
      chars += c.length;
      ++texts;
    }
  }
  EXPECT_EQ(ints, cc::kGlobalIntCount);
  EXPECT_EQ(reals, cc::kGlobalRealCount);
  EXPECT_EQ(texts, cc::kGlobalTextCount);
  EXPECT_EQ(local, cc::kLocalIntCount);
  EXPECT_EQ(chars, cc::kTextLength);
  EXPECT_EQ(static_cast<int>(store().GLOC.size()), cc::kTextLength);
}

}  // namespace
}  // namespace tnet
