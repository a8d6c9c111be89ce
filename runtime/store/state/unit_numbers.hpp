// The fixed unit numbers of the run's files: the one table every writer,
// the start-up and the run end use.
#pragma once

namespace tnet::unit {

inline constexpr int kAuxiliary = 1;   // no run file of its own; closed by ERROR when open
inline constexpr int kScratch = 2;     // the ".COM" file (dump of the model data)
inline constexpr int kParameters = 3;  // the parameters file
inline constexpr int kDmp = 4;         // the ".DMP" file
inline constexpr int kListing = 6;     // the listing (standard output unless reconnected)
inline constexpr int kProgress = 9;    // the progress file (".MON")
inline constexpr int kModelData = 10;  // the model data file, while the loader reads it
inline constexpr int kCsv = 11;        // the CSV results file
inline constexpr int kTrace = 13;      // the trace file
inline constexpr int kGff = 14;        // the GFF results file

}  // namespace tnet::unit
