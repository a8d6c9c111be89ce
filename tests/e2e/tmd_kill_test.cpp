// A run killed before any write of a TMD file leaves, under the file's
// name, the earlier whole file, a file that reads as it is with the outputs
// completed, or a file that the default open refuses until the recovery
// command makes it read so: never a file that opens and then does not read,
// nor a row the run did not write. TMDMOD (without user defined entities)
// writes 5 outputs to its TMD file and, under a parameters file of one
// case, 5 to the case's per-case file; scripts/tmd_kills.py kills it before
// every write to each (a preloaded write wrapper), with an earlier whole
// file of the name in the folder, and checks each file with the installed
// library's default open (h5py), h5clear and h5py's values against an
// undisturbed run. It prints the count of each kind per file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "program.hpp"
#include "support/harness.hpp"
#include "tmd/model.hpp"

namespace tnet {
namespace {

namespace fs = std::filesystem;

TEST(TmdKills, EveryKillBeforeAWriteLeavesAFileThatNeverLies) {
  test::TempDir dir;
  fs::create_directory("template");
  fs::current_path("template");
  test::write_tmd({.outputs = 5});
  std::ofstream("TMDMOD.PAR") << "$PARAMETERS, TMD_ENTITIES='NODES(T), CONDUCTORS(GL)'\n!INITIAL='ONE'\n";
  fs::current_path("..");
  const auto r = test::shell("/usr/bin/python3 " + test::quoted(TMD_KILLS_SCRIPT) + " --program " +
                             test::quoted(TMD_PLAIN_PROGRAM) + " --folder template --preload " +
                             test::quoted(KILL_BEFORE_WRITE) +
                             " --work runs --name TMDMOD.TMD --name TMDMOD_PAR0001_ONE.TMD 2>&1");
  std::cout << r.out;
  EXPECT_EQ(r.status, 0) << r.out;
}

}  // namespace
}  // namespace tnet
