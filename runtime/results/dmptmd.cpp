// DMPTMD: the results routine. Keeps up to 99 base names, each owning one
// open TMD file (file index = its place in the table), and begins a new
// solution, a new numbered file, whenever the output time does not advance
// past the last one written under the name (main_tmd_name: the first name
// of the main model's own file). A new file replaces an existing one of its
// name only once it holds its first output time, never one that another process
// writes (message 7), and nothing but a regular file that this process
// could write (message 4). The files still open when the run ends are
// closed by its closer, before the progress file's end line. Also the test
// seam set_tmd_created_observer.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "diagnostics/interrupt.hpp"
#include "diagnostics/messages.hpp"
#include "diagnostics/strings.hpp"
#include "io/folders.hpp"
#include "model/submodels.hpp"
#include "results/results.hpp"
#include "results/tmd_writer.hpp"
#include "results/tmd_writer_impl.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/run_state.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

constexpr std::string_view kRoutine = "DmptmdReal";
constexpr std::size_t kFileNameLength = 255;
constexpr std::size_t kPathLength = 2500;
constexpr std::size_t kMessageLength = 3000;

std::string file_name(std::string_view base, int solution) {
  std::string name(text::rtrim(base));
  name += ".TMD";
  if (solution > 1) name += ITOC(solution);
  return name.substr(0, std::min(name.size(), kFileNameLength));
}

// The file's name is quoted as a value (its "@" no field separator); AFTER
// follows it in the first field. The "HDF error." line only when an HDF5
// call failed, followed by the system's text for the cause where a system
// call told it (CAUSE, "Permission denied" ...).
[[noreturn]] void fatal(int number, std::string_view action, std::string_view file, std::string_view context,
                        std::string_view after = "", bool hdf = true, std::string_view cause = "") {
  std::string hdf_line = hdf ? "HDF error." : "";
  if (hdf && !cause.empty()) hdf_line += " " + std::string(cause) + ".";
  std::string text = std::string(action) + message_value(file) + std::string(after) + "@Writing TMD output@" +
                     hdf_line + "@" + std::string(context);
  if (text.size() > kMessageLength) text.resize(kMessageLength);
  tnet::fatal(text, number, kRoutine);
}

// The run end: closes every file still open under a base name, each close
// checked. The first that failed ends the run with message 3 naming it,
// once all are closed.
void close_at_run_end() {
  using namespace results;
  const DmptmdState& t = tmd_state().dmptmd;
  int failed = 0;
  for (int index = 1; index <= t.numbasenames; ++index) {
    int status = 0;
    TmdThermalModelDataFile::tmdclosefile(index, status);
    if (status != 0 && failed == 0) failed = index;
  }
  if (failed == 0) return;
  const std::size_t k = static_cast<std::size_t>(failed - 1);
  fatal(3, "Failed to close file ", file_name(t.basenames[k].view(), t.suffixes[k]), t.contexts[k], "", true,
        TmdThermalModelDataFile::file_state(failed).system_error);
}

}  // namespace

void DMPTMD(std::string_view NODESPEC, std::string_view ENTITIES, int MODEL, std::string_view BASENAME) {
  ModelStore& s = store();
  auto f = [&](int k) { return s.FLAGS(k); };
  DmptmdReal(MODEL, ENTITIES, s.JOBINF.date.view(), s.JOBINF.model.view(), s.JOBINF.time.view(),
             f(flag::kUserTexts), f(flag::kLinks), f(flag::kGL), f(flag::kGF), f(flag::kGR), f(flag::kGV),
             f(flag::kUserInts), f(flag::kSubmodels), f(flag::kFluidNodes), f(flag::kThermalNodes),
             f(flag::kUserReals), BASENAME, s.SPRNOD, s.SPRSIZ(1), s.SPRSIZ(2), "DMPTMD", cc::TIMEN(),
             s.SPRSIZ(3), s.SPRSIZ(4), s.SPRSIZ(5), NODESPEC);
}

void DmptmdReal(int MODEL, std::string_view ENTITIES, std::string_view JOBDATE, std::string_view JOBNAME,
                std::string_view JOBTIME, int NSTRCONST, int NLINKS, int NGL, int NGF, int NGR, int NGV,
                int NINTCONST, int NSUB, int NNF, int NNT, int NREALCONST, std::string_view BASENAME,
                TextList SPRNOD, int NAMESPERKIND, int NKINDS, std::string_view CALLER, double TIMEN,
                int NSTRUSER, int NINTUSER, int NREALUSER, std::string_view NODESPEC) {
  using namespace results;
  namespace file = TmdThermalModelDataFile;
  DmptmdState& t = tmd_state().dmptmd;

  // 1. The selections of the entity string.
  int nodes = 0, conductors = 0, constants = 0;
  std::vector<int> nodesel(static_cast<std::size_t>(kFixedNodeEntities + std::max(0, NREALUSER) +
                                                    std::max(0, NINTUSER) + std::max(0, NSTRUSER)),
                           0);
  std::array<int, kConductorKinds> condsel{};
  GffParseEntityList(ENTITIES, CALLER, nodes, conductors, constants, nodesel, condsel);

  // 2. The base name; a blank one is the current submodel's own name. While
  // MODEL names no submodel (blocks that never set it), the main model
  // stands for the current submodel, and a blank base name is told once.
  const bool from_model = text::is_blank(BASENAME);
  const bool model_set = names_submodel(cc::MODEL());
  const int model = model_set ? cc::MODEL() : 1;
  int ierr = 0;
  const FStr<255> base =
      from_model ? std::string_view(submodel_path("SUBMODEL", model, ierr).view()) : BASENAME;
  const FStr<kPathLength> path = submodel_path("ALL", model, ierr).view();
  const std::string context = std::string(CALLER) + " called in " + path.str();
  if (from_model && !model_set && !t.model_unset_told) {
    t.model_unset_told = true;
    SETERX("Control constant MODEL not set@Writing TMD output@MODEL is " + ITOC(cc::MODEL()) +
               ", which names no submodel: the file is named after the main model, " +
               message_value(file_name(base.view(), 1)) + ". Set MODEL in every block (1: the main model)@" +
               context,
           2, 8, kRoutine);
  }

  // 3.-5. Its entry, and whether a new solution begins.
  int index = 0;
  for (int i = 1; i <= t.numbasenames; ++i)
    if (t.basenames[static_cast<std::size_t>(i - 1)].view() == base.view()) index = i;
  bool new_solution = false;
  bool entered_now = false;
  if (index == 0) {
    if (t.numbasenames == kBaseNames) {
      std::string text =
          "Too many file basenames@Preparing to write TMD file@Maximum number of TMD file basenames is " +
          ITOC(kBaseNames) + ".<NL>Request denied: " + std::string(base.trim()) + "@" + context;
      if (text.size() > kMessageLength) text.resize(kMessageLength);
      SETERX(text, 3, 2, kRoutine);
      return;
    }
    index = ++t.numbasenames;
    t.basenames[static_cast<std::size_t>(index - 1)] = base;
    t.suffixes[static_cast<std::size_t>(index - 1)] = 1;
    new_solution = entered_now = true;
  } else {
    // Not advanced past the last time written (false for an undefined
    // TIMEN, which continues the solution). A defined time after one that
    // was not (a steady state's output before TIMEN was set) begins a new
    // solution too: an undefined time orders nothing after it.
    const double last = t.lasttimes[static_cast<std::size_t>(index - 1)];
    new_solution = last >= TIMEN || (std::isnan(last) && !std::isnan(TIMEN));
  }
  const std::size_t k = static_cast<std::size_t>(index - 1);
  t.contexts[k] = context;

  // 6.-7. The file name; a new solution of a known name closes its file
  // and takes the next number.
  std::string name = file_name(base.view(), 1);
  int status = 0;
  if (new_solution && !entered_now) {
    const std::string closing = file_name(base.view(), t.suffixes[k]);
    file::tmdclosefile(index, status);
    if (status != 0)
      fatal(3, "Failed to close file ", closing, context, "", true, file::file_state(index).system_error);
    ++t.suffixes[k];
    name = file_name(base.view(), t.suffixes[k]);
  } else if (!new_solution) {
    name = file_name(base.view(), t.suffixes[k]);
  }

  auto update = [&](std::string_view description) {
    TmvThermalModelVariables::tmvvariablesupdate(
        MODEL, condsel, description, index, CALLER, JOBDATE, JOBNAME, JOBTIME, NSTRCONST, NLINKS, NGF, NGL,
        NGR, NGV, NINTCONST, NSUB, NNF, NNT, nodesel, NREALCONST, SPRNOD, NAMESPERKIND, NKINDS, TIMEN,
        NSTRUSER, NINTUSER, NREALUSER, conductors, constants, nodes, NODESPEC);
  };

  // 8. A new solution: its file and datasets.
  const FStr<100> description(std::string("Solution number ") + FStr<10>(ITOC(t.suffixes[k])).str());
  if (new_solution) {
    const bool unsafe = from_model && !usable_as_file_name(base.trim());
    if (!unsafe) {
      // Whatever ends the run from now on closes the file.
      at_run_end("DMPTMD files", close_at_run_end);
      file::tmdcreatefile(name, index, status);
    }
    if (unsafe || status != 0) {
      // Refused (an unsafe name, or what refusal says), else HDF5 failed.
      const std::string refusal = unsafe ? std::string() : file::refusal(index);
      fatal(4, "Failed to open file ", name + refusal, context, "", !unsafe && refusal.empty(),
            unsafe ? "" : file::file_state(index).system_error);
    }
    update(description.view());
    file::tmdcreatedatasets(status);
    if (status != 0) fatal(5, "Failed to create datasets in ", name, context);
  }

  // 9. The time step.
  update(description.view());
  file::tmdwritedata(status);
  if (status != 0)
    fatal(6, "Error writing data to ", name, context, "", true, file::file_state(index).system_error);
  t.lasttimes[k] = TIMEN;
  // A new file takes its name once it holds its first output time.
  if (new_solution) {
    switch (file::publish_file(index)) {
      case file::Publish::Done:
        break;
      case file::Publish::InUse:
        fatal(7, "Results file ", name, context,
              " is in use by another process, in " + message_value(io::run_folder_path()), false);
      case file::Publish::Failed:
        fatal(4, "Failed to open file ", name + file::refusal(index), context, "", false);
    }
  }
  stop_if_interrupted();
}

std::string main_tmd_name() {
  int ierr = 0;
  const FStr<256> path = submodel_path("SUBMODEL", 1, ierr);
  const std::string_view base = path.view().substr(0, 255);  // as DmptmdReal keeps a base name
  if (ierr != 0 || text::is_blank(base) || !usable_as_file_name(text::rtrim(base))) return {};
  return file_name(base, 1);
}

void set_tmd_created_observer(std::function<void()> observer) {
  results::tmd_state().created_observer = std::move(observer);
}

}  // namespace tnet
