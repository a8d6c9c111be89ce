// S3COND: the steady-state network linearised about the current
// temperatures, assembled in the skyline store.
//
// A diffusion node's row gets its loads, the Newton linearisation of its
// radiative conductors on its own temperature (the neighbour's fourth power
// on the right-hand side), its linear conductors (a coupling to an earlier
// diffusion row, the neighbour's temperature on the right-hand side for a
// boundary node) and the one-way conductors that act on it. Every other row
// is an identity row that keeps the node's temperature.
#include <algorithm>
#include <string>

#include "diagnostics/edit.hpp"
#include "diagnostics/messages.hpp"
#include "diagnostics/undefined.hpp"
#include "model/submodels.hpp"
#include "solvers/arith.hpp"
#include "solvers/node_arith.hpp"
#include "solvers/steady_impl.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

// "Node=" and the user number in 9 columns, " Model=" and the path; the
// message is cut to 255 characters.
void report_zero_diagonal(int n) {
  std::string text = "SOLVFM: Zero diagonal element in temperature matrix@Check for unconnected node, Node=" +
                     edit::I(9, store().NUMBR(n)) + " Model=" + std::string(SUBMDN(n, "ALL").trim());
  if (text.size() > 255) text.resize(255);
  SETERX(text, 2, 1, "S3COND");
}

}  // namespace

void S3COND(int N, std::int64_t P, const SteadyIntArrays& W, Span1<double> A, Span1<double> B) {
  const ModelStore& s = store();
  const double g = cc::STEFAN();
  const double tabs = cc::TABS();
  const double* temp = s.TEMP.data();
  const int* lnode = W.LNODE.data();

  std::fill_n(B.data(), N, 0.0);
  std::fill_n(A.data(), P, 0.0);
  for (int p = 1; p <= N; ++p) W.ICOL(p) = p;

  for (int i = 1; i <= N; ++i) {
    const int n = W.INODE(i);
    const double ti = s.TEMP(n) + tabs;
    const std::int64_t diag = W.IDIAG(i);
    if (s.STATUS(n) != 'D') {
      A(diag) = 1.0;
      B(i) = ti;
      continue;
    }
    double b = solver::node_load(s, n);
    double d = 0.0;

    const double ti3 = solver::pow3(ti);
    const double ti4 = solver::pow4(ti);
    const double* grad = s.GRAD.data();
    const int* lgr = W.LGR.data();
    for (const ConductorEntry e : conductors(s, n, Section::GR)) {
      const int w = e.neighbour;
      const int k = e.word;
      if (w < 1 || w > N || lgr[k - 1] != 1 || lnode[w - 1] != 1) continue;
      const double G = grad[k - 1] * g;
      const double tw = temp[w - 1] + tabs;
      const double tw3 = solver::pow3(tw);
      const double tw4 = solver::pow4(tw);
      d = d + 4.0 * G * ti3;
      b = b - 3.0 * G * (tw4 - ti4);
      b = b + (4.0 * G * tw3) * tw;
    }

    for (const ConductorEntry e : conductors(s, n, Section::GL)) {
      const int w = e.neighbour;
      const int k = e.word;
      if (w < 1 || w > N || W.LGL(k) != 1 || lnode[w - 1] != 1) continue;
      const double G = s.GLIN(k);
      d = d + G;
      if (s.STATUS(w) == 'D') {
        // The coupling enters once, in the row of the later position.
        const int j = W.IPOS(w);
        if (j <= i) {
          A(diag - i + j) -= G;
          W.ICOL(i) = std::min(W.ICOL(i), j);
        }
      } else {
        b = b + G * (temp[w - 1] + tabs);
      }
    }

    for (const ConductorEntry e : conductors(s, n, Section::GF)) {
      const int w = e.neighbour;
      const int k = e.word;
      // A word of 0 or less marks the conductor's upstream end: it does not
      // act on this node.
      if (k <= 0 || w < 1 || w > N || W.LGF(k) != 1 || lnode[w - 1] != 1) continue;
      const double G = s.GFLO(k);
      d = d + G;
      b = b + G * (temp[w - 1] + tabs);
    }

    if (SMINRL(d)) {
      d = 1.0;
      b = ti;
      report_zero_diagonal(n);
    }
    B(i) = b;
    A(diag) = d;
  }
}

}  // namespace tnet
