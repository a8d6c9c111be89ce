// Submodels, node numbers and submodel paths.
#include "model/submodels.hpp"

#include <algorithm>
#include <string>

#include "diagnostics/guard.hpp"
#include "diagnostics/listing.hpp"
#include "diagnostics/messages.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"

namespace tnet {

namespace {

// The submodels the directory can answer for: FLAGS(flag::kSubmodels), never beyond the
// columns of MDIR (the last one holds the totals), at least 1.
int submodel_count() {
  const ModelStore& s = store();
  const long long n = std::min<long long>(s.FLAGS(flag::kSubmodels), s.MDIR.cols() - 1);
  return n < 1 ? 1 : static_cast<int>(n);
}

// The first submodel j whose cumulative count MDIR(row, j + 1) reaches a, or
// the last submodel when none does.
int owner(int row, long long a, std::string_view routine) {
  const Block2<int>& mdir = store().MDIR;
  const int nsub = submodel_count();
  PassGuard guard(routine);
  for (int j = 1;; ++j) {
    guard.pass();  // the pass that only finds the end counts too
    if (j > nsub) return nsub;
    if (mdir(row, j + 1) >= a) return j;
  }
}

}  // namespace

int NDSSMD(int NODE) {
  const long long nnt = store().FLAGS(flag::kThermalNodes);
  if (NODE > nnt) return owner(mdir::kFluidNodes, NODE - nnt, "NDSSMD");
  return owner(mdir::kThermalNodes, NODE, "NDSSMD");
}

int CDSSMD(int ICOND, int KIND) {
  static constexpr int kRow[] = {mdir::kGL, mdir::kGR, mdir::kGF, mdir::kGV,
                                 mdir::kLinks};  // GL, GR, GF, GV, mass flow link
  if (KIND < 1 || KIND > 5) {
    fatal("Invalid conductor type for KORVEL neutral file", 1, "CDSSMD");
  }
  return owner(kRow[KIND - 1], ICOND, "CDSSMD");
}

void GetParentModelNumber(int MODEL, int& PARENT) {
  const Block2<int>& mdir = store().MDIR;
  PARENT = 0;
  if (MODEL < 1 || MODEL >= mdir.cols()) return;  // no such submodel
  const int level = mdir(mdir::kLevel, MODEL);
  if (level <= 1) {
    PARENT = level;
    return;
  }
  for (int m = MODEL - 1; m >= 1; --m) {
    if (mdir(mdir::kLevel, m) == level - 1) {
      PARENT = m;
      return;
    }
  }
}

int NODNUM(int NODE) {
  const ModelStore& s = store();
  const long long nnt = s.FLAGS(flag::kThermalNodes), nnf = s.FLAGS(flag::kFluidNodes);
  if (NODE >= 1 && NODE <= nnt) return s.NUMBR(NODE);
  if (NODE > nnt && NODE <= nnt + nnf) return s.FNUMB(NODE - nnt);
  SETERX("Invalid node number - out of range", 2, 1, "NODNUM");
  return 0;
}

bool names_submodel(const Block2<int>& MDIR, int NSUB, const Block<Name24>& NAMM, int MODEL) {
  // Beyond the stored directory counts as out of range too.
  const long long last = std::min({static_cast<long long>(MDIR(mdir::kSubtree, 1)),
                                   static_cast<long long>(NSUB), MDIR.cols() - 1, NAMM.size()});
  return MODEL >= 1 && MODEL <= last;
}

bool names_submodel(int MODEL) {
  const ModelStore& s = store();
  return names_submodel(s.MDIR, s.FLAGS(flag::kSubmodels), s.NAMM, MODEL);
}

void SCCNAM(const Block2<int>& MDIR, int /*NROWS: MDIR knows its rows*/, int NSUB, const Block<Name24>& NAMM,
            int MODEL, std::vector<Name24>& NAMES, int& NLEV, int& IERR) {
  NLEV = 0;
  IERR = 0;
  if (!names_submodel(MDIR, NSUB, NAMM, MODEL)) {
    IERR = 2;
    SETERX("Invalid model number", 3, 1, "SCCNAM");
    return;
  }
  const int level = MDIR(mdir::kLevel, MODEL);
  // A submodel of level L has at least L submodels before it; any other level
  // cannot be walked down to the main model.
  bool broken = level < 0 || level >= MODEL;
  if (!broken) {
    NLEV = level + 1;
    NAMES.assign(static_cast<std::size_t>(NLEV), Name24{});
    NAMES[0] = NAMM(1);
    int wanted = level, slot = level + 1;
    PassGuard guard("SCCNAM");
    for (int m = MODEL;; --m) {
      guard.pass();
      if (m < 2) break;
      if (MDIR(mdir::kLevel, m) != wanted) continue;
      if (slot < 2) {  // a second main model below the first
        broken = true;
        break;
      }
      NAMES[static_cast<std::size_t>(slot - 1)] = NAMM(m);
      --slot;
      --wanted;
    }
    broken = broken || slot != 1 || wanted != 0;
  }
  if (broken) {
    IERR = 3;
    SETERX("Error in Master model directory@Internal directory error, contact KORVEL support", 3, 2,
           "SCCNAM");
  }
}

void LSUBMD(std::string_view OPTION, int MODEL, int& LEN, std::span<char> PATH, int& IERR) {
  LEN = 0;
  IERR = 0;
  ModelStore& s = store();
  std::vector<Name24> names;
  int nlev = 0, err = 0;
  SCCNAM(s.MDIR, mdir::kRows, s.FLAGS(flag::kSubmodels), s.NAMM, MODEL, names, nlev, err);
  if (err != 0) IERR = 2;

  int first = 1, last = nlev;
  if (text::is_blank(OPTION) || text::equal(OPTION, "ALL")) {
  } else if (text::equal(OPTION, "SUBMODEL")) {
    first = nlev;
  } else if (text::equal(OPTION, "ROOT")) {
    if (nlev > 1) last = nlev - 1;  // the main model's root is its own name
  } else {
    IERR = 1;
  }
  text::blank(PATH);
  if (IERR == 1 || IERR == 2) {
    LEN = 1;
    return;
  }

  const long long size = static_cast<long long>(PATH.size());
  long long len = 0;
  PassGuard guard("LSUBMD");
  for (int i = first;; ++i) {
    guard.pass();
    if (i > last) break;
    const Name24& name = names[static_cast<std::size_t>(i - 1)];
    const std::string_view b = name.trim();
    const long long nb = static_cast<long long>(b.size());
    if (len + nb < size) {
      std::copy(b.begin(), b.end(), PATH.begin() + len);
      PATH[static_cast<std::size_t>(len + nb)] = ':';
      len += nb + 1;
    } else {
      // The whole stored name after the last ":", cut at the end of PATH.
      const long long n = std::min<long long>(static_cast<long long>(name.size()), size - len);
      if (n > 0) std::copy_n(name.data(), n, PATH.begin() + len);
      len = size + 1;
      IERR = 3;
      break;
    }
  }
  LEN = static_cast<int>(len - 1);
}

FStr<256> SUBMDN(int NODE, std::string_view OPTION) {
  const ModelStore& s = store();
  if (NODE < 1 || NODE > static_cast<long long>(s.FLAGS(flag::kThermalNodes)) + s.FLAGS(flag::kFluidNodes))
    return "SUBMDN: Invalid node number";
  int ierr = 0;
  FStr<256> path = submodel_path(OPTION, NDSSMD(NODE), ierr);
  if (ierr == 1) return "SUBMDN: Invalid argument";
  if (ierr == 2) return "SUBMDN: Unexpected error";
  return path;
}

FStr<256> SUBMOD(std::string_view OPTION) {
  int ierr = 0;
  FStr<256> path = submodel_path(OPTION, cc::MODEL(), ierr);
  if (ierr == 1) return "SUBMOD: Invalid argument";
  if (ierr == 2) return "SUBMOD: Unexpected error";
  return path;
}

FStr<256> submodel_path(std::string_view OPTION, int MODEL, int& IERR) {
  FStr<256> path;
  int len = 0;
  LSUBMD(OPTION, MODEL, len, path.span(), IERR);
  return FStr<256>(path.view().substr(0, static_cast<std::size_t>(std::clamp(len, 0, 256))));
}

void LNDREF(int NODE, int& LEN, int& NUMBER, std::span<char> PATH, int& IERR) {
  const ModelStore& s = store();
  if (NODE < 1 || NODE > static_cast<long long>(s.FLAGS(flag::kThermalNodes)) + s.FLAGS(flag::kFluidNodes)) {
    LEN = 0;
    NUMBER = 0;
    IERR = 10;
    fatal("LNDREF: Fatal internal routine error@Invalid internal node number - contact Central Support", 10,
          "LNDREF");
  }
  NUMBER = NODNUM(NODE);
  FStr<256> path;
  LSUBMD("ALL", NDSSMD(NODE), LEN, path.span(), IERR);
  text::assign(PATH, path.view());
}

void LSPCNM(std::span<const Name24> NAMES, int NLEV, int ICOL, int IWIDTH) {
  const long long width = std::clamp(IWIDTH, 1, 132);
  const long long count = std::clamp<long long>(NLEV, 0, static_cast<long long>(NAMES.size()));
  const long long start = std::max(ICOL, 1) - 1LL;  // last column used before the first name
  auto name_of = [&](long long k) { return NAMES[static_cast<std::size_t>(k)].trim(); };

  // Lines needed, keeping a column for a ":" after every name, the last included.
  long long lines = 1, p = start;
  PassGuard count_guard("LSPCNM");
  for (long long k = 0;; ++k) {
    count_guard.pass();
    if (k >= count) break;
    const long long b = static_cast<long long>(name_of(k).size());
    if ((p + b + 1) / width == p / width) {
      p += b + 1;
    } else {
      p = width * lines + b + 1;
      ++lines;
    }
  }
  listing_need(static_cast<int>(lines));

  std::string buf(132, ' ');
  long long q = start;
  PassGuard print_guard("LSPCNM");
  for (long long k = 0;; ++k) {
    print_guard.pass();
    if (k >= count) break;
    const std::string_view name = name_of(k);
    const long long f = static_cast<long long>(name.size());
    if (q + f >= width) {
      listing_write("+" + buf.substr(0, static_cast<std::size_t>(width)));
      listing_write("");
      buf.assign(132, ' ');
      q = 0;
    }
    // Here q + f < width <= 132, or q = 0 and f <= 24: the name and its ":" fit.
    buf.replace(static_cast<std::size_t>(q), name.size(), name);
    if (k < count - 1) {
      buf[static_cast<std::size_t>(q + f)] = ':';
      q += f + 1;
    }
  }
  listing_write("+" + buf.substr(0, static_cast<std::size_t>(width)));
  listing_count(lines);
}

}  // namespace tnet
