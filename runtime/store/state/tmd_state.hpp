// The run-wide state of the TMD writer and of its two drivers: the writer
// state of the caller of the moment, the per-file state of the 100 file
// indexes, the base-name table of DMPTMD and the per-case file's state. It
// lives in the run state (RunState::tmd) for the whole run.
//
// HDF5 ids are kept as 64-bit integers (hid_t), -1 while nothing is open,
// so that this header does not need HDF5's.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "store/text.hpp"

namespace tnet::results {

using h5id = std::int64_t;
inline constexpr h5id kNoId = -1;

inline constexpr int kFileIndexes = 100;  // 1..99 DMPTMD's base names, 100 the per-case file
inline constexpr int kBaseNames = 99;
inline constexpr int kCaseFileIndex = 100;
inline constexpr int kConductorKinds = 6;  // GL, GR, GF, GV, M, GP
inline constexpr int kFixedNodeEntities = 41;
inline constexpr int kAttributeNameLength = 27;

// Conductor tables: the kinds that own rows (M and GP share one table).
enum class RowKind : int { GL = 0, GR = 1, GF = 2, GV = 3, M_GP = 4 };
inline constexpr int kRowKinds = 5;

// What the caller of the moment handed over (TmvThermalModelVariables).
struct TmvState {
  int submodelreference = 0;
  std::array<int, kConductorKinds> conductortypeflags{};
  FStr<100> description;
  int fileindex = 0;
  FStr<6> mainroutine;
  FStr<17> thejobdate;
  FStr<24> thejobname;
  FStr<8> thejobtime;
  int numberofstringuserconstants = 0, numberofintegeruserconstants = 0, numberofrealuserconstants = 0;
  int numberofgls = 0, numberofgrs = 0, numberofgfs = 0, numberofgvs = 0, numberofm_gps = 0;
  int numberofsubmodels = 0;
  int numberofthermalnodes = 0;
  int numberoffluidnodes = 0;
  std::vector<int> nodeattributeflags;                         // 41 + R + I + K
  std::vector<FStr<kAttributeNameLength>> userattributenames;  // SPRNOD's layout
  int namesperkind = 0;                                        // SPRSIZ(1), the column stride
  double currenttime = 0.0;
  int numuserstringattributes = 0, numuserintegerattributes = 0, numuserrealattributes = 0;
  int wantconductorsflag = 0, wantconstantsflag = 0, wantnodesflag = 0;
  FStr<255> nodegroupspec;
  int nodegroupspeclength = 0;     // the caller's length, at most 255
  std::vector<int> selectednodes;  // NNT + NNF entries, the first numselectednodes used
  int numselectednodes = 0;
};

// The selections a file was created with. Every write to the file gathers
// from these, so that a later call with other arguments under the same file
// index still fits the shapes fixed at creation.
struct TmdSelection {
  std::vector<int> nodes;  // internal numbers, ascending
  int nodes_flag = 0;
  int conductors_flag = 0;
  std::vector<int> node_entities;  // 41 + R + I + K
  std::array<int, kConductorKinds> conductor_kinds{};
  int real_user = 0, int_user = 0, text_user = 0;  // R, I, K
  int thermal_nodes = 0;                           // NNT of the model
};

// One chunk of a conductor data dataset as the file stores it (HDF5's
// filter mask and the stored, compressed bytes), so that a later output of
// the same values writes these bytes in place of compressing them again.
struct KeptChunk {
  std::vector<unsigned char> bytes;
  std::uint32_t filter_mask = 0;
  bool held = false;  // bytes and mask are those of the kept pairs' rows
};

// The kept chunks of one conductor data dataset and the value pairs the
// last output wrote there.
struct KeptConductorData {
  std::vector<double> pairs;
  std::vector<KeptChunk> chunks;
};

// The conductor kinds whose chunks are kept (GL, GR, GF): their values and
// statuses rarely change between output times.
inline constexpr int kKeptConductorKinds = 3;

// The file open under one file index (TmdThermalModelDataFile).
struct TmdFileState {
  h5id fileid = kNoId;
  h5id analysisset1id = kNoId, datagroup1id = kNoId;
  h5id timesdatasetid = kNoId;
  h5id thermalnodesrealdatasetid = kNoId, thermalnodesstringdatasetid = kNoId,
       thermalnodesintegerdatasetid = kNoId;
  h5id fluidnodesrealdatasetid = kNoId, fluidnodesstringdatasetid = kNoId, fluidnodesintegerdatasetid = kNoId;
  h5id gl_datasetid = kNoId, gr_datasetid = kNoId, gf_datasetid = kNoId, gv_datasetid = kNoId,
       m_datasetid = kNoId, gp_datasetid = kNoId;
  int numselectedthermalnodes = 0, numselectedfluidnodes = 0;
  int numrealthermalattributes = 0, numstringthermalattributes = 0, numintegerthermalattributes = 0;
  int numrealfluidattributes = 0, numstringfluidattributes = 0, numintegerfluidattributes = 0;
  int countgl = 0, countgr = 0, countgf = 0, countgv = 0, countm_gp = 0;
  TmdSelection selection;
  // GL, GR and GF; dropped when the file closes.
  std::array<KeptConductorData, kKeptConductorKinds> kept{};
  // A file created but not yet renamed to its name: a descriptor of the
  // folder that will hold it, its name there and its temporary name (the
  // name, the process id and ".new"); -1 and empty once it stands under its
  // name. Closing the file removes a temporary file and lets the folder go.
  int folder = -1;
  std::string target;
  std::string temporary;
  // Why the creation or rename was refused, no HDF5 call having failed ("a
  // FIFO, not a regular file", "not writable", "permission denied" ...).
  // Empty otherwise.
  std::string refused;
  // The run's claim on the file from its creation to its close: a second
  // descriptor of the file HDF5 created, holding its exclusive lock
  // (flock), which tells other runs and readers that the file is being
  // written also while HDF5 has it closed between outputs (-1: none). HDF5
  // reopens the file only at `reopen`, the claim's descriptor as /proc
  // shows it, never by a name; `access` holds the file access properties of
  // every reopen (kNoId until the first).
  int claim = -1;
  std::string reopen;
  h5id access = kNoId;
  // The permission bits the file was created with (as the umask gave them)
  // while the run lends the owner the read and write bits it lacked; they
  // are given back before the claim is let go. -1: nothing lent.
  int created_mode = -1;
  // The system's text for the failed system call behind the last failure
  // of a creation, claim or reopen ("Permission denied" ...); empty when
  // none is known.
  std::string system_error;
  // The time-dependent datasets the file holds (bit k: entry k of the
  // writer's table of them), reopened at every output.
  std::uint32_t datasets = 0;
};

// DmptmdReal's table of base names.
struct DmptmdState {
  std::array<FStr<255>, kBaseNames> basenames{};
  int numbasenames = 0;
  std::array<int, kBaseNames> suffixes{};
  std::array<double, kBaseNames> lasttimes = filled(-1e20);
  // The context of the last call under each name (the caller, " called in "
  // and the submodel path), for a close that fails at the run end.
  std::array<std::string, kBaseNames> contexts{};
  // The WARNING of a blank base name while MODEL names no submodel was given.
  bool model_unset_told = false;

 private:
  static std::array<double, kBaseNames> filled(double v) {
    std::array<double, kBaseNames> a{};
    a.fill(v);
    return a;
  }
};

// ParTmdBase's current per-case file.
struct ParTmdState {
  int parnumold = -1;
  double lasttime = -1e20;
  int suffix = 0;
  FStr<255> filename;
  // The case and title (PARNAM) of the current file, for a close at the
  // run end.
  int filecase = 0;
  FStr<24> title;
};

struct TmdRunState {
  TmvState tmv;
  std::array<TmdFileState, kFileIndexes> files{};  // index i at [i - 1]
  // Rows of each conductor kind between the conductor walk and the table
  // writes of one tmdcreatedatasets: (from id, to id, sequence, submodel).
  std::array<std::vector<std::array<int, 4>>, kRowKinds> rows;
  DmptmdState dmptmd;
  ParTmdState partmd;
  // Test seam: called once a new file stands under its name, holding its
  // first output time; empty: none.
  std::function<void()> created_observer;
};

}  // namespace tnet::results
