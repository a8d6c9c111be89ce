// Fluid lists: fluid nodes (LOADEF, 201-218; LOADFN, 231-244), the
// submodel's mass flow links (LOADFF, 219-223), its inter-model links
// (LOADGF, 224-228), their settling once the fluid sequences are built
// (LOADUP), and the submodel of every fluid node (SETFNM).
#include <algorithm>
#include <array>

#include "startup/loader/list_loaders.hpp"
#include "startup/loader/list_reading.hpp"
#include "startup/loader/load_checks.hpp"
#include "startup/loading/loading_area.hpp"
#include "startup/sequences/links.hpp"
#include "store/layout.hpp"

namespace tnet {

using lists::present;

void LOADEF(const Block2<int>& DIR, int I, int IUNIT, int& IERR) {
  ModelStore& s = store();
  IERR = 0;
  const int b = s.MDIR(mdir::kFluidNodes, I);
  s.MDIR(mdir::kFluidNodes, I + 1) = b;
  if (!present(DIR, 201)) return;
  int nf = 0;
  lists::ints(s.FNUMB, b, flag_value(flag::kFluidNodes), 201, IUNIT, nf, IERR);
  int count = nf;
  const std::array<Block<double>*, 14> reals = {&s.FAREA, &s.FDIA,  &s.FLEN,  &s.FPRESS, &s.FENTH,
                                                &s.FTEMP, &s.FFRIC, &s.FQSOR, &s.FMSOR,  &s.FHSOR,
                                                &s.FRSOR, &s.FXN,   &s.FYN,   &s.FZN};
  // Lists 202 to 215 fill the 14 blocks in order; for example, k = 3 reads list 205 into FPRESS.
  // The loop stops at the first error or at the first list whose count differs from nf.
  for (int k = 0; k < 14 && IERR == 0 && count == nf; ++k)
    lists::reals(*reals[static_cast<std::size_t>(k)], b, flag_value(flag::kFluidNodes), 202 + k, IUNIT, count,
                 IERR);
  if (IERR == 0 && count == nf)
    lists::texts(s.FTYPE, b, flag_value(flag::kFluidNodes), 216, IUNIT, count, IERR);
  if (IERR == 0 && count == nf)
    lists::texts(s.FLABEL, b, flag_value(flag::kFluidNodes), 217, IUNIT, count, IERR);
  if (IERR == 0 && count == nf)
    lists::letters(s.FLSTT, b, flag_value(flag::kFluidNodes), 218, IUNIT, count, IERR);
  // A list that gave a different count ends as error 1; for example, list 201 gives 5 numbers but
  // list 206 gives 4.
  if (IERR == 0 && count != nf) IERR = 1;
  if (IERR == 0 && !load_checks::letters_known(s.FLSTT, b, nf, load_checks::kFluidLetters)) IERR = 1;
  if (IERR == 0) s.MDIR(mdir::kFluidNodes, I + 1) = b + nf;
}

// Reads the submodel's own mass flow links (lists 219 to 223) after link base b. FNPAIR holds two
// fluid node numbers per link, so its offset and capacity are doubled: link b + 1 starts at word
// 2b + 1.
void LOADFF(const Block2<int>& DIR, int I, int IUNIT, int& IERR) {
  ModelStore& s = store();
  IERR = 0;
  const int b = s.MDIR(mdir::kLinks, I);
  s.MDIR(mdir::kLinks, I + 1) = b;
  if (!present(DIR, 219)) return;

  // Two user fluid-node numbers per link.
  int count = 0;
  SCOMII(2 * b, 2 * flag_value(flag::kLinks), 219, IUNIT, s.FNPAIR.all(), count, IERR);
  // The link range end is set from the words actually read, before the parity check. For b = 10
  // and count = 6, the end is 13; for count = 7, integer division also gives 13, and IERR then
  // becomes 1.
  s.MDIR(mdir::kLinks, I + 1) = (2 * b + count) / 2;
  if (IERR != 0 || count % 2 != 0) {
    IERR = 1;
    return;
  }
  const int links = count / 2;

  // Mass flows (required), conductances and letters, one per link.
  lists::reals(s.FMFLO, b, flag_value(flag::kLinks), 220, IUNIT, count, IERR);
  if (IERR == 0) lists::skip(DIR, 221, 221, IUNIT, IERR);
  // Lists 222 and 223 are read only when the mass flows gave exactly one value per link; an absent
  // list leaves that block untouched.
  if (IERR == 0 && count == links && present(DIR, 222))
    lists::reals(s.FGP, b, flag_value(flag::kLinks), 222, IUNIT, count, IERR);
  if (IERR == 0 && count == links && present(DIR, 223)) {
    lists::letters(s.FLST, b, flag_value(flag::kLinks), 223, IUNIT, count, IERR);
    if (IERR == 0 && !load_checks::letters_known(s.FLST, b, count, load_checks::kSwitchLetters)) IERR = 1;
  }
  // This catches a mass flow count that differs from the link count, for example 3 links but 2
  // mass flows.
  if (IERR == 0 && count != links) IERR = 1;
}

// Copies list 224, four integers per inter-model link, to the free end of the fluid link region of
// the loading area. N224 returns the integer count for LOADUP. Neither kFluidUsed nor the link
// range moves here; LOADUP advances both. The links' values go to the positions after the current
// link range end b.
void LOADGF(const Block2<int>& DIR, int I, int IUNIT, Block<int>& W, int& N224, int& IERR) {
  namespace la = loading;
  ModelStore& s = store();
  IERR = 0;
  N224 = 0;
  if (!present(DIR, 224)) return;

  // List 224 goes to the free end of the fluid link region; it must leave
  // room there for its records (5 words per link) and for its links in the
  // link blocks.
  const long long at = static_cast<long long>(W(la::kFluidStart)) + W(la::kFluidUsed);
  const long long room = W(la::kBuildArea) - at;
  // An offset below 1 would make the subspan start before the area.
  if (at < 1 || room < 0) {
    IERR = 1;
    return;
  }
  int count = 0;
  SCOMII(0, static_cast<int>(room), 224, IUNIT, W.all().subspan(static_cast<std::size_t>(at - 1)), count,
         IERR);
  N224 = count;
  if (IERR != 0) {
    IERR = 1;
    return;
  }
  const long long k = count / 4;
  const int b = s.MDIR(mdir::kLinks, I + 1);
  // Each link later becomes a 5-word record, so k = 3 needs 15 words from at. The k links must
  // also fit under the link capacity after b.
  if (count % 4 != 0 || at + 5 * k > W(la::kBuildArea) || b + k > flag_value(flag::kLinks)) {
    IERR = 1;
    return;
  }

  // Their values and letters, one per link.
  auto check = [&](int n) {
    if (IERR != 0 || n != k) IERR = 1;
  };
  if (present(DIR, 225)) {
    lists::reals(s.FMFLO, b, flag_value(flag::kLinks), 225, IUNIT, count, IERR);
    check(count);
  }
  if (IERR == 0) {
    lists::skip(DIR, 226, 226, IUNIT, IERR);
    if (IERR != 0) IERR = 1;
  }
  if (IERR == 0 && present(DIR, 227)) {
    lists::reals(s.FGP, b, flag_value(flag::kLinks), 227, IUNIT, count, IERR);
    check(count);
  }
  if (IERR == 0 && present(DIR, 228)) {
    lists::letters(s.FLST, b, flag_value(flag::kLinks), 228, IUNIT, count, IERR);
    check(count);
    if (IERR == 0 && !load_checks::letters_known(s.FLST, b, count, load_checks::kSwitchLetters)) IERR = 1;
  }
}

// Reads lists 231 to 239 for the nf fluid nodes that LOADEF already counted, so it must run after
// LOADEF for the same submodel. Those lists are read only when nf > 0; lists 240 to 244 are
// skipped in either case.
void LOADFN(const Block2<int>& DIR, int I, int IUNIT, int& IERR) {
  ModelStore& s = store();
  IERR = 0;
  const int b = s.MDIR(mdir::kFluidNodes, I), nf = s.MDIR(mdir::kFluidNodes, I + 1) - b;
  if (nf > 0) {
    int count = 0;
    lists::reals(s.FQUAL, b, flag_value(flag::kFluidNodes), 231, IUNIT, count, IERR);
    if (IERR == 0 && count == nf)
      lists::texts(s.FLRG, b, flag_value(flag::kFluidNodes), 232, IUNIT, count, IERR);
    const std::array<Block<double>*, 6> reals = {&s.FLAF, &s.FVOL, &s.FPHI, &s.FWSOR, &s.FCMP, &s.FVDT};
    // Lists 233 to 238 map in order to the six blocks; for example, k = 2 reads list 235 into
    // FPHI.
    for (int k = 0; k < 6 && IERR == 0 && count == nf; ++k)
      lists::reals(*reals[static_cast<std::size_t>(k)], b, flag_value(flag::kFluidNodes), 233 + k, IUNIT,
                   count, IERR);
    if (IERR == 0 && count == nf)
      lists::texts(s.FFST, b, flag_value(flag::kFluidNodes), 239, IUNIT, count, IERR);
    if (IERR == 0 && count != nf) IERR = 1;
    if (IERR != 0) return;
  }
  lists::skip(DIR, 240, 244, IUNIT, IERR);
  if (IERR != 0) IERR = 1;
}

// Settles submodel I's links after LOADFF and LOADGF. It turns the own links' node numbers into
// internal ones, builds records from list 224, extends the link range and kFluidUsed by k links,
// and resolves the waiting records against this submodel's fluid nodes.
void LOADUP(int I, int N224, Block<int>& W, int /*DYSTOR*/, int& IERR) {
  namespace la = loading;
  ModelStore& s = store();
  IERR = 0;
  const int fb = s.MDIR(mdir::kFluidNodes, I), nf = s.MDIR(mdir::kFluidNodes, I + 1) - fb;
  const int l0 = s.MDIR(mdir::kLinks, I), l1 = s.MDIR(mdir::kLinks, I + 1);

  // 1. The own links' user numbers become internal fluid node numbers.
  if (l0 < l1) {
    // The pairs of links l0 + 1 to l1 are looked up among this submodel's nf node numbers. For
    // example, l0 = 10 and l1 = 13 give 6 words starting at offset 20.
    SGVNOD(2 * (l1 - l0), nf, s.FNUMB.window(fb + 1, nf), fb,
           s.FNPAIR.all().subspan(static_cast<std::size_t>(2 * l0), static_cast<std::size_t>(2 * (l1 - l0))),
           IERR);
    if (IERR != 0) {
      IERR = 1;
      return;
    }
  }

  // 2. The inter-model links of list 224 become fluid link records.
  const int k = N224 / 4;
  const int at = W(la::kFluidStart) + W(la::kFluidUsed);
  // The new links are numbered from l1 + 1, directly after the own links.
  if (k > 0) SGTFLN(N224, W(la::kBuildArea) - at, k, W, at, IERR, l1 + 1, I);
  if (IERR != 0) return;

  // 3. Count them, then resolve the waiting records against this
  // submodel's fluid nodes and set the links whose two ends are known.
  s.MDIR(mdir::kLinks, I + 1) = l1 + k;
  // This uses 5 words per record, the same size that LOADGF reserved room for.
  W(la::kFluidUsed) += 5 * k;
  if (W(la::kFluidUsed) > 0) {
    // The max keeps these dimensions at least 1 when a count is zero.
    const int nfn1 = std::max(1, flag_value(flag::kFluidNodes)),
              nnd1 = std::max(1, flag_value(flag::kThermalNodes));
    SLKNOD(la::kRecordWords, W(la::kFluidUsed) / la::kRecordWords, I, nfn1, nf, 0, 0, nnd1, fb, fb, W,
           W(la::kFluidStart), IERR);
    if (IERR != 0) return;
    int status = 0;
    SFCUPD(W, W(la::kFluidStart), W(la::kFluidUsed), status);
    if (status != 0) IERR = 1;
  }
}

// Gives each global fluid node j the first submodel m whose range end MDIR(kFluidNodes, m + 1) is
// at least j. Because j only grows, m only advances, so one pass suffices. For example, with ends
// 3 and 7, nodes 1 to 3 map to 1 and nodes 4 to 7 to 2. The value of m is capped at NSUB, and j is
// limited by CMODND's size.
void SETFNM(const Block2<int>& MDIR, int /*NROW*/, int NSUB, int NFN, Block<int>& CMODND) {
  int m = 1;
  for (int j = 1; j <= NFN && j <= CMODND.size(); ++j) {
    while (m < NSUB && MDIR(mdir::kFluidNodes, m + 1) < j) ++m;
    CMODND(j) = m;
  }
}

}  // namespace tnet
