// The file layer: run-file names from the model name, existence tests, the
// one open (SOPSQ), the close (SCLFIL) and the run-file closing at the run
// end (LFIN). Failed opens and closes print an ERRNEW box and return the
// unit layer's I/O status (never 1..4, see units.hpp); nothing here ends the
// run.
#pragma once

#include <array>
#include <iterator>
#include <span>
#include <string_view>
#include <vector>

#include "store/text.hpp"

namespace tnet {

// Views of a list of fixed-length names (all of one length).
template <class Names>
std::vector<TextRef> text_refs(Names& names) {
  std::vector<TextRef> refs;
  refs.reserve(std::size(names));
  for (auto& n : names) refs.emplace_back(n.data(), n.size());
  return refs;
}

// Names of extension entries 1..NFILES: the stem of MODELNAME followed by
// the extension, blank-padded to the names' length. IERR: 0 done; 1 when
// NFILES >= 24; -1 when the model name is refused (blank, or a non-blank
// after a blank within its first 8 characters) or a name does not fit. Only
// as many names as NAMES holds are formed.
void SFLNAM(std::string_view MODELNAME, int NFILES, std::span<const TextRef> NAMES, int& IERR);
template <std::size_t N, std::size_t K>
void SFLNAM(std::string_view MODELNAME, int NFILES, std::array<FStr<N>, K>& NAMES, int& IERR) {
  SFLNAM(MODELNAME, NFILES, text_refs(NAMES), IERR);
}

// Whether one of the first NFILES names exists (blank names skipped); stops
// at the first that exists or the first failed test (IERR its status).
void SFLXST(std::span<const TextRef> NAMES, int NFILES, bool& EXISTS, int& IERR);
template <std::size_t N, std::size_t K>
void SFLXST(std::array<FStr<N>, K>& NAMES, int NFILES, bool& EXISTS, int& IERR) {
  SFLXST(text_refs(NAMES), NFILES, EXISTS, IERR);
}
// One name.
void SFLXST(std::string_view NAME, bool& EXISTS, int& IERR);

// Whether the model data file (stem + ".MDB") exists. IERR 1 when the model
// name is refused, else SFLXST's status.
void SMODCH(std::string_view MODELNAME, bool& EXISTS, int& IERR);

// Opens FNAME on unit IUNIT, sequential, FORM "FORMATTED" or "UNFORMATTED",
// status OSTAT ("OLD", "UNKNOWN", ...). IERR: 0 opened (positioned at the
// start); 1 when FNAME is blank (nothing opened, no box); else the status of
// the failed open (with a SYSTEM ERROR box) or of the rewind. INPUT (an
// argument of ours, last): true opens an input file ("OLD") for reading only.
void SOPSQ(std::string_view FNAME, std::string_view FORM, std::string_view OSTAT, int IUNIT, int& IERR,
           bool INPUT = false);

// Opens the model data file (stem + ".MDB") unformatted, "OLD", for reading
// only, on IUNIT.
// IERR -1 when the model name is refused (no box), else SOPSQ's status.
void SOPEXT(std::string_view MODELNAME, int IUNIT, int& IERR);

// Closes unit IUNIT with CSTAT "KEEP" or "DELETE". A unit without a file is
// no error. IERR 0 or the status of the failed close, with a SYSTEM ERROR box.
void SCLFIL(std::string_view CSTAT, int IUNIT, int& IERR);

// The name handed to the platform: FNAME blank-padded or cut to SYSNAME.
void SFLDEP(std::string_view FNAME, std::span<char> SYSNAME);

// Closes the run files at the run end, in this order: IDEL1 deleted, IKEEP2
// kept, IKEEP1 kept, IDEL2 deleted (a deleted file's name that is a
// symbolic link, to a scratch disk, stays and its file is emptied). Each failed close is reported by its own
// box and the next is attempted all the same. Then the locks of the scratch
// files (io::lock_file) are let go.
void LFIN(int IDEL1, int IDEL2, int IKEEP1, int IKEEP2);

}  // namespace tnet
