// Submodel paths and node aliases: LSMINT, SNMINC, SNMLVX, SNMLVL, LGTALI.
#include <algorithm>
#include <array>
#include <string>

#include "diagnostics/guard.hpp"
#include "diagnostics/messages.hpp"
#include "diagnostics/search.hpp"
#include "diagnostics/strings.hpp"
#include "model/selection.hpp"
#include "store/layout.hpp"

namespace tnet {

namespace {

// Pass limit for LSMINT's guard; the other guards in this file use their default.
constexpr long long kLongLoop = 2'000'000'000;

// The last submodel of MDIR's columns that NMOD allows.
int last_submodel(const Block2<int>& MDIR, int NMOD) {
  // NMOD capped at the directory's column count less one, so a NMOD beyond the directory cannot
  // index past it; e.g. NMOD 40 with 31 columns gives 30.
  return static_cast<int>(std::min<long long>(NMOD, MDIR.cols() - 1));
}

// The last submodel of m's subtree, within the directory.
int subtree_end(const Block2<int>& MDIR, int NMOD, int m) {
  // m's subtree counts m itself, so m = 4 with a subtree of 3 ends at 6; summed in long long, then
  // capped at the last submodel.
  return static_cast<int>(std::min<long long>(static_cast<long long>(m) + MDIR(mdir::kSubtree, m) - 1,
                                              last_submodel(MDIR, NMOD)));
}

// Path names are matched upper-cased.
Name24 upper(std::string_view name) { return Name24(SLTOU(name)); }

}  // namespace

void LSMINT(const Block2<int>& MDIR, int NROW, int NMOD, int IREPORT, int MODEL, const Block<Name24>& NAMM,
            std::string_view STR, int LAST, int& IPOS, int& MODOUT, int& IERR) {
  IERR = 0;
  // LAST is capped at STR's length, so the substr calls below stay inside STR.
  const int last = std::min(LAST, static_cast<int>(STR.size()));
  // IPOS is 1-based; start is kept so an error can quote the whole path.
  const int start = IPOS;
  std::array<Name24, kMaxPathNames> names;
  int n = 0;
  int last_colon = 0;  // position of the last ":" read
  PassGuard guard("LSMINT", kLongLoop);
  // Each pass takes one "name:" and moves IPOS past its colon, so "A:B:T" from position 1 collects
  // A and B and leaves IPOS at 5, on T.
  while (IPOS <= last) {
    guard.pass();
    const std::string_view rest =
        STR.substr(static_cast<std::size_t>(IPOS - 1), static_cast<std::size_t>(last - IPOS + 1));
    const std::size_t colon = rest.find(':');
    // No further colon, or a "(" at IPOS, ends the path; IPOS then points at the text after it.
    if (colon == std::string_view::npos || rest[0] == '(') break;
    // An empty name, as in "::", or one longer than kMaxPathName is a syntax error (IERR 1), with
    // IPOS left at that name.
    if (colon == 0 || colon > static_cast<std::size_t>(kMaxPathName)) {
      IERR = 1;
      if (IREPORT != 0)
        SETERX("Mistake in ZENT/ZLABEL, syntax error at \":\"@" + std::string(rest.substr(0, colon)), 3, 1,
               "LSMINT");
      return;
    }
    // n = -1 skips SNMINC below, so the path ends in IERR 2.
    if (n == kMaxPathNames) {  // no submodel lies this deep: refuse the path
      last_colon = IPOS + static_cast<int>(colon);
      n = -1;
      break;
    }
    names[static_cast<std::size_t>(n++)] = rest.substr(0, colon);
    last_colon = IPOS + static_cast<int>(colon);
    IPOS = last_colon + 1;
  }
  // No path at all: IERR 0 and MODOUT untouched.
  if (n == 0) return;
  int nfound = 0, ierr = 0;
  std::array<int, kMaxPathNames> list{};
  if (n > 0) SNMINC(MDIR, NROW, NMOD, NAMM, names, n, MODEL, nfound, list, ierr);
  // Only a single match is accepted; none, several or an SNMINC error all give IERR 2.
  if (n > 0 && ierr == 0 && nfound == 1) {
    MODOUT = list[0];
    return;
  }
  IERR = 2;
  if (IREPORT != 0) {
    // Quotes from start up to the last colon read, e.g. "A:B:T" from 1 with the colon at 4 quotes
    // "A:B".
    const std::string_view path = STR.substr(static_cast<std::size_t>(start - 1),
                                             static_cast<std::size_t>(std::max(0, last_colon - start)));
    SETERX("Mistake in ZENT/ZLABEL, invalid or ambiguous submodel@" + std::string(path), 3, 2, "LSMINT");
  }
}

namespace {

// The argument checks SNMINC and SNMLVX share: -1 for an empty directory,
// 1 for a model outside the submodels, 2 for no names, else 0.
int path_arguments_status(const Block2<int>& MDIR, int NROW, int NMOD, int MODEL, int NNAME) {
  if (NROW <= 0 || NMOD <= 0) return -1;
  if (MODEL < 1 || MODEL > last_submodel(MDIR, NMOD)) return 1;
  if (NNAME <= 0) return 2;
  return 0;
}

}  // namespace

void SNMINC(const Block2<int>& MDIR, int NROW, int NMOD, const Block<Name24>& NAMM,
            std::span<const Name24> NAMES, int NNAME, int MODEL, int& NFOUND, std::span<int> LIST,
            int& IERR) {
  NFOUND = 0;
  IERR = path_arguments_status(MDIR, NROW, NMOD, MODEL, NNAME);
  if (IERR != 0) return;
  auto collect = [&](int result) {
    // LIST gets only as many results as it holds, but NFOUND counts every match.
    if (NFOUND < static_cast<int>(LIST.size())) LIST[static_cast<std::size_t>(NFOUND)] = result;
    ++NFOUND;
  };
  // A lone "CURRENT" names MODEL itself.
  if (NNAME == 1 && NAMES[0] == "CURRENT") {
    collect(MODEL);
    return;
  }
  const Name24 first = upper(NAMES[0].view());
  const int end = subtree_end(MDIR, NMOD, MODEL);
  const int child_level = MDIR(mdir::kLevel, MODEL) + 1;
  // Each pass looks for the next descendant of the first name, from the
  // lowest number up.
  int from = MODEL + 1;
  PassGuard guard("SNMINC");
  while (from <= end) {
    guard.pass();
    int c = from;
    while (c <= end && !text::equal(NAMM(c).view(), first.view())) ++c;
    if (c > end) break;
    int result = c;
    if (NNAME > 1) {
      int ierr = 0;
      // The remaining names must follow as successive children of c.
      SNMLVX(MDIR, NROW, NMOD, NAMM, NAMES.subspan(1), NNAME - 1, c, result, ierr);
      if (ierr != 0) {
        IERR = 3;
        return;
      }
    }
    if (result != 0) {
      // A direct child of MODEL wins outright: earlier deeper matches are dropped, NFOUND becomes
      // 1 and later ones are not sought.
      if (MDIR(mdir::kLevel, c) == child_level) {
        NFOUND = 0;
        collect(result);
        return;
      }
      // Deeper matches add up; two of them make LSMINT call the path ambiguous.
      collect(result);
    }
    // The search goes on after c, so c's own subtree is searched too.
    from = c + 1;
  }
}

void SNMLVX(const Block2<int>& MDIR, int NROW, int NMOD, const Block<Name24>& NAMM,
            std::span<const Name24> NAMES, int NNAME, int MODEL, int& RESULT, int& IERR) {
  RESULT = 0;
  IERR = path_arguments_status(MDIR, NROW, NMOD, MODEL, NNAME);
  if (IERR != 0) return;
  const int nsub = last_submodel(MDIR, NMOD);
  int c = MODEL;
  PassGuard guard("SNMLVX");
  for (int k = 0; k < NNAME; ++k) {
    guard.pass();
    // A step that cannot go on leaves RESULT at 0 with IERR 0.
    if (c >= nsub) return;  // the last submodel has no children
    int next = 0, ierr = 0;
    // Looks through c's subtree after c at exactly one level below c, so only direct children
    // match; e.g. c = 4 at level 2 with subtree 3 checks 5 and 6 for level 3.
    SNMLVL(MDIR, NROW, NMOD, NAMM, MDIR(mdir::kLevel, c) + 1, c + 1,
           upper(NAMES[static_cast<std::size_t>(k)].view()).view(), MDIR(mdir::kSubtree, c) - 1, next, ierr);
    if (ierr != 0 || next == 0) return;
    c = next;
  }
  RESULT = c;
}

void SNMLVL(const Block2<int>& MDIR, int NROW, int NMOD, const Block<Name24>& NAMM, int LEVEL, int START,
            std::string_view NAME, int COUNT, int& RESULT, int& IERR) {
  RESULT = 0;
  IERR = 0;
  if (NROW <= 0 || NMOD <= 0) {
    IERR = -1;
    return;
  }
  const int nsub = last_submodel(MDIR, NMOD);
  if (START < 1 || START > nsub || COUNT < 0) {
    IERR = 1;
    return;
  }
  if (LEVEL < 0) {
    IERR = 2;
    return;
  }
  // COUNT 0 gives an end before START, so nothing is searched; summed in long long, capped at the
  // last submodel.
  const int end = static_cast<int>(std::min<long long>(static_cast<long long>(START) + COUNT - 1, nsub));
  PassGuard guard("SNMLVL");
  for (int i = START; i <= end; ++i) {
    guard.pass();
    // The lowest-numbered match wins.
    if (MDIR(mdir::kLevel, i) == LEVEL && text::equal(NAMM(i).view(), NAME)) {
      RESULT = i;
      return;
    }
  }
}

void LGTALI(int MODEL, std::string_view ALIAS, int& NODE, int& IERR) {
  NODE = 0;
  IERR = 0;
  // A model outside the known submodels is IERR 2.
  if (MODEL < 1 || MODEL > submodels_known()) {
    IERR = 2;
    return;
  }
  ModelStore& s = store();
  // The model's aliases lie after MDIR's alias entry for MODEL up to its entry for MODEL + 1:
  // entries 10 and 14 give aliases 11 to 14, count 4.
  const int first = s.MDIR(mdir::kAliases, MODEL) + 1;
  const int count =
      std::min<int>(s.MDIR(mdir::kAliases, MODEL + 1), static_cast<int>(s.ALINAM.size())) - first + 1;
  // A model with no aliases returns NODE 0 and IERR 0, as an alias not found does.
  if (count <= 0) return;
  int error = 0, found = 0, position = 0;
  SOFNDZ(TextList(s.ALINAM).window(first, count), count, ALIAS, error, found, position);
  // position counts from 1 within the window, so the node is ALIVAL at first + position - 1.
  if (found != 0) NODE = s.ALIVAL(first + position - 1);
}

}  // namespace tnet
