// The property functions' routing: every (function, fluid, phase class)
// reaches the wrapper of the routing tables or ends the run with its FATAL
// message, and the fluid names and indices.
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "fixture.hpp"
#include "fluids/properties/correlations.hpp"
#include "fluids/properties/properties.hpp"
#include "fluids/properties/wrappers.hpp"
#include "store/control_constants.hpp"
#include "support/tree_fixture.hpp"
#include "wrapper_log.hpp"

namespace tnet {
namespace {

// A quality that fails every ordered comparison; the expectations file it in the two-phase column.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Fluid index i names kNames[i - 1]; indices 0 and 11 are outside the list and count as
// unrecognised.
const std::array<std::string, 10> kNames = {"AMMONIA", "WATER", "AIR", "AIRW", "R11",
                                            "R114",    "R12",   "R21", "R22",  "R502"};

// How a function takes the state, and so which arguments its wrapper gets.
enum class Form { PTX, PHX, PT, T, P };

// Columns liquid (X < 0, X = 0), two-phase (0 < X < 1, NaN), vapour (X = 1,
// X > 1). A token is a wrapper code or a message: L, T, V, B undefined with
// the phase word "liquid", "two-phase", "vapour" or blank; I invalid input.
// A function without X has one column.
struct Function {
  // Matched exactly by call_of and compared with the routine of a message, so the trailing blanks
  // count.
  std::string name;  // as reported, 6 characters
  // Put before the fluid name in the expected message text.
  std::string words;
  // Chooses the message numbers 11 and 12 instead of 1 and 2, and a phase word padded to 6 instead
  // of 9.
  bool saturation;
  Form form;
  // Fluid 3 (AIR) reads air, fluid 4 (AIRW) reads moist_air, and every other known fluid reads
  // two_phase.
  std::array<std::string, 3> two_phase, air, moist_air;
};

// clang-format off
const std::vector<Function> kFunctions = {
    {"XRHO  ", "density of ", false, Form::PTX, {"01", "03", "05"}, {"L", "T", "05"}, {"05", "05", "05"}},
    {"XCP   ", "specific heat of ", false, Form::PTX, {"06", "08", "10"}, {"L", "T", "10"}, {"10", "10", "10"}},
    {"XCOND ", "conductivity of ", false, Form::PTX, {"11", "13", "15"}, {"L", "T", "15"}, {"15", "15", "15"}},
    {"XVISC ", "viscosity of ", false, Form::PTX, {"16", "18", "20"}, {"L", "T", "20"}, {"20", "20", "20"}},
    {"XENTH ", "enthalpy of ", false, Form::PTX, {"26", "28", "30"}, {"L", "T", "30"}, {"30", "30", "30"}},
    {"XTEMP ", "temperature of ", false, Form::PHX, {"31", "T", "35"}, {"L", "T", "35"}, {"35", "35", "35"}},
    {"XJT   ", "Joule-Thompson coefficient of ", false, Form::PTX, {"41", "T", "45"}, {"L", "T", "45"},
     {"45", "45", "45"}},
    {"XKT   ", "isothermal compressibility of ", false, Form::PTX, {"46", "T", "50"}, {"L", "T", "50"},
     {"50", "50", "50"}},
    {"XPRES ", "pressure of ", false, Form::PTX, {"L", "T", "V"}, {"L", "T", "V"}, {"B", "B", "B"}},
    {"XSIG  ", "surface tension of ", false, Form::PT, {"L"}, {"L"}, {"B"}},
    {"XRHOS ", "saturation density of ", true, Form::PTX, {"02", "I", "04"}, {"L", "I", "V"}, {"L", "I", "V"}},
    {"XCPS  ", "saturation specific heat of ", true, Form::PTX, {"07", "I", "09"}, {"L", "I", "09"},
     {"L", "I", "09"}},
    {"XCONDS", "saturation conductivity of ", true, Form::PTX, {"12", "I", "14"}, {"L", "I", "V"},
     {"L", "I", "V"}},
    {"XVISCS", "saturation viscosity of ", true, Form::PTX, {"17", "I", "19"}, {"L", "I", "V"}, {"L", "I", "V"}},
    {"XENTHS", "saturation enthalpy of ", true, Form::PTX, {"27", "I", "29"}, {"27", "I", "29"},
     {"27", "I", "29"}},
    {"XJTS  ", "saturation Joule-Thompson coefficient of ", true, Form::PTX, {"L", "I", "44"}, {"L", "I", "V"},
     {"L", "I", "V"}},
    {"XKTS  ", "saturation isothermal compressibility of ", true, Form::PTX, {"L", "I", "V"}, {"L", "I", "V"},
     {"L", "I", "V"}},
    {"XPRESS", "saturation pressure of ", true, Form::T, {"37"}, {"B"}, {"B"}},
    {"XTEMPS", "", true, Form::P, {"32"}, {"32"}, {"32"}},
    {"XSIGS ", "saturation surface tension of ", true, Form::PT, {"22"}, {"L"}, {"L"}},
};
// clang-format on

using Call = std::function<double(double P, double T, double H, double X, int IFLUID, int NODE)>;

// Turns a reported name into a Call over the whole state (P, T, H, X), passing on only the
// arguments that function takes; any name not matched above, XSIGS among them, falls through to
// the last line.
Call call_of(const std::string& name) {
  if (name == "XRHO  ")
    return [](double P, double T, double, double X, int F, int N) { return XRHO(P, T, X, F, N); };
  if (name == "XCP   ")
    return [](double P, double T, double, double X, int F, int N) { return XCP(P, T, X, F, N); };
  if (name == "XCOND ")
    return [](double P, double T, double, double X, int F, int N) { return XCOND(P, T, X, F, N); };
  if (name == "XVISC ")
    return [](double P, double T, double, double X, int F, int N) { return XVISC(P, T, X, F, N); };
  if (name == "XENTH ")
    return [](double P, double T, double, double X, int F, int N) { return XENTH(P, T, X, F, N); };
  if (name == "XTEMP ")
    return [](double P, double, double H, double X, int F, int N) { return XTEMP(P, H, X, F, N); };
  if (name == "XJT   ")
    return [](double P, double T, double, double X, int F, int N) { return XJT(P, T, X, F, N); };
  if (name == "XKT   ")
    return [](double P, double T, double, double X, int F, int N) { return XKT(P, T, X, F, N); };
  if (name == "XPRES ")
    return [](double P, double T, double, double X, int F, int N) { return XPRES(P, T, X, F, N); };
  if (name == "XSIG  ")
    return [](double P, double T, double, double, int F, int N) { return XSIG(P, T, F, N); };
  if (name == "XRHOS ")
    return [](double P, double T, double, double X, int F, int N) { return XRHOS(P, T, X, F, N); };
  if (name == "XCPS  ")
    return [](double P, double T, double, double X, int F, int N) { return XCPS(P, T, X, F, N); };
  if (name == "XCONDS")
    return [](double P, double T, double, double X, int F, int N) { return XCONDS(P, T, X, F, N); };
  if (name == "XVISCS")
    return [](double P, double T, double, double X, int F, int N) { return XVISCS(P, T, X, F, N); };
  if (name == "XENTHS")
    return [](double P, double T, double, double X, int F, int N) { return XENTHS(P, T, X, F, N); };
  if (name == "XJTS  ")
    return [](double P, double T, double, double X, int F, int N) { return XJTS(P, T, X, F, N); };
  if (name == "XKTS  ")
    return [](double P, double T, double, double X, int F, int N) { return XKTS(P, T, X, F, N); };
  if (name == "XPRESS") return [](double, double T, double, double, int F, int N) { return XPRESS(T, F, N); };
  if (name == "XTEMPS") return [](double P, double, double, double, int F, int N) { return XTEMPS(P, F, N); };
  return [](double P, double T, double, double, int F, int N) { return XSIGS(P, T, F, N); };
}

// Node 17 is user node 302 of submodel A1, two levels below the main model.
constexpr int kNode = 17;
// Appended to every expected message for kNode; node 0 adds nothing.
const std::string kContext = " Node 302 in model A1 (MAIN:A:A1)";

class Dispatch : public test::FluidTest {
 protected:
  // Builds the four-model tree behind kContext, then starts the listing.
  Dispatch() {
    test::build_tree({
        {"MAIN", 0, 10, 0, {}, 101, 1},
        {"A", 1, 5, 2, {}, 1, 151},
        {"A1", 2, 3, 0, {}, 301, 1},
        {"B", 1, 2, 1, {}, 401, 7},
    });
    test::start_listing();
  }
};

// X may be kNaN, which is never equal to itself, so two NaNs count as the same.
bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// Walks node 0 and kNode, every function, fluid indices 0 to 11 and the six X classes. For each
// row it predicts either the one wrapper call that must be reached or the single fatal message
// that must end the run.
TEST_F(Dispatch, EveryFunctionFluidAndPhaseClass) {
  struct XClass {
    double x;
    std::size_t column;
  };
  const std::vector<XClass> classes = {{-0.5, 0}, {0.0, 0}, {0.5, 1}, {kNaN, 1}, {1.0, 2}, {2.0, 2}};
  const double P = 2.0e5, T = 300.0, H = 1.0e5;
  int rows = 0;
  for (int node : {0, kNode}) {
    for (const Function& f : kFunctions) {
      const Call call = call_of(f.name);
      const bool takes_x = f.form == Form::PTX || f.form == Form::PHX;
      for (int fluid = 0; fluid <= 11; ++fluid) {
        for (const XClass& xc : classes) {
          // Functions without X keep only the class {0.0, 0}: the first test drops the other
          // columns and the second drops -0.5.
          if (!takes_x && xc.column != 0) continue;
          if (!takes_x && xc.x != 0.0) continue;
          const double x = takes_x ? xc.x : 0.0;
          SCOPED_TRACE(f.name + " fluid " + std::to_string(fluid) + " X " + std::to_string(xc.x) + " node " +
                       std::to_string(node));
          ++rows;
          // The expected wrapper code, or the message number and text.
          std::string token;
          // Indices 0 and 11 have no column; they must end the run as an unrecognised fluid.
          const bool known = fluid >= 1 && fluid <= 10;
          if (known) {
            const auto& columns = fluid == 3 ? f.air : fluid == 4 ? f.moist_air : f.two_phase;
            token = columns[xc.column];
          }
          const std::string name = known ? kNames[fluid - 1] : "";
          const std::string context = node == 0 ? "" : kContext;
          std::string text;
          int number = 0;
          if (!known) {
            // For an unknown fluid the message is 11 from saturation functions and 1 from the
            // others, whatever the X class.
            number = f.saturation ? 11 : 1;
            text = "Unrecognised fluid type.@Fluid specified:" + context;
          } else if (token == "I") {
            // The invalid-input message carries the fluid index as its number, e.g. 4 for AIRW.
            number = fluid;
            text = "Invalid input for fluid property.@Vapour quality between 0.0D0 and 1.0D0 specified for " +
                   f.words + name + context;
          } else if (token.size() == 1) {
            number = f.saturation ? 12 : 2;
            const std::string word = token == "L"   ? "liquid"
                                     : token == "T" ? "two-phase"
                                     : token == "V" ? "vapour"
                                                    : "";
            // The word is padded, so for XPRES "liquid" becomes "liquid   " (9 wide), and one more
            // blank then precedes the fluid name.
            text = "Fluid property undefined.@Property required: " + f.words +
                   text::padded(word, f.saturation ? 6 : 9) + " " + name + context;
          }

          // The log records every wrapper call; reaching a wrapper is also seen as a test::Reached
          // caught inside the run.
          test::WrapperLog log(true);
          clear_messages();
          bool reached = false;
          // run_end runs the call and reports how it ended; a fatal message gives status 1.
          const int status = test::run_end([&] {
                               try {
                                 call(P, T, H, x, fluid, node);
                               } catch (const test::Reached&) {
                                 reached = true;
                               }
                             }).status;
          // A number of 0 means the token named a wrapper code.
          if (number == 0) {
            ASSERT_TRUE(reached);
            ASSERT_EQ(log.calls().size(), 1u);
            const test::WrapperCall& c = log.calls()[0];
            char want[16];
            // The expected wrapper is QP, then the two-digit fluid index, then the code, e.g.
            // QP0213 for XCOND on WATER in two-phase.
            std::snprintf(want, sizeof want, "QP%02d%s", fluid, token.c_str());
            EXPECT_EQ(c.name, want);
            // The slots a function does not take are 0.0; H only in XTEMP.
            const bool has_p = f.form != Form::T, has_t = f.form != Form::P && f.form != Form::PHX;
            EXPECT_EQ(c.P, has_p ? P : 0.0);
            EXPECT_EQ(c.T, has_t ? T : 0.0);
            EXPECT_EQ(c.H, f.form == Form::PHX ? H : 0.0);
            EXPECT_TRUE(same(c.X, x));
            EXPECT_EQ(c.IFLUID, fluid);
            EXPECT_EQ(c.NODE, node);
            EXPECT_TRUE(messages().empty());
          } else {
            ASSERT_EQ(status, 1);
            EXPECT_TRUE(log.calls().empty());
            ASSERT_EQ(messages().size(), 1u);
            const test::Message& m = messages()[0];
            EXPECT_EQ(m.trimmed(), text);
            // The message text is held at a fixed 3000 characters; the comparison above uses its
            // trimmed form.
            EXPECT_EQ(m.text.size(), 3000u);
            EXPECT_EQ(m.severity, 4);
            EXPECT_EQ(m.number, number);
            EXPECT_EQ(m.routine, f.name);
          }
        }
      }
    }
  }
  // Per node, the 16 functions with X give 12 fluids times 6 classes, or 1152 rows, and the 4
  // without X give 48, so the total is 2 times 1200, or 2400.
  EXPECT_EQ(rows, 2 * (16 * 12 * 6 + 4 * 12));
}

// FTYPEI accepts a name only exactly as listed, with trailing blanks allowed; a change of case,
// leading or inner blanks, extra characters and a bare prefix such as R50 all give 0.
TEST_F(Dispatch, FluidNamesAndIndices) {
  const std::vector<std::pair<std::string, int>> names = {{"AMMONIA", 1}, {"AMMONIA                 ", 1},
                                                          {"ammonia", 0}, {" AMMONIA", 0},
                                                          {"WATER", 2},   {"AIR", 3},
                                                          {"AIRW", 4},    {"AIR W", 0},
                                                          {"R11", 5},     {"R114", 6},
                                                          {"R12", 7},     {"R21", 8},
                                                          {"R22", 9},     {"R502", 10},
                                                          {"R50", 0},     {"", 0},
                                                          {"    ", 0},    {"WATER   X", 0}};
  for (const auto& [name, index] : names) EXPECT_EQ(FTYPEI(name), index) << "'" << name << "'";
  // FTYPEC gives each name padded to 24 characters, and FTYPEI reads that padded form back to the
  // same index.
  for (int i = 1; i <= 10; ++i) {
    EXPECT_EQ(FTYPEC(i).view(), text::padded(kNames[i - 1], 24));
    EXPECT_EQ(FTYPEI(FTYPEC(i).view()), i);
  }
  EXPECT_EQ(FTYPEC(4).view(), "AIRW                    ");
  // Indices outside 1 to 10 give 24 blanks.
  for (int i : {0, 11, -1}) EXPECT_EQ(FTYPEC(i).view(), std::string(24, ' '));
}

// A wrapper's value must pass through the property function unchanged; cc::TABS() is set to the
// 273.15 passed straight to PCND00, so that the routed and the direct calls agree.
TEST_F(Dispatch, ResultsComeBackUnchanged) {
  cc::TABS() = 273.15;
  cc::PABS() = 101325;
  test::WrapperLog log;
  // AIR vapour conductivity is QP0315's value, the air polynomial.
  EXPECT_EQ(XCOND(0, 26.85, 1.0, 3, 0), PCND00(26.85, 273.15));
  // Exactly one wrapper is called: fluid 3 with the air row's vapour code 15.
  EXPECT_EQ(log.names(), std::vector<std::string>{"QP0315"});
  EXPECT_EQ(XCOND(0, 26.85, 1.0, 3, 0), QP0315(0, 26.85, 0, 1.0, 3, 0));
  // A saturated-liquid surface tension: QP0222, the water correlation.
  EXPECT_EQ(XSIGS(0, 20, 2, 0), PSIG01(20, 273.15));
  expect_none();
}

// AIRW's enthalpy and temperature rest on its saturated enthalpy, which has
// no value between the phases: a humidity strictly between 0 and 1 ends
// the run at XENTHS (message number 4, the fluid index), and XTEMP with a
// humidity of 0 or below ends it at the saturated-liquid specific heat.
TEST_F(Dispatch, MoistAirEnthalpyAndTemperatureOnTheirRoads) {
  cc::TABS() = 273.15;
  cc::PABS() = 101325;
  const std::string invalid =
      "Invalid input for fluid property.@Vapour quality between 0.0D0 and 1.0D0 specified for saturation enthalpy of AIRW";
  // Both calls use a humidity of 0.01, strictly between 0 and 1, at kNode.
  for (const auto& f : std::vector<std::function<void()>>{[] { XENTH(0, 20, 0.01, 4, kNode); },
                                                          [] { XTEMP(0, 5e4, 0.01, 4, kNode); }}) {
    test::WrapperLog log;
    // The end of the run shows here as a thrown test::RunEnded.
    EXPECT_THROW(f(), test::RunEnded);
    ASSERT_GE(log.calls().size(), 2u);
    EXPECT_EQ(log.calls()[1].name, "QP0432");  // the saturation temperature, then XENTHS
    // One message: severity 4, number 4 (AIRW's index), from XENTHS, with the kNode context.
    expect_one(invalid + kContext, 4, 4, "XENTHS");
  }
  {
    test::WrapperLog log;
    EXPECT_THROW(XTEMP(0, 5e4, 0.0, 4, kNode), test::RunEnded);
    // XTEMP's moist-air code 35 comes first, then the saturation temperature 32 and the
    // saturated-liquid enthalpy 27, before XCPS finds its liquid entry undefined.
    EXPECT_EQ(log.names(), (std::vector<std::string>{"QP0435", "QP0432", "QP0427"}));
    expect_one(
        "Fluid property undefined.@Property required: saturation specific heat of liquid AIRW" + kContext, 4,
        12, "XCPS  ");
  }
  // A humidity of 1 or above has a saturated state: the road is open.
  const double h = XENTH(0, 20, 1.0, 4, 0);
  // XTEMP applied to XENTH's own result gives the temperature back to within 0.002.
  EXPECT_NEAR(XTEMP(0, h, 1.0, 4, 0), 20, 0.002);
  expect_none();
}

TEST_F(Dispatch, SymrefEndsTheProgramQuietly) {
  // SYMREF must end the program through run_end with status 0, writing nothing to the listing and
  // raising no message.
  EXPECT_EQ(test::run_end(SYMREF).status, 0) << "SYMREF returned or failed";
  EXPECT_EQ(listing_.text(), "");
  expect_none();
}

}  // namespace
}  // namespace tnet
