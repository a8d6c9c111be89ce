// Thermal network solvers: the steady-state and transient solvers offered to
// model code. The services they share with each other and with the
// fluid-loop solvers are in services.hpp; the cyclic driver, which repeats
// them, is in cyclic/cyclic.hpp. The folder's files:
//   solvfm.cpp       SOLVFM and its loop S3SLVE;
//   s3pntr.cpp       S3PNTR, the node ordering and skyline profile;
//   s3cond.cpp       S3COND, the assembly of one linearised iteration;
//   s3sfct.cpp       S3SFCT, S3SSUB: the factorisation and substitution;
//   boundary_paths.cpp  BoundaryPaths, the factorisation's pivot test;
//   sengbl.cpp       SENGBL, SEBDIF, SEBBND: the steady energy balance;
//   steady_work.cpp  the conductor dimensions and SOLVFM's work-space tests;
//   slcrnc.cpp       SLCRNC, S9SLVE, S9LOP1, S9NEWT, S9TCLC, S9ARTH, S9TIME,
//                    S9EXTR;
//   slfwbk.cpp       SLFWBK, S4SLVE, S4LOP1, S4NEWT, S4TIME;
//   s4tclc.cpp       S4TCLC and arithmetic_newton (fwbk.hpp), shared with
//                    the fluid solvers' thermal passes;
//   slfrwd.cpp       SLFRWD, S7SLVE, S7NEWT, S7DIFF, S7ARTH, S7TIME;
//   slgear.cpp       SLGEAR and the Gear step loop S5SLVE (S6SLVE), S5PRED,
//                    S5CHCK, S5TSET, S5STUP, S5STAK, S5OUTP, S5ORDR;
//   slgear_corrector.cpp  S5CORR and the correctors' S5JINT/S6JINT,
//                    S5JCLC/S5JROW, S5CONV/S6CONV;
//   slgrdj.cpp       SLGRDJ and its corrector S6CORR (S6JCLC);
//   slmode.cpp       SLMODE, S8SLVE, S8PTST, S8PMLT, S8CSVL, S8TMST, S8CTMP,
//                    S8ARTH, SRCOMP, S8TIME, S8RHSV;
//   slmode_rows.cpp  S8RCLC, S8GSUM and SLMODE's work-space sizes;
//   frame.cpp        solver::Frame (frame.hpp), min_defined, max_defined,
//                    copy_merged_temperatures, stability_search;
//   stability.cpp    S5CSGM, SDGSUM, explicit_stability_search and the
//                    explicit solvers' first step and balanced start;
//   events.cpp       SGTEVT, LEVTIM;
//   services.cpp     SSNCNT, SLOGST, MTDTST, PRTWAR;
//   sums.cpp         S1GSUM, S4GSUM, SCNDHF;
//   neighbours.cpp   the neighbour tables (neighbours.hpp);
//   numeric/         the dense LU (crout_factor, crout_solve) and LEIGEN.
// What only this folder's files share is declared in steady_impl.hpp,
// slgear_impl.hpp, slmode_impl.hpp and fwbk.hpp; the node arithmetic
// (arith.hpp, node_arith.hpp, node_fatal.hpp) and the frame (frame.hpp)
// serve the fluid-loop solvers too.
//
// Arrays are passed as spans over whole 1-based blocks: element i of a block
// is element i - 1 of its span (pass `store().GLIN.all()`, or a window of
// WORK/WORKI). Letter arrays hold one character per element.
#pragma once

#include <span>

#include "solvers/services.hpp"

namespace tnet {

// ---- Steady-state solution ------------------------------------------------

// The steady-state solution of the thermal network from the temperatures in
// TEMP: orders the nodes, then iterates (VARIABLES1, a linearised network
// solved directly, damped, limited and extrapolated updates) until the
// largest change and the energy balance meet NLOOP, RELXCA, INBALA and
// INBALR; then VARIABLES1, the balance, VARIABLES2 and OUTPUTS once each.
void SOLVFM();

// ---- Transient solvers ----------------------------------------------------

// Crank-Nicolson solution of the thermal network from TIMEO to TIMEND.
void SLCRNC();

// Gear solutions (orders 1 to 6, variable step) of the thermal network from
// TIMEO to TIMEND: SLGEAR with a dense Newton corrector, SLGRDJ with a
// diagonal one.
void SLGEAR();
void SLGRDJ();

// Modal solution of the thermal network from TIMEO to TIMEND: the modes of
// the capacitive diffusion nodes at the start, then exact steps of the modal
// amplitudes.
void SLMODE();

// Extrapolation of the iterates T every P-th iteration from the two stores
// T1 and T2 (taken at iterations P - 2Q and P - Q of each round).
void S9EXTR(int P, int Q, int ITER, int N, double TOL, std::span<double> T1, std::span<double> T2,
            std::span<double> T);

// Forward-backward solution of the thermal network from TIMEO to TIMEND.
void SLFWBK();

// Forward-difference (explicit) solution of the thermal network from TIMEO to
// TIMEND, its step 0.95 x CSGMIN.
void SLFRWD();

}  // namespace tnet
