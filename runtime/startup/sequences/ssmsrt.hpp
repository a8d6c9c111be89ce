// Sorting of integer records: N records of W words each, stored one after
// another, into ascending order, comparing word by word by absolute value.
#pragma once

#include <span>

namespace tnet {

// ICMP = +1 when record A is above record B, -1 when below, 0 when equal:
// at the first word j where |A(j)| != |B(j)|, the smaller magnitude is
// below. IERR 0, or -1 with ICMP 0 when W < 1.
void SCOMPX(std::span<const int> A, std::span<const int> B, int W, int& ICMP, int& IERR);

// Sorts TABLE (N records of W words) in place; records that compare equal
// may come out in any order. IERR 0, or -1 when W < 1 (nothing sorted, DUP
// unchanged). DUP: when not 0 on entry, set to 1 if two neighbouring records
// of the sorted table compare equal, else 0; when 0 on entry no check is
// made. N < 2: nothing is done, DUP unchanged.
void SSMSRT(int W, int N, std::span<int> TABLE, int& IERR, int& DUP);

}  // namespace tnet
