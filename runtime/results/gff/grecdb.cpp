// GRECDB: one data block of a GFF file, through the record writers in the
// header's order.
#include <array>

#include "results/gff/gff.hpp"
#include "results/gff/gff_impl.hpp"
#include "results/gff/gff_layout.hpp"
#include "results/gff/records.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"

namespace tnet {

void GRECDB(int IUNIT, std::span<const int> LBLKS, std::span<int> IWORK) {
  const ModelStore& s = store();
  // Built once per block, so every writer reads the same format and time through context.
  const gff::RealFormat format = gff::real_format(cc::FORMAT().view());
  gff::RecordContext context{IUNIT, 0, &format, cc::TIMEN()};
  // The node work table of the node writers.
  std::array<gff::Cell, gff::kNodeTableCells> table;
  const TextList cells{std::span<gff::Cell>(table)};

  // Built from the same FLAGS words that PARGFF passes to GHEADB, so record_type below matches the
  // header's number for each type.
  const gff::Presence presence{LBLKS, s.FLAGS(flag::kFluidNodes), s.FLAGS(flag::kUserInts),
                               s.FLAGS(flag::kUserReals), s.FLAGS(flag::kUserTexts)};
  for (const gff::RecordType& type : gff::kRecordTypes) {
    if (!gff::present(type, presence)) continue;
    // Starts from 0 and counts only the present types, so the first present type gets 1.
    ++context.record_type;
    switch (type.kind) {
      case gff::RecordKind::ThermalNode:
        GTNODA(context, cells, gff::kNodeTableCells);
        break;
      case gff::RecordKind::ThermalConductor:
        GTCNDB(context, IWORK);
        // View-factor lines are written under the thermal conductor type's number, after its
        // conductor lines, and only when FLAGS word kGV is positive.
        if (s.FLAGS(flag::kGV) > 0) GVFB(context);
        break;
      case gff::RecordKind::FluidNode:
        GFNODA(context, cells, gff::kNodeTableCells);
        break;
      case gff::RecordKind::FluidConductor:
        GFCNDB(context, IWORK);
        // Under the fluid conductor type's number, after GFCNDB's lines.
        GMFB(context);
        break;
      case gff::RecordKind::IntegerConstant:
        GIUCTS(context);
        break;
      case gff::RecordKind::RealConstant:
        GRUCTS(context);
        break;
      case gff::RecordKind::TextConstant:
        GCUCTS(context);
        break;
    }
  }
}

}  // namespace tnet
