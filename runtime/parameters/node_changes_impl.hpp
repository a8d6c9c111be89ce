// Node value changes of the parameter cases: a "CHANGE" or "SCALE"
// statement whose left-hand side is a node reference (T12, T:*, QI:'#1-10',
// T:SUB:12, HEATFLUX:PANEL) changes one entity of every node it selects.
// PARNOD selects the nodes (PARNDS), reads the value (PARRGT, PARRVL,
// PARIGT, PARZVL) and stores it through the store routines below, thermal
// nodes from the front of the node list and fluid nodes from its back;
// PARCNS changes status letters and PARUDE the user defined entities.
//
// Store routines: LIST(1..N) is a node list (ascending, thermal nodes
// before fluid nodes); a thermal block holds node i at element i (BLOCK[i -
// 1]), a fluid block the internal node n at element n - NNT. Each sets
// COUNT to the elements changed and ISTAT as its line says. An element
// that holds the undefined value gets a FAILURE box (number 1, the routine's
// own name) naming the node.
#pragma once

#include <span>
#include <string_view>

#include "store/text.hpp"

namespace tnet {

// Applies "CHANGE" (KEY "CHANGE", blank-padded) or "SCALE" (any other KEY)
// of entity ICODE (1..58, or minus the running index of a user defined
// entity as ENTFND gives it) with the value text VALUE to the nodes that the
// node reference REF selects in submodel MODEL. The node list is
// borrowed from WORKI and given back on every return. ISTAT 0 on success
// (also after the WARNING that some selected nodes lack the entity); 1 no
// room in WORKI; PARNDS's and the value readers' statuses; 1 or 2 undefined
// elements met by a SCALE; 2 SCALE of a text; 6 no changeable node entity;
// 7 none of the selected nodes has the entity; 8 SCALE of a node status;
// 1 or 2 status letters refused (PARCNS).
void PARNOD(std::string_view KEY, int ICODE, std::string_view REF, std::string_view VALUE, int MODEL,
            int& ISTAT);

// The user defined entity -ICODE: real ones as a real entity of PARNOD on
// their columns of SPRNR and FSPRNR; integer ones evaluated by PARIGT and
// stored (CHANGE) or refused (SCALE, status 1); character ones read by
// PARZVL and stored (CHANGE) or refused (SCALE, status 2). NFLUID and
// NTHERM count the nodes changed, for PARNOD's count test.
void PARUDE(std::string_view KEY, int ICODE, std::span<const int> LIST, int N, std::string_view VALUE,
            int& NFLUID, int& NTHERM, int& ISTAT);

// Sets the status letter VALUE (exactly one of "BDXFHJKQRS") of every node
// of the list: B, D, X on thermal nodes whose letter is B, D or X (STATUS
// and STAT2), F, H, J, K, Q, R, S on fluid nodes whose letter is one of
// these (FLSTT). A refused node gets its own box and sets ITERR (thermal)
// or IFERR (fluid); any other value sets both and changes nothing.
void PARCNS(std::span<const int> LIST, int N, std::string_view VALUE, int NNF, int NNT, std::span<char> FLSTT,
            std::span<char> STATUS, std::span<char> STAT2, int& NTHERM, int& NFLUID, int& ITERR, int& IFERR);

// Real values: store VALUE (an undefined old value gets its box and is
// still replaced; ISTAT 0), or multiply by FACTOR (an undefined element
// gets that box, one whose product would not be finite a box saying so
// with the node's context; both are left as they were, ISTAT 1 when any
// was met).
void PARCNR(std::span<const int> LIST, int N, double VALUE, int NNT, std::span<double> BLOCK, int& COUNT,
            int& ISTAT);
void PARCFR(std::span<const int> LIST, int N, double VALUE, int NNF, int NNT, std::span<double> BLOCK,
            int& COUNT, int& ISTAT);
void PARSNR(std::span<const int> LIST, int N, double FACTOR, int NNT, std::span<double> BLOCK, int& COUNT,
            int& ISTAT);
void PARSFR(std::span<const int> LIST, int N, double FACTOR, int NNF, int NNT, std::span<double> BLOCK,
            int& COUNT, int& ISTAT);
// Integer values: store VALUE (an undefined old value gets its box; ISTAT 0).
void PARCNI(std::span<const int> LIST, int N, int VALUE, int NNT, std::span<int> BLOCK, int& COUNT,
            int& ISTAT);
void PARCFI(std::span<const int> LIST, int N, int VALUE, int NNF, int NNT, std::span<int> BLOCK, int& COUNT,
            int& ISTAT);
// Texts: store VALUE cut or blank-padded to the block's element length
// (old values are not tested; ISTAT 0).
void PARCNZ(std::span<const int> LIST, int N, std::string_view VALUE, int NNT, TextList BLOCK, int& COUNT,
            int& ISTAT);
void PARCFZ(std::span<const int> LIST, int N, std::string_view VALUE, int NNF, int NNT, TextList BLOCK,
            int& COUNT, int& ISTAT);

// The two fields of the box that a change meeting an undefined value
// prints (the node stores above, and the conductor and constant changes),
// the second one continued by the caller ("solution. Node ...").
inline constexpr std::string_view kUndefinedProblem =
    "Entity value is undefined - it was possibly defined by an expression of the model language";
inline constexpr std::string_view kUndefinedAction =
    "The value may be overwritten by that expression during the ";

}  // namespace tnet
