// Parameter cases: the parameters file's options line and case statements,
// read by the case driver (startup/paramx.cpp), and PARFIL below. This
// header and those it includes are what the case driver calls; arrays.hpp
// (model code), csv.hpp (PARWRT), packed_text.hpp (the GFF writers) and
// par_blocks.hpp with csv_selection.hpp (the run state) are the folder's
// other public headers; the *_impl.hpp headers are the folder's own. Which
// file holds what:
//   options.hpp, paropt.cpp       PAROPT, PARZVL (the options themselves,
//                                 PARNUM/PARCHR, are RunState::par);
//   statements.hpp, paramc.cpp, parrd.cpp  PARAMC, PARRD and
//                                 read_parameters_record, through which PARRD
//                                 and the case driver read the file (a
//                                 record's closing carriage return and the
//                                 file's UTF-8 byte-order mark dropped, a
//                                 record over 999,999 characters marked
//                                 too long with only its start kept, a
//                                 carriage return inside a record refused);
//   reference_class_impl.hpp      classify_reference, the one rule that tells
//                                 node, conductor, array and constant
//                                 references apart (the CSV items use it too);
//   parfil.cpp                    PARFIL: the case base name, the ".out"
//                                 listing, the CSV file and its header;
//   expressions_impl.hpp, parrgt.cpp  PARRGT, PARIGT, PARRVL, PARIVL, their
//                                 stack machine in expression_machine_impl.hpp;
//   packed_text.hpp, dbfzpk.cpp   DBFZPK and the searches and copies of the
//                                 packed character store;
//   node_refs_impl.hpp            PARNDS, NDSOZL, LNDSZL;
//   node_changes_impl.hpp         PARNOD, PARUDE, PARCNS and the node store
//                                 routines (the real node blocks come from
//                                 real_entity_block of model/entities.hpp);
//   conductors.hpp, conductor_select.cpp, conductor_changes.cpp  PARCNP,
//                                 SUBMDE, the collectors PARGNP, PARGFP,
//                                 PARGGV over one walk per kind of sequence
//                                 with a visitor (walk_thermal_conductors,
//                                 walk_fluid_conductors, walk_gv_conductors)
//                                 that the CSV titles reuse, the table of
//                                 conductor kinds, PARCND, PARSTR, PARSTZ;
//   arrays.hpp                    PARARR, PARAIN, PARIAR, PARRAR, PARZA1,
//                                 PARZA2;
//   array_index_impl.hpp          the place of an array element and the walk
//                                 over index ranges (array changes and CSV
//                                 array items);
//   constants_impl.hpp            PARCST, PARCCR, PARCCI, PARCCZ, PARCCT;
//   case_constants_impl.hpp       the 90 control constants reached by name
//                                 (find_case_constant, visit_case_constant;
//                                 the CSV cells read the same table);
//   reference_path_impl.hpp       the submodel path that leads an array or
//                                 constant reference;
//   digits_impl.hpp               read_saturated_digits, for digit strings
//                                 that a lookup or bound check follows;
//   scaling_impl.hpp              what every SCALE shares: the check of a
//                                 product that would not be finite and its
//                                 refusal;
//   csv.hpp                       the CSV table: PARHDC, PARCSV, WRITEH and
//                                 the title and cell writers, in
//                                 csv_table.cpp, csv_nodes.cpp,
//                                 csv_conductors.cpp, csv_arrays.cpp,
//                                 csv_constants.cpp (their shared pieces in
//                                 csv_impl.hpp); csv_selection.hpp, the
//                                 selection each item makes once at the
//                                 header and keeps while its file is open
//                                 (RunState::par.csv).
#pragma once

#include <string_view>

#include "parameters/options.hpp"
#include "parameters/statements.hpp"
#include "store/text.hpp"

namespace tnet {

// Forms the case base name of case ICASE into CASEBASE: the model name up to
// its last non-blank (at most 8 characters), "_PAR", the case number in four
// digits and, for a titled case, "_" and the title with its blanks made "-".
// Returns 0, or io::kBadName after a SYSTEM ERROR box when the name holds
// "/", "\", NUL or another control character (it could reach outside the
// run folder or make an odd name). PARFIL forms the name with it, and the
// case driver checks each title with it under CHECK, which opens no file.
int case_base_name(std::string_view MODELNAME, int ICASE, std::string_view TITLE, TextRef CASEBASE);

// Forms the case base name (case_base_name) into CASEBASE. Then opens the
// case's files: with IOUTPUT 1 the case listing (base name
// and ".out") on the listing unit IOUT, which switches to it only once it is
// open; with ICSV 1 the CSV file on IUCSV and its header (PARHDC): at the
// first case that runs (case 0, or case 1 under PARMONLY with ICSVOUT 0) the
// one table of the run (the model part, "_PAR.csv") for ICSVOUT 0, and for
// ICSVOUT 1 the case's own (base name and ".csv") at every case.
// IERR is left as it came (0) when all went well; else it is the status of
// the failed open (SOPSQ's box), of PARHDC, or case_base_name's refusal
// (nothing is opened).
void PARFIL(int PARMONLY, std::string_view MODELNAME, int ICSVOUT, int ICASE, int ICSV,
            std::string_view CSVENT, TextRef CASEBASE, std::string_view TITLE, int IOUTPUT, int IOUT,
            int IUCSV, int& IERR);

}  // namespace tnet
