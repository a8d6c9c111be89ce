// Constant changes on PARMOD: user constants of the three kinds (a user
// constant hiding a control constant), control constants by name (NODES per
// submodel, ENBNDM refused), undefined values; and
// the table of the 90 names.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "diagnostics/undefined.hpp"
#include "parameters/case_constants_impl.hpp"
#include "parameters/constants_impl.hpp"
#include "store/control_constants.hpp"
#include "support/param_fixture.hpp"

namespace tnet {
namespace {

using test::ParamModelTest;
namespace pm = test::parmod;

class ConstantChanges : public ParamModelTest {
 protected:
  // The statement is read in the given model, so an unqualified name is looked up there first.
  int apply(std::string_view key, std::string_view ref, std::string_view value, int model = pm::kMain) {
    // Starts at -1 so that a PARCST that never sets the status fails every check.
    int status = -1;
    PARCST(key, ref, value, model, status);
    return status;
  }
  // The characters of UCNC from position pos on.
  static std::string packed(int pos, int n) {
    std::string out;
    // UCNC holds the text in 133-character records and positions count from 1 across them.
    // Position 134, for example, is record 2, offset 0.
    for (int p = pos; p < pos + n; ++p)
      out.push_back(store().UCNC((p - 1) / 133 + 1)[static_cast<std::size_t>((p - 1) % 133)]);
    return out;
  }
};

std::string undefined_warning(const std::string& routine, const std::string& name) {
  // The level-2 warning expected when a value is given to an undefined constant. The routine and
  // name vary, the rest is fixed.
  return routine + " 1 2: " + name +
         " is undefined - its value may be defined by an expression in the model's operation blocks@The value given here may be overwritten by that expression during the solution";
}

TEST_F(ConstantChanges, RealAndIntegerUserConstants) {
  ModelStore& s = store();
  // The expression is evaluated before storing: 3*2.5 puts 7.5 in PARMOD's K, UCNR(1).
  EXPECT_EQ(apply("CHANGE", "K", "3*2.5"), 0);
  EXPECT_EQ(s.UCNR(1), 7.5);
  EXPECT_EQ(apply("SCALE", "K", "2"), 0);
  EXPECT_EQ(s.UCNR(1), 15.0);
  // Read in SUB, K names SUB's own K at UCNR(4), not PARMOD's.
  EXPECT_EQ(apply("SCALE", "K", "2", pm::kSub), 0);  // SUB's own K
  EXPECT_EQ(s.UCNR(4), 5.0);
  EXPECT_EQ(apply("CHANGE", "N", "(1+2)*3"), 0);
  EXPECT_EQ(s.UCNI(1), 9);
  EXPECT_EQ(said(), std::vector<std::string>{});

  // Integers are never scaled; a factor that is no integer says so first.
  EXPECT_EQ(apply("SCALE", "N", "2"), 2);
  // The factor is read first: 2.5 fails as an integer with status 1, before the integer-scale
  // refusal.
  EXPECT_EQ(apply("SCALE", "N", "2.5"), 1);
  EXPECT_EQ(apply("SCALE", "K", "x"), 3);
  EXPECT_EQ(apply("CHANGE", "K", "1+"), 1);
  // None of the four refusals above changed N or K.
  EXPECT_EQ(s.UCNI(1), 9);
  EXPECT_EQ(s.UCNR(1), 15.0);
  EXPECT_EQ(said(),
            (std::vector<std::string>{"PARCCI 2 3: Cannot SCALE integer constants",
                                      "PARIVL 1 3: Assigned value is not recognised as an integer@2.5",
                                      "PARRVL 3 3: Assigned value is not recognised as a real@x",
                                      "PARRGT 1 3: Illegal expression - ends with an operator"}));
}

TEST_F(ConstantChanges, UndefinedValuesAreGivenWithAWarningAndNeverScaled) {
  ModelStore& s = store();
  // Scaling an undefined value is refused with status 2, and the value stays undefined.
  EXPECT_EQ(apply("SCALE", "UNDEFR", "2"), 2);
  EXPECT_TRUE(SLUNDF(s.UCNR(3)));
  // A change gives the undefined constant a value with a warning, and still returns 0.
  EXPECT_EQ(apply("CHANGE", "UNDEFR", "4"), 0);
  EXPECT_EQ(s.UCNR(3), 4.0);
  EXPECT_EQ(apply("CHANGE", "UNDEFI", "5"), 0);
  EXPECT_EQ(s.UCNI(2), 5);
  // NODES is kept per submodel in row 1 of LOCI; the path picks A's column.
  EXPECT_EQ(apply("CHANGE", "A:NODES", "2"), 0);  // A's NODES is undefined
  EXPECT_EQ(s.LOCI(1, pm::kA), 2);
  EXPECT_EQ(said(),
            (std::vector<std::string>{
                "PARCCR 2 3: UNDEFR is undefined - cannot scale.", undefined_warning("PARCCR", "UNDEFR"),
                undefined_warning("PARCCI", "UNDEFI"), undefined_warning("PARCCI", "NODES")}));
}

TEST_F(ConstantChanges, AUserConstantHidesTheControlConstantOfItsSubmodelOnly) {
  ModelStore& s = store();
  // In PARMOD, TIMEND names the user constant UCNR(2), which hides the control constant; the
  // global TIMEND stays 3600.
  EXPECT_EQ(apply("CHANGE", "TIMEND", "50"), 0);
  EXPECT_EQ(s.UCNR(2), 50.0);
  EXPECT_EQ(cc::TIMEND(), 3600.0);
  // SUB has no user TIMEND, so the name falls through to the control constant.
  EXPECT_EQ(apply("CHANGE", "TIMEND", "7200", pm::kSub), 0);  // SUB has no TIMEND of its own
  EXPECT_EQ(cc::TIMEND(), 7200.0);
  // Through a path the global control constant is scaled, 7200 -> 3600, and the user constant is
  // untouched.
  EXPECT_EQ(apply("SCALE", "SUB:TIMEND", "0.5"), 0);  // a path to a control constant: the one global
  EXPECT_EQ(cc::TIMEND(), 3600.0);
  EXPECT_EQ(s.UCNR(2), 50.0);
  EXPECT_EQ(said(), std::vector<std::string>{});
}

TEST_F(ConstantChanges, NodesBelongsToTheSubmodelOfThePath) {
  ModelStore& s = store();
  EXPECT_EQ(apply("CHANGE", "SUB:NODES", "4"), 0);
  EXPECT_EQ(s.LOCI(1, pm::kSub), 4);
  EXPECT_EQ(s.LOCI(1, pm::kMain), 9);
  EXPECT_EQ(apply("CHANGE", "NODES", "8"), 0);
  EXPECT_EQ(s.LOCI(1, pm::kMain), 8);
  // NODESM is row 2 of LOCI; changing it leaves SUB's NODES in row 1 at 4.
  EXPECT_EQ(apply("CHANGE", "NODESM", "2", pm::kSub), 0);
  EXPECT_EQ(s.LOCI(2, pm::kSub), 2);
  EXPECT_EQ(s.LOCI(1, pm::kSub), 4);
  EXPECT_EQ(said(), std::vector<std::string>{});

  EXPECT_EQ(apply("CHANGE", "NOPE:NODES", "1"), 1);
  // With nothing after the path, PARCCT refuses an empty name, and the box shows nothing after the
  // '@'.
  EXPECT_EQ(apply("CHANGE", "SUB:", "1"), 1);  // no name after the path
  EXPECT_EQ(s.LOCI(1, pm::kMain), 8);
  EXPECT_EQ(said(), (std::vector<std::string>{"PARCST 1 3: Unrecognised submodel name@NOPE:NODES",
                                              "PARCCT 1 3: Unrecognised entity reference@"}));
}

TEST_F(ConstantChanges, CharacterConstantsKeepTheirLength) {
  ModelStore& s = store();
  // UCPT holds where each text starts in UCNC.
  const int colour = s.UCPT(1), longset = s.UCPT(3);
  // The new text is cut to COLOUR's five characters; the NUL after it and the next text "#1-3" are
  // left as they were.
  EXPECT_EQ(apply("CHANGE", "COLOUR", "'turquoise'"), 0);
  EXPECT_EQ(packed(colour, 11), std::string("turqu") + '\0' + "#1-3" + '\0');
  // A shorter text is padded with blanks up to the old length.
  EXPECT_EQ(apply("CHANGE", "COLOUR", "'red'"), 0);
  EXPECT_EQ(packed(colour, 6), std::string("red  ") + '\0');
  // LONGSET runs over three records: its 300 characters stay, blank.
  EXPECT_EQ(apply("CHANGE", "LONGSET", "'#2'"), 0);
  EXPECT_EQ(packed(longset, 301), "#2" + std::string(298, ' ') + '\0');
  EXPECT_EQ(apply("CHANGE", "SUB:SUBSET", "''"), 0);
  // SUBSET's position is taken as UCPT(6) counted from the fourth record, 133*3 characters on.
  EXPECT_EQ(packed(133 * 3 + s.UCPT(6), 7), std::string(6, ' ') + '\0');
  EXPECT_EQ(said(), std::vector<std::string>{});

  EXPECT_EQ(apply("SCALE", "COLOUR", "'2'"), 1);
  // The quote check comes before the scale refusal, so an unquoted 2 is reported by PARZVL, not
  // PARCCZ.
  EXPECT_EQ(apply("SCALE", "COLOUR", "2"), 1);
  EXPECT_EQ(apply("CHANGE", "COLOUR", "blue"), 1);
  // Neither refusal touched COLOUR.
  EXPECT_EQ(packed(colour, 6), std::string("red  ") + '\0');
  EXPECT_EQ(said(),
            (std::vector<std::string>{"PARCCZ 1 3: Cannot SCALE character constants",
                                      "PARZVL 1 3: String is not delimited with single quotes@>>2<<",
                                      "PARZVL 1 3: String is not delimited with single quotes@>>blue<<"}));

  // A text that cannot be fetched (empty: its NUL where it starts).
  s.UCPT(1) = 6;
  EXPECT_EQ(apply("CHANGE", "COLOUR", "'x'"), 2);
  EXPECT_EQ(said().back(), "PARCST 2 3: Error retrieving user constant from store@Contact Central Support");
}

TEST_F(ConstantChanges, ControlConstantsByName) {
  const std::string format = cc::FORMAT().str();
  EXPECT_EQ(apply("CHANGE", "OPBLOK", "'ABCDEFGHIJKL'"), 0);
  // OPBLOK keeps only its ten characters, and the surplus does not spill into FORMAT, the field
  // after it.
  EXPECT_EQ(cc::OPBLOK().view(), "ABCDEFGHIJ");
  EXPECT_EQ(cc::FORMAT().view(), format);  // the next field
  EXPECT_EQ(apply("CHANGE", "PARNAM", "'hot case'"), 0);
  EXPECT_EQ(cc::PARNAM().trim(), "hot case");
  EXPECT_EQ(apply("CHANGE", "WIDTH", "80"), 0);
  EXPECT_EQ(cc::WIDTH(), 80);
  // TABS is undefined in PARMOD, so SCALE is refused with status 2, as for user constants.
  EXPECT_EQ(apply("SCALE", "TABS", "2"), 2);  // undefined in PARMOD
  EXPECT_EQ(apply("CHANGE", "TABS", "273.15"), 0);
  EXPECT_EQ(cc::TABS(), 273.15);
  messages_.clear();

  // Each is refused as unrecognised with status 1: ENBNDM and INBNDM are left out of the table,
  // the lookup does not fold case, and TIME, TIMENDX and FLAGS are not in it.
  for (const char* name : {"ENBNDM", "INBNDM", "timend", "TIME", "TIMENDX", "FLAGS"}) {
    EXPECT_EQ(apply("CHANGE", name, "1"), 1) << name;
    EXPECT_EQ(said().back(), "PARCCT 1 3: Unrecognised entity reference@" + std::string(name)) << name;
  }
  EXPECT_TRUE(SLUNDF(store().GLOR(48)));  // ENBNDM as loaded
}

TEST(CaseConstants, AreTheNinetyNamesOfTheStoreTableButENBNDMAndINBNDM) {
  const std::span<const cc::Info> table = case_constants();
  ASSERT_EQ(table.size(), 90u);
  std::set<std::string_view> names;
  for (const cc::Info& c : table) names.insert(c.name);
  EXPECT_EQ(names.size(), 90u);
  // Each store table entry is either one of the two left out, or in the case table with the same
  // kind, index, first and length.
  for (int p = 1; p <= cc::kCount; ++p) {
    const cc::Info& c = cc::table()[p - 1];
    const bool reachable = c.name != "ENBNDM" && c.name != "INBNDM";
    EXPECT_EQ(names.count(c.name), reachable ? 1u : 0u) << c.name;
    if (!reachable) continue;
    const cc::Info* found = find_case_constant(c.name);
    ASSERT_NE(found, nullptr) << c.name;
    EXPECT_EQ(found->kind, c.kind) << c.name;
    EXPECT_EQ(found->index, c.index) << c.name;
    EXPECT_EQ(found->first, c.first) << c.name;
    EXPECT_EQ(found->length, c.length) << c.name;
  }
  // Compared on 18 characters.
  EXPECT_NE(find_case_constant("TIMEN" + std::string(13, ' ') + "X"), nullptr);
  EXPECT_EQ(find_case_constant("TIMEN" + std::string(12, ' ') + "X"), nullptr);
  // In the order reals, integers, texts, then NODES and NODESM.
  EXPECT_EQ(table[0].name, "CSGMIN");
  EXPECT_EQ(table[47].name, "LOOPCT");
  EXPECT_EQ(table[72].name, "OPBLOK");
  EXPECT_EQ(table[88].name, "NODES");
  EXPECT_EQ(table[89].name, "NODESM");
}

}  // namespace
}  // namespace tnet
