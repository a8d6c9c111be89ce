// Results files offered to model code and to the case driver: the TMD
// results routine DMPTMD, the per-case TMD file and the per-case output
// dispatch PARWRT, with the entity-string parser they share.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "store/text.hpp"

namespace tnet {

// Appends the values of the current output time (TIMEN) of the nodes that
// NODESPEC selects in MODEL's scope, and of the conductors between them, to
// the TMD file of BASENAME (blank: the current submodel's own name). A time
// that does not advance past the last one written under the name begins a
// new solution, in the file BASENAME.TMD2, .TMD3 and so on.
void DMPTMD(std::string_view NODESPEC, std::string_view ENTITIES, int MODEL, std::string_view BASENAME);

// The name of the file DMPTMD writes first under a blank base name in the
// main model: its own name and ".TMD"; empty when that name is refused as a
// file name. Start-up tests it before the run writes any file.
[[nodiscard]] std::string main_tmd_name();

// DMPTMD's work, with the model's data passed in.
void DmptmdReal(int MODEL, std::string_view ENTITIES, std::string_view JOBDATE, std::string_view JOBNAME,
                std::string_view JOBTIME, int NSTRCONST, int NLINKS, int NGL, int NGF, int NGR, int NGV,
                int NINTCONST, int NSUB, int NNF, int NNT, int NREALCONST, std::string_view BASENAME,
                TextList SPRNOD, int NAMESPERKIND, int NKINDS, std::string_view CALLER, double TIMEN,
                int NSTRUSER, int NINTUSER, int NREALUSER, std::string_view NODESPEC);

// The per-case TMD file: appends the current output time of every node to
// the file of case ICASE named from CASEBASE.
void ParTmd(std::string_view TMDENT, std::string_view CASEBASE, int ICASE);

void ParTmdBase(std::string_view TMDENT, std::string_view CASEBASE, int ICASE, std::string_view PARNAM,
                double TIMEN, std::string_view JOBDATE, std::string_view JOBTIME, std::string_view JOBNAME,
                std::string_view CALLER, int NSTRCONST, int NLINKS, int NGL, int NGF, int NGR, int NGV,
                int NINTCONST, int NSUB, int NNF, int NNT, int NREALCONST, TextList SPRNOD, int NAMESPERKIND,
                int NKINDS, int NSTRUSER, int NINTUSER, int NREALUSER);

// Writes the current case's per-case results when BLOCK ("OUTPUTS" or
// "VARIABLES2") is the block that the option OUTPUT_FROM names.
void PARWRT(std::string_view BLOCK);

// Test seam: observer is called each time a new TMD file has taken its
// name, holding its first output time (a test program stops itself there). An empty observer clears it; a
// reset of the run state too.
void set_tmd_created_observer(std::function<void()> observer);

// Reads an entity string: the nodes, conductors and constants flags, the
// node entity selection (41 fixed codes, then the real, integer and
// character user defined entities) and the conductor kind selection (GL,
// GR, GF, GV, M, GP). A selection is written only when its block is named
// (or the string is blank).
void GffParseEntityList(std::string_view ENTITIES, std::string_view CALLER, int& NODES, int& CONDUCTORS,
                        int& CONSTANTS, std::span<int> NODESEL, std::span<int> CONDSEL);

}  // namespace tnet
