// PRHCND, PRHGNP, PRHGFP, PRHGGV, PRCCND and PRCWTR: the columns of
// conductor items of the CSV table. The title writers walk the sequences
// as the collectors do (the thermal walk counting per owner submodel) and
// keep each conductor they title, so that the cells follow the titles one
// for one.
#include <string>
#include <vector>

#include "diagnostics/edit.hpp"
#include "diagnostics/messages.hpp"
#include "model/submodels.hpp"
#include "parameters/csv.hpp"
#include "parameters/csv_impl.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "store/work.hpp"

namespace tnet {

namespace {

// Titles are cut to 256 characters after quoting.
constexpr std::size_t kTitleLength = 256;

// The path of submodel MODEL from the main model ("ORBITER1X:PANEL"); false
// when it cannot be built.
bool submodel_path(int MODEL, std::string& path) {
  FStr<256> text;
  int len = 0, ierr = 0;
  LSUBMD("ALL", MODEL, len, text.span(), ierr);
  // A length below 1 is treated as a failure too.
  if (ierr != 0 || len < 1) return false;
  path = std::string(text.view().substr(0, static_cast<std::size_t>(len)));
  return true;
}

// The name of NODE relative to the submodel whose path is BASE: its user
// number for a node of that submodel, the path below it, ":" and the number
// for a node further down, and its full name (path from the main model, ":"
// and the number) for a node outside that submodel's tree, which no
// relative name can reach.
std::string node_name(int NODE, std::string_view base) {
  std::string number = edit::I(10, NODNUM(NODE));
  // The user number in I10 with its leading blanks removed.
  number.erase(0, number.find_first_not_of(' '));
  std::string full = std::string(SUBMDN(NODE, "ALL").trim()) + ":" + number;
  const std::string head = std::string(base) + ":";
  // head ends with ":", so for base "ORBITER1X:PANEL" a node "ORBITER1X:PANEL:DOOR:12" becomes
  // "DOOR:12", while "ORBITER1X:PANEL2:3" or "ORBITER1X:BOX:3" keeps its full name.
  if (full.compare(0, head.size(), head) == 0) return full.substr(head.size());
  return full;
}

// ,"PREFIX(FIRST,SECOND)" or ,"PREFIX(FIRST,SECOND,COUNT)", cut at 256.
std::string conductor_title(std::string_view prefix, const std::string& first, const std::string& second,
                            int count) {
  std::string t = std::string(prefix) + "(" + first + "," + second;
  // Only a conductor after the first between the same pair of nodes gets its count as a third
  // index.
  if (count != 1) {
    std::string c = edit::I(10, count);
    c.erase(0, c.find_first_not_of(' '));
    t += "," + c;
  }
  t += ")";
  // csv::quoted encloses the reference; the leading "," starts the column.
  t = "," + csv::quoted(t);
  if (t.size() > kTitleLength) t.resize(kTitleLength);
  return t;
}

// The visitor of PRHGNP and PRHGFP: titles named from the owner submodel.
class OwnerTitles final : public ConductorVisitor {
 public:
  OwnerTitles(std::string_view type, int row, bool neighbour_first, int unit, std::string_view routine,
              std::vector<int>& kept)
      : type_(type),
        row_(row),
        neighbour_first_(neighbour_first),
        unit_(unit),
        routine_(routine),
        kept_(kept) {}

  bool found(const ConductorFind& f) override {
    // Set before any check, so IFOUND is 1 even when this conductor's title then fails.
    found_ = 1;
    int owner = 0;
    SUBMDE(f.conductor, row_, owner);
    std::string path;
    // SUBMDE gives the owner submodel of the conductor for MDIR row row_; an owner of 0 or a path
    // that cannot be built is status 1.
    if (owner == 0 || !submodel_path(owner, path)) {
      status_ = 1;
      csv::failure("Error interpreting Conductor submodel@Contact Central Support", 1, routine_);
      return false;
    }
    std::string prefix(type_);
    const std::size_t colon = path.find(':');
    // The path without its first name gives the owner part: type "GR" and path "ORBITER1X:SUB1"
    // make "GR:SUB1:", hence "GR:SUB1:(5,7)"; an owner that is the main model (no ":") adds
    // nothing.
    if (colon != std::string::npos) prefix += path.substr(colon) + ":";
    const std::string scanned = node_name(f.scanned, path), other = node_name(f.neighbour, path);
    // GF titles name the neighbour node first; every other type names the scanned node first.
    const std::string title = neighbour_first_ ? conductor_title(prefix, other, scanned, f.count)
                                               : conductor_title(prefix, scanned, other, f.count);
    // The conductor is kept before its title is written, so it stays in KEEP.members even if that
    // write fails.
    kept_.push_back(f.conductor);
    if (const int ios = csv::put(unit_, title); ios != 0) {
      status_ = 2;
      csv::failure("Error writing to csv file@" + csv::write_error(ios, false), 2, routine_);
      return false;
    }
    return true;
  }

  int status() const { return status_; }
  int found_any() const { return found_; }

 private:
  std::string_view type_;
  int row_;
  bool neighbour_first_;
  int unit_;
  std::string_view routine_;
  std::vector<int>& kept_;
  int status_ = 0, found_ = 0;
};

// The visitor of PRHGGV: titles with the item's prefix, named from the
// reference submodel.
class GvTitles final : public ConductorVisitor {
 public:
  GvTitles(std::string_view prefix, std::string base, int seq, int unit, std::vector<int>& kept)
      : prefix_(prefix), base_(std::move(base)), seq_(seq), unit_(unit), kept_(kept) {}

  bool found(const ConductorFind& f) override {
    found_ = 1;
    // As in OwnerTitles, the conductor is kept before its write is tried.
    kept_.push_back(f.conductor);
    const std::string title = conductor_title(text::rtrim(prefix_), node_name(f.scanned, base_),
                                              node_name(f.neighbour, base_), f.count);
    if (const int ios = csv::put(unit_, title); ios != 0) {
      // A write failure is 2 for a positive sequence number and 1 otherwise.
      status_ = seq_ > 0 ? 2 : 1;
      csv::failure("Error writing to csv file@" + csv::write_error(ios, false), status_, "PRHGGV");
      return false;
    }
    return true;
  }
  // A failed search is status 3 with its box.
  void search_failed(int, int) override {
    status_ = 3;
    csv::failure("Error searching node pair list@Contact Central Support", 3, "PRHGGV");
  }

  int status() const { return status_; }
  int found_any() const { return found_; }

 private:
  std::string_view prefix_;
  std::string base_;
  int seq_;
  int unit_;
  std::vector<int>& kept_;
  int status_ = 0, found_ = 0;
};

}  // namespace

void PRHGNP(const NodeLists& LISTS, int ISEQ, const Block<int>& NCSEQ, const Block<int>& NCSP, int LOW,
            int HIGH, int IROW, std::string_view TYPE, int NNF, int NNT, int ISUB, int IUNIT, int& ISTAT,
            int& IFOUND, std::vector<int>& KEPT) {
  OwnerTitles titles(TYPE, IROW, TYPE == "GF", IUNIT, "PRHGNP", KEPT);
  walk_thermal_conductors(LISTS, ISEQ, NCSEQ, NCSP, LOW, HIGH, NNF, NNT, ISUB, IROW, titles);
  ISTAT = titles.status();
  IFOUND = titles.found_any();
}

void PRHGFP(const NodeLists& LISTS, int ISEQ, const Block2<int>& FNPAIR, const Block<int>& FCSEQ,
            const Block<int>& FCSP, int LOW, int HIGH, int ISECT, int LFCSEQ, int IROW, std::string_view TYPE,
            int NLINKS, int NNF, int NNT, const Block<char>& STATUS, int IUNIT, int& ISTAT, int& IFOUND,
            std::vector<int>& KEPT) {
  OwnerTitles titles(TYPE, IROW, TYPE == "GF", IUNIT, "PRHGFP", KEPT);
  walk_fluid_conductors(LISTS, ISEQ, FNPAIR, FCSEQ, FCSP, LOW, HIGH, ISECT, LFCSEQ, IROW, NLINKS, NNF, NNT,
                        STATUS, titles);
  ISTAT = titles.status();
  IFOUND = titles.found_any();
}

void PRHGGV(const NodeLists& LISTS, int ISEQ, const Block<int>& VSEQ, int LOW, int HIGH, int MREF,
            std::string_view PREFIX, int IUNIT, int& ISTAT, int& IFOUND, std::vector<int>& KEPT) {
  ISTAT = IFOUND = 0;
  std::string base;
  // Node names of GV titles are relative to MREF's path (PRHCND passes the first submodel of the
  // reference).
  if (!submodel_path(MREF, base)) {
    ISTAT = 4;
    csv::failure("Error interpreting Conductor submodel@Contact Central Support", 4, "PRHGGV");
    return;
  }
  GvTitles titles(PREFIX, base, ISEQ, IUNIT, KEPT);
  (void)walk_gv_conductors(LISTS, ISEQ, VSEQ, LOW, HIGH, titles);
  ISTAT = titles.status();
  IFOUND = titles.found_any();
}

void PRHCND(int ICODE, std::string_view REF, std::string_view PREFIX, std::string_view ITEM, int MODEL,
            int IUNIT, int& IERR, CsvItemSelection& KEEP) {
  IERR = 0;
  ModelStore& s = store();
  // PARCNP builds its node lists in WORKI; the mark frees them on every return.
  WorkMark mark;  // the WORKI top comes back on every exit
  const ConductorKind* kind = conductor_kind(ICODE);
  if (kind == nullptr) {
    IERR = 1;
    csv::failure("Invalid entity type - not a conductor", 1, "PRHCND");
    return;
  }
  const int nnt = s.FLAGS(flag::kThermalNodes), nnf = s.FLAGS(flag::kFluidNodes);
  int n1 = 0, n2 = 0, l1 = 0, l2 = 0, iseq = 0, mfirst = 0, mlast = 0;
  // PARCNP resolves REF into two node lists in WORKI (n1 at l1, n2 at l2), a sequence number iseq
  // and the submodel span mfirst..mlast; a non-zero IERR is passed back.
  PARCNP(REF, MODEL, s.FLAGS(flag::kDystor), s.FLAGS(flag::kSubmodels), nnf, nnt, s.WORKI,
         s.FLAGS(flag::kWorkiTop), n1, n2, l1, l2, iseq, mfirst, mlast, IERR);
  if (IERR != 0) return;

  KEEP.kind = CsvItemKind::Conductor;
  KEEP.code = ICODE;
  KEEP.members.clear();
  int low = 0, high = 0, found = 0;
  item_range(*kind, mfirst, mlast, low, high);
  NodeLists lists{s.WORKI.window(l1, n1), n1, s.WORKI.window(l2, n2), n2};
  // For these kinds the two node lists are swapped before any walk.
  if (kind->exchanged) lists = {lists.list2, lists.n2, lists.list1, lists.n1};
  // A kind with neither a sublist nor a section is walked through the GV sequence; otherwise the
  // thermal walk runs first and the fluid walk after it, so the thermal conductors come first in
  // KEEP.members.
  if (kind->sublist == 0 && kind->section == 0) {
    PRHGGV(lists, iseq, s.VSEQ, low, high, mfirst, PREFIX, IUNIT, IERR, found, KEEP.members);
  } else {
    if (kind->sublist != 0)
      PRHGNP(lists, iseq, s.NCSEQ, s.NCSP, low, high, kind->mdir_row, kind->name, nnf, nnt, kind->sublist,
             IUNIT, IERR, found, KEEP.members);
    int fluid_found = 0;
    // The fluid walk runs only if the thermal walk did not fail.
    if (IERR == 0)
      PRHGFP(lists, iseq, s.FNPAIR, s.FCSEQ, s.FCSP, low, high, kind->section, s.FLAGS(flag::kFcseqLength),
             kind->mdir_row, kind->name, s.FLAGS(flag::kLinks), nnf, nnt, s.STATUS, IUNIT, IERR, fluid_found,
             KEEP.members);
    found = found != 0 || fluid_found != 0 ? 1 : 0;
  }
  // A clean walk that titled nothing is error 2; nothing was written for this item.
  if (IERR == 0 && found == 0) {
    IERR = 2;
    csv::failure("No matching conductors found@" + message_value(ITEM), 2, "PRHCND");
  }
}

void PRCWTR(std::span<const int> WLIST, int N, const Block<double>& BLOCK, int IUNIT, int& ISTAT) {
  ISTAT = 0;
  for (int i = 0; i < N; ++i) {
    // BLOCK is indexed by the kept conductor numbers; each value becomes a real cell.
    const int ios = csv::put(IUNIT, csv::real_cell(BLOCK(WLIST[static_cast<std::size_t>(i)])));
    if (ios != 0) {
      ISTAT = 1;
      csv::failure("Error writing to csv file@" + csv::write_error(ios, true), 1, "PRCWTR");
      return;
    }
  }
}

void PRCCND(const CsvItemSelection& ITEM, int IUNIT, int& ISTAT) {
  ISTAT = 0;
  const ConductorKind* kind = conductor_kind(ITEM.code);
  if (kind == nullptr) {
    ISTAT = 1;
    csv::failure("Invalid entity type - not a conductor@" + message_value(ITEM.item), 1, "PRCCND");
    return;
  }
  // Happens when the header kept no conductor for the item, e.g. after its IERR 2.
  if (ITEM.members.empty()) {
    ISTAT = 3;
    csv::failure("No matching conductors found@" + message_value(ITEM.item), 3, "PRCCND");
    return;
  }
  // kind->values gives the block of real values for this conductor code, read at the moment of the
  // row.
  PRCWTR(ITEM.members, static_cast<int>(ITEM.members.size()), kind->values(store()), IUNIT, ISTAT);
}

}  // namespace tnet
