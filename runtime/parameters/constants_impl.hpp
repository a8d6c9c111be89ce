// Constant changes of the parameter cases: a "CHANGE" or "SCALE" statement
// whose reference is neither a node, a conductor nor an array names a user
// constant of a submodel (real, integer or character) or, failing that, a
// control constant (parameters/case_constants_impl.hpp). A user constant hides a
// control constant of the same name in its submodel.
//
// KEY is "CHANGE" or "SCALE" (blank-padded); VALUE the text after "=" or
// "*". Every failure is a FAILURE box, leaves the constant unchanged and
// returns a non-zero ISTAT; the WARNING on a CHANGE of an undefined value
// is no failure.
#pragma once

#include <string_view>

#include "store/text.hpp"

namespace tnet {

// REF: an optional submodel path (names each followed by ":"), resolved
// relative to MODEL, then the constant's name (its first 18 characters).
// ISTAT 0; 1 unknown submodel path; 2 a character constant's text cannot be
// fetched; or the status of the setter below.
void PARCST(std::string_view KEY, std::string_view REF, std::string_view VALUE, int MODEL, int& ISTAT);

// A real: CHANGE to a real expression (PARRGT), SCALE by one real number
// (PARRVL). ISTAT: the reader's status; 2 SCALE of an undefined value (a
// box naming NAME), or of one whose product would not be finite (a box
// naming REF, the reference as written, submodel path included).
void PARCCR(std::string_view KEY, std::string_view NAME, std::string_view VALUE, double& X, int& ISTAT,
            std::string_view REF);

// An integer: the value is an integer expression (PARIGT) for both keys.
// ISTAT: the reader's status; 2 SCALE (integers cannot be scaled).
void PARCCI(std::string_view KEY, std::string_view NAME, std::string_view VALUE, int& N, int& ISTAT);

// A text: the value in single quotes (PARZVL) replaces TEXT, blank-padded
// or cut to TEXT's length. ISTAT 1: not quoted (PARZVL's box) or SCALE.
void PARCCZ(std::string_view KEY, std::string_view NAME, std::string_view VALUE, TextRef TEXT, int& ISTAT);

// The control constant NAME (NODES and NODESM of submodel MODEL) through
// PARCCR, PARCCI or PARCCZ; REF as for PARCCR. ISTAT: the setter's; 1 no
// such name.
void PARCCT(std::string_view KEY, std::string_view NAME, std::string_view VALUE, int MODEL, int& ISTAT,
            std::string_view REF);

}  // namespace tnet
