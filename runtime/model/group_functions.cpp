// GRPMAX, GRPMIN and GRPSUM: one walk, three ways of combining.
#include <string>

#include "diagnostics/messages.hpp"
#include "diagnostics/undefined.hpp"
#include "model/entities.hpp"
#include "model/groups.hpp"
#include "model/groups_impl.hpp"
#include "model/selection.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

// routine prefixes the messages, word names the result in the no-value message, and start is the
// reduction's initial value.
struct Family {
  const char* routine;
  const char* word;
  double start;
};

Family family(GroupReduce r) {
  switch (r) {
    case GroupReduce::Max:
      // Max starts at -SRLMAX() and Min at SRLMAX(), so the first defined value beyond the start
      // replaces it.
      return {"GRPMAX", "Maximum", -SRLMAX()};
    case GroupReduce::Min:
      return {"GRPMIN", "Minimum", SRLMAX()};
    default:
      return {"GRPSUM", "Sum", 0.0};
  }
}

// Within 1..48 this excludes codes 1, 24, 29 and 36..48, which are the character and status codes.
bool accepted_fixed(int code) {
  return (code >= 2 && code <= 23) || (code >= 25 && code <= 28) || (code >= 30 && code <= 35);
}

}  // namespace

double group_reduce(GroupReduce how, std::string_view ZLABEL, std::string_view ZENT, int MODEL,
                    const unsigned char* marks) {
  const Family fam = family(how);
  const std::string routine = fam.routine;
  double r = fam.start;
  int code = 0;
  for (int c = 1; c <= kLastQuantityCode && code == 0; ++c)
    if (text::equal(ENTNAM(c).view(), ZENT)) code = c;
  auto refuse = [&](int number, std::string_view why) {
    SETERX(
        text::padded(routine + ": Invalid entity type " + std::string(ZENT) + "@The" + std::string(why), 200),
        3, number, routine);
    return undefined_double();
  };
  if (code == 0) {
    int user = 0;
    SPRENT(ZENT, user);
    // Only real user entities, codes 101..199, are accepted.
    if (user <= 100 || user >= 200) return refuse(1, " supplied entity is not a real nodal entity");
    code = user;
  } else if (!accepted_fixed(code)) {
    return refuse(2, " supplied entity is not a real nodal entity or is unrecognised");
  }
  if (!legal_model_number(MODEL)) {
    report_illegal_model(1, routine);
    return undefined_double();
  }

  const ModelStore& s = store();
  const int nnd = s.FLAGS(flag::kThermalNodes), nsub = s.FLAGS(flag::kSubmodels);
  int m = 0, e = 0;
  model_scope(MODEL, m, e);
  bool found = false;
  // One node: false ends the walk with an error.
  auto visit = [&](int node) {
    // With marks, only the kSelected bit is read. Without them, each node goes through NDOFZL, and
    // a nonzero ierr ends the walk with the undefined value.
    if (marks != nullptr) {
      if ((marks[node] & group_mark::kSelected) == 0) return true;
    } else {
      int ierr = 0;
      const bool selected = NDOFZL(MODEL, nsub, nnd, node, 1, routine, ZLABEL, ierr);
      if (ierr != 0) return false;
      if (!selected) return true;
    }
    const double* v = real_entity_value(code, node);
    // Nodes that have no block for the code, such as a thermal node for a fluid-only code, are
    // skipped along with nodes whose value is undefined. Neither sets found.
    if (v == nullptr || SLUNDF(*v)) return true;
    found = true;
    const double x = *v;
    switch (how) {
      case GroupReduce::Max:
        if (x > r) r = x;
        break;
      case GroupReduce::Min:
        if (x < r) r = x;
        break;
      case GroupReduce::Sum:
        r = r + x;
        break;
    }
    return true;
  };
  // Thermal nodes of the scope are walked first, then fluid nodes, whose index j becomes internal
  // node nnd + j.
  for (int n = s.MDIR(mdir::kThermalNodes, m) + 1; n <= s.MDIR(mdir::kThermalNodes, e); ++n)
    if (!visit(n)) return undefined_double();
  for (int j = s.MDIR(mdir::kFluidNodes, m) + 1; j <= s.MDIR(mdir::kFluidNodes, e); ++j)
    if (!visit(nnd + j)) return undefined_double();
  // Even a sum is reported as undefined when no node contributed, rather than returning 0.
  if (!found) {
    SETERX(text::padded(routine + ": No nodes of ZLABEL found with a value set for ZENT@" + fam.word +
                            " set to be the undefined value",
                        200),
           3, 3, routine);
    return undefined_double();
  }
  return r;
}

// Null marks make each node of the scope be tested by NDOFZL.
double GRPMAX(std::string_view ZLABEL, std::string_view ZENT, int MODEL) {
  return group_reduce(GroupReduce::Max, ZLABEL, ZENT, MODEL, nullptr);
}

double GRPMIN(std::string_view ZLABEL, std::string_view ZENT, int MODEL) {
  return group_reduce(GroupReduce::Min, ZLABEL, ZENT, MODEL, nullptr);
}

double GRPSUM(std::string_view ZLABEL, std::string_view ZENT, int MODEL) {
  return group_reduce(GroupReduce::Sum, ZLABEL, ZENT, MODEL, nullptr);
}

}  // namespace tnet
