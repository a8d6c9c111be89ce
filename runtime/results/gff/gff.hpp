// The GFF file of a parameter case: a self-describing text file, a header
// that names every record type and its attributes, then one data line per
// node, conductor or user constant at every output call of the case.
//
//   PARGFF   the entry from PARWRT: starts a file when needed, appends the
//            data block of the current output time (pargff.cpp)
//   GZBLKS   the entity list to the four block flags (pargff.cpp)
//   GHEADB   the header, MODNAM the submodel paths of its maps (gheadb.cpp)
//   GRECDB   one data block through the record writers (grecdb.cpp)
//   STRSPC   joins the cells of one data line (data_lines.cpp)
//   SETVU    one real value into its cell (data_lines.cpp)
//
// The record writers (records.hpp): GTNODA, GTCNDB, GVFB (thermal_records.cpp),
// GFNODA, GFCNDB, GMFB (fluid_records.cpp), GIUCTS, GRUCTS, GCUCTS
// (constant_records.cpp), their shared steps in record_steps.hpp. The record
// types as data in gff_layout.hpp; the state kept from call to call in
// RunState::gff (gff_state.hpp).
//
// The pieces the record writers share (cells, the real format, the line
// write and the failure messages) are in gff_impl.hpp.
#pragma once

#include <span>
#include <string_view>

#include "store/block.hpp"
#include "store/text.hpp"

namespace tnet {

namespace gff {
struct RealFormat;
}

// Appends the GFF data of the current output time (TIMEN) for case ICASE to
// the case's file on unit IUNIT, starting a new file (with its header) at
// the first call, at a new case and when time does not advance.
void PARGFF(std::string_view GFFENT, std::string_view CASEBASE, int ICASE, int IUNIT);

// FLAGS(i) = 1 when NAMES(i) (without trailing blanks) occurs in the first
// LENGTH characters of LIST, for i = 2 .. N; all 1 for a blank LIST (flag 1
// is then the "all groups" flag). STATUS is always 0.
void GZBLKS(std::string_view LIST, int LENGTH, TextList NAMES, int N, std::span<int> FLAGS, int& STATUS);

// Writes the data block of the current output time (TIMEN) on IUNIT: the
// data lines of every record type that LBLKS selects and the model has, in
// the header's order and numbering. IWORK: one integer per node (thermal
// plus fluid, at least one of each), scratch for the record writers.
void GRECDB(int IUNIT, std::span<const int> LBLKS, std::span<int> IWORK);

// Writes the header of a GFF file on IUNIT: the run, the case and, for each
// record type that LBLKS and the counts select, its number, attributes and
// value maps, then "End_Header". A failed write is a FATAL ERROR.
void GHEADB(int IUNIT, std::string_view RUNDATE, std::string_view MODEL, std::string_view RUNTIME,
            std::string_view CASEDESC, std::span<const int> LBLKS, const Block2<int>& MDIR, int NROWS,
            int NBLKS, int NCHARC, int NINTC, int NSUB, int NFLUID, int NREALC, TextList NAMM,
            TextList SPRNOD, std::span<const int> SPRSIZ);

// PATHS(m) = the path of submodel m: the names from the main model down to
// m, each up to its first blank, joined by ":". Faulty nesting, more than
// MAXSUB submodels or a path longer than MAXLEN is a FATAL ERROR.
void MODNAM(int MAXLEN, int MAXSUB, const Block2<int>& MDIR, int NROWS, int NSUB, TextList NAMM,
            TextList PATHS);

// Joins the fields of CELLS(1..N) (each without its leading and trailing
// blanks) with one blank between them into LINE, blank-padded; LENGTH is the
// number of significant characters. An empty field is left out, except as
// the first, which gives one blank. A join that would not fit LINE's size is
// a FATAL ERROR.
void STRSPC(TextList CELLS, int N, std::span<char> LINE, int& LENGTH);

// One real into CELL, left-aligned and blank-padded: "0.0" for a zero of
// either sign, "NULL" for the undefined value, else the value under the
// real format. A write that fails is a FATAL ERROR.
void SETVU(std::string_view FORMAT, double VALUE, TextRef CELL);
void SETVU(const gff::RealFormat& FORMAT, double VALUE, TextRef CELL);

}  // namespace tnet
