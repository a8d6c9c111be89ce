// PRHEAD: the solution-status block above node tables and solver reports.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/edit.hpp"
#include "diagnostics/listing.hpp"
#include "diagnostics/strings.hpp"
#include "diagnostics/undefined.hpp"
#include "model/submodels.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

// A descriptor LFMTR chose, parsed once for the items it writes.
using Format = std::optional<edit::Descriptor>;

// The user number of an internal node (thermal nodes first, fluid nodes
// after them); 0 outside both.
int user_number(int node) {
  const ModelStore& s = store();
  const long long nnt = s.FLAGS(flag::kThermalNodes), nnf = s.FLAGS(flag::kFluidNodes);
  if (node >= 1 && node <= nnt) return s.NUMBR(node);
  if (node > nnt && node <= nnt + nnf) return s.FNUMB(node - nnt);
  return 0;
}

// A node named in the block: its user number and the digits written. An
// undefined node number has no user number; it is written in one column (an
// asterisk).
struct NodeRef {
  int node;
  int number;
  int digits;
};

NodeRef node_ref(int node) {
  if (SUNDCK(node)) return {node, node, 1};
  const int u = user_number(node);
  return {node, u, LENDGT(u)};
}

// Prints the path of the node's submodel over the record just written, from
// the column after that record's text. False when the path cannot be built.
bool print_path(int node, int column) {
  ModelStore& s = store();
  std::vector<Name24> names;
  int nlev = 0, ierr = 0;
  SCCNAM(s.MDIR, mdir::kRows, s.FLAGS(flag::kSubmodels), s.NAMM, NDSSMD(node), names, nlev, ierr);
  if (ierr != 0) return false;
  LSPCNM(names, nlev, column, cc::WIDTH());
  return true;
}

// "CSGMIN =" V "  AT NODE " N " IN SUB-MODEL  " and the node's path.
bool node_line(std::string_view label, const Format& desc, double value, const NodeRef& n) {
  edit::Record r;
  r.A(" ").A(label).put(desc, value).A("  AT NODE ").I(n.digits, n.number).A(" IN SUB-MODEL  ");
  listing_line(r.str());
  return print_path(n.node, 44 + n.digits);
}

}  // namespace

void PRHEAD() {
  const NodeRef ncsg = node_ref(cc::NCSGMN());
  const NodeRef fncsg = node_ref(cc::FNCSGM());

  const Format d_timen = edit::parse_descriptor(LFMTR(10, 2, 2, cc::TIMEN()).trim());
  const Format d_enbalr = edit::parse_descriptor(LFMTR(7, 4, 1, cc::ENBALR()).trim());
  const Format d_csgmin = edit::parse_descriptor(LFMTR(10, 4, 4, cc::CSGMIN()).trim());
  const Format d_dtcour = edit::parse_descriptor(LFMTR(10, 4, 4, cc::DTCOUR()).trim());
  const Format d_dtimeu = edit::parse_descriptor(LFMTR(10, 4, 4, cc::DTIMEU()).trim());
  const Format d_enbala = edit::parse_descriptor(LFMTR(10, 4, 4, cc::ENBALA()).trim());
  const Format d_fcsgmn = edit::parse_descriptor(LFMTR(10, 4, 4, cc::FCSGMN()).trim());
  const Format d_relxmc = edit::parse_descriptor(LFMTR(10, 4, 4, cc::RELXMC()).trim());

  listing_need(10);

  const std::string_view solver = cc::SOLVER().view();
  const std::string_view module = cc::MODULE().view();
  const int width = cc::WIDTH();
  const std::string_view cyc = solver.substr(0, 2) == "CY" ? "-CYC" : "    ";

  // The first record: the time, the module and the first figure.
  auto first = [&](std::string_view label, const Format* desc, double value) {
    edit::Record r;
    r.A(" ").A(" TIMEN =").put(d_timen, cc::TIMEN()).A("      MODULE ").A(module).A(cyc).A(label);
    if (desc != nullptr) r.put(*desc, value);
    return r;
  };
  // The second group stays on the first record when the line fits (6 blanks
  // between), else it starts a record of its own.
  auto second = [&](edit::Record& r, bool wide) -> edit::Record& {
    if (wide) return r.X(6);
    listing_line(r.str());
    r = edit::Record();
    return r.A(" ");
  };

  // Each kind's second group joins the first record above its own width limit.
  listing_line(" ");
  if (text::equal(solver, "SSTH") || solver.substr(0, 4) == "SSFL") {
    const bool ssfl = solver.substr(0, 4) == "SSFL";
    edit::Record r = first("  LOOPCT =", nullptr, 0.0);
    r.I(6, cc::LOOPCT());
    second(r, width > (ssfl ? 125 : 101))
        .A("ENBALA =")
        .put(d_enbala, cc::ENBALA())
        .A("      ENBALR =")
        .put(d_enbalr, cc::ENBALR());
    if (ssfl) r.A("    DTCOUR = ").put(d_dtcour, cc::DTCOUR());
    listing_line(r.str());
  } else if (solver.substr(2, 2) == "TH") {
    listing_line(first("  DTIMEU =", &d_dtimeu, cc::DTIMEU()).str());
    if (!node_line("CSGMIN =", d_csgmin, cc::CSGMIN(), ncsg)) return;
  } else if (solver.substr(2, 4) == "FL1P") {
    const bool fltmts = text::equal(module, "FLTMTS");
    edit::Record r = first("  RELXMC =", &d_relxmc, cc::RELXMC());
    second(r, width > (fltmts ? 128 : 108));
    if (fltmts) r.A("FSTEPS =").I(6, cc::FSTEPS()).A("      ");
    r.A("DTIMEU =").put(d_dtimeu, cc::DTIMEU()).A("      DTCOUR =").put(d_dtcour, cc::DTCOUR());
    listing_line(r.str());
    if (!node_line("CSGMIN =", d_csgmin, cc::CSGMIN(), ncsg)) return;
    if (fltmts && !node_line("FCSGMN =", d_fcsgmn, cc::FCSGMN(), fncsg)) return;
  } else if (solver.substr(2, 4) == "FL2P") {
    edit::Record r = first("  DTIMEU =", &d_dtimeu, cc::DTIMEU());
    second(r, width > 84).A("DTCOUR =").put(d_dtcour, cc::DTCOUR());
    listing_line(r.str());
    listing_line("");
  } else {
    edit::Record r;
    r.A(" ").A(" TIMEN =").put(d_timen, cc::TIMEN());
    listing_line(r.str());
  }
  listing_line("");
  listing_line("");
}

}  // namespace tnet
