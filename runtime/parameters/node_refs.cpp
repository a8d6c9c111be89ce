// PARNDS, NDSOZL, LNDSZL: node references and node selection strings of
// the parameter cases.
#include <algorithm>
#include <string>

#include "diagnostics/edit.hpp"
#include "diagnostics/messages.hpp"
#include "diagnostics/search.hpp"
#include "diagnostics/strings.hpp"
#include "model/selection.hpp"
#include "model/status.hpp"
#include "parameters/digits_impl.hpp"
#include "parameters/node_refs_impl.hpp"
#include "parameters/packed_text.hpp"
#include "store/layout.hpp"

namespace tnet {

namespace {

// SPEC is cut to this many characters before it is parsed.
constexpr std::size_t kNodeRefLength = 256;     // the buffer of a node reference
constexpr std::size_t kSetText = 256;           // the text of a named node set
constexpr std::size_t kListText = 512;          // a "#" list without its blanks
// A non-numeric item longer than this is not looked up as an alias, and its box quotes at most
// this many characters of it.
constexpr std::size_t kItemLength = 40;         // one item of a "#" list
constexpr std::size_t kNodeRefMessage = 300;    // PARNDS and LNDSZL
constexpr std::size_t kSelectionMessage = 100;  // NDSOZL

// Cuts the text to the caller's length, then prints the box with the given number under the
// routine's name.
void failure(std::string text, std::size_t length, int number, std::string_view routine) {
  if (text.size() > length) text.resize(length);
  SETERX(text, 3, number, routine);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string no_such_node(int number) {
  return "Node does not exist in sub-model@Node Number: " + edit::I(10, number);
}

// The room a caller gives: its count, never beyond the list itself.
int room(int MAXN, std::span<int> LIST) {
  // Taken as a long long minimum, so a MAXN larger than the span cannot reach past it.
  return static_cast<int>(std::min<long long>(MAXN, static_cast<long long>(LIST.size())));
}

int node_total() {
  const ModelStore& s = store();
  // The room a full selection may need: one entry for every node of the model.
  return s.FLAGS(flag::kThermalNodes) + s.FLAGS(flag::kFluidNodes);
}

// Every thermal node of MODEL's scope (the sign as for a model number), then
// every fluid node of it.
void whole_scope(int MODEL, std::span<int> LIST, int& N) {
  const ModelStore& s = store();
  const int nnt = s.FLAGS(flag::kThermalNodes);
  int m = 0, e = 0;
  // model_scope turns MODEL into the rows m and e; the nodes lie between the directory entries of
  // those rows.
  model_scope(MODEL, m, e);
  N = 0;
  // PARNDS has already checked that LIST holds an entry for every node.
  for (int i = s.MDIR(mdir::kThermalNodes, m) + 1; i <= s.MDIR(mdir::kThermalNodes, e); ++i)
    LIST[static_cast<std::size_t>(N++)] = i;
  for (int j = s.MDIR(mdir::kFluidNodes, m) + 1; j <= s.MDIR(mdir::kFluidNodes, e); ++j)
    LIST[static_cast<std::size_t>(N++)] = nnt + j;
}

// The one node of user number NUMBER in submodel MODEL alone (INTNOD warns
// when there is none); status STATUS with its box when there is none.
void one_node(int MODEL, int NUMBER, int STATUS, std::span<int> LIST, int& N, int& ISTAT) {
  const int node = INTNOD(MODEL, NUMBER);
  // INTNOD gives 0 when there is no such node; the caller chooses the status, 3 for a number and 7
  // for an alias.
  if (node == 0) {
    ISTAT = STATUS;
    failure(no_such_node(NUMBER), kNodeRefMessage, STATUS, "PARNDS");
    return;
  }
  LIST[0] = node;
  N = 1;
}

// A named node set: the character constant BODY of submodel MODEL, whose
// text is a node selection string.
void named_set(std::string_view BODY, int MODEL, int MAXN, std::span<int> LIST, int& N, int& ISTAT) {
  ModelStore& s = store();
  // The count of MODEL's character constant names, taken from two directory entries; with none,
  // nothing can be found, so the status is 9.
  const int count = s.MDIR(mdir::kRealNames, MODEL + 1) - s.MDIR(mdir::kTextNames, MODEL);
  const std::string_view unknown = "NodeSpec cannot be interpreted@Not recognised as valid format or value";
  if (count <= 0) {
    ISTAT = 9;
    failure(std::string(unknown), kNodeRefMessage, 9, "PARNDS");
    return;
  }
  int error = 0, found = 0, p = 0;
  // SOFNDZ looks BODY up among those names and gives its position p; when it is not found, the
  // status is 8.
  SOFNDZ(TextList(s.NAMU).window(s.MDIR(mdir::kTextNames, MODEL) + 1, count), count, BODY, error, found, p);
  if (found == 0) {
    ISTAT = 8;
    failure(std::string(unknown), kNodeRefMessage, 8, "PARNDS");
    return;
  }
  // start is counted in the same units as a * records, the length handed to DBFZPK: MODEL's first
  // record times a, plus the constant's own offset from UCPT.
  constexpr int a = static_cast<int>(Rec133::size());
  // Never more records than UCNC holds.
  const int records = static_cast<int>(std::min<long long>(s.FLAGS(flag::kUserTextRecords), s.UCNC.size()));
  const int start =
      a * s.MDIR(mdir::kUserTextRecords, MODEL) + s.UCPT(s.MDIR(mdir::kUserTextOffsets, MODEL) + p);
  FStr<kSetText> text;
  int length = 0;
  DBFZPK(TextList(s.UCNC), records, a * records, start, length, text.ref(), ISTAT);
  if (ISTAT != 0) return;  // the caller reports nothing of its own here
  // Only the length that DBFZPK reports is passed on, with reporting on, so the set's text may
  // itself be a "#" list or a label substring.
  NDSOZL(text.view().substr(0, static_cast<std::size_t>(length)), MODEL, LIST, MAXN, 1, N, ISTAT);
}

}  // namespace

void PARNDS(std::string_view SPEC, int MODEL, int MAXN, std::span<int> LIST, int& N, int& ISTAT) {
  N = 0;
  ISTAT = 0;
  ModelStore& s = store();
  const int nsub = submodels_known();
  // Both checks run before the return, so both boxes can appear, and ISTAT then ends as 2.
  if (room(MAXN, LIST) < node_total()) {
    ISTAT = 1;
    failure("Node list is too short for data@Contact central support", kNodeRefMessage, 1, "PARNDS");
  }
  if (MODEL <= 0 || MODEL > nsub) {
    ISTAT = 2;
    failure("Model number is invalid@Contact central support", kNodeRefMessage, 2, "PARNDS");
  }
  if (ISTAT != 0) return;

  const std::string_view spec = SPEC.substr(0, std::min(SPEC.size(), kNodeRefLength));
  // The length from STRLNA bounds what is parsed, and the colon is searched for only within it.
  const int last = STRLNA(spec);
  int model = MODEL;
  int first = 1;  // where the body starts
  int colon = 0;
  SQNDEX(spec.substr(0, static_cast<std::size_t>(last)), ":", colon);
  if (colon > 0) {
    // A colon means a submodel prefix: LSMINT reads it, moves first past it and sets model.
    LSMINT(s.MDIR, mdir::kRows, nsub, 1, MODEL, s.NAMM, spec, last, first, model, ISTAT);
    if (ISTAT != 0) return;
  }
  const std::string_view body = spec.substr(static_cast<std::size_t>(first - 1),
                                            static_cast<std::size_t>(std::max(0, last - first + 1)));
  // An empty body becomes a blank, which falls through to the alias branch.
  const char lead = body.empty() ? ' ' : body.front();

  if (is_digit(lead)) {
    int number = 0;
    if (!read_saturated_digits(body, number)) {
      ISTAT = 4;
      failure("Unrecognised format for node reference@" + message_value(body), kNodeRefMessage, 4, "PARNDS");
      return;
    }
    one_node(model, number, 3, LIST, N, ISTAT);
  } else if (lead == '*') {
    if (body == "*") {
      whole_scope(model, LIST, N);
    } else if (body == "*-ONLY") {
      // The negated model number asks whole_scope for the "-ONLY" scope.
      whole_scope(-model, LIST, N);
    } else {
      ISTAT = 5;
      failure("Unrecognised format for node reference@" + message_value(body), kNodeRefMessage, 5, "PARNDS");
    }
  } else if (lead == '\'') {
    // A lone quote is no closed string either.
    if (body.size() < 2 || body.back() != '\'') {
      ISTAT = 6;
      failure("String not terminated with quote@" + message_value(body), kNodeRefMessage, 6, "PARNDS");
      return;
    }
    // Only the text between the quotes is passed on, with reporting on.
    NDSOZL(body.substr(1, body.size() - 2), model, LIST, MAXN, 1, N, ISTAT);
  } else {
    int number = 0, ierr = 0;
    // ierr is not consulted; only a positive node number counts as a match.
    LGTALI(model, body, number, ierr);
    if (number > 0) {
      one_node(model, number, 7, LIST, N, ISTAT);
      return;
    }
    named_set(body, model, MAXN, LIST, N, ISTAT);
  }
}

void NDSOZL(std::string_view ZLABEL, int MODEL, std::span<int> LIST, int MAXN, int IREPORT, int& N,
            int& ISTAT) {
  N = 0;
  ISTAT = 0;
  ModelStore& s = store();
  const int capacity = room(MAXN, LIST);
  if (capacity < node_total()) {
    // The status is set even when IREPORT is 0; only the box depends on IREPORT.
    ISTAT = 1;
    if (IREPORT != 0)
      failure("Node list is too short for data@Contact central support", kSelectionMessage, 1, "NDSOZL");
    return;
  }
  // A "#" list reads its items in a submodel, so it wants a legal model
  // number as much as a label text does.
  if (!legal_model_number(MODEL)) {
    ISTAT = 2;
    if (IREPORT != 0) failure("Invalid model number@Contact central support", kSelectionMessage, 2, "NDSOZL");
    return;
  }
  if (!ZLABEL.empty() && ZLABEL.front() == '#') {
    // The whole ZLABEL, "#" included, is passed to LNDSZL, which starts reading behind it; the
    // model number loses its sign.
    LNDSZL(s.FNUMB, capacity, MODEL < 0 ? -MODEL : MODEL, s.MDIR, mdir::kRows, submodels_known(),
           s.FLAGS(flag::kThermalNodes), s.NUMBR, IREPORT, "NDSOZL", s.NAMM, ZLABEL, ISTAT, LIST, N);
    return;
  }
  const int nnt = s.FLAGS(flag::kThermalNodes);
  int m = 0, e = 0;
  model_scope(MODEL, m, e);
  for (int i = s.MDIR(mdir::kThermalNodes, m) + 1; i <= s.MDIR(mdir::kThermalNodes, e); ++i)
    if (s.LABEL(i).view().find(ZLABEL) != std::string_view::npos) LIST[static_cast<std::size_t>(N++)] = i;
  for (int j = s.MDIR(mdir::kFluidNodes, m) + 1; j <= s.MDIR(mdir::kFluidNodes, e); ++j)
    if (s.FLABEL(j).view().find(ZLABEL) != std::string_view::npos)
      LIST[static_cast<std::size_t>(N++)] = nnt + j;
}

void LNDSZL(const Block<int>& FNUMB, int MAXN, int MODEL, const Block2<int>& MDIR, int NROW, int NMOD,
            int NNT, const Block<int>& NUMBR, int IREPORT, std::string_view ROUTIN, const Block<Name24>& NAMM,
            std::string_view ZLABEL, int& ISTAT, std::span<int> LIST, int& N) {
  N = 0;
  ISTAT = 0;
  FStr<kListText> buffer;
  int inquote = 0, count = 0;
  // SDBLKX copies ZLABEL without its blanks; count, clamped to the buffer, is the length kept.
  SDBLKX(ZLABEL, inquote, buffer.ref(), count);
  const std::string_view list =
      buffer.view().substr(0, static_cast<std::size_t>(std::clamp(count, 0, static_cast<int>(kListText))));
  const int n = static_cast<int>(list.size());
  const int capacity = std::max(0, room(MAXN, LIST));
  // LIST first serves as a mark table indexed by internal node (node i at LIST[i - 1]), where zero
  // means not selected.
  std::fill_n(LIST.begin(), capacity, 0);

  // The caller's trimmed name opens the text of every box.
  const std::string caller(text::rtrim(ROUTIN));
  auto fail = [&](int status, std::string_view what, std::string_view tail) {
    ISTAT = status;
    if (IREPORT != 0)
      failure(caller + std::string(what) + std::string(tail), kNodeRefMessage, status, "LNDSZL");
  };
  // Marks the nodes of submodel M alone whose user numbers lie in [LOW, HIGH].
  auto select = [&](int m, int low, int high) {
    // Only nodes between the entries of m and m + 1 are marked, so a range never reaches other
    // submodels; nodes beyond capacity are skipped.
    for (int i = MDIR(mdir::kThermalNodes, m) + 1; i <= MDIR(mdir::kThermalNodes, m + 1); ++i)
      if (NUMBR(i) >= low && NUMBR(i) <= high && i <= capacity) LIST[static_cast<std::size_t>(i - 1)] = i;
    for (int j = MDIR(mdir::kFluidNodes, m) + 1; j <= MDIR(mdir::kFluidNodes, m + 1); ++j)
      if (FNUMB(j) >= low && FNUMB(j) <= high && NNT + j <= capacity)
        LIST[static_cast<std::size_t>(NNT + j - 1)] = NNT + j;
  };

  bool pending = false;
  int low = 0;
  int p = 2;  // behind the "#"
  // Every group, the first one even when nothing follows the "#", reads at
  // least one item: an empty group is an empty item.
  do {
    const std::size_t from = static_cast<std::size_t>(std::min(p - 1, n));
    const std::size_t semi = list.find(';', from);
    // group_end is the last position before the ";" (whose 1-based position is semi + 1), or the
    // end of the list.
    const int group_end = semi == std::string_view::npos ? n : static_cast<int>(semi);
    int gm = MODEL;
    const std::size_t colon = list.find(':', from);
    // A colon counts only within this group; LSMINT moves p past the prefix and sets gm, the
    // group's submodel.
    if (colon != std::string_view::npos && (semi == std::string_view::npos || colon < semi)) {
      LSMINT(MDIR, NROW, NMOD, IREPORT, MODEL, NAMM, list, group_end, p, gm, ISTAT);
      if (ISTAT != 0) return;
    }
    do {
      const std::string_view rest = p <= group_end ? list.substr(static_cast<std::size_t>(p - 1),
                                                                 static_cast<std::size_t>(group_end - p + 1))
                                                   : std::string_view();
      const std::size_t stop = rest.find_first_of(",-");
      const std::string_view item = rest.substr(0, stop);
      const bool dash = stop != std::string_view::npos && rest[stop] == '-';
      // After the group's last item, p becomes group_end + 2, past the ";": in "#1-3;7" the first
      // group ends at 4, p goes 2, 4, 6, and the second group reads "7" from position 6.
      p = stop != std::string_view::npos ? p + static_cast<int>(stop) + 1 : group_end + 2;

      int v = 0;
      // A non-numeric item is tried as an alias in the group's submodel; an empty or overlong one
      // is not tried, leaves v at 0 and fails with status 1.
      if (!read_saturated_digits(item, v)) {
        if (!item.empty() && item.size() <= kItemLength) {
          int ierr = 0;
          LGTALI(gm, item, v, ierr);
        }
        if (v == 0) {
          fail(1, ": Unrecognised sub-model / alias in ZLABEL@", item.substr(0, kItemLength));
          return;
        }
      }
      // With no range open, a dash opens one at low; otherwise the value is selected alone.
      if (!pending) {
        low = v;
        if (dash)
          pending = true;
        else
          select(gm, v, v);
      } else if (dash) {
        // A dash while a range is still open, as in "#1-2-3", gives status 3.
        fail(3, ": Illegal range construct in ZLABEL@Consecutive dashes as delimiters:", list);
        return;
      } else if (v < low) {
        // A reversed range such as "#5-3" gives status 2.
        fail(2, ": Illegal range construct in ZLABEL@Second value less than first:", list);
        return;
      } else {
        select(gm, low, v);
        pending = false;
      }
    } while (p <= group_end);
    // A range still open at the end of its group, as in "#4-", gives status 4, so a range cannot
    // run across a ";".
    if (pending) {
      fail(4, ": Illegal range construct in ZLABEL@No upper limit on range:", list);
      return;
    }
  } while (p <= n);

  // Compacts the marks into the front of LIST in ascending node order; a node selected twice, as
  // by "#1-5,3", appears only once.
  for (int i = 0; i < capacity; ++i)
    if (LIST[static_cast<std::size_t>(i)] != 0)
      LIST[static_cast<std::size_t>(N++)] = LIST[static_cast<std::size_t>(i)];
}

}  // namespace tnet
