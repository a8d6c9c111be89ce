// The steps every GFF record writer takes.
#include "results/gff/record_steps.hpp"

#include "diagnostics/edit.hpp"
#include "results/gff/gff.hpp"
#include "store/store.hpp"

namespace tnet::gff {

RecordLine::RecordLine(const RecordContext& context, TextList cells, std::span<char> line,
                       std::string_view routine, std::string_view lead)
    : context_(context), cells_(cells), line_(line), routine_(routine), lead_(lead) {}

// Every failure is reported under the routine name and lead given at construction, with the number
// the caller chose.
void RecordLine::check(int status, int message) const { check_write(status, routine_, message, lead_); }

void RecordLine::time(int message) {
  // write_real is used rather than SETVU, so a zero time is written under the format rather than
  // as "0.0".
  check(write_real(*context_.format, context_.timen, cells_(1)), message);
}

void RecordLine::real(int cell, double value) { SETVU(*context_.format, value, cells_(cell)); }

void RecordLine::integer(int cell, long long value, int message) {
  const int status = write_integer(value, cells_(cell));
  // A message of 0 drops the status.
  if (message != 0) check(status, message);
}

void RecordLine::quoted(int cell, std::string_view text, int message) {
  check(write_quoted(text, cells_(cell)), message);
}

void RecordLine::write(int n, int message) {
  join_and_write(context_, cells_, n, line_, routine_, message, lead_);
}

std::string too_few_cells_text(int size, int need, std::string_view nodes) {
  // Size 326, need 400, "fluid" gives " Size of BUFFER in GRECDB is   326:, need  400 for fluid
  // nodes."
  return " Size of BUFFER in GRECDB is " + edit::I(5, size) + ":, need" + edit::I(5, need) + " for " +
         std::string(nodes) + " nodes.";
}

int letter_code(char letter, std::string_view letters) {
  const std::size_t p = letters.find(letter);
  // letter_code('B', "DBXC") gives 2; a letter not in the list gives 0.
  return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

ConductorReading read_conductor(int type, int word) {
  const ModelStore& s = store();
  // The sign matters only for GF; the absolute value indexes the conductor arrays.
  const int c = word < 0 ? -word : word;
  switch (type) {
    case 1:
      return {s.GLIN(c), s.GLST(c)};
    case 2:
      return {s.GRAD(c), s.GRST(c)};
    default:
      // Any type other than 1 or 2 is read as GF. A word of -5 gives -GFLO(5) with status GFST(5).
      return {word < 0 ? -s.GFLO(c) : s.GFLO(c), s.GFST(c)};
  }
}

}  // namespace tnet::gff
