// The steps every GFF record writer takes: cell 1 holds the output time for
// every line of a call; each entity fills the other cells, which are joined
// and written as one data line. A failed write is a FATAL ERROR under the
// writer's name with the message number of that write, from the writer's own
// table. Also the walk of a node's conductor sequence with the per-neighbour
// sequence counters of the conductor writers.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "results/gff/gff_impl.hpp"
#include "store/text.hpp"

namespace tnet::gff {

// The cells and the line text of one writer's lines, and its name.
class RecordLine {
 public:
  RecordLine(const RecordContext& context, TextList cells, std::span<char> line, std::string_view routine,
             std::string_view lead = kDataWriteLead);

  // Cell 1: the output time under the real format (no "0.0" or "NULL").
  void time(int message);
  // A real through SETVU, which reports its own failure.
  void real(int cell, double value);
  // An integer as "(I10)". A message of 0 marks a write that has no number
  // of its own: an integer always fits a value cell.
  void integer(int cell, long long value, int message = 0);
  // A text between double quotes, without its leading and trailing blanks.
  void quoted(int cell, std::string_view text, int message);
  // Joins cells 1..n and writes the data line.
  void write(int n, int message);

 private:
  void check(int status, int message) const;

  const RecordContext& context_;
  TextList cells_;
  std::span<char> line_;
  std::string_view routine_;
  std::string_view lead_;
};

// The text of a node writer's message 1: the node work table has fewer
// cells than a line of nodes ("thermal" or "fluid") needs.
[[nodiscard]] std::string too_few_cells_text(int size, int need, std::string_view nodes);

// Position of the letter in the letters (1-based); 0 when it is none of them.
[[nodiscard]] int letter_code(char letter, std::string_view letters);

// A GL, GR or GF conductor as a node's sequence lists it: its value and
// status letter. type: 1 GL, 2 GR, 3 GF; word: the conductor word of the
// pair, which for a GF conductor is negative at the conductor's first node,
// where the value changes sign.
struct ConductorReading {
  double value;
  char status;
};
[[nodiscard]] ConductorReading read_conductor(int type, int word);

// A walker's state over one node's conductor sequence (see model/walkers.hpp).
struct WalkState {
  int section = 0;    // ISECT
  int cursor = 0;     // IPTR; 0 after the last pair
  int word = 0;       // ICOND: the conductor word of the pair
  int neighbour = 0;  // INODE
};

// Walks a node's sequence with step (one walker call on a WalkState) and
// calls visit(state) for every pair, in sequence order. The counters must
// all be 0 on entry; when a section ends, the counters of its neighbours are
// set back to 0, so every counter is 0 at the start of each section and again
// after the walk. Only the counters of the section's own neighbours are
// touched, so the clearing costs no more than the walk.
template <class Step, class Visit>
void walk_sections(Step step, std::span<int> counters, Visit visit) {
  auto clear = [&](int neighbour) {
    if (neighbour >= 1 && static_cast<std::size_t>(neighbour) <= counters.size()) counters[neighbour - 1] = 0;
  };
  WalkState s;
  step(s);
  if (s.cursor == 0) return;
  WalkState first = s;  // the first pair of the current section
  for (;;) {
    visit(s);
    step(s);
    if (s.cursor != 0 && s.section == first.section) continue;
    WalkState again = first;
    do {
      clear(again.neighbour);
      step(again);
    } while (again.cursor != 0 && again.section == first.section);
    if (s.cursor == 0) return;
    first = s;
  }
}

}  // namespace tnet::gff
