// The operation blocks of ASHVEL. Node positions are positions in the main
// model's list of thermal nodes; "N1240" is a user node number that STATST
// resolves. Assigned reals are single-precision constants widened to double.
#include "block_frames.hpp"
#include "model/checked_store.hpp"
#include "model/interpolation.hpp"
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
    s.TEMP(frame::node(931)) = -61.0f;
    s.QINT(frame::node(811)) = 0.85f;
    s.QINT(frame::node(812)) = 3.82f;
    s.QINT(frame::node(809)) = 0.04f;
    s.QINT(frame::node(810)) = 4.22f;
    s.QINT(frame::node(814)) = 1.33f;
    s.QINT(frame::node(816)) = 0.84f;
    s.QINT(frame::node(815)) = 0.23f;
    s.QINT(frame::node(817)) = 0.23f;
    s.QINT(frame::node(818)) = 0.23f;
    s.QINT(frame::node(813)) = 0.26f;
    s.QINT(frame::node(993)) = 1.4f;
    s.QINT(frame::node(992)) = 1.12f;
    s.QINT(frame::node(995)) = 0.12f;
    s.QINT(frame::node(997)) = 0.41f;
    FINITS(" ", -1);
  });
}

// EXECUTION: the orbit models' cyclic solution and final period.
void EXECTN() { frame::orbit_execution(); }

// VARIABLES1: three internal heat loads from time tables at TIMEM.
void V10001() {
  frame::variables1_block([] {
    CheckedStore s = checked_store();
    s.QINT(frame::node(994)) = INTRP1(cc::TIMEM(), frame::array(2942), 1);
    s.QINT(frame::node(991)) = INTRP1(cc::TIMEM(), frame::array(2943), 1);
    s.QINT(frame::node(996)) = INTRP1(cc::TIMEM(), frame::array(2944), 1);
  });
}

// VARIABLES2: the running extremes of every node's temperature.
void V20001() { frame::variables2_keeping_extremes(); }

// OUTPUTS: the node table of L, T, QS, QE, QA and C, the TMD file and the
// three node-group summaries.
void OUTPUT() { frame::outputs_with_node_table("L,T,QS,QE,QA,C"); }

}  // namespace tnet
