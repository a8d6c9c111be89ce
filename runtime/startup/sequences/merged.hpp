// The merged-node table: groups of a master node and member nodes (list 35
// of the main model) written at the end of CSEQ, CSEQ(T ... T + LTAB - 1)
// with T = FLAGS(flag::kCseqLength) - FLAGS(flag::kMergedTableLength) + 1: the length, the number of groups,
// then per group the master's node index, the member count and the members. Each member gets the letter "C"
// and its conductors are chained into its master's sections.
//
// Calling order (the loader, at the end of a load without failure): SREDSP;
// when it succeeded and FLAGS(flag::kMergedTableLength) > 2, LINCSP and SUPINV.
#pragma once

#include "store/block.hpp"

namespace tnet {

// Decodes the list-35 buffer at W(BUF ...) (2 x LTAB words) into the table at
// CSEQ(TAB ...) and marks the members "C" in STATUS. NROW, NCOL: dimensions of
// MDIR; NND1: max(1, NND); LTAB: FLAGS(flag::kMergedTableLength). IERR 0, or 1 when a node is not a
// thermal node of its submodel, when the table does not fit its buffer or
// CSEQ, or when the groups do not follow one another as a table (counts,
// master and member places, a node merged twice or into itself, a master
// that is a member of an earlier group).
void SREDSP(int NROW, int NCOL, int NND1, int LTAB, const Block<int>& W, int BUF, int TAB, int& IERR);

// INDEX = FIRST + (position of NUMBER among NUMBR(FIRST ... FIRST + COUNT - 1),
// by linear search) - 1; INDEX 0 and IERR 1 when COUNT < 1, the range passes
// NUMBR, or NUMBER is not there.
void PNDPOS(int NND1, int FIRST, int COUNT, int NUMBER, int& INDEX, int& IERR);

// Chains each member's sections into its master's (CSEQ) and turns every
// neighbour's entry for a member into one for the master (CSEQ and FCSEQ).
// ENTRIES: position in CSEQ of the first group (T + 2); NENT: FLAGS(flag::kMergedTableLength) - 2.
// IERR is set to 0.
void LINCSP(int LFCSEQ, int LCSEQ, int NFN1, int NND1, int ENTRIES, int NENT, int& IERR);

// In section K of thermal node W's sequence (of fluid node F's conductor
// sections), the first entry whose neighbour is X gets the neighbour M.
void SCNPCS(int LCSEQ, int NND1, int W, int X, int M, int K);
void SCFPCS(int LFCSEQ, int NFN1, int F, int X, int M, int K);

// Reverses the order of the groups of the table at CSEQ(TAB ...), LTAB words,
// using W(BUF ...) as a buffer.
void SUPINV(int LTAB, int TAB, Block<int>& W, int BUF);

}  // namespace tnet
