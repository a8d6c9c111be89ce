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
#include <vector>

#include "diagnostics/search.hpp"
#include "model/submodels.hpp"
#include "model/walkers.hpp"
#include "results/tmd_layout.hpp"
#include "results/tmd_writer.hpp"
#include "results/tmd_writer_impl.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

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

bool listed(const std::vector<int>& nodes, int v) {
  int error = 0, found = 0, position = 0;
  SOFNDI(nodes, static_cast<int>(nodes.size()), v, error, found, position);
  return found != 0;
}

// Per-node counters of accepted neighbours within the sublist being
// walked; only the counters touched are cleared when a sublist ends.
class Counters {
 public:
  explicit Counters(int nodes) : count_(static_cast<std::size_t>(nodes) + 1, 0) {}
  int next(int v) {
    int& c = count_[static_cast<std::size_t>(v)];
    if (c == 0) touched_.push_back(v);
    return ++c;
  }
  void clear() {
    for (int v : touched_) count_[static_cast<std::size_t>(v)] = 0;
    touched_.clear();
  }

 private:
  std::vector<int> count_;
  std::vector<int> touched_;
};

// Walks the sequences of the current file's selected nodes and calls
// accept(kind, signed conductor word, from node, to node, sequence number,
// sublist) for every accepted pair; sublist 1-3 (GL, GR, GF) for a thermal
// node, 1-4 (links, GL, GR, GF) for a fluid node, and `fluid` says which.
template <class Accept>
void walk(Accept accept) {
  const ModelStore& s = store();
  const TmdSelection& sel = current_file().selection;
  const int nnt = sel.thermal_nodes;
  const int nnf = s.FLAGS(flag::kFluidNodes);
  auto selected = [&](int entry) { return sel.conductor_kinds[static_cast<std::size_t>(entry)] != 0; };
  const bool links = selected(L::kSelM) || selected(L::kSelGP);
  Counters counters(nnt + nnf);

  for (int n : sel.nodes) {
    int isect = 0, iptr = 0, icond = 0, v = 0;
    int current = 1;
    counters.clear();
    if (n <= nnt) {
      if (s.STATUS(n) == 'C') continue;
      for (;;) {
        STUNPK(1, 0, nnt, n, s.STATUS, s.CSEQ, s.CSP, isect, iptr, icond, v);
        if (isect != current) {
          counters.clear();
          current = isect;
        }
        if (iptr == 0) break;
        if (selected(kThermalSel[isect]) && v > n && v <= nnt && listed(sel.nodes, v))
          accept(false, isect, icond, n, v, counters.next(v));
      }
    } else {
      const int f = n - nnt;
      for (;;) {
        SFUNPK(1, 0, nnf, nnt, f, s.STATUS, s.FCSEQ, s.FCSP, isect, iptr, icond, v);
        if (isect != current) {
          counters.clear();
          current = isect;
        }
        if (iptr == 0) break;
        int to = v;
        bool ok = false;
        if (isect == 1) {
          ok = links && s.FNPAIR(2, icond) == v;
          to = v + nnt;
        } else {
          ok = selected(kFluidSel[isect]);
        }
        if (ok && listed(sel.nodes, to)) accept(true, isect, icond, n, to, counters.next(to));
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
  return n <= f.selection.thermal_nodes ? position : -(position - f.numselectedthermalnodes);
}

double statusvalue(char letter) { return letter == 'A' ? L::kStatusOn : L::kStatusOther; }

void GetConductorInfo(int& status) {
  status = 0;
  TmdRunState& st = tmd_state();
  TmdFileState& f = current_file();
  for (auto& rows : st.rows) rows.clear();
  walk([&](bool fluid, int sect, int c, int from, int to, int seq) {
    const RowKind kind = fluid ? kFluidRow[sect] : kThermalRow[sect];
    int submodel = 0;
    if (fluid && sect == 1)
      submodel = CDSSMD(c, 5);
    else
      submodel = CDSSMD(c < 0 ? -c : c, fluid ? sect - 1 : sect);
    st.rows[static_cast<std::size_t>(kind)].push_back({getnodeid(from), getnodeid(to), seq, submodel});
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
  walk([&](bool fluid, int sect, int c, int, int, int) {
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
