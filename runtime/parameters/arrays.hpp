// Array changes of the parameter cases: a "CHANGE" or "SCALE" statement
// whose reference names an element, a section or the whole of a user array
// ("VEC(2)", "MAT(*,1)", "SUB:SVEC(*)"). PARARR resolves the reference,
// PARAIN checks its indices, the values are evaluated and checked in full,
// and only then stored: PARIAR, PARRAR and PARZA2 fill a section with one
// value, PARZA1 puts a list of texts into consecutive elements.
//
// Elements lie with the first index fastest: element (i, j, k) of an array
// of extents d1 x d2 x d3 is DATA[(i - 1) + d1 (j - 1) + d1 d2 (k - 1)],
// DATA being the array's elements from its data start. The texts of a
// character array are packed in ARRC (records of 133 characters, each text
// closed by a NUL) in the same order from the data start; a text keeps its
// stored length when it is changed, so that the later texts stay where they
// are.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "store/store.hpp"
#include "store/text.hpp"

namespace tnet {

// The (low, high) index range of each of the three indices: a number v is
// (v, v), "*" (1, extent), an index beyond the rank (1, 1).
using ArrayRanges = std::array<std::array<int, 2>, 3>;

// Applies "CHANGE" (KEY "CHANGE", blank-padded) or "SCALE" of VALUE (the
// text after "=" or "*") to the array reference REF (an optional submodel
// path, the array's name and its indices in parentheses), the path and name
// resolved in submodel MODEL. A failure is reported in a FAILURE box and
// changes nothing, except that the texts of a character array overwritten
// before a text that cannot be fetched keep their new text. ISTAT 0; 1
// unknown submodel path; 2 no "("; 3 no such array in the submodel;
// PARAIN's status; a value reader's status (PARRGT, PARRVL, PARIGT,
// PARZVL); 4 SCALE of an integer array, 5 of a character array; 6 SCALE
// with more than one value; 7 a section with more than one value; 8 more
// values than elements from the one named (or than 200); 9 a SCALE whose
// product is not finite; PARZA1's or PARZA2's status.
void PARARR(std::string_view KEY, std::string_view REF, std::string_view VALUE, int MODEL, int& ISTAT);

// The descriptor of array IARR and the index list INDEX (the reference from
// its "(" on): data start IDPTR (in ARRI, ARRR, or the position of the first
// text in ARRC), kind ITYPE (1 integer, 2 real, 3 character), rank NDIM,
// extents IDIMS (1 beyond the rank), the ranges, and IRFLAG = 1 when an
// index is "*". ISTAT 0; 1 no ")"; 2 an index outside 1..extent; 3 an index
// that is not "*" or digits; 4 more indices than the rank; 5 fewer; 6 no
// descriptor; 7 a table or event-time array. Every faulty index gets its
// own box; ISTAT is that of the last.
void PARAIN(int IARR, std::string_view INDEX, int& IDPTR, int& ITYPE, int& NDIM, std::array<int, 3>& IDIMS,
            ArrayRanges& IRANGE, int& IRFLAG, int& ISTAT);

// Stores VALUE into every element of the ranges of an integer array.
void PARIAR(int D1, int D2, int D3, const ArrayRanges& IRANGE, int VALUE, std::span<int> DATA);

// ACTION "CHANGE" stores VALUE into every element of the ranges of a real
// array; any other action multiplies them by it. An undefined element stays
// undefined.
void PARRAR(std::string_view ACTION, int D1, int D2, int D3, const ArrayRanges& IRANGE, double VALUE,
            std::span<double> DATA);

// Overwrites the texts of elements IFIRST .. IFIRST + NVAL - 1 (ordinals in
// storage order) by VALUES(1..NVAL), each over its stored length. The
// character array's first text starts at position IDPTR of ARRC, whose
// first NREC records are searched. ISTAT 0; 1 a text before IFIRST cannot
// be fetched, 2 one to be changed cannot (a FAILURE box; the texts already
// changed keep their new text).
void PARZA1(int IFIRST, int NVAL, std::span<const Rec133> VALUES, int IDPTR, int NREC, TextList ARRC,
            int& ISTAT);

// Overwrites the text of every element of the ranges by VALUE, walking all
// D1 x D2 x D3 texts from IDPTR. ISTAT as PARZA1: 1 for a text outside the
// ranges that cannot be fetched, 2 for one inside them.
void PARZA2(int D1, int D2, int D3, const ArrayRanges& IRANGE, std::string_view VALUE, int IDPTR, int NREC,
            TextList ARRC, int& ISTAT);

}  // namespace tnet
