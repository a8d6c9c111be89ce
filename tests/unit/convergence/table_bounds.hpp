// The bound of each row of the convergence table (model_solver) at its
// loosest and its tightest setting: three times the error that a run of the
// solvers measured there, or 1E-5 K where that is larger
// (scripts/convergence_sweep.py --bounds prints them from a run).
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace tnet::test::convergence {

// Holds a row's two bounds in kelvin, the same unit as the measured errors noted beside each table
// entry. Both default to zero, so a value-initialized RowBound bounds nothing above 0 K until it
// is filled in.
struct RowBound {
  // loosest bounds the error at the loosest solver setting and tightest the error at the tightest.
  // For example, PlainBoard_SLFRWD holds 15 and 0.044 against measured errors of 4.67 K and 0.0145
  // K.
  double loosest = 0.0, tightest = 0.0;
};

// The row's bounds, or nullptr for a row that has none.
inline const RowBound* bound_of(std::string_view row) {
  // The map is a function-local static, so it is built once, on the first call to bound_of, and is
  // then only read. The comment after each entry gives the errors measured at the loosest and the
  // tightest setting. For example, PlainBoard_SLCRNC_Arith0 measured 0.0163 K, and three times
  // that is 0.0489, held as 0.049. It measured 6.94e-05 K at the tightest setting, three times
  // that is 2.08e-04, held as 0.00021. PlainBoard_SLMODE measured 7.39e-13 K, far below the floor,
  // so both of its bounds are 1e-05.
  static const std::unordered_map<std::string, RowBound> bounds = {
      // BOUNDS BEGIN
      {"PlainBoard_SLCRNC_Arith0", {0.049, 0.00021}},                          // 0.0163 / 6.94e-05 K
      {"PlainBoard_SLCRNC_Arith05", {0.049, 1.5e-05}},                         // 0.0163 / 4.96e-06 K
      {"PlainBoard_SLFWBK", {0.049, 0.00021}},                                 // 0.0163 / 6.94e-05 K
      {"PlainBoard_SLFRWD", {15, 0.044}},                                      // 4.67 / 0.0145 K
      {"PlainBoard_SLGEAR", {0.88, 0.00025}},                                  // 0.293 / 8.11e-05 K
      {"PlainBoard_SLGRDJ", {0.89, 0.00025}},                                  // 0.293 / 8.11e-05 K
      {"PlainBoard_SLMODE", {1e-05, 1e-05}},                                   // 7.39e-13 / 7.57e-12 K
      {"LinearMassless_SLCRNC_Arith0", {0.017, 7e-05}},                        // 0.00541 / 2.31e-05 K
      {"LinearMassless_SLCRNC_Arith05", {0.017, 1e-05}},                       // 0.00541 / 1.65e-06 K
      {"LinearMassless_SLFWBK", {0.016, 7e-05}},                               // 0.00522 / 2.31e-05 K
      {"LinearMassless_SLFRWD", {26, 0.044}},                                  // 8.49 / 0.0145 K
      {"LinearMassless_SLGEAR", {1.7, 0.00082}},                               // 0.536 / 0.000271 K
      {"LinearMassless_SLGRDJ", {1.7, 0.00082}},                               // 0.534 / 0.00027 K
      {"LinearMassless_SLMODE", {1e-05, 1e-05}},                               // 1.31e-12 / 5.34e-10 K
      {"RadiationToColdSink_SLCRNC_Arith0", {0.081, 0.00034}},                 // 0.0268 / 0.000111 K
      {"RadiationToColdSink_SLCRNC_Arith05", {0.081, 2.4e-05}},                // 0.0268 / 7.95e-06 K
      {"RadiationToColdSink_SLFWBK", {0.081, 0.00034}},                        // 0.0268 / 0.000111 K
      {"RadiationToColdSink_SLFRWD", {17, 0.051}},                             // 5.49 / 0.0167 K
      {"RadiationToColdSink_SLGEAR", {0.55, 0.00082}},                         // 0.183 / 0.000272 K
      {"RadiationToColdSink_SLGRDJ", {0.55, 0.00082}},                         // 0.183 / 0.000272 K
      {"RadiationToColdSink_SLMODE", {12, 0.013}},                             // 3.82 / 0.0043 K
      {"ConductanceLaw_SLCRNC_Arith0", {0.17, 0.00083}},                       // 0.0552 / 0.000274 K
      {"ConductanceLaw_SLCRNC_Arith05", {0.17, 5.1e-05}},                      // 0.0552 / 1.69e-05 K
      {"ConductanceLaw_SLFWBK", {3.6, 0.22}},                                  // 1.18 / 0.0729 K
      {"ConductanceLaw_SLFRWD", {21, 0.044}},                                  // 6.71 / 0.0145 K
      {"ConductanceLaw_SLGEAR", {2.8, 0.0018}},                                // 0.915 / 0.000578 K
      {"ConductanceLaw_SLGRDJ", {2.8, 0.0018}},                                // 0.915 / 0.000578 K
      {"ConductanceLaw_SLMODE", {37, 0.034}},                                  // 12.3 / 0.0111 K
      {"CapacitanceLaw_SLCRNC_Arith0", {0.12, 0.00045}},                       // 0.0367 / 0.000148 K
      {"CapacitanceLaw_SLCRNC_Arith05", {0.12, 3.2e-05}},                      // 0.0367 / 1.05e-05 K
      {"CapacitanceLaw_SLFWBK", {1.9, 0.12}},                                  // 0.625 / 0.038 K
      {"CapacitanceLaw_SLFRWD", {44, 0.044}},                                  // 14.6 / 0.0145 K
      {"CapacitanceLaw_SLGEAR", {1.7, 0.0025}},                                // 0.559 / 0.000818 K
      {"CapacitanceLaw_SLGRDJ", {1.7, 0.0025}},                                // 0.558 / 0.000818 K
      {"CapacitanceLaw_SLMODE", {9.9, 0.012}},                                 // 8.52 / 0.0037 K
      {"CapacitanceLaw_SLMODE_Dtpmax", {9.9, 0.12}},                           // 8.52 / 0.0368 K
      {"PhaseChangeBand_SLCRNC_Arith0", {0.33, 0.014}},                        // 0.109 / 0.00436 K
      {"PhaseChangeBand_SLCRNC_Arith05", {0.33, 0.0012}},                      // 0.109 / 0.00037 K
      {"PhaseChangeBand_SLFWBK", {8.5, 0.055}},                                // 2.82 / 0.0183 K
      {"PhaseChangeBand_SLFRWD", {19, 0.035}},                                 // 6.06 / 0.0115 K
      {"PhaseChangeBand_SLGEAR", {2.8, 0.0078}},                               // 0.909 / 0.00258 K
      {"PhaseChangeBand_SLGRDJ", {2.8, 0.0077}},                               // 0.909 / 0.00255 K
      {"PhaseChangeBand_SLMODE", {42, 0.0081}},                                // 14 / 0.00268 K
      {"PhaseChangeBand_SLMODE_Dtpmax", {42, 0.42}},                           // 14 / 0.138 K
      {"CapacitanceStep_SLCRNC_Arith0", {0.049, 0.00021}},                     // 0.0163 / 6.94e-05 K
      {"CapacitanceStep_SLCRNC_Arith05", {0.049, 1.5e-05}},                    // 0.0163 / 4.96e-06 K
      {"CapacitanceStep_SLFWBK", {0.049, 0.00021}},                            // 0.0163 / 6.94e-05 K
      {"CapacitanceStep_SLFRWD", {15, 0.044}},                                 // 4.67 / 0.0145 K
      {"CapacitanceStep_SLGEAR", {0.88, 0.00033}},                             // 0.293 / 0.00011 K
      {"CapacitanceStep_SLGRDJ", {0.89, 0.00033}},                             // 0.293 / 0.00011 K
      {"CapacitanceStep_SLMODE", {1e-05, 1e-05}},                              // 6.32e-13 / 3.38e-10 K
      {"SwitchByLetter_SLCRNC_Arith0", {0.047, 0.00018}},                      // 0.0156 / 5.78e-05 K
      {"SwitchByLetter_SLCRNC_Arith05", {0.047, 1.3e-05}},                     // 0.0156 / 4.13e-06 K
      {"SwitchByLetter_SLFWBK", {0.046, 0.00018}},                             // 0.0151 / 5.78e-05 K
      {"SwitchByLetter_SLFRWD", {30, 0.11}},                                   // 21.6 / 0.0362 K
      {"SwitchByLetter_SLGEAR", {3.7, 0.00082}},                               // 1.22 / 0.000271 K
      {"SwitchByLetter_SLGRDJ", {3.7, 0.00082}},                               // 1.22 / 0.00027 K
      {"SwitchByLetter_SLMODE", {1e-05, 1e-05}},                               // 1.07e-10 / 4.37e-10 K
      {"SwitchByValue_SLCRNC_Arith0", {0.017, 7e-05}},                         // 0.00541 / 2.31e-05 K
      {"SwitchByValue_SLCRNC_Arith05", {0.98, 0.00012}},                       // 0.325 / 3.85e-05 K
      {"SwitchByValue_SLFWBK", {0.016, 7e-05}},                                // 0.00522 / 2.31e-05 K
      {"SwitchByValue_SLFRWD", {26, 0.044}},                                   // 8.49 / 0.0145 K
      {"SwitchByValue_SLGEAR", {1.9, 0.00082}},                                // 0.625 / 0.000273 K
      {"SwitchByValue_SLGRDJ", {1.9, 0.00082}},                                // 0.625 / 0.000271 K
      {"SwitchByValue_SLMODE", {1e-05, 1e-05}},                                // 2.06e-12 / 3.7e-10 K
      {"LoadStep_SLCRNC_Arith0", {0.098, 0.00042}},                            // 0.0324 / 0.000138 K
      {"LoadStep_SLCRNC_Arith05", {0.098, 3e-05}},                             // 0.0324 / 9.88e-06 K
      {"LoadStep_SLFWBK", {0.098, 0.00042}},                                   // 0.0324 / 0.000138 K
      {"LoadStep_SLFRWD", {28, 0.088}},                                        // 9.27 / 0.029 K
      {"LoadStep_SLGEAR", {1.1, 0.00029}},                                     // 0.366 / 9.64e-05 K
      {"LoadStep_SLGRDJ", {1.1, 0.00029}},                                     // 0.366 / 9.64e-05 K
      {"LoadStep_SLMODE", {1e-05, 1e-05}},                                     // 9.66e-13 / 1.42e-10 K
      {"HeldThenReleased_SLCRNC_Arith0", {0.032, 0.00014}},                    // 0.0106 / 4.51e-05 K
      {"HeldThenReleased_SLCRNC_Arith05", {0.032, 1e-05}},                     // 0.0106 / 3.23e-06 K
      {"HeldThenReleased_SLFWBK", {0.032, 0.00014}},                           // 0.0106 / 4.51e-05 K
      {"HeldThenReleased_SLFRWD", {5.9, 0.019}},                               // 1.95 / 0.00624 K
      {"HeldThenReleased_SLGEAR", {0.96, 0.00035}},                            // 0.317 / 0.000114 K
      {"HeldThenReleased_SLGRDJ", {0.96, 0.00035}},                            // 0.317 / 0.000114 K
      {"HeldThenReleased_SLMODE", {1e-05, 1e-05}},                             // 7.11e-13 / 1.82e-10 K
      {"CoolingDtimei600_SLCRNC_Arith0", {1.6e+02, 0.00053}},                  // 50.2 / 0.000174 K
      {"CoolingDtimei600_SLCRNC_Arith05", {43, 3.8e-05}},                      // 14 / 1.24e-05 K
      {"CoolingDtimei600_SLFWBK", {1.6e+02, 0.00053}},                         // 50.2 / 0.000174 K
      {"CoolingDtimei600_SLFRWD", {0.75, 0.023}},                              // 0.248 / 0.00737 K
      {"CoolingDtimei600_SLGEAR", {0.34, 0.00011}},                            // 0.11 / 3.57e-05 K
      {"CoolingDtimei600_SLGRDJ", {0.34, 0.00011}},                            // 0.11 / 3.57e-05 K
      {"CoolingNoDtimei_SLFRWD", {0.75, 0.023}},                               // 0.248 / 0.00737 K
      {"CoolingNoDtimei_SLGEAR", {0.34, 0.00011}},                             // 0.11 / 3.57e-05 K
      {"CoolingNoDtimei_SLGRDJ", {0.34, 0.00011}},                             // 0.11 / 3.57e-05 K
      {"TriangleLoad_SLCRNC_Arith0", {0.039, 0.00017}},                        // 0.0129 / 5.51e-05 K
      {"TriangleLoad_SLCRNC_Arith05", {0.039, 1.2e-05}},                       // 0.0129 / 3.94e-06 K
      {"TriangleLoad_SLFWBK", {0.039, 0.00017}},                               // 0.0129 / 5.51e-05 K
      {"TriangleLoad_SLFRWD", {12, 0.048}},                                    // 3.95 / 0.0157 K
      {"TriangleLoad_SLGEAR", {0.95, 0.00057}},                                // 0.315 / 0.000188 K
      {"TriangleLoad_SLGRDJ", {0.69, 0.00057}},                                // 0.229 / 0.000188 K
      {"TriangleLoad_SLMODE", {1.1, 1e-05}},                                   // 0.337 / 1.36e-06 K
      {"OrbitLoad_SLCRNC_Arith0", {0.92, 0.0034}},                             // 0.306 / 0.00113 K
      {"OrbitLoad_SLCRNC_Arith05", {0.92, 8.2e-05}},                           // 0.306 / 2.73e-05 K
      {"OrbitLoad_SLFWBK", {0.61, 0.0027}},                                    // 0.202 / 0.000891 K
      {"OrbitLoad_SLFRWD", {52, 0.16}},                                        // 17.3 / 0.0519 K
      {"OrbitLoad_SLGEAR", {2.5, 0.00089}},                                    // 0.811 / 0.000294 K
      {"OrbitLoad_SLGRDJ", {2.5, 0.0039}},                                     // 0.81 / 0.00127 K
      {"OrbitLoad_SLMODE", {15, 2.8e-05}},                                     // 4.79 / 9.32e-06 K
      {"Cooling1000Dtimei600_SLCRNC_Arith0", {3.4, 0.00013}},                  // 1.13 / 4.24e-05 K
      {"Cooling1000Dtimei600_SLCRNC_Arith05", {3.4, 1e-05}},                   // 1.13 / 3.01e-06 K
      {"Cooling1000Dtimei600_SLFWBK", {3.4, 0.00013}},                         // 1.13 / 4.24e-05 K
      {"Cooling1000Dtimei600_SLFRWD", {45, 0.055}},                            // 14.9 / 0.0181 K
      {"Cooling1000Dtimei600_SLGEAR", {2, 0.00035}},                           // 0.637 / 0.000115 K
      {"Cooling1000Dtimei600_SLGRDJ", {2, 0.00035}},                           // 0.637 / 0.000115 K
      {"Cooling1000NoDtimei_SLFRWD", {45, 0.055}},                             // 14.9 / 0.0181 K
      {"Cooling1000NoDtimei_SLGEAR", {2, 0.00035}},                            // 0.637 / 0.000115 K
      {"Cooling1000NoDtimei_SLGRDJ", {2, 0.00035}},                            // 0.637 / 0.000115 K
      {"PlainBoardOutint2000_SLFRWD", {2, 0.0082}},                            // 0.656 / 0.00272 K
      {"PlainBoardOutint2000_SLGEAR", {0.71, 0.00019}},                        // 0.234 / 6.3e-05 K
      {"PlainBoardOutint2000_SLGRDJ", {0.71, 0.00021}},                        // 0.234 / 6.87e-05 K
      {"CapacitanceStepX2_SLCRNC_Arith0", {0.049, 0.00021}},                   // 0.0163 / 6.94e-05 K
      {"CapacitanceStepX2_SLCRNC_Arith05", {0.049, 1.5e-05}},                  // 0.0163 / 4.96e-06 K
      {"CapacitanceStepX2_SLFWBK", {0.049, 0.00021}},                          // 0.0163 / 6.94e-05 K
      {"CapacitanceStepX2_SLFRWD", {15, 0.044}},                               // 4.67 / 0.0145 K
      {"CapacitanceStepX2_SLGEAR", {0.88, 0.00019}},                           // 0.293 / 6.2e-05 K
      {"CapacitanceStepX2_SLGRDJ", {0.89, 0.00019}},                           // 0.293 / 6.2e-05 K
      {"CapacitanceStepX2_SLMODE", {1e-05, 1e-05}},                            // 3.84e-13 / 2.68e-10 K
      {"CapacitanceStepX1_5_SLCRNC_Arith0", {0.049, 0.00021}},                 // 0.0163 / 6.94e-05 K
      {"CapacitanceStepX1_5_SLCRNC_Arith05", {0.049, 1.5e-05}},                // 0.0163 / 4.96e-06 K
      {"CapacitanceStepX1_5_SLFWBK", {0.049, 0.00021}},                        // 0.0163 / 6.94e-05 K
      {"CapacitanceStepX1_5_SLFRWD", {15, 0.044}},                             // 4.67 / 0.0145 K
      {"CapacitanceStepX1_5_SLGEAR", {0.88, 0.0002}},                          // 0.293 / 6.41e-05 K
      {"CapacitanceStepX1_5_SLGRDJ", {0.89, 0.0002}},                          // 0.293 / 6.41e-05 K
      {"CapacitanceStepX1_5_SLMODE", {1e-05, 1e-05}},                          // 5.68e-13 / 4.07e-10 K
      {"SwitchBoardCapacitanceStepX10_SLCRNC_Arith0", {0.017, 7e-05}},         // 0.00541 / 2.31e-05 K
      {"SwitchBoardCapacitanceStepX10_SLCRNC_Arith05", {0.017, 1e-05}},        // 0.00541 / 1.65e-06 K
      {"SwitchBoardCapacitanceStepX10_SLFWBK", {0.016, 7e-05}},                // 0.00522 / 2.31e-05 K
      {"SwitchBoardCapacitanceStepX10_SLFRWD", {26, 0.044}},                   // 8.49 / 0.0145 K
      {"SwitchBoardCapacitanceStepX10_SLGEAR", {1.3, 0.00053}},                // 0.429 / 0.000176 K
      {"SwitchBoardCapacitanceStepX10_SLGRDJ", {1.3, 0.00053}},                // 0.428 / 0.000176 K
      {"SwitchBoardCapacitanceStepX10_SLMODE", {1e-05, 1e-05}},                // 6.96e-13 / 4.12e-10 K
      {"SwitchBoardCapacitanceStepX2_SLCRNC_Arith0", {0.017, 7e-05}},          // 0.00541 / 2.31e-05 K
      {"SwitchBoardCapacitanceStepX2_SLCRNC_Arith05", {0.017, 1e-05}},         // 0.00541 / 1.65e-06 K
      {"SwitchBoardCapacitanceStepX2_SLFWBK", {0.016, 7e-05}},                 // 0.00522 / 2.31e-05 K
      {"SwitchBoardCapacitanceStepX2_SLFRWD", {26, 0.044}},                    // 8.49 / 0.0145 K
      {"SwitchBoardCapacitanceStepX2_SLGEAR", {1.3, 0.00071}},                 // 0.429 / 0.000236 K
      {"SwitchBoardCapacitanceStepX2_SLGRDJ", {1.3, 0.00071}},                 // 0.428 / 0.000236 K
      {"SwitchBoardCapacitanceStepX2_SLMODE", {1e-05, 1e-05}},                 // 9.38e-13 / 1.1e-10 K
      {"SwitchBoardCapacitanceStepX1_5_SLCRNC_Arith0", {0.017, 7e-05}},        // 0.00541 / 2.31e-05 K
      {"SwitchBoardCapacitanceStepX1_5_SLCRNC_Arith05", {0.017, 1e-05}},       // 0.00541 / 1.65e-06 K
      {"SwitchBoardCapacitanceStepX1_5_SLFWBK", {0.016, 7e-05}},               // 0.00522 / 2.31e-05 K
      {"SwitchBoardCapacitanceStepX1_5_SLFRWD", {26, 0.044}},                  // 8.49 / 0.0145 K
      {"SwitchBoardCapacitanceStepX1_5_SLGEAR", {1.3, 0.00072}},               // 0.429 / 0.000237 K
      {"SwitchBoardCapacitanceStepX1_5_SLGRDJ", {1.3, 0.00072}},               // 0.428 / 0.000237 K
      {"SwitchBoardCapacitanceStepX1_5_SLMODE", {1e-05, 1e-05}},               // 1.05e-12 / 4.42e-10 K
      {"PlainBoardCapacitanceLaw_SLCRNC_Arith0", {0.13, 0.0005}},              // 0.0411 / 0.000166 K
      {"PlainBoardCapacitanceLaw_SLCRNC_Arith05", {0.13, 3.6e-05}},            // 0.0411 / 1.18e-05 K
      {"PlainBoardCapacitanceLaw_SLFWBK", {1.1, 0.065}},                       // 0.362 / 0.0215 K
      {"PlainBoardCapacitanceLaw_SLFRWD", {16, 0.044}},                        // 5.33 / 0.0143 K
      {"PlainBoardCapacitanceLaw_SLGEAR", {0.83, 0.0008}},                     // 0.275 / 0.000267 K
      {"PlainBoardCapacitanceLaw_SLGRDJ", {0.83, 0.0008}},                     // 0.275 / 0.000267 K
      {"PlainBoardCapacitanceLaw_SLMODE", {5.5, 0.0043}},                      // 1.81 / 0.00143 K
      {"PlainBoardCapacitanceLaw_SLMODE_Dtpmax", {5.5, 0.04}},                 // 1.81 / 0.0133 K
      {"SwitchBoardPhaseChangeBand_SLCRNC_Arith0", {7, 0.18}},                 // 2.33 / 0.059 K
      {"SwitchBoardPhaseChangeBand_SLCRNC_Arith05", {7, 0.0053}},              // 2.33 / 0.00176 K
      {"SwitchBoardPhaseChangeBand_SLFWBK", {37, 0.32}},                       // 12 / 0.106 K
      {"SwitchBoardPhaseChangeBand_SLFRWD", {130, 0.046}},                     // 42.2 / 0.0153 K
      {"SwitchBoardPhaseChangeBand_SLGEAR", {2, 0.013}},                       // 0.655 / 0.00409 K
      {"SwitchBoardPhaseChangeBand_SLGRDJ", {1.6, 0.013}},                     // 0.51 / 0.00409 K
      {"SwitchBoardPhaseChangeBand_SLMODE", {1.1e+02, 0.032}},                 // 34 / 0.0105 K
      {"SwitchBoardPhaseChangeBand_SLMODE_Dtpmax", {1.1e+02, 0.33}},           // 34 / 0.109 K
      {"PlainBoardCapacitanceLawOutint2000_SLCRNC_Arith0", {0.033, 0.00013}},  // 0.011 / 4.31e-05 K
      {"PlainBoardCapacitanceLawOutint2000_SLCRNC_Arith05", {0.033, 1e-05}},   // 0.011 / 3.06e-06 K
      {"PlainBoardCapacitanceLawOutint2000_SLFWBK", {0.32, 0.019}},            // 0.103 / 0.0061 K
      {"PlainBoardCapacitanceLawOutint2000_SLFRWD", {12, 0.018}},              // 3.68 / 0.00568 K
      {"PlainBoardCapacitanceLawOutint2000_SLGEAR", {0.83, 0.00079}},          // 0.275 / 0.000263 K
      {"PlainBoardCapacitanceLawOutint2000_SLGRDJ", {0.83, 0.00079}},          // 0.275 / 0.000263 K
      {"PlainBoardCapacitanceLawOutint2000_SLMODE", {2, 0.00066}},             // 0.651 / 0.000219 K
      {"PlainBoardCapacitanceLawOutint2000_SLMODE_Dtpmax", {2, 0.025}},        // 0.651 / 0.00818 K
      {"SwitchBoardPhaseChangeBandOutint2000_SLCRNC_Arith0", {3.5, 0.11}},     // 1.15 / 0.0344 K
      {"SwitchBoardPhaseChangeBandOutint2000_SLCRNC_Arith05", {3.5, 0.0039}},  // 1.15 / 0.00127 K
      {"SwitchBoardPhaseChangeBandOutint2000_SLFWBK", {26, 0.29}},             // 8.52 / 0.0945 K
      {"SwitchBoardPhaseChangeBandOutint2000_SLFRWD", {130, 0.046}},           // 41.6 / 0.0153 K
      {"SwitchBoardPhaseChangeBandOutint2000_SLGEAR", {2, 0.0085}},            // 0.655 / 0.00283 K
      {"SwitchBoardPhaseChangeBandOutint2000_SLGRDJ", {1.4, 0.0085}},          // 0.452 / 0.00283 K
      {"SwitchBoardPhaseChangeBandOutint2000_SLMODE", {72, 0.023}},            // 23.7 / 0.00754 K
      {"SwitchBoardPhaseChangeBandOutint2000_SLMODE_Dtpmax", {72, 0.091}},     // 23.7 / 0.0301 K
      {"CapacitanceLawOutint2000_SLCRNC_Arith0", {0.063, 0.00025}},            // 0.0208 / 8.15e-05 K
      {"CapacitanceLawOutint2000_SLCRNC_Arith05", {0.063, 1.8e-05}},           // 0.0208 / 5.8e-06 K
      {"CapacitanceLawOutint2000_SLFWBK", {1.4, 0.085}},                       // 0.465 / 0.0283 K
      {"CapacitanceLawOutint2000_SLFRWD", {88, 0.038}},                        // 29.0 / 0.0125 K
      {"CapacitanceLawOutint2000_SLGEAR", {1.7, 0.0025}},                      // 0.559 / 0.000818 K
      {"CapacitanceLawOutint2000_SLGRDJ", {1.7, 0.0025}},                      // 0.558 / 0.000818 K
      {"CapacitanceLawOutint2000_SLMODE", {18, 0.0076}},                       // 12.9 / 0.00253 K
      {"CapacitanceLawOutint2000_SLMODE_Dtpmax", {18, 0.11}},                  // 12.9 / 0.0345 K
      {"PhaseChangeBandOutint2000_SLCRNC_Arith0", {0.26, 0.0034}},             // 0.086 / 0.00111 K
      {"PhaseChangeBandOutint2000_SLCRNC_Arith05", {0.26, 0.00011}},           // 0.086 / 3.63e-05 K
      {"PhaseChangeBandOutint2000_SLFWBK", {8.5, 0.051}},                      // 2.82 / 0.0169 K
      {"PhaseChangeBandOutint2000_SLFRWD", {46, 0.019}},                       // 15.2 / 0.00622 K
      {"PhaseChangeBandOutint2000_SLGEAR", {0.6, 0.0009}},                     // 0.199 / 0.000297 K
      {"PhaseChangeBandOutint2000_SLGRDJ", {0.6, 0.00088}},                    // 0.199 / 0.000292 K
      {"PhaseChangeBandOutint2000_SLMODE", {28, 0.0043}},                      // 9.17 / 0.00143 K
      {"PhaseChangeBandOutint2000_SLMODE_Dtpmax", {28, 0.19}},                 // 9.17 / 0.0618 K
      {"ConductanceLawOutint2000_SLCRNC_Arith0", {0.074, 0.00033}},            // 0.0244 / 0.000108 K
      {"ConductanceLawOutint2000_SLCRNC_Arith05", {0.074, 2.3e-05}},           // 0.0244 / 7.38e-06 K
      {"ConductanceLawOutint2000_SLFWBK", {3, 0.18}},                          // 0.994 / 0.0596 K
      {"ConductanceLawOutint2000_SLFRWD", {87, 0.043}},                        // 28.9 / 0.0142 K
      {"ConductanceLawOutint2000_SLGEAR", {2.4, 0.0015}},                      // 0.777 / 0.000482 K
      {"ConductanceLawOutint2000_SLGRDJ", {2.4, 0.0015}},                      // 0.777 / 0.000482 K
      {"ConductanceLawOutint2000_SLMODE", {38, 0.028}},                        // 12.4 / 0.00917 K
      {"TriangleOnMassless_SLCRNC_Arith0", {0.043, 0.00017}},                  // 0.0142 / 5.41e-05 K
      {"TriangleOnMassless_SLCRNC_Arith05", {1.7, 3.8e-05}},                   // 0.549 / 1.23e-05 K
      {"TriangleOnMassless_SLFWBK", {3.2, 0.21}},                              // 1.05 / 0.0699 K
      {"TriangleOnMassless_SLFRWD", {17, 0.066}},                              // 5.65 / 0.0218 K
      {"TriangleOnMassless_SLGEAR", {0.95, 0.0025}},                           // 0.315 / 0.000822 K
      {"TriangleOnMassless_SLGRDJ", {0.66, 0.00048}},                          // 0.219 / 0.000159 K
      {"TriangleOnMassless_SLMODE", {1.7, 0.0013}},                            // 0.546 / 0.000418 K
      {"TriangleOnLightBoard_SLCRNC_Arith0", {0.00033, 1e-05}},                // 0.000109 / 6.81e-07 K
      {"TriangleOnLightBoard_SLCRNC_Arith05", {0.00033, 1e-05}},               // 0.000109 / 4.88e-08 K
      {"TriangleOnLightBoard_SLFWBK", {0.00033, 1e-05}},                       // 0.000109 / 6.81e-07 K
      {"TriangleOnLightBoard_SLFRWD", {1.9, 0.051}},                           // 0.625 / 0.0168 K
      {"TriangleOnLightBoard_SLGEAR", {1.5, 0.00025}},                         // 0.477 / 8.25e-05 K
      {"TriangleOnLightBoard_SLGRDJ", {1.5, 0.00033}},                         // 0.477 / 0.000108 K
      {"TriangleOnLightBoard_SLMODE", {0.26, 4.2e-05}},                        // 0.0841 / 1.39e-05 K
      {"OrbitLoadDtmax100_SLGEAR", {2.7, 0.00098}},                            // 0.893 / 0.000324 K
      {"OrbitLoadDtmax100_SLGRDJ", {2.7, 0.004}},                              // 0.892 / 0.00133 K
                                                                               // BOUNDS END
  };
  // The keys are std::string and the map uses the default hash, so the view is copied into a
  // std::string for the lookup on each call. The match is exact and case-sensitive:
  // "PlainBoard_SLMODE_Dtpmax" has no entry even though PlainBoard_SLMODE does, and it falls
  // through to nullptr.
  const auto at = bounds.find(std::string(row));
  // The returned pointer points into the static map. That map is never changed after it is built,
  // so the pointer stays valid for the rest of the program. A null result means the row has no
  // bound, and callers must check it before reading loosest or tightest.
  return at == bounds.end() ? nullptr : &at->second;
}

}  // namespace tnet::test::convergence
