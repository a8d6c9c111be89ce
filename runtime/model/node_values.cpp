// SETNDR, STORMM and FINITS.
#include "model/node_values.hpp"

#include <string>

#include "diagnostics/messages.hpp"
#include "fluids/solvers/common/initial_states.hpp"
#include "model/entities.hpp"
#include "model/selection.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "store/work.hpp"

namespace tnet {

namespace {

// Fixed codes of the real node entities that can be set and watched.
bool real_node_code(int code) {
  // Three closed ranges of fixed codes; 24, 29 and any code above 35 fall outside them, so SETNDR
  // and STORMM refuse them as real node entities.
  return (code >= 2 && code <= 23) || (code >= 25 && code <= 28) || (code >= 30 && code <= 35);
}

// The kind of a user defined entity code (1 real, 2 integer, 3 character),
// 0 when it names none.
int user_kind(int code) {
  // Codes of 100 and below are never asked of SPRNAM and always give kind 0; above 100, SPRNAM
  // decides, and a code naming nothing leaves kind at 0.
  if (code <= 100) return 0;
  int kind = 0, index = 0;
  FStr<18> name;
  // Only the kind is kept; the index and name SPRNAM fills are discarded.
  SPRNAM(code, kind, index, name.ref());
  return kind;
}

}  // namespace

void SETNDR(std::string_view ZLABEL, std::string_view ZENT, double VALUE, int MODEL) {
  const int code = node_entity_code(ZENT);
  // Admits a fixed real code or a user defined entity of kind 1, so integer and character user
  // entities are refused here.
  if (!(real_node_code(code) || user_kind(code) == 1)) {
    std::string text = "SETNDR: Invalid entity type " + std::string(ZENT) +
                       "@The supplied entity is unrecognised or not a real nodal entity";
    // The message is cut to 200 characters, so a very long ZENT is shortened in it.
    if (text.size() > 200) text.resize(200);
    SETERX(text, 3, 1, "SETNDR");
    return;
  }
  // The entity is checked first, so a call with both a bad entity and a bad model reports only the
  // entity.
  if (!legal_model_number(MODEL)) {
    report_illegal_model(1, "SETNDR");
    return;
  }
  const ModelStore& s = store();
  const int nnd = s.FLAGS(flag::kThermalNodes), nsub = s.FLAGS(flag::kSubmodels);
  int m = 0, e = 0;
  // model_scope yields the first and last submodel m and e; each loop below takes the node numbers
  // after MDIR's entry for m up to its entry for e.
  model_scope(MODEL, m, e);
  auto set = [&](int node) {
    int ierr = 0;
    // A node NDOFZL rejects is skipped, whether ZLABEL does not select it or the test set ierr;
    // that ierr is not passed on.
    if (!NDOFZL(MODEL, nsub, nnd, node, 1, "SETNDR", ZLABEL, ierr)) return;
    // A null pointer means this node's kind has no such entity, so the node is passed over without
    // a message.
    if (double* v = real_entity_value(code, node)) *v = VALUE;
  };
  for (int n = s.MDIR(mdir::kThermalNodes, m) + 1; n <= s.MDIR(mdir::kThermalNodes, e); ++n) set(n);
  // Fluid node j is internal node nnd + j, e.g. with nnd = 50 fluid node 3 is node 53, which is
  // how the entity routines address it.
  for (int j = s.MDIR(mdir::kFluidNodes, m) + 1; j <= s.MDIR(mdir::kFluidNodes, e); ++j) set(nnd + j);
}

void STORMM(std::string_view ZENT, std::string_view ZMIN, std::string_view ZTMIN, std::string_view ZMAX,
            std::string_view ZTMAX) {
  const int code = node_entity_code(ZENT);
  const int cmin = node_entity_code(ZMIN), cmax = node_entity_code(ZMAX);
  const int ctmin = node_entity_code(ZTMIN), ctmax = node_entity_code(ZTMAX);
  // Kind 1 for a fixed real code, else the user kind for codes above 100; the test then keeps only
  // kinds 1 and 2, so character entities fail.
  const int kind = real_node_code(code) ? 1 : (code > 100 ? user_kind(code) : 0);
  if (kind < 1 || kind > 2 || user_kind(cmin) != kind || user_kind(cmax) != kind || user_kind(ctmin) != 1 ||
      user_kind(ctmax) != 1) {
    SETERX(
        "STORMM: One or more invalid entity type@The supplied entity is unrecognised or not a real nodal entity. Arguments 2 - 5 must be user defined entities.",
        3, 1, "STORMM");
    return;
  }
  const ModelStore& s = store();
  // Every extreme updated in this call is stamped with this one time.
  const double time = cc::TIMEN();
  const int nodes = s.FLAGS(flag::kThermalNodes) + s.FLAGS(flag::kFluidNodes);
  // The time entities are read after the value and the extremes, so an
  // entity passed in two roles sees the value written first.
  auto keep = [&](auto v, auto* vmin, auto* vmax, int node) {
    // Strict tests: a tie keeps the stored extreme and its earlier time. Both tests run, so one
    // value can move the minimum and the maximum in the same call.
    if (v > *vmax) {
      *vmax = v;
      *real_entity_value(ctmax, node) = time;
    }
    if (v < *vmin) {
      *vmin = v;
      *real_entity_value(ctmin, node) = time;
    }
  };
  // All internal nodes, thermal first and then fluid, whatever the model: STORMM takes no model or
  // label.
  for (int node = 1; node <= nodes; ++node) {
    // The lambda is generic, so an integer ZENT keeps integer extremes while the times stay real.
    if (kind == 1) {
      const double* v = real_entity_value(code, node);
      if (v != nullptr) keep(*v, real_entity_value(cmin, node), real_entity_value(cmax, node), node);
    } else {
      const int* v = int_entity_value(code, node);
      if (v != nullptr) keep(*v, int_entity_value(cmin, node), int_entity_value(cmax, node), node);
    }
  }
}

void FINITS(std::string_view ZLABEL, int MODEL) {
  ModelStore& s = store();
  // The WorkMark restores the WORKI top on every exit, early returns included.
  WorkMark mark;  // gives the node list back on every return
  const int top = mark.saved_int_top();
  const int nfn = s.FLAGS(flag::kFluidNodes);
  // Summed in long long so a large top cannot overflow int; lack of room stops the run rather than
  // giving a FAILURE box.
  if (static_cast<long long>(top) + nfn > s.FLAGS(flag::kDystor))
    fatal("Insufficient dynamic core", 1, "FINITS");
  // Reserved before the model check; the mark gives it back either way.
  mark.take_int(nfn);
  if (!legal_model_number(MODEL)) {
    report_illegal_model(1, "FINITS");
    return;
  }
  int m = 0, e = 0;
  model_scope(MODEL, m, e);
  // A scope without fluid nodes selects nothing, so LSCHND is not called.
  if (s.MDIR(mdir::kFluidNodes, e) <= s.MDIR(mdir::kFluidNodes, m)) return;

  int ierr = 0, n = 0;
  // LSCHND writes the selected internal node numbers into the nfn words at top and their count
  // into n.
  LSCHND(MODEL, nfn, "FLUID", 1, "FINITS", MODEL, ZLABEL, ierr, s.WORKI.window(top, nfn), n);
  if (ierr != 0) fatal("Failed to initialise fluid state@", 2, "FINITS");
  const int nnd = s.FLAGS(flag::kThermalNodes);
  // Subtracting nnd turns the internal number into the fluid index, e.g. with nnd = 50 node 53 is
  // fluid node 3.
  for (int k = 0; k < n; ++k) fluid::complete_node_state(s.WORKI(top + k) - nnd);
}

}  // namespace tnet
