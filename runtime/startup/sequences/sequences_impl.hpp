// Helpers shared by the conductor-sequence, inter-model link and merged-node
// builders.
#pragma once

#include <span>

#include "diagnostics/guard.hpp"
#include "store/block.hpp"
#include "store/store.hpp"

namespace tnet::detail {

// 1-based position of key among the ascending numbers nums, 0 when absent.
int find_number(std::span<const int> nums, long long key);

// Moves n words of b from position `from` to position `to` (1-based), the
// moved block intact however the ranges overlap; the positions it leaves are
// set to 0. The caller has checked both ranges.
void move_words(Block<int>& b, long long from, long long to, long long n);

// The submodel whose range of MDIR row `row` holds index (MDIR(row, s) <
// index <= MDIR(row, s + 1)); `fallback` when none does.
int holder_of(int row, long long index, int fallback);

// The FATAL message of SLKALL for submodel s (1..NSUB); ends the run.
[[noreturn]] void report_link_failure(int s);

// One submodel's node numbers and conductor pair lists, as the loader left
// them, with every range checked against its block.
struct SubmodelPairs {
  int S = 0;
  int b = 0, n = 0;                   // thermal node base and count (MDIR row 3)
  int fb = 0, nf = 0;                 // fluid node base and count (row 16)
  int lb = 0, nl = 0;                 // mass flow link base and count (row 17)
  std::span<const int> nums, fnums;   // NUMBR(b + 1 ...), FNUMB(fb + 1 ...)
  long long count[4] = {0, 0, 0, 0};  // pairs of GL (1), GR without GV (2), GF (3)
  bool gv_present = false;            // list 34 not empty
  long long nv = 0;                   // GV pairs: n(n - 1)/2 when present
  long long gv_first_word = 1;        // CLST70 word of the first GV pair
  bool any_kind() const { return count[1] != 0 || count[2] != 0 || count[3] != 0; }
};

// Fills sp for submodel S; false when a range or count does not fit its block
// (S outside 1..NSUB, node ranges, pair counts, a GR list shorter than its GV
// pairs).
[[nodiscard]] bool take_submodel(int NROW, int S, int NSUB, int L69, int L70, int L71, bool list34,
                                 SubmodelPairs& sp);

// Node position of user number x: its thermal position 1..n, else (fluid)
// n + its fluid position; 0 when the submodel has no such node.
int node_position(const SubmodelPairs& sp, long long x, bool fluid);

// Calls visit(at, neighbour, conductor word) for both ends of every pair of
// kind 1..3 (once for a pair whose ends are the same node), pairs in
// ascending index; positions as node_position gives them. A GF pair (a, b)
// gives a the word -c (+c when b < 0) and |b| the word +c; GL and GR pairs +c
// to both. False, at once, when an end is not a node of the submodel.
// memo, when given, holds one word per pair: the second end's position is
// stored there (recall false) or taken from there (recall true, after a
// successful pass that stored it).
template <class Visit>
bool for_each_entry(const SubmodelPairs& sp, int kind, bool fluid, PassGuard& guard, Visit&& visit,
                    int* memo = nullptr, bool recall = false);

// The same over the GV pairs (thermal ends only), conductor word nGR + k.
template <class Visit>
bool for_each_gv_entry(const SubmodelPairs& sp, Visit&& visit, int* memo = nullptr, bool recall = false);

template <class Visit>
bool for_each_entry(const SubmodelPairs& sp, int kind, bool fluid, PassGuard& guard, Visit&& visit, int* memo,
                    bool recall) {
  const ModelStore& s = store();
  const Block<int>& list = kind == 1 ? s.CLST69 : (kind == 2 ? s.CLST70 : s.CLST71);
  const long long count = sp.count[kind];
  // The pairs come in runs of the same first number: look it up once a run.
  long long last_a = 0;
  int last_pa = -1;
  for (long long c = 1; c <= count; ++c) {
    guard.pass();
    const long long a = list(2 * c - 1);
    const long long b = list(2 * c);
    if (last_pa < 0 || a != last_a) {
      last_a = a;
      last_pa = node_position(sp, a, fluid);
    }
    const int pa = last_pa;
    int pb = 0;
    if (memo != nullptr && recall) {
      pb = memo[c - 1];
    } else {
      pb = node_position(sp, kind == 3 && b < 0 ? -b : b, fluid);
      if (memo != nullptr) memo[c - 1] = pb;
    }
    if (pa == 0 || pb == 0) return false;
    const int cw = static_cast<int>(c);
    visit(pa, pb, kind == 3 && b > 0 ? -cw : cw);
    if (pb != pa) visit(pb, pa, cw);
  }
  return true;
}

template <class Visit>
bool for_each_gv_entry(const SubmodelPairs& sp, Visit&& visit, int* memo, bool recall) {
  const Block<int>& list = store().CLST70;
  PassGuard guard("SPCSV");
  long long last_a = 0;
  int last_pa = -1;
  for (long long k = 1; k <= sp.nv; ++k) {
    guard.pass();
    const long long w = sp.gv_first_word + 2 * (k - 1);
    if (last_pa < 0 || list(w) != last_a) {
      last_a = list(w);
      last_pa = node_position(sp, last_a, false);
    }
    const int pa = last_pa;
    int pb = 0;
    if (memo != nullptr && recall) {
      pb = memo[k - 1];
    } else {
      pb = node_position(sp, list(w + 1), false);
      if (memo != nullptr) memo[k - 1] = pb;
    }
    if (pa == 0 || pb == 0) return false;
    const int cw = static_cast<int>(sp.count[2] + k);
    visit(pa, pb, cw);
    if (pb != pa) visit(pb, pa, cw);
  }
  return true;
}

}  // namespace tnet::detail
