// Conductor references of the parameter cases and the CSV table: a type
// (GL, GR, GF, GV, M, GP), an optional submodel path, then in parentheses
// two node references and an optional sequence number, or "*" (every
// conductor of the type owned by the reference submodel and its
// descendants) or "*-ONLY" (owned by the reference submodel alone):
// GL(1,2), GL(1,2,2), GR(*), GL:SUB1:(3,4), GL('#1,2','#5').
//
// PARCNP turns a reference into two node lists and a submodel range on the
// integer stack WORKI. From the top T it found (FLAGS word 36):
//   T + 1 .. T + N1                   node list 1, ascending
//   T + N1 + 1                        free
//   T + N1 + 2 .. T + N1 + N2 + 1     node list 2, ascending
//   T + N1 + N2 + 2                   free; PARCNP leaves the top here
//   from T + N1 + N2 + 3              the work list, reserved by the caller
// The collectors PARGNP, PARGFP and PARGGV append the indices of the
// conductors of one type that join a node of list 1 to a node of list 2.
//
// Callers (the conductor changes and the conductor cells and titles of the
// CSV table): save the WORKI top (WorkMark); PARCNP; reserve the kind's
// work list after the current top; collect (collect_conductors, or the
// walks below with a visitor of their own); use the list; the mark gives
// the top back on every exit.
#pragma once

#include <span>
#include <string_view>

#include "store/block.hpp"
#include "store/store.hpp"

namespace tnet {

// ---------------------------------------------------------------------
// Conductor kinds (entity codes 42 to 47), one row per type.

struct ConductorKind {
  int code;                               // entity code
  std::string_view name;                  // "GL", "GR", "GF", "GV", "M", "GP"
  int mdir_row;                           // MDIR row of the family's item counts
  int count_flag;                         // FLAGS word of the family's count
  int reserve_factor;                     // the work list holds factor x count
  int sublist;                            // NCSP sublist walked (1 GL, 3 GR, 5 GF); 0 none
  int section;                            // FCSEQ section walked (1 links, 2 GL, 3 GR, 4 GF); 0 none
  bool exchanged;                         // GF: the walks scan the reference's second list
  Block<double>& (*values)(ModelStore&);  // GLIN, GRAD, GFLO, GVEW, FMFLO, FGP
  Block<char> ModelStore::*letters;       // GLST, GRST, GFST, FLST; nullptr for GV and GP
};

inline constexpr int kFirstConductorCode = 42;  // GL
inline constexpr int kLastConductorCode = 47;   // GP

// The kind of entity code CODE; nullptr outside 42 to 47.
[[nodiscard]] const ConductorKind* conductor_kind(int CODE);

// The words the kind's work list needs (at most twice the family's count).
[[nodiscard]] long long work_list_size(const ConductorKind& KIND);

// The conductor indices owned by submodels MFIRST..MLAST: LOW..HIGH.
void item_range(const ConductorKind& KIND, int MFIRST, int MLAST, int& LOW, int& HIGH);

// ---------------------------------------------------------------------
// The reference and its node lists.

// Parses the reference REF (the text from "(" on, or from the submodel
// path on; its first 256 characters) in submodel MODEL and builds the two
// node lists on WORKI from the top ITOP (FLAGS word 36), which it leaves
// after list 2 on success and on failure. DYSTOR, NMOD, NNF, NNT: FLAGS
// words 28, 26, 32 and 1. Out: the list lengths N1, N2, their starts L1,
// L2 in WORKI, the sequence number ISEQ (0 when none) and the submodel
// range MFIRST..MLAST. ISTAT 0, or with a FAILURE box numbered by it:
// 2 unrecognised submodel path or no parentheses; 3 a single text other
// than "*" and "*-ONLY"; 4, 5 no room for list 1, list 2; 6 a sequence
// number that is not all digits; 7 one below 1; or PARNDS's status.
void PARCNP(std::string_view REF, int MODEL, int DYSTOR, int NMOD, int NNF, int NNT, Block<int>& WORKI,
            int& ITOP, int& N1, int& N2, int& L1, int& L2, int& ISEQ, int& MFIRST, int& MLAST, int& ISTAT);

// MODEL = the first submodel i with MDIR(IROW, i) < ITEM <= MDIR(IROW,
// i + 1): the owner of conductor ITEM of the family of MDIR row IROW; 0
// when none.
void SUBMDE(int ITEM, int IROW, int& MODEL);

// ---------------------------------------------------------------------
// The walks: one per kind of sequence, each handing the conductors it
// selects to a visitor. The collectors append them to a work list; the CSV
// title writers name them.

// The node lists as a walk reads them: the nodes of LIST1 are scanned, the
// other end of a conductor is looked up in LIST2 (the GF walks are given
// the reference's lists exchanged).
struct NodeLists {
  std::span<const int> list1;
  int n1 = 0;
  std::span<const int> list2;
  int n2 = 0;
};

// A conductor a walk selects.
struct ConductorFind {
  int scanned;    // its node in list 1 (GV: the pair's first node)
  int neighbour;  // its node in list 2 (GV: the pair's second node)
  int conductor;  // its index in its family, positive
  int count;      // the walk's running count at it; for GV its number in
                  // the run of equal pairs, or the sequence number given
};

class ConductorVisitor {
 public:
  virtual ~ConductorVisitor() = default;
  // A selected conductor; false ends the walk.
  virtual bool found(const ConductorFind& FIND) = 0;
  // GV: the search for the pair (A, B) failed (no pairs in the range).
  virtual void search_failed(int A, int B) {
    (void)A;
    (void)B;
  }
};

// PARGNP's walk over the compacted sequences (NCSP, NCSEQ) of the thermal
// nodes of list 1, sublist ISUB (1 GL, 3 GR, 5 GF), conductors LOW..HIGH.
// The running count restarts when the neighbour changes; with OWNER_ROW
// (an MDIR row; 0 for none) it also restarts when the owner submodel of
// the conductor changes, as the CSV titles count.
void walk_thermal_conductors(const NodeLists& LISTS, int ISEQ, const Block<int>& NCSEQ,
                             const Block<int>& NCSP, int LOW, int HIGH, int NNF, int NNT, int ISUB,
                             int OWNER_ROW, ConductorVisitor& VISITOR);

// PARGFP's walk over the sequences (FCSP, FCSEQ) of the fluid nodes of
// list 1, section ISECT (1 links, 2 GL, 3 GR, 4 GF), conductors LOW..HIGH;
// IROW is the family's MDIR row (owners for the count).
void walk_fluid_conductors(const NodeLists& LISTS, int ISEQ, const Block2<int>& FNPAIR,
                           const Block<int>& FCSEQ, const Block<int>& FCSP, int LOW, int HIGH, int ISECT,
                           int LFCSEQ, int IROW, int NLINKS, int NNF, int NNT, const Block<char>& STATUS,
                           ConductorVisitor& VISITOR);

// PARGGV's walk: for each node of list 1 and each node of list 2 the binary
// search of the pair among VSEQ's pairs LOW..HIGH. Returns 1 when the last
// search failed, else 0.
[[nodiscard]] int walk_gv_conductors(const NodeLists& LISTS, int ISEQ, const Block<int>& VSEQ, int LOW,
                                     int HIGH, ConductorVisitor& VISITOR);

// ---------------------------------------------------------------------
// The collectors: each appends to the work list WLIST (its reserved words;
// NCOUNT of them in use, in/out).

void PARGNP(std::span<const int> LIST1, int N1, std::span<const int> LIST2, int N2, int ISEQ,
            const Block<int>& NCSEQ, const Block<int>& NCSP, int LOW, int HIGH, int NNF, int NNT, int ISUB,
            std::span<int> WLIST, int& NCOUNT, int& ISTAT);

void PARGFP(std::span<const int> LIST1, int N1, std::span<const int> LIST2, int N2, int ISEQ,
            const Block2<int>& FNPAIR, const Block<int>& FCSEQ, const Block<int>& FCSP, int LOW, int HIGH,
            int ISECT, int LFCSEQ, int IROW, int NLINKS, int NNF, int NNT, const Block<char>& STATUS,
            std::span<int> WLIST, int& NCOUNT, int& ISTAT);

// ISTAT 1 when the last search failed (FAILURE "Error searching node pair
// list", one box per failed search), else 0.
void PARGGV(std::span<const int> LIST1, int N1, std::span<const int> LIST2, int N2, int ISEQ,
            const Block<int>& VSEQ, int LOW, int HIGH, std::span<int> WLIST, int& NCOUNT, int& ISTAT);

// The collectors of KIND in their order (GL, GR, GF: the thermal and then
// the fluid sequences, GF with the lists exchanged; GV: the node pairs;
// M, GP: the links), conductors LOW..HIGH, appended to WLIST from NCOUNT
// on. ISTAT: the last collector's status.
void collect_conductors(const ConductorKind& KIND, std::span<const int> LIST1, int N1,
                        std::span<const int> LIST2, int N2, int ISEQ, int LOW, int HIGH, std::span<int> WLIST,
                        int& NCOUNT, int& ISTAT);

// ---------------------------------------------------------------------
// Conductor changes.

// Applies one statement to the conductors the reference REF names in
// submodel MODEL: VERB "CHANGE" sets them to the expression VALUE, another
// verb scales them by the number VALUE; VALUE "ON" or "OFF" sets their
// status letters to "A" or "I" whatever the verb. ICODE is the type's
// entity code. ISTAT 0, or with a FAILURE box: 1 not a conductor code;
// PARCNP's and PARNDS's statuses; 8 no room for the work list; those of
// PARRGT and PARRVL; 9, 10 a status change of GV, GP conductors; 2 a scale
// that met undefined values; 11 no conductor matched. The WORKI top is
// given back on every exit.
void PARCND(std::string_view VERB, int ICODE, std::string_view REF, std::string_view VALUE, int MODEL,
            int& ISTAT);

// Sets (VERB "CHANGE") or scales (any other verb) the values of the
// conductors of WLIST(1..NCOUNT) in BLOCK. A change of an undefined value
// prints a FAILURE box (1) and stores; a scale leaves an undefined value
// (its box) or one whose product would not be finite (a box naming REF, the
// conductor reference as written) unchanged, with message number 2 and
// ISTAT 2.
void PARSTR(std::span<const int> WLIST, int NCOUNT, std::string_view VERB, double VALUE, Block<double>& BLOCK,
            int& ISTAT, std::string_view REF);

// Stores the first character of LETTER as the status letter of every
// conductor of WLIST(1..NCOUNT). ISTAT 0.
void PARSTZ(std::span<const int> WLIST, int NCOUNT, std::string_view LETTER, Block<char>& BLOCK, int& ISTAT);

}  // namespace tnet
