#include "diagnostics/edit.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "diagnostics/undefined.hpp"

namespace tnet::edit {
namespace {

double from_bits(std::uint64_t b) {
  double x;
  std::memcpy(&x, &b, sizeof x);
  return x;
}

// One row of tests/fixtures/edit/cases.txt: cells printed by gfortran (with
// halfway cases rounded away from zero), or by the system's rule where it
// differs; make_cases.py there tells the columns.
struct Case {
  char kind;  // 'R' real, 'I' integer
  std::string descriptor;
  std::string value;
  std::string expected;
  std::string source;
  std::string note;
};

std::vector<Case> read_cases() {
  std::ifstream in(std::string(TNET_FIXTURES_DIR) + "/edit/cases.txt");
  std::vector<Case> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    std::stringstream ss(line);
    std::string field;
    while (std::getline(ss, field, '\t')) f.push_back(field);
    if (f.size() < 5) {
      ADD_FAILURE() << "bad row: " << line;
      continue;
    }
    const std::string& cell = f[3];
    if (cell.size() < 2 || cell.front() != '[' || cell.back() != ']') {
      ADD_FAILURE() << "bad cell: " << line;
      continue;
    }
    rows.push_back({f[0][0], f[1], f[2], cell.substr(1, cell.size() - 2), f[4], f.size() > 5 ? f[5] : ""});
  }
  return rows;
}

double real_of(const Case& c) { return from_bits(std::strtoull(c.value.c_str(), nullptr, 16)); }
long long int_of(const Case& c) { return std::strtoll(c.value.c_str(), nullptr, 10); }

TEST(EditTable, EveryCellMatchesTheReference) {
  const auto rows = read_cases();
  ASSERT_FALSE(rows.empty()) << "tests/fixtures/edit/cases.txt not read";
  for (const Case& c : rows) {
    SCOPED_TRACE(c.descriptor + " " + c.value + " (" + c.source + ": " + c.note + ")");
    const auto f = parse_descriptor(c.descriptor);
    ASSERT_TRUE(f.has_value());
    const std::string out = c.kind == 'R' ? format(*f, real_of(c)) : format(*f, int_of(c));
    EXPECT_EQ(out, c.expected);
  }
}

// The fixed-signature cells and the record items give the same cells as the
// descriptors read at run time.
TEST(EditTable, TypedCellsAndRecordItemsAgree) {
  using K = Descriptor::Kind;
  for (const Case& c : read_cases()) {
    const auto f = parse_descriptor(c.descriptor);
    ASSERT_TRUE(f.has_value()) << c.descriptor;
    SCOPED_TRACE(c.descriptor + " " + c.value);
    if (c.kind == 'I') {
      EXPECT_EQ(I(f->w, f->d, int_of(c)), c.expected);
      if (f->d == 1) {
        EXPECT_EQ(I(f->w, int_of(c)), c.expected);
      }
      Record r;
      r.put(parse_descriptor(c.descriptor), int_of(c));
      EXPECT_EQ(r.str(), c.expected);
      continue;
    }
    const double v = real_of(c);
    std::string typed;
    if (f->e == 0 && f->kind == K::F && f->k == 0) typed = F(f->w, f->d, v);
    if (f->e == 0 && f->kind == K::E && f->k == 0) typed = E(f->w, f->d, v);
    if (f->e == 0 && f->kind == K::E && f->k == 1) typed = PE(f->w, f->d, v);
    if (f->e == 0 && f->kind == K::G && f->k == 0) typed = G(f->w, f->d, v);
    if (!typed.empty()) {
      EXPECT_EQ(typed, c.expected);
    }
    Record r;
    r.put(parse_descriptor(c.descriptor), v);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.str(), c.expected);
  }
}

TEST(EditDescriptor, ReadsBlanksCaseScaleAndParentheses) {
  const struct {
    const char* text;
    Descriptor::Kind kind;
    int w, d, e, k;
  } ok[] = {
      {"F10.4", Descriptor::Kind::F, 10, 4, 0, 0},     {"F10. 4", Descriptor::Kind::F, 10, 4, 0, 0},
      {" 1PE10. 3", Descriptor::Kind::E, 10, 3, 0, 1}, {"1PE 7. 0", Descriptor::Kind::E, 7, 0, 0, 1},
      {"1P,E13.6", Descriptor::Kind::E, 13, 6, 0, 1},  {"+1pe13.6", Descriptor::Kind::E, 13, 6, 0, 1},
      {"-1PE12.4", Descriptor::Kind::E, 12, 4, 0, -1}, {"(G12.6)", Descriptor::Kind::G, 12, 6, 0, 0},
      {"*", Descriptor::Kind::G, 12, 6, 0, 0},         {"(*)   ", Descriptor::Kind::G, 12, 6, 0, 0},
      {"1PE13.6 ", Descriptor::Kind::E, 13, 6, 0, 1},  // FORMAT keeps its trailing blanks
      {"e12.4e3", Descriptor::Kind::E, 12, 4, 3, 0},   {"D12.4", Descriptor::Kind::D, 12, 4, 0, 0},
      {"ES12.4", Descriptor::Kind::ES, 12, 4, 0, 0},   {"I5", Descriptor::Kind::I, 5, 1, 0, 0},
      {"I5.0", Descriptor::Kind::I, 5, 0, 0, 0},       {"\tI 1 0 ", Descriptor::Kind::I, 10, 1, 0, 0},
  };
  for (const auto& c : ok) {
    SCOPED_TRACE(c.text);
    const auto f = parse_descriptor(c.text);
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->kind, c.kind);
    EXPECT_EQ(f->w, c.w);
    EXPECT_EQ(f->d, c.d);
    EXPECT_EQ(f->e, c.e);
    EXPECT_EQ(f->k, c.k);
  }
}

TEST(EditDescriptor, RefusesWhatItDoesNotKnow) {
  for (const char* text :
       {"",         " ",        "X",        "A10",         "L5",   "F10",      "F10.",     "F.4",
        "F0.2",     "F10.4X",   "F10.4E2",  "(F10.4",      "E7.0", "2PE10.0",  "-1PE10.1", "G12.0",
        "I0",       "I3.5",     "1P",       "P5",          "1PX",  "ES",       "EN12.4",   "E12.4E0",
        "E12.4E10", "-3PF10.1", "F99999.1", "F10.4,F10.4", "**",   "1PE13.6.2"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parse_descriptor(text).has_value());
    Record r;
    r.put(parse_descriptor(text), 1.0).put(parse_descriptor(text), 1);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.str(), "");
  }
}

// I under a real truncates toward zero; integers under real forms are
// written as reals.
TEST(EditDescriptor, IntegersAndRealsCrossed) {
  const struct {
    const char* text;
    double v;
    const char* cell;
  } reals[] = {
      {"I5", 3.7, "    3"},          {"I5", -3.7, "   -3"},
      {"I5", -0.5, "    0"},         {"I5.3", 42.9, "  042"},
      {"I5", 1e20, "*****"},         {"I25", 1e20, "    100000000000000000000"},
      {"I5", std::nan(""), "  NaN"}, {"I5", -std::numeric_limits<double>::infinity(), " -Inf"},
  };
  for (const auto& c : reals) {
    const auto f = parse_descriptor(c.text);
    ASSERT_TRUE(f.has_value()) << c.text;
    EXPECT_EQ(format(*f, c.v), c.cell) << c.text << " " << c.v;
  }
  EXPECT_EQ(format(*parse_descriptor("F6.1"), -12), " -12.0");
  EXPECT_EQ(format(*parse_descriptor("1PE10.3"), 1234), " 1.234E+03");
}

TEST(EditCells, TextInAFieldAndBadWidths) {
  EXPECT_EQ(A(8, "abcdef"), "  abcdef");
  EXPECT_EQ(A(6, "abcdef"), "abcdef");
  EXPECT_EQ(A(3, "abcdef"), "abc");
  EXPECT_EQ(A(2, ""), "  ");
  EXPECT_EQ(A(0, "abc"), "");
  EXPECT_EQ(F(0, 2, 1.0), "");
  EXPECT_EQ(I(-3, 5), "");
  EXPECT_EQ(F(4, 5, 1.0), "****");  // no room for the decimals
  EXPECT_EQ(I(3, 4, 7), "***");     // more digits asked than columns
  EXPECT_EQ(G(12, 0, 1.0), "************");
}

// Exponents beyond three digits need a scale factor far out of the usual
// range to occur with doubles.
TEST(EditCells, ExponentOfFourDigitsGivesAsterisks) {
  Descriptor f;
  f.kind = Descriptor::Kind::E;
  f.w = 740;
  f.d = 720;
  f.k = -700;
  const std::string fits = format(f, 1e290);  // exponent 291 + 700 = 991
  EXPECT_EQ(fits.substr(fits.size() - 4), "+991");
  EXPECT_EQ(fits.find('E'), std::string::npos);
  EXPECT_EQ(format(f, 1e300), std::string(740, '*'));  // exponent 1001
}

// Any double printed with 17 significant digits reads back as itself: the
// digits are those of the exact binary value, rounded once.
TEST(EditCells, SeventeenDigitsReadBackExactly) {
  std::mt19937_64 gen(20240611);
  for (int i = 0; i < 200000; ++i) {
    double v = from_bits(gen());
    if (!std::isfinite(v)) continue;
    const std::string s = PE(26, 16, v);
    ASSERT_EQ(s.size(), 26u);
    std::string c = s;
    // Put back the E that a three-digit exponent replaced.
    const auto sign = c.find_last_of("+-");
    if (sign != std::string::npos && sign > 0 && c[sign - 1] != 'E' && c[sign - 1] != ' ')
      c.insert(sign, "E");
    EXPECT_EQ(std::strtod(c.c_str(), nullptr), v) << s;
  }
}

// A value exactly halfway is rounded away from zero in every form, also
// where the halfway digit lies far below the point of a full 53-bit value.
TEST(EditCells, HalfwayCasesRoundAwayFromZero) {
  EXPECT_EQ(F(5, 2, 0.125), " 0.13");
  EXPECT_EQ(F(5, 2, -0.125), "-0.13");
  EXPECT_EQ(F(5, 2, 2.675), " 2.67");  // stored below 2.675
  EXPECT_EQ(F(4, 0, 0.5), "  1.");
  EXPECT_EQ(F(6, 0, 99.5), "  100.");
  EXPECT_EQ(F(6, 1, 9.95), "   9.9");   // stored below 9.95
  EXPECT_EQ(F(6, 2, 9.995), "  9.99");  // stored below 9.995
  EXPECT_EQ(F(6, 2, 9.625), "  9.63");
  EXPECT_EQ(F(6, 2, 99.995), "100.00");  // stored above 99.995
  EXPECT_EQ(F(5, 2, 99.995), "*****");
  EXPECT_EQ(E(9, 1, 950.0), "  0.1E+04");
  EXPECT_EQ(PE(9, 0, 9.5), "   1.E+01");
  EXPECT_EQ(PE(9, 0, 8.5), "   9.E+00");
  EXPECT_EQ(PE(9, 0, 0.5), "   5.E-01");  // one digit, nothing to round
  // 2^51 + 0.5 and a 53-bit value whose last bit is the halfway digit.
  EXPECT_EQ(F(21, 0, 2251799813685248.5), "    2251799813685249.");
  EXPECT_EQ(F(24, 7, 16132218012477.26171875), "  16132218012477.2617188");
  EXPECT_EQ(PE(24, 16, 16132218012477.26171875), "  1.6132218012477262E+13");
  EXPECT_EQ(PE(25, 17, 2251799813685248.5), "  2.25179981368524850E+15");
  EXPECT_EQ(PE(24, 15, 2251799813685248.5), "   2.251799813685249E+15");
}

TEST(EditCells, UndefinedValueIsNotANumber) {
  EXPECT_EQ(F(10, 2, undefined_double()), "       NaN");
  EXPECT_EQ(PE(13, 6, undefined_double()), "          NaN");
  EXPECT_EQ(G(12, 6, undefined_double()), "         NaN");
  EXPECT_EQ(F(2, 0, undefined_double()), "**");
}

TEST(EditRecord, MovesWriteBlanksOnlyBeforeText) {
  Record r;
  r.X(5);
  EXPECT_EQ(r.str(), "");  // moves alone
  r.A("ab").X(3);
  EXPECT_EQ(r.str(), "     ab");  // a trailing move writes nothing
  r.A("c");
  EXPECT_EQ(r.str(), "     ab   c");
  r.T(20);
  EXPECT_EQ(r.str(), "     ab   c");
  r.T(2).A("XY");  // back to column 2: later text overwrites
  EXPECT_EQ(r.str(), " XY  ab   c");
  r.T(7).A("1234567");
  EXPECT_EQ(r.str(), " XY  a1234567");
  r.TL(3).A("-").T(0).A("#");
  EXPECT_EQ(r.str(), "#XY  a1234-67");
  r.X(-4).A("!");  // no move
  EXPECT_EQ(r.str(), "#!Y  a1234-67");
}

TEST(EditRecord, SlashEndsRecords) {
  Record r;
  r.A("one").slash().X(4).slash().slash().A("four").X(2).slash().X(3);
  const std::vector<std::string> want = {"one", "", "", "four", ""};
  EXPECT_EQ(r.records(), want);
  EXPECT_EQ(r.str(), "");
}

TEST(EditRecord, ItemsInSequence) {
  Record r;
  r.A(" TIMEN =")
      .F(10, 2, 3600.0)
      .A("      MODULE ")
      .A("SLCRNC")
      .A("-CYC")
      .A("  DTIMEU =")
      .put(parse_descriptor(" 1PE10. 3"), 0.005);
  EXPECT_EQ(r.str(), " TIMEN =   3600.00      MODULE SLCRNC-CYC  DTIMEU = 5.000E-03");
  Record q;
  q.I(3, 7)
      .I(5, 3, 42)
      .put(parse_descriptor("I4"), -5)
      .E(10, 3, 1.0)
      .G(12, 6, 1.0)
      .A(4, "ab")
      .A(1, "xyz")
      .PE(8, 2, 12000.0);
  EXPECT_EQ(q.str(), "  7  042  -5 0.100E+01 1.00000      abx1.20E+04");
  EXPECT_TRUE(q.ok());
}

TEST(EditRecord, UnknownRuntimeDescriptorWritesNothing) {
  Record r;
  r.A("a").put(parse_descriptor("Q9"), 1.0).put(parse_descriptor("F10"), 3).A("b");
  EXPECT_EQ(r.str(), "ab");
  EXPECT_FALSE(r.ok());
}

// The progress line of a model without fluid nodes, field by field: the
// time of day, MODULE, TIMEN in F10.3, the percent in I3, DTIMEU in 1PE10.3,
// three counters in I8, RELXCC in F8.3.
TEST(EditRecord, ProgressLine) {
  Record r;
  r.A("12:34:56").A(",").A(6, "SLCRNC").A(",").F(10, 3, 3600.0).A(",").I(3, 66).A(",");
  r.PE(10, 3, 0.005).A(",").I(8, 12).A(",").I(8, 3).A(",").I(8, 100).A(",").F(8, 3, 0.25);
  EXPECT_EQ(r.str(), "12:34:56,SLCRNC,  3600.000, 66, 5.000E-03,      12,       3,     100,   0.250");
  EXPECT_EQ(r.str().size(), 77u);
  // The exponent forms of the same columns.
  EXPECT_EQ(PE(10, 3, 2.5e6), " 2.500E+06");
  EXPECT_EQ(PE(8, 2, 12000.0), "1.20E+04");
  EXPECT_EQ(PE(10, 3, 0.0), " 0.000E+00");
  EXPECT_EQ(PE(8, 2, 0.0), "0.00E+00");
}

// The CSV time column and cells: 1PE11.4 and 1PE13.6, a three-digit
// exponent in place of the E.
TEST(EditRecord, CsvCells) {
  EXPECT_EQ(PE(11, 4, 0.0), " 0.0000E+00");
  EXPECT_EQ(PE(11, 4, -1.0e-120), "-1.0000-120");
  EXPECT_EQ(PE(13, 6, 123.0), " 1.230000E+02");
  EXPECT_EQ(PE(13, 6, 1.0e200), " 1.000000+200");
}

}  // namespace
}  // namespace tnet::edit
