// Submodels, node numbers and names: which submodel owns an internal node or
// a conductor, the parent of a submodel, a node's user number, and the
// submodel path (the names from the main model down, joined by ":") built
// from NAMM and the nesting levels in MDIR; the path printed into the listing.
//
// Submodels are numbered depth-first, the main model being 1. Internal node
// numbers run over the thermal nodes (1..FLAGS(flag::kThermalNodes)) and then the fluid nodes
// (FLAGS(flag::kThermalNodes) + 1..FLAGS(flag::kThermalNodes) + FLAGS(flag::kFluidNodes)).
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "store/store.hpp"

namespace tnet {

// The submodel that owns internal node NODE (0 or less gives 1; a node beyond
// the last count gives the last submodel).
[[nodiscard]] int NDSSMD(int NODE);

// The submodel that owns conductor ICOND of kind KIND (1 GL, 2 GR, 3 GF, 4 GV,
// 5 mass flow link). Any other kind ends the run with a FATAL ERROR.
[[nodiscard]] int CDSSMD(int ICOND, int KIND);

// The parent of submodel MODEL; 0 for the main model.
void GetParentModelNumber(int MODEL, int& PARENT);

// The user number of internal node NODE; a WARNING and 0 when out of range.
[[nodiscard]] int NODNUM(int NODE);

// Whether MODEL is the number of a submodel of the directory (1 the main
// model): what SCCNAM and the routines built on it accept; no message.
[[nodiscard]] bool names_submodel(const Block2<int>& MDIR, int NSUB, const Block<Name24>& NAMM, int MODEL);
// The same for the loaded model's directory.
[[nodiscard]] bool names_submodel(int MODEL);

// The path of submodel MODEL as a names list: NAMES(1) the main model, entry
// k the submodel of nesting level k - 1 on the way down (NAMES is resized to
// hold them). NLEV = the number of names. IERR 0; 2 for a model number out of
// range, 3 for a broken directory (both with a FAILURE box).
void SCCNAM(const Block2<int>& MDIR, int NROWS, int NSUB, const Block<Name24>& NAMM, int MODEL,
            std::vector<Name24>& NAMES, int& NLEV, int& IERR);

// The name of submodel MODEL in the form OPTION asks: blank or "ALL" the full
// path, "SUBMODEL" its own name, "ROOT" its parent's path (the main model's
// own name for the main model). PATH receives the names joined by ":" and
// blank-padded; LEN their length. IERR 0; 1 for another option and 2 when the
// path cannot be built (PATH blank, LEN 1); 3 when PATH is too short (PATH
// holds what fits, LEN = its length).
void LSUBMD(std::string_view OPTION, int MODEL, int& LEN, std::span<char> PATH, int& IERR);

// LSUBMD's PATH cut to its LEN (at most 256 characters), IERR as LSUBMD's.
[[nodiscard]] FStr<256> submodel_path(std::string_view OPTION, int MODEL, int& IERR);

// The name of the submodel that owns internal node NODE in the form of OPTION
// ("SUBMODEL" or "ALL"), or a text saying what went wrong.
[[nodiscard]] FStr<256> SUBMDN(int NODE, std::string_view OPTION);

// The name of the current submodel (control constant MODEL) in the form of
// OPTION, or a text saying what went wrong. Callers assign it to their own
// length (blank-padded or cut). Offered to model code.
[[nodiscard]] FStr<256> SUBMOD(std::string_view OPTION);

// The user number of internal node NODE and the full path of its submodel
// (copied into PATH, blank-padded or cut; LEN its length, IERR as LSUBMD). A
// node out of range ends the run (IERR 10).
void LNDREF(int NODE, int& LEN, int& NUMBER, std::span<char> PATH, int& IERR);

// Prints the first NLEV names of a names list joined by ":" on the listing,
// over the record just written, from column ICOL (1 = the first column after
// the carriage control) and wrapping at IWIDTH columns (at most 132). Starts a
// page first when the lines do not fit and counts them in PRTINF(2).
void LSPCNM(std::span<const Name24> NAMES, int NLEV, int ICOL, int IWIDTH);

}  // namespace tnet
