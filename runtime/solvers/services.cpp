// Solver services SSNCNT, SLOGST, MTDTST and PRTWAR: the merged-node copy,
// the status flag arrays, the METHOD bit test and the runaway-temperature
// block.
#include <string>
#include <vector>

#include "diagnostics/guard.hpp"
#include "diagnostics/listing.hpp"
#include "diagnostics/messages.hpp"
#include "model/submodels.hpp"
#include "solvers/solvers.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

void SSNCNT(int NCSEQ, int NTAIL, int /*NDIM*/, std::span<const int> CSEQ, std::span<double> VAL) {
  auto cseq = [&](long long i) { return CSEQ[static_cast<std::size_t>(i - 1)]; };
  const long long table = static_cast<long long>(NCSEQ) - NTAIL + 1;
  const int groups = cseq(table + 1);
  long long pos = table + 2;
  PassGuard group_guard("SSNCNT");
  for (int g = 1; g <= groups; ++g) {
    group_guard.pass();
    const int master = cseq(pos);
    const int count = cseq(pos + 1);
    const double value = VAL[static_cast<std::size_t>(master - 1)];
    PassGuard member_guard("SSNCNT");
    for (int k = 1; k <= count; ++k) {
      member_guard.pass();
      VAL[static_cast<std::size_t>(cseq(pos + 1 + k) - 1)] = value;
    }
    pos += 2 + count;
  }
}

void SLOGST(std::span<const char> GFST, std::span<const char> GLST, std::span<const char> GRST, int /*NDGF*/,
            int /*NDGL*/, int /*NDGR*/, int NGF, int NGL, int NGR, int NNT, std::span<const char> STATUS,
            std::span<int> LGF, std::span<int> LGL, std::span<int> LGR, std::span<int> LNODE) {
  auto active = [](std::span<const char> letters, std::span<int> flags, int n) {
    for (int i = 0; i < n; ++i)
      flags[static_cast<std::size_t>(i)] = letters[static_cast<std::size_t>(i)] == 'A';
  };
  active(GFST, LGF, NGF);
  active(GLST, LGL, NGL);
  active(GRST, LGR, NGR);
  for (int i = 0; i < NNT; ++i) {
    const char c = STATUS[static_cast<std::size_t>(i)];
    LNODE[static_cast<std::size_t>(i)] = c == 'D' || c == 'B';
  }
}

bool MTDTST(int K) { return cc::METHOD() % (2 * K) >= K; }

void PRTWAR(int NODE) {
  ModelStore& s = store();
  int m = 1;
  PassGuard search("PRTWAR");
  for (;; ++m) {
    search.pass();
    // A node beyond the directory would be searched until the guard ends the
    // run; end it before reading past MDIR.
    if (m + 1 > s.MDIR.cols()) ERROR("PRTWAR");
    if (NODE <= s.MDIR(mdir::kThermalNodes, m + 1)) break;
  }
  std::vector<Name24> names;
  int nlev = 0, ierr = 0;
  SCCNAM(s.MDIR, mdir::kRows, s.FLAGS(flag::kSubmodels), s.NAMM, m, names, nlev, ierr);

  const int needed = (nlev + 4) / 5 + 4;
  if (s.PRTINF(1) - s.PRTINF(2) < needed) {
    PRPAGE();
    PRHEAD();
  }
  listing_write(" TEMPERATURE GREATER THAN 1.0E10 DETECTED");
  listing_write("");
  std::string number = std::to_string(s.NUMBR(NODE));
  if (number.size() < 10) number.insert(0, 10 - number.size(), ' ');
  if (number.size() > 10) number = std::string(10, '*');
  listing_write(" AT NODE NUMBER " + number + " IN SUBMODEL");
  listing_write("");
  listing_count(4);

  // The path in lines of at most 131 characters; a name that would pass
  // column 131 with its separator starts a new line.
  std::string line;
  PassGuard name_guard("PRTWAR");
  for (int k = 0; k < nlev; ++k) {
    name_guard.pass();
    std::string_view name = names[static_cast<std::size_t>(k)].view();
    if (const auto b = name.find(' '); b != std::string_view::npos) name = name.substr(0, b);
    const std::string piece = (k == 0 ? std::string() : std::string(":")) + std::string(name);
    if (k > 0 && line.size() + piece.size() > 131) {
      listing_write(" " + line);
      listing_count(1);
      line = std::string(name);
    } else {
      line += piece;
    }
  }
  listing_write(" " + line);
  listing_write("");
  listing_write("");
  listing_count(3);
}

}  // namespace tnet
