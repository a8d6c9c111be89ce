// Pieces the single-phase entries, time loops and step managers share: the
// user step within its bounds, the end of a step from its start (output and
// event times, two equal steps for a short remainder), the output rule after
// an accepted step, the checks that a step advances and that an accepted
// state is a number, and the end-of-run warnings on the step criteria.
#pragma once

#include <string_view>

#include "fluids/solvers/hydraulics.hpp"
#include "fluids/solvers/single_phase.hpp"
#include "store/work.hpp"

namespace tnet::fluid::detail {

// to(i) := from(i) for every element of `to`.
void copy(Span1<const double> from, Span1<double> to);
// TEMP (NND) and FTEMP (NFN) as 1-based views.
[[nodiscard]] Span1<double> thermal_temperatures();
[[nodiscard]] Span1<double> fluid_temperatures();

// n doubles of WORK taken from `mark` as a 1-based view.
[[nodiscard]] Span1<double> take_vector(WorkMark& mark, long long n);

// The hydraulic work of the run: FHDYAR's segments laid out from RWTOP
// (taken from `mark`), the matrix cleared; RHOF, VISF and VOLC are the
// caller's node vectors.
[[nodiscard]] HydraulicWork hydraulic_work(const SinglePhaseRun& run, WorkMark& mark, Span1<double> rhof,
                                           Span1<double> visf, Span1<double> volc);

// The smaller of a and b, an operand that is not a number ignored.
[[nodiscard]] double min_of_defined(double a, double b);

// DTIMEI bounded above by DTMAX and below by DTMIN (undefined bounds
// ignored).
[[nodiscard]] double user_step();

// The end of a step of nominal length dt from `from`: the smaller of `limit`
// and from + 2 dt, lowered to the first step event after `from`; when that
// is more than dt away, the middle (two equal steps).
[[nodiscard]] double step_end(const SinglePhaseRun& run, double from, double dt, double limit);

// After an accepted step, when TIMEN has reached TOUT: OUTPUTS, TOUTU moves
// on by OUTINT when reached, TOUT := min(TOUTU, TIMEND) lowered to the first
// output event after TIMEN.
void output_rule(SinglePhaseRun& run);

// A step (or macro-step) of length `step` that does not advance time while
// TIMEO is below TIMEND ends the run (FATAL ERROR "Time step too small").
void check_advance(const SinglePhaseRun& run, double step);

// Before a step manager accepts a step: every thermal temperature in t
// (thermal nodes present), every fluid temperature in f, FPRESS (fluid nodes
// present) and the FMFLO of every active link must be finite; otherwise the
// run ends with FATAL ERROR 9 of `routine`.
void check_state(const SinglePhaseRun& run, Span1<const double> t, Span1<const double> f,
                 std::string_view routine);

// A rejected step's new length: `shrunk` but never below the floor (nor
// longer than the step it replaces, `old`, for the floor's sake).
[[nodiscard]] double floored(const SinglePhaseRun& run, double shrunk, double old);

// Acceptance on the temperature change: true when DTHMAX is not above
// DTPMAX (either not a number included), or, counted in NDTP, when the step
// is at the floor.
[[nodiscard]] bool accept_step(const SinglePhaseRun& run, StepState& st);

// After an accepted step: NRLX, NFRX and NRMA.
void count_criteria(StepState& st);

// The end-of-run WARNINGs, for each counter above 0 in the order NRLX, NFRX,
// NRMA, NDTP: "<solver>: <constant> exceeded in up to 10% of time steps"
// (odd number) when counter / NSTEP is below 0.1, "... in more than 10% of
// time steps" (even number) otherwise, blank-padded to 60.
void report_counters(const SinglePhaseRun& run, const StepState& st, std::string_view routine);

}  // namespace tnet::fluid::detail
