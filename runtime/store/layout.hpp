// Named layouts of the store: the words of FLAGS, the rows of MDIR, and the
// compact conductor sequences NCSP/NCSEQ with their one walker. Code outside
// this header names these positions; it never writes them as numbers.
#pragma once

#include <cstddef>
#include <iterator>

#include "store/block.hpp"
#include "store/store.hpp"

namespace tnet {

// FLAGS: the model's dimensions, set by the generated main program before
// MAINA (words 25, 29, 30 and 36 change during the run).
namespace flag {
inline constexpr int kThermalNodes = 1;  // NND
inline constexpr int kGL = 2;            // conductor counts by family
inline constexpr int kGF = 3;
inline constexpr int kGR = 4;
inline constexpr int kGV = 5;
inline constexpr int kUserReals = 6;        // user constants: reals, integers,
inline constexpr int kUserInts = 7;         // records of character constants,
inline constexpr int kUserTextRecords = 8;  // character constants
inline constexpr int kUserTexts = 9;
inline constexpr int kLocalReals = 10;  // control-constant counts, per submodel
inline constexpr int kLocalInts = 11;
inline constexpr int kLocalTexts = 12;
inline constexpr int kGlobalReals = 13;  // and for the whole model
inline constexpr int kGlobalInts = 14;
inline constexpr int kGlobalTexts = 15;
inline constexpr int kUserConstantNames = 16;  // words 6 + 7 + 9
inline constexpr int kControlNames = 17;       // 92
inline constexpr int kAinfLength = 18;
inline constexpr int kArrays = 19;  // arrays and tables (NAMA, ARPT)
inline constexpr int kArrrLength = 20;
inline constexpr int kArriLength = 21;
inline constexpr int kArrcLength = 22;
inline constexpr int kCseqLength = 24;
inline constexpr int kMergedTableLength = 25;  // at the end of CSEQ; 2 when none
inline constexpr int kSubmodels = 26;
inline constexpr int kTextRecordLength = 27;  // 133
inline constexpr int kDystor = 28;            // elements of WORK and of WORKI
inline constexpr int kWorkTop = 29;           // next free element of WORK
inline constexpr int kSwitchedOff = 30;       // 1 once a conductor is switched off
inline constexpr int kFluidNodes = 32;        // NFN
inline constexpr int kLinks = 33;             // mass flow links
inline constexpr int kFcseqLength = 35;
inline constexpr int kWorkiTop = 36;  // next free element of WORKI
inline constexpr int kTwiceGR = 39;
inline constexpr int kAliases = 40;  // node aliases
inline constexpr int kWords = 41;
inline constexpr int kDumpedWords = 39;  // words 1..39 go to the dump
}  // namespace flag

// The value of FLAGS word k (one of the names above).
inline int flag_value(int k) { return store().FLAGS(k); }

// MDIR(row, m): for submodel m the number of items of a family that the
// submodels before it hold, so that column m + 1 ends submodel m's range
// (rows 1 and 2 excepted). One column per submodel and one of totals.
namespace mdir {
inline constexpr int kLevel = 1;    // nesting level, 0 for the main model
inline constexpr int kSubtree = 2;  // submodels in its subtree, itself included
inline constexpr int kThermalNodes = 3;
inline constexpr int kGL = 4;  // conductors by family
inline constexpr int kGF = 5;
inline constexpr int kGR = 6;
inline constexpr int kGV = 7;
inline constexpr int kUserReals = 8;         // UCNR
inline constexpr int kUserInts = 9;          // UCNI
inline constexpr int kUserTextOffsets = 10;  // UCPT
inline constexpr int kRealNames = 11;        // NAMU: the submodel's real-constant names,
inline constexpr int kIntNames = 12;         // then its integer-constant names,
inline constexpr int kTextNames = 13;        // then its character-constant names
inline constexpr int kArrays = 14;           // NAMA, ARPT
inline constexpr int kUserTextRecords = 15;  // UCNC
inline constexpr int kFluidNodes = 16;
inline constexpr int kLinks = 17;  // mass flow links
inline constexpr int kAliases = 18;
inline constexpr int kRows = 18;
}  // namespace mdir

// The kinds of a node's conductor sections, in their order in CSEQ, FCSEQ and
// NCSP (not the order of the FLAGS words or MDIR rows).
enum class Section : int { GL = 1, GR = 2, GF = 3 };
inline constexpr int kSectionKinds = 3;

// One entry of a conductor section. The neighbour is a thermal node index,
// or NND + f for fluid node f. The word is the conductor's index in its
// family (GLIN, GRAD, GFLO); a GF word is positive in the list of the node
// the conductor acts on and negative in the list of its upstream node.
struct ConductorEntry {
  int neighbour;
  int word;
  int conductor() const { return word < 0 ? -word : word; }
  // GF only: this node is the conductor's upstream node.
  bool upstream() const { return word < 0; }
};

// The full sequences, built at load time. CSP(n) is where thermal node n's
// entries start in CSEQ: three sections GL, GR, GF of entries (neighbour,
// conductor word), each closed by a pair (-q, 0), q the position of the 0; a
// negative word -q elsewhere means "continue at q". The last
// flag::kMergedTableLength words of CSEQ hold the merged-node table. FCSP(f)
// is where fluid node f's entries start in FCSEQ: its mass flow link section
// (other fluid node, link) closed like a CSEQ section, then GL, GR, GF
// entries each ended by a single 0. In the sequences thermal node n is n and
// fluid node f is NND + f (in the link sections f itself); a GF word follows
// the sign rule of ConductorEntry below. These chained sections are walked only at load time
// and by the merged-node builder; solvers read the compact copy below.
//
// NCSP/NCSEQ, the compact copy of the thermal sequences that the solvers walk.
// NCSP holds six words per thermal node n: for each kind k (1 GL, 2 GR, 3 GF)
// the start of its entries in NCSEQ and their count,
//   NCSP(1 + 2(k - 1) + 6(n - 1)) = start,  NCSP(2 + 2(k - 1) + 6(n - 1)) = count;
// NCSEQ holds the entries as pairs (neighbour, conductor word) from the start
// on, with no closing or continuation words. Nodes with the letter "C"
// (merged members) have start 0 and count 0 for every kind. NCSEQ is sized
// for every GL, GR and GF conductor in both its nodes' lists: 4 words each.
namespace ncsp {
inline constexpr int kWordsPerNode = 2 * kSectionKinds;
inline constexpr int kWordsPerEntry = 2;
// Positions in NCSP of node n's start and count words of kind k.
constexpr long long start_word(long long n, Section k) {
  return 1 + 2 * (static_cast<long long>(k) - 1) + kWordsPerNode * (n - 1);
}
constexpr long long count_word(long long n, Section k) { return start_word(n, k) + 1; }
// Sizes of NCSP and NCSEQ.
constexpr long long ncsp_length(long long nnd) { return kWordsPerNode * nnd; }
constexpr long long ncseq_length(long long gl, long long gr, long long gf) {
  return 2 * kWordsPerEntry * (gl + gr + gf);
}
}  // namespace ncsp

// A node's entries of one kind, read in place from NCSEQ: a view to iterate
// in a solver's inner loop (no allocation, no checks beyond the debug bounds).
class ConductorSpan {
 public:
  class iterator {
   public:
    using value_type = ConductorEntry;
    using difference_type = std::ptrdiff_t;
    using iterator_category = std::forward_iterator_tag;
    iterator() = default;
    explicit iterator(const int* p) : p_(p) {}
    ConductorEntry operator*() const { return {p_[0], p_[1]}; }
    iterator& operator++() {
      p_ += ncsp::kWordsPerEntry;
      return *this;
    }
    iterator operator++(int) {
      iterator old = *this;
      ++*this;
      return old;
    }
    bool operator==(const iterator&) const = default;

   private:
    const int* p_ = nullptr;
  };

  ConductorSpan() = default;
  ConductorSpan(const int* first, int count) : first_(first), count_(count) {}
  iterator begin() const { return iterator(first_); }
  iterator end() const {
    return iterator(first_ + static_cast<std::ptrdiff_t>(ncsp::kWordsPerEntry) * count_);
  }
  int size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // Entry i, 0-based.
  ConductorEntry operator[](int i) const {
    return {first_[ncsp::kWordsPerEntry * i], first_[ncsp::kWordsPerEntry * i + 1]};
  }
  // Where the entries start in NCSEQ (1-based; 0 for a node without any).
  const int* data() const { return first_; }

 private:
  const int* first_ = nullptr;
  int count_ = 0;
};

// Node n's entries of kind k from NCSP/NCSEQ of the store s.
inline ConductorSpan conductors(const ModelStore& s, long long n, Section k) {
  const int start = s.NCSP(ncsp::start_word(n, k));
  const int count = s.NCSP(ncsp::count_word(n, k));
  if (count <= 0) return {};
  TNET_BOUNDS(start >= 1 &&
              start - 1 + static_cast<long long>(ncsp::kWordsPerEntry) * count <= s.NCSEQ.size());
  return {s.NCSEQ.data() + (start - 1), count};
}

}  // namespace tnet
