// MAIN of DULMAR: the model's dimensions and user defined entities, then the
// run (MAINA) and its normal end (SUCCES).
#include "block_frames.hpp"

int main(int argc, char** argv) {
  // FLAGS words 1-41.
  static constexpr std::array<int, tnet::flag::kWords> kFlags = {
      997, 2421, 0,  90503,  0,  2, 0,   1,       3,      0,      // words 1-10
      2,   0,    49, 25,     16, 5, 92,  32285,   2935,   85115,  // words 11-20
      0,   0,    0,  377700, 2,  1, 133, 1106882, 1,      0,      // words 21-30
      0,   0,    0,  0,      22, 1, 0,   0,       181006, 0,      // words 31-40
      0,                                                          // word 41
  };
  // SPRSIZ: no user defined entities.
  tnet::frame::main_program(argc, argv, kFlags, {1, 3, 0, 0, 0}, {}, "DULMAR");
}
