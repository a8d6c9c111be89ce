// The solvers' view of the network for their inner loops: a contiguous
// neighbour table per node and conductor kind, built once at the start of a
// solution from the compact sequences (NCSP/NCSEQ), holding each entry's
// conductance beside its neighbour, and the absolute temperatures and their
// fourth powers cached per node.
//
// The sums computed here are the node sums of S1GSUM and S4GSUM, with the
// same terms (GR, then GL, then GF, pairs in sequence order) added in four
// partial sums rather than one chain: lane k takes the node's entries k,
// k + 4, ... counted over the kinds in that order, and the lanes are combined
// as (s0 + s1) + (s2 + s3). They
// agree with the services to rounding; the association is fixed, so results
// are the same on every machine. Pairs that can never
// count are left out at the build: GF pairs with a negative conductor word
// and fluid neighbours. The conductances are copies of GLIN, GRAD and GFLO:
// after every call of a block that may change them (VARIABLES1) a solver
// calls update_conductances(), which copies them again when the store's
// conductor write counter has moved. Status flags are read where they live
// (the flag arrays).
//
// Form 1's conductance sums (G over GL and GF, R over GR) do not depend on
// temperature: each node keeps them from its last full sum until the
// conductances are copied again or the flags are refreshed, and in between
// only the temperature sums are added (the kept sums are those lanes' own
// results, so the bits are the same).
//
// The table reads and writes TEMP through a pointer taken at the build (the
// store's blocks keep their place for a whole run) and adds the TABS of its
// last full refresh().
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "solvers/arith.hpp"
#include "store/control_constants.hpp"
#include "store/store.hpp"

namespace tnet {
enum class Section : int;
}

namespace tnet::solver {

// The four flag arrays of SLOGST (element i at [i - 1]).
struct Flags {
  std::span<const int> gf, gl, gr, node;
};

class Neighbours;

// Flag words held outside WORKI, for a solver whose work space has no room
// for them: one word per GF, GL and GR conductor of the store and per node
// (at least one each), all 0 after size().
struct FlagWords {
  std::vector<int> gf, gl, gr, node;
  void size(int nodes);
  [[nodiscard]] Flags view() const { return {gf, gl, gr, node}; }
  // SLOGST fills the words from the store's letters (`nodes` thermal
  // nodes) and `net` notes them; the view returned.
  Flags refresh(Neighbours& net, int nodes);
};

// The four letter blocks that SLOGST reads (GFST, GLST, GRST, STATUS), with
// the counts it reads of them.
struct LetterBlocks {
  std::array<std::span<const char>, 4> blocks;
  std::size_t total = 0;
};
[[nodiscard]] LetterBlocks letter_blocks();

// The flag arrays in WORKI, laid out from a given word on: one word per GF,
// per GL and per GR conductor (each count taken as at least 1), then one per
// thermal node. The solvers refresh them at every step (and SLCRNC within its
// iterations) so that status changes made by the model's blocks take effect
// at once.
class FlagArrays : public Flags {
 public:
  // The words of the three conductor arrays.
  [[nodiscard]] static int conductor_words();
  // Places the arrays from WORKI(first) on, for the store's N thermal nodes.
  void place(int first);
  // SLOGST fills the arrays and the network notes the new flags, unless no
  // status letter has changed since this object's last SLOGST call: the
  // arrays then hold what SLOGST would write. The letters of that call are
  // kept in RunState (flag_letters).
  void refresh(Neighbours& net);
  // True when the last refresh found every letter as at this object's last
  // SLOGST call, so as at its refresh before (false after place()).
  [[nodiscard]] bool unchanged() const { return unchanged_; }

 private:
  // True when the letters equal the copy of this object's last SLOGST call.
  bool letters_unchanged() const;
  void keep_letters() const;

  std::span<int> gf_w_, gl_w_, gr_w_, node_w_;
  long long refreshed_ = 0;  // number of this object's last SLOGST call; 0 none
  bool unchanged_ = false;
};

struct NodeSums1 {
  double g, h, r, s;
};

class Neighbours {
 public:
  // Builds the table of the store's N thermal nodes.
  void build();

  // Caches from TEMP and TABS: every node (TABS read again), or one node.
  void refresh();
  void refresh(int i) {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    ta_[k] = temp_[k] + tabs_;
    t4_[k] = pow4(ta_[k]);
  }
  // TEMP(i) = t and its caches.
  void set(int i, double t) {
    temp_[static_cast<std::size_t>(i - 1)] = t;
    refresh(i);
  }

  double abs_temp(int i) const { return ta_[static_cast<std::size_t>(i - 1)]; }
  double temp(int i) const { return temp_[static_cast<std::size_t>(i - 1)]; }
  // TEMP and its absolute cache, node i at [i - 1].
  std::span<const double> temps() const { return {temp_, static_cast<std::size_t>(n_)}; }
  std::span<const double> abs_temps() const { return ta_; }

  // Copies GLIN, GRAD and GFLO into the table again when the store's
  // conductor write counter has moved since the last copy; true if it did.
  bool update_conductances();
  // Moves on at every change of the conductances or the flags: a caller
  // that saw the same number before holds sums of the same table.
  [[nodiscard]] unsigned long long generation() const { return generation_; }
  // True when every conductance of the last copy is at least 0 (none NaN).
  [[nodiscard]] bool nonnegative() const { return nonnegative_; }
  // True when the table holds a radiative conductance between thermal nodes;
  // whether node i has one (active or not).
  [[nodiscard]] bool radiative() const { return gr_.entries > 0; }
  [[nodiscard]] bool radiates(int i) const { return gr_.count[static_cast<std::size_t>(i - 1)] > 0; }

  // To be called whenever the flag arrays have been refreshed: notes
  // whether every conductor of the table and every neighbour is active, so
  // that the sums can skip the flag tests (the arithmetic is the same).
  void flags_refreshed(const Flags& f);

  // Node sums form 1 of node i at the current temperatures (f the flags of
  // the last flags_refreshed call).
  NodeSums1 form1(int i, const Flags& f, double stefan);
  // Node sums form 4 at temperatures T (element j at [j - 1]): first fix T
  // (its absolute values and their squares are kept), then node by node.
  void prepare_form4(std::span<const double> t, double tabs);
  void form4(int i, const Flags& f, double stefan, double& g, double& h) const;

  // The explicit solvers' stability sum of node i at the cached
  // temperatures: its active GL and GF conductances, and each active GR at
  // 4 STEFAN GR max(Tai, Taj)^3 (explicit_stability_search's sum, from the
  // table).
  double slope_conductance(int i, const Flags& f, double stefan) const;

  int nodes() const { return n_; }
  long long entries() const { return gr_.entries + gl_.entries + gf_.entries; }

  // Node i's active conductances linearised at the absolute temperatures ta
  // (element j at [j - 1]), a GR at 4 STEFAN GR max(Tai, Taj)^3, summed by
  // whether the neighbour is swept (swept[j - 1] != 0): `held` over the
  // others (a one-way GF left out), `swept` over the swept ones, and the
  // largest of those that is not a one-way GF.
  struct TieSums {
    double held, swept, strongest;
  };
  TieSums tie_sums(int i, const Flags& f, double stefan, std::span<const double> ta,
                   std::span<const char> swept) const;

  // The kinds of an entry of node i's lists: a GR (its value before
  // STEFAN), a GL, a GF that carries heat into i only, or one that carries
  // it both ways (its word is positive in both nodes' lists).
  enum class Link : unsigned char { GR, GL, GF_ONE_WAY, GF_TWO_WAY };
  // Calls fn(j) for each entry of node i's lists, active or not.
  template <class F>
  void for_each_listed(int i, F&& fn) const {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    for (const Kind* kind : {&gr_, &gl_, &gf_}) {
      const int first = kind->first[k];
      for (int e = first, end = first + kind->count[k]; e < end; ++e) {
        const std::size_t u = static_cast<std::size_t>(e);
        fn(static_cast<int>(wide_ ? kind->wide[u / 4].nb[u % 4] : kind->narrow[u / 4].nb[u % 4]) + 1);
      }
    }
  }
  // Calls fn(j, value, link) for each active entry of node i's lists (the
  // conductor and neighbour flags of f), j the neighbour's internal number:
  // the terms of form 1, one by one, for code that needs them apart.
  template <class F>
  void for_each_active(int i, const Flags& f, F&& fn) const {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    auto walk = [&](const Kind& kind, std::span<const int> flags, auto&& link_of) {
      const int first = kind.first[k];
      for (int e = first, end = first + kind.count[k]; e < end; ++e) {
        const std::size_t u = static_cast<std::size_t>(e);
        const int c = kind.cond[u];
        const std::size_t j = wide_ ? kind.wide[u / 4].nb[u % 4] : kind.narrow[u / 4].nb[u % 4];
        if (flags[static_cast<std::size_t>(c)] != 1 || f.node[j] != 1) continue;
        fn(static_cast<int>(j) + 1, wide_ ? kind.wide[u / 4].g[u % 4] : kind.narrow[u / 4].g[u % 4],
           link_of(c));
      }
    };
    walk(gr_, f.gr, [](int) { return Link::GR; });
    walk(gl_, f.gl, [](int) { return Link::GL; });
    walk(gf_, f.gf, [&](int c) {
      return gf_two_way_[static_cast<std::size_t>(c)] != 0 ? Link::GF_TWO_WAY : Link::GF_ONE_WAY;
    });
  }

 private:
  // Four consecutive entries of a kind: their conductances, then their
  // neighbours (0-based; 16 bits while N < 65,536).
  template <class Index>
  struct Quad {
    double g[4];
    Index nb[4];
  };
  // The entries of one conductor kind. Node i's entries are first[i - 1] ..
  // first[i - 1] + count[i - 1] - 1; each node's run starts a quad, so runs
  // are padded to a multiple of 4 (padding is never read).
  struct Kind {
    std::vector<int> first, count;
    std::vector<int> cond;  // per entry: conductor, 0-based; -1 padding
    std::vector<Quad<std::uint16_t>> narrow;
    std::vector<Quad<std::uint32_t>> wide;
    long long entries = 0;
    template <class Index>
    const Quad<Index>* quads() const;
  };
  void build_kind(Kind& k, Section section, bool one_way);
  // Copies the conductances of a kind; false when one is negative or NaN.
  bool gather(Kind& k, const double* values) const;
  template <class Index, bool AllActive>
  NodeSums1 form1_dispatch(int i, const Flags& f, double stefan);
  template <class Index, bool AllActive, bool Kept>
  NodeSums1 form1_sums(int i, const Flags& f, double stefan);
  template <class Index, bool AllActive>
  void form4_sums(int i, const Flags& f, double stefan, double& G, double& H) const;
  template <class Index>
  double slope_sum(int i, const Flags& f, double stefan) const;
  template <class Index, bool AllActive>
  TieSums tie_sums_of(int i, const Flags& f, double stefan, const double* ta, const char* swept) const;

  int n_ = 0;
  bool wide_ = false;  // 32-bit neighbours
  Kind gr_, gl_, gf_;
  unsigned long long gathered_writes_ = 0;  // the store's conductor_writes() at the last copy
  std::vector<int> neighbour_mask_;         // per node: ~0 when some node's neighbour, else 0
  std::vector<char> gf_two_way_;            // per GF conductor: 1 when both its nodes' lists hold it
  bool all_active_ = false;
  bool nonnegative_ = false;  // every conductance copied is >= 0
  // Per node: form 1's sums G and R (before STEFAN), valid while
  // `generation` equals generation_, which moves on at every change of the
  // conductances or flags.
  struct KeptSums {
    double g, r;
    unsigned long long generation;
  };
  std::vector<KeptSums> kept_;
  unsigned long long generation_ = 1;
  double* temp_ = nullptr;  // TEMP(1)
  double tabs_ = 0.0;       // TABS at the last refresh()
  std::vector<double> ta_, t4_;
  // The temperatures of form 4, absolute and squared.
  std::span<const double> t_form4_;
  std::vector<double> ta_form4_, ta2_form4_;
};

}  // namespace tnet::solver
