// PARNUM and PARCHR: the options of the parameter run, and the number and
// base name of the case being run, as one record of the run state
// (run_state().par). Every word is 0 and every text blank when a run starts.
// PAROPT sets the options, the case driver ICASE and PARFIL CASEBASE; PARWRT
// and the per-case writers read them.
#pragma once

#include <string>

#include "store/state/csv_selection.hpp"
#include "store/text.hpp"

namespace tnet {

struct ParameterBlocks {
  // PARNUM
  int ICSVOUT = 0;   // "CSV_OUTPUT": 0 SINGLE (one CSV table), 1 MULTIPLE (one file per case)
  int ICASE = 0;     // the case being run: 0 the base case "ORIGINAL", then 1..9999
  int ICSV = 0;      // 1 when "CSV_ENTITIES" was given
  int IGFF = 0;      // 1 when "GFF_ENTITIES" was given
  int IOUTFROM = 0;  // "OUTPUT_FROM": 0 OUTPUTS, 1 VARIABLES2
  int IOUTPUT = 0;   // "OUTPUT": 0 SINGLE (one listing), 1 MULTIPLE (one per case)
  int ITMD = 0;      // 1 when "TMD_ENTITIES" was given
  // PARCHR
  FStr<256> CSVENT;   // the "CSV_ENTITIES" list, both parentheses included
  FStr<50> CASEBASE;  // the base name of the case being run
  FStr<256> GFFENT;   // the "GFF_ENTITIES" text between its quotes
  FStr<256> TMDENT;   // the "TMD_ENTITIES" text between its quotes
  // The last case header the statement reader met, whole, so that the case
  // driver can refuse one with text beyond its 256th character; of a header
  // too long to be read at all only the first 256 characters, with
  // header_too_long set.
  std::string header_record;
  bool header_too_long = false;
  // A record of the parameters file was read: only the first may begin
  // with a byte-order mark.
  bool record_read = false;
  // The items of the open CSV file as its header resolved them (PARHDC).
  CsvSelection csv;
};

}  // namespace tnet
