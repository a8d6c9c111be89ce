// S1GSUM, S4GSUM and SCNDHF: per-node conductance sums over the compacted
// sequences (forms 1 and 4) and the heat flows into one node.
#include "solvers/arith.hpp"
#include "solvers/solvers.hpp"
#include "store/layout.hpp"

namespace tnet {

namespace {

// One kind's pairs of node n in the compact sequences given: calls
// f(neighbour, conductor word).
template <class F>
void for_pairs(std::span<const int> NCSEQ, std::span<const int> NCSP, Section k, int n, F f) {
  const int start = NCSP[static_cast<std::size_t>(ncsp::start_word(n, k) - 1)];
  const int count = NCSP[static_cast<std::size_t>(ncsp::count_word(n, k) - 1)];
  if (count <= 0) return;
  for (const ConductorEntry e : ConductorSpan(NCSEQ.data() + (start - 1), count)) f(e.neighbour, e.word);
}

constexpr Section kGL = Section::GL, kGR = Section::GR, kGF = Section::GF;

template <class T>
const T& at(std::span<const T> a, long long i) {
  return a[static_cast<std::size_t>(i - 1)];
}

}  // namespace

// A neighbour above N is a fluid node, which has no node flag and no
// temperature in T: it does not count in either form.
void S1GSUM(std::span<const double> GFLO, std::span<const double> GLIN, std::span<const double> GRAD,
            int /*LNCSEQ*/, std::span<const int> LGF, std::span<const int> LGL, std::span<const int> LGR,
            std::span<const int> LNODE, std::span<const int> NCSEQ, std::span<const int> NCSP, int /*NDGF*/,
            int /*NDGL*/, int /*NDGR*/, int N, int NODE, double STEFAN, std::span<const double> T,
            double TABS, double& G, double& H, double& R, double& S) {
  G = H = R = S = 0.0;
  auto counts = [&](int j) { return j <= N && at(LNODE, j) == 1; };
  for_pairs(NCSEQ, NCSP, kGR, NODE, [&](int j, int c) {
    if (at(LGR, c) != 1 || !counts(j)) return;
    R += at(GRAD, c);
    S += at(GRAD, c) * solver::pow4(at(T, j) + TABS);
  });
  for_pairs(NCSEQ, NCSP, kGL, NODE, [&](int j, int c) {
    if (at(LGL, c) != 1 || !counts(j)) return;
    G += at(GLIN, c);
    H += at(GLIN, c) * (at(T, j) + TABS);
  });
  for_pairs(NCSEQ, NCSP, kGF, NODE, [&](int j, int c) {
    if (c <= 0 || at(LGF, c) != 1 || !counts(j)) return;
    G += at(GFLO, c);
    H += at(GFLO, c) * (at(T, j) + TABS);
  });
  R = STEFAN * R;
  S = STEFAN * S;
}

void S4GSUM(std::span<const double> GFLO, std::span<const double> GLIN, std::span<const double> GRAD,
            int /*LNCSEQ*/, std::span<const int> LGF, std::span<const int> LGL, std::span<const int> LGR,
            std::span<const int> LNODE, std::span<const int> NCSEQ, std::span<const int> NCSP, int /*NDGF*/,
            int /*NDGL*/, int /*NDGR*/, int N, int NODE, double STEFAN, std::span<const double> T,
            double TABS, double& G, double& H) {
  G = H = 0.0;
  const double tai = at(T, NODE) + TABS;
  auto counts = [&](int j) { return j <= N && at(LNODE, j) == 1; };
  for_pairs(NCSEQ, NCSP, kGR, NODE, [&](int j, int c) {
    if (at(LGR, c) != 1 || !counts(j)) return;
    const double g = solver::radiative_linear(STEFAN, at(GRAD, c), tai, at(T, j) + TABS);
    G += g;
    H += g * at(T, j);
  });
  for_pairs(NCSEQ, NCSP, kGL, NODE, [&](int j, int c) {
    if (at(LGL, c) != 1 || !counts(j)) return;
    G += at(GLIN, c);
    H += at(GLIN, c) * at(T, j);
  });
  for_pairs(NCSEQ, NCSP, kGF, NODE, [&](int j, int c) {
    if (c <= 0 || at(LGF, c) != 1 || !counts(j)) return;
    G += at(GFLO, c);
    H += at(GFLO, c) * at(T, j);
  });
}

void SCNDHF(std::span<const double> GFLO, std::span<const char> GFST, std::span<const double> GLIN,
            std::span<const char> GLST, std::span<const double> GRAD, std::span<const char> GRST,
            int /*LNCSEQ*/, std::span<const int> NCSEQ, std::span<const int> NCSP, int /*NDGF*/, int /*NDGL*/,
            int /*NDGR*/, int /*NDN*/, int /*NDFN*/, int N, std::span<const char> STATUS, int NODE,
            double STEFAN, std::span<const double> TEMP, std::span<const double> FTEMP, double TABS,
            double& QF, double& QL, double& QR) {
  QF = QL = QR = 0.0;
  const double tai = at(TEMP, NODE) + TABS;
  // The absolute temperature of neighbour j; false for a node taken out.
  auto neighbour = [&](int j, double& taj) {
    if (j > N) {
      taj = at(FTEMP, j - N) + TABS;
      return true;
    }
    if (at(STATUS, j) == 'X') return false;
    taj = at(TEMP, j) + TABS;
    return true;
  };
  double taj = 0.0;
  for_pairs(NCSEQ, NCSP, kGL, NODE, [&](int j, int c) {
    if (at(GLST, c) == 'A' && neighbour(j, taj)) QL += at(GLIN, c) * (taj - tai);
  });
  for_pairs(NCSEQ, NCSP, kGR, NODE, [&](int j, int c) {
    if (at(GRST, c) == 'A' && neighbour(j, taj))
      QR += at(GRAD, c) * STEFAN * (solver::pow4(taj) - solver::pow4(tai));
  });
  for_pairs(NCSEQ, NCSP, kGF, NODE, [&](int j, int c) {
    if (c > 0 && at(GFST, c) == 'A' && neighbour(j, taj)) QF += at(GFLO, c) * (taj - tai);
  });
}

}  // namespace tnet
