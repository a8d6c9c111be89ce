// Thermal node lists: LOADE (1-13), LOADEN (72-74), the coordinates (96-98)
// and the node aliases LOADNA (107-108).
#include <array>

#include "startup/loader/list_loaders.hpp"
#include "startup/loader/list_reading.hpp"
#include "startup/loader/load_checks.hpp"
#include "store/layout.hpp"

namespace tnet {

using lists::present;

namespace {

// Reads the double lists first, first + 1, ... into the blocks from position
// b + 1 while each gives n items. Returns the count of the last list read.
template <std::size_t K>
int read_node_reals(const std::array<Block<double>*, K>& blocks, int first, int b, int n, int unit,
                    int& IERR) {
  int count = n;
  // The loop stops at the first error or at the first list whose count differs from n.
  for (std::size_t k = 0; k < K && IERR == 0 && count == n; ++k)
    lists::reals(*blocks[k], b, flag_value(flag::kThermalNodes), first + static_cast<int>(k), unit, count,
                 IERR);
  return count;
}

}  // namespace

void LOADE(const Block2<int>& DIR, int I, int IUNIT, int& N, int& IERR) {
  ModelStore& s = store();
  IERR = 0;
  N = 0;
  const int b = s.MDIR(mdir::kThermalNodes, I);
  if (!present(DIR, 1)) {
    s.MDIR(mdir::kThermalNodes, I + 1) = b;  // no thermal nodes
    return;
  }
  int count = 0;
  lists::ints(s.NUMBR, b, flag_value(flag::kThermalNodes), 1, IUNIT, count, IERR);
  // N keeps list 1's count even if a later list fails; LOADC passes it to LOADEN and the
  // coordinate loader.
  N = count;
  if (IERR == 0)
    count = read_node_reals<10>(
        {&s.TEMP, &s.CAP, &s.QALB, &s.QEAR, &s.QINT, &s.QSOL, &s.QRES, &s.AREA, &s.APS, &s.EMM}, 2, b, N,
        IUNIT, IERR);
  if (IERR == 0 && count == N)
    lists::texts(s.LABEL, b, flag_value(flag::kThermalNodes), 12, IUNIT, count, IERR);
  if (IERR == 0 && count == N)
    lists::letters(s.STATUS, b, flag_value(flag::kThermalNodes), 13, IUNIT, count, IERR);
  if (IERR == 0 && count != N) IERR = 1;
  // "C" is checked against the merged-node table once it is written.
  if (IERR == 0 && !load_checks::letters_known(s.STATUS, b, N, load_checks::kNodeLetters)) IERR = 1;
  if (IERR == 0) s.MDIR(mdir::kThermalNodes, I + 1) = b + N;
}

void LOADEN(const Block2<int>& DIR, int I, int IUNIT, int N, int& IERR) {
  ModelStore& s = store();
  IERR = 0;
  // The test is on list 1, not list 72: a submodel without thermal nodes reads nothing here.
  if (!present(DIR, 1)) return;
  const int count =
      read_node_reals<3>({&s.QAIS, &s.QEIS, &s.QSIS}, 72, s.MDIR(mdir::kThermalNodes, I), N, IUNIT, IERR);
  // Each of lists 72 to 74 must give one value per node.
  if (IERR == 0 && count != N) IERR = 1;
}

// Reads lists 96 to 98 as one coordinate per thermal node, under the same rules as LOADEN.
void LoadThermalNodeCoordinates(const Block2<int>& DIR, int I, int IUNIT, int N, int& IERR) {
  ModelStore& s = store();
  IERR = 0;
  if (!present(DIR, 1)) return;
  const int count =
      read_node_reals<3>({&s.FXNT, &s.FYNT, &s.FZNT}, 96, s.MDIR(mdir::kThermalNodes, I), N, IUNIT, IERR);
  if (IERR == 0 && count != N) IERR = 1;
}

// Reads alias names (list 107) and their integer values (list 108) in pairs. The alias range end
// advances by the number of names only when both lists give the same count.
void LOADNA(const Block2<int>& DIR, int I, int IUNIT, int& IERR) {
  ModelStore& s = store();
  IERR = 0;
  const int b = s.MDIR(mdir::kAliases, I);
  s.MDIR(mdir::kAliases, I + 1) = b;
  if (!present(DIR, 107)) return;
  int names = 0, values = 0;
  lists::texts(s.ALINAM, b, flag_value(flag::kAliases), 107, IUNIT, names, IERR);
  if (IERR == 0) lists::ints(s.ALIVAL, b, flag_value(flag::kAliases), 108, IUNIT, values, IERR);
  if (IERR == 0 && values != names) IERR = 1;
  if (IERR == 0) s.MDIR(mdir::kAliases, I + 1) = b + names;
}

}  // namespace tnet
