// Node and conductor status: STATST, offered to model code, sets the type
// letter of one node or switches one conductor on or off; below it sit the
// parsers of its reference language and the conductor lookups by node pair.
//
// References (blanks removed, capital letters): a node is a code (N or a
// fixed node entity code such as T or QA), an optional ":" and submodel path
// ("NAME:NAME:"), and a user node number or alias: N15, T:PANEL:15,
// N:PANEL:TOPNODE. A conductor is GL, GR, GF, GV, M or GP, an optional ":"
// and path, then "(" node "," node ["," n] ")", each node with an optional
// path of its own: the n-th conductor of that kind joining the two nodes.
// Paths are relative to the current model (control constant MODEL).
//
// The parsers' positions are 1-based in the work text STR, whose last
// character is at LAST. Failures are reported as boxes (see each routine).
#pragma once

#include <string_view>

namespace tnet {

// The longest reference STATST accepts, after its blanks are removed.
inline constexpr int kMaxReference = 480;

// Sets the type letter (first character of STATUS) of the node ZENT names,
// or switches the conductor it names "ON" or "OFF" (FLAGS word
// flag::kSwitchedOff becomes 1 at every "OFF" request, before the
// reference is checked).
void STATST(std::string_view ZENT, std::string_view STATUS);

// Reads the code at the start of STR: IPOS the position after its capital
// letters; INODEF 1 for a node reference; ICONDF 1 for a conductor
// reference with ITYPE its type (1 GL, 2 GR, 3 GF, 4 GV, 5 M, 6 GP). IERR 0
// or 312. An "M" with no "(" in STR is neither, silently.
void LSVENT(std::string_view STR, int& ICONDF, int& IPOS, int& ITYPE, int& INODEF, int& IERR);

// Reads a node (user number or alias) of submodel MODEL at STR(IPOS:), up
// to the first "," or ")" after IPOS; IPOS moves past it. NODE is its
// internal number. IERR 0; 1 unrecognised alias; 2 no such node.
void LSNREF(int MODEL, std::string_view STR, int LAST, int& IPOS, int& NODE, int& IERR);

// Applies letter NEWST to the node reference at STR(IPOS:LAST) in submodel
// MODEL: B, D, X to a thermal node (STAT2, and STATUS while the submodel is
// active), F, J, R, V, Q, S, H, U, I, K, O to a fluid node (FLSTT). IERR 0;
// 1 text after the node (WARNING, the letter is still applied); 2 a letter
// that does not fit the node (WARNING, nothing changed); or LSNREF's code.
void LSNSST(int& IPOS, int MODEL, std::string_view STR, int LAST, std::string_view NEWST, int& IERR);

// Applies "ON" or "OFF" to the conductor reference of type ITYPE at
// STR(IPOS:LAST) in submodel MODEL. IERR 0, 318, or LSC1RF's code.
void LSCSST(std::string_view ROUTIN, std::string_view NEWST, int& IERR, int& IPOS, int ITYPE, int MODEL,
            std::string_view STR, int LAST);

// Parses "(node,node[,n])" at STR(IPOS:LAST): NSEQ = n (1 when absent),
// NODE1 and NODE2 internal numbers. IERR 0; 1/4 unrecognised alias (or bad
// path) of the first/second node; 2/5 no such node; 3 "," expected; 6 ")"
// expected; 7 ")" expected after n (WARNING); 8 invalid n; 10 "(" expected.
void LSC1RF(std::string_view ROUTIN, int MODEL, std::string_view STR, int LAST, int& IPOS, int& NSEQ,
            int& NODE1, int& NODE2, int& IERR);

// ICOND = the number of the NSEQ-th conductor of type ITYPE joining NODE1
// to NODE2 in walking order. IERR 0 or 318 ("Conductor not found").
void LSC2RF(int NSEQ, int ITYPE, int NODE1, int NODE2, int& ICOND, int& IERR);

// The next conductor of type ITYPE (1 GL, 2 GR, 3 GF) of internal node
// NODE, walking every neighbour when ALLX != 0. IPTR (thermal node) or FPTR
// (fluid node) is the walk position (0 starts). NEWSEC 1 when there is no
// further conductor of that type; else ICOND is its word and INODE the
// other node.
void LSGCNM(int ITYPE, int& IPTR, int& NEWSEC, int& ICOND, int& INODE, int ALLX, int& FPTR, int NODE);

// The next mass flow link of fluid node NODE (fluid index): ICOND the link,
// INODE the other fluid node's index; NEWSEC 1 when there is none.
void LSGFCN(int& FPTR, int& NEWSEC, int& ICOND, int& INODE, int NODE);

// The next GV conductor of internal node NODE owned by submodel MODEL:
// ICOND (0 starts) comes back positive when NODE is its first node and
// negative when it is its second, INODE the other node; I1 and I2 are the
// search positions; NEWSEC 1 at the end. NGV is the number of GV
// conductors.
void LSGTVW(int NGV, int NODE, int MODEL, int& ICOND, int& I1, int& I2, int& NEWSEC, int& INODE);

// The internal number of the node with user number IUSER owned by submodel
// MODEL (its thermal nodes first, then its fluid nodes); 0 with a WARNING
// when MODEL is no submodel or no such node exists.
[[nodiscard]] int INTNOD(int MODEL, int IUSER);

}  // namespace tnet
