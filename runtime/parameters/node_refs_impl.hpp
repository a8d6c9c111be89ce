// Node references of the parameter cases: the text that names nodes
// after an entity code (12 in T12; *, *-ONLY, '#1-10', 'label', an alias or
// a named node set behind T:), in a node part of a conductor reference and
// in a node item of the CSV entity list. PARNDS turns one into a node list,
// NDSOZL applies a node selection string (a "#" list or a label text) and
// LNDSZL reads a "#" list.
//
// Node list: internal node numbers in ascending order, each node once
// (thermal nodes 1..NNT first, then fluid nodes NNT + 1..NNT + NNF). The
// caller gives room for NNT + NNF words: the "#" list uses the whole list as
// its marker array, element i holding i while node i is selected.
//
// Statuses are 0 for success; a status is also the number of the FAILURE
// box that reports it. The node count is 0 after every failure. Only the
// model store is read.
#pragma once

#include <span>
#include <string_view>

#include "store/store.hpp"

namespace tnet {

// The node list of the node reference SPEC (its first 256 characters)
// in submodel MODEL; MAXN is the room in LIST. A leading submodel path
// ("SUB:12", ":" outside quotes) moves the lookup into the submodel it names.
// Then: digits, a user number of that submodel alone; "*" the submodel and
// its descendants; "*-ONLY" the submodel alone; a quoted node selection
// string (NDSOZL); else an alias of the submodel or, failing that, a
// character constant of the submodel whose text is a node selection string.
// ISTAT: 1 room below NNT + NNF; 2 MODEL is no submodel; 3 no such node;
// 4 digits followed by other characters; 5 "*" followed by anything else
// than "-ONLY"; 6 no closing quote; 7 the alias names no node; 8 no alias
// or character constant of that name; 9 no alias and the submodel has no
// character constants; the statuses of LSMINT (path), NDSOZL and LNDSZL;
// 1 or -1 without a box when the named set's text cannot be read.
void PARNDS(std::string_view SPEC, int MODEL, int MAXN, std::span<int> LIST, int& N, int& ISTAT);

// The nodes the selection string ZLABEL (all of its characters, trailing
// blanks included) selects in submodel MODEL: a "#" list (LNDSZL), or else
// the nodes of the scope whose label contains the text (MODEL > 0 the
// submodel and its descendants, MODEL < 0 submodel -MODEL alone; an empty
// text selects them all). IREPORT != 0 reports failures in boxes. ISTAT:
// 1 room below NNT + NNF; 2 MODEL names no submodel; else LNDSZL's status.
void NDSOZL(std::string_view ZLABEL, int MODEL, std::span<int> LIST, int MAXN, int IREPORT, int& N,
            int& ISTAT);

// The nodes of the "#" list ZLABEL ("#" then groups separated by ";", each
// an optional submodel path and ":", then items separated by ",": user
// numbers, ranges "a-b", aliases; blanks outside quotes ignored), read in
// submodel MODEL (1..NMOD). The list (MAXN words, at least NNT + NNF) is
// zeroed and used as the marker array. Messages (when IREPORT != 0) begin
// with the caller's name ROUTIN. ISTAT: 1 an item that is neither a number
// nor an alias, or empty; 2 a range end below its start; 3 a further "-"
// after a range; 4 a range without an end; or LSMINT's status for a group
// path. Digit strings saturate at 2147483647.
void LNDSZL(const Block<int>& FNUMB, int MAXN, int MODEL, const Block2<int>& MDIR, int NROW, int NMOD,
            int NNT, const Block<int>& NUMBR, int IREPORT, std::string_view ROUTIN, const Block<Name24>& NAMM,
            std::string_view ZLABEL, int& ISTAT, std::span<int> LIST, int& N);

}  // namespace tnet
