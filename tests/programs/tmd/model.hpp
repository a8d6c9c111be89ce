#pragma once

#include <string>

#include "mdbwriter/model.hpp"

namespace tnet::test {

// What a run of TMDMOD does, read by its blocks from the main model's
// integer user constants.
struct TmdRun {
  int fail_at = 0;                   // FAILAT: a FATAL ERROR after this many outputs (0: never)
  int mode = 0;                      // MODE: DMPTMD's arguments: 0 " ", "NODES, CONDUCTORS", 1, " ";
                                     // 1 entities "NODES(L)"; 2 base name "missing-dir/OUT";
                                     // 3 nodes "#1-2", entities "NODES(T), CONDUCTORS(GL)";
                                     // 4 as 0, then SIGKILL after the second output time;
                                     // 5 as 0, SIGKILL once the TMD file takes its name;
                                     // 6 as 0, SIGSTOP once the TMD file takes its name
  int outputs = 3;                   // NOUT: output times 0, 10, 20 ...
  int restart = 0;                   // RESTART: 1 runs the outputs a second time from 0
  int sub_output = 0;                // SUBOUT: the control constant MODEL during OUTPUTS
  std::string panel_name = "PANEL";  // the second submodel's name
};

// TMDMOD: three submodels (TMDMOD, PANEL, CELL), two parallel GL, a GF
// listed from its first and one from its second node, a GR, an
// inter-model GL, a merged (status "C") node, three fluid nodes with two
// mass flow links and a thermal-fluid GL.
void describe_tmd(mdb::Model& m, const TmdRun& run);
void write_tmd(const TmdRun& run);

}  // namespace tnet::test
