// LOADB: the master records, every submodel, the joining of the submodels
// and the final failure report; LOADD: the trailing section after a
// submodel.
#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "diagnostics/edit.hpp"
#include "diagnostics/guard.hpp"
#include "diagnostics/messages.hpp"
#include "startup/loader/list_loaders.hpp"
#include "startup/loader/load_checks.hpp"
#include "startup/loader/loader.hpp"
#include "startup/loader/mdbread.hpp"
#include "startup/loading/load_failure.hpp"
#include "startup/loading/loading_area.hpp"
#include "startup/sequences/links.hpp"
#include "startup/sequences/merged.hpp"
#include "startup/sequences/sequences.hpp"
#include "store/layout.hpp"
#include "store/run_state.hpp"

namespace tnet {

namespace {

constexpr int kVersion = 11;
// A generated program dimensioned for another model.
constexpr std::string_view kOtherProgramStage = "MDB NOT MATCHING PROGRAM";

// Rows 1 and 2 of the master directory: nesting levels and subtree sizes
// that make a tree of nsub submodels numbered depth-first.
bool master_directory_ok(const std::vector<int>& md, int nsub) {
  for (int i = 1; i <= nsub; ++i) {
    const int level = md[static_cast<std::size_t>(3 * i - 3)];
    const int size = md[static_cast<std::size_t>(3 * i - 2)];
    if (level < 0 || size < 1 || size > nsub - i + 1) return false;
    if (i == 1 && (level != 0 || size != nsub)) return false;
  }
  return true;
}

void fluid_defaults() {
  ModelStore& s = store();
  PassGuard guard("LOADB");
  for (long long j = 1;; ++j) {
    guard.pass();
    if (j > s.FLAGS(flag::kFluidNodes) || j > s.FWVSNK.size()) break;
    s.FWVSNK(j) = 0.0;
    s.FVCF(j) = 'A';
  }
  for (long long l = 1; l <= s.FLAGS(flag::kLinks) && l <= s.VSLIP.size(); ++l) {
    s.VSLIP(l) = s.FPSRC(l) = s.FDPSDV(l) = s.CQEVL(l) = 0.0;
    s.CPHSON(1, l) = s.CPHSON(2, l) = 0;
    s.CPHSX(1, l) = s.CPHSX(2, l) = 0.0;
    s.CMTYPE(l) = 1;
  }
}

constexpr std::string_view kUnreadable =
    "Error reading the header record of the model data file, unable to read from MDB file";

}  // namespace

void LOADD(const std::array<int, 129>& TRAIL, int IUNIT, int& IERR) {
  IERR = 0;
  long long records = 0;
  for (int k = 1; k <= 43; ++k) {
    const long long c = TRAIL[static_cast<std::size_t>(3 * k - 1)];
    if (c != 0) records += 2 * ((c + 24) / 25) + 1;
  }
  int skipped = 0, marker = 0, first = 0;
  DBQRSK(static_cast<int>(std::clamp<long long>(records, 0, INT_MAX)), IUNIT, skipped);
  DBQRMK(IUNIT, marker, first);
  if (skipped != 0 || marker != 1) IERR = 5;
}

void LOADB(TextRef MODELNAME, int NROW, int IUNIT, int& IERR) {
  ModelStore& s = store();
  const int nsub = s.FLAGS(flag::kSubmodels), dystor = s.FLAGS(flag::kDystor),
            nnd = s.FLAGS(flag::kThermalNodes), nfn = s.FLAGS(flag::kFluidNodes);
  const int nnd1 = std::max(1, nnd), nfn1 = std::max(1, nfn);

  // 1. Loader state and the loading area. No fluid node's state is formed
  // yet: the model data file holds none.
  IERR = 0;
  clear_formed_fluid_states();
  LoadState st;
  st.unit = IUNIT;
  Block<int>& W = st.W;
  if (!init_loading_area(W))
    fatal(dystor_message("Laying out the area for loading the model data", loading_dystor()), 6, "LOADB");

  // 2. The header record again, now checked in full.
  MdbHeader h;
  if (read_mdb_header(IUNIT, h) != 0) fatal(kUnreadable, 1, "LOADB");
  if (h.name.view().substr(0, 8) != MODELNAME.view().substr(0, 8)) {
    const std::string t =
        "Model name stored in MDB file is incorrect@Model name of the generated program is " +
        text::padded(MODELNAME.view(), 24) + ", whereas MDB file model name is " + h.name.str();
    fatal(text::padded(t, 255), 2, "LOADB");
  }
  if (h.ints[1] != nsub || nsub < 1)
    fatal("The MDB file and the generated program have different numbers of submodels", 3, "LOADB");
  if (h.version != kVersion)
    fatal(
        "Different Korvel version for MDB file and solution@Repreprocess input file to produce consistent MDB file",
        4, "LOADB");

  // 3. The run carries the file's full model name.
  MODELNAME = h.name.view();

  // 4. Master directory: nesting levels and subtree sizes.
  s.MDIR.fill(0);
  std::vector<int> md(static_cast<std::size_t>(3 * nsub));
  int ierr = 0;
  DBQRII(3 * nsub, IUNIT, md, ierr);
  if (ierr != 0 || !master_directory_ok(md, nsub)) {
    st.stage = "Master/virtual directory";
    IERR = 1;
  } else {
    for (int i = 1; i <= nsub; ++i) {
      s.MDIR(mdir::kLevel, i) = md[static_cast<std::size_t>(3 * i - 3)];
      s.MDIR(mdir::kSubtree, i) = md[static_cast<std::size_t>(3 * i - 2)];
    }

    // 5. Submodel names; two records that are not used.
    DBQRZZ(nsub, IUNIT, as_chars(s.NAMM.window(1, nsub)), ierr);
    DBQRSK(2, IUNIT, ierr);

    // 6. The submodels.
    PassGuard guard("LOADB");
    for (int i = 1;; ++i) {
      guard.pass();
      if (i > nsub || IERR != 0) break;
      st.isub = i;
      st.subname = s.NAMM(i);
      LOADC(i, st, IERR);
      if (IERR != 0) break;
      if (i < nsub)
        LOADD(st.trailing, IUNIT, IERR);
      else if (W(loading::kFluidUsed) != 0)
        IERR = 5;  // fluid inter-model links still waiting for a node
    }
  }

  // The program's counts are those of the model it was generated for; the
  // joining below and everything after loading walk them.
  if (IERR == 0 && load_checks::program_count_mismatch(nsub) != 0) {
    st.stage = kOtherProgramStage;
    IERR = 1;
  }

  // 7. Inter-model conductors: resolve, chain and insert into the sequences.
  if (IERR == 0 && (W(loading::kGlUsed) != 0 || W(loading::kGrUsed) != 0 || W(loading::kGfUsed) != 0)) {
    SLKALL(dystor, NROW, nsub, nfn, nfn1, nnd, nnd1, W, IERR, 24);
    if (IERR == 0) SLKPTS(dystor, nfn, nnd, W, IERR);
    if (nnd > 0 && IERR == 0) {
      SLKCTR(dystor, s.FLAGS(flag::kCseqLength), st.fill, nfn, nnd, nnd1, W, IERR);
      if (IERR == 11) st.stage = kSequenceStorageStage;
    }
    if (nfn > 0 && IERR == 0) {
      SFLCTR(dystor, s.FLAGS(flag::kFcseqLength), st.ffill, nfn, nfn1, nnd, W, IERR);
      if (IERR == 11) st.stage = kSequenceStorageStage;
    }
  }

  // 8. The merged-node table's length, from the first word of its buffer.
  const int buffer = W(loading::kMergedBuffer);
  s.FLAGS(flag::kMergedTableLength) = (buffer >= 1 && buffer <= W.size()) ? W(buffer) / 2 : 0;

  // 9. The merged-node table at the end of CSEQ, then the compact sequences.
  if (IERR == 0) {
    const int f24 = s.FLAGS(flag::kCseqLength), f25 = s.FLAGS(flag::kMergedTableLength);
    const int table = f24 - f25 + 1;
    if (static_cast<long long>(f24) < static_cast<long long>(st.fill) + f25)
      IERR = 2;
    else
      SREDSP(NROW, nsub + 1, nnd1, f25, W, buffer, table, IERR);
    // A node the file gives the letter "C" must be a merged node.
    if (const int n = IERR == 0 ? load_checks::stray_merged_letter(table) : 0; n != 0) {
      st.isub = 1;
      while (st.isub < nsub && s.MDIR(mdir::kThermalNodes, st.isub + 1) < n) ++st.isub;
      st.subname = s.NAMM(st.isub);
      st.stage = "NODAL PROPERTIES";
      IERR = 1;
    }
    if (IERR == 0 && f25 > 2) {
      LINCSP(s.FLAGS(flag::kFcseqLength), f24, nfn1, nnd1, table + 2, f25 - 2, IERR);
      SUPINV(f25, table, W, buffer);
    }
    if (IERR == 0 && nnd > 0) {
      const long long conductors =
          static_cast<long long>(s.FLAGS(flag::kGL)) + s.FLAGS(flag::kGF) + s.FLAGS(flag::kGR);
      LPCSCN(f24, static_cast<int>(std::clamp(4 * conductors, 1LL, static_cast<long long>(INT_MAX))), nnd,
             IERR);
      if (IERR == 11) st.stage = kSequenceStorageStage;
    }
  }

  // 10, 11. Fluid defaults, whatever happened; the submodel of each fluid
  // node.
  fluid_defaults();
  if (nfn > 0) SETFNM(s.MDIR, NROW, nsub, nfn, s.CMODND);

  // 12.
  if (IERR != 0) fatal(load_failure_text(st.subname.view(), st.isub, st.stage.view(), IERR), 5, "LOADB");
}

}  // namespace tnet
