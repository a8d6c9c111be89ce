// PARNOD, PARUDE, PARCNS and the node store routines PARCNR, PARCFR,
// PARSNR, PARSFR, PARCNI, PARCFI, PARCNZ, PARCFZ.
#include <optional>
#include <string>

#include "diagnostics/edit.hpp"
#include "diagnostics/messages.hpp"
#include "diagnostics/strings.hpp"
#include "diagnostics/undefined.hpp"
#include "model/entities.hpp"
#include "model/submodels.hpp"
#include "parameters/expressions_impl.hpp"
#include "parameters/node_changes_impl.hpp"
#include "parameters/node_refs_impl.hpp"
#include "parameters/options.hpp"
#include "parameters/scaling_impl.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "store/work.hpp"

namespace tnet {

namespace {

constexpr std::size_t kNodeMessage = 320;  // the boxes that name a node
// Cap on the submodel path inside the undefined-element box, applied before the whole text is cut
// to kNodeMessage.
constexpr std::size_t kPathInMessage = 170;
// Length to which PARCNS cuts its invalid-status box, which quotes the whole value text.
constexpr std::size_t kStatusMessage = 256;
// Size of the buffer that PARZVL fills with the text value of a character entity.
constexpr std::size_t kValueText = 256;

// PARCNS puts a letter from here only on a thermal node whose present letter is also one of these.
constexpr std::string_view kThermalLetters = "BDX";
// The same rule for fluid nodes: both the new and the present letter must come from this set.
constexpr std::string_view kFluidLetters = "FHJKQRS";

// The FAILURE box of an element that holds the undefined value.
void undefined_element(int node, std::string_view routine) {
  // The node's submodel path from SUBMDN, trimmed and capped, says where the node lives.
  std::string path(SUBMDN(node, "ALL").trim());
  if (path.size() > kPathInMessage) path.resize(kPathInMessage);
  // The "@" separates the box's two fields; kUndefinedAction ends mid-sentence, and this text
  // completes it with the node's user number and path.
  std::string text = std::string(kUndefinedProblem) + "@" + std::string(kUndefinedAction) +
                     "solution. Node " + edit::I(10, NODNUM(node)) + " in sub-model " + path;
  if (text.size() > kNodeMessage) text.resize(kNodeMessage);
  // Number 1 under the calling routine's name; the caller carries on afterwards.
  SETERX(text, 3, 1, routine);
}

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// The overloads pick the undefined test by element type, so store_value serves real and integer
// blocks alike.
bool undefined(double x) { return SLUNDF(x); }
bool undefined(int x) { return SUNDCK(x); }

// The walks of the store routines: the thermal nodes from the front of the
// list (up to its first fluid node), the fluid nodes from its back (down to
// its last thermal node), each with its element in the block.
template <class F>
void thermal_walk(std::span<const int> LIST, int N, int NNT, F f) {
  // The list must be ascending with thermal nodes first: with LIST {3, 7, 12, 15} and NNT 10,
  // nodes 3 and 7 are visited and the walk stops at 12.
  for (int k = 0; k < N; ++k) {
    const int node = LIST[at(k)];
    if (node > NNT) break;
    f(node, at(node - 1));
  }
}
template <class F>
void fluid_walk(std::span<const int> LIST, int N, int NNT, F f) {
  // From the back, the same list gives 15 and then 12, stopping at 7; node 12 with NNT 10 is
  // element 2, at BLOCK[1].
  for (int k = N - 1; k >= 0; --k) {
    const int node = LIST[at(k)];
    if (node <= NNT) break;
    f(node, at(node - NNT - 1));
  }
}

template <class T>
void store_value(std::span<const int> LIST, int N, int NNT, bool fluid, T VALUE, std::span<T> BLOCK,
                 int& COUNT, int& ISTAT, std::string_view routine) {
  // Both outputs start at zero; a store never fails, so ISTAT stays 0.
  COUNT = 0;
  ISTAT = 0;
  auto set = [&](int node, std::size_t e) {
    // The undefined old value is reported, then overwritten all the same, and it still counts.
    if (undefined(BLOCK[e])) undefined_element(node, routine);
    BLOCK[e] = VALUE;
    ++COUNT;
  };
  if (fluid)
    fluid_walk(LIST, N, NNT, set);
  else
    thermal_walk(LIST, N, NNT, set);
}

// An undefined element, or one whose product would not be finite, is left
// as it is and fails with its own box, under the same number.
void scale_values(std::span<const int> LIST, int N, int NNT, bool fluid, double FACTOR,
                  std::span<double> BLOCK, int& COUNT, int& ISTAT, std::string_view routine) {
  COUNT = 0;
  ISTAT = 0;
  auto scale = [&](int node, std::size_t e) {
    // Only this element is skipped; the lambda returns and the walk goes on to the remaining
    // nodes.
    if (undefined(BLOCK[e])) {
      undefined_element(node, routine);
      ISTAT = 1;
      return;
    }
    // The product is tested before the multiplication, so a non-finite value never reaches the
    // block.
    if (!finite_product(BLOCK[e], FACTOR)) {
      SETERX(not_finite_text(node, kNodeMessage), 3, 1, routine);
      ISTAT = 1;
      return;
    }
    BLOCK[e] *= FACTOR;
    // COUNT leaves out skipped elements, so it can fall below the number of nodes of this kind.
    ++COUNT;
  };
  if (fluid)
    fluid_walk(LIST, N, NNT, scale);
  else
    thermal_walk(LIST, N, NNT, scale);
}

void store_text(std::span<const int> LIST, int N, int NNT, bool fluid, std::string_view VALUE, TextList BLOCK,
                int& COUNT, int& ISTAT) {
  COUNT = 0;
  ISTAT = 0;
  auto set = [&](int, std::size_t e) {
    // TextList is addressed from 1, hence e + 1.
    BLOCK(static_cast<long long>(e) + 1) = VALUE;
    ++COUNT;
  };
  if (fluid)
    fluid_walk(LIST, N, NNT, set);
  else
    thermal_walk(LIST, N, NNT, set);
}

// What a statement changes: the counts of thermal and fluid nodes changed
// and the statuses (error flags) of the thermal and fluid store routines.
struct Outcome {
  // Counts of changed nodes, which PARNOD compares with the number selected.
  int thermal = 0, fluid = 0;
  // Statuses of the store routines, summed into ISTAT by the caller.
  int thermal_status = 0, fluid_status = 0;
};

// A real entity: CHANGE evaluates the expression and stores it, SCALE reads
// one factor and multiplies; a missing block is the entity's absence for
// that kind of node. False (ISTAT set) when the value reader failed.
bool change_real(bool change, std::string_view VALUE, std::span<const int> LIST, int N,
                 std::optional<std::span<double>> thermal, std::optional<std::span<double>> fluid, Outcome& o,
                 int& ISTAT) {
  const ModelStore& s = store();
  const int nnt = s.FLAGS(flag::kThermalNodes), nnf = s.FLAGS(flag::kFluidNodes);
  double v = 0;
  int status = 0;
  // CHANGE accepts a full expression through PARRGT, while SCALE reads a single number through
  // PARRVL.
  if (change)
    PARRGT(VALUE, v, status);
  else
    PARRVL(VALUE, v, status);
  // The value is read once, before any node is touched; a bad value changes nothing, and its
  // reader's status is passed on.
  if (status != 0) {
    ISTAT = status;
    return false;
  }
  if (change) {
    // An absent block is skipped, so its kind of node stays uncounted and PARNOD's count test
    // reports it.
    if (thermal) PARCNR(LIST, N, v, nnt, *thermal, o.thermal, o.thermal_status);
    if (fluid) PARCFR(LIST, N, v, nnf, nnt, *fluid, o.fluid, o.fluid_status);
  } else {
    if (thermal) PARSNR(LIST, N, v, nnt, *thermal, o.thermal, o.thermal_status);
    if (fluid) PARSFR(LIST, N, v, nnf, nnt, *fluid, o.fluid, o.fluid_status);
  }
  return true;
}

// A text entity: the value must be quoted (PARZVL); only CHANGE stores it.
// False (ISTAT set, with its box) when the statement fails.
bool change_text(bool change, std::string_view VALUE, std::span<const int> LIST, int N,
                 std::optional<TextList> thermal, std::optional<TextList> fluid, std::string_view routine,
                 Outcome& o, int& ISTAT) {
  const ModelStore& s = store();
  const int nnt = s.FLAGS(flag::kThermalNodes), nnf = s.FLAGS(flag::kFluidNodes);
  FStr<kValueText> text;
  // The quoted value is read before the SCALE test, so a badly quoted SCALE fails with PARZVL's
  // status rather than 2.
  PARZVL(VALUE, text.ref(), ISTAT);
  if (ISTAT != 0) return false;
  if (!change) {
    ISTAT = 2;
    SETERX("Cannot SCALE character data", 3, 2, routine);
    return false;
  }
  if (thermal) PARCNZ(LIST, N, text.view(), nnt, *thermal, o.thermal, o.thermal_status);
  if (fluid) PARCFZ(LIST, N, text.view(), nnf, nnt, *fluid, o.fluid, o.fluid_status);
  return true;
}

// The blocks of a fixed entity code for thermal and fluid nodes.
enum class Kind { None, Real, Text, Status };
struct NodeEntity {
  Kind kind = Kind::None;
  std::optional<std::span<double>> thermal_real, fluid_real;
  std::optional<TextList> thermal_text, fluid_text;
};

NodeEntity node_entity(int code) {
  ModelStore& s = store();
  const int nnt = s.FLAGS(flag::kThermalNodes), nnf = s.FLAGS(flag::kFluidNodes);
  NodeEntity e;
  // Codes 49 to 58 get no blocks here, because PARNOD hands the status arrays to PARCNS directly.
  if (code >= 49 && code <= 58) {
    e.kind = Kind::Status;
    return e;
  }
  switch (code) {
    // Code 1 is the only text entity with both thermal and fluid blocks; codes 24, 29 and 36 have
    // fluid blocks only, so their thermal nodes go uncounted.
    case 1:  // L
      e.kind = Kind::Text;
      e.thermal_text = TextList(s.LABEL).window(1, nnt);
      e.fluid_text = TextList(s.FLABEL).window(1, nnf);
      return e;
    case 24:  // FT
      e.kind = Kind::Text;
      e.fluid_text = TextList(s.FTYPE).window(1, nnf);
      return e;
    case 29:  // FRG
      e.kind = Kind::Text;
      e.fluid_text = TextList(s.FLRG).window(1, nnf);
      return e;
    case 36:  // FST
      e.kind = Kind::Text;
      e.fluid_text = TextList(s.FFST).window(1, nnf);
      return e;
    default:
      break;
  }
  // Any other code outside the quantity range stays Kind::None, which PARNOD refuses with status
  // 6.
  if (code < 1 || code > kLastQuantityCode) return e;
  // The second argument chooses the fluid block; a null result means the entity does not exist for
  // that kind of node.
  if (Block<double>* b = real_entity_block(code, false)) e.thermal_real = b->window(1, nnt);
  if (Block<double>* b = real_entity_block(code, true)) e.fluid_real = b->window(1, nnf);
  if (e.thermal_real || e.fluid_real) e.kind = Kind::Real;
  return e;
}

// The number of user defined entities of each kind.
struct UserCounts {
  int reals, ints, texts;
};
UserCounts user_counts() {
  const ModelStore& s = store();
  // SPRSIZ entries 5, 4 and 3 give the counts of reals, integers and texts, the order in which
  // PARUDE lays out the running indices.
  return {s.SPRSIZ(5), s.SPRSIZ(4), s.SPRSIZ(3)};
}

}  // namespace

void PARCNR(std::span<const int> LIST, int N, double VALUE, int NNT, std::span<double> BLOCK, int& COUNT,
            int& ISTAT) {
  store_value(LIST, N, NNT, false, VALUE, BLOCK, COUNT, ISTAT, "PARCNR");
}

// NNF is unused, because a fluid element is located from the node number and NNT alone.
void PARCFR(std::span<const int> LIST, int N, double VALUE, int /*NNF*/, int NNT, std::span<double> BLOCK,
            int& COUNT, int& ISTAT) {
  store_value(LIST, N, NNT, true, VALUE, BLOCK, COUNT, ISTAT, "PARCFR");
}

void PARSNR(std::span<const int> LIST, int N, double FACTOR, int NNT, std::span<double> BLOCK, int& COUNT,
            int& ISTAT) {
  scale_values(LIST, N, NNT, false, FACTOR, BLOCK, COUNT, ISTAT, "PARSNR");
}

void PARSFR(std::span<const int> LIST, int N, double FACTOR, int /*NNF*/, int NNT, std::span<double> BLOCK,
            int& COUNT, int& ISTAT) {
  scale_values(LIST, N, NNT, true, FACTOR, BLOCK, COUNT, ISTAT, "PARSFR");
}

void PARCNI(std::span<const int> LIST, int N, int VALUE, int NNT, std::span<int> BLOCK, int& COUNT,
            int& ISTAT) {
  store_value(LIST, N, NNT, false, VALUE, BLOCK, COUNT, ISTAT, "PARCNI");
}

void PARCFI(std::span<const int> LIST, int N, int VALUE, int /*NNF*/, int NNT, std::span<int> BLOCK,
            int& COUNT, int& ISTAT) {
  store_value(LIST, N, NNT, true, VALUE, BLOCK, COUNT, ISTAT, "PARCFI");
}

void PARCNZ(std::span<const int> LIST, int N, std::string_view VALUE, int NNT, TextList BLOCK, int& COUNT,
            int& ISTAT) {
  store_text(LIST, N, NNT, false, VALUE, BLOCK, COUNT, ISTAT);
}

void PARCFZ(std::span<const int> LIST, int N, std::string_view VALUE, int /*NNF*/, int NNT, TextList BLOCK,
            int& COUNT, int& ISTAT) {
  store_text(LIST, N, NNT, true, VALUE, BLOCK, COUNT, ISTAT);
}

void PARCNS(std::span<const int> LIST, int N, std::string_view VALUE, int /*NNF*/, int NNT,
            std::span<char> FLSTT, std::span<char> STATUS, std::span<char> STAT2, int& NTHERM, int& NFLUID,
            int& ITERR, int& IFERR) {
  // All four outputs are cleared first, so a refused value leaves both counts at zero.
  NTHERM = NFLUID = ITERR = IFERR = 0;
  const std::string_view kAll = "BDXFHJKQRS";
  // The value must be a single letter from the combined set; anything else sets both error flags
  // and returns before any node is touched.
  if (STRLNA(VALUE) != 1 || kAll.find(VALUE.front()) == std::string_view::npos) {
    std::string text = "Invalid definition of node status@<<" + std::string(VALUE) +
                       ">> is an invalid node status. Please refer to KORVEL User Manual.";
    if (text.size() > kStatusMessage) text.resize(kStatusMessage);
    SETERX(text, 3, 1, "PARCNS");
    ITERR = IFERR = 1;
    return;
  }
  const char letter = VALUE.front();
  // The letter's family decides which kind of node may take it, so a letter never crosses between
  // thermal and fluid nodes.
  const bool thermal_letter = kThermalLetters.find(letter) != std::string_view::npos;
  for (int k = 0; k < N; ++k) {
    const int node = LIST[at(k)];
    if (node <= NNT) {
      char& present = STATUS[at(node - 1)];
      if (thermal_letter && kThermalLetters.find(present) != std::string_view::npos) {
        // On success STAT2 and STATUS take the same letter.
        STAT2[at(node - 1)] = letter;
        present = letter;
        ++NTHERM;
      } else {
        // Each refused node prints its own box, and the loop carries on with the rest of the list.
        SETERX("Attempt to switch from thermal to fluid status@", 3, 2, "PARCNS");
        ITERR = 1;
      }
    } else {
      // The fluid node's letter sits at node - NNT in FLSTT.
      char& present = FLSTT[at(node - NNT - 1)];
      if (!thermal_letter && kFluidLetters.find(present) != std::string_view::npos) {
        present = letter;
        ++NFLUID;
      } else {
        SETERX("Attempt to switch from fluid to thermal status@", 3, 3, "PARCNS");
        IFERR = 1;
      }
    }
  }
}

void PARUDE(std::string_view KEY, int ICODE, std::span<const int> LIST, int N, std::string_view VALUE,
            int& NFLUID, int& NTHERM, int& ISTAT) {
  ISTAT = 0;
  NFLUID = NTHERM = 0;
  ModelStore& s = store();
  const int nnt = s.FLAGS(flag::kThermalNodes), nnf = s.FLAGS(flag::kFluidNodes);
  const bool change = text::equal(KEY, "CHANGE");
  const UserCounts u = user_counts();
  // The running index counts reals first, then integers, then texts: with 2 reals, 3 integers and
  // 1 text, ICODE -4 gives j 4, the second integer column.
  const int j = -ICODE;
  Outcome o;
  // Column c (1-based) of a block of values stored entity by entity.
  auto column = [](auto& block, int c, int nodes) {
    // Column c of a block with nodes elements per entity starts at (c - 1) * nodes + 1: column 2
    // with 10 nodes is elements 11 to 20.
    return block.window(static_cast<long long>(c - 1) * nodes + 1, nodes);
  };
  if (j >= 1 && j <= u.reals) {
    if (!change_real(change, VALUE, LIST, N, column(s.SPRNR, j, nnt), column(s.FSPRNR, j, nnf), o, ISTAT))
      return;
  } else if (j > u.reals && j <= u.reals + u.ints) {
    int v = 0;
    // The expression is evaluated before the SCALE test, so a bad expression reports its own
    // status first.
    PARIGT(VALUE, v, ISTAT);
    if (ISTAT != 0) return;
    if (!change) {
      ISTAT = 1;
      SETERX("Cannot SCALE integer data", 3, 1, "PARUDE");
      return;
    }
    const int c = j - u.reals;
    // Integer user entities are stored in both the thermal and the fluid column.
    PARCNI(LIST, N, v, nnt, column(s.SPRNI, c, nnt), o.thermal, o.thermal_status);
    PARCFI(LIST, N, v, nnf, nnt, column(s.FSPRNI, c, nnf), o.fluid, o.fluid_status);
  } else if (j > u.reals + u.ints && j <= u.reals + u.ints + u.texts) {
    const int c = j - u.reals - u.ints;
    const TextList thermal = TextList(s.SPRNC).window(static_cast<long long>(c - 1) * nnt + 1, nnt);
    const TextList fluid = TextList(s.FSPRNC).window(static_cast<long long>(c - 1) * nnf + 1, nnf);
    if (!change_text(change, VALUE, LIST, N, thermal, fluid, "PARUDE", o, ISTAT)) return;
  } else {
    // Not a user defined entity of this model: nothing to change.
    ISTAT = 6;
    SETERX("Invalid or unrecognised entity type", 3, 6, "PARUDE");
    return;
  }
  // The sum of the store statuses; the counts go back for PARNOD's test.
  ISTAT = o.thermal_status + o.fluid_status;
  NTHERM = o.thermal;
  NFLUID = o.fluid;
}

void PARNOD(std::string_view KEY, int ICODE, std::string_view REF, std::string_view VALUE, int MODEL,
            int& ISTAT) {
  ISTAT = 0;
  ModelStore& s = store();
  const int nnt = s.FLAGS(flag::kThermalNodes), nnf = s.FLAGS(flag::kFluidNodes);
  // The status also serves as the box number.
  auto fail = [&](int status, std::string_view text) {
    ISTAT = status;
    SETERX(text, 3, status, "PARNOD");
  };

  WorkMark mark;  // the WORKI top comes back on every return
  const int top = mark.saved_int_top();
  // The sum is taken in long long so it cannot overflow int; the list must fit between the saved
  // top and DYSTOR.
  if (static_cast<long long>(nnt) + top + 1 + nnf > s.FLAGS(flag::kDystor)) {
    fail(1, "Insufficient dynamic core@Increase DYSTOR");
    return;
  }
  mark.take_int(1 + nnt + nnf);
  // The list starts one past the saved top and has an entry for every node, the least room PARNDS
  // accepts.
  const std::span<int> list = s.WORKI.window(static_cast<long long>(top) + 1, nnt + nnf);
  int n = 0;
  // PARNDS prints boxes and sets statuses for its own failures, and these come back unchanged.
  PARNDS(REF, MODEL, nnt + nnf, list, n, ISTAT);
  if (ISTAT != 0) return;

  // Any KEY other than CHANGE is taken as SCALE.
  const bool change = text::equal(KEY, "CHANGE");
  Outcome o;
  if (ICODE < 0) {
    // PARUDE returns its counts with the fluid count first, and ISTAT comes back already summed.
    PARUDE(KEY, ICODE, list, n, VALUE, o.fluid, o.thermal, ISTAT);
  } else {
    const NodeEntity e = node_entity(ICODE);
    switch (e.kind) {
      case Kind::Real:
        if (!change_real(change, VALUE, list, n, e.thermal_real, e.fluid_real, o, ISTAT)) return;
        break;
      case Kind::Text:
        if (!change_text(change, VALUE, list, n, e.thermal_text, e.fluid_text, "PARNOD", o, ISTAT)) return;
        break;
      case Kind::Status:
        // SCALE is refused before PARCNS sees the letter.
        if (!change) {
          fail(8, "Cannot SCALE node status");
          return;
        }
        PARCNS(list, n, VALUE, nnf, nnt, s.FLSTT.window(1, nnf), s.STATUS.window(1, nnt),
               s.STAT2.window(1, nnt), o.thermal, o.fluid, o.thermal_status, o.fluid_status);
        break;
      case Kind::None:
        fail(6, "Invalid or unrecognised entity type");
        return;
    }
    // ISTAT is 0 at this point, so this makes it the sum of the two statuses.
    ISTAT += o.thermal_status + o.fluid_status;
  }

  // Some selected nodes lack the entity: a failure when none had it.
  if (ISTAT == 0 && o.thermal + o.fluid < n) {
    // With 5 nodes selected and 3 changed, the box goes out with 2 and ISTAT stays 0; with none
    // changed, it goes out with 3 and ISTAT becomes 7.
    const bool some = o.thermal + o.fluid > 0;
    SETERX("Fluid nodes selected for thermal only entity or vice versa", some ? 2 : 3, 7, "PARNOD");
    ISTAT = some ? 0 : 7;
  }
}

}  // namespace tnet
