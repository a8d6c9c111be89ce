// PRTGRP: the node-group summary, with the flows across the group's
// boundary (LSBNDF, LNDFFX, LNDMFX, LSHTFX), the list difference LGPCMP, the
// conductor status CNSTAT and the value descriptor LSBLFM.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "diagnostics/edit.hpp"
#include "diagnostics/format_list.hpp"
#include "diagnostics/guard.hpp"
#include "diagnostics/listing.hpp"
#include "diagnostics/messages.hpp"
#include "diagnostics/search.hpp"
#include "diagnostics/undefined.hpp"
#include "model/groups.hpp"
#include "model/groups_impl.hpp"
#include "model/node_tables.hpp"
#include "model/selection.hpp"
#include "model/status.hpp"
#include "model/submodels.hpp"
#include "model/walkers.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "store/work.hpp"

namespace tnet {

namespace {

constexpr long long kLongLoop = 2'000'000'000;

// T(k): TEMP of a thermal node, FTEMP of a fluid node.
double temperature(int k) {
  const ModelStore& s = store();
  const int nnd = s.FLAGS(flag::kThermalNodes);
  return k <= nnd ? s.TEMP(k) : s.FTEMP(k - nnd);
}

bool walked(char status) { return status != 'X' && status != 'C'; }

// LSHTFX's arithmetic: the heat that conductor value G of type ITYPE (1 to
// 3) carries from a node at temperature t2 to one at t1.
double heat_flux(double G, int ITYPE, double t1, double t2, double tabs, double stefan) {
  if (ITYPE != 2) return G * (t2 - t1);
  const double a = t2 + tabs, b = t1 + tabs;
  return G * stefan * (a * a * a * a - b * b * b * b);
}

// Membership of the group: a binary search of its ascending list, or its
// marks (group_mark::kMember) when PRTGRP has made them.
struct ListedGroup {
  std::span<const int> group;
  int n;
  bool operator()(int node) const {
    int error = 0, found = 0, position = 0;
    SOFNDI(group, n, node, error, found, position);
    return found != 0;
  }
};

struct MarkedGroup {
  const unsigned char* marks;
  bool operator()(int node) const { return (marks[node] & group_mark::kMember) != 0; }
};

// True when thermal node o has its sections in the compact copy (every
// node but those merged at load time): there they hold the pairs of the
// full sequence, in its order, without the walk through the chained words
// and the sections before.
bool compact_copy_of(const ModelStore& s, int o) {
  return ncsp::count_word(o, Section::GF) <= s.NCSP.size() && s.NCSP(ncsp::start_word(o, Section::GL)) != 0;
}

// The pairs (neighbour, conductor word) of section k of a walked thermal
// node o from the compact copy, in the order STUNPK hands them out with
// ALLX = 0: neighbours of status "X" or "C" passed over.
template <class Use>
void compact_pairs(const ModelStore& s, int nnd, int o, Section k, PassGuard& guard, Use use) {
  for (const ConductorEntry e : conductors(s, o, k)) {
    guard.pass();
    if (e.neighbour <= nnd && !walked(s.STATUS(e.neighbour))) continue;
    use(e.neighbour, e.word);
  }
}

template <class InGroup>
double boundary_flow(int ITYPE, InGroup in_group, std::span<const int> OUTS, int NC, int& IERR,
                     std::string_view ROUTIN) {
  IERR = 0;
  double sum = 0.0;
  if (NC == 0) return sum;
  const ModelStore& s = store();
  const int nnd = s.FLAGS(flag::kThermalNodes);
  const double tabs = cc::TABS(), stefan = cc::STEFAN();
  PassGuard guard("LSBNDF", kLongLoop);
  // The value read as LSNTVL reads it (which reports an index beyond the
  // block), and the flux as LSHTFX computes it.
  auto add = [&](int o, int g, int icond) {
    const int c = icond < 0 ? -icond : icond;
    if (!in_group(g) || CNSTAT(ITYPE, c) == 'I') return;
    double value = 0.0, flux = 0.0;
    if (ITYPE == 1 && c >= 1 && c <= s.GLIN.size()) {
      value = s.GLIN(c);
    } else if (ITYPE != 1 && c >= 1 && c <= s.GRAD.size()) {
      value = s.GRAD(c);
    } else {
      int ierr = 0;
      LSNTVL(ITYPE == 1 ? 42 : 43, c, nnd, ROUTIN, value, ierr);
    }
    if (ITYPE >= 1 && ITYPE <= 3)
      flux = heat_flux(value, ITYPE, temperature(o), temperature(g), tabs, stefan);
    sum -= flux;
  };
  for (int k = 0; k < NC; ++k) {
    guard.pass();
    const int o = OUTS[static_cast<std::size_t>(k)];
    if (o <= nnd && !walked(s.STATUS(o))) continue;
    if (o <= nnd && (ITYPE == 1 || ITYPE == 2) && compact_copy_of(s, o)) {
      compact_pairs(s, nnd, o, static_cast<Section>(ITYPE), guard,
                    [&](int g, int icond) { add(o, g, icond); });
      continue;
    }
    int iptr = 0, fptr = 0;
    for (;;) {
      guard.pass();
      int newsec = 0, icond = 0, g = 0;
      LSGCNM(ITYPE, iptr, newsec, icond, g, 0, fptr, o);
      if (newsec != 0) break;
      if (o > nnd && g > nnd) {
        SETERX(
            text::padded(std::string(text::rtrim(ROUTIN)) + ": Fluid to fluid node conductor, invalid", 60),
            3, 1, "LSBNDF");
        IERR = 1;
        continue;
      }
      add(o, g, icond);
    }
  }
  return sum;
}

template <class InGroup>
double one_way_flow(InGroup in_group, int N, std::span<const int> OUTS, int NC, int& IERR,
                    std::string_view ROUTIN) {
  IERR = 0;
  double sum = 0.0;
  if (N == 0 || NC == 0) {
    SETERX(text::padded(std::string(text::rtrim(ROUTIN)) + ": One of the node groups is empty", 60), 3, 1,
           "LNDFFX");
    IERR = 1;
    return 0.0;
  }
  const ModelStore& s = store();
  const int nnd = s.FLAGS(flag::kThermalNodes);
  const double tabs = cc::TABS();
  PassGuard guard("LNDFFX", kLongLoop);
  auto add = [&](int o, int g, int icond) {
    const int c = icond < 0 ? -icond : icond;
    if (!in_group(g) || s.GFST(c) == 'I') return;
    if (g <= nnd && !walked(s.STATUS(g))) return;
    if (icond < 0) {
      sum += s.GFLO(c) * (temperature(o) + tabs);
    } else {
      sum -= s.GFLO(c) * (temperature(g) + tabs);
    }
  };
  for (int k = 0; k < NC; ++k) {
    guard.pass();
    const int o = OUTS[static_cast<std::size_t>(k)];
    const bool fluid = o > nnd;
    if (!fluid && !walked(s.STATUS(o))) continue;
    if (!fluid && compact_copy_of(s, o)) {
      compact_pairs(s, nnd, o, Section::GF, guard, [&](int g, int icond) { add(o, g, icond); });
      continue;
    }
    const int gf = fluid ? 4 : 3;  // the GF section
    int isect = 1, iptr = 0, icond = 0, g = 0;
    for (;;) {
      guard.pass();
      if (fluid)
        SFUNPK(0, 0, 0, nnd, o - nnd, s.STATUS, s.FCSEQ, s.FCSP, isect, iptr, icond, g);
      else
        STUNPK(0, 0, nnd, o, s.STATUS, s.CSEQ, s.CSP, isect, iptr, icond, g);
      if (isect > gf || iptr == 0) break;
      if (isect < gf || g == 0) continue;
      add(o, g, icond);
    }
  }
  return sum;
}

template <class InGroup>
double mass_flow(InGroup in_group, int N, std::span<const int> OUTS, int NC, int& IERR,
                 std::string_view ROUTIN) {
  IERR = 0;
  double sum = 0.0;
  if (N == 0 || NC == 0) {
    SETERX(text::padded(std::string(text::rtrim(ROUTIN)) + ": One of the node groups is empty", 100), 3, 1,
           "LNDMFX");
    IERR = 1;
    return 0.0;
  }
  const ModelStore& s = store();
  const int nnd = s.FLAGS(flag::kThermalNodes);
  PassGuard guard("LNDMFX", kLongLoop);
  for (int k = 0; k < NC; ++k) {
    guard.pass();
    const int o = OUTS[static_cast<std::size_t>(k)];
    if (o <= nnd) continue;
    const int f = o - nnd;
    int fptr = 0;
    for (;;) {
      guard.pass();
      int newsec = 0, link = 0, h = 0;
      LSGFCN(fptr, newsec, link, h, f);
      if (newsec != 0) break;
      if (!in_group(nnd + h) || s.FLST(link) == 'I') continue;
      const double flow = s.FMFLO(link);
      const bool outward = (flow > 0 && f == s.FNPAIR(1, link)) || (flow < 0 && f == s.FNPAIR(2, link));
      if (outward) {
        sum += s.FENTH(f) * std::fabs(flow);
      } else {
        sum -= s.FENTH(h) * std::fabs(flow);
      }
    }
  }
  return sum;
}

// marks[0]: set when the kSelected marks hold NDOFZL's answer for every
// node of the scope (no test of a node of status "X" failed).
constexpr unsigned char kSelectionClean = 1;

// The marks of the group list (kMember, and kSelected: LSCHND has tested
// those nodes without error) and of the scope's thermal nodes of status "X"
// that ZLABEL selects (kSelected), one byte per internal node on WORKI
// above the lists; nullptr when WORKI has no room for them.
const unsigned char* mark_group(WorkMark& mark, int MODEL, std::string_view ZLABEL,
                                std::span<const int> group) {
  ModelStore& s = store();
  const int nnd = s.FLAGS(flag::kThermalNodes), nt = nnd + s.FLAGS(flag::kFluidNodes);
  const long long bytes = static_cast<long long>(nt) + 1;
  const long long words =
      (bytes + static_cast<long long>(sizeof(int)) - 1) / static_cast<long long>(sizeof(int));
  if (words > WorkMark::room_int()) return nullptr;
  const int at = mark.take_int(static_cast<int>(words));
  // Bytes of WORKI's integers: unsigned char may view any object.
  auto* marks = reinterpret_cast<unsigned char*>(s.WORKI.data() + (at - 1));
  std::fill(marks, marks + bytes, static_cast<unsigned char>(0));
  for (const int node : group) marks[node] = group_mark::kMember | group_mark::kSelected;
  marks[0] = kSelectionClean;
  int m = 0, e = 0;
  model_scope(MODEL, m, e);
  const int nsub = s.FLAGS(flag::kSubmodels);
  for (int node = s.MDIR(mdir::kThermalNodes, m) + 1; node <= s.MDIR(mdir::kThermalNodes, e); ++node) {
    if (s.STATUS(node) != 'X') continue;
    int ierr = 0;
    if (NDOFZL(MODEL, nsub, nnd, node, 0, "PRTGRP", ZLABEL, ierr)) marks[node] |= group_mark::kSelected;
    if (ierr != 0) marks[0] = 0;
  }
  return marks;
}

}  // namespace

void LGPCMP(std::span<const int> A, int NA, std::string_view /*ROUTIN*/, int IREMOVE, std::span<int> B,
            int& NB, int& IFOUND) {
  IFOUND = 0;
  constexpr int kRemoved = -1;  // the lists hold node numbers, all above 0
  int i = 0, j = 0;
  PassGuard guard("LGPCMP", kLongLoop);
  while (i < NA && j < NB) {
    guard.pass();
    const int a = A[static_cast<std::size_t>(i)], b = B[static_cast<std::size_t>(j)];
    if (a < b) {
      ++i;
    } else if (a == b) {
      IFOUND = 1;
      if (IREMOVE != 0) B[static_cast<std::size_t>(j)] = kRemoved;
      ++i;
      ++j;
    } else {
      ++j;
    }
  }
  if (IREMOVE == 0) return;
  int kept = 0;
  for (int k = 0; k < NB; ++k) {
    guard.pass();
    if (B[static_cast<std::size_t>(k)] != kRemoved)
      B[static_cast<std::size_t>(kept++)] = B[static_cast<std::size_t>(k)];
  }
  NB = kept;
}

void LSHTFX(double G, int ITYPE, int N1, int N2, double& FLUX) {
  FLUX = 0.0;
  if (ITYPE >= 1 && ITYPE <= 3)
    FLUX = heat_flux(G, ITYPE, temperature(N1), temperature(N2), cc::TABS(), cc::STEFAN());
}

char CNSTAT(int ITYPE, int ICOND) {
  const ModelStore& s = store();
  switch (ITYPE) {
    case 1:
      return s.GLST(ICOND);
    case 2:
      return s.GRST(ICOND);
    case 3:
      return s.GFST(ICOND);
    case 4:
      return s.GVST(ICOND);
    case 5:
    case 6:
      return s.FLST(ICOND);
    default:
      return ' ';
  }
}

double LSBNDF(int ITYPE, std::span<const int> GROUP, std::span<const int> OUTS, int N, int NC, int& IERR,
              std::string_view ROUTIN) {
  return boundary_flow(ITYPE, ListedGroup{GROUP, N}, OUTS, NC, IERR, ROUTIN);
}

double LNDFFX(std::span<const int> GROUP, std::span<const int> OUTS, int N, int NC, int& IERR,
              std::string_view ROUTIN) {
  return one_way_flow(ListedGroup{GROUP, N}, N, OUTS, NC, IERR, ROUTIN);
}

double LNDMFX(std::span<const int> GROUP, std::span<const int> OUTS, int N, int NC, int& IERR,
              std::string_view ROUTIN) {
  return mass_flow(ListedGroup{GROUP, N}, N, OUTS, NC, IERR, ROUTIN);
}

void LSBLFM(std::string_view FORMAT, FStr<8>& EDIT) {
  auto first = [&](char c) {
    const std::size_t p = FORMAT.find(c);
    return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
  };
  const int p = std::max({first('E'), first('F'), first('G'), first('D')});
  const int d = first('.');
  if (d - p == 2 || d - p == 3) {
    EDIT = FORMAT.substr(0, std::min<std::size_t>(8, FORMAT.size()));
  } else {
    EDIT = "F10.2";
  }
}

void PRTGRP(std::string_view ZLABEL, int MODEL) {
  ModelStore& s = store();
  const int nnd = s.FLAGS(flag::kThermalNodes), nfn = s.FLAGS(flag::kFluidNodes);
  const int nt = nnd + nfn;
  const int dystor = s.FLAGS(flag::kDystor);
  WorkMark mark;  // the WORKI top comes back on every return
  const int top = mark.saved_int_top();
  if (static_cast<long long>(top) + nt > dystor) {
    SETERX("PRTGRP: Insufficient dynamic core@Increase DYSTOR setting on $EXECUTION line", 3, 1, "PRTGRP");
    return;
  }
  int n = 0, ierr = 0;
  LSCHND(MODEL, nt, "BOTH", 0, "PRTGRP", MODEL, ZLABEL, ierr, s.WORKI.window(top, nt), n);
  if (ierr != 0) return;
  if (n == 0) {
    SETERX(
        text::padded("PRTGRP: Node group is empty@" + std::string(ZLABEL) + " does not match any nodes", 100),
        3, 2, "PRTGRP");
    return;
  }
  mark.take_int(n);
  const int outs_at = top + n;
  if (static_cast<long long>(outs_at) + nt > dystor) {
    SETERX("PRTGRP: Insufficient dynamic core@Increase DYSTOR setting on $EXECUTION line", 3, 3, "PRTGRP");
    return;
  }
  const std::span<const int> group = s.WORKI.window(top, n);
  const std::span<int> outs = s.WORKI.window(outs_at, nt);
  for (int k = 0; k < nt; ++k) outs[static_cast<std::size_t>(k)] = k + 1;
  int nc = nt, common = 0;
  LGPCMP(group, n, "PRTGRP", 1, outs, nc, common);
  mark.take_int(nc);

  // The values and flows, in their order. With room for the marks the
  // selection is made once for them all; without it each routine makes it
  // itself.
  const std::span<const int> outside(outs.data(), static_cast<std::size_t>(nc));
  const unsigned char* marks = mark_group(mark, MODEL, ZLABEL, group);
  const unsigned char* selected = marks != nullptr && (marks[0] & kSelectionClean) != 0 ? marks : nullptr;
  auto reduce = [&](GroupReduce how, std::string_view zent) {
    return group_reduce(how, ZLABEL, zent, MODEL, selected);
  };
  const double tmin = reduce(GroupReduce::Min, "T");
  const double tmax = reduce(GroupReduce::Max, "T");
  double pmin = 0, pmax = 0;
  if (nfn > 0) {
    pmin = reduce(GroupReduce::Min, "P");
    pmax = reduce(GroupReduce::Max, "P");
  }
  const double cap = reduce(GroupReduce::Sum, "C");
  const double qa = reduce(GroupReduce::Sum, "QA"), qe = reduce(GroupReduce::Sum, "QE"),
               qi = reduce(GroupReduce::Sum, "QI"), qr = reduce(GroupReduce::Sum, "QR"),
               qs = reduce(GroupReduce::Sum, "QS");
  const double fq = nfn > 0 ? reduce(GroupReduce::Sum, "FQ") : 0.0;
  double qgl = 0, qgr = 0, qgf = 0, qm = 0;
  if (marks != nullptr) {
    const MarkedGroup in_group{marks};
    qgl = boundary_flow(1, in_group, outside, nc, ierr, "PRTGRP");
    qgr = boundary_flow(2, in_group, outside, nc, ierr, "PRTGRP");
    qgf = one_way_flow(in_group, n, outside, nc, ierr, "PRTGRP");
    if (nfn > 0) qm = mass_flow(in_group, n, outside, nc, ierr, "PRTGRP");
  } else {
    qgl = LSBNDF(1, group, outside, n, nc, ierr, "PRTGRP");
    qgr = LSBNDF(2, group, outside, n, nc, ierr, "PRTGRP");
    qgf = LNDFFX(group, outside, n, nc, ierr, "PRTGRP");
    if (nfn > 0) qm = LNDMFX(group, outside, n, nc, ierr, "PRTGRP");
  }
  if (ierr != 0) return;

  FStr<8> edit;
  LSBLFM(cc::FORMAT().view(), edit);
  auto values = edit::FormatList::parse("(A, T40, " + edit.str() + ")");
  if (!values || !edit::FormatWriter::fits(*values, 2)) {  // the label and the value
    SETERX("PRTGRP: Mistake in FORMAT, edit descriptor cannot be read@FORMAT=" +
               std::string(cc::FORMAT().trim()),
           3, 4, "PRTGRP");
    values = edit::FormatList::parse("(A, T40, F10.2)");
  }

  PRPAGE();
  FStr<256> path;
  int len = 0;
  LSUBMD("ALL", MODEL < 0 ? -MODEL : MODEL, len, path.span(), ierr);
  listing_write(" Characteristic data for node group defined by");
  listing_write("   ZLABEL   = '" + std::string(ZLABEL) + "'");
  listing_write("   Submodel = " +
                std::string(path.view().substr(0, static_cast<std::size_t>(std::clamp(len, 0, 256)))));
  listing_write("");
  // The value lines are not counted on the page.
  auto line = [&](std::string_view label, double v) {
    if (SLUNDF(v)) {
      listing_write(edit::Record().A(label).T(40).A("undefined").str());
      return;
    }
    for (const std::string& r : edit::FormatWriter(*values).put(label).put(v).finish()) listing_write(r);
  };
  line(" Minimum Temperature :", tmin);
  line(" Maximum Temperature :", tmax);
  if (nfn > 0) {
    line(" Minimum Pressure :", pmin);
    line(" Maximum Pressure :", pmax);
  }
  line(" Total Capacitance :", cap);
  listing_write("");
  line(" Total Albedo Heat Flux (QA) :", qa);
  line(" Total Earth Heat Flux (QE) :", qe);
  line(" Total Internal Heat Flux (QI) :", qi);
  line(" Total Remainder Heat Flux (QR) :", qr);
  line(" Total Solar Heat Flux (QS) :", qs);
  if (nfn > 0) line(" Total Fluid Heat Flux (FQ) :", fq);
  line(" Total Linear Heat Flux (GL) :", qgl);
  line(" Total Radiative Heat Flux (GR) :", qgr);
  line(" Total One-Way Heat Flux (GF) :", qgf);
  if (nfn > 0) line(" Total Mass Flow Heat Flux (M) :", qm);
}

}  // namespace tnet
