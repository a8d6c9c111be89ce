// Whole models through the writer and the loader: random models of one to
// three submodels with every kind of conductor, link and merged node, each
// node's sequences compared with what the model describes; the dump and
// restore of a loaded model; and the command-line writer's files loaded as
// they are.
#include "whole_model.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "io/units.hpp"
#include "mdbwriter/describe.hpp"
#include "startup/dump.hpp"
#include "store/layout.hpp"
#include "support/loader_fixture.hpp"

namespace tnet {
namespace {

using mdb::NodeRef;
using test::LoaderTest;

class Dice {
 public:
  explicit Dice(unsigned seed) : rng_(seed) {}
  int pick(int lo, int hi) { return lo + static_cast<int>(rng_() % static_cast<unsigned>(hi - lo + 1)); }
  bool one_in(int n) { return pick(1, n) == 1; }
  int any(const std::vector<int>& v) {
    return v[static_cast<std::size_t>(pick(0, static_cast<int>(v.size()) - 1))];
  }

 private:
  std::mt19937 rng_;
};

std::vector<int> keys(const auto& map) {
  std::vector<int> v;
  for (const auto& [k, x] : map) v.push_back(k);
  return v;
}

// A random model of nsub submodels: main, ARM under it, and a third one
// under ARM or under main. Node numbers 1..40, thermal and fluid mixed; own
// GL, GR, one-way and two-way GF, GV, thermal-fluid conductors and links;
// inter-model GL, GR, GF (thermal or fluid ends) and links held by a common
// ancestor of their ends; merged-node groups across submodels. Every
// conductor has a value of its own.
void random_model(mdb::Model& m, unsigned seed, int nsub) {
  Dice dice(seed);
  std::vector<mdb::Submodel*> subs = {&m.main()};
  if (nsub >= 2) subs.push_back(&m.main().add_submodel("ARM"));
  if (nsub >= 3)
    subs.push_back(dice.one_in(2) ? &subs[1]->add_submodel("HAND") : &m.main().add_submodel("LEG"));
  double value = 0.0;
  auto next_value = [&value] { return value += 1.25; };

  for (mdb::Submodel* s : subs) {
    std::set<int> tset, fset;
    const int n = dice.pick(s == subs[0] ? 1 : 0, 8), nf = dice.pick(0, 4);
    while (static_cast<int>(tset.size()) < n) tset.insert(dice.pick(1, 40));
    while (static_cast<int>(fset.size()) < nf)
      if (const int x = dice.pick(1, 40); !tset.count(x)) fset.insert(x);
    for (int x : tset) s->node(x, {.T = 0.5 * x, .C = 1.0, .type = dice.one_in(5) ? 'B' : 'D'});
    for (int x : fset) s->fnode(x, {.T = 10.0, .fluid = "WATER"});
    const std::vector<int> tv(tset.begin(), tset.end()), fv(fset.begin(), fset.end());

    // Thermal-fluid conductors: the submodel's sequences are then built by
    // scanning, and two-way GF stay out of it (their second node's entry is
    // left open there).
    const bool scanning = n > 0 && nf > 0 && dice.one_in(2);
    for (int c = scanning ? dice.pick(1, 3) : 0; c > 0; --c) {
      const int t = dice.any(tv), f = dice.any(fv);
      const bool fluid_first = dice.one_in(2);
      const int a = fluid_first ? f : t, b = fluid_first ? t : f;
      const int kind = dice.pick(0, 2);
      if (kind == 0) s->gl(a, b, next_value());
      if (kind == 1) s->gr(a, b, next_value());
      if (kind == 2) s->gf(a, b, next_value());
    }
    if (n >= 2) {
      auto two = [&] {
        const int a = dice.any(tv);
        int b = a;
        while (b == a) b = dice.any(tv);
        return std::pair{a, b};
      };
      for (int c = dice.pick(0, 5); c > 0; --c) {
        const auto [a, b] = two();
        s->gl(a, b, next_value());
      }
      for (int c = dice.pick(0, 4); c > 0; --c) {
        const auto [a, b] = two();
        s->gr(a, b, next_value());
      }
      for (int c = dice.pick(0, 4); c > 0; --c) {
        const auto [a, b] = two();
        if (!scanning && dice.one_in(3))
          s->gf2(a, b, next_value());
        else
          s->gf(a, b, next_value());
      }
      if (dice.one_in(3))
        for (int c = dice.pick(1, 2); c > 0; --c) {
          const auto [a, b] = two();
          s->gv(a, b, next_value());
        }
    }
    if (nf >= 2)
      for (int c = dice.pick(0, 3); c > 0; --c) {
        const int a = dice.any(fv);
        int b = a;
        while (b == a) b = dice.any(fv);
        s->link(a, b, next_value());
      }
  }
  if (nsub < 2) return;

  // A node of submodel s: thermal, or fluid when asked or when it has no
  // thermal node.
  auto end_in = [&](mdb::Submodel* s, bool fluid) -> std::optional<NodeRef> {
    const std::vector<int> tv = keys(s->nodes()), fv = keys(s->fnodes());
    if (!fv.empty() && (fluid || tv.empty())) return NodeRef(*s, dice.any(fv));
    if (!tv.empty() && !fluid) return NodeRef(*s, dice.any(tv));
    return std::nullopt;
  };
  auto holder = [&](const mdb::Submodel* a, const mdb::Submodel* b) -> mdb::Submodel& {
    std::vector<mdb::Submodel*> common;
    for (mdb::Submodel* x = const_cast<mdb::Submodel*>(a); x != nullptr; x = x->parent())
      for (const mdb::Submodel* y = b; y != nullptr; y = y->parent())
        if (x == y) common.push_back(x);
    return *common[static_cast<std::size_t>(dice.pick(0, static_cast<int>(common.size()) - 1))];
  };
  auto two_subs = [&] {
    const int i = dice.pick(0, nsub - 1);
    int j = i;
    while (j == i) j = dice.pick(0, nsub - 1);
    return std::pair{subs[static_cast<std::size_t>(i)], subs[static_cast<std::size_t>(j)]};
  };
  for (int kind = 0; kind < 3; ++kind)
    for (int c = dice.pick(0, 3); c > 0; --c) {
      const auto [sa, sb] = two_subs();
      const auto a = end_in(sa, dice.one_in(4)), b = end_in(sb, dice.one_in(4));
      if (!a || !b) continue;
      mdb::Submodel& h = holder(sa, sb);
      if (kind == 0) h.gl(*a, *b, next_value());
      if (kind == 1) h.gr(*a, *b, next_value());
      if (kind == 2) h.gf(*a, *b, next_value());
    }
  for (int c = dice.pick(0, 2); c > 0; --c) {
    const auto [sa, sb] = two_subs();
    if (sa->fnodes().empty() || sb->fnodes().empty()) continue;
    holder(sa, sb).link(*end_in(sa, true), *end_in(sb, true), next_value());
  }

  // Merged nodes: masters and members thermal, a member never in its
  // master's submodel and in one group only. Sometimes a master has a
  // second group, or (three submodels) groups chain: (Q; P) then (R; Q).
  if (dice.one_in(3)) return;
  std::set<std::pair<const mdb::Submodel*, int>> used;
  auto free_node = [&](mdb::Submodel* s) -> std::optional<NodeRef> {
    std::vector<int> v;
    for (int x : keys(s->nodes()))
      if (!used.count({s, x})) v.push_back(x);
    if (v.empty()) return std::nullopt;
    const int x = dice.any(v);
    used.insert({s, x});
    return NodeRef(*s, x);
  };
  auto other_than = [&](const mdb::Submodel* s) {
    mdb::Submodel* o = subs[static_cast<std::size_t>(dice.pick(0, nsub - 1))];
    while (o == s) o = subs[static_cast<std::size_t>(dice.pick(0, nsub - 1))];
    return o;
  };
  if (nsub == 3 && dice.one_in(3)) {
    const auto p = free_node(subs[2]), q = free_node(subs[1]), r = free_node(subs[0]);
    if (p && q && r) {
      m.merge(*q, {*p});
      m.merge(*r, {*q});
      return;
    }
  }
  for (int g = dice.pick(1, 2); g > 0; --g) {
    const auto [sm, sx] = two_subs();
    const auto master = free_node(sm);
    if (!master) continue;
    std::vector<NodeRef> members;
    for (int c = dice.pick(1, 2); c > 0; --c)
      if (const auto x = free_node(c == 2 ? other_than(sm) : sx)) members.push_back(*x);
    if (members.empty()) continue;
    m.merge(*master, members);
    if (dice.one_in(3))
      if (const auto x = free_node(other_than(sm))) m.merge(*master, {*x});
  }
}

// Models of one, two and three submodels, each loaded from its file and
// walked node by node.
TEST_F(LoaderTest, RandomModelsLoadAsDescribed) {
  // Models with: merges, inter-model GF, inter-model links, GV, fluid
  // nodes, thermal-fluid conductors, merged groups sharing a node.
  int with[7] = {0, 0, 0, 0, 0, 0, 0};
  for (unsigned seed = 1; seed <= 48; ++seed) {
    const int nsub = 1 + static_cast<int>(seed % 3);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(nsub) + " submodels");
    test::reset_all();
    mdb::Model m("RND" + std::to_string(seed));
    random_model(m, seed, nsub);
    ASSERT_EQ(m.problems(), std::vector<std::string>{});
    const test::Described d = test::describe(m);
    const std::size_t listed = listing_.text().size();
    ASSERT_EQ(load(m), 0);
    EXPECT_EQ(listing_.text().size(), listed) << listing_.text();
    test::expect_loaded_as(d);
    if (HasFailure()) break;

    with[0] += !m.merges().empty();
    std::set<std::pair<const mdb::Submodel*, int>> in_groups;
    bool shared = false;
    for (const auto& [master, members] : m.merges()) {
      shared |= !in_groups.insert({master.sub, master.number}).second;
      for (const NodeRef& x : members) shared |= !in_groups.insert({x.sub, x.number}).second;
    }
    with[6] += shared;
    bool igf = false, ilink = false, gv = false, tf = false;
    for (const mdb::Submodel* s : test::Layout(m).subs) {
      for (const mdb::Conductor& c : s->conductors()) {
        igf |= c.inter && c.kind == mdb::CondKind::GF;
        gv |= c.kind == mdb::CondKind::GV;
        tf |= !c.inter && c.kind != mdb::CondKind::GV &&
              (s->fnodes().count(c.a.number) != s->fnodes().count(c.b.number));
      }
      for (const mdb::Link& l : s->links()) ilink |= l.inter;
    }
    with[1] += igf;
    with[2] += ilink;
    with[3] += gv;
    with[4] += d.nfn > 0;
    with[5] += tf;
  }
  // The seeds reach every feature several times.
  if (!HasFailure()) {
    for (int k = 0; k < 7; ++k) EXPECT_GE(with[k], 4) << "feature " << k;
  }
}

// A model with something in every block the loader fills: three submodels,
// fluid nodes and links (own and inter-model), thermal-fluid and inter-model
// conductors, GV, merged nodes, constants, arrays and aliases.
void rich_model(mdb::Model& m) {
  mdb::Submodel& top = m.main();
  mdb::Submodel& arm = top.add_submodel("ARM");
  mdb::Submodel& hand = arm.add_submodel("HAND");
  for (int n : {1, 2, 3, 4}) top.node(n, {.T = 10.0 * n, .C = 2.0, .label = "top" + std::to_string(n)});
  top.gl(1, 2, 1.5);
  top.gl(3, 2, 2.5);
  top.gr(1, 4, 0.1);
  top.gf(4, 3, 3.5);
  top.gf2(1, 3, 4.5);
  top.gv(1, 2, 0.25);
  top.real_const("K", 1.5);
  top.int_const("N", 7);
  top.char_const("TITLE", "whole");
  top.real_array("QSUN", {2, 3}, {0, 0, 45, 10, 90, 0});
  top.table1("CP", {200, 300}, {900, 1000}, {"T", "CP"});
  top.alias("HOT", 1);
  top.alias("COLD", 4);
  for (int n : {5, 6}) arm.node(n, {.T = 5.0 * n});
  arm.fnode(101, {.P = 1e5, .T = 300, .fluid = "WATER", .label = "in"});
  arm.fnode(102, {.T = 310, .fluid = "WATER", .label = "out"});
  arm.gl(5, 6, 5.5);
  arm.gl(5, 101, 6.5);
  arm.gf(102, 6, 7.5);
  arm.link(101, 102, 0.3).gp = 2.0;
  arm.alias("INLET", 101);
  arm.int_array("IDX", {3}, {4, 5, 6});
  for (int n : {7, 8}) hand.node(n, {.T = 7.0 * n});
  hand.fnode(103, {.T = 320, .fluid = "WATER"});
  hand.gr(7, 8, 0.2);
  top.gl({top, 2}, {hand, 7}, 8.5);
  top.gr({arm, 5}, {top, 4}, 0.3);
  top.gf({hand, 103}, {top, 1}, 9.5);
  arm.gl({arm, 102}, {hand, 103}, 10.5);
  arm.link({arm, 102}, {hand, 103}, 0.4);
  m.merge({top, 3}, {{arm, 6}, {hand, 8}});
  m.cc("TIMEND", 100);
  top.cc("NODES", 4);
}

// Byte ranges of store blocks.
struct Bytes {
  std::string name;
  unsigned char* p;
  std::size_t n;
  std::vector<unsigned char> copy() const { return {p, p + n}; }
};
template <class B>
Bytes bytes_of(const std::string& name, B& b, long long count) {
  return {name, reinterpret_cast<unsigned char*>(b.data()),
          sizeof(*b.data()) * static_cast<std::size_t>(count)};
}
template <class B>
Bytes whole(const std::string& name, B& b) {
  return bytes_of(name, b, b.size());
}

// What the scratch file holds: the job record, the character control
// constants, FLAGS words 1-39 and records 4-86, each over its count.
std::vector<Bytes> dumped_blocks() {
  ModelStore& s = store();
  auto w = [&s](int i) -> long long { return s.FLAGS(i); };
  auto one = [](long long n) { return n < 1 ? 1 : n; };
  const long long nnd = one(w(flag::kThermalNodes)), nfn = one(w(flag::kFluidNodes)),
                  nfc = one(w(flag::kLinks));
  std::vector<Bytes> v = {
      {"JOBINF.model", reinterpret_cast<unsigned char*>(s.JOBINF.model.data()), 24},
      {"JOBINF.date", reinterpret_cast<unsigned char*>(s.JOBINF.date.data()), 17},
      {"JOBINF.time", reinterpret_cast<unsigned char*>(s.JOBINF.time.data()), 8},
      {"GLOC", reinterpret_cast<unsigned char*>(s.GLOC.data()), 702},
      bytes_of("FLAGS 1-39", s.FLAGS, 39),
      bytes_of("MDIR", s.MDIR, 18 * (w(flag::kSubmodels) + 1)),
      bytes_of("STATM", s.STATM, w(flag::kSubmodels)),
      bytes_of("NAMM", s.NAMM, w(flag::kSubmodels)),
      bytes_of("NUMBR", s.NUMBR, nnd),
  };
  const std::pair<const char*, Block<double>*> nodal[] = {
      {"TEMP", &s.TEMP}, {"CAP", &s.CAP},   {"QALB", &s.QALB}, {"QEAR", &s.QEAR},
      {"QINT", &s.QINT}, {"QRES", &s.QRES}, {"QSOL", &s.QSOL}, {"AREA", &s.AREA},
      {"APS", &s.APS},   {"EMM", &s.EMM},   {"QAIS", &s.QAIS}, {"QEIS", &s.QEIS},
      {"QSIS", &s.QSIS}, {"FXNT", &s.FXNT}, {"FYNT", &s.FYNT}, {"FZNT", &s.FZNT}};
  for (const auto& [name, b] : nodal) v.push_back(bytes_of(name, *b, nnd));
  const Bytes rest[] = {bytes_of("STATUS", s.STATUS, nnd),
                        bytes_of("STAT2", s.STAT2, nnd),
                        bytes_of("LABEL", s.LABEL, nnd),
                        bytes_of("GLIN", s.GLIN, one(w(flag::kGL))),
                        bytes_of("GLST", s.GLST, one(w(flag::kGL))),
                        bytes_of("GRAD", s.GRAD, one(w(flag::kGR))),
                        bytes_of("GRST", s.GRST, one(w(flag::kGR))),
                        bytes_of("GFLO", s.GFLO, one(w(flag::kGF))),
                        bytes_of("GFST", s.GFST, one(w(flag::kGF))),
                        bytes_of("GVEW", s.GVEW, one(w(flag::kGV))),
                        bytes_of("GVST", s.GVST, one(w(flag::kGV))),
                        bytes_of("VSEQ", s.VSEQ, one(2 * w(flag::kGV))),
                        bytes_of("NAMU", s.NAMU, one(w(flag::kUserConstantNames))),
                        bytes_of("UCNR", s.UCNR, one(w(flag::kUserReals))),
                        bytes_of("UCNI", s.UCNI, one(w(flag::kUserInts))),
                        bytes_of("UCPT", s.UCPT, one(w(flag::kUserTexts))),
                        bytes_of("UCNC", s.UCNC, one(w(flag::kUserTextRecords))),
                        bytes_of("NAMA", s.NAMA, one(w(flag::kArrays))),
                        bytes_of("ARPT", s.ARPT, one(w(flag::kArrays))),
                        bytes_of("AINF", s.AINF, one(w(flag::kAinfLength))),
                        bytes_of("ARRI", s.ARRI, one(w(flag::kArriLength))),
                        bytes_of("ARRR", s.ARRR, one(w(flag::kArrrLength))),
                        bytes_of("ARRC", s.ARRC, one(w(flag::kArrcLength))),
                        bytes_of("NAMC", s.NAMC, one(w(flag::kControlNames))),
                        bytes_of("GLOI", s.GLOI, one(w(flag::kGlobalInts))),
                        bytes_of("GLOR", s.GLOR, one(w(flag::kGlobalReals))),
                        bytes_of("LOCI", s.LOCI, one(w(flag::kLocalInts) * w(flag::kSubmodels))),
                        bytes_of("LOCR", s.LOCR, one(w(flag::kLocalReals) * w(flag::kSubmodels))),
                        bytes_of("CSP", s.CSP, w(flag::kThermalNodes) + 1),
                        bytes_of("CSEQ", s.CSEQ, w(flag::kCseqLength)),
                        bytes_of("FNUMB", s.FNUMB, nfn)};
  v.insert(v.end(), std::begin(rest), std::end(rest));
  const std::pair<const char*, Block<double>*> fluid1[] = {
      {"FAREA", &s.FAREA}, {"FDIA", &s.FDIA},   {"FLEN", &s.FLEN},   {"FPRESS", &s.FPRESS},
      {"FENTH", &s.FENTH}, {"FTEMP", &s.FTEMP}, {"FFRIC", &s.FFRIC}, {"FQSOR", &s.FQSOR},
      {"FMSOR", &s.FMSOR}, {"FHSOR", &s.FHSOR}, {"FRSOR", &s.FRSOR}};
  for (const auto& [name, b] : fluid1) v.push_back(bytes_of(name, *b, nfn));
  v.push_back(bytes_of("FTYPE", s.FTYPE, nfn));
  const std::pair<const char*, Block<double>*> fluid2[] = {{"FXN", &s.FXN}, {"FYN", &s.FYN}, {"FZN", &s.FZN}};
  for (const auto& [name, b] : fluid2) v.push_back(bytes_of(name, *b, nfn));
  v.push_back(bytes_of("FLABEL", s.FLABEL, nfn));
  v.push_back(bytes_of("FLSTT", s.FLSTT, nfn));
  v.push_back(bytes_of("FCMP", s.FCMP, nfn));
  v.push_back(bytes_of("FLAF", s.FLAF, nfn));
  v.push_back(bytes_of("FLRG", s.FLRG, nfn));
  v.push_back(bytes_of("FFST", s.FFST, nfn));
  const std::pair<const char*, Block<double>*> fluid3[] = {
      {"FWSOR", &s.FWSOR}, {"FPHI", &s.FPHI}, {"FQUAL", &s.FQUAL}, {"FVDT", &s.FVDT}, {"FVOL", &s.FVOL}};
  for (const auto& [name, b] : fluid3) v.push_back(bytes_of(name, *b, nfn));
  v.push_back(bytes_of("FNPAIR", s.FNPAIR, 2 * nfc));
  v.push_back(bytes_of("FMFLO", s.FMFLO, nfc));
  v.push_back(bytes_of("FGP", s.FGP, nfc));
  v.push_back(bytes_of("FLST", s.FLST, nfc));
  v.push_back(bytes_of("FCSP", s.FCSP, w(flag::kFluidNodes) + 1));
  v.push_back(bytes_of("FCSEQ", s.FCSEQ, w(flag::kFcseqLength) + 1));
  return v;
}

// What it leaves out, whole blocks.
std::vector<Bytes> kept_blocks() {
  ModelStore& s = store();
  return {{"FLAGS 40-41", reinterpret_cast<unsigned char*>(&s.FLAGS(flag::kAliases)), 2 * sizeof(int)},
          whole("SPRSIZ", s.SPRSIZ),
          whole("SPRNOD", s.SPRNOD),
          whole("SPRNR", s.SPRNR),
          whole("SPRNI", s.SPRNI),
          whole("SPRNC", s.SPRNC),
          whole("FSPRNR", s.FSPRNR),
          whole("FSPRNI", s.FSPRNI),
          whole("FSPRNC", s.FSPRNC),
          whole("ALINAM", s.ALINAM),
          whole("ALIVAL", s.ALIVAL),
          whole("NCSP", s.NCSP),
          whole("NCSEQ", s.NCSEQ),
          whole("CLST69", s.CLST69),
          whole("CLST70", s.CLST70),
          whole("CLST71", s.CLST71),
          whole("LOCC", s.LOCC),
          whole("FGM", s.FGM),
          whole("FSPHUM", s.FSPHUM),
          whole("FPSRC", s.FPSRC),
          whole("FDPSDV", s.FDPSDV),
          whole("FVCF", s.FVCF),
          whole("FWVSNK", s.FWVSNK),
          whole("CMODND", s.CMODND),
          whole("CMTYPE", s.CMTYPE),
          whole("CQEVL", s.CQEVL),
          whole("CPHSON", s.CPHSON),
          whole("CPHSX", s.CPHSX),
          whole("CMFLH", s.CMFLH),
          whole("CMFLX", s.CMFLX),
          whole("VSLIP", s.VSLIP),
          whole("FZZB", s.FZZB),
          whole("FZZC", s.FZZC),
          whole("FZW", s.FZW),
          whole("FZX", s.FZX),
          whole("FZY", s.FZY),
          whole("WORK", s.WORK),
          whole("WORKI", s.WORKI)};
}

TEST_F(LoaderTest, DumpAndRestoreOfALoadedModel) {
  mdb::Model m("RICH");
  rich_model(m);
  ASSERT_EQ(m.problems(), std::vector<std::string>{});
  ASSERT_EQ(load(m), 0) << listing_.text();
  const test::Described d = test::describe(m);
  test::expect_loaded_as(d);
  ASSERT_FALSE(HasFailure());
  store().JOBINF.date = "05-MAY-2011 09:03";
  store().JOBINF.time = "09:03:07";

  ASSERT_EQ(io::open(2, "RICH.COM", io::Form::Unformatted, "UNKNOWN"), 0);
  int ierr = -1;
  DMPCOM(2, ierr);
  ASSERT_EQ(ierr, 0);

  // Change every byte of every block, in and out of the dump.
  const std::vector<Bytes> dumped = dumped_blocks(), kept = kept_blocks();
  std::vector<std::vector<unsigned char>> as_dumped;
  for (const Bytes& b : dumped) as_dumped.push_back(b.copy());
  std::mt19937 rng(7);
  for (const auto* group : {&dumped, &kept})
    for (const Bytes& b : *group)
      for (std::size_t i = 0; i < b.n; ++i) b.p[i] = static_cast<unsigned char>(b.p[i] ^ (1 + rng() % 255));
  std::vector<std::vector<unsigned char>> as_changed;
  for (const Bytes& b : kept) as_changed.push_back(b.copy());

  RSTCOM(2, ierr);
  EXPECT_EQ(ierr, 0);
  for (std::size_t i = 0; i < dumped.size(); ++i)
    EXPECT_TRUE(dumped[i].copy() == as_dumped[i]) << dumped[i].name << " not restored";
  for (std::size_t i = 0; i < kept.size(); ++i)
    EXPECT_TRUE(kept[i].copy() == as_changed[i]) << kept[i].name << " changed by the restore";
  EXPECT_EQ(store().JOBINF.model, "RICH");
  EXPECT_EQ(store().JOBINF.date, "05-MAY-2011 09:03");

  // The restored sequences still hold what the model describes (the
  // compact copy is not restored).
  test::expect_loaded_as(d, false);

  // A second restore from the same file gives the same.
  RSTCOM(2, ierr);
  EXPECT_EQ(ierr, 0);
  for (std::size_t i = 0; i < dumped.size(); ++i)
    EXPECT_TRUE(dumped[i].copy() == as_dumped[i]) << dumped[i].name;
}

// What loading leaves in the store, block by block (the dynamic storage
// aside).
std::vector<std::pair<std::string, std::vector<unsigned char>>> loaded_store() {
  std::vector<Bytes> blocks = dumped_blocks();
  for (const Bytes& b : kept_blocks())
    if (b.name != "WORK" && b.name != "WORKI") blocks.push_back(b);
  std::vector<std::pair<std::string, std::vector<unsigned char>>> out;
  for (const Bytes& b : blocks) out.emplace_back(b.name, b.copy());
  return out;
}

// The rich model's file as written, and files that differ from it only in
// how their lists are written or in lists the loader skips: each loads to
// the same store.
class FileForms : public LoaderTest {
 protected:
  FileForms() {
    rich_model(m);
    m.dystor_base = 0;
    plain = m.file();
  }
  void SetUp() override {
    ASSERT_EQ(load_bytes(mdb::encode(plain).bytes(), m.flags(), "RICH"), 0) << listing_.text();
    want = loaded_store();
  }
  void expect_same_load(const mdb::File& f) {
    test::reset_all();
    int status = -1;
    ASSERT_EQ(test::run_end([&] { status = load_bytes(mdb::encode(f).bytes(), m.flags(), "RICH"); }).status,
              -1)
        << "the load ended the run:\n"
        << listing_.text();
    ASSERT_EQ(status, 0);
    const auto got = loaded_store();
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < got.size(); ++k) EXPECT_TRUE(got[k] == want[k]) << got[k].first;
  }
  mdb::Model m{"RICH"};
  mdb::File plain;
  std::vector<std::pair<std::string, std::vector<unsigned char>>> want;
};

// Every integer and real list of every submodel, its items split over
// blocks with an empty block between them.
TEST_F(FileForms, AnyNumericListMayComeInBlocks) {
  for (std::size_t si = 0; si < plain.sections.size(); ++si)
    for (const mdb::List& l : plain.sections[si].lists) {
      if (l.type == mdb::ItemType::Char) continue;
      SCOPED_TRACE("submodel " + std::to_string(si + 1) + " list " + std::to_string(l.number));
      mdb::File f = plain;
      const int n = l.items();
      f.sections[si].find(l.number)->blocks = {n / 2, 0, n - n / 2};
      expect_same_load(f);
    }
}

// Lists the loader does not read, present in every submodel: list 35 in the
// others than the main model, 221 and 226 with their link lists, 240-244
// with or without fluid nodes.
TEST_F(FileForms, ListsThatAreNotReadAreSteppedOverInEverySubmodel) {
  mdb::File f = plain;
  for (std::size_t si = 0; si < f.sections.size(); ++si) {
    mdb::Section& sec = f.sections[si];
    std::vector<int> skipped = {25, 29, 33,  36,  40,  44,  62,  63,  67, 75,
                                95, 99, 106, 109, 200, 229, 230, 240, 244};
    if (si > 0) skipped.push_back(35);
    if (sec.find(219) != nullptr) skipped.push_back(221);
    if (sec.find(224) != nullptr) skipped.push_back(226);
    for (int l : skipped) sec.put(mdb::int_list(l, {l, 0, -1}));
  }
  ASSERT_NE(f.sections[1].find(221), nullptr);
  ASSERT_NE(f.sections[1].find(226), nullptr);
  expect_same_load(f);
}

// Character lists whose size word counts only the first character of their
// last item, and whose kind is negative.
TEST_F(FileForms, CharacterListSizesRoundUpToWholeItems) {
  mdb::File f = plain;
  int changed = 0;
  for (mdb::Section& sec : f.sections)
    for (mdb::List& l : sec.lists)
      if (l.type == mdb::ItemType::Char && l.item_length > 1 && l.items() > 0) {
        l.size = (l.items() - 1) * l.item_length + 1;
        l.kind = -1;
        ++changed;
      }
  ASSERT_GE(changed, 10);
  expect_same_load(f);
}

// A submodel's own and inter-model links without their conductances and
// letters (lists 222, 223, 225, 227, 228 are read only when present).
TEST_F(FileForms, LinkValuesAndLettersMayBeAbsent) {
  mdb::File f = plain;
  for (int l : {222, 223, 225, 227, 228}) {
    ASSERT_NE(f.sections[1].find(l), nullptr) << l;
    f.sections[1].remove(l);
  }
  test::reset_all();
  ASSERT_EQ(load_bytes(mdb::encode(f).bytes(), m.flags(), "RICH"), 0) << listing_.text();
  const ModelStore& s = store();
  ASSERT_EQ(s.MDIR(mdir::kLinks, 2), 0);
  ASSERT_EQ(s.MDIR(mdir::kLinks, 3), 2);
  EXPECT_EQ(s.FMFLO(1), 0.3);  // the own link's flow (list 220) is still read
  EXPECT_EQ(s.FGP(1), 0.0);
  EXPECT_EQ(s.FMFLO(2), 0.0);
  EXPECT_EQ(s.FGP(2), 0.0);
  test::expect_loaded_as(test::describe(m));
}

// Descriptions of the writer's fixtures, written by the command-line
// program and loaded: the store holds what the description says.
TEST_F(LoaderTest, CommandLineWriterAndLoaderAgree) {
  for (const char* name : {"submodels", "conductors"}) {
    SCOPED_TRACE(name);
    test::reset_all();
    const std::string fixture = std::string(TNET_FIXTURES_DIR) + "/mdb/" + name + ".txt";
    const mdb::Description desc = mdb::read_description(fixture);
    const std::string model = desc.model->main().name();
    const std::string cmd =
        std::string("'") + TNET_MDBWRITE + "' --flags --check '" + fixture + "' '" + file_of(model) + "'";
    std::FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
    ASSERT_EQ(pclose(p), 0) << cmd;
    test::Flags flags{};
    std::istringstream words(out);
    for (int& w : flags) ASSERT_TRUE(words >> w) << out;
    program(flags, model);
    int ierr = -1;
    SCOMLD(10, ierr);
    ASSERT_EQ(ierr, 0);
    test::expect_loaded_as(test::describe(*desc.model));
  }
}

}  // namespace
}  // namespace tnet
