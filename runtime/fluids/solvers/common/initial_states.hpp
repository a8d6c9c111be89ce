// The initial state of a fluid node: FGEIND completes it from the pair of
// values its descriptor names; STCHEK recognises and normalises a
// descriptor; fluid::complete_node_state completes a node of the store
// through FGEIND and marks its state formed. FINITS (model/node_values.hpp)
// calls it for the nodes it selects.
#pragma once

#include <span>
#include <string_view>

#include "store/state/formed_fluid_states.hpp"

namespace tnet {

// IOK := 1 when ZFST, without its blanks and tabs (outside quotes), is one
// of "P&FE", "P&T", "P&VQ", "T&VQ" or a reversed spelling ("FE&P", "T&P",
// "VQ&P", "VQ&T"); the canonical spelling is then written back into ZFST,
// blank-padded. IOK := 0 otherwise, ZFST unchanged. Case counts.
void STCHEK(std::span<char> ZFST, int& IOK);

// Completes fluid node NODE's state (NODE: its internal number NND + i)
// from the pair its descriptor FST names:
//   FD diameter, FM mass source, FST descriptor (4 characters, as stored),
//   FT fluid name (24), FL length, PABS, PHI relative humidity (in);
//   FLA flow area (set when undefined), FE enthalpy, FH, FR, FW the mass
//   source's enthalpy, temperature and quality, FRG flow regime (4), P
//   pressure, VQ quality, T temperature, SPHUM specific humidity, VOL volume
//   (always FLA x FL) (completed).
// The arguments may be the node's own store elements. Problems are reported
// through SETERX (routine "FGEIND"); the call always returns.
void FGEIND(double FD, double FM, std::string_view FST, std::string_view FT, double FL, int NODE, double PABS,
            double PHI, double& FLA, double& FE, double& FH, double& FR, std::span<char> FRG, double& FW,
            double& P, double& VQ, double& T, double& SPHUM, double& VOL);

namespace fluid {

// Completes fluid node j's state (enthalpy or temperature, quality, regime,
// the mass source's enthalpy FHSOR ...) in the store with FGEIND, from the
// pair its descriptor names, and marks the state formed.
void complete_node_state(int j);

// Completes the quality, regime, volume and mass-source enthalpy (FHSOR,
// FWSOR from FRSOR) of fluid node j, whose temperature and pressure a
// single-phase solver solved, as FGEIND completes a "P&T" node: the solved
// state is kept, whatever the node's descriptor; an enthalpy that model
// code set since the solver stored the node is kept instead, the node's
// temperature, quality and regime formed from it (the mass source still
// from FRSOR). Marks the state formed.
void complete_solved_state(int j);

// Fluid node j's held values as the store holds them now.
[[nodiscard]] HeldValues held_values(int j);

}  // namespace fluid

}  // namespace tnet
