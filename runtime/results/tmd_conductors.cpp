// The conductor tables of a TMD file: one walk over the conductor sequences
// of the selected nodes, run once at creation for the rows and again at
// every write for the values, so that the r-th value of a kind belongs to
// its r-th row.
//
// A thermal node (not merged, status "C") lists its GL, GR and GF
// neighbours of higher internal number; a fluid node lists its mass flow
// links from their first node and every thermal conductor to a selected
// thermal node. The sequence number counts the conductors of one kind
// between the same two nodes, from the same node, within one sublist.
#include <algorithm>
#include <vector>

#include "diagnostics/search.hpp"
#include "model/submodels.hpp"
#include "model/walkers.hpp"
#include "results/tmd_layout.hpp"
#include "results/tmd_writer.hpp"
#include "results/tmd_writer_impl.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "store/work.hpp"

namespace tnet::results::TmdThermalModelDataFile {

namespace {

namespace L = layout;

// The sublist kinds of the sequences, as rows and as conductor kind
// selection entries.
constexpr RowKind kThermalRow[4] = {RowKind::GL, RowKind::GL, RowKind::GR, RowKind::GF};  // [1..3]
constexpr int kThermalSel[4] = {0, L::kSelGL, L::kSelGR, L::kSelGF};
constexpr RowKind kFluidRow[5] = {RowKind::M_GP, RowKind::M_GP, RowKind::GL, RowKind::GR,
                                  RowKind::GF};  // [1..4]
constexpr int kFluidSel[5] = {0, 0, L::kSelGL, L::kSelGR, L::kSelGF};

// The scratch of one walk, borrowed from WORKI (from the heap when WORKI
// lacks the room): for every internal node its 1-based position in the
// file's node list (0 when not listed), so that a neighbour is looked up
// without a search; and per node the count of accepted neighbours within
// the sublist being walked, with the nodes touched, so that only those are
// cleared when a sublist ends.
class WalkScratch {
 public:
  WalkScratch(const std::vector<int>& listed, int nodes) : nodes_(nodes) {
    const std::size_t n = static_cast<std::size_t>(nodes) + 1;  // index 0 unused
    const long long words = 3 * static_cast<long long>(n);
    const ModelStore& s = store();
    const long long room = std::min(WorkMark::free_int(), s.WORKI.size() - s.FLAGS(flag::kWorkiTop) + 1);
    int* base = nullptr;
    if (words <= room) {
      base = store().WORKI.data() + (mark_.take_int(static_cast<int>(words)) - 1);
    } else {
      heap_.resize(static_cast<std::size_t>(words));
      base = heap_.data();
    }
    position_ = base;
    count_ = base + n;
    touched_ = base + 2 * n;
    std::fill(base, base + 2 * n, 0);
    for (std::size_t i = 0; i < listed.size(); ++i)
      if (listed[i] >= 1 && listed[i] <= nodes) position_[listed[i]] = static_cast<int>(i) + 1;
  }
  int position(int v) const { return v >= 1 && v <= nodes_ ? position_[v] : 0; }
  int next(int v) {
    int& c = count_[v];
    if (c == 0) touched_[touched_count_++] = v;
    return ++c;
  }
  void clear() {
    for (int i = 0; i < touched_count_; ++i) count_[touched_[i]] = 0;
    touched_count_ = 0;
  }

 private:
  WorkMark mark_;
  std::vector<int> heap_;
  int nodes_;
  int* position_ = nullptr;
  int* count_ = nullptr;
  int* touched_ = nullptr;
  int touched_count_ = 0;
};

// The id of the node at 1-based position p of the node list: +p for a
// thermal node, -(p - thermal entries) for a fluid node.
int node_id(const TmdFileState& f, int n, int p) {
  return n <= f.selection.thermal_nodes ? p : -(p - f.numselectedthermalnodes);
}

// Walks the sequences of the current file's selected nodes and calls
// accept(kind, signed conductor word, from node, to node, sequence number,
// from id, to id) for every accepted pair; sublist 1-3 (GL, GR, GF) for a
// thermal node, 1-4 (links, GL, GR, GF) for a fluid node, and `fluid` says
// which.
template <class Accept>
void walk(Accept accept) {
  const ModelStore& s = store();
  const TmdFileState& file = current_file();
  const TmdSelection& sel = file.selection;
  const int nnt = sel.thermal_nodes;
  const int nnf = s.FLAGS(flag::kFluidNodes);
  auto selected = [&](int entry) { return sel.conductor_kinds[static_cast<std::size_t>(entry)] != 0; };
  const bool links = selected(L::kSelM) || selected(L::kSelGP);
  WalkScratch scratch(sel.nodes, nnt + nnf);

  for (std::size_t i = 0; i < sel.nodes.size(); ++i) {
    const int n = sel.nodes[i];
    const int from_id = node_id(file, n, static_cast<int>(i) + 1);
    auto take = [&](bool fluid, int isect, int icond, int to) {
      const int p = scratch.position(to);
      if (p != 0) accept(fluid, isect, icond, n, to, scratch.next(to), from_id, node_id(file, to, p));
    };
    int isect = 0, iptr = 0, icond = 0, v = 0;
    int current = 1;
    scratch.clear();
    if (n <= nnt) {
      if (s.STATUS(n) == 'C') continue;
      for (;;) {
        STUNPK(1, 0, nnt, n, s.STATUS, s.CSEQ, s.CSP, isect, iptr, icond, v);
        if (isect != current) {
          scratch.clear();
          current = isect;
        }
        if (iptr == 0) break;
        if (selected(kThermalSel[isect]) && v > n && v <= nnt) take(false, isect, icond, v);
      }
    } else {
      const int f = n - nnt;
      for (;;) {
        SFUNPK(1, 0, nnf, nnt, f, s.STATUS, s.FCSEQ, s.FCSP, isect, iptr, icond, v);
        if (isect != current) {
          scratch.clear();
          current = isect;
        }
        if (iptr == 0) break;
        if (isect == 1) {
          if (links && s.FNPAIR(2, icond) == v) take(true, isect, icond, v + nnt);
        } else if (selected(kFluidSel[isect])) {
          take(true, isect, icond, v);
        }
      }
    }
  }
}

}  // namespace

int getnodeid(int n) {
  const TmdFileState& f = current_file();
  const std::vector<int>& nodes = f.selection.nodes;
  int error = 0, found = 0, position = 0;
  SOFNDI(nodes, static_cast<int>(nodes.size()), n, error, found, position);
  if (found == 0) return -1;
  return node_id(f, n, position);
}

double statusvalue(char letter) { return letter == 'A' ? L::kStatusOn : L::kStatusOther; }

void GetConductorInfo(int& status) {
  status = 0;
  TmdRunState& st = tmd_state();
  TmdFileState& f = current_file();
  // Room for one row per conductor of each kind, the usual count.
  const ModelStore& s = store();
  const int most[kRowKinds] = {s.FLAGS(flag::kGL), s.FLAGS(flag::kGR), s.FLAGS(flag::kGF), 0,
                               s.FLAGS(flag::kLinks)};
  for (std::size_t k = 0; k < st.rows.size(); ++k) {
    st.rows[k].clear();
    st.rows[k].reserve(static_cast<std::size_t>(std::max(most[k], 0)));
  }
  walk([&](bool fluid, int sect, int c, int, int, int seq, int from_id, int to_id) {
    const RowKind kind = fluid ? kFluidRow[sect] : kThermalRow[sect];
    int submodel = 0;
    if (fluid && sect == 1)
      submodel = CDSSMD(c, 5);
    else
      submodel = CDSSMD(c < 0 ? -c : c, fluid ? sect - 1 : sect);
    st.rows[static_cast<std::size_t>(kind)].push_back({from_id, to_id, seq, submodel});
  });
  auto count = [&](RowKind k) { return static_cast<int>(st.rows[static_cast<std::size_t>(k)].size()); };
  f.countgl = count(RowKind::GL);
  f.countgr = count(RowKind::GR);
  f.countgf = count(RowKind::GF);
  f.countgv = count(RowKind::GV);
  f.countm_gp = count(RowKind::M_GP);
}

void GetConductorData(ConductorPairs& out, int& status) {
  status = 0;
  const ModelStore& s = store();
  const TmdFileState& f = current_file();
  const auto& kinds = f.selection.conductor_kinds;
  const int counts[6] = {f.countgl, f.countgr, f.countgf, f.countgv, f.countm_gp, f.countm_gp};
  for (std::size_t k = 0; k < 6; ++k) {
    out.pairs[k].clear();
    if (counts[k] > 0) out.pairs[k].reserve(2 * static_cast<std::size_t>(counts[k]));
  }
  auto put = [&](int entry, double value, char letter) {
    std::vector<double>& p = out.pairs[static_cast<std::size_t>(entry)];
    p.push_back(value);
    p.push_back(statusvalue(letter));
  };
  walk([&](bool fluid, int sect, int c, int, int, int, int, int) {
    const int kind = fluid ? sect - 1 : sect;  // 0 links, 1 GL, 2 GR, 3 GF
    const int a = c < 0 ? -c : c;
    switch (kind) {
      case 0:
        if (kinds[L::kSelM] != 0) put(L::kSelM, s.FMFLO(c), s.FLST(c));
        if (kinds[L::kSelGP] != 0) put(L::kSelGP, s.FGP(c), s.FLST(c));
        break;
      case 1:
        put(L::kSelGL, s.GLIN(a), s.GLST(a));
        break;
      case 2:
        put(L::kSelGR, s.GRAD(a), s.GRST(a));
        break;
      default:
        put(L::kSelGF, c < 0 ? -s.GFLO(a) : s.GFLO(a), s.GFST(a));
        break;
    }
  });
}

}  // namespace tnet::results::TmdThermalModelDataFile
