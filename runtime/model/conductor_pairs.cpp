// Conductors by node pair: LSC2RF and the pair walkers LSGCNM, LSGFCN and
// LSGTVW that it (and the node-group summary) uses.
#include "diagnostics/guard.hpp"
#include "diagnostics/messages.hpp"
#include "model/status.hpp"
#include "model/submodels.hpp"
#include "model/walkers.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

// Finds the next conductor of section ITYPE that touches NODE. A fluid node (NODE above the
// thermal node count) is read with SFUNPK from the fluid sequences, using section ITYPE + 1 and
// fluid index NODE - nnd. A thermal node is read with STUNPK, using section ITYPE. The unpack
// updates isect, and the loop repeats it while isect stays below the wanted section.
void LSGCNM(int ITYPE, int& IPTR, int& NEWSEC, int& ICOND, int& INODE, int ALLX, int& FPTR, int NODE) {
  const ModelStore& s = store();
  const int nnd = s.FLAGS(flag::kThermalNodes);
  const bool fluid = NODE > nnd;
  const int wanted = fluid ? ITYPE + 1 : ITYPE;
  int isect = wanted;
  PassGuard guard("LSGTCN", 1'000'000);
  do {
    guard.pass();
    if (fluid)
      SFUNPK(ALLX, 0, 0, nnd, NODE - nnd, s.STATUS, s.FCSEQ, s.FCSP, isect, FPTR, ICOND, INODE);
    else
      STUNPK(ALLX, 0, nnd, NODE, s.STATUS, s.CSEQ, s.CSP, isect, IPTR, ICOND, INODE);
  } while (isect < wanted);
  // isect ending above the wanted section means the walk has left it, so NEWSEC 1 tells the caller
  // to stop.
  NEWSEC = isect > wanted ? 1 : 0;
}

// NODE here is a fluid index, not an internal node, and the INODE it yields is fluid-relative too.
// NEWSEC is 1 as soon as the unpack moves isect off section 1.
void LSGFCN(int& FPTR, int& NEWSEC, int& ICOND, int& INODE, int NODE) {
  const ModelStore& s = store();
  int isect = 1;
  SFUNPK(1, 0, 0, s.FLAGS(flag::kThermalNodes), NODE, s.STATUS, s.FCSEQ, s.FCSP, isect, FPTR, ICOND, INODE);
  NEWSEC = isect == 1 ? 0 : 1;
}

// Merges two cursors over the VSEQ node pairs (pair k is VSEQ(2k-1), VSEQ(2k)). I1 follows pairs
// whose first node is NODE, starting after MDIR(kGV, MODEL). I2 follows pairs whose second node is
// NODE, starting at 1. Each call returns the candidate with the smaller other node. A positive
// ICOND came from I1 and a negative one from I2, and on the next call only the cursor that
// produced it advances.
void LSGTVW(int NGV, int NODE, int MODEL, int& ICOND, int& I1, int& I2, int& NEWSEC, int& INODE) {
  const ModelStore& s = store();
  auto first = [&](int k) { return s.VSEQ(2 * k - 1); };
  auto second = [&](int k) { return s.VSEQ(2 * k); };
  PassGuard guard("LSGTVW");
  // The next conductor from k on whose second node is NODE, 0 at the end.
  auto next_second = [&](int k) {
    for (; k <= NGV; ++k) {
      guard.pass();
      if (second(k) == NODE) return k;
    }
    return 0;
  };
  if (ICOND == 0) {
    I1 = 0;
    for (int k = s.MDIR(mdir::kGV, MODEL) + 1; k <= NGV; ++k) {
      guard.pass();
      if (first(k) == NODE) {
        I1 = k;
        break;
      }
    }
    I2 = next_second(1);
  } else {
    const int c = ICOND < 0 ? -ICOND : ICOND;
    // I1 only steps to the adjacent pair and drops to 0 once that pair's first node differs, so it
    // covers one consecutive run of pairs.
    if (c == I1) I1 = (I1 + 1 <= NGV && first(I1 + 1) == NODE) ? I1 + 1 : 0;
    // When a pair joins NODE to itself, c matches both cursors and both advance.
    if (c == I2) I2 = next_second(I2 + 1);
  }
  NEWSEC = 0;
  // On equal other nodes the I2 side is taken. Example: second(I1) 7 and first(I2) 7 gives ICOND
  // -I2.
  if (I1 != 0 && (I2 == 0 || second(I1) < first(I2))) {
    ICOND = I1;
    INODE = second(I1);
  } else if (I2 != 0) {
    ICOND = -I2;
    INODE = first(I2);
  } else {
    ICOND = 0;
    NEWSEC = 1;
  }
}

// Returns the NSEQ-th conductor of type ITYPE joining NODE1 to NODE2 by walking all of NODE1's
// conductors. Types up to 3 use LSGCNM, type 4 uses LSGTVW within NODE1's submodel, and higher
// types use LSGFCN for fluid nodes only.
void LSC2RF(int NSEQ, int ITYPE, int NODE1, int NODE2, int& ICOND, int& IERR) {
  const ModelStore& s = store();
  const int nnd = s.FLAGS(flag::kThermalNodes);
  ICOND = 0;
  IERR = 0;
  int found = 0, iptr = 0, fptr = 0, i1 = 0, i2 = 0, icond = 0, inode = 0, newsec = 0;
  const int owner = ITYPE == 4 ? NDSSMD(NODE1) : 0;
  PassGuard guard("LSC2RF");
  for (;;) {
    guard.pass();
    if (ITYPE <= 3) {
      LSGCNM(ITYPE, iptr, newsec, icond, inode, 1, fptr, NODE1);
    } else if (ITYPE == 4) {
      LSGTVW(s.FLAGS(flag::kGV), NODE1, owner, icond, i1, i2, newsec, inode);
    } else if (NODE1 > nnd) {
      LSGFCN(fptr, newsec, icond, inode, NODE1 - nnd);
      // LSGFCN works in fluid indices, so nnd is added back to compare with NODE2.
      inode += nnd;
    } else {
      newsec = 1;  // a thermal node has no mass flow links
    }
    if (newsec != 0) break;
    // found starts at 0 and is incremented before the comparison, so NSEQ 1 is the first match. An
    // NSEQ of 0 or less never matches and ends in error 318.
    if (inode == NODE2 && ++found == NSEQ) {
      ICOND = icond < 0 ? -icond : icond;
      return;
    }
  }
  IERR = 318;
  SETERX("Conductor not found", 3, 1, "LSC2RF");
}

}  // namespace tnet
