// Node selection by label: NDOFZL, LSCHND, LKFNUM and the model number rules.
#include "model/selection.hpp"

#include <algorithm>
#include <string>

#include "diagnostics/guard.hpp"
#include "diagnostics/messages.hpp"
#include "diagnostics/strings.hpp"
#include "model/submodels.hpp"
#include "store/layout.hpp"

namespace tnet {

namespace {

// Pass limit for LKFNUM's guard, whose single walk counts every group and every item of a list of
// up to 512 characters.
constexpr long long kLongLoop = 2'000'000'000;

// The caller's routine name without trailing blanks, so that message heads read "NAME: text".
std::string head(std::string_view routine) { return std::string(text::rtrim(routine)); }

// True only for a non-empty run of ASCII digits, so "", "+5" and "1 2" are not numbers.
bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

int submodels_known() {
  const ModelStore& s = store();
  // The clamp keeps every MDIR column index built from this count in range. With 5 columns, a flag
  // of 9 gives 4. A negative flag gives 0, and then no model number is legal.
  return static_cast<int>(std::clamp<long long>(s.FLAGS(flag::kSubmodels), 0, s.MDIR.cols() - 1));
}

bool legal_model_number(int MODEL) {
  const int n = submodels_known();
  // With 4 submodels known, 1..4 and -4..-1 are legal. 0 never is.
  return (MODEL >= 1 && MODEL <= n) || (MODEL <= -1 && MODEL >= -n);
}

void report_illegal_model(int IREPORT, std::string_view ROUTIN) {
  // The box always carries NDOFZL's tag and code 1, whichever routine ROUTIN names.
  if (IREPORT != 0)
    SETERX(head(ROUTIN) + ": Illegal current model number@Contact central support", 3, 1, "NDOFZL");
}

void model_scope(int MODEL, int& m, int& e) {
  // m is always the positive submodel, whatever the sign of MODEL.
  m = MODEL < 0 ? -MODEL : MODEL;
  // A positive MODEL spans its subtree count of submodels and a negative one spans exactly one.
  const long long span = MODEL < 0 ? 1 : store().MDIR(mdir::kSubtree, m);
  // e may be one past the last submodel, so it can index the totals column. With m 2, a subtree of
  // 3 and 4 submodels known, e is 5. A subtree of 9 is also cut to 5.
  e = static_cast<int>(std::clamp<long long>(m + span, m, submodels_known() + 1));
}

bool NDOFZL(int MODEL, int NMOD, int NNT, int NODE, int IREPORT, std::string_view ROUTIN,
            std::string_view ZLABEL, int& IERR) {
  IERR = 0;
  const ModelStore& s = store();
  // NMOD can narrow the scope below what the store knows, never widen it.
  const int nsub = std::min(NMOD, submodels_known());
  int first = 0, last = 0;
  if (MODEL >= 1 && MODEL <= nsub) {
    first = MODEL;
    // MODEL 3 with a subtree of 4 and nsub 5 gives submodels 3..5.
    last = static_cast<int>(
        std::min<long long>(static_cast<long long>(MODEL) + s.MDIR(mdir::kSubtree, MODEL) - 1, nsub));
  } else if (MODEL <= -1 && MODEL >= -nsub) {
    first = last = -MODEL;
  } else {
    IERR = 1;
    report_illegal_model(IREPORT, ROUTIN);
    return false;
  }
  const int owner = NDSSMD(NODE);
  // A node outside the scope returns false with IERR 0, which LSCHND treats as "not selected"
  // rather than as a failure.
  if (owner < first || owner > last) return false;
  if (text::is_blank(ZLABEL)) return true;

  // Only leading blanks and tabs may precede "#". A "#" anywhere else makes ZLABEL plain label
  // text.
  const std::size_t lead = ZLABEL.find_first_not_of(" \t");
  if (lead != std::string_view::npos && ZLABEL[lead] == '#') {
    if (STRLNA(ZLABEL) > kMaxNodeList) {
      IERR = 2;
      if (IREPORT != 0)
        SETERX(head(ROUTIN) + ": ZLABEL too long@ ZLABEL must be less than 512 chars.", 3, 2, "NDOFZL");
      return false;
    }
    int flag = 0;
    // LKFNUM gets the signed MODEL and the whole list with its "#". On any error it leaves flag at
    // 0, so the node is not selected.
    LKFNUM(MODEL, s.MDIR, static_cast<int>(s.MDIR.rows()), NMOD, NODE, IREPORT, ROUTIN, s.NAMM, ZLABEL, flag,
           IERR);
    return flag == 1;
  }
  const Name24& label = NODE <= NNT ? s.LABEL(NODE) : s.FLABEL(NODE - NNT);
  // A plain, case-sensitive substring search over all 24 characters of the thermal or fluid label.
  return label.view().find(ZLABEL) != std::string_view::npos;
}

void LSCHND(int MODEL, int MAXN, std::string_view KIND, int INCLX, std::string_view ROUTIN, int MSCOPE,
            std::string_view ZLABEL, int& IERR, std::span<int> LIST, int& N) {
  // N and IERR are reset first, so every early return leaves an empty or partial list.
  N = 0;
  IERR = 0;
  if (!legal_model_number(MODEL) || !legal_model_number(MSCOPE)) {
    IERR = 1;
    report_illegal_model(1, ROUTIN);
    return;
  }
  const ModelStore& s = store();
  const int nnd = s.FLAGS(flag::kThermalNodes), nfn = s.FLAGS(flag::kFluidNodes),
            nsub = s.FLAGS(flag::kSubmodels);
  // Writes are bounded by the smaller of MAXN and the span's real size.
  const int room = std::min(MAXN, static_cast<int>(LIST.size()));
  int m = 0, e = 0;
  // MSCOPE only fixes which nodes are walked. Each node must still pass NDOFZL under MODEL.
  model_scope(MSCOPE, m, e);

  // Tests one node and appends it; false ends the walk.
  auto visit = [&](int node) {
    int ierr = 0;
    // NDOFZL reports its own failures here (IREPORT 1), so only IERR is set on this side.
    if (!NDOFZL(MODEL, nsub, nnd, node, 1, ROUTIN, ZLABEL, ierr)) {
      if (ierr == 0) return true;
      IERR = 1;
      return false;
    }
    // Fullness is checked only when one more node is selected, so a list filled exactly, with no
    // further match, raises no error.
    if (N >= room) {
      IERR = 1;
      SETERX(
          head(ROUTIN) + ": Not enough room to store node list@Increase array size or DYSTOR as appropriate",
          3, 1, "LSCHND");
      return false;
    }
    LIST[static_cast<std::size_t>(N++)] = node;
    return true;
  };

  // Any other KIND leaves both flags false and yields an empty list with IERR 0.
  const bool thermal = text::equal(KIND, "THERMAL") || text::equal(KIND, "BOTH");
  const bool fluid = text::equal(KIND, "FLUID") || text::equal(KIND, "BOTH");
  if (thermal && nnd > 0) {
    PassGuard guard("LSCHND");
    // The scope's thermal nodes lie between the two MDIR entries. Values 10 and 25 give nodes
    // 11..25.
    for (int node = s.MDIR(mdir::kThermalNodes, m) + 1; node <= s.MDIR(mdir::kThermalNodes, e); ++node) {
      guard.pass();
      if (s.STATUS(node) == 'X' && INCLX == 0) continue;
      if (!visit(node)) return;
    }
  }
  if (fluid && nfn > 0) {
    PassGuard guard("LSCHND");
    for (int j = s.MDIR(mdir::kFluidNodes, m) + 1; j <= s.MDIR(mdir::kFluidNodes, e); ++j) {
      guard.pass();
      // Fluid index j is internal node nnd + j.
      if (!visit(nnd + j)) return;
    }
  }
}

void LKFNUM(int MODEL, const Block2<int>& MDIR, int NROW, int NMOD, int NODE, int IREPORT,
            std::string_view ROUTIN, const Block<Name24>& NAMM, std::string_view ZLABEL, int& FLAG,
            int& IERR) {
  FLAG = 0;
  IERR = 0;
  auto fail = [&](int code, std::string_view text) {
    IERR = code;
    if (IREPORT != 0) SETERX(head(ROUTIN) + std::string(text), 3, code, "LKFNUM");
  };
  // Checked here as code 5 even though NDOFZL already checks the length, since LKFNUM can also be
  // called directly.
  if (STRLNA(ZLABEL) > kMaxNodeList) {
    fail(5, ": ZLABEL too long@ ZLABEL must be less than 512 chars.");
    return;
  }
  FStr<kMaxNodeList> buffer;
  int inquote = 0, count = 0;
  // SDBLKX writes its form of ZLABEL into the buffer and its length into count. The clamp keeps
  // the view inside the buffer whatever count holds.
  SDBLKX(ZLABEL, inquote, buffer.ref(), count);
  const std::string_view list =
      buffer.view().substr(0, static_cast<std::size_t>(std::clamp(count, 0, kMaxNodeList)));
  const int last = static_cast<int>(list.size());  // 1-based position of the last character

  // Only groups whose submodel equals m are read, and their items are compared with the node's
  // user number u.
  const int m = NDSSMD(NODE);
  const int u = NODNUM(NODE);
  const int base = MODEL < 0 ? -MODEL : MODEL;

  PassGuard guard("LKFNUM", kLongLoop);
  int pos = 2;  // after the "#"
  while (pos <= last) {
    guard.pass();
    // Searching from pos - 1 converts the 1-based pos to an index. The 0-based index of ";" is
    // then the 1-based position of the group's last character. In "#5;7", group_end is 2 and the
    // next group starts at 4.
    const std::size_t semi = list.find(';', static_cast<std::size_t>(pos - 1));
    const int group_end =
        semi == std::string_view::npos ? last : static_cast<int>(semi);  // last char of the group
    int gm = base;
    const std::size_t colon = list.find(':', static_cast<std::size_t>(pos - 1));
    // A colon only counts inside this group. LSMINT moves pos past the path and sets gm relative
    // to base.
    if (colon != std::string_view::npos && static_cast<int>(colon) < group_end) {
      LSMINT(MDIR, NROW, NMOD, IREPORT, base, NAMM, list, group_end, pos, gm, IERR);
      if (IERR != 0) return;
    }
    // Groups of other submodels are skipped unparsed, so a bad alias there goes unreported.
    if (gm == m) {
      bool open = false;
      int range_start = 0;
      while (pos <= group_end) {
        guard.pass();
        const std::string_view group =
            list.substr(static_cast<std::size_t>(pos - 1), static_cast<std::size_t>(group_end - pos + 1));
        const std::size_t stop = group.find_first_of(",-");
        const std::string_view item = group.substr(0, stop);
        const bool dash = stop != std::string_view::npos && group[stop] == '-';
        // Skips the item and its delimiter. After the last item pos passes group_end, which ends
        // the loop.
        pos += static_cast<int>(item.size()) + 1;
        int value = 0, ok = 0;
        // Digits past the integer range are no number: such an item is
        // refused as an unknown alias, as any other item that is not one.
        if (item.size() <= static_cast<std::size_t>(kMaxListItem) && all_digits(item))
          IINTC2(item, static_cast<int>(item.size()), ok, value);
        // Not a number, so the item is looked up as an alias of m. An item beyond 40 characters
        // skips the lookup and keeps value 0, so it fails as error 1.
        if (ok == 0) {
          int ierr = 0;
          if (item.size() <= static_cast<std::size_t>(kMaxListItem)) LGTALI(m, item, value, ierr);
          if (value == 0) {
            fail(1,
                 ": Unrecognised sub-model / alias in ZLABEL@" + std::string(item.substr(0, kMaxListItem)));
            return;
          }
        }
        // Range state machine. For u 5, "3-6" opens a range at 3 and then closes it at 6, which
        // matches.
        if (!open && !dash) {
          if (value == u) FLAG = 1;
        } else if (!open) {
          range_start = value;
          open = true;
        } else if (!dash) {
          if (value < range_start) {
            fail(2, ": Illegal range construct in ZLABEL@Second value less than first");
            return;
          }
          if (range_start <= u && u <= value) FLAG = 1;
          open = false;
        } else {
          fail(3, ": Illegal range construct in ZLABEL@Consecutive dashes as delimiters");
          return;
        }
        // Stops at the first match, so items after it, even malformed ones, are never checked.
        if (FLAG == 1) return;
      }
      // A group ending in a dash, such as "3-", leaves the range open.
      if (open) {
        fail(4, ": Illegal range construct in ZLABEL@No upper limit on range");
        return;
      }
    }
    // group_end is the 1-based position of the group's last character, so + 2 skips the ";".
    pos = group_end + 2;  // past the ";"
  }
}

}  // namespace tnet
