// The model loader: reads the model data file into the model store.
//
// SCOMLD finds and opens the file, checks its header and the generated
// program, sets the defaults the file does not carry and calls LOADB. LOADB
// reads the master records and every submodel section (LOADC, which runs the
// list loaders of list_loaders.hpp group by group and then the sequence
// builders), joins the submodels (inter-model links, merged-node table) and
// reports any failure with the FATAL message "Error in reading model ...".
//
// The model data file is outside input: every count and position read from
// it is checked against the block it addresses before it is used.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "store/block.hpp"
#include "store/store.hpp"
#include "store/text.hpp"

namespace tnet {

// Loads the model data file named from the model name in JOBINF on unit
// IUMDB. IERR: 0 loaded; 1 the file does not exist; the open's status when it
// could not be opened. Either way run_state().model_data_failure names the
// file, the folder and the reason (the error's text, or "not a model data
// file"). Every other failure ends the run with a FATAL ERROR.
// On every return PRTINF word 1 becomes LENGTH.
void SCOMLD(int IUMDB, int& IERR);

// What the loader keeps while it reads one model.
struct LoadState {
  LoadState();

  int unit = 0;
  FStr<24> stage;                   // label of the step that failed, blank until then
  int isub = 0;                     // current submodel (0 before the first)
  Name24 subname;                   // its name (blank before the first)
  Block2<int> DIR;                  // submodel directory: 2 x 290, list k in column k
  std::array<int, 129> trailing{};  // trailing-section table, 3 x 43 column by column
  std::array<int, 3> tfc{};         // thermal-fluid GL, GR, GF conductor counts (list 66)
  int l69 = 0, l70 = 0, l71 = 0;    // integers read from lists 69, 70, 71
  int n = 0;                        // thermal nodes of the submodel (LOADE)
  std::array<int, 3> ng{};          // its inter-model GL, GR, GF conductors (LOADG)
  int n224 = 0;                     // integers of its list 224 (LOADGF)
  int fill = 0, ffill = 0;          // CSEQ and FCSEQ words filled so far
  std::array<int, 8> bases{};       // array-area bases 1..8 at [0..7]
  Block<int> W;                     // the loading area (startup/loading/loading_area.hpp)
};

// LOADB: reads the file from its header record on IUNIT into the store; the
// model name (JOBINF's, 24 characters) is replaced by the file's. NROW: rows
// of MDIR (18). Returns only with IERR = 0; every failure ends the run.
void LOADB(TextRef MODELNAME, int NROW, int IUNIT, int& IERR);

// LOADC: loads submodel I (its directory, lists, sequences and marker).
void LOADC(int I, LoadState& st, int& IERR);
// The three group sequences of LOADC; each sets the stage of a failing group.
void LOADC1(LoadState& st, int& IERR);
void LOADC2(LoadState& st, int& IERR);
void LOADC3(LoadState& st, int& IERR);

// LOADD: skips the trailing section after a submodel and reads its marker.
// IERR 0, or 5 when the record after the section is not a marker.
void LOADD(const std::array<int, 129>& TRAIL, int IUNIT, int& IERR);

// Defaults set before the file's data are read: the character control
// constants (SLDINC) and the values of user defined entities (SPRZER).
void SLDINC();
void SPRZER();

// The header record of the model data file.
struct MdbHeader {
  FStr<24> name;
  std::array<int32_t, 5> ints{};  // word 2: submodels
  FStr<17> date;
  FStr<8> time;
  int32_t version = 0;
};
// Reads the next record of IUNIT as a header record. Returns 0, the I/O
// status of a failed read, or io::kBadRecord for a record that is too short.
[[nodiscard]] int read_mdb_header(int IUNIT, MdbHeader& h);

// The FATAL text of an exhausted loading area: "Insufficient dynamic
// storage@<action>@Need at least N1 storage locations.<NL>Set DYSTOR ...".
std::string dystor_message(std::string_view action, long long need_at_least);

}  // namespace tnet
