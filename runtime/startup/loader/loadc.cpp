// LOADC: one submodel section: its directory, the list loaders group by
// group (LOADC1-3), the conductor sequences, its mass flow links and its
// marker record.
#include <string_view>

#include "startup/loader/list_loaders.hpp"
#include "startup/loader/list_reading.hpp"
#include "startup/loader/load_checks.hpp"
#include "startup/loader/loader.hpp"
#include "startup/loader/mdbread.hpp"
#include "startup/loading/load_failure.hpp"
#include "startup/loading/loading_area.hpp"
#include "startup/sequences/sequences.hpp"
#include "store/layout.hpp"

namespace tnet {

namespace {

// Runs one group while nothing has failed; a failing group names the stage.
template <class F>
void group(LoadState& st, int& IERR, std::string_view label, F&& run) {
  if (IERR != 0) return;
  run();
  if (IERR != 0) st.stage = label;
}

}  // namespace

void LOADC1(LoadState& st, int& IERR) {
  const int i = st.isub, u = st.unit;
  const Block2<int>& dir = st.DIR;
  auto skip = [&](int first, int last) { lists::skip(dir, first, last, u, IERR); };
  group(st, IERR, "NODAL PROPERTIES", [&] { LOADE(dir, i, u, st.n, IERR); });
  group(st, IERR, "SIMPLE CONDUCTORS", [&] { LOADF(dir, i, u, IERR); });
  group(st, IERR, "INTER-MODEL COND VALUES", [&] { LOADG(dir, i, u, st.ng, IERR); });
  group(st, IERR, "SKIP LIST 25", [&] { skip(25, 25); });
  group(st, IERR, "INTER-MODEL COND FLAGS", [&] { LOADH(dir, i, u, st.ng, IERR); });
  group(st, IERR, "SKIP LIST 29", [&] { skip(29, 29); });
  group(st, IERR, "INTER-MODEL NODE PAIRS",
        [&] { LOADI(dir, i, u, st.ng, flag_value(flag::kDystor), st.W, IERR); });
  group(st, IERR, "SKIP LIST 33", [&] { skip(33, 33); });
  group(st, IERR, "GV NODE PAIRS", [&] { LOADJ(dir, i, u, IERR); });
  group(st, IERR, "SKIP LIST 35", [&] {
    if (i != 1) {
      skip(35, 35);
      return;
    }
    // The main model's merged-node table goes to its buffer, which the
    // generated program sized (2 x FLAGS(flag::kMergedTableLength) words); its first word, twice
    // the table's length, must lie within what was read.
    Block<int>& W = st.W;
    const int at = W(loading::kMergedBuffer);
    int count = 0;
    SCOMII(at - 1, at - 1 + 2 * flag_value(flag::kMergedTableLength), 35, u, W.all(), count, IERR);
    if (IERR == 0 && (count < 4 || W(at) < 4 || W(at) > count)) IERR = 1;
  });
  group(st, IERR, "SKIP LISTS 36-44", [&] { skip(36, 44); });
}

void LOADC2(LoadState& st, int& IERR) {
  const int i = st.isub, u = st.unit;
  const Block2<int>& dir = st.DIR;
  auto skip = [&](int first, int last) { lists::skip(dir, first, last, u, IERR); };
  group(st, IERR, "USER CONSTANTS", [&] { LOADL(dir, i, u, IERR); });
  group(st, IERR, "ARRAYS", [&] { LOADM(dir, i, u, st.bases, IERR); });
  group(st, IERR, "SKIP LISTS 62-63", [&] { skip(62, 63); });
  group(st, IERR, "TABLES", [&] { LOADN(dir, i, u, st.bases, IERR); });
  group(st, IERR, "ID CARD INFO",
        [&] { LOADP(dir, i, u, st.W, flag_value(flag::kDystor), st.tfc, st.trailing, IERR); });
  group(st, IERR, "SKIP LIST 67", [&] { skip(67, 67); });
  group(st, IERR, "CONTROL CONSTANTS", [&] { LOADQ(dir, i, u, IERR); });
  group(st, IERR, "LISTS 69-71", [&] {
    LOADEM(dir, i, u, st.l69, st.l70, st.l71, IERR);
    // Two node numbers per conductor value, or conductors join no node (or
    // the wrong one).
    if (IERR == 0 && !load_checks::pairs_match_values(i, st.ng, st.l69, st.l70, st.l71)) IERR = 1;
  });
  group(st, IERR, "ENTITIES QAI, QEI AND QSI", [&] { LOADEN(dir, i, u, st.n, IERR); });
  group(st, IERR, "SKIP LISTS 75-106", [&] { skip(75, 95); });
  group(st, IERR, "ENTITIES FX, FY & FZ", [&] { LoadThermalNodeCoordinates(dir, i, u, st.n, IERR); });
  group(st, IERR, "SKIP LISTS 99-106", [&] { skip(99, 106); });
  group(st, IERR, "NODE ALIASES", [&] { LOADNA(dir, i, u, IERR); });
  group(st, IERR, "SKIP LISTS 107-200", [&] { skip(109, 200); });
}

void LOADC3(LoadState& st, int& IERR) {
  const int i = st.isub, u = st.unit;
  const Block2<int>& dir = st.DIR;
  group(st, IERR, "FLUID NODE PROPS", [&] { LOADEF(dir, i, u, IERR); });
  group(st, IERR, "FLUID CONDUCTORS", [&] { LOADFF(dir, i, u, IERR); });
  group(st, IERR, "FLUID INTER-MODEL LINKS", [&] { LOADGF(dir, i, u, st.W, st.n224, IERR); });
  group(st, IERR, "SKIP LISTS 229-230 FLUID", [&] { lists::skip(dir, 229, 230, u, IERR); });
  group(st, IERR, "NEW FLUID NODE ENTITIES", [&] { LOADFN(dir, i, u, IERR); });
}

void LOADC(int I, LoadState& st, int& IERR) {
  const ModelStore& s = store();
  const int dystor = s.FLAGS(flag::kDystor), nsub = s.FLAGS(flag::kSubmodels),
            nnd = s.FLAGS(flag::kThermalNodes);
  IERR = 0;
  st.tfc = {0, 0, 0};
  st.ng = {0, 0, 0};
  st.l69 = st.l70 = st.l71 = st.n = st.n224 = 0;

  // 1. The submodel directory.
  st.DIR.fill(0);
  int count = 0;
  SCOMII(0, 2 * lists::kDirLists, I, st.unit, st.DIR.all(), count, IERR);
  if (IERR != 0) {
    IERR = 1;
    st.stage = "MODEL DIRECTORY";
    return;
  }

  // 2. The lists.
  LOADC1(st, IERR);
  LOADC2(st, IERR);
  LOADC3(st, IERR);
  if (IERR != 0) return;

  // 3, 4. The submodel's conductor sequences, thermal and fluid.
  int built = 0, built2 = 0, used = 0, fbuilt = 0, fbuilt2 = 0, fused = 0;
  SPCSA(st.DIR, lists::kDirRows, lists::kDirLists, dystor, st.l69, st.l70, st.l71, mdir::kRows, I, nsub,
        st.tfc, st.W, st.fill, built, built2, used, IERR);
  if (IERR == 0)
    SFPCSA(st.DIR, lists::kDirRows, lists::kDirLists, st.l69, st.l70, st.l71, mdir::kRows, I, nsub, st.tfc,
           st.ffill, fbuilt, fbuilt2, fused, IERR);
  if (IERR != 0) {
    if (IERR == 11) st.stage = kSequenceStorageStage;
    return;
  }

  // 5. Its mass flow links.
  LOADUP(I, st.n224, st.W, dystor, IERR);
  if (IERR != 0) {
    st.stage = "Failed updating F nodes";
    return;
  }

  // 6. Into global numbering.
  SIMPCS(dystor, fbuilt2, built, built2, used, fused, mdir::kRows, I, nsub, st.W, s.FLAGS(flag::kFcseqLength),
         s.FLAGS(flag::kCseqLength), st.ffill, st.fill, IERR, nnd);
  if (IERR != 0) {
    st.stage = kSequenceStorageStage;  // the relocation fails only when a sequence does not fit
    return;
  }

  // 7. The marker record.
  int marker = 0, first = 0;
  DBQRMK(st.unit, marker, first);
  if (marker != 1) {
    st.stage = "MARKER BLOCK";
    IERR = first == 0 ? 5 : first;
  }
}

}  // namespace tnet
