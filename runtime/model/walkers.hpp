// Conductor-sequence walkers: hand out a node's (neighbour, conductor) pairs
// one per call, section by section, so that callers never handle the layout
// of CSEQ and FCSEQ (a positive word starts a pair, 0 closes a section, -k
// continues the sequence at position k).
//
// The caller keeps the walk state: ISECT (the section of the pair handed
// out) and IPTR (its position; 0 on entry starts the node's sequence, 0 on
// return means the sequence has ended). A thermal node has the sections
// GL, GR, GF (1-3); a fluid node its mass flow links first, then GL, GR, GF
// (1-4). At the end ISECT is one past the last section and INODE is 0.
#pragma once

#include "store/block.hpp"

namespace tnet {

// Thermal node NODE's sequence from CSP/CSEQ. Unless ALLX != 0, neighbours
// up to NNT whose STATUS is "X" or "C" are passed over; fluid neighbours
// (above NNT) are always handed out. ICOND keeps its value at the end.
// NDIM is a dimension the walk does not need.
void STUNPK(int ALLX, int NDIM, int NNT, int NODE, const Block<char>& STATUS, const Block<int>& CSEQ,
            const Block<int>& CSP, int& ISECT, int& IPTR, int& ICOND, int& INODE);

// The solvers' form of STUNPK: the same walk and skip rule (the thermal node
// count is the model's), and ICOND is set to 0 when a section closes, so it
// is 0 at the end. N1 and N2 are dimensions the walk does not need.
void SUNPAK(int ALLX, int N1, int N2, int NODE, const Block<char>& STATUS, const Block<int>& CSEQ,
            const Block<int>& CSP, int& ISECT, int& IPTR, int& ICOND, int& INODE);

// Fluid node NODE's sequence (NODE its fluid index) from FCSP/FCSEQ. The
// links of section 1 are never passed over; in sections 2-4 a thermal
// neighbour (up to the model's thermal node count) whose STATUS is "X" is,
// unless ALLX != 0. In the link section INODE is the other fluid node's
// index. NSEQ, NFN and NNT are dimensions the walk does not need.
void SFUNPK(int ALLX, int NSEQ, int NFN, int NNT, int NODE, const Block<char>& STATUS,
            const Block<int>& FCSEQ, const Block<int>& FCSP, int& ISECT, int& IPTR, int& ICOND, int& INODE);

}  // namespace tnet
