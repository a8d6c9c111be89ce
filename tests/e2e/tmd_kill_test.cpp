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

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "program.hpp"
#include "support/harness.hpp"
#include "support/param_names.hpp"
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

// A killed parameter run keeps its CSV rows as it keeps its TMD outputs:
// killed before each write of a case's TMD file, the run's CSV table holds
// the undisturbed run's first rows, each whole, as many of the case's rows
// as its TMD file holds outputs or one fewer, and every row of the cases
// before it (scripts/tmd_kills.py --csv). A row longer than the stream
// buffers of the C library (8 KiB) too, and one table for all cases
// (CSV_OUTPUT SINGLE).
struct CsvKill {
  const char* name;
  std::string parameters;
  const char* tmd;  // the file of case 1 or 2 killed before each of its writes
  const char* csv;
  const char* case_number = "";  // the file's case, when its name does not tell it
  std::size_t least_row = 0;     // the undisturbed run's longest row is longer
};
TNET_PRINT_CASE_AS(CsvKill, name)

class CsvKills : public ::testing::TestWithParam<CsvKill> {};

TEST_P(CsvKills, LeaveARowForEveryOutputOfTheTmdFilesAndNoPartOfOne) {
  const CsvKill& c = GetParam();
  test::TempDir dir;
  fs::create_directory("template");
  fs::current_path("template");
  test::write_tmd({.outputs = 5});
  std::ofstream("TMDMOD.PAR") << c.parameters;
  fs::current_path("..");
  const auto r = test::shell(
      "/usr/bin/python3 " + test::quoted(TMD_KILLS_SCRIPT) + " --program " + test::quoted(TMD_PLAIN_PROGRAM) +
      " --folder template --preload " + test::quoted(KILL_BEFORE_WRITE) + " --work runs --name " + c.tmd +
      " --csv " + c.csv + (*c.case_number != '\0' ? std::string(" --case ") + c.case_number : "") + " 2>&1");
  std::cout << r.out;
  EXPECT_EQ(r.status, 0) << r.out;
  std::size_t longest = 0;
  for (const std::string& line : test::read_lines(fs::path("runs") / c.tmd / "reference" / c.csv))
    longest = std::max(longest, line.size());
  EXPECT_GT(longest, c.least_row);
}

// The parameters line with CSV_ENTITIES TIMEN, then T:* (the temperatures
// of TMDMOD's 11 nodes) as often as a record of the parameters file (256
// characters) holds it: a row of some 8.5 KiB. The case's TMD file is the
// model's own of its solution, TMDMOD.TMD2 (no room for TMD_ENTITIES).
std::string long_line() {
  std::string line = "$PARAMETERS,CSV_ENTITIES=(TIMEN";
  while (line.size() + 5 <= 256) line += ",T:*";
  return line + ")";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CsvKills,
    ::testing::Values(
        CsvKill{"OneCase", "$PARAMETERS, TMD_ENTITIES='NODES(T)', CSV_ENTITIES=(T1, TIMEN)\n!INITIAL='ONE'\n",
                "TMDMOD_PAR0001_ONE.TMD", "TMDMOD_PAR.csv"},
        CsvKill{"RowOver8KiB", long_line() + "\n!INITIAL='ONE'\n", "TMDMOD.TMD2", "TMDMOD_PAR.csv", "1",
                8192},
        CsvKill{"OneTableForTwoCases",
                "$PARAMETERS, CSV_OUTPUT=SINGLE, TMD_ENTITIES='NODES(T)', CSV_ENTITIES=(T1, TIMEN)\n"
                "!INITIAL='ONE'\n!INITIAL='TWO'\n",
                "TMDMOD_PAR0002_TWO.TMD", "TMDMOD_PAR.csv"}),
    test::NameBy<&CsvKill::name>{});

}  // namespace
}  // namespace tnet
