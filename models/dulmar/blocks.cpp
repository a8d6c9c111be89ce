// The operation blocks of DULMAR. Node positions are positions in the main
// model's list of thermal nodes; "N1240" is a user node number that STATST
// resolves. Assigned reals are single-precision constants widened to double.
// This model declares no user defined entities: both SETNDR calls report an
// invalid entity type and store nothing, and so does STORMM in VARIABLES2.
#include "block_frames.hpp"
#include "model/groups.hpp"
#include "model/interpolation.hpp"
#include "model/node_tables.hpp"
#include "model/node_values.hpp"
#include "model/status.hpp"
#include "model_program.hpp"

namespace tnet {

// INITIAL: the running temperature extremes start, node 1240 becomes a
// boundary node, one initial temperature, the internal heat loads, the
// fluid states.
void IN0001() {
  frame::initial_block([] {
    ModelStore& s = store();
    SETNDR(" ", "T_MIN", 1.0e10f, 1);
    SETNDR(" ", "T_MAX", -1.0e10f, 1);
    STATST("N1240", "B");
    s.TEMP(frame::node(929)) = -30.0f;
    s.QINT(frame::node(811)) = 0.85f;
    s.QINT(frame::node(812)) = 3.82f;
    s.QINT(frame::node(809)) = 0.04f;
    s.QINT(frame::node(810)) = 4.22f;
    s.QINT(frame::node(814)) = 1.1f;
    s.QINT(frame::node(816)) = 0.84f;
    s.QINT(frame::node(815)) = 0.23f;
    s.QINT(frame::node(817)) = 0.23f;
    s.QINT(frame::node(818)) = 0.23f;
    s.QINT(frame::node(813)) = 0.26f;
    s.QINT(frame::node(992)) = 1.9f;
    s.QINT(frame::node(989)) = 2.09f;
    s.QINT(frame::node(990)) = 1.12f;
    s.QINT(frame::node(993)) = 0.12f;
    s.QINT(frame::node(994)) = 2.0f;
    s.QINT(frame::node(995)) = 0.41f;
    FINITS(" ", -1);
  });
}

// EXECUTION: one steady-state solution, then the table of temperature
// extremes (this model declares no user defined entities: PRNDTB reports
// each name as an invalid entity reference and prints no table).
void EXECTN() {
  cc::NLOOP() = 100;
  cc::RELXCA() = 0.01f;
  SOLVFM();
  PRNDTB(" ", "T_MIN,TIM_MIN,T_MAX,TIM_MAX", 1);
}

// VARIABLES1: the frame alone; the model has no statements of its own.
void V10001() {
  frame::variables1_block([] {});
}

// VARIABLES2: the running extremes of every node's temperature.
void V20001() {
  frame::variables2_block([] { STORMM("T", "T_MIN", "TIM_MIN", "T_MAX", "TIM_MAX"); });
}

// OUTPUTS: the node table, the TMD file, and the summaries of the node groups
// that the main model's three character constants name (12, 24 and 12
// characters of its first character-constant record).
void OUTPUT() {
  frame::outputs_block([] {
    PRNDTB(" ", "L,T,C", 1);
    DMPTMD(" ", "NODES, CONDUCTORS", 1, " ");
    PRTGRP(frame::text_of_record(1, 12), 1);
    PRTGRP(frame::text_of_record(14, 24), 1);
    PRTGRP(frame::text_of_record(39, 12), 1);
  });
}

}  // namespace tnet
