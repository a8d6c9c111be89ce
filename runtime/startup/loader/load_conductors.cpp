// Conductor lists: own values and letters (LOADF), inter-model values,
// letters and node pairs (LOADG, LOADH, LOADI), GV node pairs (LOADJ) and the
// own node pairs (LOADEM).
#include <algorithm>
#include <array>

#include "diagnostics/messages.hpp"
#include "startup/loader/list_loaders.hpp"
#include "startup/loader/list_reading.hpp"
#include "startup/loader/load_checks.hpp"
#include "startup/loader/loader.hpp"
#include "startup/loading/loading_area.hpp"
#include "startup/sequences/links.hpp"
#include "store/layout.hpp"

namespace tnet {

using lists::present;

namespace {

// One conductor family: its value and letter blocks, its MDIR row and the
// FLAGS word of its count.
struct Family {
  Block<double>& values;
  Block<char>& letters;
  int row;
  int word;
};

// GL, GR, GF, GV in the order of lists 14-17 (and 22-24, 26-28 for the
// first three).
std::array<Family, 4> families() {
  ModelStore& s = store();
  return {{{s.GLIN.block(), s.GLST, mdir::kGL, flag::kGL},
           {s.GRAD.block(), s.GRST, mdir::kGR, flag::kGR},
           {s.GFLO.block(), s.GFST, mdir::kGF, flag::kGF},
           {s.GVEW, s.GVST, mdir::kGV, flag::kGV}}};
}

}  // namespace

void LOADF(const Block2<int>& DIR, int I, int IUNIT, int& IERR) {
  Block2<int>& mdir = store().MDIR;
  IERR = 0;
  const auto fam = families();
  for (int k = 0; k < 4 && IERR == 0; ++k) {
    const Family& f = fam[static_cast<std::size_t>(k)];
    const int b = mdir(f.row, I);
    int count = 0;
    if (present(DIR, 14 + k)) lists::reals(f.values, b, flag_value(f.word), 14 + k, IUNIT, count, IERR);
    mdir(f.row, I + 1) = b + count;
  }
  // Each letter list ends exactly where its value list ended (an absent list
  // counts no items).
  for (int k = 0; k < 4 && IERR == 0; ++k) {
    const Family& f = fam[static_cast<std::size_t>(k)];
    const int b = mdir(f.row, I);
    int count = 0;
    if (present(DIR, 18 + k)) lists::letters(f.letters, b, flag_value(f.word), 18 + k, IUNIT, count, IERR);
    if (IERR == 0 && b + count != mdir(f.row, I + 1)) IERR = 1;
    if (IERR == 0 && !load_checks::letters_known(f.letters, b, count, load_checks::kSwitchLetters)) IERR = 1;
  }
}

void LOADG(const Block2<int>& DIR, int I, int IUNIT, std::array<int, 3>& NG, int& IERR) {
  Block2<int>& mdir = store().MDIR;
  IERR = 0;
  NG = {0, 0, 0};
  const auto fam = families();
  for (int k = 0; k < 3 && IERR == 0; ++k) {
    if (!present(DIR, 22 + k)) continue;
    const Family& f = fam[static_cast<std::size_t>(k)];
    int count = 0;
    lists::reals(f.values, mdir(f.row, I + 1), flag_value(f.word), 22 + k, IUNIT, count, IERR);
    if (IERR != 0) break;
    NG[static_cast<std::size_t>(k)] = count;
    mdir(f.row, I + 1) += count;
  }
}

void LOADH(const Block2<int>& DIR, int I, int IUNIT, const std::array<int, 3>& NG, int& IERR) {
  Block2<int>& mdir = store().MDIR;
  IERR = 0;
  const auto fam = families();
  for (int k = 0; k < 3 && IERR == 0; ++k) {
    const Family& f = fam[static_cast<std::size_t>(k)];
    const int g = NG[static_cast<std::size_t>(k)];
    int count = 0;
    if (present(DIR, 26 + k))
      lists::letters(f.letters, mdir(f.row, I + 1) - g, flag_value(f.word), 26 + k, IUNIT, count, IERR);
    if (IERR == 0 && count != g) IERR = 1;
    if (IERR == 0 &&
        !load_checks::letters_known(f.letters, mdir(f.row, I + 1) - g, g, load_checks::kSwitchLetters))
      IERR = 1;
  }
}

void LOADI(const Block2<int>& DIR, int I, int IUNIT, const std::array<int, 3>& NG, int DYSTOR, Block<int>& W,
           int& IERR) {
  namespace la = loading;
  Block2<int>& mdir = store().MDIR;
  IERR = 0;
  const long long gl = NG[0], gr = NG[1], gf = NG[2];

  // 1. Room for the new link records below header word 7.
  const long long need = static_cast<long long>(W(la::kGlStart)) + W(la::kGlUsed) + W(la::kGrUsed) +
                         W(la::kGfUsed) + 5 * (gl + gr + gf);
  if (W(la::kIdCard) < need) {
    IERR = 7;
    fatal(dystor_message("Reading node pairs for inter-model links", DYSTOR + need - W(la::kIdCard)), 1,
          "LOADI");
  }

  // 2. Move the GR region so that GL can grow up to it and GR and GF fit
  // above it.
  const long long g = static_cast<long long>(W(la::kGlStart)) + W(la::kGlUsed) + 5 * gl;
  const long long h = static_cast<long long>(W(la::kGfStart)) - W(la::kGrUsed) - 5 * (gr + gf);
  long long to = W(la::kGrStart);
  if (W(la::kGrStart) < g)
    to = g;
  else if (W(la::kGrStart) > h)
    to = h;
  if (to != W(la::kGrStart)) {
    int ignored = 0;
    if (W(la::kGrUsed) != 0)
      DBCOPI(DYSTOR, W(la::kGrUsed), W(la::kGrStart), static_cast<int>(to), W.all(), ignored);
    W(la::kGrStart) = static_cast<int>(to);
  }

  // 3, 4. Lists 30 and 31 at the ends of the GL and GR regions.
  const int lists_gl_gr[2] = {30, 31};
  const int rows[2] = {4, 6};
  const int kinds[2] = {1, 2};
  for (int k = 0; k < 2 && IERR == 0; ++k) {
    const int n = NG[static_cast<std::size_t>(k)];
    const int list = lists_gl_gr[k];
    if (!present(DIR, list)) {
      if (n != 0) IERR = 1;
      continue;
    }
    const int sw = la::start_word(kinds[k]), uw = la::used_word(kinds[k]);
    SGTLNK(5 * n + 1, n, W, W(sw) + W(uw), IERR, 0, mdir(rows[k], I + 1) - n + 1, I, list, IUNIT, SCOMII);
    if (IERR == 0)
      W(uw) += 5 * n;
    else
      IERR = 1;
  }

  // 5. List 32: the GF region grows downwards, ending before word 7.
  if (IERR == 0) {
    const int n = NG[2];
    if (!present(DIR, 32)) {
      if (n != 0) IERR = 1;
      return;
    }
    const int s = W(la::kGfStart) - 5 * n;
    if (W(la::kGfUsed) != 0 && s != W(la::kGfStart)) {
      int ignored = 0;
      DBCOPI(DYSTOR, W(la::kGfUsed), W(la::kGfStart), s, W.all(), ignored);
    }
    SGTLNK(5 * n + 1, n, W, s + W(la::kGfUsed), IERR, 1, mdir(mdir::kGF, I + 1) - n + 1, I, 32, IUNIT,
           SCOMII);
    if (IERR == 0) {
      W(la::kGfUsed) += 5 * n;
      W(la::kGfStart) = s;
    } else {
      IERR = 1;
    }
  }
}

void LOADJ(const Block2<int>& DIR, int I, int IUNIT, int& IERR) {
  ModelStore& s = store();
  IERR = 0;
  const int gv = s.MDIR(mdir::kGV, I + 1) - s.MDIR(mdir::kGV, I);
  if (gv <= 0 && !present(DIR, 34)) return;
  const int at = 2 * s.MDIR(mdir::kGV, I);
  int count = 0;
  lists::ints(s.VSEQ, at, 2 * flag_value(flag::kGV), 34, IUNIT, count, IERR);
  if (IERR != 0) return;
  if (count != 2 * std::max(gv, 0)) {
    IERR = 1;
    return;
  }
  if (count == 0) return;
  // The user node numbers become internal node numbers.
  const int b = s.MDIR(mdir::kThermalNodes, I), n = s.MDIR(mdir::kThermalNodes, I + 1) - b;
  SGVNOD(count, n, s.NUMBR.window(b + 1, n), b, s.VSEQ.window(at + 1, count), IERR);
  if (IERR != 0) IERR = 1;
}

void LOADEM(const Block2<int>& DIR, int /*I*/, int IUNIT, int& L69, int& L70, int& L71, int& IERR) {
  ModelStore& s = store();
  IERR = 0;
  L69 = L70 = L71 = 0;
  if (present(DIR, 69)) lists::ints(s.CLST69, 0, 2 * flag_value(flag::kGL), 69, IUNIT, L69, IERR);
  if (IERR == 0 && present(DIR, 70))
    lists::ints(s.CLST70, 0, 2 * flag_value(flag::kGR), 70, IUNIT, L70, IERR);
  if (IERR == 0 && present(DIR, 71))
    lists::ints(s.CLST71, 0, 2 * flag_value(flag::kGF), 71, IUNIT, L71, IERR);
}

}  // namespace tnet
