// TMD files: one output time appended to the file of the current index, and
// the closing of a file index.
//
// Between outputs HDF5 has the file closed, so that what is on disk is a
// whole file that any reader opens as it is. Each output reopens it (by its
// path without links, with access properties made once per file) in the
// single-writer mode of the newest format, in which the library orders its
// writes so that the file on disk stays consistent, and marks the file as
// being written (a default open refuses it until the output closes it, or
// after a kill until "h5clear -s --increment=0" clears the mark). The node
// and conductor rows go to disk before the output time that lists them, so
// that no dataset indexed by output is ever shorter than "times".
//
// Every write gathers from the selections the file was created with (its
// node list, flags, entity and conductor selections), so that the slabs
// always fit the shapes fixed at creation.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "model/entities.hpp"
#include "results/h5_handles.hpp"
#include "results/tmd_layout.hpp"
#include "results/tmd_writer.hpp"
#include "results/tmd_writer_impl.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet::results::TmdThermalModelDataFile {

namespace L = layout;

std::optional<hsize_t> extend_by_one(hid_t dataset, int& status) {
  hsize_t dims[3] = {0, 0, 0};
  {
    H5Space space(H5Dget_space(dataset));
    if (!space.valid() || H5Sget_simple_extent_dims(space.get(), dims, nullptr) < 0) {
      status = -1;
      return std::nullopt;
    }
  }
  const hsize_t last = dims[0];
  dims[0] = last + 1;
  if (H5Dset_extent(dataset, dims) < 0) {
    status = -1;
    return std::nullopt;
  }
  return last;
}

namespace {

// Extends the first dimension of DATASET by one and writes BUFFER, of the
// memory shape [1][n][a] (rank 3) or [1] (rank 1), at its new last place.
void append_slab(const void* buffer, hid_t dataset, hid_t type, int rank, int a, int n, int& status) {
  const std::optional<hsize_t> last = extend_by_one(dataset, status);
  if (!last) return;
  const hsize_t t = *last;
  H5Space file_space(H5Dget_space(dataset));
  const hsize_t start[3] = {t, 0, 0};
  const hsize_t count[3] = {1, static_cast<hsize_t>(n), static_cast<hsize_t>(a)};
  if (!file_space.valid() ||
      H5Sselect_hyperslab(file_space.get(), H5S_SELECT_SET, start, nullptr, count, nullptr) < 0) {
    status = -1;
    return;
  }
  H5Space memory(H5Screate_simple(rank, count, nullptr));
  if (!memory.valid() || H5Dwrite(dataset, type, memory.get(), file_space.get(), H5P_DEFAULT, buffer) < 0) {
    status = -1;
    note_hdf5_error(current_file());
  }
}

// Takes the errno out of a record of HDF5's error stack that names one.
herr_t find_errno(unsigned, const H5E_error2_t* record, void* found) {
  constexpr std::string_view kKey = "errno = ";
  const char* desc = record->desc != nullptr ? record->desc : "";
  const char* at = std::strstr(desc, kKey.data());
  int& error = *static_cast<int*>(found);
  if (at == nullptr || error != 0) return 0;
  char* end = nullptr;
  const long n = std::strtol(at + kKey.size(), &end, 10);
  if (end != at + kKey.size() && n > 0 && n < 4096) error = static_cast<int>(n);
  return 0;
}

bool entity_selected(const TmdSelection& sel, int code) {
  return sel.node_entities[static_cast<std::size_t>(code - 1)] != 0;
}

// The node list entries of one kind: thermal entries 1..NT, fluid entries
// NT + 1..NT + NF.
std::span<const int> listed_nodes(const TmdFileState& f, bool fluid) {
  const std::vector<int>& nodes = f.selection.nodes;
  const std::size_t nt = static_cast<std::size_t>(f.numselectedthermalnodes);
  const std::size_t nf = static_cast<std::size_t>(f.numselectedfluidnodes);
  return fluid ? std::span<const int>(nodes).subspan(nt, nf) : std::span<const int>(nodes).first(nt);
}

template <std::size_t N>
void gather_real(const std::array<L::NamedCode, N>& table, bool fluid, h5id dataset, int a, int& status) {
  const TmdFileState& f = current_file();
  const TmdSelection& sel = f.selection;
  const std::span<const int> nodes = listed_nodes(f, fluid);
  const int n = static_cast<int>(nodes.size());
  std::vector<double> buffer(static_cast<std::size_t>(a) * nodes.size(), 0.0);
  if (dataset == kNoId) return;
  std::vector<int> codes;
  for (const L::NamedCode& e : table)
    if (entity_selected(sel, e.code)) codes.push_back(e.code);
  for (int i = 1; i <= sel.real_user; ++i) codes.push_back(100 + i);
  for (std::size_t k = 0; k < nodes.size(); ++k) {
    const std::size_t row = k * static_cast<std::size_t>(a);
    for (std::size_t j = 0; j < codes.size() && j < static_cast<std::size_t>(a); ++j)
      if (const double* value = real_entity_value(codes[j], nodes[k])) buffer[row + j] = *value;
  }
  realdatawrite(buffer, dataset, H5T_NATIVE_DOUBLE, a, n, status);
}

void gather_integer(bool fluid, h5id dataset, int a, int& status) {
  const TmdFileState& f = current_file();
  const std::span<const int> nodes = listed_nodes(f, fluid);
  std::vector<int> buffer(static_cast<std::size_t>(a) * nodes.size(), 0);
  if (dataset == kNoId) return;
  for (std::size_t k = 0; k < nodes.size(); ++k)
    for (int i = 1; i <= f.selection.int_user && i <= a; ++i)
      if (const int* value = int_entity_value(200 + i, nodes[k]))
        buffer[k * static_cast<std::size_t>(a) + static_cast<std::size_t>(i - 1)] = *value;
  integerdatawrite(buffer, dataset, H5T_NATIVE_INT, a, static_cast<int>(nodes.size()), status);
}

// The character user defined entity I of internal node NODE.
std::string_view text_entity(int i, int node, int nnt) {
  const ModelStore& s = store();
  if (node <= nnt) return s.SPRNC(static_cast<long long>(i - 1) * nnt + node).view();
  const int nnf = s.FLAGS(flag::kFluidNodes);
  return s.FSPRNC(static_cast<long long>(i - 1) * nnf + (node - nnt)).view();
}

void gather_string(bool fluid, h5id dataset, int a, int& status) {
  const TmdFileState& f = current_file();
  const TmdSelection& sel = f.selection;
  const ModelStore& s = store();
  const int nnt = sel.thermal_nodes;
  const std::span<const int> nodes = listed_nodes(f, fluid);
  constexpr std::size_t w = L::kStringDataSize;
  std::string buffer(static_cast<std::size_t>(a) * nodes.size() * w, ' ');
  if (dataset == kNoId) return;
  for (std::size_t k = 0; k < nodes.size(); ++k) {
    const int m = nodes[k];
    std::size_t j = 0;
    auto put = [&](std::string_view value) {
      if (j < static_cast<std::size_t>(a))
        text::assign(std::span<char>(buffer.data() + (k * static_cast<std::size_t>(a) + j) * w, w), value);
      ++j;
    };
    if (!fluid) {
      put(std::string_view(&s.STATUS(m), 1));
      if (entity_selected(sel, L::kCodeLabel)) put(s.LABEL(m).view());
    } else {
      const int fi = m - nnt;
      put(std::string_view(&s.FLSTT(fi), 1));
      if (entity_selected(sel, L::kCodeLabel)) put(s.FLABEL(fi).view());
      if (entity_selected(sel, L::kCodeFluidType)) put(s.FTYPE(fi).view());
      if (entity_selected(sel, L::kCodeFlowRegime)) put(s.FLRG(fi).view());
      if (entity_selected(sel, L::kCodeFluidState)) put(s.FFST(fi).view());
    }
    for (int i = 1; i <= sel.text_user; ++i) put(text_entity(i, m, nnt));
  }
  H5Type type(hsrmakestringdatatype(L::kStringDataSize));
  if (!type.valid()) {
    status = -1;
    return;
  }
  stringdatawrite(buffer, dataset, type.get(), a, static_cast<int>(nodes.size()), status);
}

}  // namespace

void realdatawrite(std::span<const double> buffer, hid_t dataset, hid_t type, int a, int n, int& status) {
  append_slab(buffer.data(), dataset, type, 3, a, n, status);
}

void integerdatawrite(std::span<const int> buffer, hid_t dataset, hid_t type, int a, int n, int& status) {
  append_slab(buffer.data(), dataset, type, 3, a, n, status);
}

void stringdatawrite(std::span<const char> buffer, hid_t dataset, hid_t type, int a, int n, int& status) {
  append_slab(buffer.data(), dataset, type, 3, a, n, status);
}

void conductordatawrite(std::span<const double> pairs, hid_t dataset, int n, int& status) {
  if (n > 0) realdatawrite(pairs, dataset, H5T_NATIVE_DOUBLE, L::kConductorPair, n, status);
}

void timeswrite(int& status) {
  const TmdFileState& f = current_file();
  if (f.timesdatasetid == kNoId) return;
  const double time = tmd_state().tmv.currenttime;
  append_slab(&time, f.timesdatasetid, H5T_NATIVE_DOUBLE, 1, 1, 1, status);
}

void thermalnodesrealdatawrite(int& status) {
  const TmdFileState& f = current_file();
  gather_real(L::kThermalReal, false, f.thermalnodesrealdatasetid, f.numrealthermalattributes, status);
}

void fluidnodesrealdatawrite(int& status) {
  const TmdFileState& f = current_file();
  gather_real(L::kFluidReal, true, f.fluidnodesrealdatasetid, f.numrealfluidattributes, status);
}

void thermalnodesstringdatawrite(int& status) {
  const TmdFileState& f = current_file();
  gather_string(false, f.thermalnodesstringdatasetid, f.numstringthermalattributes, status);
}

void fluidnodesstringdatawrite(int& status) {
  const TmdFileState& f = current_file();
  gather_string(true, f.fluidnodesstringdatasetid, f.numstringfluidattributes, status);
}

void thermalnodesintegerdatawrite(int& status) {
  const TmdFileState& f = current_file();
  gather_integer(false, f.thermalnodesintegerdatasetid, f.numintegerthermalattributes, status);
}

void fluidnodesintegerdatawrite(int& status) {
  const TmdFileState& f = current_file();
  gather_integer(true, f.fluidnodesintegerdatasetid, f.numintegerfluidattributes, status);
}

std::array<std::pair<h5id*, const char*>, kTimeDatasets> time_datasets(TmdFileState& f) {
  return {{{&f.timesdatasetid, L::kTimes},
           {&f.thermalnodesrealdatasetid, L::kThermalRealData},
           {&f.thermalnodesstringdatasetid, L::kThermalStringData},
           {&f.thermalnodesintegerdatasetid, L::kThermalIntegerData},
           {&f.fluidnodesrealdatasetid, L::kFluidRealData},
           {&f.fluidnodesstringdatasetid, L::kFluidStringData},
           {&f.fluidnodesintegerdatasetid, L::kFluidIntegerData},
           {&f.gl_datasetid, L::kConductorData[0]},
           {&f.gr_datasetid, L::kConductorData[1]},
           {&f.gf_datasetid, L::kConductorData[2]},
           {&f.gv_datasetid, L::kConductorData[3]},
           {&f.m_datasetid, L::kLinkDataM},
           {&f.gp_datasetid, L::kLinkDataGP}}};
}

void note_hdf5_error(TmdFileState& f) {
  if (!f.system_error.empty()) return;
  int error = 0;
  // From the innermost call out: the system call that failed comes first.
  (void)H5Ewalk2(H5E_DEFAULT, H5E_WALK_UPWARD, find_errno, &error);
  if (error != 0) f.system_error = std::strerror(error);
}

void close_objects(TmdFileState& f, int& status) {
  auto failed = [&f, &status] {
    note_hdf5_error(f);
    status = -1;
  };
  // Every object of the file first: a file stays open while any of its
  // objects is.
  f.datasets = 0;
  const auto table = time_datasets(f);
  for (std::size_t k = 0; k < table.size(); ++k) {
    h5id* id = table[k].first;
    if (*id == kNoId) continue;
    f.datasets |= 1u << k;
    if (H5Dclose(*id) < 0) failed();
    *id = kNoId;
  }
  for (h5id* id : {&f.datagroup1id, &f.analysisset1id}) {
    if (*id != kNoId && H5Gclose(*id) < 0) failed();
    *id = kNoId;
  }
  if (f.fileid != kNoId && H5Fclose(f.fileid) < 0) failed();
  f.fileid = kNoId;
}

namespace {

// Opens F's file for one output in the single-writer mode, with its data
// group and the time-dependent datasets it holds, through the claim's
// descriptor: never by a name, which another process could have pointed
// at another file. A refused open notes the system's reason.
void reopen_file(TmdFileState& f, int& status) {
  if (f.fileid != kNoId) return;
  f.system_error.clear();
  if (f.access == kNoId) {
    f.access = file_access();
    if (f.access < 0) {
      f.access = kNoId;
      status = -1;
      return;
    }
  }
  const char* path = f.reopen.c_str();
  {
    const LockingVariableHidden hidden;
    f.fileid = H5Fopen(path, H5F_ACC_RDWR | H5F_ACC_SWMR_WRITE, f.access);
  }
  if (f.fileid < 0) {
    f.fileid = kNoId;
    status = -1;
    note_hdf5_error(f);
    if (!f.system_error.empty()) return;
    // Where HDF5 names no cause, the system's is the open's.
    const int fd = ::open(path, O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
      f.system_error = std::strerror(errno);
    else
      ::close(fd);
    return;
  }
  const std::string group = std::string(L::kAnalysisSet) + "/" + L::kDataGroup;
  f.datagroup1id = H5Gopen2(f.fileid, group.c_str(), H5P_DEFAULT);
  if (f.datagroup1id < 0) {
    f.datagroup1id = kNoId;
    status = -1;
    return;
  }
  const auto table = time_datasets(f);
  for (std::size_t k = 0; k < table.size() && status == 0; ++k) {
    if ((f.datasets & (1u << k)) == 0) continue;
    const hid_t id = H5Dopen2(f.datagroup1id, table[k].second, H5P_DEFAULT);
    if (id < 0) status = -1;
    *table[k].first = id < 0 ? kNoId : id;
  }
}

}  // namespace

void tmdwritedata(int& status) {
  status = 0;
  TmdFileState& f = current_file();
  const TmdSelection& sel = f.selection;
  reopen_file(f, status);
  if (status == 0 && sel.nodes_flag != 0 && f.numselectedthermalnodes > 0) {
    thermalnodesrealdatawrite(status);
    if (status == 0) thermalnodesstringdatawrite(status);
    if (status == 0 && sel.int_user > 0) thermalnodesintegerdatawrite(status);
  }
  if (status == 0 && sel.nodes_flag != 0 && f.numselectedfluidnodes > 0) {
    fluidnodesrealdatawrite(status);
    if (status == 0) fluidnodesstringdatawrite(status);
    if (status == 0 && sel.int_user > 0) fluidnodesintegerdatawrite(status);
  }
  if (status == 0 && sel.conductors_flag != 0) {
    ConductorPairs pairs;
    GetConductorData(pairs, status);
    const h5id ids[6] = {f.gl_datasetid, f.gr_datasetid, f.gf_datasetid,
                         f.gv_datasetid, f.m_datasetid,  f.gp_datasetid};
    const int counts[6] = {f.countgl, f.countgr, f.countgf, f.countgv, f.countm_gp, f.countm_gp};
    for (std::size_t k = 0; k < 6 && status == 0; ++k) {
      if (sel.conductor_kinds[k] == 0 || ids[k] == kNoId) continue;
      if (k < kKeptConductorKinds)
        write_conductor_chunks(pairs.pairs[k], ids[k], counts[k], f.kept[k], status);
      else
        conductordatawrite(pairs.pairs[k], ids[k], counts[k], status);
    }
  }
  // The rows on disk first, then the time that lists them; closing the file
  // leaves a whole file holding every output time written.
  if (status == 0 && H5Fflush(f.fileid, H5F_SCOPE_LOCAL) < 0) {
    note_hdf5_error(f);
    status = -1;
  }
  if (status == 0) timeswrite(status);
  if (status == 0) close_objects(f, status);
}

void tmdclosefile(int index, int& status) {
  status = 0;
  TmdFileState& f = file_state(index);
  // Open only after an output that failed, or a creation that did.
  if (f.fileid != kNoId) close_objects(f, status);
  // An unpublished file is removed while the claim still tells it apart.
  end_file(f);
  if (!release_claim(f)) status = -1;
  f.datasets = 0;
  f.numselectedthermalnodes = f.numselectedfluidnodes = 0;
  f.countgl = f.countgr = f.countgf = f.countgv = f.countm_gp = 0;
  f.selection = TmdSelection{};
  f.kept = {};
}

void tmdcloseall() {
  for (int index = 1; index <= kFileIndexes; ++index) {
    int status = 0;
    tmdclosefile(index, status);
  }
}

}  // namespace tnet::results::TmdThermalModelDataFile
