// GHEADB, the header of a GFF file, and MODNAM, the submodel paths of its
// model maps.
#include <array>
#include <string>
#include <vector>

#include "diagnostics/edit.hpp"
#include "diagnostics/guard.hpp"
#include "diagnostics/listing.hpp"
#include "diagnostics/messages.hpp"
#include "io/units.hpp"
#include "results/gff/gff.hpp"
#include "results/gff/gff_impl.hpp"
#include "results/gff/gff_layout.hpp"
#include "store/layout.hpp"

namespace tnet {

namespace {

// GHEADB passes these to MODNAM as MAXLEN and MAXSUB and sizes its path cells with them, so a path
// of up to 200 characters fits its cell, and MODNAM stops before filling a cell past the
// hundredth.
constexpr int kPathLength = 200;
constexpr int kMaxSubmodels = 100;

// Length of a name up to its first blank (all of it when it has none).
std::size_t up_to_blank(std::string_view s) {
  // For "SUB1 X" the result is 4, and for "MAIN" with no blank it is 4 as well.
  const std::size_t b = s.find(' ');
  return b == std::string_view::npos ? s.size() : b;
}

// Never returns. MODNAM uses number 2 when no earlier submodel has the level, 3 when the level
// jumps by more than one, and 4 when a path would pass MAXLEN.
[[noreturn]] void strange_nesting(int number, std::string_view path) {
  fatal("Strange model nesting in submodel : " + std::string(path), number, "MODNAM");
}

// The header lines, each written at once and checked.
class HeaderWriter {
 public:
  explicit HeaderWriter(int unit) : unit_(unit) {}
  void line(std::string_view text) {
    // Each header line is written on its own, so a failing line stops the header at that line as
    // GHEADB's message 1.
    gff::check_write(io::write(unit_, text), "GHEADB", 1, "Error writing the GFF file header :");
  }
  void keyword(std::string_view key, std::string_view value) {
    line(std::string(key) + ": " + std::string(value));
  }
  void comment(std::string_view text) { line("  Comment: " + std::string(text)); }
  void attribute(std::string_view name, gff::AttributeType type) {
    line("  Attribute: " + std::string(name) + "  " + std::string(gff::type_word(type)));
  }
  // The value in 2 columns; a wider value (100 submodels) with all its digits.
  void map(int value, std::string_view text) {
    const std::string v = value > 99 ? std::to_string(value) : edit::I(2, value);
    // A map of value 7 for submodel path MAIN:SUB gives `        Map:  7  "MAIN:SUB"`.
    line("        Map: " + v + "  \"" + std::string(text) + "\"");
  }

 private:
  int unit_;
};

}  // namespace

void MODNAM(int MAXLEN, int MAXSUB, const Block2<int>& MDIR, int NROWS, int NSUB, TextList NAMM,
            TextList PATHS) {
  (void)NROWS;  // MDIR's rows come with the block
  // The check comes before any path is written, because PATHS has only MAXSUB cells.
  if (NSUB > MAXSUB) fatal("Too many submodels for PLOVA output routine", 1, "MODNAM");
  const auto level = [&](int i) { return MDIR(mdir::kLevel, i); };
  // 1-based, indexed by submodel number; 0 means no parent, so the walk below stops there.
  std::vector<int> parent(static_cast<std::size_t>(std::max(NSUB, 0)) + 1, 0);
  PassGuard submodels_guard("MODNAM");
  for (int i = 1; i <= NSUB; ++i) {
    submodels_guard.pass();
    TextRef path = PATHS(i);
    // The path starts as the submodel's own name, and the ancestors are put in front of it below.
    path = NAMM(i).view();
    // The parent, from the levels in depth-first order.
    if (level(i) == 0 || i == 1) {
      parent[static_cast<std::size_t>(i)] = 0;
    } else if (level(i) == level(i - 1)) {
      parent[static_cast<std::size_t>(i)] = parent[static_cast<std::size_t>(i - 1)];
    } else if (level(i) == level(i - 1) + 1) {
      parent[static_cast<std::size_t>(i)] = i - 1;
    } else if (level(i) < level(i - 1)) {
      // Going back up a level, the parent is that of the nearest earlier submodel at the same
      // level. Levels 0,1,1,2,1 give submodel 5 the parent of submodel 3, which is 1.
      PassGuard search_guard("MODNAM");
      int k = i - 1;
      for (; k >= 1; --k) {
        search_guard.pass();
        if (level(k) == level(i)) break;
      }
      if (k < 1) strange_nesting(2, path.view());
      parent[static_cast<std::size_t>(i)] = parent[static_cast<std::size_t>(k)];
    } else {
      // Only a level more than one deeper than the one before reaches this point, as 0 then 2.
      strange_nesting(3, path.view());
    }
    // Prefix the ancestors' names, nearest first.
    std::size_t len = up_to_blank(NAMM(i).view());
    PassGuard walk_guard("MODNAM");
    for (int a = parent[static_cast<std::size_t>(i)]; a != 0; a = parent[static_cast<std::size_t>(a)]) {
      walk_guard.pass();
      const std::string_view name = NAMM(a).view();
      const std::size_t la = up_to_blank(name);
      // len counts the path's significant characters. For "SUB" (3) under "MAIN" (4) the new
      // length is 3 + 4 + 1 = 8.
      if (len + la + 1 > static_cast<std::size_t>(MAXLEN)) strange_nesting(4, path.view());
      // Only the first len characters are kept, so any text after a blank in the submodel's own
      // name drops out at the first prefix. X under SUB under MAIN becomes SUB:X, then MAIN:SUB:X.
      path = std::string(name.substr(0, la)) + ":" + std::string(path.view().substr(0, len));
      len += la + 1;
    }
  }
}

void GHEADB(int IUNIT, std::string_view RUNDATE, std::string_view MODEL, std::string_view RUNTIME,
            std::string_view CASEDESC, std::span<const int> LBLKS, const Block2<int>& MDIR, int NROWS,
            int NBLKS, int NCHARC, int NINTC, int NSUB, int NFLUID, int NREALC, TextList NAMM,
            TextList SPRNOD, std::span<const int> SPRSIZ) {
  (void)NBLKS;  // the flags come with their count
  // MODNAM fills only the first NSUB of these cells.
  std::vector<FStr<kPathLength>> paths(kMaxSubmodels);
  MODNAM(kPathLength, kMaxSubmodels, MDIR, NROWS, NSUB, NAMM, TextList(paths));

  HeaderWriter out(IUNIT);
  out.keyword("Description", "GFF output from KORVEL v" + std::string(kVersionText));
  // Model, run date and run time keep fixed widths of 24, 17 and 8.
  out.keyword("Description", text::padded(MODEL, 24));
  out.keyword("Description", text::padded(RUNDATE, 17));
  out.keyword("Description", text::padded(RUNTIME, 8));
  if (!text::is_blank(CASEDESC)) out.keyword("Description", text::rtrim(CASEDESC));
  out.keyword("Format", "ASCII");

  // PARGFF passes GHEADB the same FLAGS words that GRECDB reads, so both choose the same record
  // types.
  const gff::Presence presence{LBLKS, NFLUID, NINTC, NREALC, NCHARC};
  // The stride in SPRNOD between the entity kinds: name i of kind k is SPRNOD((k - 1) * per_kind +
  // i). With a stride of 10, the second integer entity is at 12.
  const int per_kind = SPRSIZ[0];
  // The user defined entities: real (kind 1), integer (kind 2), character
  // (kind 3), with their counts in SPRSIZ words 5, 4 and 3.
  const std::array<std::pair<int, gff::AttributeType>, 3> spare{{{SPRSIZ[4], gff::AttributeType::Float},
                                                                 {SPRSIZ[3], gff::AttributeType::Integer},
                                                                 {SPRSIZ[2], gff::AttributeType::String}}};
  // Counts only the record types present, so the numbers run from 1 without gaps. With only NODES
  // selected and no fluid nodes, Thermal_Node is type 1 and the only one.
  int number = 0;
  for (const gff::RecordType& type : gff::kRecordTypes) {
    if (!gff::present(type, presence)) continue;
    ++number;
    if (!type.comment.empty()) out.comment(type.comment);
    out.keyword("Record", type.name);
    out.comment("This is record type " + edit::I(4, number) + " in this file");
    for (const gff::Attribute& a : type.attributes) {
      out.attribute(a.name, a.type);
      if (a.map == gff::MapKind::Models) {
        // One map line per submodel, showing its path up to the path's first blank.
        for (int m = 1; m <= NSUB; ++m)
          out.map(m, paths[static_cast<std::size_t>(m - 1)].view().substr(
                         0, up_to_blank(paths[static_cast<std::size_t>(m - 1)].view())));
      } else if (a.map == gff::MapKind::Fixed) {
        for (std::size_t v = 0; v < a.texts.size(); ++v) out.map(static_cast<int>(v) + 1, a.texts[v]);
      }
    }
    // Only the node record types carry the spare block, and only when there is at least one entity
    // of some kind. It lists real, then integer, then character entities.
    if (type.spare_entities && SPRSIZ[2] + SPRSIZ[3] + SPRSIZ[4] > 0) {
      out.comment(gff::kSpareEntitiesComment);
      for (int kind = 1; kind <= 3; ++kind)
        for (int i = 1; i <= spare[static_cast<std::size_t>(kind - 1)].first; ++i)
          out.attribute(SPRNOD(static_cast<long long>(kind - 1) * per_kind + i).trim(),
                        spare[static_cast<std::size_t>(kind - 1)].second);
    }
  }
  // The data blocks of GRECDB follow this line.
  out.line("End_Header");
}

}  // namespace tnet
