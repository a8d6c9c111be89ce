// LSTBFM: the column layout of a node table.
#include <algorithm>
#include <string>

#include "diagnostics/guard.hpp"
#include "diagnostics/messages.hpp"
#include "diagnostics/strings.hpp"
#include "model/entities.hpp"
#include "model/node_tables.hpp"
#include "store/control_constants.hpp"

namespace tnet {

namespace {

// A row format starts by writing the leading blank, the row mark and the
// 10-character user number (13 characters); a heading starts with "NODE"
// above the number's last digits (16 characters).
constexpr std::string_view kRowStart = "(1X,A,1X,I10)";
constexpr std::string_view kHeadStart = "          NODE  ";

struct ColumnSpec {
  int w = 14;
  std::string fluid, thermal, heading;
};

// The 18-character name field of user defined entity `code` and its length.
std::string user_name_field(int code, int& n) {
  int kind = 0, index = 0;
  FStr<18> name;
  SPRNAM(code, kind, index, name.ref());
  SLNLEN(name.view(), n);
  if (n < 10)
    return std::string(10 - n, ' ') + std::string(name.view().substr(0, static_cast<std::size_t>(n))) +
           std::string(8, ' ');
  return name.str();
}

ColumnSpec column_spec(int e) {
  ColumnSpec c;
  auto both = [&](std::string_view d) { c.fluid = c.thermal = std::string(d); };
  if (e == 1) {
    c.w = 28;
    both(",4X,A");
    c.heading = " LABEL";
  } else if (e == 24) {
    c.w = 28;
    c.fluid = ",4X,A";
    c.thermal = ",28X ";
    c.heading = " FLUID TYPE";
  } else if (e == 29 || e == 36) {
    c.w = 8;
    c.fluid = ",4X,A";
    c.thermal = ", 8X ";
    c.heading = e == 29 ? " FRG" : " FST";
  } else if (e > 300 && e < 400) {
    int n = 0;
    c.w = 28;
    both(",4X,A");
    c.heading = " " + user_name_field(e, n);
  } else if (e > 100 && e < 300) {
    int n = 0;
    c.heading = " " + user_name_field(e, n);
    c.w = std::max(10, n) + 4;
    std::string d = e < 200 ? ",4X,F10.2" : ",4X,I10";
    if (n > 10) d += "," + std::to_string(n - 10) + "X";
    both(d);
  } else {
    c.w = 14;
    c.heading = std::string(8, ' ') + ENTNAM(e).str();
    const int t = ENTYP(e);
    c.fluid = t > 0 ? ",4X,10X  " : ",4X,F10.2";
    c.thermal = t < 0 ? ",4X,10X  " : ",4X,F10.2";
  }
  return c;
}

// Appends descriptor text d over the closing parenthesis of format f.
void append_descriptor(std::string& f, std::string_view d) {
  f.pop_back();
  f += d;
  f += ')';
}

// The row format as the row writer applies it: the text up to its last
// non-blank character excluded, then ")". The writer stops by itself after
// the row's last cell, so no closing item is needed; one would take the
// first cell that outruns a model's format, which instead goes on in a new
// line. `head_items`: the items before a model's own format ("1X,A,1X"),
// which that new line does not repeat.
std::optional<edit::FormatList> row_list(std::string_view format, int head_items = 0) {
  const std::string_view t = text::rtrim(format);
  if (t.empty()) return std::nullopt;
  std::string s(t.substr(0, t.size() - 1));
  s += ')';
  return edit::FormatList::parse(s, head_items);
}

bool is_star(TextRef t) { return text::equal(t.view(), "*"); }

// A model's row format: "(1X,A,1X," and the text after its first "(" (all
// of it without one), cut to 132 characters.
constexpr int kModelFormatHead = 3;  // 1X, A, 1X
std::string model_format(TextRef user) {
  const std::string_view u = user.view();
  const std::size_t open = u.find('(');
  std::string f = "(1X,A,1X,";
  f += open == std::string_view::npos ? u : u.substr(open + 1);
  if (f.size() > 132) f.resize(132);
  return f;
}

}  // namespace

void LSTBFM(std::span<const int> ENTS, int NENT, int WIDTH, int IERR, TableLayout& L) {
  L.NCOL1 = L.NCOL2 = L.ISPLIT = 0;
  for (auto& k : L.panel_columns) k[0] = k[1] = {};

  // The built layout, kept for the node kind without a model format.
  std::string fmt[2][2];  // [kind][panel]
  std::string head[2] = {std::string(kHeadStart), std::string(kHeadStart)};
  for (auto& k : fmt) k[0] = k[1] = std::string(kRowStart);
  for (auto& h : head) h.resize(132, ' ');
  int panel = 0;
  int p = 16;
  PassGuard guard("LSTBFM");
  for (int i = 0; i < NENT; ++i) {
    guard.pass();
    const int e = ENTS[static_cast<std::size_t>(i)];
    const ColumnSpec c = column_spec(e);
    if (p + c.w > WIDTH) {
      if (panel == 1) continue;  // fits in neither panel: left out
      panel = 1;
      L.ISPLIT = 1;
      p = 16;
      if (p + c.w > WIDTH) continue;
    }
    (panel == 0 ? L.NCOL1 : L.NCOL2) += 1;
    for (auto& k : L.panel_columns) k[panel].add(i + 1);
    append_descriptor(fmt[TableLayout::kFluid][panel], c.fluid);
    append_descriptor(fmt[TableLayout::kThermal][panel], c.thermal);
    head[panel].replace(static_cast<std::size_t>(p), std::min<std::size_t>(c.heading.size(), 132 - p),
                        c.heading, 0, std::min<std::size_t>(c.heading.size(), 132 - p));
    p += c.w;
  }
  for (int k = 0; k < 2; ++k) {
    L.rows[k][0] = row_list(fmt[k][0]);
    L.rows[k][1] = L.ISPLIT != 0 ? row_list(fmt[k][1]) : std::nullopt;
  }

  // Model formats replace the built one of their node kind: all NENT
  // columns in the first panel. One that cannot be read, or whose rows (the
  // mark, the number and at most NENT cells) would go past the writer's
  // bounds, is reported and the built layout stays.
  bool any_user = false;
  if (IERR < 3) {
    struct User {
      TextRef text;
      TableLayout::Kind kind;
      const char* name;
      int number;
    };
    const User users[] = {{cc::TFORM(), TableLayout::kThermal, "TFORM", 1},
                          {cc::TFORMF(), TableLayout::kFluid, "TFORMF", 2}};
    for (const User& u : users) {
      if (is_star(u.text)) continue;
      std::string f = model_format(u.text);
      auto list = row_list(f, kModelFormatHead);
      if (!list || !edit::FormatWriter::fits(*list, 2 + NENT)) {
        SETERX("PRNDTB: Mistake in " + std::string(u.name) + ", row format cannot be read@" +
                   std::string(u.name) + "=" + std::string(u.text.trim()),
               3, u.number, "LSTBFM");
        continue;
      }
      any_user = true;
      fmt[u.kind][0] = std::move(f);
      L.rows[u.kind][0] = std::move(list);
      L.rows[u.kind][1].reset();
      L.panel_columns[u.kind][0] = {};
      L.panel_columns[u.kind][1] = {};
      for (int i = 1; i <= NENT; ++i) L.panel_columns[u.kind][0].add(i);
    }
  }
  if (any_user) {
    head[0] = "  " + std::string(cc::THEAD().view());
    if (!L.rows[TableLayout::kThermal][1] && !L.rows[TableLayout::kFluid][1]) {
      L.NCOL1 = NENT;
      L.NCOL2 = 0;
      L.ISPLIT = 0;
    }
  }

  L.FMTF1 = fmt[TableLayout::kFluid][0];
  L.FMTT1 = fmt[TableLayout::kThermal][0];
  L.FMTF2 = L.ISPLIT != 0 ? fmt[TableLayout::kFluid][1] : std::string();
  L.FMTT2 = L.ISPLIT != 0 ? fmt[TableLayout::kThermal][1] : std::string();
  L.HEAD1 = head[0];
  L.HEAD2 = L.ISPLIT != 0 ? head[1] : std::string();
}

}  // namespace tnet
