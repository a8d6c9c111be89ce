// The operation blocks of DULMAR. Node positions are positions in the main
// model's list of thermal nodes; "N1240" is a user node number that STATST
// resolves. Assigned reals are single-precision constants widened to double.
// This model declares no user defined entities: both SETNDR calls report an
// invalid entity type and store nothing, and so does STORMM in VARIABLES2.
#include "block_frames.hpp"
#include "model/checked_store.hpp"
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
    CheckedStore s = checked_store();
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

// VARIABLES2: the running extremes of every node's temperature, as in the
// orbit models (STORMM finds none of their entities here).
void V20001() { frame::variables2_keeping_extremes(); }

// OUTPUTS: the node table of L, T and C, the TMD file and the three
// node-group summaries.
void OUTPUT() { frame::outputs_with_node_table("L,T,C"); }

}  // namespace tnet
