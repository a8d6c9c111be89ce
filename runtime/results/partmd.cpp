// The per-case TMD file: file index 100, every node of the model, one file
// per case, and a further numbered file of the case whenever its output time
// does not advance past the last one written. A new file replaces an
// existing one of its name only once it holds its first output time, never one
// that another process writes (message 5), and nothing but a regular file
// that this process could write (message 2).
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/messages.hpp"
#include "diagnostics/strings.hpp"
#include "io/folders.hpp"
#include "results/results.hpp"
#include "results/tmd_writer.hpp"
#include "results/tmd_writer_impl.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

constexpr std::string_view kRoutine = "ParTmdBase";
constexpr std::size_t kMessageLength = 3000;

// A FATAL message of the current file (ends the run): ACTION, the file's
// name, then what follows the name in the message's first line; the "HDF
// error" line with the STATUS of the HDF5 call that failed, none when no
// such call failed, followed by the system's text for the cause where a
// system call told it. The name and the case title are quoted as values.
[[noreturn]] void fatal(int number, std::string_view action, std::optional<int> status, int icase,
                        const FStr<24>& title, std::string_view after_name = "") {
  const results::ParTmdState& p = results::tmd_state().partmd;
  const std::string& cause =
      results::TmdThermalModelDataFile::file_state(results::kCaseFileIndex).system_error;
  std::string hdf_line = status ? "HDF error " + FStr<10>(ITOC(*status)).str() : std::string();
  if (status && !cause.empty()) hdf_line = std::string(text::rtrim(hdf_line)) + ". " + cause + ".";
  std::string text = std::string(action) + message_value(p.filename.trim()) + std::string(after_name) +
                     "@Writing thermal model data (TMD) for parameter case@" + hdf_line +
                     "@Running parameter case " + ITOC(icase) + ": " + message_value(title.str());
  if (text.size() > kMessageLength) text.resize(kMessageLength);
  tnet::fatal(text, number, kRoutine);
}

// The run end: closes the case's file still open; a failed close ends the
// run with message 1 naming it.
void close_at_run_end() {
  const results::ParTmdState& p = results::tmd_state().partmd;
  int status = 0;
  results::TmdThermalModelDataFile::tmdclosefile(results::kCaseFileIndex, status);
  if (status != 0) fatal(1, "Failed to close file ", status, p.filecase, p.title);
}

}  // namespace

void ParTmd(std::string_view TMDENT, std::string_view CASEBASE, int ICASE) {
  ModelStore& s = store();
  auto f = [&](int k) { return s.FLAGS(k); };
  ParTmdBase(TMDENT, CASEBASE, ICASE, cc::PARNAM().view(), cc::TIMEN(), s.JOBINF.date.view(),
             s.JOBINF.time.view(), s.JOBINF.model.view(), "ParTmd", f(flag::kUserTexts), f(flag::kLinks),
             f(flag::kGL), f(flag::kGF), f(flag::kGR), f(flag::kGV), f(flag::kUserInts), f(flag::kSubmodels),
             f(flag::kFluidNodes), f(flag::kThermalNodes), f(flag::kUserReals), s.SPRNOD, s.SPRSIZ(1),
             s.SPRSIZ(2), s.SPRSIZ(3), s.SPRSIZ(4), s.SPRSIZ(5));
}

void ParTmdBase(std::string_view TMDENT, std::string_view CASEBASE, int ICASE, std::string_view PARNAM,
                double TIMEN, std::string_view JOBDATE, std::string_view JOBTIME, std::string_view JOBNAME,
                std::string_view CALLER, int NSTRCONST, int NLINKS, int NGL, int NGF, int NGR, int NGV,
                int NINTCONST, int NSUB, int NNF, int NNT, int NREALCONST, TextList SPRNOD, int NAMESPERKIND,
                int NKINDS, int NSTRUSER, int NINTUSER, int NREALUSER) {
  using namespace results;
  namespace file = TmdThermalModelDataFile;
  ParTmdState& p = tmd_state().partmd;
  const FStr<24> title = PARNAM;

  // 1. The selections of the entity string.
  int nodes = 0, conductors = 0, constants = 0;
  std::vector<int> nodesel(static_cast<std::size_t>(kFixedNodeEntities + std::max(0, NREALUSER) +
                                                    std::max(0, NINTUSER) + std::max(0, NSTRUSER)),
                           0);
  std::array<int, kConductorKinds> condsel{};
  GffParseEntityList(TMDENT, CALLER, nodes, conductors, constants, nodesel, condsel);

  auto fail = [&](int number, std::string_view action, std::optional<int> status,
                  std::string_view after_name = "") {
    fatal(number, action, status, ICASE, title, after_name);
  };
  auto update = [&](std::string_view description) {
    TmvThermalModelVariables::tmvvariablesupdate(
        1, condsel, description, kCaseFileIndex, CALLER, JOBDATE, JOBNAME, JOBTIME, NSTRCONST, NLINKS, NGF,
        NGL, NGR, NGV, NINTCONST, NSUB, NNF, NNT, nodesel, NREALCONST, SPRNOD, NAMESPERKIND, NKINDS, TIMEN,
        NSTRUSER, NINTUSER, NREALUSER, conductors, constants, nodes, " ");
  };
  const FStr<100> description("Parameter case " + ITOC(ICASE) + " " + title.str());

  // 2. A new case, or a time that did not advance within the case, begins
  // a new file.
  const bool new_case = ICASE > p.parnumold;
  const bool new_file = new_case || (ICASE == p.parnumold && p.lasttime >= TIMEN);
  int status = 0;
  if (new_file) {
    // 3. Close the file written before.
    if (p.parnumold != -1) {
      file::tmdclosefile(kCaseFileIndex, status);
      if (status != 0) fail(1, "Failed to close file ", status);
    }
    // 4. The file's name.
    std::string name(text::rtrim(CASEBASE));
    name += ".TMD";
    if (new_case) {
      p.suffix = 1;
    } else {
      ++p.suffix;
      name += ITOC(p.suffix);
    }
    p.filename = name;
    p.filecase = ICASE;
    p.title = title;
    // 5. The file and its datasets; whatever ends the run from now on
    // closes the file.
    at_run_end("per-case TMD file", close_at_run_end);
    file::tmdcreatefile(p.filename.view(), kCaseFileIndex, status);
    if (status != 0) {
      const std::string refusal = file::refusal(kCaseFileIndex);
      fail(2, "Failed to open file ", refusal.empty() ? std::optional<int>(status) : std::nullopt, refusal);
    }
    update(description.view());
    file::tmdcreatedatasets(status);
    if (status != 0) fail(3, "Failed writing to file ", status);
  }

  // 6. The time step.
  update(description.view());
  file::tmdwritedata(status);
  if (status != 0) fail(4, "Failed writing to file ", status);
  // A new file takes its name once it holds its first output time.
  if (new_file) {
    switch (file::publish_file(kCaseFileIndex)) {
      case file::Publish::Done:
        break;
      case file::Publish::InUse:
        fatal(5, "Results file ", std::nullopt, ICASE, title,
              " is in use by another process, in " + message_value(io::run_folder_path()));
      case file::Publish::Failed:
        fail(2, "Failed to open file ", std::nullopt, file::refusal(kCaseFileIndex));
    }
  }
  p.lasttime = TIMEN;
  p.parnumold = ICASE;
}

}  // namespace tnet
