// The initial fluid states: STCHEK's spellings, FGEIND's pairs, moist air,
// mass sources and messages, through FINITS on a loaded model.
#include "fluids/solvers/common/initial_states.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "diagnostics/undefined.hpp"
#include "fluids/properties/properties.hpp"
#include "model/node_values.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "store/text.hpp"
#include "support/fluid_harness.hpp"

namespace tnet {
namespace {

TEST(Stchek, Spellings) {
  const struct {
    std::string in;
    int iok;
    std::string out;
  } cases[] = {
      {"P&T ", 1, "P&T "},       {"T&P ", 1, "P&T "},
      {"P& T", 1, "P&T "},       {" T&P", 1, "P&T "},
      {"P&FE", 1, "P&FE"},       {"FE&P", 1, "P&FE"},
      {"P&VQ", 1, "P&VQ"},       {"VQ&P", 1, "P&VQ"},
      {"T&VQ", 1, "T&VQ"},       {"VQ&T", 1, "T&VQ"},
      {"p&t ", 0, "p&t "},       {"P&X ", 0, "P&X "},
      {"    ", 0, "    "},       {"P\t&T", 1, "P&T "},
      {"'P&T'", 0, "'P&T'"},     {"P & T  extra", 0, "P & T  extra"},
      {"V Q & T", 1, "T&VQ   "}, {"", 0, ""},
  };
  for (const auto& c : cases) {
    std::string z = c.in;
    int iok = -1;
    STCHEK(std::span<char>(z.data(), z.size()), iok);
    EXPECT_EQ(iok, c.iok) << "'" << c.in << "'";
    EXPECT_EQ(z, c.out.substr(0, c.in.size())) << "'" << c.in << "'";
  }
  // A long argument: the canonical text, blanks beyond.
  std::string z(30, ' ');
  z.replace(3, 4, "VQ&P");
  int iok = 0;
  STCHEK(std::span<char>(z.data(), z.size()), iok);
  EXPECT_EQ(iok, 1);
  EXPECT_EQ(z, "P&VQ" + std::string(26, ' '));
  // Longer than 24 characters: a spelling squeezed from past the 24th, and
  // a spelling followed by more text than 24 characters hold.
  const struct {
    std::string in;
    int iok;
  } long_cases[] = {
      {std::string(40, ' ') + "T&P", 1},
      {"P & FE" + std::string(40, ' '), 1},
      {"P&T" + std::string(30, 'x'), 0},
      {"P&T" + std::string(21, ' ') + "x", 0},
  };
  for (const auto& c : long_cases) {
    std::string w = c.in;
    int ok = -1;
    STCHEK(std::span<char>(w.data(), w.size()), ok);
    EXPECT_EQ(ok, c.iok) << "'" << c.in << "'";
  }
}

class InitialStates : public test::FluidLoopTest {
 protected:
  // Fluid node `number` of the main model with the given fields, every
  // other at its default.
  static mdb::FluidNode node(std::string fluid, std::string fst, double P, double T, double VQ = 0.0) {
    mdb::FluidNode n = test::fluid_node(fluid, P, T, VQ);
    n.FST = std::move(fst);
    n.FD = 0.1;
    n.FL = 2.0;
    n.FLA = mdb::undefined();
    n.VOL = 99.0;
    n.FE = 0.0;
    n.FM = 0.0;
    return n;
  }
  double p_abs() const { return cc::PABS(); }
  static constexpr int kWater = 2, kAirw = 4;
  int nnd() const { return store().FLAGS(flag::kThermalNodes); }
};

// The four pairs and their reversed spellings on water at atmospheric
// pressure (gauge 0): the saturation temperature near 100 C, the liquid at
// 20 C, a two-phase mixture, and the state read back through another pair.
TEST_F(InitialStates, FinitsCompletesEveryPair) {
  mdb::Model m("STATES");
  mdb::Submodel& top = m.main();
  top.node(1, {.T = 0.0});
  top.fnode(1, node("WATER", "P&T", 0.0, 20.0));
  top.fnode(2, node("WATER", "T&P", 0.0, 150.0));
  top.fnode(3, node("WATER", "P&VQ", 0.0, 0.0, 0.5));
  top.fnode(4, node("WATER", "VQ&T", 0.0, 100.0, 1.0));
  mdb::FluidNode fe = node("WATER", "FE&P", 0.0, -5.0);
  top.fnode(5, fe);
  load_fluid(m);
  ModelStore& s = store();
  // Node 5 takes node 1's enthalpy: P&FE must give back 20 C, liquid.
  const double h20 = XENTH(0.0, 20.0, 0.0, kWater, 0);
  s.FENTH(fluid(5)) = h20;
  test::MessageRecorder rec;
  expect_tops_kept([] { FINITS(" ", 1); });
  EXPECT_TRUE(rec.messages().empty()) << rec.messages().front().text;

  const double tsat = XTEMPS(0.0, kWater, 0);
  EXPECT_NEAR(tsat, 100.0, 0.5);  // water boils near 100 C at 101325 Pa
  const int j1 = fluid(1), j2 = fluid(2), j3 = fluid(3), j4 = fluid(4), j5 = fluid(5);
  // P&T: liquid below the saturation temperature, vapour above it.
  EXPECT_EQ(s.FQUAL(j1), 0.0);
  EXPECT_EQ(s.FLRG(j1), "LIQ");
  EXPECT_EQ(s.FENTH(j1), h20);
  EXPECT_EQ(s.FQUAL(j2), 1.0);
  EXPECT_EQ(s.FLRG(j2), "VAP");
  EXPECT_EQ(s.FFST(j2), "T&P");  // the stored descriptor is not normalised
  // The vapour lies above the liquid by about the latent heat (2257 kJ/kg).
  EXPECT_GT(s.FENTH(j2) - s.FENTH(j1), 2.2e6);
  // P&VQ: the saturation temperature, a two-phase mixture half way between.
  EXPECT_EQ(s.FTEMP(j3), tsat);
  EXPECT_EQ(s.FLRG(j3), "HEM");
  const double hl = XENTH(0.0, tsat, 0.0, kWater, 0), hv = XENTH(0.0, tsat, 1.0, kWater, 0);
  EXPECT_NEAR(s.FENTH(j3), 0.5 * (hl + hv), 1e-6 * hv);
  // T&VQ at 100 C: the saturation pressure is about one atmosphere (gauge ~0).
  EXPECT_NEAR(s.FPRESS(j4) + p_abs(), 101325.0, 1500.0);
  EXPECT_EQ(s.FLRG(j4), "VAP");
  // P&FE: the liquid at 20 C back.
  EXPECT_EQ(s.FQUAL(j5), 0.0);
  EXPECT_NEAR(s.FTEMP(j5), 20.0, 0.01);
  EXPECT_EQ(s.FLRG(j5), "LIQ");
  // The flow area from the diameter, the volume from it, replacing 99.
  for (int j : {j1, j2, j3, j4, j5}) {
    EXPECT_EQ(s.FLAF(j), 0.1 * 3.1415927 * 0.1 / 4.0);
    EXPECT_EQ(s.FVOL(j), s.FLAF(j) * 2.0);
  }
}

TEST_F(InitialStates, SaturationTemperatureIsLiquidAndADefinedAreaStays) {
  mdb::Model m("STATES");
  m.main().fnode(1, node("WATER", "P&T", 0.0, 20.0));
  load_fluid(m);
  ModelStore& s = store();
  const int j = fluid(1);
  s.FTEMP(j) = XTEMPS(0.0, kWater, 0);
  s.FLAF(j) = 0.5;
  s.FQUAL(j) = 0.7;
  FINITS(" ", 1);
  EXPECT_EQ(s.FQUAL(j), 0.0);
  EXPECT_EQ(s.FLRG(j), "LIQ");
  EXPECT_EQ(s.FLAF(j), 0.5);
  EXPECT_EQ(s.FVOL(j), 1.0);
}

// Moist air: relative humidity 0.5 at 20 C and one atmosphere gives the
// humidity ratio 0.6221 pv / (p - pv), pv half the vapour pressure of
// water (about 2339 Pa), about 0.00726; the flow regime is always "VAP"
// and the enthalpy is that of the pair's quality.
TEST_F(InitialStates, MoistAirTakesItsHumidityFromTheRelativeHumidity) {
  mdb::Model m("AIR");
  mdb::FluidNode a = node("AIRW", "P&T", 0.0, 20.0);
  a.PHI = 0.5;
  a.FM = 0.1;
  a.FR = 30.0;
  a.FW = 0.004;
  m.main().fnode(1, a);
  load_fluid(m);
  ModelStore& s = store();
  const int j = fluid(1);
  test::MessageRecorder rec;
  FINITS(" ", 1);
  EXPECT_TRUE(rec.messages().empty());
  const double pv = 0.5 * 2339.0;
  EXPECT_NEAR(s.FSPHUM(j), 0.622 * pv / (101325.0 - pv), 1e-4);
  EXPECT_EQ(s.FQUAL(j), s.FSPHUM(j));
  EXPECT_EQ(s.FLRG(j), "VAP");
  const double x = XGXPT(0.0, 20.0, kAirw, nnd() + j);
  EXPECT_EQ(s.FENTH(j), XENTH(0.0, 20.0, x, kAirw, nnd() + j));
  // The mass source: its enthalpy at its own temperature, its quality kept.
  EXPECT_EQ(s.FHSOR(j), XENTH(0.0, 30.0, XGXPT(0.0, 30.0, kAirw, 0), kAirw, 0));
  EXPECT_EQ(s.FWSOR(j), 0.004);
}

// The mass source by pair, with the source's missing value undefined
// (WARNING 1-4) and with it given; one node per case, in order.
TEST_F(InitialStates, MassSourceByPair) {
  const double u = mdb::undefined();
  struct Case {
    std::string fst;
    double FR, FH, FW;
    int warning;  // 0: none
  };
  const Case cases[] = {
      {"P&T", u, 7.0, 8.0, 1},    {"P&FE", 9.0, u, 8.0, 2},   {"P&VQ", 9.0, 7.0, u, 3},
      {"T&VQ", u, 7.0, 0.0, 4},   {"T&VQ", 30.0, 7.0, u, 4},  {"P&T", 30.0, 7.0, 8.0, 0},
      {"FE&P", 9.0, 0.0, 8.0, 0}, {"P&VQ", 9.0, 7.0, 0.0, 0}, {"T&VQ", 30.0, 7.0, 0.0, 0},
  };
  mdb::Model m("SOURCE");
  int number = 0;
  for (const Case& c : cases) {
    mdb::FluidNode n = node("WATER", c.fst, 0.0, 20.0);
    n.FM = 0.2;
    n.FR = c.FR;
    n.FH = c.FH;
    n.FW = c.FW;
    m.main().fnode(++number, n);
  }
  load_fluid(m);
  ModelStore& s = store();
  const double h20 = XENTH(0.0, 20.0, 0.0, kWater, 0), h30 = XENTH(0.0, 30.0, 0.0, kWater, 0);
  for (int j = 1; j <= number; ++j) {
    if (cases[j - 1].fst.find("FE") != std::string::npos) s.FENTH(j) = h20;
    if (cases[j - 1].fst == "FE&P") s.FHSOR(j) = h30;
  }
  test::MessageRecorder rec;
  FINITS(" ", 1);
  std::size_t next = 0;
  for (int j = 1; j <= number; ++j) {
    const Case& c = cases[j - 1];
    SCOPED_TRACE(c.fst + " node " + std::to_string(j));
    if (c.warning != 0) {
      ASSERT_LT(next, rec.messages().size());
      const test::Message& msg = rec.messages()[next++];
      EXPECT_EQ(msg.severity, 2);
      EXPECT_EQ(msg.number, c.warning);
      EXPECT_EQ(msg.routine, "FGEIND");
      EXPECT_EQ(msg.text.size(), 255u);
      const std::string tail = "FST = '" + text::padded(c.fst, 4) + "'";
      EXPECT_EQ(msg.trimmed().substr(msg.trimmed().size() - tail.size()), tail);
    }
    const double p = s.FPRESS(j);
    if (c.fst == "P&T") {
      EXPECT_EQ(s.FHSOR(j), c.warning ? 7.0 : XENTH(p, 30.0, 0.0, kWater, 0));
      EXPECT_EQ(s.FWSOR(j), c.warning ? 8.0 : 0.0);
    } else if (c.fst == "P&FE") {
      EXPECT_EQ(s.FRSOR(j), 9.0);
      EXPECT_EQ(s.FWSOR(j), 8.0);
    } else if (c.fst == "FE&P") {
      EXPECT_NEAR(s.FRSOR(j), 30.0, 0.01);  // the temperature of the source's enthalpy
      EXPECT_EQ(s.FWSOR(j), 0.0);
    } else if (c.fst == "P&VQ") {
      EXPECT_EQ(s.FRSOR(j), s.FTEMP(j));  // always the node's temperature
      EXPECT_EQ(s.FHSOR(j), c.warning ? 7.0 : XENTH(p, s.FTEMP(j), 0.0, kWater, 0));
    } else {
      EXPECT_EQ(s.FHSOR(j), c.warning ? 7.0 : XENTH(XPRESS(30.0, kWater, 0), 30.0, 0.0, kWater, 0));
    }
  }
  EXPECT_EQ(next, rec.messages().size());
}

TEST_F(InitialStates, NoMassSourceLeavesTheSourceFieldsAlone) {
  mdb::Model m("SOURCE");
  mdb::FluidNode zero = node("WATER", "P&T", 0.0, 20.0);
  zero.FR = mdb::undefined();
  zero.FH = 7.0;
  zero.FW = 8.0;
  mdb::FluidNode undefined_source = zero;
  undefined_source.FM = mdb::undefined();
  mdb::FluidNode negative = zero;
  negative.FM = -1.0;
  m.main().fnode(1, zero);
  m.main().fnode(2, undefined_source);
  m.main().fnode(3, negative);
  load_fluid(m);
  test::MessageRecorder rec;
  FINITS(" ", 1);
  EXPECT_TRUE(rec.messages().empty());
  for (int j = 1; j <= 3; ++j) {
    EXPECT_TRUE(SDUNDF(store().FRSOR(j)));
    EXPECT_EQ(store().FHSOR(j), 7.0);
    EXPECT_EQ(store().FWSOR(j), 8.0);
  }
}

// An unrecognised descriptor: FAILURE 5 quoting the stored 4 characters;
// the state stays, the area, volume and flow regime are still set.
TEST_F(InitialStates, UnrecognisedDescriptor) {
  mdb::Model m("BAD");
  m.main().fnode(1, node("WATER", "p&t", 0.0, 20.0, 1.0));
  mdb::FluidNode air = node("AIRW", "P&X", 0.0, 20.0, 0.0);
  air.PHI = 0.5;
  m.main().fnode(2, air);
  load_fluid(m);
  ModelStore& s = store();
  s.FENTH(1) = 123.0;
  test::MessageRecorder rec;
  FINITS(" ", 1);
  ASSERT_EQ(rec.messages().size(), 2u);
  const test::Message& msg = rec.messages()[0];
  EXPECT_EQ(msg.trimmed(), "Fluid state descriptor not recognised@String given: FST = 'p&t '");
  EXPECT_EQ(msg.text.size(), 255u);
  EXPECT_EQ(msg.severity, 3);
  EXPECT_EQ(msg.number, 5);
  EXPECT_EQ(msg.routine, "FGEIND");
  EXPECT_EQ(s.FENTH(1), 123.0);
  EXPECT_EQ(s.FQUAL(1), 1.0);
  EXPECT_EQ(s.FLRG(1), "VAP");
  EXPECT_EQ(s.FVOL(1), s.FLAF(1) * 2.0);
  EXPECT_EQ(s.FLRG(2), "VAP");  // moist air, whatever its quality
  EXPECT_EQ(s.FQUAL(2), 0.0);
  EXPECT_EQ(s.FSPHUM(2), 0.0);
}

TEST_F(InitialStates, ScopeWithoutFluidNodesReturnsAtOnce) {
  mdb::Model m("DRY");
  m.main().node(1, {.T = 0.0});
  m.main().add_submodel("WET").fnode(1, node("WATER", "XX", 0.0, 20.0));
  load_fluid(m);
  test::MessageRecorder rec;
  test::PropertyCalls calls;
  expect_tops_kept([] { FINITS(" ", -1); });
  EXPECT_TRUE(rec.messages().empty());
  EXPECT_EQ(calls.count(), 0);
  EXPECT_EQ(listing_.text(), "");
}

}  // namespace
}  // namespace tnet
