// Record readers of the model data file: the list readers (a list header,
// its data record or blocks) and the single-record readers. The in-place
// movers DBCOPI/DBCOPZ are in startup/loading/dbcopi.hpp.
//
// Positions are 1-based as in the loaders: items of a list go to positions
// ISTART + 1, ISTART + 2, ... of the array (element p is array[p - 1]). A
// read failure of the file (an input error, a short record, the end of the
// file) never returns: the reader prints a SYSTEM ERROR box and ends the run
// through ERROR.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "diagnostics/guard.hpp"
#include "startup/loading/dbcopi.hpp"
#include "store/text.hpp"

namespace tnet {

// Reads list LISTNO (ordinary or multi-block) of integers into
// IARR(ISTART + 1 ...), NDIM being the array's dimension. IERR: 0; 1 a
// header with another list number or a negative kind; 2 items beyond NDIM.
void SCOMII(int ISTART, int NDIM, int LISTNO, int IUNIT, std::span<int> IARR, int& NREAD, int& IERR);
// The same for doubles (the size word counts 4-byte words, two per double).
void SCOMDD(int ISTART, int NDIM, int LISTNO, int IUNIT, std::span<double> DARR, int& NREAD, int& IERR);
// A character list of LENITM-character items (never multi-block); ZARR holds
// NDIM items of LENITM characters one after another.
void SCOMZZ(int ISTART, int NDIM, int LISTNO, int IUNIT, int LENITM, std::span<char> ZARR, int& NREAD,
            int& IERR);
// Skips the present lists LFIRST..LLAST: two records for each list whose
// directory entry (row 2 of its column of the NROW x NCOL directory DIR,
// stored column by column) is not 0.
void SCOMSK(std::span<const int> DIR, int NROW, int NCOL, int LFIRST, int LLAST, int IUNIT, int& IERR);

// One record of N integers, N doubles, or the characters of ZARR (its whole
// length: N items of the caller's item length).
void DBQRII(int N, int IUNIT, std::span<int> IARR, int& IERR);
void DBQRDD(int N, int IUNIT, std::span<double> DARR, int& IERR);
void DBQRZZ(int N, int IUNIT, std::span<char> ZARR, int& IERR);
// Skips N records.
void DBQRSK(int N, int IUNIT, int& IERR);
// Reads one record of four integers: MARKER 1 when they are -1, 0, 0, 0;
// otherwise MARKER 0 and IERR the first integer.
void DBQRMK(int IUNIT, int& MARKER, int& IERR);

// A block of fixed-length texts seen as its characters, for SCOMZZ.
template <std::size_t L>
std::span<char> as_chars(std::span<FStr<L>> s) {
  return {reinterpret_cast<char*>(s.data()), s.size() * L};
}

}  // namespace tnet
