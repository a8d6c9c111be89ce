// The GFF record writers: the data lines of one record type at one output
// call, one line per node, conductor or user constant, in the attribute
// order of the header. GRECDB calls them in the header's order with the
// record-type number the header gave their type.
//
//   GTNODA  "Thermal_Node"       GFNODA  "Fluid_Node"
//   GTCNDB  "Thermal_Conductor"  GFCNDB  "Fluid_Conductor" (GP, GL, GR, GF)
//   GVFB    "Thermal_Conductor"  GMFB    "Fluid_Conductor" (M)
//           (GV)
//   GIUCTS, GRUCTS, GCUCTS  the integer, real and character user constants
//
// Every writer reads the model store, writes its lines on the context's unit
// and ends the run with a FATAL ERROR under its own name on any failure.
#pragma once

#include <span>

#include "results/gff/gff_impl.hpp"
#include "store/text.hpp"

namespace tnet {

// BUFFER: the node work table of GRECDB (NBUF cells of gff::kCellLength);
// a node line that needs more cells is message 1.
void GTNODA(const gff::RecordContext& CONTEXT, TextList BUFFER, int NBUF);
void GFNODA(const gff::RecordContext& CONTEXT, TextList BUFFER, int NBUF);

// ICOUNT: scratch of one integer per node (thermal plus fluid), the sequence
// counters; its contents on entry do not matter.
void GTCNDB(const gff::RecordContext& CONTEXT, std::span<int> ICOUNT);
void GFCNDB(const gff::RecordContext& CONTEXT, std::span<int> ICOUNT);

void GVFB(const gff::RecordContext& CONTEXT);
void GMFB(const gff::RecordContext& CONTEXT);

void GIUCTS(const gff::RecordContext& CONTEXT);
void GRUCTS(const gff::RecordContext& CONTEXT);
void GCUCTS(const gff::RecordContext& CONTEXT);

}  // namespace tnet
