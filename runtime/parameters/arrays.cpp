// PARARR, PARAIN, PARIAR, PARRAR, PARZA1, PARZA2: array changes of the
// parameter cases.
#include "parameters/arrays.hpp"

#include <string>

#include "diagnostics/messages.hpp"
#include "diagnostics/search.hpp"
#include "diagnostics/undefined.hpp"
#include "model/interpolation.hpp"
#include "parameters/array_index_impl.hpp"
#include "parameters/digits_impl.hpp"
#include "parameters/expressions_impl.hpp"
#include "parameters/options.hpp"
#include "parameters/packed_text.hpp"
#include "parameters/reference_path_impl.hpp"
#include "parameters/scaling_impl.hpp"
#include "store/layout.hpp"

namespace tnet {

namespace {

constexpr std::size_t kMessageLength = 300;
constexpr std::size_t kWorkText = 256;
constexpr std::size_t kNameLength = 18;
// read_pieces stops a statement at this many values; exactly 200 pieces are still accepted.
constexpr int kMaxValues = 200;

// Cuts TEXT to kMessageLength characters, then raises it through SETERX with level 3, NUMBER and
// ROUTINE.
void failure(std::string text, int number, std::string_view routine) {
  if (text.size() > kMessageLength) text.resize(kMessageLength);
  SETERX(text, 3, number, routine);
}

std::size_t at(long long i) { return static_cast<std::size_t>(i); }

using array_index::element;
using array_index::for_each_place;
using array_index::in_ranges;

// Overwrites the LENGTH characters of the text at position S by VALUE, cut
// or padded with blanks.
void overwrite_text(TextList ARRC, int NREC, int S, int LENGTH, std::string_view VALUE) {
  const int a = static_cast<int>(ARRC.length());
  // S is 1-based over records of a characters each. For example, with a = 133 and S = 140, col =
  // 139 % 133 + 1 = 7 and rec = 139 / 133 + 1 = 2.
  int col = (S - 1) % a + 1, rec = (S - 1) / a + 1;
  SMOVVA(VALUE, LENGTH, col, rec, ARRC, NREC);
}

// The length of the text at position S, false when it cannot be fetched.
bool text_length(TextList ARRC, int NREC, int S, int& LENGTH) {
  Rec133 scratch;
  int status = 0;
  // The search covers at most NREC whole records.
  const int limit = NREC * static_cast<int>(ARRC.length());
  DBFZPK(ARRC, NREC, limit, S, LENGTH, scratch.ref(), status);
  // Only the length is used here; the scratch text itself is discarded.
  return status >= 0;  // 1: longer than the scratch text, its length still known
}

// Shared by PARZA1 and PARZA2; which text could not be fetched is told only by ISTAT.
constexpr std::string_view kUnpackFailure =
    "Unable to unpack character array from data base@Contact Central Support";

// The values of a statement, read and checked before anything is stored.
struct Values {
  // Only the array that matches the array's kind is filled; n counts its entries.
  int n = 0;
  std::array<double, kMaxValues> real{};
  std::array<int, kMaxValues> integer{};
  std::array<Rec133, kMaxValues> text;
};

// The pieces of a value text between commas (PIECE_END finds the end of the
// next piece from a position), each passed to READ with its index; the
// first non-zero status ends the reading. Beyond kMaxValues pieces: status
// 8 with its box.
template <class End, class Read>
int read_pieces(std::string_view value, End piece_end, Read read, int& n) {
  std::size_t from = 0;
  n = 0;
  while (true) {
    const std::size_t end = piece_end(value, from);
    // The limit is checked before a piece is read, so a 201st piece fails with status 8 and
    // nothing is stored.
    if (n == kMaxValues) {
      failure("Too many values specified - will run off end of array", 8, "PARARR");
      return 8;
    }
    const int status = read(value.substr(from, end - from), n);
    if (status != 0) return status;
    ++n;
    // A trailing comma still yields one more, empty, piece: "1," reads "1" and then "".
    if (end >= value.size()) return 0;
    from = end + 1;
  }
}

std::size_t next_comma(std::string_view value, std::size_t from) {
  const std::size_t c = value.find(',', from);
  return c == std::string_view::npos ? value.size() : c;
}

std::size_t next_comma_outside_quotes(std::string_view value, std::size_t from) {
  int c = 0;
  SQNDEX(value.substr(from), ",", c);
  // SQNDEX gives a 1-based position within the rest, or 0 when there is none. For example, from =
  // 4 and c = 3 give index 6.
  return c == 0 ? value.size() : from + static_cast<std::size_t>(c) - 1;
}

// True when every defined element that a SCALE multiplies stays finite.
// Undefined elements are left as they are, so they do not count.
template <class Places>
bool products_finite(std::span<const double> data, double factor, Places places) {
  bool finite = true;
  // PLACES is handed the per-element check, so one test serves both a section and a single
  // element.
  places([&](long long e) {
    const double x = data[at(e)];
    if (!SLUNDF(x) && !finite_product(x, factor)) finite = false;
  });
  return finite;
}

}  // namespace

void PARAIN(int IARR, std::string_view INDEX, int& IDPTR, int& ITYPE, int& NDIM, std::array<int, 3>& IDIMS,
            ArrayRanges& IRANGE, int& IRFLAG, int& ISTAT) {
  // The defaults are set first, so every early return leaves IDIMS and IRANGE at (1, 1).
  ISTAT = 0;
  IRFLAG = 0;
  IDIMS = {1, 1, 1};
  IRANGE = {{{1, 1}, {1, 1}, {1, 1}}};
  int itptr = 0, isize = 0, nelem = 0, ierr = 0;
  APARS(IARR, itptr, IDPTR, NDIM, IDIMS, isize, nelem, ITYPE, ierr);
  if (ierr != 0) {
    ISTAT = 6;
    failure("Cannot find array name in data base@ContactCentral Support", 6, "PARAIN");
    return;
  }
  if (ITYPE > 3) {
    ISTAT = 7;
    failure("Only Real, Integer and Character arrays supported", 7, "PARAIN");
    return;
  }
  // Extents beyond the rank are forced to 1, so element() and the ranges treat a missing dimension
  // as having size 1.
  for (int n = NDIM + 1; n <= 3; ++n) IDIMS[at(n - 1)] = 1;
  const std::string_view index = text::rtrim(INDEX);
  const std::size_t close = index.find(')');
  if (close == std::string_view::npos) {
    ISTAT = 1;
    failure("Invalid array reference syntax@" + message_value(index), 1, "PARAIN");
    return;
  }
  // The list between "(" and ")": index n runs to the next comma or to the
  // ")"; the reading position then moves past it.
  const std::string_view list = index.substr(1, close - 1);
  std::size_t pos = 0;
  // "()" leaves at_end set from the start, so every index within the rank reports status 5.
  bool at_end = list.empty();
  // A faulty index does not stop the loop; the remaining indices are still checked and boxed.
  for (int n = 1; n <= 3; ++n) {
    std::array<int, 2>& range = IRANGE[at(n - 1)];
    if (at_end) {
      if (n <= NDIM) {
        ISTAT = 5;
        failure("Too few indices for this array", 5, "PARAIN");
      }
      continue;
    }
    const std::size_t comma = list.find(',', pos);
    const std::size_t end = comma == std::string_view::npos ? list.size() : comma;
    const std::string_view token = list.substr(pos, end - pos);
    if (comma == std::string_view::npos)
      at_end = true;
    else
      pos = comma + 1;
    // A trailing comma ends the list. With "(2,)" on a rank-2 array, the second index counts as
    // missing and gives status 5.
    if (pos >= list.size()) at_end = true;
    if (n > NDIM) {
      ISTAT = 4;
      failure("Too many indices for this array", 4, "PARAIN");
      continue;
    }
    const int extent = IDIMS[at(n - 1)];
    int v = 0;
    // "*" covers the whole extent, and IRFLAG makes PARARR treat the reference as a section.
    if (token == "*") {
      range = {1, extent};
      IRFLAG = 1;
    } else if (read_saturated_digits(token, v)) {
      // A rejected index keeps its range at (1, 1), so ISTAT alone tells the caller not to use it.
      if (v < 1 || v > extent) {
        ISTAT = 2;
        failure("Array reference out of bounds", 2, "PARAIN");
      } else {
        range = {v, v};
      }
    } else {
      ISTAT = 3;
      failure("Array index not an integer", 3, "PARAIN");
    }
  }
}

void PARIAR(int D1, int D2, int /*D3*/, const ArrayRanges& IRANGE, int VALUE, std::span<int> DATA) {
  // D3 is not needed, because a place depends only on D1 and D2.
  for_each_place(D1, D2, IRANGE, [&](long long e) { DATA[at(e)] = VALUE; });
}

void PARRAR(std::string_view ACTION, int D1, int D2, int /*D3*/, const ArrayRanges& IRANGE, double VALUE,
            std::span<double> DATA) {
  const bool change = text::rtrim(ACTION) == "CHANGE";
  for_each_place(D1, D2, IRANGE, [&](long long e) {
    double& x = DATA[at(e)];
    if (change)
      x = VALUE;
    else if (!SLUNDF(x))
      x *= VALUE;
  });
}

void PARZA1(int IFIRST, int NVAL, std::span<const Rec133> VALUES, int IDPTR, int NREC, TextList ARRC,
            int& ISTAT) {
  ISTAT = 0;
  int s = IDPTR, length = 0;
  // The texts lie one after another, each followed by a one-character separator. Positions are
  // therefore found by summing: with IDPTR 10 and lengths 4 and 6, the second text starts at 15
  // and the third at 22.
  for (int k = 1; k < IFIRST; ++k) {
    if (!text_length(ARRC, NREC, s, length)) {
      ISTAT = 1;
      failure(std::string(kUnpackFailure), 1, "PARZA1");
      return;
    }
    s += length + 1;
  }
  for (int k = 0; k < NVAL; ++k) {
    if (!text_length(ARRC, NREC, s, length)) {
      ISTAT = 2;
      failure(std::string(kUnpackFailure), 2, "PARZA1");
      return;
    }
    // Keeping the stored length leaves the positions of all later texts valid.
    overwrite_text(ARRC, NREC, s, length, VALUES[at(k)].view());
    s += length + 1;
  }
}

void PARZA2(int D1, int D2, int D3, const ArrayRanges& IRANGE, std::string_view VALUE, int IDPTR, int NREC,
            TextList ARRC, int& ISTAT) {
  ISTAT = 0;
  int s = IDPTR, length = 0;
  // Every text is walked in storage order, because a position is known only after all earlier
  // lengths have been summed; the loop order matches the first-index-fastest layout.
  for (int k = 1; k <= D3; ++k)
    for (int j = 1; j <= D2; ++j)
      for (int i = 1; i <= D1; ++i) {
        const bool change = in_ranges(IRANGE, i, j, k);
        if (!text_length(ARRC, NREC, s, length)) {
          ISTAT = change ? 2 : 1;
          failure(std::string(kUnpackFailure), ISTAT, "PARZA2");
          return;
        }
        if (change) overwrite_text(ARRC, NREC, s, length, VALUE);
        s += length + 1;
      }
}

void PARARR(std::string_view KEY, std::string_view REF, std::string_view VALUE, int MODEL, int& ISTAT) {
  ISTAT = 0;
  ModelStore& s = store();
  const std::string_view ref = text::rtrim(REF);
  int m = MODEL;
  std::string_view work;
  // On success, m is the submodel the path leads to, and work is the text after the path.
  if (!resolve_reference_path(ref, MODEL, m, work)) {
    ISTAT = 1;
    failure("Unrecognised submodel name@" + message_value(ref), 1, "PARARR");
    return;
  }
  work = work.substr(0, std::min(work.size(), kWorkText));
  const std::size_t open = work.find('(');
  if (open == std::string_view::npos) {
    ISTAT = 2;
    failure("Invalid entity reference syntax@" + message_value(work), 2, "PARARR");
    return;
  }
  // The name is the text before "(", cut to 18 characters.
  const Name18 name(work.substr(0, std::min(open, kNameLength)));
  const int first = s.MDIR(mdir::kArrays, m);
  // The arrays of submodel m are the NAMA entries first + 1 .. first + count, bounded by the next
  // submodel's directory entry.
  const int count = s.MDIR(mdir::kArrays, m + 1) - first;
  // ierr starts at 1, so a submodel without arrays reports status 3 without any search.
  int ierr = 1, found = 0, pos = 0;
  if (count > 0) SRFNDZ(TextList(s.NAMA).window(first + 1, count), count, name, ierr, found, pos);
  if (ierr != 0 || found == 0) {
    ISTAT = 3;
    failure("Unrecognised entity name@" + message_value(ref), 3, "PARARR");
    return;
  }

  int idptr = 0, kind = 0, rank = 0, range = 0;
  std::array<int, 3> dims{};
  ArrayRanges ranges{};
  // SRFNDZ's pos is relative to the window, so first + pos is the array's index.
  PARAIN(first + pos, work.substr(open), idptr, kind, rank, dims, ranges, range, ISTAT);
  if (ISTAT != 0) return;
  const int d1 = dims[0], d2 = dims[1], d3 = dims[2];
  // The product is formed in long long so that large extents cannot overflow int.
  const long long elements = static_cast<long long>(d1) * d2 * d3;

  // Every value is read and checked before anything is stored.
  const bool change = text::rtrim(KEY) == "CHANGE";
  const std::string_view value = text::rtrim(VALUE);
  Values v;
  switch (kind) {
    case 2:
      ISTAT = read_pieces(
          value, next_comma,
          [&](std::string_view piece, int k) {
            int status = 0;
            if (change)
              PARRGT(piece, v.real[at(k)], status);
            else
              PARRVL(piece, v.real[at(k)], status);
            return status;
          },
          v.n);
      if (ISTAT != 0) return;
      // SCALE takes a single factor; the check runs after reading, so a reader's status takes
      // precedence.
      if (!change && v.n > 1) {
        ISTAT = 6;
        failure("Can only supply list of values with CHANGE", 6, "PARARR");
        return;
      }
      break;
    case 1:
      if (!change) {
        ISTAT = 4;
        failure("Cannot scale integer values", 4, "PARARR");
        return;
      }
      ISTAT = read_pieces(
          value, next_comma,
          [&](std::string_view piece, int k) {
            int status = 0;
            PARIGT(piece, v.integer[at(k)], status);
            return status;
          },
          v.n);
      if (ISTAT != 0) return;
      break;
    // PARAIN has already returned status 7 for kinds above 3, so reaching here with another kind
    // means PARAIN returned early.
    default:  // 3, character: PARAIN has refused the other kinds
      if (!change) {
        ISTAT = 5;
        failure("Cannot scale character values", 5, "PARARR");
        return;
      }
      ISTAT = read_pieces(
          value, next_comma_outside_quotes,
          [&](std::string_view piece, int k) {
            int status = 0;
            PARZVL(piece, v.text[at(k)].ref(), status);
            return status;
          },
          v.n);
      if (ISTAT != 0) return;
      break;
  }

  long long e = 0;  // the ordinal of the one element named
  if (range != 0) {
    if (v.n > 1) {
      ISTAT = 7;
      failure("Cannot specify array reference range (m, *) with more than one value", 7, "PARARR");
      return;
    }
  } else {
    // e is the 1-based ordinal. For dims 3 x 4 and "(2,3)", element = 1 + 3 * 2 = 7, so e = 8;
    // three values fill ordinals 8 to 10, while six would reach 13 > 12 and give status 8.
    e = element(d1, d2, ranges[0][0], ranges[1][0], ranges[2][0]) + 1;
    if (e + v.n - 1 > elements) {
      ISTAT = 8;
      failure("Too many values specified - will run off end of array", 8, "PARARR");
      return;
    }
  }

  // A product that is not finite is refused before anything is stored: a
  // stored infinity would only surface later as a solver runaway.
  if (kind == 2 && !change) {
    // A section checks every place in its ranges; a single element checks only place e - 1.
    const std::span<const double> data = s.ARRR.window(idptr, elements);
    const bool finite =
        range != 0 ? products_finite(data, v.real[0], [&](auto f) { for_each_place(d1, d2, ranges, f); })
                   : products_finite(data, v.real[0], [&](auto f) { f(e - 1); });
    if (!finite) {
      ISTAT = 9;
      failure(not_finite_text(ref), 9, "PARARR");
      return;
    }
  }

  switch (kind) {
    case 2: {
      const std::span<double> data = s.ARRR.window(idptr, elements);
      if (range != 0) {
        PARRAR(KEY, d1, d2, d3, ranges, v.real[0], data);
      } else if (change) {
        // A list fills consecutive places, so it runs along the first index and wraps into the
        // next j or k.
        for (int k = 0; k < v.n; ++k) data[at(e - 1 + k)] = v.real[at(k)];
      } else if (!SLUNDF(data[at(e - 1)])) {
        data[at(e - 1)] *= v.real[0];
      }
      break;
    }
    case 1: {
      const std::span<int> data = s.ARRI.window(idptr, elements);
      if (range != 0)
        PARIAR(d1, d2, d3, ranges, v.integer[0], data);
      else
        for (int k = 0; k < v.n; ++k) data[at(e - 1 + k)] = v.integer[at(k)];
      break;
    }
    default: {
      // The number of ARRC records that PARZA1 and PARZA2 may search.
      const int nrec = s.FLAGS(flag::kArrcLength);
      if (range != 0)
        PARZA2(d1, d2, d3, ranges, v.text[0].view(), idptr, nrec, TextList(s.ARRC), ISTAT);
      else
        PARZA1(static_cast<int>(e), v.n, std::span<const Rec133>(v.text.data(), at(v.n)), idptr, nrec,
               TextList(s.ARRC), ISTAT);
      break;
    }
  }
}

}  // namespace tnet
