// Node values by entity code for tables and sorts: LSNTVR, LSNTVL, LSNTVI,
// LSNTVC, the key fetches LSSEQN, LSSEQI and the sorts SORTRI, SORTII.
#include <cmath>
#include <string>

#include "diagnostics/guard.hpp"
#include "diagnostics/messages.hpp"
#include "model/entities.hpp"
#include "model/node_tables.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

// Cuts the trailing blanks from ROUTIN, appends the message and pads it to 60 characters; LSNTVR
// and LSNTVL pass 1 for a thermal node and 2 for a fluid node as the number.
void unrecognised(std::string_view ROUTIN, int number, std::string_view routine) {
  SETERX(text::padded(std::string(text::rtrim(ROUTIN)) + ": Unrecognised entity code", 60), 3, number,
         routine);
}

// Codes 42-47: the conductor or link block at index i; nullptr out of range.
const double* conductor_value(int code, int i) {
  const ModelStore& s = store();
  const Block<double>* b = nullptr;
  // Code 42 reads GLIN, 43 GRAD, 44 GFLO, 45 GVEW, 46 FMFLO and 47 FGP.
  switch (code) {
    case 42:
      b = &s.GLIN.block();
      break;
    case 43:
      b = &s.GRAD.block();
      break;
    case 44:
      b = &s.GFLO.block();
      break;
    case 45:
      b = &s.GVEW;
      break;
    case 46:
      b = &s.FMFLO;
      break;
    case 47:
      b = &s.FGP;
      break;
    default:
      return nullptr;
  }
  // An index outside the block gives nullptr, which real_value turns into an unrecognised code
  // rather than a read past the end.
  return i >= 1 && i <= b->size() ? &(*b)(i) : nullptr;
}

// Fluid codes 37-41: FZZB, FZZC, FZW, FZX, FZY.
const double* fluid_z_value(int code, int f) {
  const ModelStore& s = store();
  // Indexed by code - 37, so callers must pass only codes 37 to 41; f is the fluid index, that is
  // node - nnd.
  const Block<double>* blocks[] = {&s.FZZB, &s.FZZC, &s.FZW, &s.FZX, &s.FZY};
  const Block<double>* b = blocks[code - 37];
  return f >= 1 && f <= b->size() ? &(*b)(f) : nullptr;
}

// The real value of code at node; false for an unknown code. Codes without
// a value for the node's kind give 0.
bool real_value(int code, int node, int nnd, bool users, double& value) {
  value = 0.0;
  // Internal numbers above nnd, the thermal node count, are fluid nodes.
  const bool fluid = node > nnd;
  // Conductor codes are checked before the thermal and fluid split, so node is taken as the
  // conductor's index in the chosen block.
  if (code >= 42 && code <= 47) {
    const double* v = conductor_value(code, node);
    if (v == nullptr) return false;
    value = *v;
    return true;
  }
  // User codes 101 to 199 are allowed only when users is true: LSNTVR passes true and LSNTVL
  // false, so LSNTVL reports them as unrecognised.
  if (code > 100 && code < 200) {
    if (!users) return false;
    const double* v = real_entity_value(code, node);
    if (v == nullptr) return false;
    value = *v;
    return true;
  }
  if (!fluid) {
    if ((code >= 2 && code <= 14) || (code >= 25 && code <= 27)) {
      value = *real_entity_value(code, node);
      return true;
    }
    // Known thermal codes without a thermal value succeed with 0; for example, code 20 on thermal
    // node 4 gives true and value 0.
    return (code >= 15 && code <= 24) || (code >= 28 && code <= 41);
  }
  if (code == 2 || code == 9 || (code >= 15 && code <= 23) || (code >= 25 && code <= 28) ||
      (code >= 30 && code <= 35)) {
    value = *real_entity_value(code, node);
    return true;
  }
  if (code >= 37 && code <= 41) {
    value = *fluid_z_value(code, node - nnd);
    return true;
  }
  // Codes that are known but have no fluid value give 0; any other code fails.
  return (code >= 3 && code <= 8) || (code >= 10 && code <= 14) || code == 24 || code == 29 || code == 36;
}

}  // namespace

void LSNTVR(int ICODE, int NODE, int /*NFNd*/, int NND, std::string_view ROUTIN, double& VALUE, int& IERR) {
  IERR = 0;
  if (!real_value(ICODE, NODE, NND, true, VALUE)) {
    // VALUE is already 0 here, because real_value clears it first.
    IERR = NODE <= NND ? 1 : 2;
    unrecognised(ROUTIN, IERR, "LSNTVR");
  }
}

void LSNTVL(int ICODE, int INDEX, int NND, std::string_view ROUTIN, double& VALUE, int& IERR) {
  IERR = 0;
  if (!real_value(ICODE, INDEX, NND, false, VALUE)) {
    IERR = INDEX <= NND ? 1 : 2;
    unrecognised(ROUTIN, IERR, "LSNTVL");
  }
}

void LSNTVI(int ICODE, int NODE, int /*NFNd*/, int /*NND*/, std::string_view ROUTIN, int& VALUE, int& IERR) {
  VALUE = 0;
  IERR = 0;
  // The node kind plays no part here; any code that int_entity_value cannot resolve gives IERR 1.
  const int* v = int_entity_value(ICODE, NODE);
  if (v == nullptr) {
    IERR = 1;
    unrecognised(ROUTIN, 1, "LSNTVI");
    return;
  }
  VALUE = *v;
}

void LSNTVC(int ICODE, int NODE, int NFNd, int NND, std::string_view ROUTIN, FStr<24>& VALUE, int& IERR) {
  VALUE = "";
  IERR = 0;
  const ModelStore& s = store();
  const int index = ICODE - 300;
  const bool fluid = NODE > NND;
  // Character tables hold one column per code after 300. With NND 10, code 302 on thermal node 4
  // gives element 1*10+4 = 14 in SPRNC; with NFNd 5, node 13 gives fluid index 3 and element 5+3 =
  // 8 in FSPRNC.
  const long long element =
      static_cast<long long>(index - 1) * (fluid ? NFNd : NND) + (fluid ? NODE - NND : NODE);
  const Block<Name24>& b = fluid ? s.FSPRNC : s.SPRNC;
  if (index < 1 || index > s.SPRSIZ(3) || NODE < 1 || element < 1 || element > b.size()) {
    IERR = 1;
    unrecognised(ROUTIN, 1, "LSNTVC");
    return;
  }
  VALUE = b(element).view();
}

void LSSEQN(int ICODE, std::span<const int> NODES, int NFNd, int NND, int N, std::span<double> KEYS,
            int& IERR, std::string_view ROUTIN) {
  IERR = 0;
  PassGuard guard("LSSEQN");
  // LSNTVR resets IERR on each call, so after the loop IERR holds only the last node's result,
  // while each failing node has raised its own box.
  for (int i = 0; i < N; ++i) {
    guard.pass();
    LSNTVR(ICODE, NODES[static_cast<std::size_t>(i)], NFNd, NND, ROUTIN, KEYS[static_cast<std::size_t>(i)],
           IERR);
  }
}

void LSSEQI(int ICODE, std::span<const int> NODES, int NFNd, int NND, int N, std::span<int> KEYS, int& IERR,
            std::string_view ROUTIN) {
  IERR = 0;
  PassGuard guard("LSSEQI");
  for (int i = 0; i < N; ++i) {
    guard.pass();
    LSNTVI(ICODE, NODES[static_cast<std::size_t>(i)], NFNd, NND, ROUTIN, KEYS[static_cast<std::size_t>(i)],
           IERR);
  }
}

namespace {

// Stable insertion sort: an element moves towards the front until its key
// is >= (INC) or <= (DEC) its predecessor's. With a NaN either comparison is
// false, so a NaN key never stops a move.
template <class K>
void insertion_sort(std::string_view ORDER, int N, std::span<int> NODES, std::span<K> KEYS, int& IERR,
                    std::string_view routine) {
  IERR = 0;
  const bool inc = text::equal(ORDER, "INC");
  // Any other ORDER gives IERR 1 and leaves NODES and KEYS untouched.
  if (!inc && !text::equal(ORDER, "DEC")) {
    IERR = 1;
    return;
  }
  PassGuard outer(routine);
  for (int i = 1; i < N; ++i) {
    outer.pass();
    const int node = NODES[static_cast<std::size_t>(i)];
    const K key = KEYS[static_cast<std::size_t>(i)];
    int j = i;
    PassGuard inner(routine);
    while (j > 0) {
      inner.pass();
      const K prev = KEYS[static_cast<std::size_t>(j - 1)];
      // An equal key stops the move, so equal keys keep their input order. With INC and keys
      // 3,1,2, the first pass gives 1,3,2; then key 2 passes 3 and stops at 1, giving 1,2,3.
      if (inc ? key >= prev : key <= prev) break;
      NODES[static_cast<std::size_t>(j)] = NODES[static_cast<std::size_t>(j - 1)];
      KEYS[static_cast<std::size_t>(j)] = prev;
      --j;
    }
    // The saved node and key go into the gap that the shifts left behind.
    NODES[static_cast<std::size_t>(j)] = node;
    KEYS[static_cast<std::size_t>(j)] = key;
  }
}

}  // namespace

void SORTRI(std::string_view ORDER, int N, std::span<int> NODES, std::span<double> KEYS, int& IERR) {
  // NODES moves together with its double keys, so each node stays paired with its key.
  insertion_sort(ORDER, N, NODES, KEYS, IERR, "SORTRI");
}

void SORTII(std::string_view ORDER, int N, std::span<int> NODES, std::span<int> KEYS, int& IERR) {
  insertion_sort(ORDER, N, NODES, KEYS, IERR, "SORTII");
}

}  // namespace tnet
