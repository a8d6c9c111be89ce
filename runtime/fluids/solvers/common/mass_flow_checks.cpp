// MFCHK and MFCONS: the relative change of a link's flow and the steady mass
// balance of a node without one of its links.
#include <cmath>

#include "fluids/solvers/common/conventions.hpp"
#include "fluids/solvers/common/fluid_walk.hpp"
#include "fluids/solvers/common/link_services.hpp"

namespace tnet {

void MFCHK(int K, double MINFLO, double MNEW, double M, int& NRLXMC, double& RELXMC) {
  double r = 0.0;
  if (std::fabs(M) > MINFLO) {
    r = std::fabs((MNEW - M) / M);
  } else if (std::fabs(MNEW) > MINFLO) {
    r = std::fabs((MNEW - M) / MNEW);
  }
  if (r > RELXMC) {
    RELXMC = r;
    NRLXMC = K;
  }
}

double MFCONS(const Block<int>& FCSEQ, const Block<int>& FCSP, const Block2<int>& FNPAIR,
              const Block<char>& FLST, const Block<double>& FMFLO, const Block<double>& FMSOR, int K, int N) {
  double sum = FMSOR(N);
  detail::walk_links(FCSEQ, FCSP, N, "MFCONS", [&](int /*other*/, int link) {
    if (link == K || !fluid::link_active(FLST(link))) return true;
    if (FNPAIR(2, link) == N) {
      sum += FMFLO(link);
    } else if (FNPAIR(1, link) == N) {
      sum -= FMFLO(link);
    }
    return true;
  });
  return sum;
}

}  // namespace tnet
