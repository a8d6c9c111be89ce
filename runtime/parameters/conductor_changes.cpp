// Conductor changes of a parameter case: PARCND applies one "CHANGE",
// "SCALE", "ON" or "OFF" statement to the conductors a reference names;
// PARSTR changes their values and PARSTZ their status letters.
#include <algorithm>
#include <string>

#include "diagnostics/messages.hpp"
#include "diagnostics/undefined.hpp"
#include "parameters/conductors.hpp"
#include "parameters/expressions_impl.hpp"
#include "parameters/node_changes_impl.hpp"
#include "parameters/scaling_impl.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "store/text.hpp"
#include "store/work.hpp"

namespace tnet {

namespace {

constexpr std::size_t kMessage = 300;

void failure(std::string_view text, int number) { SETERX(text::padded(text, kMessage), 3, number, "PARCND"); }

// The box of a conductor whose value is undefined (1: changed all the same;
// 2: not scaled).
void undefined_value(int number) {
  SETERX(std::string(kUndefinedProblem) + "@" + std::string(kUndefinedAction) + "solution", 3, number,
         "PARSTR");
}

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// A two-way GF carries its positive index in the sequences of both its
// nodes, so a reference whose lists both hold both nodes collects it twice.
// A scale must multiply it once: the list keeps each conductor once (in
// ascending order, which only orders the boxes of undefined values, all
// alike). Returns the new count.
int scaled_once(std::span<int> work, int count) {
  const auto first = work.begin(), last = work.begin() + count;
  std::sort(first, last);
  return static_cast<int>(std::unique(first, last) - first);
}

// The conductor reference as the statement wrote it: the type, then the
// text from "(" on, or ":" and the text from the submodel path on.
std::string as_written(const ConductorKind& kind, std::string_view REF) {
  const std::string_view part = text::rtrim(REF);
  return std::string(kind.name) + (part.starts_with('(') ? "" : ":") + std::string(part);
}

}  // namespace

void PARSTR(std::span<const int> WLIST, int NCOUNT, std::string_view VERB, double VALUE, Block<double>& BLOCK,
            int& ISTAT, std::string_view REF) {
  ISTAT = 0;
  if (text::equal(VERB, "CHANGE")) {
    for (int i = 0; i < NCOUNT; ++i) {
      double& g = BLOCK(WLIST[at(i)]);
      if (SLUNDF(g)) undefined_value(1);
      g = VALUE;
    }
    return;
  }
  for (int i = 0; i < NCOUNT; ++i) {
    double& g = BLOCK(WLIST[at(i)]);
    if (SLUNDF(g)) {
      undefined_value(2);
      ISTAT = 2;
    } else if (!finite_product(g, VALUE)) {
      SETERX(not_finite_text(REF), 3, 2, "PARSTR");
      ISTAT = 2;
    } else {
      g *= VALUE;
    }
  }
}

void PARSTZ(std::span<const int> WLIST, int NCOUNT, std::string_view LETTER, Block<char>& BLOCK, int& ISTAT) {
  ISTAT = 0;
  const char letter = LETTER.empty() ? ' ' : LETTER[0];
  for (int i = 0; i < NCOUNT; ++i) BLOCK(WLIST[at(i)]) = letter;
}

void PARCND(std::string_view VERB, int ICODE, std::string_view REF, std::string_view VALUE, int MODEL,
            int& ISTAT) {
  ModelStore& s = store();
  ISTAT = 0;
  WorkMark mark;  // the WORKI top comes back on every exit

  const ConductorKind* kind = conductor_kind(ICODE);
  if (kind == nullptr) {
    ISTAT = 1;
    failure("Invalid entity type - not a conductor", 1);
    return;
  }

  int n1 = 0, n2 = 0, l1 = 0, l2 = 0, iseq = 0, mfirst = 0, mlast = 0;
  PARCNP(REF, MODEL, s.FLAGS(flag::kDystor), s.FLAGS(flag::kSubmodels), s.FLAGS(flag::kFluidNodes),
         s.FLAGS(flag::kThermalNodes), s.WORKI, s.FLAGS(flag::kWorkiTop), n1, n2, l1, l2, iseq, mfirst, mlast,
         ISTAT);
  if (ISTAT != 0) return;

  const int top = s.FLAGS(flag::kWorkiTop);
  const long long size = work_list_size(*kind);
  if (top + size > s.FLAGS(flag::kDystor)) {
    ISTAT = 8;
    failure("Insufficient dynamic core@Increase DYSTOR", 8);
    return;
  }
  s.FLAGS(flag::kWorkiTop) = static_cast<int>(top + size);
  const std::span<int> work = s.WORKI.window(top + 1, size);

  // The statement: a status letter, a new value or a factor.
  const bool on = text::equal(VALUE, "ON");
  const bool letter = on || text::equal(VALUE, "OFF");
  double value = 0.0;
  if (!letter) {
    if (text::equal(VERB, "CHANGE"))
      PARRGT(VALUE, value, ISTAT);
    else
      PARRVL(VALUE, value, ISTAT);
    if (ISTAT != 0) return;
  }

  int low = 0, high = 0, count = 0;
  item_range(*kind, mfirst, mlast, low, high);
  collect_conductors(*kind, s.WORKI.window(l1, n1), n1, s.WORKI.window(l2, n2), n2, iseq, low, high, work,
                     count, ISTAT);

  if (letter) {
    if (kind->letters == nullptr) {
      ISTAT = kind->name == "GV" ? 9 : 10;
      failure(ISTAT == 9 ? "Cannot change status of GVs" : "Cannot change status of GPs", ISTAT);
      return;
    }
    PARSTZ(work, count, on ? "A" : "I", s.*(kind->letters), ISTAT);
  } else {
    if (!text::equal(VERB, "CHANGE")) count = scaled_once(work, count);
    PARSTR(work, count, VERB, value, kind->values(s), ISTAT, as_written(*kind, REF));
  }

  if (ISTAT == 0 && count == 0) {
    ISTAT = 11;
    failure("No matching conductors found", 11);
  }
}

}  // namespace tnet
