// The list loaders: each reads its lists of one submodel section of the
// model data file (in ascending list number) into the model store, at the
// submodel's positions, and writes the submodel's end into column I + 1 of
// MDIR. They take the submodel directory DIR (2 x 290: list k is present
// when DIR(2, k) is not 0), the submodel index I and the unit; IERR is 0, or
// the code of the first failure, after which nothing more is read:
//   1  a wrong list header, a count that does not match (also node pairs
//      against conductor values), a required list that is absent, a node
//      number that is not a node of the submodel, a status letter that is
//      not known, user-constant names that do not ascend
//   2  a list that does not fit its block, names without their descriptors
//      or data, descriptor positions whose counts differ from the names
//   3  a descriptor position, data range or text position outside the data
//      the submodel brought, an unknown array type, a rank outside 1..3 or
//      dimensions above the size (SAPTUP); a character-constant text that
//      starts or runs past the submodel's records (LOADL)
// The blocks are those of the model store; a read failure of the file ends
// the run inside the record readers.
#pragma once

#include <array>
#include <span>

#include "store/block.hpp"

namespace tnet {

// Lists 1-13: NUMBR, the node doubles, LABEL, STATUS. N: thermal nodes.
void LOADE(const Block2<int>& DIR, int I, int IUNIT, int& N, int& IERR);
// Lists 14-21: the submodel's own conductor values and letters.
void LOADF(const Block2<int>& DIR, int I, int IUNIT, int& IERR);
// Lists 22-24: inter-model conductor values after the own ones. NG: their
// GL, GR, GF counts.
void LOADG(const Block2<int>& DIR, int I, int IUNIT, std::array<int, 3>& NG, int& IERR);
// Lists 26-28: their letters.
void LOADH(const Block2<int>& DIR, int I, int IUNIT, const std::array<int, 3>& NG, int& IERR);
// Lists 30-32: their node pairs into the link regions of the loading area
// W (DYSTOR words). Exhausted link storage: IERR 7 after a FATAL message.
void LOADI(const Block2<int>& DIR, int I, int IUNIT, const std::array<int, 3>& NG, int DYSTOR, Block<int>& W,
           int& IERR);
// List 34: the GV node pairs into VSEQ, as internal node numbers.
void LOADJ(const Block2<int>& DIR, int I, int IUNIT, int& IERR);
// Lists 45-51: user constants and their names (MDIR rows 8-13, 15).
void LOADL(const Block2<int>& DIR, int I, int IUNIT, int& IERR);
// Lists 52-61: arrays. BASES: the array-area bases 1..8 at [0..7].
void LOADM(const Block2<int>& DIR, int I, int IUNIT, std::array<int, 8>& BASES, int& IERR);
// Lists 64-65: tables; then bases 1-4 take the values of bases 5-8.
void LOADN(const Block2<int>& DIR, int I, int IUNIT, std::array<int, 8>& BASES, int& IERR);
// List 66, the ID card list, into W from header word 7: TFC the
// thermal-fluid conductor counts (items 70-72), TRAIL the trailing-section
// table (items 77-205).
void LOADP(const Block2<int>& DIR, int I, int IUNIT, Block<int>& W, int DYSTOR, std::array<int, 3>& TFC,
           std::array<int, 129>& TRAIL, int& IERR);
// List 68: control constants (LOCI, LOCR; GLOI, GLOR from the main model).
void LOADQ(const Block2<int>& DIR, int I, int IUNIT, int& IERR);
// Lists 69-71: conductor node pairs into CLST69-71 from position 1; L69,
// L70, L71 the integers read.
void LOADEM(const Block2<int>& DIR, int I, int IUNIT, int& L69, int& L70, int& L71, int& IERR);
// Lists 72-74: QAIS, QEIS, QSIS; 96-98: FXNT, FYNT, FZNT. N from LOADE.
void LOADEN(const Block2<int>& DIR, int I, int IUNIT, int N, int& IERR);
void LoadThermalNodeCoordinates(const Block2<int>& DIR, int I, int IUNIT, int N, int& IERR);
// Lists 107-108: node aliases.
void LOADNA(const Block2<int>& DIR, int I, int IUNIT, int& IERR);
// Lists 201-218: fluid nodes.
void LOADEF(const Block2<int>& DIR, int I, int IUNIT, int& IERR);
// Lists 219-223: the submodel's mass flow links.
void LOADFF(const Block2<int>& DIR, int I, int IUNIT, int& IERR);
// Lists 224-228: inter-model mass flow links; list 224 goes to the fluid
// link region of W. N224: its integers (0 when absent).
void LOADGF(const Block2<int>& DIR, int I, int IUNIT, Block<int>& W, int& N224, int& IERR);
// Lists 231-239 (fluid node entities), then 240-244 skipped.
void LOADFN(const Block2<int>& DIR, int I, int IUNIT, int& IERR);

// After the fluid sequences of submodel I: its link pairs become internal
// fluid node numbers, its inter-model links become fluid link records and
// the waiting records are resolved against its fluid nodes.
void LOADUP(int I, int N224, Block<int>& W, int DYSTOR, int& IERR);

// Relocates the descriptors of ARPT entries FIRST + 1 .. LAST into the whole
// blocks and checks them against the data the submodel brought. NBASE: 8;
// LENREC: FLAGS(flag::kTextRecordLength); LAINF, LARPT: FLAGS(flag::kAinfLength), FLAGS(flag::kArrays). IERR
// 0 or 3.
void SAPTUP(std::array<int, 8>& BASES, int NBASE, int LENREC, int LAINF, int LARPT, int FIRST, int LAST,
            Block<int>& AINF, Block<int>& ARPT, int& IERR);

// CMODND(j) = the submodel that holds fluid node j, j = 1 .. NFN.
void SETFNM(const Block2<int>& MDIR, int NROW, int NSUB, int NFN, Block<int>& CMODND);

}  // namespace tnet
