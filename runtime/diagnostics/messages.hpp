// The message reporter, the file-error boxes, the unrecoverable-error stop
// and the run end.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace tnet {

// Reports a run message as a numbered box at severity ISEV (1 DIAGNOSTIC,
// 2 WARNING, 3 FAILURE, 4 FATAL ERROR). Severities 1-3 return; 4 (or any
// value outside 1..4) ends the run through FAILUR.
void SETERX(std::string_view MESSG, int ISEV, int NUMBER, std::string_view ROUTIN);

// SETERX prints at most 100 boxes of one source (routine and number) in one
// listing: the 101st call prints, in place of its box and under its own
// message number, a WARNING of SETERX (number 1) that further messages of
// that source are counted, not printed; later ones are counted only. A
// FATAL ERROR is always printed. report_message_counts writes one line per
// capped source (routine, number, boxes reported) on the unit its boxes
// went to and starts the counts afresh: at the run end, and, with
// `listing_only`, for the sources whose boxes went to the listing when a
// case listing ends.
void report_message_counts(bool listing_only);

// A FATAL ERROR (SETERX at severity 4), for callers that go no further.
[[noreturn]] void fatal(std::string_view MESSG, int NUMBER, std::string_view ROUTIN);

// A FATAL ERROR box on the listing that does not end the run, for a run
// that stops before it owns any run file and must not write the run end
// into files of another run; the caller ends the process (EEXIT). MESSG is
// the problem and, after its first "@", the one value the box names (the
// run folder): that value is shown whole in the box's second field, its
// own "@" and "<NL>" printed as text (message_value).
void fatal_box(std::string_view MESSG, int NUMBER, std::string_view ROUTIN);

// The text of the FATAL ERROR of a short work space: "<routine>: Insufficient
// work space@An extra <extra> words needed, increase DYSTOR on $EXECUTION
// record, see User Manual description of $EXECUTION block", the extra words
// a 9-character field (asterisks when they do not fit). `sentences` writes
// the advice as two sentences ("needed: increase ... record. See ...").
[[nodiscard]] std::string insufficient_work_space(std::string_view routine, long long extra,
                                                  bool sentences = false);

// A value that the runtime places into a message text (a path, a file or
// model name, a text read from a file): the box prints its "@" and its
// "<NL>" as text, never as a field separator or a line break, and each of
// its control characters (below 0x20, and 0x7F; a tab too) as "?". The result
// has the value's length, so a cut of the message text falls where it
// would have. A model's own message texts keep "@" and "<NL>" as the box's
// separators.
[[nodiscard]] std::string message_value(std::string_view value);

// A refused record as its message quotes it: its first `cut` characters,
// placed as message_value places a value.
[[nodiscard]] std::string message_record(std::string_view record, std::size_t cut);

// Test seam: every message SETERX receives (its text as passed, the
// severity, number and routine as passed) goes to the observer before the box
// is printed. An empty function removes it.
using MessageObserver = std::function<void(std::string_view, int, int, std::string_view)>;
void set_message_observer(MessageObserver observer);

// Appends the context of internal node NODE (user number and submodel) to the
// blank-padded text MESSG; NODE = 0 leaves it unchanged.
void MESBLD(int NODE, std::span<char> MESSG);

// File-error box on the listing; never ends the run. A class outside 0..4 is
// replaced by 1 in the caller's variable.
void ERRNEW(std::string_view MESSG, int& ICLASS, int NUMBER, std::string_view ROUTIN);

// Unrecoverable error in routine ROUTIN: prints its lines and ends the run.
[[noreturn]] void ERROR(std::string_view ROUTIN);

// Abnormal and normal end of run: the run's last interrupt boundary
// (close_interrupt_checks, interrupt.hpp), the run-end closers (the results
// files close, each close checked), the listing's test (listing_lost), the
// progress file's end line, then EEXIT. A lost listing ends the run as
// failed.
[[noreturn]] void FAILUR();
[[noreturn]] void SUCCES();

// Flushes the listing unit and tests that everything written on it since
// the run began reached its file or stream (case listing files closed since
// included). When some was lost, says so once on standard error (" ***
// Listing could not be written: <reason> ***") and returns true: the caller
// ends the run as failed.
[[nodiscard]] bool listing_lost();

// Says once on standard error that the listing could not be written, with
// the reason of the I/O status (the text of listing_lost).
void tell_listing_lost(int status);

// Ends the process with the status: runs the run-end closers still
// registered, then flushes and closes every unit. A run interrupted by a
// signal (diagnostics/interrupt.hpp) ends by that signal instead.
[[noreturn]] void EEXIT(int status);

// Writes out what is buffered for a unit.
void EFLUSH(int IUNIT);

// Replaces the process exit of EEXIT (tests throw instead of exiting). The
// hook must not return; pass an empty function to restore the real exit.
void set_exit_hook(std::function<void(int)> hook);

// Registers what a subsystem must close when the run ends, on every road
// (SUCCES, FAILUR, ERROR): the TMD files, the GFF and CSV writers ... The
// run end calls the closers in the order in which their names were first
// registered, before the progress file's end line, while the units are
// open. A closer reports a failed close by its own message and ends the
// run (a FATAL ERROR); the closers after it still run, none twice.
// Registering a name again replaces its closer and keeps its place. A reset
// of the run state forgets them.
void at_run_end(std::string_view name, std::function<void()> closer);

}  // namespace tnet
