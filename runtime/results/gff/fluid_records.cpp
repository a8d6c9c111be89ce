// GFF records of the fluid network: "Fluid_Node" lines (GFNODA),
// "Fluid_Conductor" lines of the GP conductors and of the GL, GR and GF
// conductors between a fluid and a thermal node (GFCNDB), and of the mass
// flow links (GMFB).
#include <algorithm>
#include <array>

#include "diagnostics/guard.hpp"
#include "diagnostics/messages.hpp"
#include "model/submodels.hpp"
#include "model/walkers.hpp"
#include "results/gff/record_steps.hpp"
#include "results/gff/records.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

// The message numbers of each writer's failed writes.
namespace gfnoda {
constexpr std::string_view kName = "GFNODA";
enum Message : int {
  kTooFewCells = 1,
  kTime,
  kModel,
  kNumber,
  kType,
  kLabel,
  kFluidType,
  kFlowRegime,
  kStateDescriptor,
  kIntEntity,
  kTextEntity,
  kLine
};
}  // namespace gfnoda
namespace gfcndb {
constexpr std::string_view kName = "GFCNDB";
// kStatus is that of a GL line; GR and GF follow it.
enum Message : int {
  kTime = 2,
  kFromNode,
  kToNode,
  kSequence,
  kLinkType,
  kLinkStatus,
  kLinkLine,
  kType,
  kStatus,
  kLine = kStatus + 3
};
}  // namespace gfcndb
namespace gmfb {
constexpr std::string_view kName = "GMFB";
enum Message : int { kTime = 1, kType, kFromNode, kToNode, kSequence, kStatus, kLine };
}  // namespace gmfb

// Fluid_Node: 29 fixed attributes, then the user defined entities.
constexpr int kNodeCells = 29;
// Fluid_Conductor: 10 attributes.
constexpr int kConductorCells = 10;
// "Type" values of Fluid_Conductor lines; CDSSMD's kind of a link.
constexpr int kGP = 4, kM = 5, kLinkKind = 5;
// The fluid node status letters in the order of their "Type" values.
constexpr std::string_view kFluidTypes = "FJRHUIOQSVK";

using ConductorCells = std::array<gff::Cell, kConductorCells>;

TextList cell_list(ConductorCells& cells) {
  return TextList(cells[0].data(), gff::kCellLength, kConductorCells);
}

}  // namespace

void GFNODA(const gff::RecordContext& CONTEXT, TextList BUFFER, int NBUF) {
  using namespace gfnoda;
  const ModelStore& s = store();
  const int reals = s.SPRSIZ(5), ints = s.SPRSIZ(4), texts = s.SPRSIZ(3);
  const int need = kNodeCells + reals + ints + texts;
  if (NBUF < need) fatal(gff::too_few_cells_text(NBUF, need, "fluid"), kTooFewCells, kName);
  std::array<char, gff::kNodeLineCapacity> text{};
  gff::RecordLine line(CONTEXT, BUFFER, text, kName);
  line.time(kTime);

  const int nfn = s.FLAGS(flag::kFluidNodes);
  const int nsub = s.MDIR(mdir::kSubtree, 1);
  const std::array<const Block<double>*, 21> values = {
      &s.FTEMP, &s.FAREA, &s.FDIA,  &s.FLEN,  &s.FPRESS, &s.FENTH, &s.FFRIC,
      &s.FQSOR, &s.FMSOR, &s.FHSOR, &s.FRSOR, &s.FXN,    &s.FYN,   &s.FZN,
      &s.FQUAL, &s.FLAF,  &s.FVOL,  &s.FPHI,  &s.FWSOR,  &s.FCMP,  &s.FVDT};
  PassGuard submodels(kName);
  for (int j = 1; j <= nsub; ++j) {
    submodels.pass();
    PassGuard nodes(kName);
    for (int n = s.MDIR(mdir::kFluidNodes, j) + 1; n <= s.MDIR(mdir::kFluidNodes, j + 1); ++n) {
      nodes.pass();
      line.integer(2, j, kModel);
      line.integer(3, s.FNUMB(n), kNumber);
      // A letter outside the map gets 0, as a thermal node's does.
      line.integer(4, gff::letter_code(s.FLSTT(n), kFluidTypes), kType);
      line.quoted(5, s.FLABEL(n).view(), kLabel);
      int cell = 5;
      for (const Block<double>* b : values) line.real(++cell, (*b)(n));
      line.quoted(++cell, s.FTYPE(n).view(), kFluidType);
      line.quoted(++cell, s.FLRG(n).view(), kFlowRegime);
      line.quoted(++cell, s.FFST(n).view(), kStateDescriptor);
      // User defined entity values lie entity by entity, nfn values each.
      PassGuard real_entities(kName), int_entities(kName), text_entities(kName);
      for (int i = 1; i <= reals; ++i) {
        real_entities.pass();
        line.real(++cell, s.FSPRNR(static_cast<long long>(i - 1) * nfn + n));
      }
      for (int i = 1; i <= ints; ++i) {
        int_entities.pass();
        line.integer(++cell, s.FSPRNI(static_cast<long long>(i - 1) * nfn + n), kIntEntity);
      }
      for (int i = 1; i <= texts; ++i) {
        text_entities.pass();
        line.quoted(++cell, s.FSPRNC(static_cast<long long>(i - 1) * nfn + n).view(), kTextEntity);
      }
      line.write(cell, kLine);
    }
  }
}

void GFCNDB(const gff::RecordContext& CONTEXT, std::span<int> ICOUNT) {
  using namespace gfcndb;
  const ModelStore& s = store();
  ConductorCells cells;
  std::array<char, gff::kLineCapacity> text{};
  gff::RecordLine line(CONTEXT, cell_list(cells), text, kName);
  line.time(kTime);

  const int nnt = s.FLAGS(flag::kThermalNodes);
  const int nsub = s.MDIR(mdir::kSubtree, 1);
  std::fill(ICOUNT.begin(), ICOUNT.end(), 0);
  auto step = [&](int n) {
    return [&s, n](gff::WalkState& w) {
      SFUNPK(1, s.FLAGS(flag::kFcseqLength), s.FLAGS(flag::kFluidNodes), s.FLAGS(flag::kThermalNodes), n,
             s.STATUS, s.FCSEQ, s.FCSP, w.section, w.cursor, w.word, w.neighbour);
    };
  };
  for (int j = 1; j <= nsub; ++j) {
    for (int n = s.MDIR(mdir::kFluidNodes, j) + 1; n <= s.MDIR(mdir::kFluidNodes, j + 1); ++n) {
      line.integer(4, NDSSMD(nnt + n));
      line.integer(5, s.FNUMB(n), kFromNode);
      gff::walk_sections(step(n), ICOUNT, [&](const gff::WalkState& w) {
        // Every pair counts, also a link pair that is written from the
        // link's other end.
        const int o = w.neighbour;
        const int sequence = ++ICOUNT[o - 1];
        if (w.section == 1) {
          const int c = w.word;
          if (s.FNPAIR(2, c) != o) return;  // written from the link's first node
          line.integer(2, kGP, kLinkType);
          line.integer(3, CDSSMD(c, kLinkKind));
          line.integer(6, NDSSMD(nnt + o));
          line.integer(7, s.FNUMB(o), kToNode);
          line.integer(8, sequence, kSequence);
          line.real(9, s.FGP(c));
          line.integer(10, gff::letter_code(s.FLST(c), "AI"), kLinkStatus);
          line.write(kConductorCells, kLinkLine);
          return;
        }
        const int type = w.section - 1;  // 1 GL, 2 GR, 3 GF
        const int c = w.word < 0 ? -w.word : w.word;
        const gff::ConductorReading r = gff::read_conductor(type, w.word);
        line.integer(2, type, kType);
        line.integer(3, CDSSMD(c, type));
        line.integer(6, NDSSMD(o));
        line.integer(7, s.NUMBR(o), kToNode);
        line.integer(8, sequence, kSequence);
        line.real(9, r.value);
        line.integer(10, gff::letter_code(r.status, "AI"), kStatus + type - 1);
        line.write(kConductorCells, kLine);
      });
    }
  }
}

void GMFB(const gff::RecordContext& CONTEXT) {
  using namespace gmfb;
  const ModelStore& s = store();
  ConductorCells cells;
  std::array<char, gff::kLineCapacity> text{};
  gff::RecordLine line(CONTEXT, cell_list(cells), text, kName);
  line.time(kTime);

  const int nnt = s.FLAGS(flag::kThermalNodes);
  const int nsub = s.FLAGS(flag::kSubmodels);
  const int base = s.MDIR(mdir::kLinks, 1);
  PassGuard submodels(kName);
  for (int m = 1; m <= nsub; ++m) {
    submodels.pass();
    line.integer(2, kM, kType);
    const int last = m == nsub ? s.FLAGS(flag::kLinks) : s.MDIR(mdir::kLinks, m + 1) - base;
    PassGuard links(kName);
    for (int i = s.MDIR(mdir::kLinks, m) - base + 1; i <= last; ++i) {
      links.pass();
      const int a = s.FNPAIR(1, i), b = s.FNPAIR(2, i);
      line.integer(3, CDSSMD(i, kLinkKind));
      line.integer(4, NDSSMD(nnt + a));
      line.integer(5, s.FNUMB(a), kFromNode);
      line.integer(6, NDSSMD(nnt + b));
      line.integer(7, s.FNUMB(b), kToNode);
      line.integer(8, 1, kSequence);
      line.real(9, s.FMFLO(i));
      line.integer(10, gff::letter_code(s.FLST(i), "AI"), kStatus);
      line.write(kConductorCells, kLine);
    }
  }
}

}  // namespace tnet
