// SFPCSA: the fluid conductor sequences of one submodel in local numbering.
// Per fluid node: its mass flow links (other node's fluid position, link
// index), closed by (-q, 0); then its GL, GR and GF entries (thermal
// position, conductor word with the signs of the thermal build), each ended
// by a single 0. As in SPCSA the entries are counted per node and written in
// place, in ascending link or conductor index.
#include <algorithm>
#include <array>
#include <vector>

#include "diagnostics/edit.hpp"
#include "diagnostics/guard.hpp"
#include "diagnostics/messages.hpp"
#include "startup/sequences/sequences.hpp"
#include "startup/sequences/sequences_impl.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

[[noreturn]] void report_fpcs_failure(int S) {
  fatal("Failed to create FPCS for model " + edit::I(3, S), 2, "SFPCSA");
}

}  // namespace

void SFPCSA(const Block2<int>& DIR, int NDIR1, int NDIR2, int L69, int L70, int L71, int NROW, int S,
            int NSUB, const std::array<int, 3>& TFC, int& FFILL, int& FBUILT, int& FBUILT2, int& FUSED,
            int& IERR) {
  IERR = 0;
  FBUILT = 0;
  FBUILT2 = 0;
  FUSED = 0;
  ModelStore& s = store();

  // The GV pairs are left out of the GR pairs as in SPCSA.
  const bool list34 = NDIR1 >= 2 && NDIR2 >= 34 && DIR.rows() >= 2 && DIR.cols() >= 34 && DIR(2, 34) > 0;
  detail::SubmodelPairs sp;
  if (!detail::take_submodel(NROW, S, NSUB, L69, L70, L71, list34, sp)) report_fpcs_failure(S);
  const bool conductors = static_cast<long long>(TFC[0]) + TFC[1] + TFC[2] != 0;
  if (sp.nl == 0 && !conductors) return;
  const int nf = sp.nf;
  const int n = sp.n;
  if (nf == 0) {
    if (sp.nl > 0) report_fpcs_failure(S);
    return;
  }

  // Counters, then cursors: section 0 (links) and 1..3 (GL, GR, GF) of
  // fluid position j at cnt[4 (j - 1) + section].
  std::vector<int> cnt(4 * static_cast<std::size_t>(nf), 0);
  auto at = [&cnt](int j, int section) -> int& {
    return cnt[4 * static_cast<std::size_t>(j - 1) + static_cast<std::size_t>(section)];
  };
  auto link_ends = [&](auto&& visit) {
    PassGuard guard("SPCS4");
    for (int k = 1; k <= sp.nl; ++k) {
      guard.pass();
      const int pa = detail::find_number(sp.fnums, s.FNPAIR(1, sp.lb + k));
      const int pb = detail::find_number(sp.fnums, s.FNPAIR(2, sp.lb + k));
      if (pa == 0 || pb == 0) return false;
      visit(pa, pb, k);
      if (pb != pa) visit(pb, pa, k);
    }
    return true;
  };
  // Conductor entries of fluid ends; the other end must be a thermal node.
  auto conductor_ends = [&](int kind, auto&& visit) {
    PassGuard guard("SPCS1");
    bool thermal_other = true;
    const bool found = detail::for_each_entry(sp, kind, true, guard, [&](int p, int neighbour, int cw) {
      if (p <= n) return;
      if (neighbour > n) {
        thermal_other = false;
        return;
      }
      visit(p - n, neighbour, cw);
    });
    return found && thermal_other;
  };

  long long entries = 0;
  bool ok = link_ends([&](int j, int, int) {
    ++at(j, 0);
    ++entries;
  });
  for (int kind = 1; kind <= 3 && ok && conductors; ++kind)
    ok = conductor_ends(kind, [&](int j, int, int) {
      ++at(j, kind);
      ++entries;
    });
  if (!ok) report_fpcs_failure(S);

  const long long lf = std::min<long long>(s.FLAGS(flag::kFcseqLength), s.FCSEQ.size());
  const long long total = 5LL * nf + 2 * entries;
  if (FFILL < 0 || FFILL + total > lf) {
    IERR = 11;
    return;
  }

  {
    PassGuard guard("SFPCS");
    long long pos = static_cast<long long>(FFILL) + 1;
    for (int j = 1; j <= nf; ++j) {
      guard.pass();
      s.FCSP(sp.fb + j) = static_cast<int>(pos - FFILL);
      for (int section = 0; section <= 3; ++section) {
        const long long d = at(j, section);
        at(j, section) = static_cast<int>(pos);
        pos += 2 * d + (section == 0 ? 2 : 1);
      }
    }
  }
  auto writer = [&](int section) {
    return [&, section](int j, int neighbour, int cw) {
      int& c = at(j, section);
      s.FCSEQ(c) = neighbour;
      s.FCSEQ(c + 1) = cw;
      c += 2;
    };
  };
  link_ends(writer(0));
  for (int kind = 1; kind <= 3 && conductors; ++kind) conductor_ends(kind, writer(kind));
  for (int j = 1; j <= nf; ++j) {
    const int c = at(j, 0);
    s.FCSEQ(c) = -(c + 1 - FFILL);
    s.FCSEQ(c + 1) = 0;
    for (int kind = 1; kind <= 3; ++kind) s.FCSEQ(at(j, kind)) = 0;
  }
  FUSED = static_cast<int>(total);
  FFILL += FUSED;
  if (FUSED > 0) FBUILT = FBUILT2 = 1;
}

}  // namespace tnet
