// Inter-model node links: link records, their resolution and chaining, and
// their entries in CSEQ and FCSEQ, checked against the model description.
#include "startup/sequences/links.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "startup/loading/loading_area.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "support/harness.hpp"
#include "support/seq_walk.hpp"

namespace tnet {
namespace {

using test::ModelData;
using test::Quad;
using test::SeqEntry;
using test::SeqSection;
using test::SubmodelData;

class LinksTest : public test::RuntimeTest {};

using test::expect_as_described;

// Two submodels: node 5 of the first (with node 6), node 7 of the second.
ModelData two_submodels() {
  ModelData model;
  SubmodelData a, b;
  a.name = "MAIN";
  a.nodes = {5, 6};
  a.gl = {{5, 6}};
  a.gf = {{5, 6}};
  b.name = "ARM";
  b.nodes = {7};
  model.subs = {a, b};
  return model;
}

TEST_F(LinksTest, LinkRecordsOrderTheirEnds) {
  store().FLAGS(flag::kSubmodels) = 2;
  Block<int> W;
  W.allocate(40, 0);
  // A GL item (0, 5, 1, 7) and the same pair as a GF written (1, 7, 0, 5).
  const int items[] = {0, 5, 1, 7};
  for (int k = 0; k < 4; ++k) W(11 + k) = items[k];
  int ierr = -1;
  SLKMOD(6, 1, W, 10, ierr, 0, 8, 1);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ((std::vector<int>{W(10), W(11), W(12), W(13), W(14)}), (std::vector<int>{1, 5, 2, 7, 8}));
  const int gf[] = {1, 7, 0, 5};
  for (int k = 0; k < 4; ++k) W(21 + k) = gf[k];
  SLKMOD(6, 1, W, 20, ierr, 1, 3, 1);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ((std::vector<int>{W(20), W(21), W(22), W(23), W(24)}), (std::vector<int>{1, 5, 2, 7, -3}));
  // Items that would not fit the area given.
  SLKMOD(4, 1, W, 20, ierr, 1, 3, 1);
  EXPECT_EQ(ierr, 1);
  SLKMOD(100, 10, W, 1, ierr, 0, 1, 1);
  EXPECT_EQ(ierr, 1);
}

TEST_F(LinksTest, SgtlnkNeedsExactlyFourIntegersPerConductor) {
  store().FLAGS(flag::kSubmodels) = 2;
  Block<int> W;
  W.allocate(40, 0);
  auto reader = [](int count) {
    return [count](int ISTART, int NDIM, int, int, std::span<int> IARR, int& NREAD, int& IERR) {
      IERR = ISTART + count > NDIM ? 2 : 0;
      NREAD = 0;
      for (int k = 0; IERR == 0 && k < count; ++k)
        IARR[static_cast<std::size_t>(ISTART + NREAD++)] = k % 2 ? 3 : 0;
    };
  };
  int ierr = -1;
  SGTLNK(11, 2, W, 12, ierr, 0, 4, 1, 30, 10, reader(8));
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(W(16), 4);
  EXPECT_EQ(W(21), 5);
  SGTLNK(11, 2, W, 12, ierr, 0, 4, 1, 30, 10, reader(7));
  EXPECT_EQ(ierr, 1);
  SGTLNK(11, 2, W, 35, ierr, 0, 4, 1, 30, 10, reader(8));  // area past the loading area
  EXPECT_EQ(ierr, 1);
}

// The worked examples: an inter-model GL and GF between node 5 of submodel
// 1 and node 7 of submodel 2, written in submodel 1's lists.
TEST_F(LinksTest, InterModelGlAndGfComeFirstInTheirSections) {
  ModelData model = two_submodels();
  model.subs[0].igl = {Quad{0, 5, 1, 7}};
  model.subs[0].igf = {Quad{1, 7, 0, 5}};
  ASSERT_EQ(test::load_sequences(model).ierr, 0);
  ModelStore& s = store();
  const int gl = s.MDIR(mdir::kGL, 2), gf = s.MDIR(mdir::kGF, 2);
  EXPECT_EQ(gl, 2);
  EXPECT_EQ(gf, 2);
  const int n5 = 1, n6 = 2, n7 = 3;
  EXPECT_EQ(test::thermal_sections(n5)[0], (SeqSection{{n7, gl}, {n6, 1}}));
  EXPECT_EQ(test::thermal_sections(n7)[0], (SeqSection{{n5, gl}}));
  // The GF acts on node 5 only: node 7, named first, has the negative word.
  EXPECT_EQ(test::thermal_sections(n5)[2], (SeqSection{{n7, gf}, {n6, -1}}));
  EXPECT_EQ(test::thermal_sections(n7)[2], (SeqSection{{n5, -gf}}));
  expect_as_described(model);
}

// The worked example of a mass flow link from fluid node 3 of submodel 2 to
// fluid node 1 of submodel 1, written in submodel 1's list 224.
TEST_F(LinksTest, InterModelMassFlowLinkKeepsItsDirection) {
  ModelData model;
  SubmodelData a, b;
  a.name = "MAIN";
  a.fluid = {1, 2};
  a.links = {{1, 2}};
  a.ilinks = {Quad{1, 3, 0, 1}};
  b.name = "LOOP";
  b.fluid = {3};
  model.subs = {a, b};
  ASSERT_EQ(test::load_sequences(model).ierr, 0);
  ModelStore& s = store();
  EXPECT_EQ(test::last_loading_area()(loading::kFluidUsed), 0);
  const int l = 2;
  EXPECT_EQ(s.FNPAIR(1, l), 3);  // fluid node 3 of submodel 2
  EXPECT_EQ(s.FNPAIR(2, l), 1);
  EXPECT_EQ(s.FNPAIR(1, 1), 1);
  EXPECT_EQ(s.FNPAIR(2, 1), 2);
  EXPECT_EQ(test::fluid_sections(1)[0], (SeqSection{{2, 1}, {3, l}}));
  EXPECT_EQ(test::fluid_sections(3)[0], (SeqSection{{1, l}}));
  expect_as_described(model);
}

// Conductor and mass flow link ends that cannot be resolved end the load with the SLKALL
// message, which names the submodel whose list held the item.
TEST_F(LinksTest, UnresolvableEndsNameTheSubmodelThatHeldThem) {
  struct Case {
    const char* what;
    void (*edit)(ModelData&);
  };
  const Case cases[] = {
      {"GL end in a submodel past the last",
       [](ModelData& m) {
         m.subs[1].igl = {Quad{0, 7, 5, 7}};
       }},
      {"GR end before the first submodel",
       [](ModelData& m) {
         m.subs[1].igr = {Quad{-2, 5, 0, 7}};
       }},
      {"GF end at a node its submodel lacks",
       [](ModelData& m) {
         m.subs[1].igf = {Quad{-1, 9, 0, 7}};
       }},
      {"link end in a submodel past the last",
       [](ModelData& m) {
         m.subs[1].fluid = {1};
         m.subs[1].ilinks = {Quad{0, 1, 1, 1}};
       }},
      {"link end before the first submodel",
       [](ModelData& m) {
         m.subs[1].fluid = {1};
         m.subs[1].ilinks = {Quad{-2, 1, 0, 1}};
       }},
      {"link end at a fluid node its submodel lacks",
       [](ModelData& m) {
         m.subs[1].fluid = {1};
         m.subs[1].ilinks = {Quad{0, 1, 0, 4}};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::reset_all();
    test::ListingCapture listing;
    ModelData model = two_submodels();
    c.edit(model);
    test::expect_fatal([&] { test::load_sequences(model); });
    const std::string text = listing.text();
    EXPECT_NE(text.find("Error in reading model ARM"), std::string::npos) << text;
    EXPECT_NE(text.find("(  2)"), std::string::npos) << text;
    EXPECT_NE(text.find("UPDATE INTER-MODEL LINKS"), std::string::npos) << text;
  }
}

// A mass flow link end in a submodel loaded before the link was read is never
// resolved, which leaves the fluid link region not empty after the last
// submodel: status 5, with no message of its own (the loader reports it).
TEST_F(LinksTest, LinkEndInAnEarlierSubmodelStaysWaiting) {
  ModelData model = two_submodels();
  model.subs[0].fluid = {1};
  model.subs[1].fluid = {1};
  model.subs[1].ilinks = {Quad{0, 1, -1, 1}};
  const test::LoadOutcome r = test::load_sequences(model);
  EXPECT_EQ(r.ierr, 5);
  EXPECT_EQ(r.stage, "");
  EXPECT_EQ(r.submodel, 2);
  EXPECT_EQ(listing_.text(), "");
}

// No room left in CSEQ for the inter-model entries: status 11, which the
// loader reports as "PCS STORAGE ERROR".
TEST_F(LinksTest, InsertionIntoAFullCseqGivesStatus11) {
  ModelData model = two_submodels();
  model.subs[0].igl = {Quad{0, 5, 1, 7}};
  model.cseq_words = 6 * 3 + 4 * 2;  // the own sequences and no more
  const test::LoadOutcome r = test::load_sequences(model);
  EXPECT_EQ(r.ierr, 11);
  EXPECT_EQ(r.stage, "PCS STORAGE ERROR");

  // The same for FCSEQ and the entries of an inter-model mass flow link.
  for (const int words : {13, 14}) {
    test::reset_all();
    ModelData fluid;
    SubmodelData a, b;
    a.name = "MAIN";
    a.fluid = {1};
    a.ilinks = {Quad{0, 1, 1, 3}};
    b.name = "LOOP";
    b.fluid = {3};
    fluid.subs = {a, b};
    fluid.fcseq_words = words;  // five words per node and two per link end
    const test::LoadOutcome f = test::load_sequences(fluid);
    EXPECT_EQ(f.ierr, words == 14 ? 0 : 11);
  }
}

TEST_F(LinksTest, SomsrtInsertsTheFirstRecordKeepingEqualOnes) {
  struct Case {
    std::vector<int> in, out;
  };
  const Case cases[] = {
      {{5, 1, 1, 2, 3, 4}, {1, 2, 3, 4, 5, 1}},  // records of 2 words
      {{3, 0, 1, 0, 3, 0, 4, 0}, {1, 0, 3, 0, 3, 0, 4, 0}},
      {{3, 0, 3, 0, 3, 0}, {3, 0, 3, 0, 3, 0}},
      {{0, 9, 1, 0, 2, 0}, {0, 9, 1, 0, 2, 0}},
      {{7, -1, 1, 2, 7, 0}, {1, 2, 7, -1, 7, 0}},
  };
  for (const Case& c : cases) {
    std::vector<int> t = c.in;
    int ierr = -1;
    SOMSRT(2, static_cast<int>(t.size() / 2), t, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(t, c.out);
  }
  std::vector<int> t = {1};
  int ierr = 0;
  SOMSRT(0, 1, t, ierr);
  EXPECT_EQ(ierr, 1);
}

TEST_F(LinksTest, SgvnodTurnsNumbersIntoIndicesUpToTheFirstUnknown) {
  const std::vector<int> nums = {4, 9, 12, 30};
  std::vector<int> words = {12, 4, 30, 9};
  int ierr = -1;
  SGVNOD(4, 4, nums, 100, words, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(words, (std::vector<int>{103, 101, 104, 102}));
  words = {9, 10, 12};
  SGVNOD(3, 4, nums, 0, words, ierr);
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(words, (std::vector<int>{2, 10, 12}));
  SGVNOD(4, 4, nums, 0, words, ierr);  // more words than given
  EXPECT_EQ(ierr, 1);
  SGVNOD(1, 5, nums, 0, words, ierr);  // more numbers than given
  EXPECT_EQ(ierr, 1);
}

// Random models of several submodels with every kind of link: each node's
// sections hold exactly the conductors and links described, in order.
TEST_F(LinksTest, RandomModelsGiveEveryNodeItsDescribedSequence) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    test::reset_all();
    std::mt19937 rng(seed);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    ModelData model;
    const int nsub = pick(1, 4);
    for (int s = 1; s <= nsub; ++s) {
      SubmodelData m;
      m.name = "S" + std::to_string(s);
      std::set<int> numbers;
      const int n = pick(s == 1 ? 1 : 0, 6), nf = pick(0, 3);
      while (static_cast<int>(numbers.size()) < n + nf) numbers.insert(pick(1, 60));
      std::vector<int> all(numbers.begin(), numbers.end());
      std::shuffle(all.begin(), all.end(), rng);
      m.nodes.assign(all.begin(), all.begin() + n);
      m.fluid.assign(all.begin() + n, all.end());
      std::sort(m.nodes.begin(), m.nodes.end());
      std::sort(m.fluid.begin(), m.fluid.end());
      model.subs.push_back(m);
    }
    for (int s = 1; s <= nsub; ++s) {
      SubmodelData& m = model.subs[static_cast<std::size_t>(s - 1)];
      const int n = static_cast<int>(m.nodes.size()), nf = static_cast<int>(m.fluid.size());
      auto thermal = [&] { return m.nodes[static_cast<std::size_t>(pick(0, n - 1))]; };
      const bool with_fluid = nf > 0 && pick(0, 1) == 1;
      for (int kind = 1; kind <= 3 && n > 0; ++kind) {
        std::vector<test::Pair>& pairs = kind == 1 ? m.gl : (kind == 2 ? m.gr : m.gf);
        for (int c = pick(0, 6); c > 0; --c) {
          int a = thermal(), b = thermal();
          if (with_fluid && pick(0, 3) == 0) {
            const int f = m.fluid[static_cast<std::size_t>(pick(0, nf - 1))];
            (pick(0, 1) ? a : b) = f;
            ++m.tfc[static_cast<std::size_t>(kind - 1)];
          }
          if (kind == 3 && pick(0, 2) == 0) b = -b;
          pairs.push_back({a, b});
        }
      }
      if (!with_fluid && n > 1 && pick(0, 3) == 0) {
        m.gv = true;
        for (int i = 0; i < n; ++i)
          for (int j = i + 1; j < n; ++j)
            m.gr.push_back({m.nodes[static_cast<std::size_t>(i)], m.nodes[static_cast<std::size_t>(j)]});
      }
      for (int k = pick(0, 3); k > 0 && nf > 0; --k)
        m.links.push_back({m.fluid[static_cast<std::size_t>(pick(0, nf - 1))],
                           m.fluid[static_cast<std::size_t>(pick(0, nf - 1))]});
      // Inter-model items: any end of any submodel for conductors (one end
      // thermal), ends in this or a later submodel for links.
      auto any_end = [&](int lo, bool fluid_only) -> std::pair<int, int> {
        for (int tries = 0; tries < 20; ++tries) {
          const int t = pick(lo, nsub);
          const SubmodelData& o = model.subs[static_cast<std::size_t>(t - 1)];
          if (fluid_only) {
            if (!o.fluid.empty())
              return {t - s,
                      o.fluid[static_cast<std::size_t>(pick(0, static_cast<int>(o.fluid.size()) - 1))]};
          } else if (!o.nodes.empty()) {
            return {t - s, o.nodes[static_cast<std::size_t>(pick(0, static_cast<int>(o.nodes.size()) - 1))]};
          }
        }
        return {0, 0};
      };
      for (int kind = 1; kind <= 3; ++kind)
        for (int c = pick(0, 3); c > 0; --c) {
          const auto e1 = any_end(1, false), e2 = any_end(1, false);
          if (e1.second == 0 || e2.second == 0 || e1 == e2) continue;
          (kind == 1 ? m.igl : (kind == 2 ? m.igr : m.igf))
              .push_back(Quad{e1.first, e1.second, e2.first, e2.second});
        }
      for (int c = pick(0, 3); c > 0; --c) {
        const auto e1 = any_end(s, true), e2 = any_end(s, true);
        if (e1.second == 0 || e2.second == 0 || e1 == e2) continue;
        m.ilinks.push_back(Quad{e1.first, e1.second, e2.first, e2.second});
      }
    }
    const test::LoadOutcome r = test::load_sequences(model);
    ASSERT_EQ(r.ierr, 0) << r.stage;
    EXPECT_EQ(test::last_loading_area()(loading::kFluidUsed), 0);
    expect_as_described(model);
    // FNPAIR: own links as listed, inter-model links in the order list 224
    // names their ends.
    ModelStore& st = store();
    int l = 0;
    for (int s = 1; s <= nsub; ++s) {
      const SubmodelData& m = model.subs[static_cast<std::size_t>(s - 1)];
      for (const auto& [a, b] : m.links) {
        ++l;
        EXPECT_EQ(st.FNPAIR(1, l), test::fluid_index_of(model, s, a));
        EXPECT_EQ(st.FNPAIR(2, l), test::fluid_index_of(model, s, b));
      }
      for (const Quad& q : m.ilinks) {
        ++l;
        EXPECT_EQ(st.FNPAIR(1, l), test::fluid_index_of(model, s + q[0], q[1]));
        EXPECT_EQ(st.FNPAIR(2, l), test::fluid_index_of(model, s + q[2], q[3]));
      }
    }
    if (::testing::Test::HasFailure()) break;
  }
}

}  // namespace
}  // namespace tnet
