// Conductor references: PARCNP reads a reference into two node lists on
// WORKI; the walks select the conductors of one type that join a node of
// one list to a node of the other, and the collectors PARGNP, PARGFP and
// PARGGV append them to a work list. SUBMDE names a conductor's owner.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <type_traits>

#include "diagnostics/messages.hpp"
#include "diagnostics/search.hpp"
#include "diagnostics/strings.hpp"
#include "model/selection.hpp"
#include "model/walkers.hpp"
#include "parameters/conductors.hpp"
#include "parameters/digits_impl.hpp"
#include "parameters/node_refs_impl.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

// Both the whole reference and each node spec are cut to this many characters before they are
// parsed.
constexpr std::size_t kNodeRefLength = 256;  // one node reference
// The longest text that failure hands to SETERX; longer texts are truncated to it first.
constexpr std::size_t kMessage = 300;
constexpr std::string_view kNoRoom = "Insufficient dynamic core@Increase DYSTOR";

// The value blocks: GLIN, GRAD and GFLO through the accessor that counts
// their writes.
template <auto Member>
Block<double>& values(ModelStore& s) {
  // Chosen at compile time: a member that is already a Block<double> is returned as it is, and any
  // other member gives its block through block(). One template can therefore fill the values
  // column of kKinds for either kind of member.
  if constexpr (std::is_same_v<std::remove_cvref_t<decltype(s.*Member)>, Block<double>>) {
    return s.*Member;
  } else {
    return (s.*Member).block();
  }
}

// One row per type, in entity-code order from GL (42).
const std::array<ConductorKind, 6> kKinds = {{
    {42, "GL", mdir::kGL, flag::kGL, 2, 1, 2, false, values<&ModelStore::GLIN>, &ModelStore::GLST},
    {43, "GR", mdir::kGR, flag::kGR, 2, 3, 3, false, values<&ModelStore::GRAD>, &ModelStore::GRST},
    {44, "GF", mdir::kGF, flag::kGF, 2, 5, 4, true, values<&ModelStore::GFLO>, &ModelStore::GFST},
    {45, "GV", mdir::kGV, flag::kGV, 1, 0, 0, false, values<&ModelStore::GVEW>, nullptr},
    {46, "M", mdir::kLinks, flag::kLinks, 2, 0, 1, false, values<&ModelStore::FMFLO>, &ModelStore::FLST},
    {47, "GP", mdir::kLinks, flag::kLinks, 2, 0, 1, false, values<&ModelStore::FGP>, nullptr},
}};

// Every PARCNP failure reports with severity 3 under the name PARCNP. NUMBER matches the ISTAT
// that the caller sets just before.
void failure(std::string text, int number) {
  if (text.size() > kMessage) text.resize(kMessage);
  SETERX(text, 3, number, "PARCNP");
}

// Position (1-based) of the first SUB in TEXT(FROM..LAST) outside single
// quotes, 0 when none. The character before FROM must lie outside quotes.
int find_outside_quotes(std::string_view text, int from, int last, std::string_view sub) {
  // An empty range answers 0 without searching. SQNDEX sees only the slice, so its position is
  // shifted by FROM - 1: with FROM 5 and a hit at slice position 3 the answer is 7.
  if (last < from) return 0;
  int position = 0;
  SQNDEX(text.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(last - from + 1)), sub,
         position);
  return position == 0 ? 0 : position + from - 1;
}

// TEXT(FIRST..LAST) as a view (empty when LAST < FIRST).
std::string_view piece(std::string_view text, int first, int last) {
  // Turns 1-based inclusive bounds into the offset and length that substr takes: FIRST 2 and LAST
  // 4 give substr(1, 3).
  if (last < first) return {};
  return text.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
}

// A text shorter than N is returned whole.
std::string_view cut(std::string_view text, std::size_t n) {
  return text.substr(0, std::min(n, text.size()));
}

// Whether NODE is in the ascending LIST(1..N); a list of ALL nodes or more
// holds every node.
bool holds(std::span<const int> list, int n, int node, int all) {
  // With N at or above ALL the list stands for every node and no search is made. Otherwise SOFNDI
  // searches the first N entries, and the found flag alone decides the answer.
  if (n >= all) return true;
  int error = 0, found = 0, position = 0;
  SOFNDI(list, n, node, error, found, position);
  return found == 1;
}

// Converts a nonnegative int index to size_t for span and string_view indexing.
std::size_t at(int i) { return static_cast<std::size_t>(i); }

// The collectors' visitor: appends each conductor to the work list.
class Appender final : public ConductorVisitor {
 public:
  // count_ refers to the caller's NCOUNT. Appends therefore show at once in the caller, and
  // several collectors run in turn continue one list.
  Appender(std::span<int> list, int& count, std::string_view routine)
      : list_(list), count_(count), routine_(routine) {}
  bool found(const ConductorFind& find) override {
    // The reserved size holds every conductor twice at most; more would be
    // a broken sequence.
    if (count_ < 0 || static_cast<std::size_t>(count_) >= list_.size()) ERROR(routine_);
    // Stores the conductor in the next free word and advances the shared count. Returning true
    // lets the walk go on.
    list_[at(count_)] = find.conductor;
    ++count_;
    return true;
  }

 private:
  std::span<int> list_;
  int& count_;
  std::string_view routine_;
};

// PARGGV's visitor: also reports each failed search.
class GvAppender final : public ConductorVisitor {
 public:
  // Appending is delegated to an inner Appender that reports overflow under PARGGV.
  GvAppender(std::span<int> list, int& count) : inner_(list, count, "PARGGV") {}
  bool found(const ConductorFind& find) override { return inner_.found(find); }
  // Each failed pair search prints its own FAILURE box, and the walk goes on with the next pair.
  void search_failed(int, int) override {
    SETERX("Error searching node pair list@Contact Central Support", 3, 1, "PARGGV");
  }

 private:
  Appender inner_;
};

}  // namespace

const ConductorKind* conductor_kind(int CODE) {
  // Codes map to rows by their offset from the first code: code 44 gives kKinds[2], the GF row.
  if (CODE < kFirstConductorCode || CODE > kLastConductorCode) return nullptr;
  return &kKinds[at(CODE - kFirstConductorCode)];
}

long long work_list_size(const ConductorKind& KIND) {
  // The reserve factor times the count held in the kind's FLAGS word: GL, with factor 2 and 100
  // conductors, needs 200 words. The product is taken in long long, so it cannot overflow int.
  return static_cast<long long>(KIND.reserve_factor) * store().FLAGS(KIND.count_flag);
}

void item_range(const ConductorKind& KIND, int MFIRST, int MLAST, int& LOW, int& HIGH) {
  const ModelStore& s = store();
  // The MDIR row holds cumulative item counts, so submodels MFIRST..MLAST own items MDIR(row,
  // MFIRST) + 1 .. MDIR(row, MLAST + 1). With 10 and 25 there, LOW is 11 and HIGH is 25; when no
  // items are owned, HIGH < LOW.
  LOW = s.MDIR(KIND.mdir_row, MFIRST) + 1;
  HIGH = s.MDIR(KIND.mdir_row, MLAST + 1);
}

void SUBMDE(int ITEM, int IROW, int& MODEL) {
  const ModelStore& s = store();
  const int nmod = s.FLAGS(flag::kSubmodels);
  MODEL = 0;
  // A linear scan over the FLAGS count of submodels that stops at the first range holding ITEM.
  // The walks that count owners pay this once per conductor they keep.
  for (int i = 1; i <= nmod; ++i) {
    if (s.MDIR(IROW, i) < ITEM && ITEM <= s.MDIR(IROW, i + 1)) {
      MODEL = i;
      return;
    }
  }
}

void PARCNP(std::string_view REF, int MODEL, int DYSTOR, int NMOD, int NNF, int NNT, Block<int>& WORKI,
            int& ITOP, int& N1, int& N2, int& L1, int& L2, int& ISEQ, int& MFIRST, int& MLAST, int& ISTAT) {
  ModelStore& s = store();
  // Every output is reset first, so an early failure returns empty lists, no sequence number and
  // the single submodel MODEL.
  ISTAT = 0;
  N1 = 0;
  N2 = 0;
  L1 = 0;
  L2 = 0;
  ISEQ = 0;
  MFIRST = MODEL;
  MLAST = MODEL;
  const std::string_view ref = cut(REF, kNodeRefLength);
  // last is the length STRLNA gives for the cut reference. Every later position is checked against
  // it, and whole keeps that much text for the messages.
  const int last = STRLNA(ref);
  const std::string whole(ref.substr(0, at(last)));

  // A leading submodel path ends with the ":" before the first "(".
  const int colon_paren = find_outside_quotes(ref, 1, last, ":(");
  // The path is parsed only when a ":(" outside quotes comes no later than the first "(". A ":("
  // inside the parentheses, within a node reference, does not count.
  const int paren = find_outside_quotes(ref, 1, last, "(");
  int sub = MODEL;
  int pos = 1;
  if (colon_paren > 0 && colon_paren < paren) {
    int ierr = 0;
    // LSMINT reads the path from pos and updates pos and sub. Without a path pos stays 1, so "("
    // must then be the first character.
    LSMINT(s.MDIR, mdir::kRows, NMOD, 0, MODEL, s.NAMM, ref, last, pos, sub, ierr);
    if (ierr != 0) {
      ISTAT = 2;
      failure("Unrecognised submodel name@" + message_value(whole), 2);
      return;
    }
  }
  // Both lists, and the submodel range, default to the reference submodel alone; "*" widens MLAST
  // below.
  MFIRST = sub;
  MLAST = sub;

  // Needs "(" at pos, ")" at the last character and at least one character after "(" up to last. A
  // reference ending right at "(" fails with status 2.
  if (pos >= last || ref[at(pos - 1)] != '(' || ref[at(last - 1)] != ')') {
    ISTAT = 2;
    failure("Node pair not delimited by ()@" + message_value(whole), 2);
    return;
  }

  std::string_view spec1, spec2, sequence;
  bool has_sequence = false;
  const int comma1 = find_outside_quotes(ref, pos + 1, last, ",");
  if (comma1 == 0) {
    // With no comma the inside, compared on at most 7 characters, must be "*" or "*-ONLY". Both
    // leave each node spec as "*".
    const std::string_view inside = cut(piece(ref, pos + 1, last - 1), 7);
    if (text::equal(inside, "*")) {
      // The subtree row gives the number of submodels in sub's subtree, sub included. With sub 3
      // and a count of 4, MLAST is 6; with a count of 1 the range stays sub alone.
      MLAST = sub + s.MDIR(mdir::kSubtree, sub) - 1;
    } else if (!text::equal(inside, "*-ONLY")) {
      ISTAT = 3;
      failure("Ill-formed node pair reference@" + message_value(whole), 3);
      return;
    }
    spec1 = "*";
    spec2 = "*";
  } else {
    spec1 = piece(ref, pos + 1, comma1 - 1);
    const int comma2 = find_outside_quotes(ref, comma1 + 1, last, ",");
    // A second comma outside quotes splits off the sequence number; everything after that comma,
    // up to ")", is the sequence text.
    if (comma2 == 0) {
      spec2 = piece(ref, comma1 + 1, last - 1);
    } else {
      spec2 = piece(ref, comma1 + 1, comma2 - 1);
      sequence = piece(ref, comma2 + 1, last - 1);
      has_sequence = true;
    }
  }

  const int nodes = NNT + NNF;
  const int top = ITOP;
  // Room for the largest possible list 1 (NNT + NNF nodes) and its free word is checked before
  // PARNDS writes. With ITOP 100, 50 nodes and DYSTOR 150, 151 exceeds 150 and status 4 results.
  if (static_cast<long long>(DYSTOR) < static_cast<long long>(top) + nodes + 1) {
    ISTAT = 4;
    failure(std::string(kNoRoom), 4);
    return;
  }
  L1 = top + 1;
  PARNDS(cut(spec1, kNodeRefLength), sub, nodes, WORKI.window(L1, nodes), N1, ISTAT);
  // The top moves past list 1 before the status check, so a failing PARNDS still leaves ITOP after
  // the words it was given.
  ITOP = top + 1 + N1;
  if (ISTAT != 0) return;

  // List 2 starts after a one-word gap: with ITOP 100 and N1 5, list 1 fills 101..105, 106 stays
  // free and list 2 begins at 107.
  L2 = top + N1 + 2;
  if (static_cast<long long>(DYSTOR) < static_cast<long long>(L2) + nodes) {
    ISTAT = 5;
    failure(std::string(kNoRoom), 5);
    return;
  }
  PARNDS(cut(spec2, kNodeRefLength), sub, nodes, WORKI.window(L2, nodes), N2, ISTAT);
  ITOP = L2 + N2;
  if (ISTAT != 0) return;

  if (!has_sequence) return;
  int number = 0;
  // An empty sequence text skips the digit check and keeps 0, which the range check below rejects
  // with status 7; text that is not digits gives status 6.
  if (!sequence.empty() && !read_saturated_digits(sequence, number)) {
    ISTAT = 6;
    failure("Sequence number not an integer@" + message_value(sequence), 6);
    return;
  }
  ISEQ = number;
  if (ISEQ < 1) {
    // ISEQ is put back to 0, so a rejected number never reaches a caller as a selection.
    ISEQ = 0;
    ISTAT = 7;
    failure("Sequence number not valid@" + message_value(sequence), 7);
  }
}

void walk_thermal_conductors(const NodeLists& LISTS, int ISEQ, const Block<int>& NCSEQ,
                             const Block<int>& NCSP, int LOW, int HIGH, int NNF, int NNT, int ISUB,
                             int OWNER_ROW, ConductorVisitor& VISITOR) {
  const int all = NNT + NNF;
  // ISUB 1, 3 and 5 map to sections 1, 2 and 3 through (ISUB + 1) / 2, so ISUB 5 gives the GF
  // section.
  const Section kind = static_cast<Section>((ISUB + 1) / 2);
  const bool two_way = kind != Section::GF;  // a GL or GR is in both its nodes' sequences
  for (int i = 0; i < LISTS.n1; ++i) {
    const int a = LISTS.list1[at(i)];
    if (a > NNT) return;  // the fluid nodes of the list follow
    const bool a_in_2 = holds(LISTS.list2, LISTS.n2, a, all);
    // NCSP gives, for each node and section, the start and the entry count in NCSEQ. Each entry is
    // kWordsPerEntry words: the neighbour node, then the conductor index.
    const int start = NCSP(ncsp::start_word(a, kind));
    const int pairs = NCSP(ncsp::count_word(a, kind));
    int count = 0, previous = 0, last_owner = 0;
    for (int j = 0; j < pairs; ++j) {
      const int e = NCSEQ(start + ncsp::kWordsPerEntry * j);
      const int k = NCSEQ(start + ncsp::kWordsPerEntry * j + 1);
      // previous is updated before the filters, so even a dropped entry to a new neighbour
      // restarts the count. The count numbers consecutive entries to one neighbour.
      if (e != previous) count = 0;
      previous = e;
      // Conductors outside LOW..HIGH, or leading to a node not in list 2, are dropped before they
      // are counted.
      if (k < LOW || k > HIGH || !holds(LISTS.list2, LISTS.n2, e, all)) continue;
      // A two-way conductor between two nodes that are both in both lists would be met from each
      // end. It is kept only from its lower node: for nodes 3 and 7, scanning 3 keeps it and
      // scanning 7 skips it.
      if (two_way && e < a && a_in_2 && holds(LISTS.list1, LISTS.n1, e, all)) continue;
      if (OWNER_ROW > 0) {
        int owner = 0;
        SUBMDE(k, OWNER_ROW, owner);
        if (owner == last_owner) {
          ++count;
        } else {
          count = 1;
          last_owner = owner;
        }
      } else {
        ++count;
      }
      // With ISEQ set, only the conductor whose running count equals ISEQ is passed; ISEQ 0 passes
      // every conductor.
      if (ISEQ > 0 && count != ISEQ) continue;
      // A visitor answering false ends the whole walk, not only the current node.
      if (!VISITOR.found({a, e, k, count})) return;
    }
  }
}

void walk_fluid_conductors(const NodeLists& LISTS, int ISEQ, const Block2<int>& FNPAIR,
                           const Block<int>& FCSEQ, const Block<int>& FCSP, int LOW, int HIGH, int ISECT,
                           int LFCSEQ, int IROW, int /*NLINKS*/, int NNF, int NNT, const Block<char>& STATUS,
                           ConductorVisitor& VISITOR) {
  const int all = NNT + NNF;
  // Sections 2 and 3 (GL and GR) are two-way; links and GF are not.
  const bool two_way = ISECT == 2 || ISECT == 3;
  for (int i = 0; i < LISTS.n1; ++i) {
    const int a = LISTS.list1[at(i)];
    // Thermal nodes are skipped, and f is the fluid node's own number, a - NNT.
    if (a <= NNT) continue;
    const int f = a - NNT;
    const bool a_in_2 = holds(LISTS.list2, LISTS.n2, a, all);
    int count = 0, previous = 0, last_owner = 0;
    // section and cursor carry SFUNPK's position from call to call. A cursor of 0, or a section
    // past ISECT, ends this node's entries.
    int section = 1, cursor = 0, k = 0, neighbour = 0;
    for (;;) {
      SFUNPK(1, LFCSEQ, NNF, NNT, f, STATUS, FCSEQ, FCSP, section, cursor, k, neighbour);
      if (cursor == 0 || section > ISECT) break;
      if (section < ISECT) continue;
      if (k < LOW || k > HIGH) continue;
      if (ISECT == 1 && FNPAIR(1, k) != f) continue;  // a link is taken from its first node
      // For links the neighbour is offset by NNT so that it compares with the node lists; the
      // other sections yield node numbers as they are.
      const int e = ISECT == 1 ? NNT + neighbour : neighbour;
      if (e != previous) count = 0;
      previous = e;
      if (!holds(LISTS.list2, LISTS.n2, e, all)) continue;
      if (two_way && e < a && a_in_2 && holds(LISTS.list1, LISTS.n1, e, all)) continue;
      int owner = 0;
      // Owner counting by IROW is always on in this walk.
      SUBMDE(k, IROW, owner);
      if (owner == last_owner) {
        ++count;
      } else {
        count = 1;
        last_owner = owner;
      }
      if (ISEQ > 0 && count != ISEQ) continue;
      if (!VISITOR.found({a, e, std::abs(k), count})) return;
    }
  }
}

int walk_gv_conductors(const NodeLists& LISTS, int ISEQ, const Block<int>& VSEQ, int LOW, int HIGH,
                       ConductorVisitor& VISITOR) {
  const int n = HIGH - LOW + 1;
  const std::span<const int> pairs =
      n > 0 ? VSEQ.all().subspan(2 * at(LOW - 1), 2 * at(n)) : std::span<const int>{};
  auto equal_at = [&](int p, int a, int b) {
    // Compares pair p, 1-based, of the slice with (a, b).
    return pairs[2 * at(p - 1)] == a && pairs[2 * at(p - 1) + 1] == b;
  };
  int status = 0;
  for (int i = 0; i < LISTS.n1; ++i) {
    const int a = LISTS.list1[at(i)];
    for (int j = 0; j < LISTS.n2; ++j) {
      const int b = LISTS.list2[at(j)];
      const std::array<int, 2> key = {a, b};
      int error = 0, found = 0, p = 0;
      SOFNDM(pairs, 2, n, key, error, found, p);
      // A failed search sets status 1, but any later successful one sets it back to 0, so only the
      // last search decides the return value.
      if (error != 0) {
        status = 1;
        VISITOR.search_failed(a, b);
        continue;
      }
      status = 0;
      if (found == 0) continue;
      if (ISEQ == 0) {
        // Without ISEQ, each consecutive pair equal to (a, b) from p on is passed, numbered 1, 2,
        // and so on in its run. Pair q is conductor LOW + q - 1.
        for (int q = p, run = 1; q <= n && equal_at(q, a, b); ++q, ++run)
          if (!VISITOR.found({a, b, LOW + q - 1, run})) return status;
      } else if (ISEQ <= n - p + 1) {
        const int q = p + ISEQ - 1;
        if (equal_at(q, a, b) && !VISITOR.found({a, b, LOW + q - 1, ISEQ})) return status;
      }
    }
  }
  return status;
}

void PARGNP(std::span<const int> LIST1, int N1, std::span<const int> LIST2, int N2, int ISEQ,
            const Block<int>& NCSEQ, const Block<int>& NCSP, int LOW, int HIGH, int NNF, int NNT, int ISUB,
            std::span<int> WLIST, int& NCOUNT, int& ISTAT) {
  // ISTAT is always 0 here, and NCOUNT continues from its value on entry.
  ISTAT = 0;
  Appender append(WLIST, NCOUNT, "PARGNP");
  walk_thermal_conductors({LIST1, N1, LIST2, N2}, ISEQ, NCSEQ, NCSP, LOW, HIGH, NNF, NNT, ISUB, 0, append);
}

void PARGFP(std::span<const int> LIST1, int N1, std::span<const int> LIST2, int N2, int ISEQ,
            const Block2<int>& FNPAIR, const Block<int>& FCSEQ, const Block<int>& FCSP, int LOW, int HIGH,
            int ISECT, int LFCSEQ, int IROW, int NLINKS, int NNF, int NNT, const Block<char>& STATUS,
            std::span<int> WLIST, int& NCOUNT, int& ISTAT) {
  ISTAT = 0;
  Appender append(WLIST, NCOUNT, "PARGFP");
  walk_fluid_conductors({LIST1, N1, LIST2, N2}, ISEQ, FNPAIR, FCSEQ, FCSP, LOW, HIGH, ISECT, LFCSEQ, IROW,
                        NLINKS, NNF, NNT, STATUS, append);
}

void PARGGV(std::span<const int> LIST1, int N1, std::span<const int> LIST2, int N2, int ISEQ,
            const Block<int>& VSEQ, int LOW, int HIGH, std::span<int> WLIST, int& NCOUNT, int& ISTAT) {
  GvAppender append(WLIST, NCOUNT);
  // The walk's status becomes ISTAT, so 1 means only that the last pair search failed.
  ISTAT = walk_gv_conductors({LIST1, N1, LIST2, N2}, ISEQ, VSEQ, LOW, HIGH, append);
}

void collect_conductors(const ConductorKind& KIND, std::span<const int> LIST1, int N1,
                        std::span<const int> LIST2, int N2, int ISEQ, int LOW, int HIGH, std::span<int> WLIST,
                        int& NCOUNT, int& ISTAT) {
  const ModelStore& s = store();
  const int nnt = s.FLAGS(flag::kThermalNodes), nnf = s.FLAGS(flag::kFluidNodes);
  ISTAT = 0;
  // GV is the one row of kKinds with neither a sublist nor a section; it uses the pair search
  // alone.
  if (KIND.sublist == 0 && KIND.section == 0) {
    PARGGV(LIST1, N1, LIST2, N2, ISEQ, s.VSEQ, LOW, HIGH, WLIST, NCOUNT, ISTAT);
    return;
  }
  // GF: the scanned list is the second one, so that the first node reference
  // names the conductor's first node.
  if (KIND.exchanged) {
    std::swap(LIST1, LIST2);
    std::swap(N1, N2);
  }
  // GL, GR and GF walk the thermal sequences first. M and GP, with sublist 0, walk only the links
  // section. Both walks append to the same WLIST and NCOUNT, and PARGFP's status overwrites
  // PARGNP's.
  if (KIND.sublist != 0)
    PARGNP(LIST1, N1, LIST2, N2, ISEQ, s.NCSEQ, s.NCSP, LOW, HIGH, nnf, nnt, KIND.sublist, WLIST, NCOUNT,
           ISTAT);
  // The kind's MDIR row doubles as the owner row, so the fluid walk counts per owner submodel of
  // the family.
  PARGFP(LIST1, N1, LIST2, N2, ISEQ, s.FNPAIR, s.FCSEQ, s.FCSP, LOW, HIGH, KIND.section,
         s.FLAGS(flag::kFcseqLength), KIND.mdir_row, s.FLAGS(flag::kLinks), nnf, nnt, s.STATUS, WLIST, NCOUNT,
         ISTAT);
}

}  // namespace tnet
