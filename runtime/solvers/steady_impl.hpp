// The steady-state solver's internal routines: the node ordering and skyline
// profile (S3PNTR), the assembly and direct solution of one linearised
// iteration (S3COND, S3SFCT, S3SSUB; BoundaryPaths, in boundary_paths.cpp,
// the search that tells the factorisation a tied row from a floating group),
// the energy balance (SENGBL, SEBDIF, SEBBND) and the iteration loop
// (S3SLVE). SOLVFM (solvers/steady.hpp) lays
// their arrays out in WORKI and WORK.
//
// Positions: the row (and column) of each thermal node in the matrix. The
// matrix store holds the lower triangle row by row, row p from its first
// column c(p) up to its diagonal, whose index in the store is D(p); element
// (p, q), q <= p, is element D(p) - p + q.
#pragma once

#include <cstdint>

#include "store/span1.hpp"

namespace tnet {

// The integer arrays of one solution, each of N elements unless said.
struct SteadyIntArrays {
  Span1<int> IDIAG;  // diagonal pointer of each row
  Span1<int> ICOL;   // first column of each row
  Span1<int> IPOS;   // position of each node
  Span1<int> INODE;  // node at each position
  Span1<int> LGF;    // 1 for an active GF conductor (one per GF conductor)
  Span1<int> LGL;    // the same for GL
  Span1<int> LGR;    // the same for GR
  Span1<int> LNODE;  // 1 for a node of status "D" or "B"
};

// The real arrays: the matrix store (P), the right-hand side by position,
// and the new temperatures of the iterations whose LOOPCT ends in 6 and 8
// (by node).
struct SteadyRealArrays {
  Span1<double> A;
  Span1<double> B;
  Span1<double> T6;
  Span1<double> T8;
};

// Orders the N thermal nodes by the frontal rule over their GL neighbours
// and builds the profile: INODE, IPOS, the first columns ICOL and the
// diagonal pointers IDIAG; P = the profile length (in 64 bits: it can pass
// the range of an integer, whose pointers then wrap; the caller's space
// check refuses such a P before any pointer is used). FRONT, LOWEST, STATE
// and SCORE are scratch of N elements each.
void S3PNTR(int N, Span1<int> IDIAG, Span1<int> ICOL, Span1<int> IPOS, Span1<int> INODE, Span1<int> FRONT,
            Span1<int> LOWEST, Span1<int> STATE, Span1<int> SCORE, std::int64_t& P);

// Assembles the network linearised about the current temperatures into the
// matrix store A (P elements) and the right-hand side B; ICOL is rebuilt as
// the first column that really holds a coupling. Reports the zero-diagonal
// WARNING for a diffusion node without an active conductor.
void S3COND(int N, std::int64_t P, const SteadyIntArrays& W, Span1<double> A, Span1<double> B);

// Whether the node at a position of the matrix has a path to a boundary node
// through the conductors and nodes the assembly counts. Scratch: three
// arrays of N integers; the answers hold for one factorisation.
class BoundaryPaths {
 public:
  BoundaryPaths(const SteadyIntArrays& W, int N, Span1<int> state, Span1<int> queue, Span1<int> parent);
  [[nodiscard]] bool grounded(int row);
  // The first row with a path to a boundary whose pivot, flagged by the
  // test, was not positive (0 for none).
  int ill = 0;

 private:
  const SteadyIntArrays& w_;
  int n_;
  Span1<int> state_, queue_, parent_;
  bool cleared_ = false;
};

// Cholesky factorisation of A in place. A pivot almost cancelled by the
// couplings to earlier rows (|s / a(i, i)| < 1E-8) fails the test; with
// `paths`, a failing row whose node has a path to a boundary is factored
// on when its pivot is positive (else it is noted in paths->ill and keeps
// its assembled diagonal). IERR = 0, or the last failing row without such
// a path (every failing row without `paths`).
void S3SFCT(Span1<const int> IDIAG, Span1<const int> ICOL, int N, std::int64_t P, Span1<double> A, int& IERR,
            BoundaryPaths* paths = nullptr);

// Forward and back substitution with the factor in A: B becomes the solution.
void S3SSUB(Span1<const int> ICOL, Span1<const int> IDIAG, Span1<const double> A, int N, std::int64_t P,
            Span1<double> B);

// The energy balance of the current temperatures into ENBALA and ENBALR.
void SENGBL();
// The terms of diffusion node N (loads Q, one-way flows into I and out of O)
// and of boundary node N (flows into the network I, out of it O).
void SEBDIF(int NODE, double& HIN, double& HOUT, double& HQ);
void SEBBND(int NODE, double& HIN, double& HOUT);

// The iteration loop of SOLVFM. ISTAT: 0 when the loop ended normally.
void S3SLVE(int N, std::int64_t P, const SteadyIntArrays& W, const SteadyRealArrays& R, int& ISTAT);

namespace steady {

// The words of the three conductor dimensions (each count, 1 when it is 0).
struct Dimensions {
  int gf, gl, gr;
};
Dimensions conductor_dimensions();

// The excess of the integer and of the real work space of a solution of N
// nodes and profile length P over DYSTOR, as SOLVFM tests them: above 0 the
// space is short by that many words.
std::int64_t integer_excess(int top, int N, const Dimensions& d, int DYSTOR);
std::int64_t real_excess(int top, int N, std::int64_t P, int DYSTOR);

// The FATAL ERROR of a short work space (number 3 integer, 4 real).
[[noreturn]] void report_short_space(std::int64_t excess, int number);

}  // namespace steady
}  // namespace tnet
