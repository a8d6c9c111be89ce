// PRNDTB: the node table, its title (LSTINT), the block of one submodel
// (LS1NTB), one panel (LS1TAB) and the row writer.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "diagnostics/format_list.hpp"
#include "diagnostics/guard.hpp"
#include "diagnostics/listing.hpp"
#include "diagnostics/messages.hpp"
#include "diagnostics/strings.hpp"
#include "model/entities.hpp"
#include "model/node_tables.hpp"
#include "model/selection.hpp"
#include "model/submodels.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "store/work.hpp"

namespace tnet {

namespace {

constexpr std::string_view kIntegerSpace =
    "PRNDBL: Insufficient integer work space@Increase DYSTOR on $EXECUTION record, see User Manual description of $EXECUTION block";
// The two work-space texts are shared by LS1NTB's checks.
constexpr std::string_view kRealSpace =
    "PRNDBL: Insufficient real work space@Increase DYSTOR on $EXECUTION record, see User Manual description of $EXECUTION block";

// The model's counts as the table routines use them.
struct Counts {
  int nnd, nfn, nfnd;
};
Counts counts() {
  const ModelStore& s = store();
  const int nnd = s.FLAGS(flag::kThermalNodes), nfn = s.FLAGS(flag::kFluidNodes);
  // nfnd is at least 1, so the value routines get a non-zero fluid count even when the model has
  // no fluid nodes.
  return {nnd, nfn, std::max(1, nfn)};
}

// One cell of a row.
struct Cell {
  // kind says which of r, i and t holds the value.
  enum class Kind : unsigned char { Real, Int, Text } kind;
  double r = 0;
  int i = 0;
  // t views text held elsewhere (store labels or RowTexts) and is valid only while that text is.
  std::string_view t;
};

// The 24-character texts a row's character cells refer to.
struct RowTexts {
  // One buffer per column, so character cells of a row do not overwrite each other before the row
  // is written.
  std::array<FStr<24>, kMaxTableColumns> user;
};

// The cells of node `node` for the columns of one panel. False (and IERR)
// when a value routine failed.
bool row_cells(const ModelStore& s, const Counts& c, int node, std::span<const int> cols,
               std::vector<Cell>& cells, RowTexts& texts, int& IERR) {
  cells.clear();
  // Internal numbers above nnd are fluid nodes and f is the fluid index, e.g. nnd 50 and node 53
  // give f = 3.
  const bool fluid = node > c.nnd;
  const int f = node - c.nnd;
  for (std::size_t k = 0; k < cols.size(); ++k) {
    const int e = cols[k];
    if (e == 1) {
      cells.push_back({Cell::Kind::Text, 0, 0, fluid ? s.FLABEL(f).view() : s.LABEL(node).view()});
    } else if (e == 24 || e == 29 || e == 36) {
      if (!fluid) continue;
      const std::string_view t = e == 24 ? s.FTYPE(f).view() : e == 29 ? s.FLRG(f).view() : s.FFST(f).view();
      cells.push_back({Cell::Kind::Text, 0, 0, t});
    } else if (e > 300 && e < 400) {
      LSNTVC(e, node, c.nfnd, c.nnd, "PRNDTB", texts.user[k], IERR);
      if (IERR != 0) return false;
      cells.push_back({Cell::Kind::Text, 0, 0, texts.user[k].view()});
    } else {
      const int t = ENTYP(e);
      // ENTYP's sign chooses the kind: a positive type is left off fluid rows and a negative one
      // off thermal rows; zero appears on both.
      if (fluid ? t > 0 : t < 0) continue;
      // ENTRIC 2 reads an integer value; every other answer reads a real one.
      if (ENTRIC(e) == 2) {
        int v = 0;
        LSNTVI(e, node, c.nfnd, c.nnd, "PRNDTB", v, IERR);
        if (IERR != 0) return false;
        cells.push_back({Cell::Kind::Int, 0, v, {}});
      } else {
        double v = 0;
        LSNTVR(e, node, c.nfnd, c.nnd, "PRNDTB", v, IERR);
        if (IERR != 0) return false;
        cells.push_back({Cell::Kind::Real, v, 0, {}});
      }
    }
  }
  return true;
}

// Writes one row: the mark, the user number, then the cells in column
// order, through the row format.
void write_row(const edit::FormatList& format, char mark, int number, const std::vector<Cell>& cells) {
  edit::FormatWriter w(format);
  // Each row starts with the mark character and the user node number, then the cells.
  w.put(std::string_view(&mark, 1)).put(number);
  for (const Cell& cell : cells) {
    switch (cell.kind) {
      case Cell::Kind::Real:
        w.put(cell.r);
        break;
      case Cell::Kind::Int:
        w.put(cell.i);
        break;
      case Cell::Kind::Text:
        w.put(cell.t);
        break;
    }
  }
  // A row may take several records; each is written and all are counted on the page.
  const auto records = w.finish();
  for (const std::string& r : records) listing_write(r);
  listing_count(static_cast<long long>(records.size()));
}

// The three records of a panel heading, the heading cut to WIDTH.
void write_heading(const FStr<132>& head, int width) {
  listing_write("");
  // Width is clamped to 0 to 132, so a negative width gives an empty heading line.
  listing_write(head.view().substr(0, static_cast<std::size_t>(std::clamp(width, 0, 132))));
  listing_write("");
  listing_count(3);
}

// LS1TAB: the heading and rows of panel `panel` (0 or 1) for the node list.
void LS1TAB(const TableLayout& L, int panel, std::span<const int> ENTS, std::span<const int> nodes, int width,
            int& IERR) {
  IERR = 0;
  ModelStore& s = store();
  const Counts c = counts();
  const FStr<132>& head = panel == 0 ? L.HEAD1 : L.HEAD2;
  // With 7 or fewer lines between PRTINF(2) and PRTINF(1) the page is turned first; the difference
  // is taken in long long.
  if (static_cast<long long>(s.PRTINF(1)) - s.PRTINF(2) <= 7) PRPAGE();
  write_heading(head, width);

  std::vector<Cell> cells;
  cells.reserve(kMaxTableColumns);
  RowTexts texts;
  PassGuard guard("LS1TAB");
  // Two passes over the same list: thermal rows, then fluid rows after a blank line, each keeping
  // the list's order.
  for (int pass = 0; pass < 2; ++pass) {
    const bool fluid = pass == 1;
    if (fluid) listing_line("");
    const int kind = fluid ? TableLayout::kFluid : TableLayout::kThermal;
    const auto& format = L.rows[kind][panel];
    const TableLayout::Columns& placed = L.panel_columns[kind][panel];
    std::array<int, kMaxTableColumns> codes{};
    // placed.at holds 1-based positions in ENTS, e.g. at {1,3} with ENTS {1,24,5} gives codes
    // {1,5}.
    for (int k = 0; k < placed.count; ++k)
      codes[static_cast<std::size_t>(k)] =
          ENTS[static_cast<std::size_t>(placed.at[static_cast<std::size_t>(k)] - 1)];
    const std::span<const int> cols(codes.data(), static_cast<std::size_t>(placed.count));
    for (const int node : nodes) {
      guard.pass();
      // A kind without a row format prints no rows.
      if ((node > c.nnd) != fluid || !format) continue;
      // A value routine failing leaves the panel with IERR set, and the caller ends the table.
      if (!row_cells(s, c, node, cols, cells, texts, IERR)) return;
      // A full page is turned and the heading repeated before the row.
      if (s.PRTINF(2) >= s.PRTINF(1)) {
        PRPAGE();
        write_heading(head, width);
      }
      const char letter = fluid ? s.FLSTT(node - c.nnd) : s.STATUS(node);
      const int number = fluid ? s.FNUMB(node - c.nnd) : s.NUMBR(node);
      // Only status "X" shows in the mark column; every other status prints a blank.
      write_row(*format, letter == 'X' ? 'X' : ' ', number, cells);
    }
  }
}

// LS1NTB: the block of submodel `sub`, whose nodes the selection takes from
// the scope `scope` (-sub). STOP = 1 ends the table.
void LS1NTB(int MODEL, int sub, int scope, int ISEQ, const TableLayout& L, std::span<const int> ENTS,
            int width, std::string_view ZLABEL, int& STOP) {
  STOP = 0;
  ModelStore& s = store();
  const Counts c = counts();
  WorkMark mark;  // both tops come back on every return
  const int top = mark.saved_int_top();
  // Room for every node; nfnd is at least 1, so this asks for one word more when there are no
  // fluid nodes.
  const long long need = static_cast<long long>(c.nnd) + c.nfnd;
  // STOP = 1 ends the whole table, not just this submodel.
  if (top + need > s.FLAGS(flag::kDystor)) {
    SETERX(kIntegerSpace, 3, 1, "LS1NTB");
    STOP = 1;
    return;
  }
  int n = 0, ierr = 0;
  // LSCHND fills the window with the nodes of the scope that ZLABEL selects and their count.
  LSCHND(MODEL, static_cast<int>(need), "BOTH", 1, "PRNDTB", scope, ZLABEL, ierr, s.WORKI.window(top, need),
         n);
  if (ierr != 0) {
    STOP = 1;
    return;
  }
  // Only n words stay taken, so the sort keys below start right after the node list.
  mark.take_int(n);
  // No selected nodes prints nothing for this submodel; the table goes on.
  if (n == 0) return;
  const std::span<int> nodes = s.WORKI.window(top, n);

  // ISEQ's sign gives the order and its size the entity code, e.g. -5 sorts by entity 5,
  // descending.
  if (ISEQ != 0) {
    const std::string_view order = ISEQ > 0 ? "INC" : "DEC";
    const int code = ISEQ < 0 ? -ISEQ : ISEQ;
    // Real keys go on WORK and integer keys on WORKI; the sort moves the nodes with their keys.
    if (ENTRIC(code) == 1) {
      if (WorkMark::free_real() < n) {
        SETERX(kRealSpace, 3, 2, "LS1NTB");
        STOP = 1;
        return;
      }
      const std::span<double> keys = s.WORK.window(mark.take_real(n), n);
      LSSEQN(code, nodes, c.nfnd, c.nnd, n, keys, ierr, "PRNDTB");
      if (ierr != 0) {
        STOP = 1;
        return;
      }
      SORTRI(order, n, nodes, keys, ierr);
    } else {
      if (WorkMark::free_int() < n) {
        SETERX(kIntegerSpace, 3, 3, "LS1NTB");
        STOP = 1;
        return;
      }
      const std::span<int> keys = s.WORKI.window(mark.take_int(n), n);
      LSSEQI(code, nodes, c.nfnd, c.nnd, n, keys, ierr, "PRNDTB");
      if (ierr != 0) {
        STOP = 1;
        return;
      }
      SORTII(order, n, nodes, keys, ierr);
    }
  }

  std::vector<Name24> names;
  int levels = 0;
  // SCCNAM gives the chain of names down to sub and how many levels it has, for the block title.
  SCCNAM(s.MDIR, mdir::kRows, s.FLAGS(flag::kSubmodels), s.NAMM, sub, names, levels, ierr);
  if (ierr != 0) {
    STOP = 1;
    return;
  }
  // 24 characters per name; a width under 24 still gives one name per line.
  const int per_line = std::max(1, width / 24);
  // 12 lines plus one per extra line of names, e.g. width 132 puts 5 per line, so 7 levels need
  // 13.
  const int lines = 12 + (levels - 1) / per_line;
  if (static_cast<long long>(s.PRTINF(1)) - s.PRTINF(2) < lines) {
    PRPAGE();
  } else {
    listing_write("");
    // A rule of "=" as wide as the clamped width.
    listing_write(" " + std::string(static_cast<std::size_t>(std::clamp(width, 0, 132)), '='));
    listing_write("");
    listing_write("");
    listing_count(3);
  }
  LSPCNM(names, levels, 1, width);
  listing_line("");
  // Panel 0 always; panel 1 only when the layout is split and panel 0 went well.
  LS1TAB(L, 0, ENTS, nodes, width, ierr);
  if (ierr == 0 && L.ISPLIT != 0) {
    listing_line("");
    LS1TAB(L, 1, ENTS, nodes, width, ierr);
  }
  if (ierr != 0) STOP = 1;
}

// LSTINT: the page, the solution header, the title lines and the layout.
void LSTINT(std::span<const int> ENTS, int NENT, std::string_view zents, int width, std::string_view ZLABEL,
            int IERR, TableLayout& L) {
  PRPAGE();
  PRHEAD();
  // ZENTS is cut to width - 26 characters, e.g. 54 for width 80.
  const std::size_t cut = static_cast<std::size_t>(std::max(0, width - 26));
  listing_write(" TABLE OUTPUT WITH ZENTS = '" + std::string(zents.substr(0, std::min(zents.size(), cut))) +
                "'");
  listing_write(" FOR NODES OF ZLABEL = '" + std::string(ZLABEL) + "'");
  listing_count(2);
  // LSTBFM builds the column layout from the parsed entities, given LSDNTT's ierr.
  LSTBFM(ENTS, NENT, width, IERR, L);
}

}  // namespace

void PRNDTB(std::string_view ZLABEL, std::string_view ZENTS, int MODEL) {
  // ZENTS without its blanks and tabs (outside quotes).
  std::string buffer(std::max<std::size_t>(ZENTS.size(), 1), ' ');
  int inquote = 0;
  SDBLNK(ZENTS, inquote, TextRef(buffer.data(), buffer.size()));
  int len = 0;
  // SLNLEN gives the text's length without trailing blanks.
  SLNLEN(buffer, len);
  if (len > kMaxZentsText) {
    SETERX("PRNDTB: Mistake in ZENTS, too long@At most 132 characters without blanks", 3, 3, "PRNDTB");
    return;
  }
  const std::string_view zents = std::string_view(buffer).substr(0, static_cast<std::size_t>(len));

  std::array<int, kMaxTableColumns> ents{};
  std::array<int, kEntityMarks> seen{};
  int icond = 0, inode = 0, nent = 0, iseq = 0, ierr = 0;
  // LSDNTT parses zents into the codes ents and their count nent, the inode flag and the sort
  // entity iseq.
  LSDNTT(kMaxTableColumns, kEntityMarks, kLastQuantityCode, "PRNDTB", zents, len, ents, icond, seen, inode,
         nent, iseq, ierr);
  if (nent <= 0) {
    SETERX("PRNDTB: Mistake in ZENTS, no entities to output", 3, 1, "PRNDTB");
    return;
  }
  if (inode == 0) {
    SETERX("PRNDTB: Mistake in ZENTS, only node entities allowed", 3, 2, "PRNDTB");
    return;
  }
  const int width = cc::WIDTH();
  TableLayout layout;
  LSTINT(std::span<const int>(ents.data(), static_cast<std::size_t>(nent)), nent, zents, width, ZLABEL, ierr,
         layout);

  // The scope: one block per submodel; a number that names none gets one
  // attempt, which the node selection refuses.
  const std::span<const int> columns(ents.data(), static_cast<std::size_t>(nent));
  // An illegal number still gets one block, with sub 0 and scope MODEL, so the node selection
  // reports it.
  if (!legal_model_number(MODEL)) {
    int stop = 0;
    LS1NTB(MODEL, 0, MODEL, iseq, layout, columns, width, ZLABEL, stop);
    return;
  }
  // A negative MODEL prints only that submodel; a positive one its whole subtree, e.g. 4 with
  // subtree 3 gives 4, 5 and 6, while -4 gives 4.
  const int first = MODEL < 0 ? -MODEL : MODEL;
  const int last = MODEL < 0 ? first : MODEL + store().MDIR(mdir::kSubtree, MODEL) - 1;
  PassGuard guard("PRNDTB");
  for (int sub = first; sub <= last; ++sub) {
    guard.pass();
    int stop = 0;
    // Scope -sub limits each block to the submodel's own nodes.
    LS1NTB(MODEL, sub, -sub, iseq, layout, columns, width, ZLABEL, stop);
    // A stop ends the remaining submodels too.
    if (stop != 0) break;
  }
}

}  // namespace tnet
