// State of the run that lives outside the model store: the unit connections,
// the running message numbers, the clock, the run end's exit hook and its
// closers. One object, so that one reset (reset_run_state) starts a run
// afresh; run-wide state added later (cyclic-driver counters, the TMD file
// table, the case writer) goes here too, never into statics.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/state/clock.hpp"
#include "store/state/formed_fluid_states.hpp"
#include "store/state/gff_state.hpp"
#include "store/state/par_blocks.hpp"
#include "store/state/resolved_arrays.hpp"
#include "store/state/tmd_state.hpp"
#include "store/state/unit_table.hpp"

namespace tnet {

// One closer of the run end: what a subsystem still has open when the run
// ends (the TMD files, the GFF and CSV writers, the parameters file ...).
struct RunEndCloser {
  std::string name;  // the registering subsystem; one closer per name
  std::function<void()> close;
};

struct RunState {
  io::UnitTable units;

  int seterx_number = 0;  // last number given by SETERX
  int errnew_number = 0;  // last number given by ERRNEW

  // SETERX's boxes of each message source (routine and number) since the
  // listing began, for its cap on repeated messages (diagnostics/seterx.cpp):
  // how many it would have printed, and whether they went to the trace file.
  struct MessageTally {
    long long boxes = 0;
    bool to_trace = false;
  };
  std::map<std::pair<std::string, int>, MessageTally> message_tallies;

  // Reads the local clock; empty: the system's clock (tests fix the time).
  std::function<LocalTime()> clock;

  // Test seam: sees every message SETERX receives, as passed (text,
  // severity, number, routine); empty: none.
  std::function<void(std::string_view, int, int, std::string_view)> message_observer;
  // Test seam: sees every fluid-property wrapper QPffpp on entry (fluid,
  // code, P, T, H, X, IFLUID, NODE); empty: none.
  std::function<void(int, int, double, double, double, double, int, int)> wrapper_observer;

  // Replaces the process exit of EEXIT; empty: the real exit (tests throw).
  std::function<void(int)> exit_hook;
  // Called by the run end in the order of registration, before the
  // progress file's end line.
  std::vector<RunEndCloser> closers;
  // The run end has told on standard error that the listing was lost.
  bool listing_loss_told = false;
  // The signal that interrupted the run (diagnostics/interrupt.hpp), 0 for
  // none: the process exit raises it again once everything is closed.
  int interrupted_by = 0;

  // The TMD writer and its drivers (runtime/results).
  results::TmdRunState tmd;
  // The GFF file of the parameter cases (runtime/results/gff).
  gff::GffRunState gff;

  // PARNUM and PARCHR: the parameter-run options and the current case.
  ParameterBlocks par;

  // The model data file that the loader could not open and why, as the
  // failed start-up names it: "Model data file NAME.MDB in FOLDER: reason";
  // empty when it opened or was never looked for.
  std::string model_data_failure;

  // Humid air of the single-phase fluid solvers: HMDIPT has given its
  // non-convergence WARNING in the current solver run (cleared at each
  // run's humid-air start); and, between SFMCON's modes 2 and 3, each fluid
  // node's FMSOR before and after mode 2 took the condensation and the
  // vapour sink out of it, so that mode 3 gives back the exact value.
  bool hmdipt_warned = false;
  bool sources_taken = false;
  std::vector<double> source_before, source_after;

  // The thermal solvers' flag refresh (solvers/neighbours.cpp): the status
  // letters GFST, GLST, GRST and STATUS, one block after another, as the
  // last SLOGST call of a refresh read them, and the number of that call
  // (counted over the run), so that a solver can tell that the copy is of
  // its own last call. A refresh whose letters equal the copy leaves the
  // flag arrays as they are. `force_flag_refresh` (tests) makes every
  // refresh call SLOGST.
  std::vector<char> flag_letters;
  long long flag_refreshes = 0;
  bool force_flag_refresh = false;

  // The network as the solvers last looked at it (solvers/network_change.hpp):
  // the conductances GLIN, GRAD and GFLO one block after another, the status
  // letters GFST, GLST, GRST and STATUS, the store's conductor write counter
  // at that look, and the number of changes seen over the run. Each family
  // of solvers keeps the number of the network it last formed a step with
  // (`thermal_network_seen` for the thermal solvers, `fluid_network_seen`
  // for the fluid-loop solvers), so that a change made between two calls
  // (EXECUTION, a parameter case, another solver's blocks) is seen by the
  // next call of each family.
  struct NetworkSnapshot {
    bool valid = false;
    unsigned long long writes = 0;
    unsigned long long revision = 0;
    std::vector<double> conductances;
    std::vector<char> letters;
  };
  NetworkSnapshot network;
  unsigned long long thermal_network_seen = 0;
  unsigned long long fluid_network_seen = 0;

  // The sparse patterns of large tied groups analysed over the run
  // (solvers/tied_groups.hpp): a group whose members do not change is
  // analysed once per solver call.
  long long joint_pattern_analyses = 0;

  // The y arrays' descriptors of intcyc_tables (model/interpolation.cpp).
  ResolvedArrays resolved_arrays;

  // The fluid nodes whose state was formed from their descriptor or stored
  // by a fluid solver (mark_fluid_state_formed).
  FormedFluidStates formed_fluid_states;
};

RunState& run_state();

// Fluid node j holds a formed state: FINITS's completion or a fluid
// solver's store of a solved state marks it; the load and the restore of a
// parameter case clear every mark.
inline void mark_fluid_state_formed(int j) { run_state().formed_fluid_states.mark(j); }
// A single-phase solver stored fluid node j's temperature, pressure and
// enthalpy (not its quality, regime nor a source's enthalpy).
inline void mark_fluid_state_solved(int j) { run_state().formed_fluid_states.mark_solved(j); }
[[nodiscard]] inline bool fluid_state_formed(int j) { return run_state().formed_fluid_states.formed(j); }
inline void clear_formed_fluid_states() { run_state().formed_fluid_states.clear(); }

// Runs the run-end closers (what an ending run would still close: the TMD
// files ...), closes every file still connected (keeping it), then resets
// the whole run state; only where standard output goes is kept.
void reset_run_state();

}  // namespace tnet
