// TMD files: creation of a file under a file index, the building routines
// that give every object the layout's common properties, and the creation
// of a new file's attributes, tables and datasets.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "model/submodels.hpp"
#include "results/h5_handles.hpp"
#include "results/tmd_layout.hpp"
#include "results/tmd_writer.hpp"
#include "results/tmd_writer_impl.hpp"
#include "store/store.hpp"
#include "store/text.hpp"

namespace tnet::results::TmdThermalModelDataFile {

namespace L = layout;

// Indexes run from 1 to kFileIndexes and map to files[index - 1], so index 1 is the first slot and
// kFileIndexes is the last.
TmdFileState& file_state(int index) {
  TNET_BOUNDS(index >= 1 && index <= kFileIndexes);
  return tmd_state().files[static_cast<std::size_t>(index - 1)];
}

// Creates a chunked, deflate-compressed dataset whose storage is filled when it is allocated, with
// shape dims and limit maxdims; chunk, dims and maxdims must each hold at least rank entries.
// Status is only ever set to -1, never back to 0, so callers start it at 0 and test it after. On a
// failure before creation, dataset keeps whatever the caller put in it.
void hsrdatasetcreate(hid_t loc, std::span<const hsize_t> chunk, int rank, std::span<const hsize_t> dims,
                      std::span<const hsize_t> maxdims, const char* name, hid_t type, hid_t& dataset,
                      int& status) {
  H5PropList dcpl(H5Pcreate(H5P_DATASET_CREATE));
  // The checks short-circuit, so once one property fails the later ones are not set.
  if (!dcpl.valid() || H5Pset_chunk(dcpl.get(), rank, chunk.data()) < 0 ||
      H5Pset_deflate(dcpl.get(), L::kDeflateLevel) < 0 ||
      H5Pset_fill_time(dcpl.get(), H5D_FILL_TIME_ALLOC) < 0) {
    status = -1;
    return;
  }
  H5Space space(H5Screate_simple(rank, dims.data(), maxdims.data()));
  if (!space.valid()) {
    status = -1;
    return;
  }
  // A negative id here is the only sign that creation failed; the caller holds the returned id.
  dataset = H5Dcreate2(loc, name, type, space.get(), H5P_DEFAULT, dcpl.get(), H5P_DEFAULT);
  if (dataset < 0) status = -1;
}

// Returns a fixed-length ASCII string type of size bytes, space padded, copied from the C string
// type, or a negative id if any step fails.
hid_t hsrmakestringdatatype(int size) {
  const hid_t type = H5Tcopy(H5T_C_S1);
  if (type < 0) return type;
  // On a failed setting the copy is closed before returning, so no half-set type id reaches the
  // caller.
  if (H5Tset_size(type, static_cast<std::size_t>(size)) < 0 || H5Tset_strpad(type, H5T_STR_SPACEPAD) < 0 ||
      H5Tset_cset(type, H5T_CSET_ASCII) < 0) {
    (void)H5Tclose(type);
    return H5I_INVALID_HID;
  }
  return type;
}

// Writes a single-element string attribute. The type is size bytes long, so H5Awrite reads size
// bytes from text; that is why value goes through text::padded to size before the write.
void hsrstringattributecreate(hid_t loc, int size, const char* name, std::string_view value, int& status) {
  const hsize_t one = 1;
  H5Space space(H5Screate_simple(1, &one, nullptr));
  H5Type type(hsrmakestringdatatype(size));
  if (!space.valid() || !type.valid()) {
    status = -1;
    return;
  }
  H5Attribute attr(H5Acreate2(loc, name, type.get(), space.get(), H5P_DEFAULT, H5P_DEFAULT));
  const std::string text = text::padded(value, static_cast<std::size_t>(size));
  if (!attr.valid() || H5Awrite(attr.get(), type.get(), text.data()) < 0) status = -1;
}

void hsrinsertintegerfield(hid_t compound, const char* name, std::size_t offset, int& status) {
  if (H5Tinsert(compound, name, offset, H5T_NATIVE_INT) < 0) status = -1;
}

void hsrinsertstringfield(hid_t compound, const char* name, std::size_t offset, int size, int& status) {
  H5Type type(hsrmakestringdatatype(size));
  if (!type.valid() || H5Tinsert(compound, name, offset, type.get()) < 0) status = -1;
}

// Makes a three-dimensional dataset [time][n][a] that starts with no times and grows without limit
// along time. The chunk holds one output time, at most kRowChunk rows and every column. For
// example, n = 2500 and a = 16 give dims {0,2500,16}, maxdims {unlimited,2500,16} and chunk
// {1,1000,16}.
void datacreate(hid_t& dataset, const char* name, hid_t type, hid_t group, int a, int n, int& status) {
  const hsize_t an = static_cast<hsize_t>(a), nn = static_cast<hsize_t>(n);
  const hsize_t dims[3] = {0, nn, an};
  const hsize_t maxdims[3] = {H5S_UNLIMITED, nn, an};
  const hsize_t chunk[3] = {L::kDataTimeChunk, std::min<hsize_t>(nn, L::kRowChunk), an};
  hsrdatasetcreate(group, chunk, 3, dims, maxdims, name, type, dataset, status);
}

// Each conductor row per output time holds kConductorPair values. When n <= 0 nothing is created
// and status is left as it was.
void conductordatacreate(hid_t& dataset, const char* name, hid_t group, int n, int& status) {
  if (n > 0) datacreate(dataset, name, H5T_NATIVE_DOUBLE, group, L::kConductorPair, n, status);
}

namespace {

// A fixed two-dimensional integer table [n][w], chunk [min(n,rows)][w],
// written whole.
void integer_table(hid_t group, const char* name, const int* values, int n, int w, int rows, int& status) {
  // The table cannot grow because maxdims equals dims. For example, n = 25, w = 2 and rows = 10
  // give chunk {10,2}. values must hold n*w ints, row by row.
  const hsize_t dims[2] = {static_cast<hsize_t>(n), static_cast<hsize_t>(w)};
  const hsize_t chunk[2] = {std::min<hsize_t>(dims[0], static_cast<hsize_t>(rows)), dims[1]};
  hid_t id = H5I_INVALID_HID;
  hsrdatasetcreate(group, chunk, 2, dims, dims, name, H5T_NATIVE_INT, id, status);
  // The id is handed to the wrapper before status is checked, so the wrapper holds it on both
  // return paths.
  H5Dataset dataset(id);
  if (status != 0) return;
  if (H5Dwrite(dataset.get(), H5T_NATIVE_INT, H5S_ALL, H5S_ALL, H5P_DEFAULT, values) < 0) status = -1;
}

// A list of attribute names (strings of 27), shape, maximum and chunk
// [n], chunk [min(n,10)]; LENGTH becomes n on success.
void name_list(hid_t group, const char* name, const std::vector<FStr<L::kAttributeNameSize>>& names,
               int& length, int& status) {
  // The write reads n fixed strings of kAttributeNameSize bytes starting at names.data(). length
  // changes only after the write succeeds.
  const hsize_t n = names.size();
  const hsize_t chunk = std::min<hsize_t>(n, L::kListChunk);
  H5Type type(hsrmakestringdatatype(L::kAttributeNameSize));
  if (!type.valid()) {
    status = -1;
    return;
  }
  hid_t id = H5I_INVALID_HID;
  hsrdatasetcreate(group, std::span(&chunk, 1), 1, std::span(&n, 1), std::span(&n, 1), name, type.get(), id,
                   status);
  H5Dataset dataset(id);
  if (status != 0) return;
  if (H5Dwrite(dataset.get(), type.get(), H5S_ALL, H5S_ALL, H5P_DEFAULT, names.data()) < 0) {
    status = -1;
    return;
  }
  length = static_cast<int>(n);
}

// The names of the user defined entities of kind T (1 real, 2 integer,
// 3 character), blank-padded to 27.
void append_user_names(std::vector<FStr<L::kAttributeNameSize>>& names, int kind, int count) {
  // User names are stored flat, namesperkind slots per kind, counted from 1. For example,
  // namesperkind = 50, kind = 3 and i = 2 give at = 102, which is userattributenames[101]. A
  // position outside the vector gives a default FStr. The product is formed in long long so it
  // cannot overflow int.
  const TmvState& v = tmd_state().tmv;
  for (int i = 1; i <= count; ++i) {
    const long long at = static_cast<long long>(kind - 1) * v.namesperkind + i;
    names.push_back(at >= 1 && at <= static_cast<long long>(v.userattributenames.size())
                        ? v.userattributenames[static_cast<std::size_t>(at - 1)]
                        : FStr<L::kAttributeNameSize>());
  }
}

// Keeps the kAlways entries and those whose code c has a nonzero node_entities[c - 1], in table
// order. For example, Temperature (code 2) is kept when node_entities[1] != 0.
template <std::size_t N>
std::vector<FStr<L::kAttributeNameSize>> fixed_names(const std::array<L::NamedCode, N>& table,
                                                     const TmdSelection& sel) {
  std::vector<FStr<L::kAttributeNameSize>> names;
  for (const L::NamedCode& e : table)
    if (e.code == L::kAlways || sel.node_entities[static_cast<std::size_t>(e.code - 1)] != 0)
      names.emplace_back(e.name);
  return names;
}

// The node table rows of the list entries of one kind: thermal (entries up
// to NNT) or fluid.
void node_table(hid_t group, bool fluid, int& count, int& status) {
  // List entries above thermal_nodes are fluid; a fluid entry n is looked up as FNUMB(n -
  // thermal_nodes). For example, thermal_nodes = 100 and entry 103 give FNUMB(3). Each row is two
  // ints: the looked-up number and NDSSMD(n).
  const TmdSelection& sel = current_file().selection;
  const ModelStore& s = store();
  std::vector<int> rows;
  for (int n : sel.nodes) {
    // Skips entries of the other kind: thermal entries when fluid is set, fluid ones when it is
    // not.
    if ((n > sel.thermal_nodes) != fluid) continue;
    rows.push_back(fluid ? s.FNUMB(n - sel.thermal_nodes) : s.NUMBR(n));
    rows.push_back(NDSSMD(n));
  }
  // count is set even when it is 0; then no dataset is made and status is untouched.
  count = static_cast<int>(rows.size() / 2);
  if (count > 0)
    integer_table(group, fluid ? L::kFluidNodes : L::kThermalNodes, rows.data(), count, 2, L::kListChunk,
                  status);
}

}  // namespace

// rows must hold at least n four-int entries, since n*kConductorColumns ints are read from the
// first one.
void conductorscreate(std::span<const std::array<int, 4>> rows, const char* name, hid_t group, int n,
                      int& status) {
  if (n > 0)
    integer_table(group, name, rows.data()->data(), n, L::kConductorColumns, L::kConductorTableChunk, status);
}

// Creates an empty, unlimited list of output times with one time per chunk. The id is stored in
// the file state whether or not creation succeeded; it stays H5I_INVALID_HID if the dataset was
// never created.
void timescreate(hid_t group, int& status) {
  const hsize_t dims = 0, maxdims = H5S_UNLIMITED, chunk = L::kTimeChunk;
  hid_t id = H5I_INVALID_HID;
  hsrdatasetcreate(group, std::span(&chunk, 1), 1, std::span(&dims, 1), std::span(&maxdims, 1), L::kTimes,
                   H5T_NATIVE_DOUBLE, id, status);
  current_file().timesdatasetid = id;
}

// The compound places a name of kModelNameSize bytes at offset 0, an int right after it, and the
// path after that. With a 4-byte int the path starts at 28 and a record takes 24 + 4 + 2474 = 2502
// bytes.
void modelscreate(hid_t group, int& status) {
  const int nsub = tmd_state().tmv.numberofsubmodels;
  const std::size_t int_size = H5Tget_size(H5T_NATIVE_INT);
  const std::size_t path_offset = L::kModelNameSize + int_size;
  H5Type compound(H5Tcreate(H5T_COMPOUND, path_offset + L::kModelPathSize));
  if (!compound.valid()) {
    status = -1;
    return;
  }
  // Each insert runs only if the one before it succeeded; one failure stops the rest.
  hsrinsertstringfield(compound.get(), L::kModelName, 0, L::kModelNameSize, status);
  if (status == 0) hsrinsertintegerfield(compound.get(), L::kParentId, L::kModelNameSize, status);
  if (status == 0)
    hsrinsertstringfield(compound.get(), L::kModelPath, path_offset, L::kModelPathSize, status);
  if (status != 0) return;

  const hsize_t n = static_cast<hsize_t>(std::max(nsub, 0));
  hid_t id = H5I_INVALID_HID;
  hsrdatasetcreate(group, std::span(&n, 1), 1, std::span(&n, 1), std::span(&n, 1), L::kModels, compound.get(),
                   id, status);
  H5Dataset dataset(id);
  if (status != 0) return;

  // There is one blank-filled fixed-width slot per submodel in each buffer, so the member writes
  // below read nsub packed entries.
  std::string names(static_cast<std::size_t>(nsub) * L::kModelNameSize, ' ');
  std::string paths(static_cast<std::size_t>(nsub) * L::kModelPathSize, ' ');
  std::vector<int> parents(static_cast<std::size_t>(nsub), 0);
  for (int i = 1; i <= nsub; ++i) {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    int len = 0, ierr = 0;
    std::span<char> path(paths.data() + k * L::kModelPathSize, L::kModelPathSize);
    LSUBMD("ALL", i, len, path, ierr);
    // Blanks everything from len to the end of the slot. len is clamped to [0, size] so the fill
    // range stays inside the slot. For example, len = 10 blanks bytes 10 to 2473 of the path.
    std::fill(path.begin() + std::clamp(len, 0, L::kModelPathSize), path.end(), ' ');
    std::span<char> name(names.data() + k * L::kModelNameSize, L::kModelNameSize);
    LSUBMD("SUBMODEL", i, len, name, ierr);
    std::fill(name.begin() + std::clamp(len, 0, L::kModelNameSize), name.end(), ' ');
    GetParentModelNumber(i, parents[k]);
  }

  // Each member through a memory type that holds only that member.
  auto write_member = [&](const char* member, hid_t member_type, std::size_t size, const void* data) {
    if (status != 0) return;
    H5Type memory(H5Tcreate(H5T_COMPOUND, size));
    if (!memory.valid() || H5Tinsert(memory.get(), member, 0, member_type) < 0 ||
        H5Dwrite(dataset.get(), memory.get(), H5S_ALL, H5S_ALL, H5P_DEFAULT, data) < 0)
      status = -1;
  };
  {
    H5Type type(hsrmakestringdatatype(L::kModelNameSize));
    write_member(L::kModelName, type.get(), L::kModelNameSize, names.data());
  }
  write_member(L::kParentId, H5T_NATIVE_INT, int_size, parents.data());
  {
    H5Type type(hsrmakestringdatatype(L::kModelPathSize));
    write_member(L::kModelPath, type.get(), L::kModelPathSize, paths.data());
  }
}

void thermalnodescreate(hid_t group, int& status) {
  // Stores the thermal row count in the file state; tmdcreatedatasets uses it as the row count of
  // the thermal data datasets.
  node_table(group, false, current_file().numselectedthermalnodes, status);
}

void fluidnodescreate(hid_t group, int& status) {
  node_table(group, true, current_file().numselectedfluidnodes, status);
}

// The fixed real names that are selected, followed by the user real names (kind 1). Their count
// goes to numrealthermalattributes, which becomes the column count of the real data dataset.
void thermalnodesrealattrscreate(hid_t group, int& status) {
  TmdFileState& f = current_file();
  auto names = fixed_names(L::kThermalReal, f.selection);
  append_user_names(names, 1, f.selection.real_user);
  name_list(group, L::kThermalRealAttributes, names, f.numrealthermalattributes, status);
}

void fluidnodesrealattributescreate(hid_t group, int& status) {
  TmdFileState& f = current_file();
  auto names = fixed_names(L::kFluidReal, f.selection);
  append_user_names(names, 1, f.selection.real_user);
  name_list(group, L::kFluidRealAttributes, names, f.numrealfluidattributes, status);
}

// For string lists, Type is always present, Label follows only when selected, and then the user
// text names (kind 3).
void thermalnodesstringattrscreate(hid_t group, int& status) {
  TmdFileState& f = current_file();
  auto names = fixed_names(L::kThermalString, f.selection);
  append_user_names(names, 3, f.selection.text_user);
  name_list(group, L::kThermalStringAttributes, names, f.numstringthermalattributes, status);
}

void fluidnodesstringattrscreate(hid_t group, int& status) {
  TmdFileState& f = current_file();
  auto names = fixed_names(L::kFluidString, f.selection);
  append_user_names(names, 3, f.selection.text_user);
  name_list(group, L::kFluidStringAttributes, names, f.numstringfluidattributes, status);
}

// Integer lists hold only user names (kind 2), so there is no fixed table to filter.
void integerattributescreate(const char* name, hid_t group, int& length, int& status) {
  std::vector<FStr<L::kAttributeNameSize>> names;
  append_user_names(names, 2, current_file().selection.int_user);
  name_list(group, name, names, length, status);
}

// Keeps the default metadata cache element and slot counts but sets the raw chunk cache to 128 MiB
// with w0 = 1.0. It asks for the latest format versions and turns file locking off, ignoring the
// setting where locking is disabled. The caller owns the returned id, which is invalid on any
// failure.
hid_t file_access() {
  H5PropList fapl(H5Pcreate(H5P_FILE_ACCESS));
  int mdc_elements = 0;
  std::size_t slots = 0, bytes = 0;
  double w0 = 0.0;
  if (!fapl.valid() || H5Pget_cache(fapl.get(), &mdc_elements, &slots, &bytes, &w0) < 0 ||
      H5Pset_cache(fapl.get(), mdc_elements, slots, L::kChunkCacheBytes, L::kChunkCacheW0) < 0 ||
      H5Pset_libver_bounds(fapl.get(), H5F_LIBVER_LATEST, H5F_LIBVER_LATEST) < 0 ||
      H5Pset_file_locking(fapl.get(), false, true) < 0)
    return H5I_INVALID_HID;
  return fapl.release();
}

namespace {
constexpr const char* kLockingVariable = "HDF5_USE_FILE_LOCKING";
}  // namespace

// In HDF5 the HDF5_USE_FILE_LOCKING environment variable takes precedence over the property list's
// locking setting, so its value is saved and the variable removed while the object lives.
LockingVariableHidden::LockingVariableHidden() {
  if (const char* value = std::getenv(kLockingVariable)) {
    value_ = value;
    (void)::unsetenv(kLockingVariable);
  }
}

// Puts back only a value that was saved; a variable that was unset before stays unset.
LockingVariableHidden::~LockingVariableHidden() {
  if (value_) (void)::setenv(kLockingVariable, value_->c_str(), 1);
}

// Each step runs only while status is 0: library start, access list, begin_file, file create,
// AnalysisSet1 in the root, then DataGroup1 inside it. Failed ids are left as kNoId. The stored
// group ids are what tmdcreatedatasets writes into.
void tmdcreatefile(std::string_view name, int index, int& status) {
  status = 0;
  TmdFileState& f = file_state(index);
  // Every TMD file is closed by the run end, each close checked; HDF5's own
  // end-of-process handling would close again a file whose close failed,
  // and must not run. Asked before the library starts: later it is refused
  // and changes nothing.
  (void)H5dont_atexit();
  if (H5open() < 0) status = -1;
  H5PropList fapl;
  if (status == 0) {
    fapl.reset(file_access());
    if (!fapl.valid()) status = -1;
  }
  if (status == 0) {
    // Made by the run at its temporary name; HDF5 writes it only through
    // the run's descriptor of it, never by a name.
    const std::string file = begin_file(name, f, status);
    if (status == 0) {
      // The variable is hidden only for the duration of H5Fcreate and restored when hidden leaves
      // scope.
      const LockingVariableHidden hidden;
      f.fileid = H5Fcreate(file.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, fapl.get());
    }
    if (status == 0 && f.fileid < 0) {
      // The system's reason only where the call that failed in the library
      // gave one (errno also holds what its tentative first open met).
      note_hdf5_error(f);
      f.fileid = kNoId;
      status = -1;
    }
  }
  if (status == 0) {
    f.analysisset1id = H5Gcreate2(f.fileid, L::kAnalysisSet, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
    if (f.analysisset1id < 0) {
      f.analysisset1id = kNoId;
      status = -1;
    }
  }
  if (status == 0) {
    f.datagroup1id = H5Gcreate2(f.analysisset1id, L::kDataGroup, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
    if (f.datagroup1id < 0) {
      f.datagroup1id = kNoId;
      status = -1;
    }
  }
}

void tmdcreatedatasets(int& status) {
  status = 0;
  TmdRunState& st = tmd_state();
  const TmvState& v = st.tmv;
  TmdFileState& f = current_file();

  // The selections the file is made with; every later write gathers from
  // these.
  TmdSelection& sel = f.selection;
  // Copies the first numselectednodes entries; a negative count copies none.
  sel.nodes.assign(v.selectednodes.begin(), v.selectednodes.begin() + std::max(0, v.numselectednodes));
  sel.nodes_flag = v.wantnodesflag;
  sel.conductors_flag = v.wantconductorsflag;
  sel.node_entities = v.nodeattributeflags;
  // One flag per fixed entity plus one per user attribute. Added flags are 0, so entities the run
  // did not flag are unselected.
  sel.node_entities.resize(
      static_cast<std::size_t>(kFixedNodeEntities + std::max(0, v.numuserrealattributes) +
                               std::max(0, v.numuserintegerattributes) +
                               std::max(0, v.numuserstringattributes)),
      0);
  sel.conductor_kinds = v.conductortypeflags;
  sel.real_user = v.numuserrealattributes;
  sel.int_user = v.numuserintegerattributes;
  sel.text_user = v.numuserstringattributes;
  sel.thermal_nodes = v.numberofthermalnodes;

  const hid_t root = f.fileid, set = f.analysisset1id, data = f.datagroup1id;
  // Once one attribute fails, the later ones are not attempted and status keeps -1.
  auto attr = [&](hid_t loc, int size, const char* name, std::string_view value) {
    if (status == 0) hsrstringattributecreate(loc, size, name, value, status);
  };
  attr(root, L::kModelNameSize, L::kDescription, v.thejobname.view());
  attr(root, L::kFileVersionSize, L::kFileVersion, L::kFileVersionText);
  attr(set, L::kModelNameSize, L::kDescription, v.thejobname.view());
  attr(set, L::kDateSize, L::kDate, v.thejobdate.view());
  attr(data, L::kSolutionDescriptionSize, L::kDescription, v.description.view());
  attr(data, L::kVersionSize, L::kVersionAttr, L::kVersionText);
  attr(data, L::kTimeSize, L::kTime, v.thejobtime.view());

  if (status == 0) modelscreate(set, status);
  if (status == 0) timescreate(data, status);

  // This is the 24-byte string type of the string data datasets, shared by the thermal and fluid
  // branches.
  H5Type text24(hsrmakestringdatatype(L::kStringDataSize));
  if (status == 0 && !text24.valid()) status = -1;

  // Thermal, then fluid nodes.
  if (status == 0 && sel.nodes_flag != 0 && v.numberofthermalnodes > 0) {
    thermalnodescreate(set, status);
    const int nt = f.numselectedthermalnodes;
    if (status == 0 && nt > 0) {
      thermalnodesrealattrscreate(set, status);
      if (status == 0)
        datacreate(f.thermalnodesrealdatasetid, L::kThermalRealData, H5T_NATIVE_DOUBLE, data,
                   f.numrealthermalattributes, nt, status);
      if (status == 0) thermalnodesstringattrscreate(set, status);
      if (status == 0)
        datacreate(f.thermalnodesstringdatasetid, L::kThermalStringData, text24.get(), data,
                   f.numstringthermalattributes, nt, status);
      if (status == 0 && sel.int_user > 0) {
        integerattributescreate(L::kThermalIntegerAttributes, set, f.numintegerthermalattributes, status);
        if (status == 0)
          datacreate(f.thermalnodesintegerdatasetid, L::kThermalIntegerData, H5T_NATIVE_INT, data,
                     f.numintegerthermalattributes, nt, status);
      }
    }
  }
  if (status == 0 && sel.nodes_flag != 0 && v.numberoffluidnodes > 0) {
    fluidnodescreate(set, status);
    const int nf = f.numselectedfluidnodes;
    if (status == 0 && nf > 0) {
      fluidnodesrealattributescreate(set, status);
      if (status == 0)
        datacreate(f.fluidnodesrealdatasetid, L::kFluidRealData, H5T_NATIVE_DOUBLE, data,
                   f.numrealfluidattributes, nf, status);
      if (status == 0) fluidnodesstringattrscreate(set, status);
      if (status == 0)
        datacreate(f.fluidnodesstringdatasetid, L::kFluidStringData, text24.get(), data,
                   f.numstringfluidattributes, nf, status);
      if (status == 0 && sel.int_user > 0) {
        integerattributescreate(L::kFluidIntegerAttributes, set, f.numintegerfluidattributes, status);
        if (status == 0)
          datacreate(f.fluidnodesintegerdatasetid, L::kFluidIntegerData, H5T_NATIVE_INT, data,
                     f.numintegerfluidattributes, nf, status);
      }
    }
  }

  // Conductors: the walk, then the tables and data of each kind.
  if (status == 0 && sel.conductors_flag != 0) {
    // The counts and st.rows read below are the ones left after GetConductorInfo.
    GetConductorInfo(status);
    const std::array<int, 4> counts = {f.countgl, f.countgr, f.countgf, f.countgv};
    const std::array<h5id*, 4> ids = {&f.gl_datasetid, &f.gr_datasetid, &f.gf_datasetid, &f.gv_datasetid};
    // Indexes 0 to 3 are GL, GR, GF and GV, matching kSelGL to kSelGV. A kind is skipped when it
    // is unselected or has no rows.
    for (std::size_t k = 0; k < 4; ++k) {
      if (status != 0 || sel.conductor_kinds[k] == 0 || counts[k] <= 0) continue;
      conductorscreate(st.rows[k], L::kConductorTables[k], set, counts[k], status);
      if (status == 0) conductordatacreate(*ids[k], L::kConductorData[k], data, counts[k], status);
    }
    // M and GP share one table, at RowKind::M_GP. It is written if either kind is selected, but
    // each data dataset is written only for its own kind. For example, M selected and GP not gives
    // the table and conductorDataM only.
    const bool m = sel.conductor_kinds[L::kSelM] != 0, gp = sel.conductor_kinds[L::kSelGP] != 0;
    if (status == 0 && (m || gp) && f.countm_gp > 0) {
      const std::size_t links = static_cast<std::size_t>(RowKind::M_GP);
      conductorscreate(st.rows[links], L::kLinkTable, set, f.countm_gp, status);
      if (status == 0 && m) conductordatacreate(f.m_datasetid, L::kLinkDataM, data, f.countm_gp, status);
      if (status == 0 && gp) conductordatacreate(f.gp_datasetid, L::kLinkDataGP, data, f.countm_gp, status);
    }
  }
  // The rows are not needed once their tables are written.
  for (auto& rows : st.rows) rows.clear();
  // Closed until the first output reopens it in the single-writer mode:
  // what is on disk reads as a whole file without output times.
  if (status == 0) close_objects(f, status);
}

}  // namespace tnet::results::TmdThermalModelDataFile
