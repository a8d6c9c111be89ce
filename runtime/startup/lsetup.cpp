#include <array>
#include <span>
#include <string>
#include <string_view>

#include "diagnostics/dates.hpp"
#include "diagnostics/messages.hpp"
#include "diagnostics/progress.hpp"
#include "io/folders.hpp"
#include "io/units.hpp"
#include "results/results.hpp"
#include "runfiles/files.hpp"
#include "startup/dump.hpp"
#include "startup/loader/loader.hpp"
#include "startup/startup.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {
// Entries of the run-file name table used by start-up.
constexpr int kDmpName = 10, kParName = 12, kComName = 13, kMonName = 20, kTraName = 22;

// The stem of the run file NAME (its extension, ".MON" or ".DMP", cut off).
std::string stem_of(std::string_view name) {
  const std::string_view file = text::rtrim(name);
  return std::string(file.substr(0, file.rfind('.')));
}

// The LSETUP box of a run that finds the run files of NAME's stem held by
// another run: the folder in its second field.
std::string in_use_by_run(std::string_view name) {
  return "Run files of " + message_value(stem_of(name)) + " are in use by another run@" +
         io::run_folder_path();
}

// A run owns its folder's run files for its model name through the lock of
// its progress file, taken before any run file is written: the progress
// file is opened as it is (an "UNKNOWN" open truncates nothing), locked, and
// only then cut by its header line. When another run holds the lock, the
// run stops at once with one FATAL box and status 1, touching no file of
// the other run (the run end would write its end line into the other run's
// progress file). A file system without locks leaves the run unlocked.
// Then the scratch files (.DMP, .COM) that exist, their links followed:
// each is locked on a descriptor of its own, held until the run end has
// removed it; one that another run holds (a run whose progress file was
// removed) stops the run with the same box, before it opens or writes
// either file, and so does a name that stands for no regular file (a link
// to a FIFO say), with a box that says what stands there, never opened, and
// so does a link of another user on the way to either (io::place_of).
// Then the main model's TMD file: while another process writes it, the run
// stops the same way. Every stop removes the progress file only when its
// own open created it; whether it did is returned.
bool own_run_files(std::string_view name, std::span<const std::string_view> scratch, int IUMON, int& IERR) {
  bool existed = false;
  int exists_status = 0;
  SFLXST(name, existed, exists_status);
  SOPSQ(name, "FORMATTED", "UNKNOWN", IUMON, IERR);
  if (IERR != 0) return false;
  if (io::lock(IUMON) == io::kLockHeld) {
    fatal_box(in_use_by_run(name), 1, "LSETUP");
    EEXIT(1);
  }
  const bool created = !existed && exists_status == 0;
  for (const std::string_view file : scratch) {
    std::string standing;
    const int locked = io::lock_file(file, standing);
    if (locked == io::kNotRegularFile) standing += ", not a regular file";
    if (locked == io::kForeignLink) standing = io::system_text(locked);
    if (locked != io::kLockHeld && standing.empty()) continue;
    (void)io::close(IUMON, !created);
    fatal_box(locked == io::kLockHeld ? in_use_by_run(name)
                                      : "Scratch file " + message_value(text::rtrim(file)) + " (" + standing +
                                            ")@" + io::run_folder_path(),
              1, "LSETUP");
    EEXIT(1);
  }
  if (const std::string tmd = main_tmd_name(); !tmd.empty() && io::in_use(tmd) == io::kLockHeld) {
    (void)io::close(IUMON, !created);
    fatal_box("Results file " + message_value(tmd) + " is in use by another process@" + io::run_folder_path(),
              2, "LSETUP");
    EEXIT(1);
  }
  (void)io::rewind(IUMON);
  PROGHD(IUMON);
  return created;
}

// Locks the scratch file FILE just opened on UNIT. Another run that took
// its lock since the first look (its file made at the same moment) stops
// this run as own_run_files does, the file kept, the progress file on
// IUMON removed when this run CREATED it.
void lock_opened_scratch(std::string_view file, int unit, int IUMON, bool created) {
  std::string standing;
  if (io::lock_file(file, standing) != io::kLockHeld) return;
  (void)io::close(unit, true);
  (void)io::close(IUMON, !created);
  fatal_box(in_use_by_run(file), 1, "LSETUP");
  EEXIT(1);
}

}  // namespace

void SLDINA(std::string_view MODELNAME) {
  JobInfo& job = store().JOBINF;
  job.model = MODELNAME;
  job.date = ZDAYDT().view();
  job.time = ZDAYTM().view();
}

void SLDINB(int LUNIT) {
  Block<int>& p = store().PRTINF;
  p(1) = 60;
  p(2) = 1;
  p(3) = LUNIT;
  p(4) = 1;
}

void LSETUP(int& IPARAM, int& IERR, std::string_view MODELNAME, int LUNIT, int IUMDB, int IUDMP, int IUMON,
            int IUTRA, int IUPAR, int IUCOM) {
  IERR = 0;
  SLDINA(MODELNAME);
  SLDINB(LUNIT);

  SCOMLD(IUMDB, IERR);
  if (IERR != 0) {
    IERR = 1;
    return;
  }

  std::array<FStr<40>, 22> names;
  int name_status = 0;
  SFLNAM(MODELNAME, 22, names, name_status);  // the loader already accepted this name

  const std::array<std::string_view, 2> scratch = {names[kDmpName - 1].view(), names[kComName - 1].view()};
  const bool created = own_run_files(names[kMonName - 1].view(), scratch, IUMON, IERR);
  if (IERR != 0) return;

  // A scratch file this open creates (also a link's target) is locked as
  // soon as it exists (a run that starts later finds it held); the progress
  // file's lock keeps other runs out meanwhile.
  SOPSQ(names[kDmpName - 1].view(), "UNFORMATTED", "UNKNOWN", IUDMP, IERR);
  if (IERR != 0) return;
  lock_opened_scratch(scratch[0], IUDMP, IUMON, created);
  (void)io::rewind(IUDMP);

  // The trace file starts empty: a run that writes no trace leaves none of
  // an earlier run's lines behind.
  SOPSQ(names[kTraName - 1].view(), "FORMATTED", "REPLACE", IUTRA, IERR);
  if (IERR != 0) return;

  bool exists = false;
  SFLXST(names[kParName - 1].view(), exists, IERR);
  if (IERR != 0 || !exists) {
    IPARAM = 0;
    return;
  }
  IPARAM = 1;
  SOPSQ(names[kParName - 1].view(), "FORMATTED", "OLD", IUPAR, IERR, true);
  if (IERR != 0) {
    IERR = 2;
    return;
  }
  SOPSQ(names[kComName - 1].view(), "UNFORMATTED", "UNKNOWN", IUCOM, IERR);
  if (IERR != 0) {
    IERR = 3;
    return;
  }
  lock_opened_scratch(scratch[1], IUCOM, IUMON, created);
  DMPCOM(IUCOM, IERR);
  if (IERR != 0) IERR = 4;
}

}  // namespace tnet
