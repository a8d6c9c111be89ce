// MAIN of ASHVEL: the model's dimensions and user defined entities, then the
// run (MAINA) and its normal end (SUCCES).
#include "block_frames.hpp"

int main(int argc, char** argv) {
  // FLAGS words 1-41.
  static constexpr std::array<int, tnet::flag::kWords> kFlags = {
      999, 2429, 0,  87599,  0,  2, 0,   1,       3,      0,      // words 1-10
      2,   0,    49, 25,     16, 5, 92,  32384,   2944,   85463,  // words 11-20
      0,   0,    0,  366128, 2,  1, 133, 1104014, 1,      0,      // words 21-30
      0,   0,    0,  0,      22, 1, 0,   0,       175198, 0,      // words 31-40
      0,                                                          // word 41
  };
  // SPRSIZ: four real user defined entities, T_MIN (code 101), TIM_MIN (102),
  // T_MAX (103) and TIM_MAX (104).
  tnet::frame::main_program(argc, argv, kFlags, {4, 3, 0, 0, 4}, {"T_MIN", "TIM_MIN", "T_MAX", "TIM_MAX"},
                            "ASHVEL");
}
