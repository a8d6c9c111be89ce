/*
 * Every link-setup entry point here ignores its arguments; each one that takes IERR sets it to 0,
 * and SFCUPD does nothing.
 */
#include "startup/links.hpp"

namespace tnet {

void SGTLNK(int, int, Block<int>&, int, int& IERR, int, int, int, int, int, const ListReader&) { IERR = 0; }
void SLKMOD(int, int, Block<int>&, int, int& IERR, int, int, int) { IERR = 0; }
void SLKALL(int, int, int, int, int, int, int, Block<int>&, int& IERR, int) { IERR = 0; }
void SLKPTS(int, int, int, Block<int>&, int& IERR) { IERR = 0; }
void SLKCTR(int, int, int&, int, int, int, Block<int>&, int& IERR) { IERR = 0; }
void SFLCTR(int, int, int, int, int, int, Block<int>&, int& IERR) { IERR = 0; }
void SGTFLN(int, int, int, Block<int>&, int, int& IERR, int, int) { IERR = 0; }
void SLKNOD(int, int, int, int, int, int, int, int, int, int, Block<int>&, int, int& IERR) { IERR = 0; }
// SFCUPD leaves both its block and its int reference unchanged.
void SFCUPD(Block<int>&, int, int, int&) {}
void SADFLN(int, int, int, Block<int>&, int, int&, int& IERR) { IERR = 0; }
void SOMSRT(int, int, std::span<int>, int& IERR) { IERR = 0; }
void SGVNOD(int, int, std::span<const int>, int, std::span<int>, int& IERR) { IERR = 0; }

}  // namespace tnet
