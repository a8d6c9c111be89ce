// Parameter cases that close a contact next to a massless node: the switch
// board (board 10, C 500 J/K, 40 W; massless interface 20; baseplate 30, C
// 20000 J/K; boundary 99 at 0 C; GL 20-30 0.5, 30-99 1) from the open
// contact's steady state (GL 10-20 1: 160, 120, 40 C). Two identical
// !INITIAL cases each CHANGE GL(10,20) = 1E5, and EXECUTION runs SLCRNC for
// 600 s: both print the same temperatures, those of a separate run of the
// file with the contact closed, near the network solved exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "mdbwriter/model.hpp"
#include "solvers/solvers.hpp"
#include "store/control_constants.hpp"
#include "store/store.hpp"
#include "support/boxes.hpp"
#include "support/harness.hpp"
#include "support/program_flags.hpp"
#include "support/stub_model.hpp"

namespace tnet {
namespace {

constexpr double kClosed = 1.0e5;

// The board after t seconds from 160 / 40 C with the contact closed, the
// interface eliminated: two nodes joined by g = g12 g23 / (g12 + g23), in
// closed form from the eigenvalues of their 2 x 2 system.
double exact_board(double t) {
  const double g = kClosed * 0.5 / (kClosed + 0.5);
  const double a11 = -g / 500.0, a12 = g / 500.0, a21 = g / 20000.0, a22 = -(g + 1.0) / 20000.0;
  // The steady state: A x + b = 0 with b = (40 / 500, 0).
  const double det = a11 * a22 - a12 * a21;
  const double s1 = -(a22 * (40.0 / 500.0)) / det, s2 = (a21 * (40.0 / 500.0)) / det;
  const double tr = a11 + a22, root = std::sqrt(tr * tr / 4.0 - det);
  const double l1 = tr / 2.0 + root, l2 = tr / 2.0 - root;
  // Eigenvectors (a12, l - a11); the start's deviation from the steady state.
  const double d1 = 160.0 - s1, d2 = 40.0 - s2;
  const double v1 = l1 - a11, v2 = l2 - a11;
  const double c1 = (d2 - d1 * v2 / a12) / (v1 - v2), c2 = d1 / a12 - c1;
  return s1 + a12 * (c1 * std::exp(l1 * t) + c2 * std::exp(l2 * t));
}

class BalancedCases : public test::RuntimeTest {
 protected:
  // Writes the board with GL 10-20 = g12 and the open contact's steady
  // state; EXECUTION runs SLCRNC, whose outputs of the board are kept.
  void write_board(double g12) {
    mdb::Model m("BOARD");
    m.main().node(10, {.T = 160.0, .C = 500.0, .QI = 40.0});
    m.main().node(20, {.T = 120.0});
    m.main().node(30, {.T = 40.0, .C = 20000.0});
    m.main().node(99, {.T = 0.0, .type = 'B'});
    m.main().gl(10, 20, g12);
    m.main().gl(20, 30, 0.5);
    m.main().gl(30, 99, 1.0);
    m.cc("TABS", 273.15);
    m.cc("STEFAN", 5.670374419e-8);
    m.cc("WIDTH", 132);
    m.cc("LENGTH", 60);
    m.cc("DAMPT", 1.0);
    m.cc("ARITH", 0.0);
    m.cc("NLOOP", 500);
    m.cc("RELXCA", 1.0e-3);
    m.cc("DTIMEI", 600.0);
    m.cc("TIMEO", 0.0);
    m.cc("TIMEND", 600.0);
    m.cc("OUTINT", 600.0);
    m.write("BOARD.MDB");
    test::set_flags(m.flags());
    test::stub_model().execution = [] { SLCRNC(); };
    test::stub_model().outputs = [this] {
      if (cc::TIMEN() > 0.0) board_.push_back(store().TEMP(1));
    };
  }

  std::vector<double> board_;  // the board at each output after a call's start
};

TEST_F(BalancedCases, TwoClosingCasesAsTheClosedFile) {
  write_board(kClosed);
  ASSERT_EQ(test::run_main("BOARD"), 0) << listing_.text();
  ASSERT_EQ(board_.size(), 1u);
  const double closed_file = board_.front();
  EXPECT_NEAR(closed_file, exact_board(600.0), 0.6);

  board_.clear();
  write_board(1.0);
  std::ofstream("BOARD.PAR") << "$PARAMETERS,PARMONLY\n!INITIAL='ONE'\nCHANGE GL(10,20) = 1E5\n"
                                "!INITIAL='TWO'\nCHANGE GL(10,20) = 1E5\n";
  ASSERT_EQ(test::run_main("BOARD"), 0) << listing_.text();
  EXPECT_TRUE(test::boxes_in(listing_.lines()).empty()) << listing_.text();
  ASSERT_EQ(board_.size(), 2u);
  EXPECT_EQ(board_[0], board_[1]);
  EXPECT_NEAR(board_[0], closed_file, 1.0e-9);
}

TEST(BalancedCasesReference, ExactBoardMatchesTheFigureByHand) {
  // The open contact's steady state stays put at t = 0 only with the
  // contact open; closed, the board falls towards the baseplate.
  EXPECT_NEAR(exact_board(0.0), 160.0, 1e-9);
  EXPECT_NEAR(exact_board(2000.0), 125.97, 0.01);
}

}  // namespace
}  // namespace tnet
