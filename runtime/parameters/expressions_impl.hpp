// Value expressions of the parameter cases: PARRGT evaluates a real
// expression, PARIGT an integer one, PARRVL reads one real number and PARIVL
// one unsigned integer. The evaluators run one operator-precedence machine of
// two stacks (values, and the operator waiting after each value), written
// once for doubles (SDELMD, SDLMD2) and 32-bit integers (SDELMI, SDELM2).
//
// Operators: + - * / and ** (two "*" in a row), parentheses; a leading sign
// acts on an implicit 0; "**" binds tightest and chains from the left.
// Statuses (a FAILURE box has been printed unless noted):
//   PARRGT 0; 1 ends with an operator; 2 cannot be interpreted (also an empty
//          expression, more than 20 stack entries, a result that is not
//          finite, parentheses that do not pair or hold nothing); PARRVL's
//          1, 2 or 3 for an operand.
//   PARIGT 0; 1 ends with an operator; 1, 2 or 3 from the stack machine
//          (no box); 2 with a box for an empty expression, more than 20
//          stack entries, a division by zero, 0 to a negative power, a
//          result beyond 32 bits or parentheses that do not pair or hold
//          nothing; PARIVL's 1 for an operand.
// Parentheses must pair: a ")" with no "(" before it, as in 1+2)*5, and a
// "(" still open at the end, as in ((2), are refused (the machine alone
// would drop the one and let the end of the text close the other). So is a
// pair with nothing (or only blanks) inside, as in () or ()*5, which the
// machine would read as 0; after an operator at the end of the text, as in
// 2*(), it is the expression that ends with an operator. A ")" whose
// nearest character before it that is not a blank is an operator, as in
// (20-)*2 or ((2 - ))*3, ends its group with that operator: status 1 with
// its box, whatever follows and at any depth.
//   PARRVL 0; 1 longer than 40 characters; 2 holds a comma; 3 not a finite
//          real number (also an empty or all-blank text).
//   PARIVL 0; 1 not all digits, or above 2147483647.
// The value is meaningful only for status 0; on failure it is left alone.
#pragma once

#include <span>
#include <string_view>

namespace tnet {

void PARRGT(std::string_view TEXT, double& VALUE, int& ISTAT);
void PARIGT(std::string_view TEXT, int& VALUE, int& ISTAT);
void PARRVL(std::string_view TEXT, double& VALUE, int& ISTAT);
void PARIVL(std::string_view TEXT, int& VALUE, int& ISTAT);

// One step of the machine for operator IOP (1 "+", 2 "-", 3 ")", 4 "*",
// 5 "/", 6 "(") with NOVAL = 1 when no value was pushed before it. The
// stacks hold NMAX entries (1-based: element i at [i - 1]), N of them in use;
// IPAREN is the parenthesis flag. IERR 0, or 1 an operator left over in a
// reduction, 2 a value before "(", 3 an operator with no value before it,
// 4 an arithmetic result out of range (not finite, or beyond 32 bits, or a
// division by zero), 5 the stacks full.
void SDELMD(int NMAX, int IOP, int NOVAL, int& IPAREN, std::span<double> VALUES, std::span<int> CODES, int& N,
            int& IERR);
void SDELMI(int NMAX, int IOP, int NOVAL, int& IPAREN, std::span<int> VALUES, std::span<int> CODES, int& N,
            int& IERR);
// The reduction that a "+", "-" or ")" step runs.
void SDLMD2(int IPAREN, int IOP, int NMAX, std::span<double> VALUES, std::span<int> CODES, int& N, int& IERR);
void SDELM2(int IPAREN, int IOP, int NMAX, std::span<int> VALUES, std::span<int> CODES, int& N, int& IERR);

}  // namespace tnet
