// PRHNOD, PRCNOD, ENTNTP, PRCUDE and the node cell writers PRCWNR, PRCWFR,
// PRCWNI, PRCWFI, PRCWNZ, PRCWFZ: the columns of node items of the CSV
// table.
#include <optional>
#include <string>

#include "diagnostics/edit.hpp"
#include "diagnostics/messages.hpp"
#include "diagnostics/strings.hpp"
#include "model/entities.hpp"
#include "model/submodels.hpp"
#include "parameters/csv.hpp"
#include "parameters/csv_impl.hpp"
#include "parameters/node_refs_impl.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "store/work.hpp"

namespace tnet {

namespace {

constexpr int kLastCellCode = 36;  // codes 37 and above have no cells
constexpr std::size_t kTitleLength = 300;
constexpr std::size_t kEntityInMessage = 100;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// The blocks that hold a fixed entity code's values for thermal and fluid
// nodes (real or text); none for a kind of node that lacks the entity.
struct NodeBlocks {
  std::optional<std::span<const double>> thermal_real, fluid_real;
  std::optional<TextList> thermal_text, fluid_text;
};

NodeBlocks node_blocks(int code) {
  ModelStore& s = store();
  const int nnt = s.FLAGS(flag::kThermalNodes), nnf = s.FLAGS(flag::kFluidNodes);
  NodeBlocks b;
  switch (code) {
    case 1:  // L
      b.thermal_text = TextList(s.LABEL).window(1, nnt);
      b.fluid_text = TextList(s.FLABEL).window(1, nnf);
      return b;
    case 24:  // FT
      b.fluid_text = TextList(s.FTYPE).window(1, nnf);
      return b;
    case 29:  // FRG
      b.fluid_text = TextList(s.FLRG).window(1, nnf);
      return b;
    case 36:  // FST
      b.fluid_text = TextList(s.FFST).window(1, nnf);
      return b;
    default:
      break;
  }
  if (code < 1 || code > kLastCellCode) return b;
  if (Block<double>* t = real_entity_block(code, false)) b.thermal_real = t->window(1, nnt);
  if (Block<double>* f = real_entity_block(code, true)) b.fluid_real = f->window(1, nnf);
  return b;
}

// Column c (1-based) of a block of values stored entity by entity.
template <class B>
auto column(B& block, int c, int nodes) {
  return block.window(static_cast<long long>(c - 1) * nodes + 1, nodes);
}

// The title of node n for the entity text e: e, the node's path below the
// main model and ":" when it lies in a submodel, and its user number, with
// every blank outside quotes removed.
std::string node_title(std::string_view e, int node) {
  std::string t = "," + std::string(e);
  if (NDSSMD(node) != 1) {
    const std::string path(SUBMDN(node, "ALL").trim());
    const std::size_t colon = path.find(':');
    if (colon != std::string::npos) t += path.substr(colon) + ":";
  }
  t += edit::I(10, NODNUM(node));
  FStr<kTitleLength> out;
  int inquote = 0, count = 0;
  SDBLKX(t, inquote, out.ref(), count);
  return std::string(out.trim());
}

void write_failure(int ios, std::string_view routine) {
  csv::failure("Error writing to csv file@" + csv::write_error(ios, true), 1, routine);
}

// One writer walk: the thermal writers take the list's front up to its first
// fluid node, the fluid writers its fluid nodes; cell(e) gives the cell of
// element e (0-based) of the block. Stops at the first failed write.
template <class Cell>
void write_walk(std::span<const int> LIST, int N, int NNT, bool fluid, Cell cell, int IUNIT, int& ISTAT,
                std::string_view routine) {
  ISTAT = 0;
  for (int k = 0; k < N; ++k) {
    const int node = LIST[at(k)];
    if (!fluid && node > NNT) return;
    if (fluid && node <= NNT) continue;
    const int ios = csv::put(IUNIT, cell(at(fluid ? node - NNT - 1 : node - 1)));
    if (ios != 0) {
      ISTAT = 1;
      write_failure(ios, routine);
      return;
    }
  }
}

}  // namespace

void PRCWNR(std::span<const int> LIST, int N, int NNT, std::span<const double> BLOCK, int IUNIT, int& ISTAT) {
  write_walk(
      LIST, N, NNT, false, [&](std::size_t e) { return csv::real_cell(BLOCK[e]); }, IUNIT, ISTAT, "PRCWNR");
}
void PRCWFR(std::span<const int> LIST, int N, int /*NNF*/, int NNT, std::span<const double> BLOCK, int IUNIT,
            int& ISTAT) {
  write_walk(
      LIST, N, NNT, true, [&](std::size_t e) { return csv::real_cell(BLOCK[e]); }, IUNIT, ISTAT, "PRCWFR");
}
void PRCWNI(std::span<const int> LIST, int N, int NNT, std::span<const int> BLOCK, int IUNIT, int& ISTAT) {
  write_walk(
      LIST, N, NNT, false, [&](std::size_t e) { return csv::integer_cell(BLOCK[e]); }, IUNIT, ISTAT,
      "PRCWNI");
}
void PRCWFI(std::span<const int> LIST, int N, int /*NNF*/, int NNT, std::span<const int> BLOCK, int IUNIT,
            int& ISTAT) {
  write_walk(
      LIST, N, NNT, true, [&](std::size_t e) { return csv::integer_cell(BLOCK[e]); }, IUNIT, ISTAT, "PRCWFI");
}
void PRCWNZ(std::span<const int> LIST, int N, int NNT, TextList BLOCK, int IUNIT, int& ISTAT) {
  write_walk(
      LIST, N, NNT, false,
      [&](std::size_t e) { return csv::text_cell(BLOCK(static_cast<long long>(e) + 1).view()); }, IUNIT,
      ISTAT, "PRCWNZ");
}
void PRCWFZ(std::span<const int> LIST, int N, int /*NNF*/, int NNT, TextList BLOCK, int IUNIT, int& ISTAT) {
  write_walk(
      LIST, N, NNT, true,
      [&](std::size_t e) { return csv::text_cell(BLOCK(static_cast<long long>(e) + 1).view()); }, IUNIT,
      ISTAT, "PRCWFZ");
}

void PRCUDE(int ICODE, std::span<const int> LIST, int N, int IUNIT, int& ISTAT) {
  ISTAT = 0;
  ModelStore& s = store();
  const int nnt = s.FLAGS(flag::kThermalNodes), nnf = s.FLAGS(flag::kFluidNodes);
  const int nr = s.SPRSIZ(5), ni = s.SPRSIZ(4), nc = s.SPRSIZ(3);
  const int j = -ICODE;
  int thermal = 0, fluid = 0;
  if (j >= 1 && j <= nr) {
    PRCWNR(LIST, N, nnt, column(s.SPRNR, j, nnt), IUNIT, thermal);
    if (thermal == 0) PRCWFR(LIST, N, nnf, nnt, column(s.FSPRNR, j, nnf), IUNIT, fluid);
  } else if (j > nr && j <= nr + ni) {
    PRCWNI(LIST, N, nnt, column(s.SPRNI, j - nr, nnt), IUNIT, thermal);
    if (thermal == 0) PRCWFI(LIST, N, nnf, nnt, column(s.FSPRNI, j - nr, nnf), IUNIT, fluid);
  } else if (j > nr + ni && j <= nr + ni + nc) {
    const int c = j - nr - ni;
    PRCWNZ(LIST, N, nnt, TextList(s.SPRNC).window(static_cast<long long>(c - 1) * nnt + 1, nnt), IUNIT,
           thermal);
    if (thermal == 0)
      PRCWFZ(LIST, N, nnf, nnt, TextList(s.FSPRNC).window(static_cast<long long>(c - 1) * nnf + 1, nnf),
             IUNIT, fluid);
  } else {
    ISTAT = 1;
    csv::failure("Failed to retrieve user defined node entity@Contact Central Support", 1, "PRCUDE");
    return;
  }
  ISTAT = thermal != 0 || fluid != 0 ? 1 : 0;
}

void ENTNTP(std::string_view ENTITY, int& ITHERM, int& IFLUID, int& ISTAT) {
  ITHERM = IFLUID = ISTAT = 0;
  FStr<24> code;
  int icode = 0, length = 0;
  ENTFND(ENTITY, code.ref(), icode, length);
  if (length == 0) {
    ISTAT = 1;
    csv::failure("Unrecognised node entity@" + message_value(ENTITY.substr(0, kEntityInMessage)), 1,
                 "ENTNTP");
    return;
  }
  const int kind = ENTYP(icode);
  ITHERM = kind >= 0 ? 1 : 0;
  IFLUID = kind <= 0 ? 1 : 0;
}

void PRHNOD(std::string_view ENTITY, std::string_view SPEC, std::string_view ITEM, int MODEL, int IUNIT,
            int& IERR, CsvItemSelection& KEEP) {
  IERR = 0;
  ModelStore& s = store();
  const int nnt = s.FLAGS(flag::kThermalNodes), nnf = s.FLAGS(flag::kFluidNodes);
  WorkMark mark;  // the WORKI top comes back on every return
  const int top = mark.saved_int_top();
  if (static_cast<long long>(top) + nnt + nnf + 1 > s.FLAGS(flag::kDystor)) {
    IERR = 1;
    csv::failure("Insufficient dynamic core@Increase DYSTOR", 1, "PRHNOD");
    return;
  }
  mark.take_int(1 + nnt + nnf);
  const std::span<int> list = s.WORKI.window(static_cast<long long>(top) + 1, nnt + nnf);
  int n = 0;
  PARNDS(SPEC, MODEL, nnt + nnf, list, n, IERR);
  if (IERR != 0) return;
  int thermal = 0, fluid = 0;
  ENTNTP(ENTITY, thermal, fluid, IERR);
  if (IERR != 0) return;

  // An entity without cells would leave every row short of the columns the
  // header announces: it is refused here.
  FStr<24> name;
  int code = 0, length = 0;
  ENTFND(ENTITY, name.ref(), code, length);
  const NodeBlocks blocks = node_blocks(code);
  const bool thermal_cells = code < 0 || blocks.thermal_real || blocks.thermal_text;
  const bool fluid_cells = code < 0 || blocks.fluid_real || blocks.fluid_text;
  if (code == 0 || (code > 0 && !thermal_cells && !fluid_cells)) {
    IERR = 3;
    csv::failure("Invalid or unrecognised entity type@" + message_value(ITEM), 3, "PRHNOD");
    return;
  }

  KEEP.kind = CsvItemKind::Node;
  KEEP.code = code;
  KEEP.members.clear();
  for (int k = 0; k < n; ++k) {
    const int node = list[at(k)];
    const bool is_fluid = node > nnt;
    if (is_fluid ? !(fluid != 0 && fluid_cells) : !(thermal != 0 && thermal_cells)) continue;
    KEEP.members.push_back(node);
    const int ios = csv::put(IUNIT, node_title(ENTITY, node));
    if (ios != 0) {
      IERR = 2;
      csv::failure("Error writing to csv file@" + csv::write_error(ios, false), 2, "PRHNOD");
    }
  }
}

void PRCNOD(const CsvItemSelection& ITEM, int IUNIT, int& ISTAT) {
  ISTAT = 0;
  ModelStore& s = store();
  const int nnt = s.FLAGS(flag::kThermalNodes), nnf = s.FLAGS(flag::kFluidNodes);
  const std::span<const int> list(ITEM.members);
  const int n = static_cast<int>(ITEM.members.size());
  int thermal = 0, fluid = 0;
  if (ITEM.code < 0) {
    PRCUDE(ITEM.code, list, n, IUNIT, ISTAT);
    if (ISTAT != 0) ISTAT = 3;
    return;
  }
  const NodeBlocks b = node_blocks(ITEM.code);
  if (b.thermal_real)
    PRCWNR(list, n, nnt, *b.thermal_real, IUNIT, thermal);
  else if (b.thermal_text)
    PRCWNZ(list, n, nnt, *b.thermal_text, IUNIT, thermal);
  if (thermal == 0) {
    if (b.fluid_real)
      PRCWFR(list, n, nnf, nnt, *b.fluid_real, IUNIT, fluid);
    else if (b.fluid_text)
      PRCWFZ(list, n, nnf, nnt, *b.fluid_text, IUNIT, fluid);
  }
  if (!b.thermal_real && !b.thermal_text && !b.fluid_real && !b.fluid_text) {
    ISTAT = 2;
    csv::failure("Invalid or unrecognised entity type@" + message_value(ITEM.item), 2, "PRCNOD");
    return;
  }
  if (thermal != 0 || fluid != 0) ISTAT = 3;
}

}  // namespace tnet
