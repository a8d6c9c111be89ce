// Node tables: PRNDTB prints, on a new listing page, one row per selected
// node and one column per entity of a comma list ZENTS, optionally sorted by
// one entity ("-INC" or "-DEC" after it). Below it: the ZENTS parser, the
// column layout (LSTBFM), the node values by entity code and the sorts.
//
// Internal node numbers: thermal nodes 1..NND, fluid nodes NND + 1 ..
// NND + NFN. NFNd = max(1, NFN).
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "diagnostics/format_list.hpp"
#include "store/text.hpp"

namespace tnet {

// The fixed limits of a node table: columns, the blank-free ZENTS, the marks
// of entity codes seen.
inline constexpr int kMaxTableColumns = 29;
inline constexpr int kMaxZentsText = 132;
inline constexpr int kEntityMarks = 400;

// Offered to model code: prints the table of the entities ZENTS for the
// nodes that ZLABEL selects in MODEL's scope (above 0: the submodel and its
// descendants, one block each; below 0: that submodel alone).
void PRNDTB(std::string_view ZLABEL, std::string_view ZENTS, int MODEL);

// Parses ZENTS(1:LEN) (blank-free) into the column list ENTS(1..NENT) and
// the sort key ISEQ (+code ascending, -code descending, 0 none). ICOND and
// INODE flag conductor and node entities; SEEN marks codes 1..MAXC; IERR is
// the parse status (the message number of the last refused item, or the
// status of the last recorded column).
void LSDNTT(int MAXN, int MAXC, int MAXCODE, std::string_view ROUTIN, std::string_view ZENTS, int LEN,
            std::span<int> ENTS, int& ICOND, std::span<int> SEEN, int& INODE, int& NENT, int& ISEQ,
            int& IERR);

// Records code ICODE as a column (MAXCODE, "G", stands for GL ... GP). IERR
// 0; 1 repeated (WARNING); 3 "G" met codes already listed; 6 no room left.
void LSNTID(int MAXN, int MAXC, int MAXCODE, int ICODE, std::string_view ROUTIN, std::span<int> ENTS,
            int& ICOND, std::span<int> SEEN, int& INODE, int& NENT, int& IERR);

// IARR(1), IARR(1 + K), ... up to index N set to IVAL; IERR = 0.
void ACONI(int K, int N, int IVAL, std::span<int> IARR, int& IERR);

// The layout of a table's columns. NCOL1 columns form the first panel,
// NCOL2 the second (ISPLIT 1 when it exists). FMTF/FMTT are the fluid-row
// and thermal-row formats, HEAD the headings.
//
// A model's own row format (TFORM for thermal rows, TFORMF for fluid rows)
// puts all NENT columns of its node kind in the first panel; the other kind
// keeps the built panels. `panel_columns` gives, per node kind and panel,
// the columns its rows hold: a column that fits in neither panel is left
// out, so the second panel's columns need not follow each other in the
// list. `rows` holds the parsed row formats; the cells that outrun a
// model's format go on in new lines from its last group in parentheses (from
// its first descriptor when it has none).
struct TableLayout {
  FStr<132> FMTF1, FMTT1, FMTF2, FMTT2, HEAD1, HEAD2;
  int NCOL1 = 0, NCOL2 = 0, ISPLIT = 0;

  enum Kind { kThermal = 0, kFluid = 1 };
  struct Columns {
    std::array<int, kMaxTableColumns> at{};  // 1-based positions in the column list
    int count = 0;
    void add(int position) {
      if (count < kMaxTableColumns) at[static_cast<std::size_t>(count++)] = position;
    }
  };
  Columns panel_columns[2][2];                 // [kind][panel]
  std::optional<edit::FormatList> rows[2][2];  // [kind][panel]
};

// Builds the layout of ENTS(1..NENT) for WIDTH from the parse status IERR
// and the control constants TFORM, TFORMF and THEAD. A model format that
// cannot be parsed is reported (FAILURE) and the built layout is used.
void LSTBFM(std::span<const int> ENTS, int NENT, int WIDTH, int IERR, TableLayout& L);

// Values of entity ICODE at internal node NODE. LSNTVR: the real fixed codes
// and real user defined entities (codes 42-47 read the conductor or link
// block at NODE itself); LSNTVI: integer user entities; LSNTVC: character
// user entities (24 characters). A code without a value for the node's kind
// gives 0 (blank); an unknown code a FAILURE, IERR 1 (thermal node) or 2
// (fluid node).
void LSNTVR(int ICODE, int NODE, int NFNd, int NND, std::string_view ROUTIN, double& VALUE, int& IERR);
void LSNTVI(int ICODE, int NODE, int NFNd, int NND, std::string_view ROUTIN, int& VALUE, int& IERR);
void LSNTVC(int ICODE, int NODE, int NFNd, int NND, std::string_view ROUTIN, FStr<24>& VALUE, int& IERR);
// LSNTVR without user defined entities (routine name "LSNTVL").
void LSNTVL(int ICODE, int INDEX, int NND, std::string_view ROUTIN, double& VALUE, int& IERR);

// KEYS(i) = the value of ICODE at NODES(i), i = 1..N; IERR the status of
// the last fetch.
void LSSEQN(int ICODE, std::span<const int> NODES, int NFNd, int NND, int N, std::span<double> KEYS,
            int& IERR, std::string_view ROUTIN);
void LSSEQI(int ICODE, std::span<const int> NODES, int NFNd, int NND, int N, std::span<int> KEYS, int& IERR,
            std::string_view ROUTIN);

// Stable insertion sorts of NODES by KEYS, ORDER "INC" or "DEC" (else IERR
// 1 and nothing sorted). A comparison with a NaN key never stops a move.
void SORTRI(std::string_view ORDER, int N, std::span<int> NODES, std::span<double> KEYS, int& IERR);
void SORTII(std::string_view ORDER, int N, std::span<int> NODES, std::span<int> KEYS, int& IERR);

}  // namespace tnet
