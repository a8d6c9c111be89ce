// Thermal network solvers: the steady-state and transient solvers offered to
// model code. The services they share with each other and with the
// fluid-loop solvers are in services.hpp; the cyclic driver, which repeats
// them, is in cyclic/cyclic.hpp.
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
