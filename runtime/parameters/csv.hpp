// The CSV table of the parameter cases: a header of three lines when the
// file is opened (PARHDC) and one row per output of a case (PARCSV), for the
// items of the "CSV_ENTITIES" list: node entities, conductors, user arrays
// and user or control constants.
//
// Every line is written in pieces (WRITEH, a piece that does not end the
// line) and ended by an empty write; the unit keeps the pieces and hands
// the line whole to the file when it ends (io::write_records_whole). Each
// title and each cell begins with its own ",": a real is "," and 1PE13.6,
// an integer "," and I10, an
// undefined real or integer ",U", a text "," and the text up to its last
// non-blank character in double quotes, a double quote inside it doubled.
//
// The header resolves every item once and keeps what it selected in the
// run state (run_state().par.csv, store/state/csv_selection.hpp) for as long
// as the file is open; the row writers write the cells of exactly that
// selection, with the values of the moment.
//
// The title writers take a unit of 0 to resolve an item without writing.
// Messages are FAILURE boxes under the routine's own name, numbered by the
// status they set.
#pragma once

#include <span>
#include <string_view>

#include "parameters/arrays.hpp"
#include "parameters/conductors.hpp"
#include "store/block.hpp"
#include "store/state/csv_selection.hpp"
#include "store/text.hpp"

namespace tnet {

// ---------------------------------------------------------------------
// The table.

// Writes the header of the CSV file open on IUNIT: the version, model, date
// and time line, an empty line, and the titles line for the items of CSVENT
// (the list with its parentheses), resolved in submodel MODEL, and keeps
// the items' selection. IERR 0; 1 the list is not enclosed in brackets; 2 a
// line could not be written; 3 an item's titles failed (the titles line is
// still ended).
void PARHDC(std::string_view CSVENT, int MODEL, int IUNIT, int& IERR);

// Appends the row of case ICASE (0..9999) at the current time to the CSV
// file on IUNIT: the case number, its name (PARNAM), TIMEN and the cells of
// the items as the header selected them (resolved now, in MODEL, when no
// header kept a selection of CSVENT). The row is on disk when the call
// returns with IERR 0. IERR 0; 1 the list is not enclosed in brackets; 2 the
// row's fixed part, or the row, could not be written. A failing cell ends
// the row early with its box and leaves IERR 0.
void PARCSV(std::string_view CSVENT, int ICASE, int MODEL, int IUNIT, int& IERR);

// Writes TEXT on IUNIT without ending the line; IOS 0 or the write status.
void WRITEH(int IUNIT, std::string_view TEXT, int& IOS);

// ---------------------------------------------------------------------
// Node items (an entity code, then a node number or ":" and a node
// reference): one column per selected node that has the entity,
// thermal nodes first.

// ITHERM, IFLUID: 1 when the entity that begins ENTITY exists for thermal,
// fluid nodes. ISTAT 1 (with its box) when no entity code begins it.
void ENTNTP(std::string_view ENTITY, int& ITHERM, int& IFLUID, int& ISTAT);

// Titles of the node item ITEM (entity text ENTITY, node reference
// SPEC). IERR 0; 1 no room in WORKI; PARNDS's or ENTNTP's status; 2 a title
// write failed (the other titles are still tried); 3 an entity without
// cells (codes 0 and 37 to 58). KEEP receives the selection.
void PRHNOD(std::string_view ENTITY, std::string_view SPEC, std::string_view ITEM, int MODEL, int IUNIT,
            int& IERR, CsvItemSelection& KEEP);

// Cells of a kept node item. ISTAT 0; 2 an entity without cells; 3 a cell
// write failed.
void PRCNOD(const CsvItemSelection& ITEM, int IUNIT, int& ISTAT);

// Cell writers of a node list LIST(1..N): the thermal ones stop at the
// first fluid node (element: the node), the fluid ones skip thermal nodes
// (element: node - NNT). ISTAT 1 at the first failed write.
void PRCWNR(std::span<const int> LIST, int N, int NNT, std::span<const double> BLOCK, int IUNIT, int& ISTAT);
void PRCWFR(std::span<const int> LIST, int N, int NNF, int NNT, std::span<const double> BLOCK, int IUNIT,
            int& ISTAT);
void PRCWNI(std::span<const int> LIST, int N, int NNT, std::span<const int> BLOCK, int IUNIT, int& ISTAT);
void PRCWFI(std::span<const int> LIST, int N, int NNF, int NNT, std::span<const int> BLOCK, int IUNIT,
            int& ISTAT);
void PRCWNZ(std::span<const int> LIST, int N, int NNT, TextList BLOCK, int IUNIT, int& ISTAT);
void PRCWFZ(std::span<const int> LIST, int N, int NNF, int NNT, TextList BLOCK, int IUNIT, int& ISTAT);

// Cells of the user defined entity -ICODE. ISTAT 1: no such entity, or a
// write failed.
void PRCUDE(int ICODE, std::span<const int> LIST, int N, int IUNIT, int& ISTAT);

// ---------------------------------------------------------------------
// Conductor items (GL(1,2), GR:SUB1:(*) ...): one column per selected
// conductor, titled by a reference that names it: "GL(1,2)", "GL(1,2,2)"
// for the second between the same nodes, "GR:SUB1:(5,7)" for one owned by
// SUB1. Node names are relative to the owner submodel (GV: to the reference
// submodel); a node outside that submodel's tree is named by its full name.

// Titles of the conductor item of entity code ICODE, reference REF (from
// its "(" or its submodel path on) and PREFIX (the item's text before its
// "("). IERR 0; 1 not a conductor code; PARCNP's status; 2 no conductor
// matched; a title writer's status. KEEP receives the conductors.
void PRHCND(int ICODE, std::string_view REF, std::string_view PREFIX, std::string_view ITEM, int MODEL,
            int IUNIT, int& IERR, CsvItemSelection& KEEP);

// The titles of the conductors that PARGNP, PARGFP and PARGGV select, each
// appended to KEPT. IFOUND 1 when any was found. ISTAT: 1 owner path
// unknown, 2 write failed (PRHGGV: 4 reference path unknown, 3 a failed
// search, 1 or 2 write failed).
void PRHGNP(const NodeLists& LISTS, int ISEQ, const Block<int>& NCSEQ, const Block<int>& NCSP, int LOW,
            int HIGH, int IROW, std::string_view TYPE, int NNF, int NNT, int ISUB, int IUNIT, int& ISTAT,
            int& IFOUND, std::vector<int>& KEPT);
void PRHGFP(const NodeLists& LISTS, int ISEQ, const Block2<int>& FNPAIR, const Block<int>& FCSEQ,
            const Block<int>& FCSP, int LOW, int HIGH, int ISECT, int LFCSEQ, int IROW, std::string_view TYPE,
            int NLINKS, int NNF, int NNT, const Block<char>& STATUS, int IUNIT, int& ISTAT, int& IFOUND,
            std::vector<int>& KEPT);
void PRHGGV(const NodeLists& LISTS, int ISEQ, const Block<int>& VSEQ, int LOW, int HIGH, int MREF,
            std::string_view PREFIX, int IUNIT, int& ISTAT, int& IFOUND, std::vector<int>& KEPT);

// Cells of a kept conductor item. ISTAT 0; 1 not a conductor code; 3 no
// conductor; PRCWTR's status.
void PRCCND(const CsvItemSelection& ITEM, int IUNIT, int& ISTAT);

// One cell per conductor of WLIST(1..N) from BLOCK. ISTAT 1 at the first
// failed write.
void PRCWTR(std::span<const int> WLIST, int N, const Block<double>& BLOCK, int IUNIT, int& ISTAT);

// ---------------------------------------------------------------------
// Array items (VEC(2), MAT(*,1), SUB:SVEC(*)): one column per selected
// element, first index fastest, titled "VEC(2)", "MAT(1,1)" ...

// Titles of the array item ITEM. IERR 0; 1 unknown submodel path; 2 no "(";
// 3 no such array; PARAIN's status; 4 a title write failed. KEEP receives
// the array and its ranges.
void PRHARR(std::string_view ITEM, int MODEL, int IUNIT, int& IERR, CsvItemSelection& KEEP);

// Cells of a kept array item; ISTAT 0 or the cell writers' status.
void PRCARR(const CsvItemSelection& ITEM, int IUNIT, int& ISTAT);

// One cell per element of the ranges of an integer, real array DATA
// (extents D1 x D2 x D3). ISTAT 1 when a write failed (the others are
// still tried).
void PRCIAR(int D1, int D2, int D3, const ArrayRanges& IRANGE, std::span<const int> DATA, int IUNIT,
            int& ISTAT);
void PRCRAR(int D1, int D2, int D3, const ArrayRanges& IRANGE, std::span<const double> DATA, int IUNIT,
            int& ISTAT);
// The cell of the IORD-th text of the character array whose first text is
// at IDPTR of ARRC (NREC records). ISTAT 1 a text before it cannot be
// fetched, 2 it cannot; or PRCCCZ's status.
void PRCZA1(int IORD, int IDPTR, int NREC, TextList ARRC, int IUNIT, int& ISTAT);
// The cells of the texts in the ranges, stopping at the first failure.
void PRCZA2(int D1, int D2, int D3, const ArrayRanges& IRANGE, int IDPTR, int NREC, TextList ARRC, int IUNIT,
            int& ISTAT);

// ---------------------------------------------------------------------
// Constant items (K, SUB:K, TIMEN): one column, titled by the item.

// Title of the constant item ITEM. IERR 0; 1 unknown submodel path; 2 write
// failed; 4 neither a user constant nor a control constant. KEEP receives
// where the constant lies.
void PRHCST(std::string_view ITEM, int MODEL, int IUNIT, int& IERR, CsvItemSelection& KEEP);

// The cell of a kept constant item. ISTAT 0; 1 a failing cell; 2 the text
// cannot be read.
void PRCCST(const CsvItemSelection& ITEM, int IUNIT, int& ISTAT);

// FOUND = 1 when NAME is one of the control constants a case may name;
// FOUND is left as it came otherwise.
void PRHCCT(std::string_view NAME, int& FOUND);

// The cell of control constant NAME (NODES, NODESM of submodel M). ISTAT 0;
// 1 no such name or a failing cell.
void PRCCCT(std::string_view NAME, int M, int IUNIT, int& ISTAT);

// A real, an integer, a text cell. ISTAT 1 when the write failed; left as
// it came on success.
void PRCCCR(double X, int IUNIT, int& ISTAT);
void PRCCCI(int N, int IUNIT, int& ISTAT);
void PRCCCZ(std::string_view TEXT, int IUNIT, int& ISTAT);

}  // namespace tnet
