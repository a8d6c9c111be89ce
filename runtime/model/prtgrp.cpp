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

bool in_group(std::span<const int> group, int n, int node) {
  int error = 0, found = 0, position = 0;
  SOFNDI(group, n, node, error, found, position);
  return found != 0;
}

bool walked(char status) { return status != 'X' && status != 'C'; }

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
  if (ITYPE == 1 || ITYPE == 3) {
    FLUX = G * (temperature(N2) - temperature(N1));
  } else if (ITYPE == 2) {
    const double tabs = cc::TABS();
    const double a = temperature(N2) + tabs, b = temperature(N1) + tabs;
    FLUX = G * cc::STEFAN() * (a * a * a * a - b * b * b * b);
  }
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
  IERR = 0;
  double sum = 0.0;
  if (NC == 0) return sum;
  const ModelStore& s = store();
  const int nnd = s.FLAGS(flag::kThermalNodes);
  PassGuard guard("LSBNDF", kLongLoop);
  for (int k = 0; k < NC; ++k) {
    guard.pass();
    const int o = OUTS[static_cast<std::size_t>(k)];
    if (o <= nnd && !walked(s.STATUS(o))) continue;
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
      const int c = icond < 0 ? -icond : icond;
      if (!in_group(GROUP, N, g) || CNSTAT(ITYPE, c) == 'I') continue;
      double value = 0.0, flux = 0.0;
      int ierr = 0;
      LSNTVL(ITYPE == 1 ? 42 : 43, c, nnd, ROUTIN, value, ierr);
      LSHTFX(value, ITYPE, o, g, flux);
      sum -= flux;
    }
  }
  return sum;
}

double LNDFFX(std::span<const int> GROUP, std::span<const int> OUTS, int N, int NC, int& IERR,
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
  for (int k = 0; k < NC; ++k) {
    guard.pass();
    const int o = OUTS[static_cast<std::size_t>(k)];
    const bool fluid = o > nnd;
    if (!fluid && !walked(s.STATUS(o))) continue;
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
      const int c = icond < 0 ? -icond : icond;
      if (!in_group(GROUP, N, g) || s.GFST(c) == 'I') continue;
      if (g <= nnd && !walked(s.STATUS(g))) continue;
      if (icond < 0) {
        sum += s.GFLO(c) * (temperature(o) + tabs);
      } else {
        sum -= s.GFLO(c) * (temperature(g) + tabs);
      }
    }
  }
  return sum;
}

double LNDMFX(std::span<const int> GROUP, std::span<const int> OUTS, int N, int NC, int& IERR,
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
      if (!in_group(GROUP, N, nnd + h) || s.FLST(link) == 'I') continue;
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

  const double tmin = GRPMIN(ZLABEL, "T", MODEL);
  const double tmax = GRPMAX(ZLABEL, "T", MODEL);
  double pmin = 0, pmax = 0;
  if (nfn > 0) {
    pmin = GRPMIN(ZLABEL, "P", MODEL);
    pmax = GRPMAX(ZLABEL, "P", MODEL);
  }
  const double cap = GRPSUM(ZLABEL, "C", MODEL);
  const double qa = GRPSUM(ZLABEL, "QA", MODEL), qe = GRPSUM(ZLABEL, "QE", MODEL),
               qi = GRPSUM(ZLABEL, "QI", MODEL), qr = GRPSUM(ZLABEL, "QR", MODEL),
               qs = GRPSUM(ZLABEL, "QS", MODEL);
  const double fq = nfn > 0 ? GRPSUM(ZLABEL, "FQ", MODEL) : 0.0;
  const std::span<const int> outside(outs.data(), static_cast<std::size_t>(nc));
  const double qgl = LSBNDF(1, group, outside, n, nc, ierr, "PRTGRP");
  const double qgr = LSBNDF(2, group, outside, n, nc, ierr, "PRTGRP");
  const double qgf = LNDFFX(group, outside, n, nc, ierr, "PRTGRP");
  const double qm = nfn > 0 ? LNDMFX(group, outside, n, nc, ierr, "PRTGRP") : 0.0;
  if (ierr != 0) return;

  FStr<8> edit;
  LSBLFM(cc::FORMAT().view(), edit);
  auto values = edit::FormatList::parse("(A, T40, " + edit.str() + ")");
  if (!values) {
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
