/*
 * Keeps the solvers' view of the network's conductors and flags. FlagWords and FlagArrays turn the
 * letter blocks GFST, GLST, GRST and STATUS into 0/1 flag words, in vectors or in WORKI windows;
 * FlagArrays skips that work when the letters match its kept copy. Neighbours builds, once per
 * network, each thermal node's GL, GR and GF entries in runs padded to fours. It gathers their
 * conductances again only after conductor writes, and forms per-node sums from them: the node
 * balance (form1, form4), the slope sum for stability and the tie sums for grouping. A generation
 * counter, bumped on every rebuild, gather or flag change, tells form1 when its kept conductance
 * sums are stale.
 */
#include "solvers/neighbours.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "solvers/arith.hpp"
#include "solvers/solvers.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/run_state.hpp"
#include "store/store.hpp"

namespace tnet::solver {

void FlagWords::size(int nodes) {
  const ModelStore& s = store();
  // Each kind gets at least one word, so that an empty kind still has a valid, addressable array.
  auto words = [](int count) { return static_cast<std::size_t>(std::max(1, count)); };
  gf.assign(words(s.FLAGS(flag::kGF)), 0);
  gl.assign(words(s.FLAGS(flag::kGL)), 0);
  gr.assign(words(s.FLAGS(flag::kGR)), 0);
  node.assign(words(nodes), 0);
}

Flags FlagWords::refresh(Neighbours& net, int nodes) {
  const ModelStore& s = store();
  // SLOGST turns the letter blocks into the flag words; the network is then told, so that its
  // all-active shortcut matches the new flags.
  SLOGST(s.GFST.all(), s.GLST.all(), s.GRST.all(), 1, 1, 1, s.FLAGS(flag::kGF), s.FLAGS(flag::kGL),
         s.FLAGS(flag::kGR), nodes, s.STATUS.all(), gf, gl, gr, node);
  const Flags flags = view();
  net.flags_refreshed(flags);
  return flags;
}

int FlagArrays::conductor_words() {
  const ModelStore& s = store();
  // The WORKI words place() takes before the node words: three blocks, each of at least one word,
  // as in FlagWords::size().
  return std::max(1, s.FLAGS(flag::kGF)) + std::max(1, s.FLAGS(flag::kGL)) + std::max(1, s.FLAGS(flag::kGR));
}

void FlagArrays::place(int first) {
  ModelStore& s = store();
  const int ngf = std::max(1, s.FLAGS(flag::kGF)), ngl = std::max(1, s.FLAGS(flag::kGL)),
            ngr = std::max(1, s.FLAGS(flag::kGR));
  // The four windows lie back to back from `first`: GF, GL, GR, then one word per thermal node. A
  // stale refresh count from an earlier placing must not let a new window pass for refreshed,
  // hence the reset.
  int p = first;
  gf_w_ = s.WORKI.window(p, ngf);
  gl_w_ = s.WORKI.window(p += ngf, ngl);
  gr_w_ = s.WORKI.window(p += ngl, ngr);
  node_w_ = s.WORKI.window(p += ngr, std::max(1, s.FLAGS(flag::kThermalNodes)));
  gf = gf_w_;
  gl = gl_w_;
  gr = gr_w_;
  node = node_w_;
  refreshed_ = 0;
  unchanged_ = false;
}

LetterBlocks letter_blocks() {
  const ModelStore& s = store();
  auto head = [](const Block<char>& b, int n) {
    // A negative count gives an empty head rather than a span of wrapped length.
    return std::span<const char>(b.data(), static_cast<std::size_t>(n > 0 ? n : 0));
  };
  LetterBlocks l{{head(s.GFST, s.FLAGS(flag::kGF)), head(s.GLST, s.FLAGS(flag::kGL)),
                  head(s.GRST, s.FLAGS(flag::kGR)), head(s.STATUS, s.FLAGS(flag::kThermalNodes))}};
  for (const auto b : l.blocks) l.total += b.size();
  return l;
}

bool FlagArrays::letters_unchanged() const {
  const RunState& rs = run_state();
  // The kept copy in run state is shared by every FlagArrays of the run: if another refresh came
  // after this one's (the counter moved on), the copy belongs to that one and proves nothing about
  // these windows.
  if (rs.force_flag_refresh || refreshed_ == 0 || refreshed_ != rs.flag_refreshes) return false;
  const LetterBlocks l = letter_blocks();
  // The sizes are compared first, so that the memcmp below never reads past the copy.
  if (rs.flag_letters.size() != l.total) return false;
  const char* copy = rs.flag_letters.data();
  for (const auto b : l.blocks) {
    if (!b.empty() && std::memcmp(b.data(), copy, b.size()) != 0) return false;
    copy += b.size();
  }
  return true;
}

void FlagArrays::keep_letters() const {
  const LetterBlocks l = letter_blocks();
  std::vector<char>& copy = run_state().flag_letters;
  // The resize can only allocate when the counts change; the copy is then laid out in the same
  // block order that letters_unchanged() compares.
  copy.resize(l.total);  // the same size at every call of a run: no allocation
  char* to = copy.data();
  for (const auto b : l.blocks) {
    if (!b.empty()) std::memcpy(to, b.data(), b.size());
    to += b.size();
  }
}

void FlagArrays::refresh(Neighbours& net) {
  // With the letters as they were at this object's last refresh, the windows still hold their
  // words and the network's flag view is current: both SLOGST and the notification are skipped.
  unchanged_ = letters_unchanged();
  if (unchanged_) return;
  const ModelStore& s = store();
  SLOGST(s.GFST.all(), s.GLST.all(), s.GRST.all(), 1, 1, 1, s.FLAGS(flag::kGF), s.FLAGS(flag::kGL),
         s.FLAGS(flag::kGR), s.FLAGS(flag::kThermalNodes), s.STATUS.all(), gf_w_, gl_w_, gr_w_, node_w_);
  keep_letters();
  // The shared counter both marks this refresh and makes every other FlagArrays' kept state stale.
  refreshed_ = ++run_state().flag_refreshes;
  net.flags_refreshed(*this);
}

template <class Index>
const Neighbours::Quad<Index>* Neighbours::Kind::quads() const {
  if constexpr (sizeof(Index) == 2) {
    return narrow.data();
  } else {
    return wide.data();
  }
}

// Two walks of each node's pairs: the counts, then the entries. Every
// neighbour is marked in neighbour_mask_.
void Neighbours::build_kind(Kind& k, Section section, bool one_way) {
  const ModelStore& s = store();
  const std::size_t n = static_cast<std::size_t>(n_);
  auto each_pair = [&](int i, auto&& f) {
    for (const ConductorEntry e : conductors(s, i, section))
      if (e.neighbour <= n_ && !(one_way && e.word <= 0)) f(e);
  };
  k.first.assign(n + 1, 0);
  k.count.assign(n, 0);
  int at = 0;
  for (int i = 1; i <= n_; ++i) {
    int m = 0;
    each_pair(i, [&](ConductorEntry) { ++m; });
    k.first[static_cast<std::size_t>(i - 1)] = at;
    k.count[static_cast<std::size_t>(i - 1)] = m;
    at += (m + 3) / 4 * 4;
  }
  k.first[n] = at;
  k.cond.assign(static_cast<std::size_t>(at), -1);
  // Only one of narrow and wide is filled: 16-bit neighbour indices suffice below 65536 thermal
  // nodes.
  k.narrow.assign(wide_ ? 0 : static_cast<std::size_t>(at / 4), {});
  k.wide.assign(wide_ ? static_cast<std::size_t>(at / 4) : 0, {});
  k.entries = 0;
  for (int i = 1; i <= n_; ++i) {
    std::size_t e = static_cast<std::size_t>(k.first[static_cast<std::size_t>(i - 1)]);
    each_pair(i, [&](ConductorEntry c) {
      const int j = c.neighbour - 1;
      if (wide_) {
        k.wide[e / 4].nb[e % 4] = static_cast<std::uint32_t>(j);
      } else {
        k.narrow[e / 4].nb[e % 4] = static_cast<std::uint16_t>(j);
      }
      neighbour_mask_[static_cast<std::size_t>(j)] = ~0;
      // cond holds the 0-based conductor number, indexing both the value arrays and the flag
      // words.
      k.cond[e++] = c.word - 1;
      ++k.entries;
    });
  }
}

bool Neighbours::gather(Kind& k, const double* values) const {
  const int* cond = k.cond.data();
  bool nonnegative = true;
  for (std::size_t e = 0, end = k.cond.size(); e < end; ++e) {
    if (cond[e] < 0) continue;
    const double g = values[cond[e]];
    // Written as a negated >= so that a NaN conductance also clears the result.
    if (!(g >= 0.0)) nonnegative = false;
    if (wide_) {
      k.wide[e / 4].g[e % 4] = g;
    } else {
      k.narrow[e / 4].g[e % 4] = g;
    }
  }
  return nonnegative;
}

bool Neighbours::update_conductances() {
  const ModelStore& s = store();
  // The store counts conductor writes; an equal count means the gathered values are still those of
  // the store.
  if (s.conductor_writes() == gathered_writes_) return false;
  const bool gr = gather(gr_, s.GRAD.data());
  const bool gl = gather(gl_, s.GLIN.data());
  const bool gf = gather(gf_, s.GFLO.data());
  nonnegative_ = gr && gl && gf;
  gathered_writes_ = s.conductor_writes();
  ++generation_;
  return true;
}

void Neighbours::build() {
  const ModelStore& s = store();
  n_ = s.FLAGS(flag::kThermalNodes);
  const std::size_t n = static_cast<std::size_t>(n_ > 0 ? n_ : 0);
  wide_ = n_ >= 65536;
  neighbour_mask_.assign(n, 0);
  build_kind(gl_, Section::GL, false);
  build_kind(gr_, Section::GR, false);
  build_kind(gf_, Section::GF, true);
  gf_two_way_.assign(static_cast<std::size_t>(std::max(1, s.FLAGS(flag::kGF))), 0);
  // Counts how many GF entries name each conductor; a conductor entered at least twice (at both
  // ends with a positive word) is marked two-way for tie_sums().
  for (const int c : gf_.cond)
    if (c >= 0) ++gf_two_way_[static_cast<std::size_t>(c)];
  for (char& w : gf_two_way_) w = w >= 2 ? 1 : 0;
  // One below the store's count, so that the update just after always gathers.
  gathered_writes_ = s.conductor_writes() - 1;  // never equal: copy now
  update_conductances();
  all_active_ = false;
  kept_.assign(n, KeptSums{0.0, 0.0, 0});
  ++generation_;
  // temp_ points at TEMP as it is now: refresh() must run again after the temperatures or TABS
  // change, before form1() or slope_conductance() read ta_ and t4_.
  temp_ = store().TEMP.data();
  ta_.assign(n, 0.0);
  t4_.assign(n, 0.0);
  ta_form4_.assign(n, 0.0);
  ta2_form4_.assign(n, 0.0);
  refresh();
}

void Neighbours::refresh() {
  tabs_ = cc::TABS();
  const double tabs = tabs_;
  const double* t = temp_;
  for (std::size_t i = 0; i < ta_.size(); ++i) {
    ta_[i] = t[i] + tabs;
    t4_[i] = pow4(ta_[i]);
  }
}

// Written without early exits, as or-reductions over whole arrays, so that
// the compiler vectorises them.
void Neighbours::flags_refreshed(const Flags& f) {
  auto not_one = [](std::span<const int> flags, int n) {
    const int* v = flags.data();
    unsigned bad = 0;
    // v[c] ^ 1 is nonzero for any flag other than 1, so `bad` stays zero only when every flag is
    // exactly 1.
    for (std::size_t c = 0, end = static_cast<std::size_t>(n > 0 ? n : 0); c < end; ++c)
      bad |= static_cast<unsigned>(v[c] ^ 1);
    return bad;
  };
  const ModelStore& s = store();
  unsigned bad = not_one(f.gl, s.FLAGS(flag::kGL)) | not_one(f.gr, s.FLAGS(flag::kGR)) |
                 not_one(f.gf, s.FLAGS(flag::kGF));
  const int* mask = neighbour_mask_.data();
  const int* node = f.node.data();
  for (std::size_t j = 0, end = neighbour_mask_.size(); j < end; ++j)
    bad |= static_cast<unsigned>(mask[j] & (node[j] ^ 1));
  // With all_active_ set, form1, form4 and tie_sums skip every per-entry flag test; slope_sum
  // always tests.
  all_active_ = bad == 0;
  ++generation_;
}

NodeSums1 Neighbours::form1(int i, const Flags& f, double stefan) {
  if (wide_)
    return all_active_ ? form1_dispatch<std::uint32_t, true>(i, f, stefan)
                       : form1_dispatch<std::uint32_t, false>(i, f, stefan);
  return all_active_ ? form1_dispatch<std::uint16_t, true>(i, f, stefan)
                     : form1_dispatch<std::uint16_t, false>(i, f, stefan);
}

template <class Index, bool AllActive>
NodeSums1 Neighbours::form1_dispatch(int i, const Flags& f, double stefan) {
  // The kept G and R sums of node i are reused only if nothing that changes them (conductances,
  // flags, a rebuild) has happened since they were formed.
  return kept_[static_cast<std::size_t>(i - 1)].generation == generation_
             ? form1_sums<Index, AllActive, true>(i, f, stefan)
             : form1_sums<Index, AllActive, false>(i, f, stefan);
}

void Neighbours::form4(int i, const Flags& f, double stefan, double& g, double& h) const {
  if (wide_) {
    if (all_active_) {
      form4_sums<std::uint32_t, true>(i, f, stefan, g, h);
    } else {
      form4_sums<std::uint32_t, false>(i, f, stefan, g, h);
    }
  } else if (all_active_) {
    form4_sums<std::uint16_t, true>(i, f, stefan, g, h);
  } else {
    form4_sums<std::uint16_t, false>(i, f, stefan, g, h);
  }
}

namespace {

// Calls f(e, l, g, j) for the m entries of a node's run from `quad` on, in
// order: e the entry within the run, l = e mod 4, g its conductance, j its
// neighbour.
template <class Quad, class F>
inline void for_each_entry(const Quad* quad, int m, F&& f) {
  int e = 0;
  // Whole quads first, then the partial last quad of the run; the padding after the count is never
  // visited.
  for (; e + 4 <= m; e += 4, ++quad)
    for (int l = 0; l < 4; ++l) f(e + l, l, quad->g[l], static_cast<std::size_t>(quad->nb[l]));
  for (int l = 0; e < m; ++e, ++l) f(e, l, quad->g[l], static_cast<std::size_t>(quad->nb[l]));
}

// Node sums (M of them) whose terms are added in four partial sums: lane k
// takes the terms k, k + 4, k + 8, ... of the node's whole sequence of
// entries over the conductor kinds, and the lanes are combined as
// (s0 + s1) + (s2 + s3). The four chains of additions are independent, so
// they proceed side by side; the association is fixed in the source, so
// every machine gives the same bits.
//
// A run adds its entry e into slot e mod 4, so that slot indices stay
// constants in the unrolled loops; between runs the slots are turned so that
// slot l again holds the lane of the next run's entry l.
template <int M>
class Lanes {
 public:
  double v[M][4] = {};

  // After a run of m entries.
  void next_run(int m) {
    // Example: after a run of 3, slot 0 must hold lane 3 (the next run's first entry is the
    // sequence's entry 3), so each slot takes the slot three on: slot 0 takes slot 3.
    for (auto& s : v) turn(s, static_cast<unsigned>(m) & 3u);
    first_ = (first_ + static_cast<unsigned>(m)) & 3u;
  }
  // Sum k; the slots are left in lane order.
  double total(int k) {
    if (first_ != 0) {
      // Turning by the complement of first_ brings lane 0 back to slot 0; first_ = 3, say, turns
      // by 1.
      for (auto& s : v) turn(s, (4u - first_) & 3u);
      first_ = 0;
    }
    const double* s = v[k];
    return (s[0] + s[1]) + (s[2] + s[3]);
  }

 private:
  // Slot l takes what slot l + by (mod 4) held.
  static void turn(double (&s)[4], unsigned by) {
    const double s0 = s[0], s1 = s[1], s2 = s[2], s3 = s[3];
    switch (by) {
      case 1:
        s[0] = s1, s[1] = s2, s[2] = s3, s[3] = s0;
        break;
      case 2:
        s[0] = s2, s[1] = s3, s[2] = s0, s[3] = s1;
        break;
      case 3:
        s[0] = s3, s[1] = s0, s[2] = s1, s[3] = s2;
        break;
      default:
        break;
    }
  }
  unsigned first_ = 0;  // the lane of slot 0
};

}  // namespace

// The inner loops read through local pointers: members and outputs reached
// through `this` would be reloaded after every store the compiler cannot
// rule out.
// Sum 0 of each Lanes is the temperature sum (H, S); without kept sums,
// sum 1 is the conductance sum (G, R), which is then kept.
template <class Index, bool AllActive, bool Kept>
NodeSums1 Neighbours::form1_sums(int i, const Flags& f, double stefan) {
  // With kept sums only the temperature sums are formed; the conductance sums come from kept_.
  constexpr int kSums = Kept ? 1 : 2;
  const std::size_t k = static_cast<std::size_t>(i - 1);
  const int* lnode = f.node.data();
  const double* ta = ta_.data();
  const double* t4 = t4_.data();
  Lanes<kSums> gh, rq;
  {
    const int* cond = gr_.cond.data() + gr_.first[k];
    const int* lgr = f.gr.data();
    for_each_entry(gr_.quads<Index>() + gr_.first[k] / 4, gr_.count[k],
                   [&](int e, int l, double c, std::size_t j) {
                     // A disabled conductor or a disabled neighbour contributes nothing; cond[e]
                     // is a real conductor here because the loop stops at count.
                     if (!AllActive && (lgr[cond[e]] != 1 || lnode[j] != 1)) return;
                     if constexpr (!Kept) rq.v[kSums - 1][l] += c;
                     rq.v[0][l] += c * t4[j];
                   });
  }
  auto lin = [&](const Kind& kind, const int* flags) {
    const int* cond = kind.cond.data() + kind.first[k];
    for_each_entry(kind.quads<Index>() + kind.first[k] / 4, kind.count[k],
                   [&](int e, int l, double c, std::size_t j) {
                     if (!AllActive && (flags[cond[e]] != 1 || lnode[j] != 1)) return;
                     if constexpr (!Kept) gh.v[kSums - 1][l] += c;
                     gh.v[0][l] += c * ta[j];
                   });
  };
  lin(gl_, f.gl.data());
  // GL and GF are one sequence of lanes; the turn between them keeps the lane of each GF entry its
  // place in that whole sequence.
  gh.next_run(gl_.count[k]);
  lin(gf_, f.gf.data());
  KeptSums& kept = kept_[k];
  // R is kept without STEFAN, which is applied at the return, so a kept R holds for any stefan
  // argument.
  if constexpr (!Kept) kept = {gh.total(kSums - 1), rq.total(kSums - 1), generation_};
  // Returned as G, H (the sum of G Taj), STEFAN R and STEFAN times the sum of R Taj^4, all from
  // ta_ and t4_ of the last refresh().
  return {kept.g, gh.total(0), stefan * kept.r, stefan * rq.total(0)};
}

void Neighbours::prepare_form4(std::span<const double> t, double tabs) {
  // Only the span is kept: t must stay alive and unchanged until the last form4() that reads it,
  // and must cover every node.
  t_form4_ = t;
  for (std::size_t k = 0; k < ta_form4_.size(); ++k) {
    ta_form4_[k] = t[k] + tabs;
    ta2_form4_[k] = ta_form4_[k] * ta_form4_[k];
  }
}

template <class Index, bool AllActive>
void Neighbours::form4_sums(int i, const Flags& f, double stefan, double& G, double& H) const {
  const std::size_t k = static_cast<std::size_t>(i - 1);
  const int* lnode = f.node.data();
  const double* tt = t_form4_.data();
  const double* ta = ta_form4_.data();
  const double* ta2 = ta2_form4_.data();
  const double tai = ta[k], tai2 = ta2[k];
  // Local sums: the outputs could alias the arrays read, which would keep
  // them in memory through the loops.
  Lanes<2> gh;  // g, h
  {
    const int* cond = gr_.cond.data() + gr_.first[k];
    const int* lgr = f.gr.data();
    for_each_entry(gr_.quads<Index>() + gr_.first[k] / 4, gr_.count[k],
                   [&](int e, int l, double c, std::size_t j) {
                     if (!AllActive && (lgr[cond[e]] != 1 || lnode[j] != 1)) return;
                     // radiative_linear(stefan, c, tai, ta[j]) with the squares kept.
                     const double x = stefan * c * (tai2 + ta2[j]) * (tai + ta[j]);
                     gh.v[0][l] += x;
                     // H sums G times the neighbour's temperature in user units (t, not t + TABS).
                     gh.v[1][l] += x * tt[j];
                   });
  }
  gh.next_run(gr_.count[k]);
  {
    const int* cond = gl_.cond.data() + gl_.first[k];
    const int* lgl = f.gl.data();
    for_each_entry(gl_.quads<Index>() + gl_.first[k] / 4, gl_.count[k],
                   [&](int e, int l, double c, std::size_t j) {
                     if (!AllActive && (lgl[cond[e]] != 1 || lnode[j] != 1)) return;
                     gh.v[0][l] += c;
                     gh.v[1][l] += c * tt[j];
                   });
  }
  gh.next_run(gl_.count[k]);
  {
    const int* cond = gf_.cond.data() + gf_.first[k];
    const int* lgf = f.gf.data();
    for_each_entry(gf_.quads<Index>() + gf_.first[k] / 4, gf_.count[k],
                   [&](int e, int l, double c, std::size_t j) {
                     if (!AllActive && (lgf[cond[e]] != 1 || lnode[j] != 1)) return;
                     gh.v[0][l] += c;
                     gh.v[1][l] += c * tt[j];
                   });
  }
  G = gh.total(0);
  H = gh.total(1);
}

template <class Index>
double Neighbours::slope_sum(int i, const Flags& f, double stefan) const {
  const std::size_t k = static_cast<std::size_t>(i - 1);
  const int* lnode = f.node.data();
  const double* ta = ta_.data();
  // Temperatures are those of the last refresh(); unlike the other sums, flags are tested at every
  // entry, all-active or not.
  const double tai = ta[k];
  double g = 0.0, r = 0.0;
  {
    const int* cond = gr_.cond.data() + gr_.first[k];
    const int* lgr = f.gr.data();
    for_each_entry(gr_.quads<Index>() + gr_.first[k] / 4, gr_.count[k],
                   [&](int e, int, double c, std::size_t j) {
                     if (lgr[cond[e]] == 1 && lnode[j] == 1) r += c * pow3(std::max(tai, ta[j]));
                   });
  }
  {
    const int* cond = gl_.cond.data() + gl_.first[k];
    const int* lgl = f.gl.data();
    for_each_entry(gl_.quads<Index>() + gl_.first[k] / 4, gl_.count[k],
                   [&](int e, int, double c, std::size_t j) {
                     if (lgl[cond[e]] == 1 && lnode[j] == 1) g += c;
                   });
  }
  {
    const int* cond = gf_.cond.data() + gf_.first[k];
    const int* lgf = f.gf.data();
    for_each_entry(gf_.quads<Index>() + gf_.first[k] / 4, gf_.count[k],
                   [&](int e, int, double c, std::size_t j) {
                     if (lgf[cond[e]] == 1 && lnode[j] == 1) g += c;
                   });
  }
  // Each GR taken at its largest slope over its two ends, 4 STEFAN GR max(Tai, Taj)^3, so the
  // result is never below the secant sum of form4().
  return g + 4.0 * stefan * r;
}

double Neighbours::slope_conductance(int i, const Flags& f, double stefan) const {
  return wide_ ? slope_sum<std::uint32_t>(i, f, stefan) : slope_sum<std::uint16_t>(i, f, stefan);
}

template <class Index, bool AllActive>
Neighbours::TieSums Neighbours::tie_sums_of(int i, const Flags& f, double stefan, const double* ta,
                                            const char* swept) const {
  const std::size_t k = static_cast<std::size_t>(i - 1);
  const int* lnode = f.node.data();
  const double tai = ta[k];
  double held = 0.0, inside = 0.0, strongest = 0.0;
  // `inside` takes every conductance to a swept neighbour; `held` and `strongest` only those that
  // count, to unswept and swept neighbours respectively.
  auto add = [&](double g, std::size_t j, bool counts) {
    if (swept[j] != 0) {
      inside += g;
      if (counts) strongest = std::max(strongest, g);
    } else if (counts) {
      held += g;
    }
  };
  {
    const int* cond = gr_.cond.data() + gr_.first[k];
    const int* lgr = f.gr.data();
    for_each_entry(gr_.quads<Index>() + gr_.first[k] / 4, gr_.count[k],
                   [&](int e, int, double c, std::size_t j) {
                     if (!AllActive && (lgr[cond[e]] != 1 || lnode[j] != 1)) return;
                     add(4.0 * stefan * c * pow3(std::max(tai, ta[j])), j, true);
                   });
  }
  {
    const int* cond = gl_.cond.data() + gl_.first[k];
    const int* lgl = f.gl.data();
    for_each_entry(gl_.quads<Index>() + gl_.first[k] / 4, gl_.count[k],
                   [&](int e, int, double c, std::size_t j) {
                     if (!AllActive && (lgl[cond[e]] != 1 || lnode[j] != 1)) return;
                     add(c, j, true);
                   });
  }
  {
    const int* cond = gf_.cond.data() + gf_.first[k];
    const int* lgf = f.gf.data();
    const char* two_way = gf_two_way_.data();
    for_each_entry(gf_.quads<Index>() + gf_.first[k] / 4, gf_.count[k],
                   [&](int e, int, double c, std::size_t j) {
                     if (!AllActive && (lgf[cond[e]] != 1 || lnode[j] != 1)) return;
                     // A one-way GF (entered at one end only) adds to `inside` but is not held and
                     // cannot be the strongest tie.
                     add(c, j, two_way[cond[e]] != 0);
                   });
  }
  return {held, inside, strongest};
}

Neighbours::TieSums Neighbours::tie_sums(int i, const Flags& f, double stefan, std::span<const double> ta,
                                         std::span<const char> swept) const {
  // ta here is the caller's, element i at [i − 1], not the ta_ of refresh(); swept is indexed by
  // the neighbour's 0-based number.
  if (wide_)
    return all_active_ ? tie_sums_of<std::uint32_t, true>(i, f, stefan, ta.data(), swept.data())
                       : tie_sums_of<std::uint32_t, false>(i, f, stefan, ta.data(), swept.data());
  return all_active_ ? tie_sums_of<std::uint16_t, true>(i, f, stefan, ta.data(), swept.data())
                     : tie_sums_of<std::uint16_t, false>(i, f, stefan, ta.data(), swept.data());
}

}  // namespace tnet::solver
