// GFF records of the thermal network: "Thermal_Node" lines (GTNODA) and
// "Thermal_Conductor" lines of the GL, GR and GF conductors (GTCNDB) and of
// the GV conductors (GVFB).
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
namespace gtnoda {
// GTNODA's message numbers run from 1 for too few cells to 9 for a failed line write, in the order
// of the enumerators below.
constexpr std::string_view kName = "GTNODA";
enum Message : int {
  kTooFewCells = 1,
  kTime,
  kModel,
  kNumber,
  kType,
  kLabel,
  kIntEntity,
  kTextEntity,
  kLine
};
}  // namespace gtnoda
namespace gtcndb {
constexpr std::string_view kName = "GTCNDB";
// kStatus is that of a GL line; GR and GF follow it.
enum Message : int { kTime = 2, kFromNode, kOwner, kToNode, kSequence, kStatus, kLine = kStatus + 3 };
}  // namespace gtcndb
namespace gvfb {
constexpr std::string_view kName = "GVFB";
// GV lines number their messages from 1, so a failed GV line write is message 6.
enum Message : int { kTime = 1, kFromNode, kToNode, kSequence, kStatus, kLine };
}  // namespace gvfb

// Thermal_Node: 21 fixed attributes, then the user defined entities.
constexpr int kNodeCells = 21;
// Thermal_Conductor: 10 attributes.
constexpr int kConductorCells = 10;
constexpr int kGV = 4;  // "Type" of a GV line; CDSSMD's kind of a GV conductor

using ConductorCells = std::array<gff::Cell, kConductorCells>;

// Views the conductor cells as a text list of kConductorCells entries of gff::kCellLength
// characters each, starting at the first cell's data.
TextList cell_list(ConductorCells& cells) {
  return TextList(cells[0].data(), gff::kCellLength, kConductorCells);
}

// Counts the user-defined node entities: character (SPRSIZ(3)), integer (4) and real (5). Each one
// takes one cell after the 21 fixed ones.
int user_entities() {
  const ModelStore& s = store();
  return s.SPRSIZ(3) + s.SPRSIZ(4) + s.SPRSIZ(5);
}

}  // namespace

void GTNODA(const gff::RecordContext& CONTEXT, TextList BUFFER, int NBUF) {
  using namespace gtnoda;
  const ModelStore& s = store();
  // For example, 2 real, 1 integer and no character entities give need = 24, so an NBUF of 23 ends
  // the run with message 1.
  const int need = kNodeCells + user_entities();
  if (NBUF < need) fatal(gff::too_few_cells_text(NBUF, need, "thermal"), kTooFewCells, kName);
  std::array<char, gff::kNodeLineCapacity> text{};
  gff::RecordLine line(CONTEXT, BUFFER, text, kName);
  // Called once, before the loops; each node line below rewrites only cells 2 onward.
  line.time(kTime);

  const int nnt = s.FLAGS(flag::kThermalNodes);
  const int reals = s.SPRSIZ(5), ints = s.SPRSIZ(4), texts = s.SPRSIZ(3);
  // Submodel j owns the thermal nodes after MDIR(kThermalNodes, j) up to MDIR(kThermalNodes, j +
  // 1). With values 0, 5 and 12, submodel 1 has nodes 1-5 and submodel 2 has nodes 6-12.
  const int nsub = s.MDIR(mdir::kSubtree, 1);
  // These 16 arrays fill cells 6 to 21 in this order; with the 5 cells before them they make
  // kNodeCells.
  const std::array<const Block<double>*, 16> values = {&s.TEMP, &s.CAP,  &s.QALB, &s.QEAR, &s.QINT, &s.QSOL,
                                                       &s.QRES, &s.AREA, &s.APS,  &s.EMM,  &s.QAIS, &s.QEIS,
                                                       &s.QSIS, &s.FXNT, &s.FYNT, &s.FZNT};
  for (int j = 1; j <= nsub; ++j) {
    for (int k = s.MDIR(mdir::kThermalNodes, j) + 1; k <= s.MDIR(mdir::kThermalNodes, j + 1); ++k) {
      line.integer(2, j, kModel);
      line.integer(3, s.NUMBR(k), kNumber);
      line.integer(4, gff::letter_code(s.STATUS(k), "DBXC"), kType);
      line.quoted(5, s.LABEL(k).view(), kLabel);
      // The index is pre-incremented, so the first value lands in cell 6.
      int cell = 5;
      for (const Block<double>* b : values) line.real(++cell, (*b)(k));
      // User defined entity values lie entity by entity, nnt values each.
      for (int i = 1; i <= reals; ++i) line.real(++cell, s.SPRNR(static_cast<long long>(i - 1) * nnt + k));
      // The index is computed in long long so that the product cannot overflow int. With nnt =
      // 100, integer entity 2 of node 7 is at index 107.
      for (int i = 1; i <= ints; ++i)
        line.integer(++cell, s.SPRNI(static_cast<long long>(i - 1) * nnt + k), kIntEntity);
      for (int i = 1; i <= texts; ++i)
        line.quoted(++cell, s.SPRNC(static_cast<long long>(i - 1) * nnt + k).view(), kTextEntity);
      // cell now holds 21 plus the entity count, the number of cells written.
      line.write(cell, kLine);
    }
  }
}

void GTCNDB(const gff::RecordContext& CONTEXT, std::span<int> ICOUNT) {
  using namespace gtcndb;
  const ModelStore& s = store();
  ConductorCells cells;
  std::array<char, gff::kLineCapacity> text{};
  gff::RecordLine line(CONTEXT, cell_list(cells), text, kName);
  line.time(kTime);

  const int nnt = s.FLAGS(flag::kThermalNodes);
  const int nsub = s.MDIR(mdir::kSubtree, 1);
  // Cleared so that each neighbour's sequence count starts from zero.
  std::fill(ICOUNT.begin(), ICOUNT.end(), 0);
  // Builds, for node k, a stepper that advances a WalkState through k's conductor sequence with
  // SUNPAK.
  auto step = [&](int k) {
    return [&s, k](gff::WalkState& w) {
      SUNPAK(1, s.FLAGS(flag::kCseqLength), s.FLAGS(flag::kThermalNodes), k, s.STATUS, s.CSEQ, s.CSP,
             w.section, w.cursor, w.word, w.neighbour);
    };
  };
  for (int j = 1; j <= nsub; ++j) {
    for (int k = s.MDIR(mdir::kThermalNodes, j) + 1; k <= s.MDIR(mdir::kThermalNodes, j + 1); ++k) {
      // A node of status 'C' gets no conductor lines of its own.
      if (s.STATUS(k) == 'C') continue;
      // Cells 4 and 5 hold the from node and stay set for all of its conductors; each conductor
      // rewrites cells 2, 3 and 6 to 10.
      line.integer(4, NDSSMD(k));
      line.integer(5, s.NUMBR(k), kFromNode);
      // Each conductor between two thermal nodes is written once, from its
      // lower end; a fluid neighbour's conductors are the fluid writer's.
      gff::walk_sections(step(k), ICOUNT, [&](const gff::WalkState& w) {
        const int m = w.neighbour;
        // A conductor between nodes 3 and 8 is written only while k = 3.
        if (m <= k || m > nnt) return;
        const int type = w.section;  // 1 GL, 2 GR, 3 GF
        // The owner is looked up with the magnitude of the word, while read_conductor gets the
        // signed word.
        const int c = w.word < 0 ? -w.word : w.word;
        const gff::ConductorReading r = gff::read_conductor(type, w.word);
        ++ICOUNT[m - 1];
        line.integer(2, type);
        line.integer(3, CDSSMD(c, type), kOwner);
        line.integer(6, NDSSMD(m));
        line.integer(7, s.NUMBR(m), kToNode);
        // The count is the number of conductors written so far to node m, so its first one gets 1.
        line.integer(8, ICOUNT[m - 1], kSequence);
        line.real(9, r.value);
        // The status failure message depends on the type: GL is 7, GR is 8 and GF is 9.
        line.integer(10, gff::letter_code(r.status, "AI"), kStatus + type - 1);
        line.write(kConductorCells, kLine);
      });
    }
  }
}

void GVFB(const gff::RecordContext& CONTEXT) {
  using namespace gvfb;
  const ModelStore& s = store();
  ConductorCells cells;
  std::array<char, gff::kLineCapacity> text{};
  gff::RecordLine line(CONTEXT, cell_list(cells), text, kName, gff::kViewFactorWriteLead);
  line.time(kTime);
  // Cell 2 is set once, and every line here is of type GV.
  line.integer(2, kGV);

  const int nsub = s.FLAGS(flag::kSubmodels);
  const int base = s.MDIR(mdir::kGV, 1);
  PassGuard submodels(kName);
  for (int m = 1; m <= nsub; ++m) {
    submodels.pass();
    // Indices are relative to the first submodel's start. With MDIR(kGV, 1..3) = 10, 13, 17 and 9
    // GV conductors, the submodels get indices 1-3, 4-7 and 8-9; the last ends at the total count.
    const int last = m == nsub ? s.FLAGS(flag::kGV) : s.MDIR(mdir::kGV, m + 1) - base;
    PassGuard conductors(kName);
    for (int i = s.MDIR(mdir::kGV, m) - base + 1; i <= last; ++i) {
      conductors.pass();
      // VSEQ holds two node numbers per GV conductor, at 2i - 1 and 2i.
      const int a = s.VSEQ(2 * i - 1), b = s.VSEQ(2 * i);
      line.integer(3, CDSSMD(i, kGV));
      line.integer(4, NDSSMD(a));
      line.integer(5, s.NUMBR(a), kFromNode);
      line.integer(6, NDSSMD(b));
      line.integer(7, s.NUMBR(b), kToNode);
      // Every GV line has sequence number 1.
      line.integer(8, 1, kSequence);
      line.real(9, s.GVEW(i));
      line.integer(10, gff::letter_code(s.GVST(i), "AI"), kStatus);
      line.write(kConductorCells, kLine);
    }
  }
}

}  // namespace tnet
