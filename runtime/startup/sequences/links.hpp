// Inter-model node links: the conductors and mass flow links of a submodel
// whose nodes lie in other submodels. Their node pairs (lists 30-32 and 224
// of the model data file) become 5-word records in the loading area W:
//
//   conductor record: end 1 submodel (0 once resolved; after chaining the
//   next record of end 1's chain), end 1 node number (its node index once
//   resolved: thermal n, fluid NND + f), the same two words for end 2, and
//   the conductor's global index (negated for a GF whose ends were
//   exchanged). End 1 is never above end 2 by (submodel, node number).
//
//   fluid link record: key end submodel (0 once resolved), key end node
//   number (its fluid index once resolved), other end submodel (0 once
//   resolved; minus the FCSEQ position of the key end's entry once that is
//   written), other end node number (fluid index; then the fluid index of
//   the node holding that entry), link index (negated once FNPAIR is set).
//
// Ends that name a submodel outside the model or a node the submodel does
// not have end the load with the FATAL message of SLKALL, "Error in reading
// model <name>(  s)@UPDATE INTER-MODEL LINKS  Zerror =  1", naming the
// submodel whose list held the item. A mass flow link end in a submodel
// loaded before the one whose list holds the link is never resolved: the
// loader fails the load after the last submodel (Zerror 5).
//
// Calling order (the loader): per submodel SGTLNK for lists 30, 31, 32;
// after the submodel's sequences are built SGVNOD for its link pairs, SGTFLN
// for list 224, SLKNOD and SFCUPD; SIMPCS calls SADFLN. After the last
// submodel, when any conductor link was read: SLKALL, SLKPTS, SLKCTR (NND > 0),
// SFLCTR (NFN > 0).
#pragma once

#include <functional>
#include <span>

#include "store/block.hpp"

namespace tnet {

// The list reader of the model data file (SCOMII): reads list LISTNO of unit
// IUNIT into IARR(ISTART + 1 ...), IARR of dimension NDIM; NREAD items read;
// IERR 0, 1 (wrong list header) or 2 (list too long).
using ListReader = std::function<void(int ISTART, int NDIM, int LISTNO, int IUNIT, std::span<int> IARR,
                                      int& NREAD, int& IERR)>;

// Reads list LIST (30, 31, 32: N inter-model GL, GR, GF conductors of
// submodel S) from UNIT with `read` into W(AREA + N ...) and makes the N
// records at W(AREA ...) (SLKMOD). CAP = 5N + 1 words from AREA. ONEWAY 1 for
// list 32. FIRST: global index of the first of the N conductors. IERR 0 or 1.
// `read` (an argument of ours, last): the loader passes its list reader SCOMII.
void SGTLNK(int CAP, int N, Block<int>& W, int AREA, int& IERR, int ONEWAY, int FIRST, int S, int LIST,
            int UNIT, const ListReader& read);

// Turns the 4N items at W(AREA + N ...) into N records at W(AREA ...):
// (S + relative submodel 1, node 1, S + relative submodel 2, node 2,
// FIRST + k - 1), the ends exchanged when end 2 is below end 1 (and word 5
// negated when ONEWAY is 1). A relative submodel that leads outside 1..NSUB
// is kept as -1 (never resolved, reported by SLKALL). IERR 1 when the items
// do not lie within CAP words or within W.
void SLKMOD(int CAP, int N, Block<int>& W, int AREA, int& IERR, int ONEWAY, int FIRST, int S);

// Resolves both ends of every conductor record to node indices (thermal
// numbers first, then fluid numbers of the end's submodel). NROW: rows of
// MDIR; NFN1, NND1: max(1, NFN), max(1, NND); NAMLEN: 24. IERR 0, or 1 after
// the FATAL message.
void SLKALL(int DYSTOR, int NROW, int NSUB, int NFN, int NFN1, int NND, int NND1, Block<int>& W, int& IERR,
            int NAMLEN);

// Clears the head tables and chains every record into the chains of its two
// nodes, in ascending record order. IERR 0, or 1 when a record end is not a
// node index.
void SLKPTS(int DYSTOR, int NFN, int NND, Block<int>& W, int& IERR);

// Inserts the conductor links at the front of each thermal node's sections in
// CSEQ and rebuilds CSP. LCSEQ: FLAGS(flag::kCseqLength). FILL (in/out) grows by 2 per entry
// inserted. IERR 0 or 11 (CSEQ full).
void SLKCTR(int DYSTOR, int LCSEQ, int& FILL, int NFN, int NND, int NND1, Block<int>& W, int& IERR);

// The same for FCSEQ: the links follow each fluid node's own entries of the
// GL, GR, GF sections. FFILL: the FCSEQ words in use (not changed). IERR 0 or
// 11.
void SFLCTR(int DYSTOR, int LFCSEQ, int FFILL, int NFN, int NFN1, int NND, Block<int>& W, int& IERR);

// Turns the N items (SIZE = 4N words) of submodel S's list 224, read into
// W(AREA ...), into N fluid link records there (CAP words available) and sets
// the direction flags FNPAIR(1, FIRST + k - 1) = +1 or -1. IERR 0 or 1 (also
// when the links do not fit FNPAIR); an end naming a submodel outside the
// model gives the FATAL message of SLKALL.
void SGTFLN(int SIZE, int CAP, int N, Block<int>& W, int AREA, int& IERR, int FIRST, int S);

// Resolves, in the NREC records (NW = 5 words) at W(TABLE ...), the ends
// that belong to submodel S against its NF fluid nodes FNUMB(FB + 1 ...)
// (fluid index FB + position), then sorts the records by the absolute values
// of their words. NFDIM, NTDIM: max(1, NFN), max(1, NND). NT, NTB, TBASE: the
// thermal side, 0 in every call (unused). FBNUM: base of the numbers in FNUMB,
// FB: base of the fluid indices (both MDIR(mdir::kFluidNodes, S)). IERR 0; a node that
// submodel S does not have gives the FATAL message of SLKALL.
void SLKNOD(int NW, int NREC, int S, int NFDIM, int NF, int NT, int NTB, int NTDIM, int FBNUM, int FB,
            Block<int>& W, int TABLE, int& IERR);

// Sets FNPAIR for the links whose two ends are known, from the fluid link
// region at W(START ...) of LENGTH words. IERR 1 only when a link index is not
// a column of FNPAIR; otherwise unchanged.
void SFCUPD(Block<int>& W, int START, int LENGTH, int& IERR);

// Gives fluid node G its inter-model link entries at FCSEQ(FFILL + 1 ...)
// while the region's first record is keyed on G (KEY: that record's key).
// LFCSEQ: FLAGS(flag::kFcseqLength). IERR 0, or 11 when FCSEQ is full.
void SADFLN(int DYSTOR, int LFCSEQ, int G, Block<int>& W, int KEY, int& FFILL, int& IERR);

// Moves the first of the N records (NW words each) of TABLE to its place
// among the others, which are in ascending signed order. IERR 1 when NW < 1.
void SOMSRT(int NW, int N, std::span<int> TABLE, int& IERR);

// Replaces each of the NW words of WORDS (user node numbers) by BASE + its
// position among the N ascending numbers NUMS. IERR 1, the rest untouched, at
// the first number not found (or when the counts pass the spans).
void SGVNOD(int NW, int N, std::span<const int> NUMS, int BASE, std::span<int> WORDS, int& IERR);

}  // namespace tnet
