// What the thermal solvers share with each other and with the fluid-loop
// solvers: the event list and event times, the merged-node copy, the flag
// arrays, the stability search, the node sums and heat flows, the
// runaway-temperature block and the forward-backward node update; then the
// time rules of every transient solver, thermal or fluid (time_rules.cpp):
// the step end, the output times, the too-small and exceeded reports and the
// texts of the settings checks, each composed from the solver's name.
//
// Arrays are passed as spans over whole 1-based blocks: element i of a block
// is element i - 1 of its span (pass `store().GLIN.all()`, or a window of
// WORK/WORKI). Letter arrays hold one character per element.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "store/block.hpp"
#include "store/work.hpp"

namespace tnet {

// The event list: LIST(1..NEV) = the numbers of the event-time arrays (kinds
// 5 and 6) in array order. More than MAXN of them: FATAL ERROR under the
// caller's name ROUTIN, which ends the run. IERR is 0 on return.
void SGTEVT(int MAXN, std::string_view ROUTIN, int& NEV, std::span<int> LIST, int& IERR);

// Lowers T1 to the earliest event time t with T0 < t < T1 of the listed
// arrays: kind 6 only when KIND is "OUTPUT", kinds 5 and 6 otherwise.
void LEVTIM(std::span<const int> LIST, std::string_view KIND, int NEV, double T0, double& T1);

// VAL(member) = VAL(master) for every group of the merged-node table at the
// end of CSEQ (NCSEQ its length, NTAIL the table length; NDIM dimensions VAL).
void SSNCNT(int NCSEQ, int NTAIL, int NDIM, std::span<const int> CSEQ, std::span<double> VAL);

// Flag arrays: 1 for a conductor whose letter is "A", for a node whose letter
// is "D" or "B"; 0 otherwise. NDGF, NDGL, NDGR only dimension the letters.
void SLOGST(std::span<const char> GFST, std::span<const char> GLST, std::span<const char> GRST, int NDGF,
            int NDGL, int NDGR, int NGF, int NGL, int NGR, int NNT, std::span<const char> STATUS,
            std::span<int> LGF, std::span<int> LGL, std::span<int> LGR, std::span<int> LNODE);

// Stability search: CSGMIN = the smallest C / G over the diffusion nodes with
// a capacitance and a conductance sum (SDGSUM), NCSGMN its node; 1.0E38 and
// NCSGMN unchanged when there is none. CSWOFF has no effect.
void S5CSGM(const Block<double>& CAP, int N, const Block<char>& STATUS, double& CSGMIN, int& NCSGMN,
            const Block<double>& GFLO, const Block<char>& GFST, const Block<double>& GLIN,
            const Block<char>& GLST, const Block<double>& GRAD, const Block<char>& GRST, int CSWOFF,
            int LCSEQ, int NDGF, int NDGL, int NDGR, const Block<int>& CSEQ, const Block<int>& CSP,
            double STEFAN, const Block<double>& TEMP, double TABS);

// Conductance sum of NODE over its full sequence (radiation linearised at the
// current temperatures), reading the letters directly. A radiative conductor
// to a fluid node has no temperature here and adds nothing.
void SDGSUM(const Block<double>& GFLO, const Block<double>& GLIN, const Block<double>& GRAD, int NDGF,
            int NDGL, int NDGR, int N, int NODE, double STEFAN, const Block<double>& TEMP, double TABS,
            double& G, const Block<char>& GFST, const Block<char>& GLST, const Block<char>& GRST, int LCSEQ,
            const Block<char>& STATUS, const Block<int>& CSEQ, const Block<int>& CSP);

// Node sums form 1 at temperatures T: G = sum GL + GF, H = sum G x (Tj + TABS),
// R = STEFAN x sum GR, S = STEFAN x sum GR x (Tj + TABS)^4.
void S1GSUM(std::span<const double> GFLO, std::span<const double> GLIN, std::span<const double> GRAD,
            int LNCSEQ, std::span<const int> LGF, std::span<const int> LGL, std::span<const int> LGR,
            std::span<const int> LNODE, std::span<const int> NCSEQ, std::span<const int> NCSP, int NDGF,
            int NDGL, int NDGR, int N, int NODE, double STEFAN, std::span<const double> T, double TABS,
            double& G, double& H, double& R, double& S);

// Node sums form 4 at temperatures T: G = sum of GL, GF and the linearised GR
// conductances, H = sum of each times Tj (user units).
void S4GSUM(std::span<const double> GFLO, std::span<const double> GLIN, std::span<const double> GRAD,
            int LNCSEQ, std::span<const int> LGF, std::span<const int> LGL, std::span<const int> LGR,
            std::span<const int> LNODE, std::span<const int> NCSEQ, std::span<const int> NCSP, int NDGF,
            int NDGL, int NDGR, int N, int NODE, double STEFAN, std::span<const double> T, double TABS,
            double& G, double& H);

// True when the bit of value K is set in METHOD.
[[nodiscard]] bool MTDTST(int K);

// Heat flows into thermal node NODE through its active GF, GL and GR
// conductors (letters read directly; fluid neighbours from FTEMP).
void SCNDHF(std::span<const double> GFLO, std::span<const char> GFST, std::span<const double> GLIN,
            std::span<const char> GLST, std::span<const double> GRAD, std::span<const char> GRST, int LNCSEQ,
            std::span<const int> NCSEQ, std::span<const int> NCSP, int NDGF, int NDGL, int NDGR, int NDN,
            int NDFN, int N, std::span<const char> STATUS, int NODE, double STEFAN,
            std::span<const double> TEMP, std::span<const double> FTEMP, double TABS, double& QF, double& QL,
            double& QR);

// The runaway-temperature block for internal node NODE on the listing.
void PRTWAR(int NODE);

// The forward-backward update of diffusion node NODE in TEMP: one damped
// Newton step on its trapezoidal balance, whose forward half (its heat flow at
// the start of the step) is WORK(IHALF + NODE) and whose start temperature is
// WORK(ISAVE + NODE); a node without capacitance is brought into balance.
// G, H, R, S: the node sums form 1 of NODE at the temperatures in TEMP.
// CHANGE = |correction|, which raises RELXCC (NRLXCC); a temperature above
// 1.0E10 ends the run. LWORK and N are not used.
void S4TCLC(std::span<const double> CAP, double DAMPT, double DTIMEU, int LWORK, int NLOOP, int N, int NODE,
            std::span<const double> QALB, std::span<const double> QEAR, std::span<const double> QINT,
            int IHALF, std::span<const double> QRES, std::span<const double> QSOL, double RELXCA, double G,
            double H, double R, double S, double TABS, int ISAVE, std::span<double> TEMP,
            std::span<const double> WORK, double& RELXCC, int& NRLXCC, double& CHANGE);

}  // namespace tnet

namespace tnet::solver {

// ---- Time rules ------------------------------------------------------------------

// min and max that ignore an undefined (not-a-number) operand.
[[nodiscard]] double min_defined(double a, double b);
[[nodiscard]] double max_defined(double a, double b);

// The event list of solver `name` (SGTEVT) at the top of WORKI, its room
// DYSTOR - top; `mark` takes its words.
[[nodiscard]] std::span<const int> take_event_list(WorkMark& mark, std::string_view name);

// The end of a step of nominal length dt from `from`: min(limit, from +
// 2 dt), an undefined operand ignored, lowered to the first step event
// (kind 5 or 6) after `from`; the middle when that is more than dt + tie
// away (two equal steps rather than a short one; `tie` a margin for the
// rounding of from + dt, which else decides a step that meets its end
// exactly differently at different model times).
[[nodiscard]] double step_end(std::span<const int> events, double from, double dt, double limit,
                              double tie = 0.0);

// The output times of a run: the regular one moves on by OUTINT; the next
// one is the regular one capped at TIMEND (undefined ignored) and lowered to
// the first output event (kind 6).
struct OutputSchedule {
  double regular = 0.0;
  double next = 0.0;

  // regular = from + OUTINT; next from it, events after `from`.
  void start(std::span<const int> events, double from);
  // After an output at time `at`: regular moves on by OUTINT once `at` has
  // reached it; next from it, events after `at`.
  void advance(std::span<const int> events, double at);
  // After an accepted step: OUTPUT when TIMEN has reached `next`, then
  // advance from TIMEN as it stood before OUTPUT (the thermal solvers) or as
  // OUTPUT left it (the fluid loops, whose OUTPUT block may move it).
  enum class Clock { BeforeOutput, AfterOutput };
  void output_rule(std::span<const int> events, Clock clock = Clock::BeforeOutput);
};

// While TIMEO is below TIMEND, a step (or macro-step) of length `step` that
// is not above 0 ends the run: FATAL ERROR `number` "<name>: Time step too
// small ...".
void check_advance(std::string_view name, int number, double step);

// The end-of-run WARNING on a step limit, when `count` > 0 of `steps` broke
// it: "<name>: <limit> exceeded in up to 10% of time steps" (`number`) when
// count / steps is below `threshold`, else "... in more than 10% of time
// steps" (number + 1); blank-padded to `width` when it is shorter.
void report_exceeded(std::string_view name, std::string_view limit, double count, double steps, int number,
                     std::string_view routine, double threshold = 0.1, std::size_t width = 0);

// ---- Texts of the settings checks and the runaway, from the solver's name ----

// "<name>: TIMEND is not greater than TIMEO@See Engineering Manual ...".
[[nodiscard]] std::string end_time_text(std::string_view name);
// "<name>: Control constant OUTINT not specified@Default is TIMEND - TIMEO,
// see User Manual description of <manual> ...". `joint` joins the two
// sentences: ", see" for most solvers, "; see" for one.
[[nodiscard]] std::string outint_text(std::string_view name, std::string_view manual,
                                      std::string_view joint = ", see");
// "<name>: Control constant <constant> not specified@See User Manual
// description of <manual> for a list of <list>".
[[nodiscard]] std::string not_specified_text(std::string_view name, std::string_view constant,
                                             std::string_view manual,
                                             std::string_view list = "required control constants");
// "<name>: Time step too small, solution cannot advance@See User Manual ...".
[[nodiscard]] std::string too_small_text(std::string_view name);
// "<name>: Temperature > 1.0D10 detected", without the prefix for an empty
// name; `exponent` 'E' writes the bound as "1.0E10".
[[nodiscard]] std::string runaway_text(std::string_view name, char exponent = 'D');
// The runaway FATAL ERROR `number` of `node`: runaway_text, then the node's
// context (node_fatal, padded to `width`).
[[noreturn]] void runaway_fatal(std::string_view name, int node, int number, std::string_view routine,
                                std::size_t width = 256, char exponent = 'D');

}  // namespace tnet::solver
