// What a model description says the loader leaves in the conductor
// sequences, worked out from the description alone (an mdb::Model), and the
// check of the loaded store against it. Shared by the whole-model tests.
//
// The rules, as the sequences are laid out:
// - nodes: submodels depth-first, within a submodel ascending user numbers;
//   fluid nodes after all thermal ones where a sequence names a node;
// - conductor indices: per kind and submodel, the own conductors in
//   ascending order of their first node (the smaller number of a GL or GR
//   pair, the upstream node of a GF; the order given among equal ones), then
//   for GR the n(n-1)/2 pairs that come with GV conductors, then the
//   inter-model conductors in the order given; submodels one after another;
// - a thermal node's section: its inter-model entries (those where it is the
//   end with the lower submodel, then those where it is the other end, each
//   by conductor index), then its own entries by conductor index (the GV
//   pairs' entries after the GR ones, and none in a submodel with
//   thermal-fluid conductors), then, for a master, its members' sections;
// - a fluid node's conductor section: its own entries, then its
//   inter-model ones as above; its link section: its own links by index,
//   then its inter-model links (in no stated order);
// - a GF word is negative in the upstream node's list of a one-way GF;
// - every entry that named a merged node names its final master.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "mdbwriter/model.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "support/seq_walk.hpp"

namespace tnet::test {

struct Described {
  int nnd = 0, nfn = 0;
  std::vector<int> numbers, fnumbers;              // [t - 1], [f - 1]: user numbers
  std::vector<double> temps;                       // [t - 1]
  std::vector<std::array<SeqSection, 3>> thermal;  // [t - 1]
  std::vector<std::array<SeqSection, 4>> fluid;    // [f - 1]
  std::vector<std::size_t> own_links;              // [f - 1]: own links at the head of section 1
  std::vector<bool> member;                        // [t - 1]: merged into another node
  std::vector<int> table;                          // the merged-node table
  std::vector<std::array<int, 2>> fnpair;          // [l - 1]
  struct Value {
    int kind;  // 1 GL, 2 GR, 3 GF, 4 GV
    int index;
    double value;
  };
  std::vector<Value> values;
  std::vector<std::array<int, 2>> vseq;  // [GV index - 1]: its node indices
};

// Where each submodel's nodes fall in the numbering.
struct Layout {
  std::vector<const mdb::Submodel*> subs;  // depth-first
  std::map<const mdb::Submodel*, int> index;
  std::vector<std::vector<int>> tn, fn;  // user numbers, ascending
  std::vector<int> tb, fb;               // bases
  int nnd = 0, nfn = 0;

  explicit Layout(const mdb::Model& m) {
    std::function<void(const mdb::Submodel&)> walk = [&](const mdb::Submodel& s) {
      subs.push_back(&s);
      for (const auto& c : s.children()) walk(*c);
    };
    walk(m.main());
    for (std::size_t i = 0; i < subs.size(); ++i) {
      index[subs[i]] = static_cast<int>(i) + 1;
      std::vector<int> t, f;
      for (const auto& nd : subs[i]->nodes()) t.push_back(nd.first);
      for (const auto& nd : subs[i]->fnodes()) f.push_back(nd.first);
      std::sort(t.begin(), t.end());
      std::sort(f.begin(), f.end());
      tb.push_back(nnd);
      fb.push_back(nfn);
      nnd += static_cast<int>(t.size());
      nfn += static_cast<int>(f.size());
      tn.push_back(std::move(t));
      fn.push_back(std::move(f));
    }
  }
  int sub_of(const mdb::NodeRef& r) const { return index.at(r.sub); }
  static int position(const std::vector<int>& v, int x) {
    const auto it = std::find(v.begin(), v.end(), x);
    return it == v.end() ? 0 : static_cast<int>(it - v.begin()) + 1;
  }
  bool is_fluid(const mdb::NodeRef& r) const {
    const auto i = static_cast<std::size_t>(sub_of(r) - 1);
    return position(tn[i], r.number) == 0 && position(fn[i], r.number) != 0;
  }
  // Thermal index, or NND + fluid index.
  int node(const mdb::NodeRef& r) const {
    const auto i = static_cast<std::size_t>(sub_of(r) - 1);
    if (const int p = position(tn[i], r.number)) return tb[i] + p;
    if (const int p = position(fn[i], r.number)) return nnd + fb[i] + p;
    ADD_FAILURE() << "node " << r.number << " is not in its submodel";
    return 0;
  }
  int fluid_index(const mdb::NodeRef& r) const { return node(r) - nnd; }
};

inline Described describe(const mdb::Model& m) {
  const Layout L(m);
  Described d;
  d.nnd = L.nnd;
  d.nfn = L.nfn;
  for (std::size_t i = 0; i < L.subs.size(); ++i) {
    for (int x : L.tn[i]) {
      d.numbers.push_back(x);
      d.temps.push_back(L.subs[i]->nodes().at(x).T);
    }
    for (int x : L.fn[i]) d.fnumbers.push_back(x);
  }
  const auto nn = static_cast<std::size_t>(L.nnd + L.nfn);
  auto at = [](auto& v, int u) -> auto& { return v[static_cast<std::size_t>(u - 1)]; };

  // Conductors: own entries, and inter-model entries as end 1 and as end 2.
  std::vector<std::array<SeqSection, 3>> own(nn), end1(nn), end2(nn);
  const mdb::CondKind kinds[3] = {mdb::CondKind::GL, mdb::CondKind::GR, mdb::CondKind::GF};
  for (std::size_t k = 0; k < 3; ++k) {
    const mdb::CondKind kind = kinds[k];
    int g = 0;
    for (std::size_t i = 0; i < L.subs.size(); ++i) {
      const mdb::Submodel& s = *L.subs[i];
      std::vector<const mdb::Conductor*> mine, inter;
      bool scanning = false, gv = false;
      for (const mdb::Conductor& c : s.conductors()) {
        if (c.kind == mdb::CondKind::GV) {
          gv = true;
          continue;
        }
        if (!c.inter && L.is_fluid(c.a) != L.is_fluid(c.b)) scanning = true;
        if (c.kind == kind) (c.inter ? inter : mine).push_back(&c);
      }
      auto first = [kind](const mdb::Conductor* c) {
        return kind == mdb::CondKind::GF ? c->a.number : std::min(c->a.number, c->b.number);
      };
      std::stable_sort(mine.begin(), mine.end(),
                       [&](const mdb::Conductor* x, const mdb::Conductor* y) { return first(x) < first(y); });
      for (const mdb::Conductor* c : mine) {
        ++g;
        d.values.push_back({static_cast<int>(k) + 1, g, c->value});
        const int a = L.node(c->a), b = L.node(c->b);
        const bool one_way = kind == mdb::CondKind::GF && !c->two_way;
        at(own, a)[k].push_back({b, one_way ? -g : g});
        at(own, b)[k].push_back({a, g});
      }
      if (kind == mdb::CondKind::GR && gv) {
        const int n = static_cast<int>(L.tn[i].size()), b = L.tb[i];
        for (int p = 1; p <= n; ++p)
          for (int q = p + 1; q <= n; ++q) {
            ++g;
            d.values.push_back({2, g, 0.0});
            if (scanning) continue;
            at(own, b + p)[k].push_back({b + q, g});
            at(own, b + q)[k].push_back({b + p, g});
          }
      }
      for (const mdb::Conductor* c : inter) {
        ++g;
        d.values.push_back({static_cast<int>(k) + 1, g, c->value});
        const mdb::NodeRef *e1 = &c->a, *e2 = &c->b;
        if (std::pair(L.sub_of(*e2), e2->number) < std::pair(L.sub_of(*e1), e1->number)) std::swap(e1, e2);
        // The upstream end of a GF (the one given first) gets the negative word.
        auto word = [&](const mdb::NodeRef* e) { return kind == mdb::CondKind::GF && e == &c->a ? -g : g; };
        const int u1 = L.node(*e1), u2 = L.node(*e2);
        at(end1, u1)[k].push_back({u2, word(e1)});
        at(end2, u2)[k].push_back({u1, word(e2)});
      }
    }
  }
  d.thermal.resize(static_cast<std::size_t>(L.nnd));
  d.fluid.resize(static_cast<std::size_t>(L.nfn));
  for (int u = 1; u <= static_cast<int>(nn); ++u)
    for (std::size_t k = 0; k < 3; ++k) {
      const SeqSection *own_part = &at(own, u)[k], *e1 = &at(end1, u)[k], *e2 = &at(end2, u)[k];
      const std::array<const SeqSection*, 3> parts =
          u <= L.nnd ? std::array{e1, e2, own_part} : std::array{own_part, e1, e2};
      SeqSection& sec = u <= L.nnd ? at(d.thermal, u)[k] : at(d.fluid, u - L.nnd)[k + 1];
      for (const SeqSection* p : parts) sec.insert(sec.end(), p->begin(), p->end());
    }

  // GV conductors, in the order given.
  {
    int g = 0;
    for (const mdb::Submodel* s : L.subs)
      for (const mdb::Conductor& c : s->conductors())
        if (c.kind == mdb::CondKind::GV) {
          d.values.push_back({4, ++g, c.value});
          d.vseq.push_back({L.node(c.a), L.node(c.b)});
        }
  }

  // Mass flow links: own ones in ascending order of their first node, then
  // the submodel's inter-model ones in the order given.
  {
    std::vector<SeqSection> lown(static_cast<std::size_t>(L.nfn)), linter(static_cast<std::size_t>(L.nfn));
    int l = 0;
    for (const mdb::Submodel* s : L.subs) {
      std::vector<const mdb::Link*> mine, inter;
      for (const mdb::Link& x : s->links()) (x.inter ? inter : mine).push_back(&x);
      std::stable_sort(mine.begin(), mine.end(),
                       [](const mdb::Link* x, const mdb::Link* y) { return x->a.number < y->a.number; });
      for (const auto* group : {&mine, &inter})
        for (const mdb::Link* x : *group) {
          ++l;
          const int a = L.fluid_index(x->a), b = L.fluid_index(x->b);
          d.fnpair.push_back({a, b});
          auto& into = group == &mine ? lown : linter;
          at(into, a).push_back({b, l});
          at(into, b).push_back({a, l});
        }
    }
    for (int f = 1; f <= L.nfn; ++f) {
      SeqSection& sec = at(d.fluid, f)[0];
      sec = at(lown, f);
      sec.insert(sec.end(), at(linter, f).begin(), at(linter, f).end());
      d.own_links.push_back(at(lown, f).size());
    }
  }

  // Merged nodes: every entry names the final master; a master's sections
  // go on into its members'.
  d.member.assign(static_cast<std::size_t>(L.nnd), false);
  std::vector<int> into(static_cast<std::size_t>(L.nnd) + 1, 0);
  for (const auto& [master, members] : m.merges())
    for (const mdb::NodeRef& x : members) into[static_cast<std::size_t>(L.node(x))] = L.node(master);
  auto final_of = [&](int t) {
    for (int guard = 0; into[static_cast<std::size_t>(t)] != 0 && guard <= L.nnd; ++guard)
      t = into[static_cast<std::size_t>(t)];
    return t;
  };
  auto redirect = [&](SeqSection& sec) {
    for (SeqEntry& e : sec)
      if (e.node >= 1 && e.node <= L.nnd) e.node = final_of(e.node);
  };
  for (auto& t : d.thermal)
    for (SeqSection& sec : t) redirect(sec);
  for (auto& f : d.fluid)
    for (std::size_t k = 1; k <= 3; ++k) redirect(f[k]);
  for (const auto& [master, members] : m.merges()) {
    const int mi = L.node(master);
    for (const mdb::NodeRef& x : members) {
      const int xi = L.node(x);
      for (std::size_t k = 0; k < 3; ++k) {
        const SeqSection add = at(d.thermal, xi)[k];
        at(d.thermal, mi)[k].insert(at(d.thermal, mi)[k].end(), add.begin(), add.end());
      }
      d.member[static_cast<std::size_t>(xi - 1)] = true;
    }
  }
  const auto& groups = m.merges();
  d.table = {2, static_cast<int>(groups.size())};
  for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
    d.table.push_back(L.node(it->first));
    d.table.push_back(static_cast<int>(it->second.size()));
    for (const mdb::NodeRef& x : it->second) d.table.push_back(L.node(x));
  }
  d.table[0] = static_cast<int>(d.table.size());
  return d;
}

inline std::string show(const SeqSection& sec) {
  std::ostringstream o;
  for (const SeqEntry& e : sec) o << "(" << e.node << "," << e.cond << ")";
  return o.str();
}

// Compares the loaded store with the description: node numbers, conductor
// values at their indices, every node's sections walked from CSP/CSEQ and
// FCSP/FCSEQ, the compact copy, the merged-node table, FNPAIR and VSEQ.
inline void expect_loaded_as(const Described& d, bool compact = true) {
  const ModelStore& s = store();
  ASSERT_EQ(s.FLAGS(flag::kThermalNodes), d.nnd);
  ASSERT_EQ(s.FLAGS(flag::kFluidNodes), d.nfn);
  for (int t = 1; t <= d.nnd; ++t) {
    EXPECT_EQ(s.NUMBR(t), d.numbers[static_cast<std::size_t>(t - 1)]) << "node " << t;
    EXPECT_EQ(s.TEMP(t), d.temps[static_cast<std::size_t>(t - 1)]) << "node " << t;
  }
  for (int f = 1; f <= d.nfn; ++f) EXPECT_EQ(s.FNUMB(f), d.fnumbers[static_cast<std::size_t>(f - 1)]) << f;
  for (const Described::Value& v : d.values) {
    const double got = v.kind == 1   ? s.GLIN(v.index)
                       : v.kind == 2 ? s.GRAD(v.index)
                       : v.kind == 3 ? s.GFLO(v.index)
                                     : s.GVEW(v.index);
    EXPECT_EQ(got, v.value) << "conductor kind " << v.kind << " index " << v.index;
  }
  for (std::size_t g = 0; g < d.vseq.size(); ++g) {
    EXPECT_EQ(s.VSEQ(2 * static_cast<long long>(g) + 1), d.vseq[g][0]) << "GV " << g + 1;
    EXPECT_EQ(s.VSEQ(2 * static_cast<long long>(g) + 2), d.vseq[g][1]) << "GV " << g + 1;
  }
  for (std::size_t l = 0; l < d.fnpair.size(); ++l) {
    EXPECT_EQ(s.FNPAIR(1, static_cast<long long>(l) + 1), d.fnpair[l][0]) << "link " << l + 1;
    EXPECT_EQ(s.FNPAIR(2, static_cast<long long>(l) + 1), d.fnpair[l][1]) << "link " << l + 1;
  }

  long long next = 1;  // where the next node's compact entries start
  for (int t = 1; t <= d.nnd; ++t) {
    const auto& want = d.thermal[static_cast<std::size_t>(t - 1)];
    if (d.member[static_cast<std::size_t>(t - 1)]) {
      EXPECT_EQ(s.STATUS(t), 'C') << "merged node " << t;
      if (compact) {
        for (const Section k : {Section::GL, Section::GR, Section::GF})
          EXPECT_TRUE(conductors(s, t, k).empty() && s.NCSP(ncsp::start_word(t, k)) == 0)
              << "merged node " << t;
      }
      continue;
    }
    EXPECT_NE(s.STATUS(t), 'C') << "node " << t;
    const auto got = thermal_sections(t);
    const auto packed = compact ? compact_sections(t) : got;
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_EQ(show(got[k]), show(want[k])) << "thermal node " << t << " kind " << k + 1;
      if (!compact) continue;
      EXPECT_EQ(show(packed[k]), show(got[k])) << "compact, thermal node " << t << " kind " << k + 1;
      EXPECT_EQ(s.NCSP(ncsp::start_word(t, static_cast<Section>(k + 1))), next)
          << "node " << t << " kind " << k + 1;
      next += ncsp::kWordsPerEntry * static_cast<long long>(want[k].size());
    }
  }
  for (int f = 1; f <= d.nfn; ++f) {
    auto got = fluid_sections(f);
    auto want = d.fluid[static_cast<std::size_t>(f - 1)];
    for (std::size_t k = 1; k <= 3; ++k)
      EXPECT_EQ(show(got[k]), show(want[k])) << "fluid node " << f << " kind " << k;
    const auto own = static_cast<std::ptrdiff_t>(d.own_links[static_cast<std::size_t>(f - 1)]);
    if (static_cast<std::ptrdiff_t>(got[0].size()) >= own) std::sort(got[0].begin() + own, got[0].end());
    std::sort(want[0].begin() + own, want[0].end());
    EXPECT_EQ(show(got[0]), show(want[0])) << "links of fluid node " << f;
  }
  EXPECT_EQ(s.FLAGS(flag::kMergedTableLength), static_cast<int>(d.table.size()));
  EXPECT_EQ(cseq_words(s.FLAGS(flag::kCseqLength) - s.FLAGS(flag::kMergedTableLength) + 1,
                       s.FLAGS(flag::kCseqLength)),
            d.table);
}

}  // namespace tnet::test
