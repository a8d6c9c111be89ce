// GFF records of the user constants: one "Integer_User_Constant",
// "Real_User_Constant" or "Character_User_Constant" line per constant,
// submodel by submodel (GIUCTS, GRUCTS, GCUCTS).
#include <array>

#include "diagnostics/guard.hpp"
#include "parameters/packed_text.hpp"
#include "results/gff/record_steps.hpp"
#include "results/gff/records.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

// The message numbers of the failed writes, alike for the three writers.
enum Message : int { kTime = 1, kModel, kName, kValue, kLine };
constexpr int kCells = 4;

// The constants of one kind in submodel m: how many there are, and where
// the first one's value and name lie less one (MDIR rows counting the
// constants of the submodels before m).
struct KindRows {
  int values;      // MDIR row of the values (UCNI, UCNR) or text offsets (UCPT)
  int names;       // MDIR row of the first name in NAMU
  int count_from;  // MDIR row the count starts from in m's column
  int count_to;    // MDIR row of the next submodel's column that ends it
  int total;       // FLAGS word that ends the last submodel's
};
constexpr KindRows kIntRows{mdir::kUserInts, mdir::kIntNames, mdir::kUserInts, mdir::kUserInts,
                            flag::kUserInts};
constexpr KindRows kRealRows{mdir::kUserReals, mdir::kRealNames, mdir::kUserReals, mdir::kUserReals,
                             flag::kUserReals};
// A submodel's character-constant names end where the next submodel's
// real-constant names begin.
constexpr KindRows kTextRows{mdir::kUserTextOffsets, mdir::kTextNames, mdir::kTextNames, mdir::kRealNames,
                             flag::kUserConstantNames};

int constants_of(const KindRows& rows, int m) {
  const ModelStore& s = store();
  const int end = m == s.FLAGS(flag::kSubmodels) ? s.FLAGS(rows.total) : s.MDIR(rows.count_to, m + 1);
  return end - s.MDIR(rows.count_from, m);
}

// Writes one line per constant of the kind: cell 1 the time, cell 2 the
// submodel, cell 3 the name; fill(m, k, line) fills cell 4 of constant k of
// submodel m.
template <class Fill>
void write_constants(gff::RecordLine& line, const KindRows& rows, std::string_view routine, Fill fill) {
  const ModelStore& s = store();
  line.time(kTime);
  const int nsub = s.MDIR(mdir::kSubtree, 1);
  PassGuard submodels(routine);
  for (int m = 1; m <= nsub; ++m) {
    submodels.pass();
    const int n = constants_of(rows, m);
    PassGuard constants(routine);
    for (int k = 1; k <= n; ++k) {
      constants.pass();
      line.integer(2, m, kModel);
      line.quoted(3, s.NAMU(s.MDIR(rows.names, m) + k).view(), kName);
      fill(m, k, line);
      line.write(kCells, kLine);
    }
  }
}

}  // namespace

void GIUCTS(const gff::RecordContext& CONTEXT) {
  std::array<gff::Cell, kCells> cells;
  std::array<char, gff::kLineCapacity> text{};
  gff::RecordLine line(CONTEXT, TextList(cells[0].data(), gff::kCellLength, kCells), text, "GIUCTS");
  const ModelStore& s = store();
  write_constants(line, kIntRows, "GIUCTS", [&](int m, int k, gff::RecordLine& l) {
    l.integer(4, s.UCNI(s.MDIR(kIntRows.values, m) + k), kValue);
  });
}

void GRUCTS(const gff::RecordContext& CONTEXT) {
  std::array<gff::Cell, kCells> cells;
  std::array<char, gff::kLineCapacity> text{};
  gff::RecordLine line(CONTEXT, TextList(cells[0].data(), gff::kCellLength, kCells), text, "GRUCTS");
  const ModelStore& s = store();
  write_constants(line, kRealRows, "GRUCTS", [&](int m, int k, gff::RecordLine& l) {
    l.real(4, s.UCNR(s.MDIR(kRealRows.values, m) + k));
  });
}

void GCUCTS(const gff::RecordContext& CONTEXT) {
  std::array<gff::TextCell, kCells> cells;
  std::array<char, gff::kLineCapacity> text{};
  gff::RecordLine line(CONTEXT, TextList(cells[0].data(), gff::kTextCellLength, kCells), text, "GCUCTS");
  ModelStore& s = store();
  const int a = static_cast<int>(Rec133::size());
  const int records = s.FLAGS(flag::kUserTextRecords);
  FStr<gff::kConstantTextLength> value;
  write_constants(line, kTextRows, "GCUCTS", [&](int m, int k, gff::RecordLine& l) {
    // A text that cannot be fetched stays blank: DBFZPK blanks it first.
    const int start = a * s.MDIR(mdir::kUserTextRecords, m) + s.UCPT(s.MDIR(kTextRows.values, m) + k);
    int length = 0, status = 0;
    DBFZPK(TextList(s.UCNC), records, records * a, start, length, value.ref(), status);
    l.quoted(4, value.view(), kValue);
  });
}

}  // namespace tnet
