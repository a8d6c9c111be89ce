// The fixed frame of a model program's generated routines, the same in every
// deliverable: the main program's steps, and around each operation block's
// own statements its block marker, the main model in MODEL, VARIABLES1's
// choice of heat-load routine and its hooks, the progress lines, and the
// hand-over to PARWRT; the form of the two heat-load routines around a
// model's tables; and the routines that are the same in several models
// (OUTPUTS but for its node table's entities, VARIABLES2 in all four,
// EXECUTION in the three orbit models). A deliverable's folder holds its
// data and its own statements, and defines the heat-load routines QS0101,
// QS0102, QS0103 and the hook GM0001 declared here (each program links
// exactly one set).
//
// Main-model addressing: node j of the main model is element MDIR(3, 1) + j
// of a node block, its real user constant i is UCNR(MDIR(8, 1) + i), its
// array k has the model-wide number MDIR(14, 1) + k and its first character
// constant record is UCNC(MDIR(15, 1) + 1). The directory is read afresh at
// every use. Every block is reached through checked_store(): an index
// outside its block ends the run with a FATAL ERROR in every build.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "cyclic/cyclic.hpp"
#include "diagnostics/messages.hpp"
#include "diagnostics/progress.hpp"
#include "model/checked_store.hpp"
#include "model/groups.hpp"
#include "model/interpolation.hpp"
#include "model/node_tables.hpp"
#include "model/node_values.hpp"
#include "results/results.hpp"
#include "solvers/solvers.hpp"
#include "startup/startup.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

// Orbit heat loads (transient and cyclic solutions), constant heat loads
// (steady-state solutions), the further heat-load hook, and the hook that
// VARIABLES1 calls last with 1 while SOLTYP is "THERMAL" or "HUMID", else 0.
void QS0101();
void QS0102();
void QS0103();
void GM0001(int& FLAG);

namespace frame {

// Element of node j of the main model in the node blocks.
inline int node(int j) { return checked_store().MDIR(mdir::kThermalNodes, 1) + j; }

// Element of the main model's real user constant i in UCNR.
inline int real_constant(int i) { return checked_store().MDIR(mdir::kUserReals, 1) + i; }

// Model-wide number of the main model's array k.
inline int array(int k) { return checked_store().MDIR(mdir::kArrays, 1) + k; }

// Characters first .. first + length - 1 of the main model's first
// character-constant record, trailing blanks included.
inline std::string_view text_of_record(int first, int length) {
  const Rec133& record = checked_store().UCNC(checked_store().MDIR(mdir::kUserTextRecords, 1) + 1);
  return record.view().substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(length));
}

// The first two characters of SOLVER: "SS" steady state, "TR" transient,
// "CY" within SOLCYC's cycles.
inline bool solver_is(std::string_view kind) { return cc::SOLVER().view().substr(0, 2) == kind; }

// MAIN: the command line (refused when it holds arguments), the dimension
// record, the user defined entities (real ones only in these models: SPRNOD
// positions 1, 2, ...), the run, and its normal end.
[[noreturn]] inline void main_program(int argc, const char* const* argv,
                                      const std::array<int, flag::kWords>& flags,
                                      const std::array<int, 5>& sprsiz,
                                      std::initializer_list<std::string_view> entities,
                                      const Name24& model_name) {
  refuse_arguments(argc, argv);
  CheckedStore s = checked_store();
  for (int k = 1; k <= flag::kWords; ++k) s.FLAGS(k) = flags[static_cast<std::size_t>(k - 1)];
  for (int w = 1; w <= 5; ++w) s.SPRSIZ(w) = sprsiz[static_cast<std::size_t>(w - 1)];
  int position = 0;
  for (const std::string_view name : entities) s.SPRNOD(++position) = name;
  MAINA(model_name.view());
  SUCCES();
}

// INITIAL around the model's statements.
template <class Statements>
void initial_block(Statements&& statements) {
  cc::OPBLOK() = "INITIAL";
  cc::MODEL() = 1;
  statements();
  cc::OPBLOK() = "";
}

// VARIABLES1 around the model's statements: the hook's flag from SOLTYP as
// it stands on entry, the progress lines of a steady-state solution (one for
// each of LOOPCT, SUMFLL and SUMTHL that is a positive multiple of PRGFBK),
// the constant or the orbit heat loads, the statements, then GM0001.
template <class Statements>
void variables1_block(Statements&& statements) {
  int flag = (cc::SOLTYP() == "THERMAL" || cc::SOLTYP() == "HUMID") ? 1 : 0;
  cc::OPBLOK() = "VARIABLES1";
  const bool steady = solver_is("SS");
  if (steady && cc::PRGFBK() > 0) {
    if (cc::LOOPCT() > 0 && cc::LOOPCT() % cc::PRGFBK() == 0) PROGRS(0);
    if (cc::SUMFLL() > 0 && cc::SUMFLL() % cc::PRGFBK() == 0) PROGRS(0);
    if (cc::SUMTHL() > 0 && cc::SUMTHL() % cc::PRGFBK() == 0) PROGRS(0);
  }
  cc::MODEL() = 1;
  if (steady) {
    QS0102();
  } else {
    QS0101();
    QS0103();
  }
  statements();
  GM0001(flag);
  cc::OPBLOK() = "";
}

// VARIABLES2 around the model's statements: tied nodes take their master's
// temperature, STEPCT counts the call, and a progress line is written at
// every call of a steady-state solution and, in a transient one, at every
// PRGFBK-th step of the run and at the end time; none within SOLCYC.
template <class Statements>
void variables2_block(Statements&& statements) {
  CheckedStore s = checked_store();
  cc::OPBLOK() = "VARIABLES2";
  const int nodes = std::max(1, s.FLAGS(flag::kThermalNodes));
  SSNCNT(s.FLAGS(flag::kCseqLength), s.FLAGS(flag::kMergedTableLength), nodes, s.CSEQ.all(), s.TEMP.all());
  cc::STEPCT() += 1;
  if (solver_is("SS") && cc::PRGFBK() > 0) PROGRS(0);
  if (solver_is("TR") && cc::PRGFBK() > 0 &&
      ((cc::STEPCT() % cc::PRGFBK() == 0 && cc::STEPCT() > 0) || cc::TIMEN() >= cc::TIMEND()))
    PROGRS(0);
  cc::MODEL() = 1;
  statements();
  cc::OPBLOK() = "";
  PARWRT("VARIABLES2");
}

// QS0101's form: for each loaded node j of the position table, in ascending
// order, with its table position k, its solar, albedo and earth tables
// (arrays 2N + 1 + k, k and N + 1 + k, N the number of loaded nodes)
// interpolated linearly at TIMEM, folded into the orbit period (the first
// real user constant) from the start of the orbit time array N + 1. All 3N
// tables share that time array: one intcyc_tables call gives the values and
// messages of the 3N INTCYC calls in this order, with TIMEM, the period and
// the directory read once (nothing between the calls could change them).
// The table's elements are checked once per call, at its lowest and highest
// node (every other lies between them, in the same blocks), and then taken
// unchecked; intcyc_tables checks the array numbers.
template <class PositionRow, std::size_t N>
void orbit_loads(const PositionRow (&positions)[N]) {
  constexpr int loaded = static_cast<int>(N);
  CheckedStore s = checked_store();
  int lowest = positions[0].node, highest = positions[0].node;
  for (const PositionRow& row : positions) {
    lowest = std::min(lowest, row.node);
    highest = std::max(highest, row.node);
  }
  for (const int j : {node(lowest), node(highest)}) {
    (void)s.QSOL(j);
    (void)s.QALB(j);
    (void)s.QEAR(j);
  }
  const int first_node = node(0), first_array = array(0);
  ModelStore& checked_above = store();
  std::array<CyclicTable, 3 * N> tables;  // on the stack: nothing allocated per call
  std::size_t t = 0;
  for (const PositionRow& row : positions) {
    const int j = first_node + row.node, k = row.table;
    tables[t++] = {first_array + 2 * loaded + 1 + k, &checked_above.QSOL(j)};
    tables[t++] = {first_array + k, &checked_above.QALB(j)};
    tables[t++] = {first_array + loaded + 1 + k, &checked_above.QEAR(j)};
  }
  intcyc_tables(cc::TIMEM(), array(loaded + 1), tables, 1, s.UCNR(real_constant(1)), 0.0);
}

// QS0102's form: row j of the load table (single-precision QS, QA, QE)
// widened into node j's QSOL, QALB and QEAR, for j = 1 to M.
template <class LoadRow, std::size_t M>
void constant_loads(const LoadRow (&rows)[M]) {
  CheckedStore s = checked_store();
  for (int j = 1; j <= static_cast<int>(M); ++j) {
    const LoadRow& row = rows[j - 1];
    s.QSOL(node(j)) = row.qs;
    s.QALB(node(j)) = row.qa;
    s.QEAR(node(j)) = row.qe;
  }
}

// OUTPUTS around the model's statements; acts only while OUTIME is "ALL".
template <class Statements>
void outputs_block(Statements&& statements) {
  if (!(cc::OUTIME() == "ALL")) return;
  cc::OPBLOK() = "OUTPUTS";
  statements();
  cc::OPBLOK() = "";
  PARWRT("OUTPUTS");
}

// The OUTPUTS block of every deliverable, whose models differ only in the
// entities of the node table: that table, the TMD step, and the summaries
// of the node groups that the main model's three character constants name
// (12, 24 and 12 characters of its first character-constant record).
inline void outputs_with_node_table(std::string_view node_entities) {
  outputs_block([node_entities] {
    PRNDTB(" ", node_entities, 1);
    DMPTMD(" ", "NODES, CONDUCTORS", 1, " ");
    PRTGRP(text_of_record(1, 12), 1);
    PRTGRP(text_of_record(14, 24), 1);
    PRTGRP(text_of_record(39, 12), 1);
  });
}

// The VARIABLES2 block of every deliverable: the running extremes of every
// node's temperature, with their times.
inline void variables2_keeping_extremes() {
  variables2_block([] { STORMM("T", "T_MIN", "TIM_MIN", "T_MAX", "TIM_MAX"); });
}

// The EXECUTION block of the three orbit models, the same value for value:
// the orbit period repeated with SOLCYC until it repeats itself, then the
// final period with full output, then the table of each node's temperature
// extremes. Assigned reals are single-precision constants widened to
// double; SOLCYC's arguments are doubles.
inline void orbit_execution() {
  cc::NLOOP() = 100;
  cc::RELXCA() = 0.01f;
  cc::TIMEO() = 0.0f;
  cc::TIMEND() = 5402.0845f;
  cc::OUTINT() = 540.20845f;
  cc::DTIMEI() = 10.0f;
  SOLCYC("SLCRNC", 0.01, 0.01, 5402.084449, 500, " ", "NONE");
  cc::TIMEO() = 0.0f;
  SLCRNC();
  PRNDTB(" ", "T_MIN,TIM_MIN,T_MAX,TIM_MAX", 1);
}

}  // namespace frame
}  // namespace tnet
