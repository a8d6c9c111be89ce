/*
 * Reads back the connection sequences that the startup builders leave in the store, and predicts
 * them from a small model description. load_sequences sizes FLAGS from a ModelData, allocates the
 * store and drives the builder routines per submodel, as the list loader does, keeping the loading
 * area for last_loading_area. expected_sequences derives the wanted sections from the same
 * ModelData in unified node indices, and expect_as_described compares them with both walked
 * CSEQ/FCSEQ and the compact conductor view. The walks read whatever the last load or allocate
 * left in the store.
 */
#include "support/seq_walk.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <span>

#include "startup/loading/loading_area.hpp"
#include "startup/sequences/links.hpp"
#include "startup/sequences/merged.hpp"
#include "startup/sequences/sequences.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet::test {

namespace {

// Follows the chained layout from `start` and splits it into K sections. A positive word w begins
// an entry (w, next word), a negative word jumps to position -w, and a zero ends the current
// section. Every step, jumps included, counts toward a limit of the block size plus 10, so a cycle
// of jumps fails instead of hanging. A failure keeps the sections read so far.
template <std::size_t K>
std::array<SeqSection, K> walk(const Block<int>& seq, long long start) {
  std::array<SeqSection, K> out;
  long long p = start;
  long long words = 0;
  for (std::size_t k = 0; k < K; ++k) {
    for (;;) {
      // p is checked before it is read, so a jump outside 1..size is reported here rather than
      // read out of range.
      if (p < 1 || p > seq.size() || ++words > seq.size() + 10) {
        ADD_FAILURE() << "sequence walk leaves the block or loops at position " << p;
        return out;
      }
      const int w = seq(p);
      if (w > 0) {
        if (p + 1 > seq.size()) {
          ADD_FAILURE() << "entry cut at the end of the block";
          return out;
        }
        out[k].push_back({w, seq(p + 1)});
        p += 2;
      } else if (w < 0) {
        p = -static_cast<long long>(w);
      } else {
        // Stepping past the zero places p on the first word of the next section, which is where
        // the next pass of the outer loop starts.
        ++p;
        break;
      }
    }
  }
  return out;
}

// Filled by load_sequences and kept after it returns, so tests can look at the header words and
// regions the builders left behind.
Block<int> g_loading_area;

}  // namespace

std::array<SeqSection, 3> thermal_sections(int n) { return walk<3>(store().CSEQ, store().CSP(n)); }
std::array<SeqSection, 4> fluid_sections(int f) { return walk<4>(store().FCSEQ, store().FCSP(f)); }

// Reads the same three sections through conductors() rather than by walking CSEQ, so the two views
// can be compared. Each Section value, less one, picks its slot in the result.
std::array<SeqSection, 3> compact_sections(int n) {
  std::array<SeqSection, 3> out;
  for (const Section k : {Section::GL, Section::GR, Section::GF})
    for (const ConductorEntry e : conductors(store(), n, k))
      out[static_cast<std::size_t>(k) - 1].push_back({e.neighbour, e.word});
  return out;
}

// Both bounds are inclusive. A first greater than last gives an empty vector.
std::vector<int> cseq_words(int first, int last) {
  std::vector<int> v;
  for (int i = first; i <= last; ++i) v.push_back(store().CSEQ(i));
  return v;
}
std::vector<int> fcseq_words(int first, int last) {
  std::vector<int> v;
  for (int i = first; i <= last; ++i) v.push_back(store().FCSEQ(i));
  return v;
}

Block<int>& last_loading_area() { return g_loading_area; }

// Fluid index of user number x in submodel s: the fluid nodes of all earlier submodels come first.
// For example, with 2 fluid nodes in submodel 1 and x second in submodel 2's list, the result is 2
// + 1 + 1 = 4. An absent number gives 0.
int fluid_index_of(const ModelData& model, int s, int x) {
  int base = 0;
  for (int m = 1; m < s; ++m)
    base += static_cast<int>(model.subs[static_cast<std::size_t>(m - 1)].fluid.size());
  const auto& f = model.subs[static_cast<std::size_t>(s - 1)].fluid;
  const auto it = std::find(f.begin(), f.end(), x);
  return it == f.end() ? 0 : base + static_cast<int>(it - f.begin()) + 1;
}

// Unified index: all thermal nodes in submodel order, then the fluid nodes after them. With 5
// thermal nodes in total, fluid index 2 gives 7. A number in both lists of s counts as thermal,
// and a number in neither gives 0.
int node_index_of(const ModelData& model, int s, int x) {
  int base = 0, nnd = 0;
  for (std::size_t m = 0; m < model.subs.size(); ++m) {
    if (static_cast<int>(m) < s - 1) base += static_cast<int>(model.subs[m].nodes.size());
    nnd += static_cast<int>(model.subs[m].nodes.size());
  }
  const auto& t = model.subs[static_cast<std::size_t>(s - 1)].nodes;
  const auto it = std::find(t.begin(), t.end(), x);
  if (it != t.end()) return base + static_cast<int>(it - t.begin()) + 1;
  const int f = fluid_index_of(model, s, x);
  return f == 0 ? 0 : nnd + f;
}

// Builds the sequences of `model` as the loader would and reports the first refusal in `out`
// (ierr, stage, submodel). When a ModelData field is negative, its FLAGS length comes from the
// counts.
LoadOutcome load_sequences(const ModelData& model) {
  ModelStore& s = store();
  LoadOutcome out;
  const int nsub = static_cast<int>(model.subs.size());
  long long nnd = 0, nfn = 0, ngl = 0, ngr = 0, ngf = 0, nlinks = 0, inter = 0;
  for (const SubmodelData& m : model.subs) {
    nnd += static_cast<long long>(m.nodes.size());
    nfn += static_cast<long long>(m.fluid.size());
    ngl += static_cast<long long>(m.gl.size() + m.igl.size());
    ngr += static_cast<long long>(m.gr.size() + m.igr.size());
    ngf += static_cast<long long>(m.gf.size() + m.igf.size());
    nlinks += static_cast<long long>(m.links.size() + m.ilinks.size());
    inter += static_cast<long long>(m.igl.size() + m.igr.size() + m.igf.size());
  }
  // An empty list 35 is replaced by {4, 0, 0, 0}. w25 is the length in words of its pairs, at
  // least 2: six words give 3.
  std::vector<int> list35 = model.list35.empty() ? std::vector<int>{4, 0, 0, 0} : model.list35;
  const long long w25 = std::max<long long>(2, static_cast<long long>(list35.size() + 1) / 2);

  // All 41 words are cleared first, so no flag from an earlier load survives.
  for (int i = 1; i <= 41; ++i) s.FLAGS(i) = 0;
  s.FLAGS(flag::kThermalNodes) = static_cast<int>(nnd);
  s.FLAGS(flag::kGL) = static_cast<int>(ngl);
  s.FLAGS(flag::kGF) = static_cast<int>(ngf);
  s.FLAGS(flag::kGR) = static_cast<int>(ngr);
  s.FLAGS(flag::kControlNames) = 92;
  // Default CSEQ length: 6 words per thermal node, 4 per conductor, plus 22. For 2 nodes and 1 GL
  // that is 12 + 4 + 22 = 38.
  s.FLAGS(flag::kCseqLength) =
      static_cast<int>(model.cseq_words >= 0 ? model.cseq_words : 6 * nnd + 4 * (ngl + ngr + ngf) + 22);
  s.FLAGS(flag::kMergedTableLength) = static_cast<int>(w25);
  s.FLAGS(flag::kSubmodels) = nsub;
  s.FLAGS(flag::kFluidNodes) = static_cast<int>(nfn);
  s.FLAGS(flag::kLinks) = static_cast<int>(nlinks);
  s.FLAGS(flag::kFcseqLength) = static_cast<int>(
      model.fcseq_words >= 0 ? model.fcseq_words : 5 * nfn + 4 * nlinks + 2 * (ngl + ngr + ngf) + 10);
  s.FLAGS(flag::kDystor) =
      static_cast<int>(model.dystor >= 0 ? model.dystor
                                         : 12 + 5 * inter + 205 + 5 * nlinks + 3 * nnd + ngl + ngr + ngf + 6 +
                                               2 * w25 + 6 * (nnd + nfn) + 100);
  s.allocate();
  for (int i = 1; i <= nsub; ++i) s.NAMM(i) = model.subs[static_cast<std::size_t>(i - 1)].name;

  Block<int>& W = g_loading_area;
  if (!init_loading_area(W)) {
    ADD_FAILURE() << "loading area does not fit";
    out.ierr = -1;
    return out;
  }
  const int dystor = s.FLAGS(flag::kDystor);
  // List 35 of the main model, read into the buffer at header word 8.
  if (static_cast<long long>(list35.size()) > 2 * w25) {
    out.ierr = 2;
    out.stage = "SKIP LIST 35";
    return out;
  }
  for (std::size_t k = 0; k < list35.size(); ++k)
    W(W(loading::kMergedBuffer) + static_cast<long long>(k)) = list35[k];

  auto fail = [&](int ierr, const char* stage, int i) {
    out.ierr = ierr;
    out.stage = stage;
    out.submodel = i;
    return out;
  };

  int fill = 0, ffill = 0;
  for (int i = 1; i <= nsub; ++i) {
    const SubmodelData& m = model.subs[static_cast<std::size_t>(i - 1)];
    const int n = static_cast<int>(m.nodes.size());
    const int nf = static_cast<int>(m.fluid.size());
    // Earlier submodels have already set row i of these MDIR columns, so b, fb and lb are where
    // this submodel's nodes and links start.
    const int b = s.MDIR(mdir::kThermalNodes, i), fb = s.MDIR(mdir::kFluidNodes, i),
              lb = s.MDIR(mdir::kLinks, i);
    for (int p = 0; p < n; ++p) s.NUMBR(b + p + 1) = m.nodes[static_cast<std::size_t>(p)];
    for (int p = 0; p < nf; ++p) s.FNUMB(fb + p + 1) = m.fluid[static_cast<std::size_t>(p)];
    s.MDIR(mdir::kThermalNodes, i + 1) = b + n;
    s.MDIR(mdir::kFluidNodes, i + 1) = fb + nf;
    const int gl = static_cast<int>(m.igl.size()), gr = static_cast<int>(m.igr.size()),
              gf = static_cast<int>(m.igf.size());
    // Conductor MDIR rows run on cumulatively, with the submodel's own conductors followed by its
    // inter-model ones.
    s.MDIR(mdir::kGL, i + 1) = s.MDIR(mdir::kGL, i) + static_cast<int>(m.gl.size()) + gl;
    s.MDIR(mdir::kGR, i + 1) = s.MDIR(mdir::kGR, i) + static_cast<int>(m.gr.size()) + gr;
    s.MDIR(mdir::kGF, i + 1) = s.MDIR(mdir::kGF, i) + static_cast<int>(m.gf.size()) + gf;

    // The inter-model node pairs (the list loader's LOADI).
    {
      // The GL, GR and GF regions must all fit in W(7), with 5 words for each new record.
      // Otherwise the load fails with ierr 7.
      const int need = W(1) + W(2) + W(4) + W(6) + 5 * (gl + gr + gf);
      if (W(7) < need) return fail(7, "INTER-MODEL NODE PAIRS", i);
      // The GR region is moved only as far as it must go. It may not start before g, just past the
      // grown GL region, nor after h, the last start that leaves room for its new records below
      // the GF region once GF grows down by 5 * gf.
      const int g = W(1) + W(2) + 5 * gl, h = W(5) - W(4) - 5 * (gr + gf);
      const int to = W(3) < g ? g : (W(3) > h ? h : W(3));
      if (to != W(3)) {
        // Moving down copies in ascending order and moving up in descending order, so overlapping
        // words are read before they are overwritten. Each source word is zeroed after its copy.
        for (int k = 0; k < W(4); ++k) {  // a plain move, whichever way
          const int from = to < W(3) ? W(3) + k : W(3) + W(4) - 1 - k;
          const int dest = to < W(3) ? to + k : to + W(4) - 1 - k;
          W(dest) = W(from);
          W(from) = 0;
        }
        W(3) = to;
      }
      // Builds the callback SGTLNK reads records from. It writes the four words of each item from
      // ISTART and sets IERR 2 if they would run past NDIM. It holds `items` by reference, which
      // stays valid because the callback is used only within this iteration.
      auto reader = [](const std::vector<Quad>& items) {
        return [&items](int ISTART, int NDIM, int, int, std::span<int> IARR, int& NREAD, int& IERR) {
          NREAD = 0;
          IERR = 0;
          if (ISTART + 4 * static_cast<int>(items.size()) > NDIM) {
            IERR = 2;
            return;
          }
          for (const Quad& q : items)
            for (int v : q) IARR[static_cast<std::size_t>(ISTART + NREAD++)] = v;
        };
      };
      int ierr = 0;
      if (gl > 0) {
        SGTLNK(5 * gl + 1, gl, W, W(1) + W(2), ierr, 0, s.MDIR(mdir::kGL, i + 1) - gl + 1, i, 30, 10,
               reader(m.igl));
        if (ierr != 0) return fail(1, "INTER-MODEL NODE PAIRS", i);
        W(2) += 5 * gl;
      }
      if (gr > 0) {
        SGTLNK(5 * gr + 1, gr, W, W(3) + W(4), ierr, 0, s.MDIR(mdir::kGR, i + 1) - gr + 1, i, 31, 10,
               reader(m.igr));
        if (ierr != 0) return fail(1, "INTER-MODEL NODE PAIRS", i);
        W(4) += 5 * gr;
      }
      // The GF region grows downward. It is first moved 5 * gf words lower, and the new records go
      // at its old end, so the region still ends where it did.
      if (gf > 0) {
        const int st = W(5) - 5 * gf;
        for (int k = 0; k < W(6); ++k) {
          W(st + k) = W(W(5) + k);
          W(W(5) + k) = 0;
        }
        SGTLNK(5 * gf + 1, gf, W, st + W(6), ierr, 1, s.MDIR(mdir::kGF, i + 1) - gf + 1, i, 32, 10,
               reader(m.igf));
        if (ierr != 0) return fail(1, "INTER-MODEL NODE PAIRS", i);
        W(6) += 5 * gf;
        W(5) = st;
      }
    }

    // Lists 69-71 and the submodel's own links (lists 219-223).
    auto put_pairs = [](Block<int>& list, const std::vector<Pair>& pairs) {
      for (std::size_t k = 0; k < pairs.size(); ++k) {
        list(2 * static_cast<long long>(k) + 1) = pairs[k].first;
        list(2 * static_cast<long long>(k) + 2) = pairs[k].second;
      }
      return static_cast<int>(2 * pairs.size());
    };
    const int l69 = put_pairs(s.CLST69, m.gl), l70 = put_pairs(s.CLST70, m.gr),
              l71 = put_pairs(s.CLST71, m.gf);
    const int nl = static_cast<int>(m.links.size());
    for (int k = 0; k < nl; ++k) {
      s.FNPAIR(1, lb + k + 1) = m.links[static_cast<std::size_t>(k)].first;
      s.FNPAIR(2, lb + k + 1) = m.links[static_cast<std::size_t>(k)].second;
    }
    s.MDIR(mdir::kLinks, i + 1) = lb + nl;

    Block2<int> dir;
    dir.allocate(2, 290, 0);
    // The zeroed directory gets one word set only for a submodel with GV conductors: twice its
    // thermal node count.
    if (m.gv) dir(2, 34) = 2 * static_cast<int>(m.nodes.size());

    int built = 0, built2 = 0, used = 0, fbuilt = 0, fbuilt2 = 0, fused = 0, ierr = 0;
    SPCSA(dir, 2, 290, dystor, l69, l70, l71, 18, i, nsub, m.tfc, W, fill, built, built2, used, ierr);
    if (ierr != 0) return fail(ierr, ierr == 11 ? "PCS STORAGE ERROR" : "SPCSA", i);
    SFPCSA(dir, 2, 290, l69, l70, l71, 18, i, nsub, m.tfc, ffill, fbuilt, fbuilt2, fused, ierr);
    if (ierr != 0) return fail(ierr, ierr == 11 ? "PCS STORAGE ERROR" : "SFPCSA", i);

    // LOADUP: the submodel's link pairs, then its inter-model links.
    if (nl > 0) {
      // The spans start at this submodel's first fluid number and first link pair. With two words
      // per pair, that pair lies 2 * lb words into FNPAIR.
      SGVNOD(2 * nl, nf, std::span<const int>(s.FNUMB.data() + fb, static_cast<std::size_t>(nf)), fb,
             std::span<int>(s.FNPAIR.data() + 2 * lb, 2 * static_cast<std::size_t>(nl)), ierr);
      if (ierr != 0) return fail(1, "Failed updating F nodes", i);
    }
    const int k = static_cast<int>(m.ilinks.size());
    if (k > 0) {
      // Inter-model links are staged after the pending link records as 4 words each, but 5 words
      // each are reserved and counted in W(10), which SGTFLN's 4 * k input and 5-word limit
      // reflect.
      const int area = W(9) + W(10);
      if (area + 5 * k > W(11)) return fail(1, "FLUID INTER-MODEL LINKS", i);
      for (int q = 0; q < k; ++q)
        for (int v = 0; v < 4; ++v)
          W(area + 4 * q + v) = m.ilinks[static_cast<std::size_t>(q)][static_cast<std::size_t>(v)];
      SGTFLN(4 * k, 5 * s.FLAGS(flag::kLinks) + 1, k, W, area, ierr, s.MDIR(mdir::kLinks, i + 1) + 1, i);
      if (ierr != 0) return fail(1, "Failed updating F nodes", i);
    }
    s.MDIR(mdir::kLinks, i + 1) += k;
    W(10) += 5 * k;
    // The pending link records are resolved only when there are some. The max(1, ...) arguments
    // keep dimensions nonzero for a model without nodes.
    if (W(10) > 0) {
      SLKNOD(5, W(10) / 5, i, std::max<int>(1, static_cast<int>(nfn)), nf, 0, 0,
             std::max<int>(1, static_cast<int>(nnd)), fb, fb, W, W(9), ierr);
      if (ierr != 0) return fail(1, "Failed updating F nodes", i);
      SFCUPD(W, W(9), W(10), ierr);
      if (ierr != 0) return fail(1, "Failed updating F nodes", i);
    }
    SIMPCS(dystor, fbuilt2, built, built2, used, fused, 18, i, nsub, W, s.FLAGS(flag::kFcseqLength),
           s.FLAGS(flag::kCseqLength), ffill, fill, ierr, static_cast<int>(nnd));
    if (ierr != 0) return fail(ierr, "PCS STORAGE ERROR", i);  // SIMPCS fails only when a sequence does not fit
    // Any link record still pending after the last submodel is refused with ierr 5 and an empty
    // stage.
    if (i == nsub && W(10) != 0) return fail(5, "", i);
  }
  out.fill = fill;
  out.ffill = ffill;

  int ierr = 0;
  // The linking pass runs only if inter-model conductor records remain in any region. Each later
  // step runs only if the one before it succeeded, and SLKCTR and SFLCTR run only when thermal or
  // fluid nodes exist.
  if (W(2) != 0 || W(4) != 0 || W(6) != 0) {
    SLKALL(dystor, 18, nsub, static_cast<int>(nfn), std::max<int>(1, static_cast<int>(nfn)),
           static_cast<int>(nnd), std::max<int>(1, static_cast<int>(nnd)), W, ierr, 24);
    if (ierr == 0) SLKPTS(dystor, static_cast<int>(nfn), static_cast<int>(nnd), W, ierr);
    if (ierr == 0 && nnd > 0)
      SLKCTR(dystor, s.FLAGS(flag::kCseqLength), fill, static_cast<int>(nfn), static_cast<int>(nnd),
             std::max<int>(1, static_cast<int>(nnd)), W, ierr);
    if (ierr == 0 && nfn > 0)
      SFLCTR(dystor, s.FLAGS(flag::kFcseqLength), ffill, static_cast<int>(nfn),
             std::max<int>(1, static_cast<int>(nfn)), static_cast<int>(nnd), W, ierr);
    out.fill = fill;
    if (ierr != 0) return fail(ierr, ierr == 11 ? "PCS STORAGE ERROR" : "", nsub);
  }
  // The merged table length is reset from the count the builders left at the buffer head, halved.
  s.FLAGS(flag::kMergedTableLength) = W(W(8)) / 2;
  const int f25 = s.FLAGS(flag::kMergedTableLength), f24 = s.FLAGS(flag::kCseqLength);
  if (f24 < fill + f25) return fail(2, "", nsub);
  // The merged table occupies the end of CSEQ. With f24 = 38 and f25 = 2, it starts at 37, and
  // fill must not pass 36.
  const int t = f24 - f25 + 1;
  SREDSP(18, nsub + 1, std::max<int>(1, static_cast<int>(nnd)), f25, W, W(8), t, ierr);
  if (ierr != 0) return fail(ierr, "", nsub);
  // The merged-node fix-ups run only when the table holds more than its two-word minimum.
  if (f25 > 2) {
    LINCSP(s.FLAGS(flag::kFcseqLength), f24, std::max<int>(1, static_cast<int>(nfn)),
           std::max<int>(1, static_cast<int>(nnd)), t + 2, f25 - 2, ierr);
    SUPINV(f25, t, W, W(8));
  }
  if (nnd > 0) {
    LPCSCN(f24, static_cast<int>(std::max<long long>(1, 4 * (ngl + ngf + ngr))), static_cast<int>(nnd), ierr);
    if (ierr != 0) return fail(ierr, "PCS STORAGE ERROR", nsub);
  }
  return out;
}

}  // namespace tnet::test

namespace tnet::test {

// Predicts each node's sections from the description alone, using the same numbering the store
// uses. Thermal node i has its GL, GR and GF sections in slots 0 to 2. Fluid node f has its links
// in slot 0 and its conductors in slots 1 to 3, and own_links counts its own link entries.
ExpectedSequences expected_sequences(const ModelData& model) {
  const int nsub = static_cast<int>(model.subs.size());
  int nnd = 0, nfn = 0;
  for (const SubmodelData& m : model.subs) {
    nnd += static_cast<int>(m.nodes.size());
    nfn += static_cast<int>(m.fluid.size());
  }
  ExpectedSequences ex;
  ex.thermal.resize(static_cast<std::size_t>(nnd));
  ex.fluid.resize(static_cast<std::size_t>(nfn));
  ex.own_links.assign(static_cast<std::size_t>(nfn), 0);

  // Adds entry (neighbour, cond) to the node with unified index `at`:
  // thermal sections, or a fluid node's conductor sections (kind 1..3) or
  // link section (kind 0, neighbours as fluid indices).
  auto add = [&](int at, int kind, int neighbour, int cond) {
    // Kind 0 takes `at` as a fluid index. Other kinds take a unified index, so a fluid node's
    // conductor slot is its kind itself.
    if (kind == 0)
      ex.fluid[static_cast<std::size_t>(at - 1)][0].push_back({neighbour, cond});
    else if (at <= nnd)
      ex.thermal[static_cast<std::size_t>(at - 1)][static_cast<std::size_t>(kind - 1)].push_back(
          {neighbour, cond});
    else
      ex.fluid[static_cast<std::size_t>(at - nnd - 1)][static_cast<std::size_t>(kind)].push_back(
          {neighbour, cond});
  };

  // Inter-model conductor records in region order, ends ordered.
  struct Rec {
    // An inter-model conductor with submodels already made absolute (q[0] and q[2] are offsets
    // from the holder), and its conductor number w5 in the holder's range.
    int s1, n1, s2, n2, w5;
  };
  std::vector<Rec> recs[4];
  int base[4] = {0, 0, 0, 0};  // running MDIR rows 4, 6, 5
  for (int s = 1; s <= nsub; ++s) {
    const SubmodelData& m = model.subs[static_cast<std::size_t>(s - 1)];
    const std::vector<Pair>* own[4] = {nullptr, &m.gl, &m.gr, &m.gf};
    const std::vector<Quad>* items[4] = {nullptr, &m.igl, &m.igr, &m.igf};
    for (int kind = 1; kind <= 3; ++kind) {
      const int end = base[kind] + static_cast<int>(own[kind]->size() + items[kind]->size());
      const int n = static_cast<int>(items[kind]->size());
      for (int k = 1; k <= n; ++k) {
        const Quad& q = (*items[kind])[static_cast<std::size_t>(k - 1)];
        // Inter-model conductors are numbered after the holder's own conductors. With base 0, 2
        // own GL and 1 inter-model GL, end is 3 and the inter-model one is number 3.
        Rec r{s + q[0], q[1], s + q[2], q[3], end - n + k};
        // Ends are ordered by submodel, then user number. Swapping the ends of a GF conductor
        // reverses its direction, so its number's sign flips.
        if (r.s2 < r.s1 || (r.s2 == r.s1 && r.n2 < r.n1)) {
          std::swap(r.s1, r.s2);
          std::swap(r.n1, r.n2);
          if (kind == 3) r.w5 = -r.w5;
        }
        recs[kind].push_back(r);
      }
      base[kind] = end;
    }
  }
  // Inter-model entries first, per node: end-1 records, then end-2 records.
  for (int kind = 1; kind <= 3; ++kind)
    for (int e = 1; e <= 2; ++e)
      for (const Rec& r : recs[kind]) {
        const int i1 = node_index_of(model, r.s1, r.n1), i2 = node_index_of(model, r.s2, r.n2);
        // This first pass fills thermal nodes only, and their inter-model entries come before
        // their own. For GF, the end-1 entry carries the opposite sign of the end-2 entry.
        if (e == 1 && i1 <= nnd) add(i1, kind, i2, kind == 3 ? -r.w5 : r.w5);
        if (e == 2 && i2 <= nnd) add(i2, kind, i1, r.w5);
      }

  // Own conductors and links.
  int gbase[4] = {0, 0, 0, 0}, lbase = 0;
  for (int s = 1; s <= nsub; ++s) {
    const SubmodelData& m = model.subs[static_cast<std::size_t>(s - 1)];
    const std::vector<Pair>* own[4] = {nullptr, &m.gl, &m.gr, &m.gf};
    const std::size_t inter[4] = {0, m.igl.size(), m.igr.size(), m.igf.size()};
    for (int kind = 1; kind <= 3; ++kind) {
      const auto& pairs = *own[kind];
      for (std::size_t c = 1; c <= pairs.size(); ++c) {
        const int a = pairs[c - 1].first, b = pairs[c - 1].second;
        // For GF, the sign of b gives the direction and its magnitude the node. A positive b makes
        // the entry at a negative.
        const int ia = node_index_of(model, s, a), ib = node_index_of(model, s, kind == 3 ? std::abs(b) : b);
        const int g = gbase[kind] + static_cast<int>(c);
        const int wa = (kind == 3 && b > 0) ? -g : g;
        // A conductor between two fluid nodes appears in no thermal or fluid conductor section. A
        // conductor from a node to itself is entered once.
        if (ia <= nnd || ib <= nnd) {
          add(ia, kind, ib, wa);
          if (ib != ia) add(ib, kind, ia, g);
        }
      }
      // Numbering skips the submodel's inter-model conductors, matching the cumulative MDIR rows.
      gbase[kind] += static_cast<int>(pairs.size() + inter[kind]);
    }
    const int nl = static_cast<int>(m.links.size());
    for (int k = 1; k <= nl; ++k) {
      const int fa = fluid_index_of(model, s, m.links[static_cast<std::size_t>(k - 1)].first);
      const int fbb = fluid_index_of(model, s, m.links[static_cast<std::size_t>(k - 1)].second);
      add(fa, 0, fbb, lbase + k);
      if (fbb != fa) add(fbb, 0, fa, lbase + k);
    }
    lbase += nl;
    lbase += static_cast<int>(m.ilinks.size());
  }
  // Fluid conductor sections: the inter-model entries come after the own
  // ones; link sections: inter-model links after the own ones.
  for (int f = 1; f <= nfn; ++f)
    ex.own_links[static_cast<std::size_t>(f - 1)] = ex.fluid[static_cast<std::size_t>(f - 1)][0].size();
  // Fluid nodes get their inter-model conductor entries after their own ones, the reverse of the
  // order for thermal nodes.
  for (int kind = 1; kind <= 3; ++kind)
    for (int e = 1; e <= 2; ++e)
      for (const Rec& r : recs[kind]) {
        const int i1 = node_index_of(model, r.s1, r.n1), i2 = node_index_of(model, r.s2, r.n2);
        if (e == 1 && i1 > nnd) add(i1, kind, i2, kind == 3 ? -r.w5 : r.w5);
        if (e == 2 && i2 > nnd) add(i2, kind, i1, r.w5);
      }
  lbase = 0;
  for (int s = 1; s <= nsub; ++s) {
    const SubmodelData& m = model.subs[static_cast<std::size_t>(s - 1)];
    // Inter-model links are numbered after the submodel's own links. Both ends are added even when
    // they are the same node.
    lbase += static_cast<int>(m.links.size());
    for (std::size_t k = 1; k <= m.ilinks.size(); ++k) {
      const Quad& q = m.ilinks[k - 1];
      const int f1 = fluid_index_of(model, s + q[0], q[1]), f2 = fluid_index_of(model, s + q[2], q[3]);
      const int l = lbase + static_cast<int>(k);
      add(f1, 0, f2, l);
      add(f2, 0, f1, l);
    }
    lbase += static_cast<int>(m.ilinks.size());
  }
  return ex;
}

// Thermal sections must match exactly in both views. For fluid link sections, only the own links
// have a fixed order, so the inter-model tail is compared after sorting both sides.
void expect_as_described(const ModelData& model) {
  const ExpectedSequences ex = expected_sequences(model);
  for (std::size_t t = 1; t <= ex.thermal.size(); ++t) {
    EXPECT_EQ(thermal_sections(static_cast<int>(t)), ex.thermal[t - 1]) << "thermal node " << t;
    EXPECT_EQ(compact_sections(static_cast<int>(t)), ex.thermal[t - 1]) << "compact, node " << t;
  }
  for (std::size_t f = 1; f <= ex.fluid.size(); ++f) {
    auto got = fluid_sections(static_cast<int>(f));
    auto want = ex.fluid[f - 1];
    for (std::size_t k = 1; k <= 3; ++k) EXPECT_EQ(got[k], want[k]) << "fluid node " << f << " kind " << k;
    const auto own = static_cast<std::ptrdiff_t>(ex.own_links[f - 1]);
    // A size mismatch stops the whole check here, since the prefix and sorted comparisons below
    // would then run past the end of the shorter section.
    ASSERT_EQ(got[0].size(), want[0].size()) << "links of fluid node " << f;
    EXPECT_TRUE(std::equal(want[0].begin(), want[0].begin() + own, got[0].begin())) << "own links of " << f;
    std::sort(got[0].begin() + own, got[0].end());
    std::sort(want[0].begin() + own, want[0].end());
    EXPECT_EQ(got[0], want[0]) << "inter-model links of fluid node " << f;
  }
}

}  // namespace tnet::test
