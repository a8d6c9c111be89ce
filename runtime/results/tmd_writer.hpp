// The TMD writer: the writer state of the caller of the moment
// (TmvThermalModelVariables) and the files open under the 100 file indexes
// (TmdThermalModelDataFile). Its drivers (DMPTMD's DmptmdReal, the per-case
// ParTmdBase) run it in four steps: create a file, update the state, create
// the datasets, then at every output call update the state and write.
//
// Statuses: 0 on success, -1 after a failed HDF5 operation; a step runs only
// while the status is 0. HDF5's own error stack goes to standard error.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/state/tmd_state.hpp"
#include "store/text.hpp"

namespace tnet::results {

namespace TmvThermalModelVariables {

// Copies the caller's values into the writer state (texts cut or padded to
// their fields) and makes the node list afresh with LSCHND (when the nodes
// flag is set), reporting its problems under the caller's name.
void tmvvariablesupdate(int model, std::span<const int> conductortypes, std::string_view description,
                        int fileindex, std::string_view caller, std::string_view jobdate,
                        std::string_view jobname, std::string_view jobtime, int nstringconsts, int nlinks,
                        int ngf, int ngl, int ngr, int ngv, int nintegerconsts, int nsubmodels, int nnf,
                        int nnt, std::span<const int> nodeattributes, int nrealconsts, TextList usernames,
                        int namesperkind, int nkinds, double time, int nstringusers, int nintegerusers,
                        int nrealusers, int conductorsflag, int constantsflag, int nodesflag,
                        std::string_view nodespec);

}  // namespace TmvThermalModelVariables

// The value and status value of every row of the conductor tables of one
// write, per kind (GL, GR, GF, GV, and M and GP for the links).
struct ConductorPairs {
  std::array<std::vector<double>, 6> pairs;  // by conductor kind selection entry
};

namespace TmdThermalModelDataFile {

// Creates the file of NAME (trailing blanks not part of it) under file
// index INDEX, with the groups AnalysisSet1 and DataGroup1: under its
// temporary name NAME.<pid>.new in the folder that will hold it (the run
// folder, or, when NAME is a symbolic link, its target's folder, the name
// then the target's), so that an existing file of the name stays as it is
// until publish_file replaces it. Refused (STATUS -1, refusal) when the
// name stands for no regular file or for one this process could not write,
// or when the folder is missing or refuses the file; the temporary file is
// created only where nothing stands, after removing what stood there.
void tmdcreatefile(std::string_view name, int index, int& status);

// Writes the attributes and descriptive tables of the file of the writer
// state's index and creates its time-dependent datasets, then closes the
// file (the run keeps its claim on it): what is on disk reads as a whole
// file without output times.
void tmdcreatedatasets(int& status);

// What publish_file did.
enum class Publish {
  Done,    // the file stands under its name
  InUse,   // an existing file of the name is written by another process
  Failed,  // the rename failed, or was refused: no regular or no writable file at the name (refusal)
};

// Gives the file just created under INDEX (holding its first output time)
// its name, replacing an existing file of the name in one step
// (a reader of that file goes on reading it whole), unless another process
// writes that file (its exclusive lock held, as HDF5 holds it on a file it
// writes): then nothing changes, and the file stays under its temporary
// name, which closing it removes. Done calls the created observer.
[[nodiscard]] Publish publish_file(int index);

// After a creation or publish_file that failed without an HDF5 call
// failing: why, as the text that follows the file's name in the failure's
// message (" (a FIFO, not a regular file)", " (not writable)", " (permission
// denied)", " (no such folder)"); empty otherwise (an HDF5 failure).
[[nodiscard]] std::string refusal(int index);

// Appends one output time to the file of the writer state's index: reopens
// the file in the single-writer mode, writes the node and conductor rows and
// flushes them, then the time, and closes the file, so that what is on disk
// reads as a whole file holding every output time written. A kill meanwhile
// leaves a file that a default open refuses until "h5clear -s
// --increment=0" makes it read with every output written before.
void tmdwritedata(int& status);

// Closes the file of INDEX (its datasets and groups first, when open),
// lets the run's claim on it go and forgets its per-file state but its list
// lengths; nothing when no file is open there.
void tmdclosefile(int index, int& status);

// Closes every index that holds a file, ignoring failures (tests and
// benchmarks). The run end closes the files through their drivers (DMPTMD,
// the per-case file), which report a failed close.
void tmdcloseall();

// The conductor walk over the selected nodes of the current index: the rows
// (at creation) and the value pairs (at every write).
void GetConductorInfo(int& status);
void GetConductorData(ConductorPairs& pairs, int& status);

// The node id of internal node N in the current index's node list: +row of
// "thermalNodes", -row of "fluidNodes"; -1 when N is not listed.
[[nodiscard]] int getnodeid(int n);

// 1.0 for the status letter "A", -2.0 for any other.
[[nodiscard]] double statusvalue(char letter);

// The per-file state of file index INDEX (1..100).
[[nodiscard]] TmdFileState& file_state(int index);

}  // namespace TmdThermalModelDataFile

}  // namespace tnet::results
