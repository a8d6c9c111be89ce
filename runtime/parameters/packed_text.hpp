// Texts of the packed character store: the texts of character user
// constants (UCNC) and of character arrays (ARRC) lie one after another in
// records of a = STORE.length() characters (133), each closed by a NUL and
// free to run on from one record into the next. Positions count through the
// first N records as one text of N x a characters: position k is column
// (k - 1) mod a + 1 of record (k - 1) div a + 1.
#pragma once

#include <string_view>

#include "store/text.hpp"

namespace tnet {

// The text that starts at position S and ends before the next NUL at or
// before position R, copied into TEXT (blank-filled first). ISTAT 0; 1 when
// it is longer than TEXT (which holds its first characters); -1 for no text:
// a bad range (S < 1, R < S, R beyond the N records), no NUL from S to R, or
// an empty text. LENGTH, the text's full length, counts for 0 and 1 only.
void DBFZPK(TextList STORE, int N, int R, int S, int& LENGTH, TextRef TEXT, int& ISTAT);

// POSITION = the first occurrence of PATTERN that lies wholly within
// positions S..R, 0 when none; IERR 1 (POSITION 0) when S < 1, R < S or R
// lies beyond the N records. Searches record by record (SCVNDX for an
// occurrence that runs from one record into the next); ERROR "SCANDX" past
// 999,999 records.
void SCANDX(TextList STORE, int N, int R, int S, std::string_view PATTERN, int& POSITION, int& IERR);

// An occurrence of PATTERN (its first LP characters) that starts in record
// I at column ICOL or later, runs into the next record and ends at or before
// position R. Found: IFOUND = 1 and ICOL = its position in the store; else
// IFOUND = 0 and ICOL = 1, the start column of the next record. LR is the
// record length. ERROR "SCVNDX" past 999,999 columns.
void SCVNDX(int N, TextList STORE, int R, int LP, int I, int LR, std::string_view PATTERN, int& ICOL,
            int& IFOUND);

// Copies positions FIRST..LAST into TEXT (blank-padded). ISTAT 0; 1 when the
// range is longer than TEXT (which holds its first characters); -1 when
// LAST > R or R lies beyond the N records; -2 when N, the record length,
// TEXT's length or R is not positive, FIRST < 1 or LAST < FIRST.
void SCVUCA(TextList STORE, int N, int R, int FIRST, int LAST, TextRef TEXT, int& ISTAT);

// Blank-fills TEXT, then copies COUNT characters from column ICOL of record
// IREC on, going on at column 1 of the next record after the last column,
// until COUNT characters are copied, TEXT is full or the N records end.
// ICOL, IREC: the place after the last character taken (ICOL may be the
// record length + 1); COUNT: the characters not copied. ERROR "SMOVAV" past
// 1,000,000 characters.
void SMOVAV(TextList STORE, int N, int& ICOL, int& IREC, int& COUNT, TextRef TEXT);

}  // namespace tnet
