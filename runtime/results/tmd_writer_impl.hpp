// Internals of the TMD writer: the building routines that make the file's
// objects with the layout's common properties, and the slab writers.
#pragma once

#include <hdf5.h>

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/state/tmd_state.hpp"

namespace tnet::results {

// The writer's state in the run state.
TmdRunState& tmd_state();
// The per-file state of the writer state's current index.
TmdFileState& current_file();

namespace TmdThermalModelDataFile {

// The temporary file of a new file of NAME (tmdcreatefile): F's folder,
// name and temporary name set, the file made there and claimed (a
// descriptor of the run's own holding the file's lock, the owner given the
// read and write bits the umask left out), the path through that
// descriptor under which HDF5 writes it returned; STATUS -1 (and an empty
// path, F.refused or F.system_error saying why) when it cannot be made.
std::string begin_file(std::string_view name, TmdFileState& f, int& status);
// The end of F's file that closing it makes (tmdclosefile): a file never
// published is removed, and its folder let go.
void end_file(TmdFileState& f);
// Lets F's claim go (tmdclosefile, once HDF5 has closed the file), the
// file's mode set to the one it was created with first, and the reopen's
// access properties; false (with F.system_error) when that mode could not
// be set.
bool release_claim(TmdFileState& f);

// Keeps in F.system_error, unless it holds one already, the system's text
// for the errno that the HDF5 call that just failed met: HDF5's drivers
// write "errno = N" into the error stack's record of a failed system call.
// Nothing when the stack holds none (HDF5 refused for a reason of its own):
// never an errno left by an earlier call. Called right after the failed
// call, before any other HDF5 call clears the stack.
void note_hdf5_error(TmdFileState& f);

// The file access properties of every open of a TMD file (the caller closes
// them): the newest format, which the single-writer mode needs, HDF5's own
// file locking off (the claim stands for it), the layout's chunk cache.
// H5I_INVALID_HID on failure.
[[nodiscard]] hid_t file_access();
// Hides HDF5_USE_FILE_LOCKING from the library while it lives, and puts it
// back after: HDF5 lets that variable override file_access()'s locking at
// every create and open, and a lock HDF5 takes on a descriptor of its own
// collides with the run's claim (the claim would go untaken at a creation,
// and a reopen would be refused). Held around the writer's own H5Fcreate and
// H5Fopen; readers in the user's environment still follow the variable.
class LockingVariableHidden {
 public:
  LockingVariableHidden();
  ~LockingVariableHidden();
  LockingVariableHidden(const LockingVariableHidden&) = delete;
  LockingVariableHidden& operator=(const LockingVariableHidden&) = delete;

 private:
  std::optional<std::string> value_;
};
// The time-dependent datasets of F: the place of each id and its name in
// DataGroup1, in the order of the bits of F.datasets.
inline constexpr std::size_t kTimeDatasets = 13;
[[nodiscard]] std::array<std::pair<h5id*, const char*>, kTimeDatasets> time_datasets(TmdFileState& f);
// Closes what HDF5 has open of F's file (its datasets, groups, then the
// file), noting in F.datasets which datasets it holds; the claim stays.
void close_objects(TmdFileState& f, int& status);

// One chunked, deflated dataset with fill time at allocation.
void hsrdatasetcreate(hid_t loc, std::span<const hsize_t> chunk, int rank, std::span<const hsize_t> dims,
                      std::span<const hsize_t> maxdims, const char* name, hid_t type, hid_t& dataset,
                      int& status);
// A string attribute of SIZE characters in a one-element rank-1 dataspace.
void hsrstringattributecreate(hid_t loc, int size, const char* name, std::string_view value, int& status);
// A new fixed-size, blank-padded ASCII string type (the caller closes it).
[[nodiscard]] hid_t hsrmakestringdatatype(int size);
void hsrinsertintegerfield(hid_t compound, const char* name, std::size_t offset, int& status);
void hsrinsertstringfield(hid_t compound, const char* name, std::size_t offset, int size, int& status);

// Time-dependent dataset [0][n][a] of maximum [unlimited][n][a], chunk
// [1][min(n,1000)][a].
void datacreate(hid_t& dataset, const char* name, hid_t type, hid_t group, int a, int n, int& status);
void conductordatacreate(hid_t& dataset, const char* name, hid_t group, int n, int& status);
void conductorscreate(std::span<const std::array<int, 4>> rows, const char* name, hid_t group, int n,
                      int& status);
void timescreate(hid_t group, int& status);
void modelscreate(hid_t group, int& status);
void thermalnodescreate(hid_t group, int& status);
void fluidnodescreate(hid_t group, int& status);
void thermalnodesrealattrscreate(hid_t group, int& status);
void fluidnodesrealattributescreate(hid_t group, int& status);
void thermalnodesstringattrscreate(hid_t group, int& status);
void fluidnodesstringattrscreate(hid_t group, int& status);
void integerattributescreate(const char* name, hid_t group, int& length, int& status);

// Slab writers: append one [1][n][a] slab of BUFFER to DATASET.
void realdatawrite(std::span<const double> buffer, hid_t dataset, hid_t type, int a, int n, int& status);
void integerdatawrite(std::span<const int> buffer, hid_t dataset, hid_t type, int a, int n, int& status);
void stringdatawrite(std::span<const char> buffer, hid_t dataset, hid_t type, int a, int n, int& status);
void conductordatawrite(std::span<const double> pairs, hid_t dataset, int n, int& status);
void timeswrite(int& status);
// Extends the first dimension of DATASET (of rank 3 at most) by one: the
// index of its new last place, or nothing with STATUS -1 when the extent
// cannot be read or set.
std::optional<hsize_t> extend_by_one(hid_t dataset, int& status);
// The GL, GR and GF data (tmd_conductor_chunks.cpp): appends one [1][n][2]
// slab, each chunk whose pairs equal those KEPT from the last output written
// from the bytes stored then; PAIRS become the kept ones (swapped, not
// copied).
void write_conductor_chunks(std::vector<double>& pairs, hid_t dataset, int n, KeptConductorData& kept,
                            int& status);

// Gatherers of one write.
void thermalnodesrealdatawrite(int& status);
void fluidnodesrealdatawrite(int& status);
void thermalnodesstringdatawrite(int& status);
void fluidnodesstringdatawrite(int& status);
void thermalnodesintegerdatawrite(int& status);
void fluidnodesintegerdatawrite(int& status);

}  // namespace TmdThermalModelDataFile

}  // namespace tnet::results
