// SIMPCS: relocation of one submodel's sequences into global numbering
// (SLKPCS for CSEQ, SFLPCS for FCSEQ). The words just built are moved to the
// top of the array and copied back from the fill position; the copy never
// writes over a word it has still to read, and says so (status 11) instead of
// doing it when the array is too short.
#include <algorithm>

#include "diagnostics/guard.hpp"
#include "diagnostics/messages.hpp"
#include "startup/loading/loading_area.hpp"
#include "startup/sequences/links.hpp"
#include "startup/sequences/sequences.hpp"
#include "startup/sequences/sequences_impl.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

// Reads the moved block in order and writes the relocated words at
// fill + 1, fill + 2, ... (fill advancing).
class Relocator {
 public:
  Relocator(Block<int>& seq, long long limit, int& fill, int used, const char* routine)
      : seq_(seq), limit_(limit), fill_(fill), routine_(routine) {
    if (used > 0) {
      top_ = limit - used + 1;
      detail::move_words(seq, fill - used + 1, top_, used);
      fill -= used;
      rp_ = top_;
    } else {
      top_ = rp_ = limit + 1;
    }
  }
  // Words the writer may use without touching unread ones.
  long long write_limit() const { return rp_ <= limit_ ? rp_ - 1 : limit_; }
  [[nodiscard]] bool put(long long v) {
    if (fill_ + 1 > write_limit()) return false;
    seq_(++fill_) = static_cast<int>(v);
    return true;
  }
  // Continue reading at relative position rel of the moved block; reading
  // only moves forward in the blocks the builds write.
  void go(long long rel) {
    const long long p = top_ + rel - 1;
    if (p < rp_ || p > limit_) ERROR(routine_);
    rp_ = p;
  }
  int read() {
    if (rp_ > limit_) ERROR(routine_);
    return seq_(rp_++);
  }

 private:
  Block<int>& seq_;
  long long limit_;
  int& fill_;
  const char* routine_;
  long long top_ = 0;
  long long rp_ = 0;
};

long long signed_index(long long base, int c) { return c < 0 ? -(base - c) : base + c; }

}  // namespace

void SIMPCS(int DYSTOR, int FBUILT2, int BUILT, int BUILT2, int USED, int FUSED, int NROW, int S, int NSUB,
            Block<int>& W, int LFCSEQ, int LCSEQ, int& FFILL, int& FILL, int& IERR, int NND) {
  (void)BUILT;
  IERR = 0;
  ModelStore& s = store();
  if (NROW < 17 || s.MDIR.rows() < 17 || S < 1 || S > NSUB || S + 1 > s.MDIR.cols()) ERROR("SIMPCS");
  const long long b = s.MDIR(mdir::kThermalNodes, S), n = s.MDIR(mdir::kThermalNodes, S + 1) - b;
  const long long fb = s.MDIR(mdir::kFluidNodes, S), nf = s.MDIR(mdir::kFluidNodes, S + 1) - fb;
  const long long lb = s.MDIR(mdir::kLinks, S);
  const long long base[4] = {0, s.MDIR(mdir::kGL, S), s.MDIR(mdir::kGR, S), s.MDIR(mdir::kGF, S)};
  if (!window_within(b + 1, n, s.CSP.size()) || !window_within(fb + 1, nf, s.FCSP.size())) {
    IERR = 11;
    return;
  }

  if (n > 0) {
    const long long lc = std::min<long long>(LCSEQ, s.CSEQ.size());
    const int used = BUILT2 == 1 ? USED : 0;
    if (used < 0 || used > FILL || FILL > lc) {
      IERR = 11;
      return;
    }
    Relocator out(s.CSEQ, lc, FILL, used, "SLKPCS");
    PassGuard nodes("SLKPCS");
    for (long long p = 1; p <= n; ++p) {
      nodes.pass();
      const long long g = b + p;
      const int rel = used > 0 ? s.CSP(g) : 0;
      s.CSP(g) = FILL + 1;
      bool ok = true;
      if (rel > 0) {
        out.go(rel);
        PassGuard passes("SLKPCS");
        int section = 1;
        while (section <= 3 && ok) {
          passes.pass();
          const int x = out.read();
          if (x > 0) {
            const int c = out.read();
            if (x > n + nf) ERROR("SLKPCS");
            ok = out.put(x <= n ? b + x : NND + fb + (x - n)) && out.put(signed_index(base[section], c));
          } else if (x < 0) {
            out.go(-static_cast<long long>(x));
          } else {
            ok = out.put(-(static_cast<long long>(FILL) + 2)) && out.put(0);
            ++section;
          }
        }
      } else {
        for (int section = 1; section <= 3 && ok; ++section)
          ok = out.put(-(static_cast<long long>(FILL) + 2)) && out.put(0);
      }
      if (!ok) {
        IERR = 11;
        return;
      }
    }
  }

  if (nf > 0) {
    const long long lf = std::min<long long>(LFCSEQ, s.FCSEQ.size());
    const int used = FBUILT2 == 1 ? FUSED : 0;
    if (used < 0 || used > FFILL || FFILL > lf) {
      IERR = 11;
      return;
    }
    Relocator out(s.FCSEQ, lf, FFILL, used, "SFLPCS");
    PassGuard nodes("SFLPCS", 2'000'000'000);
    for (long long j = 1; j <= nf; ++j) {
      nodes.pass();
      const long long g = fb + j;
      const int rel = used > 0 ? s.FCSP(g) : 0;
      s.FCSP(g) = FFILL + 1;
      if (rel > 0) out.go(rel);
      bool ok = true;
      PassGuard passes("SFLPCS", 2'000'000'000);
      for (int section = 0; section <= 3 && ok; ++section) {
        // The node's own entries of the section.
        while (rel > 0 && ok) {
          passes.pass();
          const int x = out.read();
          if (x > 0) {
            const int c = out.read();
            if (section == 0) {
              if (x > nf) ERROR("SFLPCS");
              ok = out.put(fb + x) && out.put(signed_index(lb, c));
            } else {
              if (x > n) ERROR("SFLPCS");
              ok = out.put(b + x) && out.put(signed_index(base[section], c));
            }
          } else if (x < 0) {
            out.go(-static_cast<long long>(x));
          } else {
            break;
          }
        }
        if (!ok) break;
        if (section == 0) {
          // The inter-model links keyed on this node, then the closing pair.
          const int key_at = W.size() >= loading::kHeaderWords ? W(loading::kFluidStart) : 0;
          const bool waiting = W.size() >= loading::kHeaderWords && W(loading::kFluidUsed) >= 5 &&
                               window_within(key_at, 2, W.size()) && W(key_at) == 0 && W(key_at + 1) == g;
          if (waiting) {
            int ierr = 0;
            SADFLN(DYSTOR, static_cast<int>(out.write_limit()), static_cast<int>(g), W, W(key_at + 1), FFILL,
                   ierr);
            ok = ierr == 0;
          }
          ok = ok && out.put(-(static_cast<long long>(FFILL) + 2)) && out.put(0);
        } else {
          ok = out.put(0);
        }
      }
      if (!ok) {
        IERR = 11;
        return;
      }
    }
  }
}

}  // namespace tnet
