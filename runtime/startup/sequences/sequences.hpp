// Conductor sequences: the per-submodel builds of CSP/CSEQ (thermal) and
// FCSP/FCSEQ (fluid) in local numbering, their relocation into global
// numbering, and the compact copy NCSP/NCSEQ.
//
// The layouts of CSP/CSEQ, FCSP/FCSEQ and NCSP/NCSEQ are described in
// store/layout.hpp.
//
// Calling order per submodel S (the loader): SPCSA; if IERR = 0, SFPCSA; then
// the conversion of the submodel's mass flow links; then SIMPCS. LPCSCN once
// at the end of the load. The builds read MDIR rows 3, 16 and 17 of columns
// S and S + 1 (the submodel's thermal nodes, fluid nodes and own links: the
// list loaders set column S + 1 even when a list is absent), NUMBR, FNUMB,
// CLST69-71 and FNPAIR; SIMPCS also rows 4, 5 and 6 of column S.
//
// Model data are outside input: every count and node number the builds read
// is checked before it addresses memory. Statuses:
//   0   success
//   4   SPCSA: a conductor names a node the submodel does not have (or the
//       pair lists do not match their counts); the FATAL message "Failed to
//       create PCS for model  S" has ended the run. SFPCSA likewise with
//       "Failed to create FPCS for model  S".
//   11  CSEQ, FCSEQ or the sequence build area cannot hold the submodel's
//       sequences; nothing is reported here: the loader reports the stage
//       "PCS STORAGE ERROR" with Zerror 11.
#pragma once

#include <array>

#include "store/block.hpp"

namespace tnet {

// Thermal build of submodel S into CSEQ(FILL + 1 ...), in local numbering.
// DIR is the submodel's list directory (NDIR1 x NDIR2 = 2 x 290; only the
// size of list 34 is read). L69, L70, L71: integers read into CLST69, CLST70,
// CLST71. NROW: rows of MDIR (18). TFC: the submodel's thermal-fluid GL, GR,
// GF conductor counts; when they sum to 0 the chain build runs (sections
// closed by pairs, GV entries), otherwise the scanning build (sections ended
// by single 0 words, fluid neighbours as n + fluid position). W: the loading
// area; the build uses 3n words and one per pair from header word 11
// (status 11 when they do not fit below word 8). FILL is advanced by
// USED, the words written; BUILT = BUILT2 = 1 when USED > 0. IERR 0, 4 or 11.
void SPCSA(const Block2<int>& DIR, int NDIR1, int NDIR2, int DYSTOR, int L69, int L70, int L71, int NROW,
           int S, int NSUB, const std::array<int, 3>& TFC, Block<int>& W, int& FILL, int& BUILT, int& BUILT2,
           int& USED, int& IERR);

// Fluid build of submodel S into FCSEQ(FFILL + 1 ...): per fluid node its
// link entries (fluid position, link) and closing pair, then its GL, GR, GF
// entries (thermal position, signed conductor) each ended by 0. Runs when the
// submodel has mass flow links or thermal-fluid conductors. DIR is not read.
// IERR 0, 4 (after "Failed to create FPCS for model") or 11.
void SFPCSA(const Block2<int>& DIR, int NDIR1, int NDIR2, int L69, int L70, int L71, int NROW, int S,
            int NSUB, const std::array<int, 3>& TFC, int& FFILL, int& FBUILT, int& FBUILT2, int& FUSED,
            int& IERR);

// Relocation of submodel S: moves the USED (FUSED) words just built to the
// top of CSEQ (FCSEQ) and copies them back from FILL + 1 (FFILL + 1) in global
// numbering, every section closed by a pair (-q, 0), FCSEQ conductor sections
// by 0; inserts the inter-model mass flow links keyed on the submodel's fluid
// nodes (SADFLN). LFCSEQ, LCSEQ: FLAGS(flag::kFcseqLength), FLAGS(flag::kCseqLength). IERR 0, or 11 when a
// sequence does not fit.
void SIMPCS(int DYSTOR, int FBUILT2, int BUILT, int BUILT2, int USED, int FUSED, int NROW, int S, int NSUB,
            Block<int>& W, int LFCSEQ, int LCSEQ, int& FFILL, int& FILL, int& IERR, int NND);

// The compact copy: for every thermal node whose STATUS is not "C" and kind k
// (1 GL, 2 GR, 3 GF), NCSP(1, k, n) = start in NCSEQ, NCSP(2, k, n) = entries,
// read from CSEQ by its reading rule. LCSEQ: FLAGS(flag::kCseqLength); LNCSEQ: the length of
// NCSEQ, max(1, 4 x (GL + GF + GR)). IERR (an argument of ours, last):
// 0, or 11 when NCSEQ cannot hold the entries.
void LPCSCN(int LCSEQ, int LNCSEQ, int NND, int& IERR);

}  // namespace tnet
