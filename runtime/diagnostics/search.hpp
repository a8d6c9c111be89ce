// Searches in lists (linear and binary, integer, character and multi-word
// records), a text inside another outside quoted and bracketed parts, the
// comparison of integer records, and fills and copies.
//
// Lists are 1-based with their count N passed beside them (N must not exceed
// the span or list given). Texts are equal when equal after blank-padding the
// shorter, and ordered by character code with the same padding.
//
// Searches return error 1 (found 0, position 0, nothing searched) when the
// count is 0 or negative, else error 0; then found 1 or 0 and a position.
// Binary searches want ascending lists (equal entries may repeat) and give
// the first of a run of equal entries, or the insertion position: 1 below
// the first entry, N + 1 above the last, else the first entry above the key.
//
// Guards: SRFNDZ, SRFNDI, SOFNDI, SOFNDZ, SOFNDM, SQNDEX, SCOPYD and SMOVVA
// call ERROR with their name instead of making a 1,000,000th pass of a loop
// (the pass that only finds the end included): a linear search finding no
// match among the first 999,999 entries of a longer list, and a copy of
// 999,999 or more elements (after copying the first 999,999), end the run.
#pragma once

#include <span>
#include <string_view>

#include "store/text.hpp"

namespace tnet {

// Linear searches: the first equal entry.
void SRFNDZ(TextList list, int N, std::string_view key, int& error, int& found, int& position);
void SRFNDI(std::span<const int> list, int N, int key, int& error, int& found, int& position);

// Binary searches.
void SOFNDI(std::span<const int> list, int N, int key, int& error, int& found, int& position);
// While walking back over equal entries only each entry's first 255
// characters are compared with the key.
void SOFNDZ(TextList list, int N, std::string_view key, int& error, int& found, int& position);
// TABLE holds NREC records of NW integers, ascending in SCOMPI order; error 1
// also when NW is 0 or negative.
void SOFNDM(std::span<const int> TABLE, int NW, int NREC, std::span<const int> key, int& error, int& found,
            int& position);

// Result 0 when A(1..N) = B(1..N), else +1 or -1 by the first word that
// differs (signed). Error 1 and result 0 when N is 0 or negative.
void SCOMPI(std::span<const int> A, std::span<const int> B, int N, int& result, int& error);

// First position of sub (its full length) in text outside single-quoted
// parts; 0 when none.
void SQNDEX(std::string_view text, std::string_view sub, int& position);
// As SQNDEX, also outside bracketed parts "(...)" (nesting counted).
void SBQNDX(std::string_view text, std::string_view sub, int& position);

// Fills: the count comes first. Error 1 (nothing done) when N is 0 or
// negative.
void SZEROD(int N, std::span<double> A, int& error);
void SZEROI(int N, std::span<int> A, int& error);
void SZEROZ(int N, TextList A, int& error);

// Copies: source, count, error, destination. SCOPYD copies each element as
// its 64 bits, so undefined values stay undefined.
void SICOPY(std::span<const int> A, int N, int& error, std::span<int> B);
void SCOPYD(std::span<const double> A, int N, int& error, std::span<double> B);

// Packs n characters of text (blanks once past its end) into the records of
// length L = store.length(): before each character, p > L moves to record
// r + 1 at p = 1. On return p and r are the place after the last character
// (p may be L + 1). Characters falling outside records 1..DIM are dropped.
void SMOVVA(std::string_view text, int n, int& p, int& r, TextList store, int DIM);

}  // namespace tnet
