/*
 * Four routines that do nothing with their inputs and report success: each sets its error code
 * IERR to zero, and SPCSA and SFPCSA also zero their built and used counts.
 */
#include "startup/sequences.hpp"

namespace tnet {

void SPCSA(const Block2<int>&, int, int, int, int, int, int, int, int, int, const std::array<int, 3>&,
           Block<int>&, int&, int& BUILT, int& BUILT2, int& USED, int& IERR) {
  BUILT = BUILT2 = USED = IERR = 0;
}

void SFPCSA(const Block2<int>&, int, int, int, int, int, int, int, int, const std::array<int, 3>&,
            int&, int& FBUILT, int& FBUILT2, int& FUSED, int& IERR) {
  FBUILT = FBUILT2 = FUSED = IERR = 0;
}

void SIMPCS(int, int, int, int, int, int, int, int, int, Block<int>&, int, int, int&, int&, int& IERR,
            int) {
  IERR = 0;
}

void LPCSCN(int, int, int, int& IERR) { IERR = 0; }

}  // namespace tnet
