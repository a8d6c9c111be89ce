// Every table correlation reads its own table and reports under its own name
// with its family's text: each is called below and above its range, where
// the answer is the table's own end value and the WARNING names the routine.
#include <string>
#include <vector>

#include "fixture.hpp"
#include "fluids/properties/correlations.hpp"
#include "fluids/properties/data/tables.hpp"

namespace tnet {
namespace {

using Reader = double (*)(int, double, double);

class Wiring : public test::FluidTest {
 protected:
  // f(NODE, a, b) with the argument x passed as a (the other 0) or as b.
  void expect_ends(Reader f, bool second, double below, double above, double first, double last,
                   const std::string& text, const std::string& routine) {
    SCOPED_TRACE(routine);
    // NODE is always 0 here; x goes into the second argument when `second` is false and into the
    // third when it is true, and the unused one is 0.
    auto call = [&](double x) { return second ? f(0, 0, x) : f(0, x, 0); };
    // `below` is one unit under the table's lower bound, and the result must equal the stored end
    // value exactly, with no extrapolation.
    EXPECT_EQ(call(below), first);
    // The warning is checked straight after each call, so the low-end and high-end warnings are
    // verified separately.
    expect_one(text, 2, 1, routine);
    // `above` is passed as the upper bound itself, so a call exactly at `upper` must return the
    // last value and still warn.
    EXPECT_EQ(call(above), last);
    expect_one(text, 2, 1, routine);
  }
};

TEST_F(Wiring, TransportCorrelations) {
  const std::string cnd = "Temperature out of range for conductivity function@";
  const std::string cp = "Temperature out of range for specific heat function@";
  const std::string liquid = "Temperature out of range for liquid viscosity function@";
  const std::string vapour = "Temperature out of range for vapour viscosity function@";
  namespace d = fluid_data;
  // Case holds references to the tables and to the four strings above, which outlive the loop that
  // reads them.
  struct Case {
    Reader f;
    const d::LinearTable& t;
    const std::string& text;
  };
  // PVSC members alternate: odd-numbered ones use the liquid text and even-numbered ones the
  // vapour text. PCP has no entries for 04, 06, 10, 12 or 14.
  const std::vector<Case> cases = {
      {PCND01, d::PCND01, cnd},    {PCND02, d::PCND02, cnd},    {PCND03, d::PCND03, cnd},
      {PCND04, d::PCND04, cnd},    {PCND05, d::PCND05, cnd},    {PCND06, d::PCND06, cnd},
      {PCND07, d::PCND07, cnd},    {PCND08, d::PCND08, cnd},    {PCND09, d::PCND09, cnd},
      {PCND10, d::PCND10, cnd},    {PCND11, d::PCND11, cnd},    {PCND12, d::PCND12, cnd},
      {PCND13, d::PCND13, cnd},    {PCND14, d::PCND14, cnd},    {PCND15, d::PCND15, cnd},
      {PCND16, d::PCND16, cnd},    {PCP01, d::PCP01, cp},       {PCP02, d::PCP02, cp},
      {PCP03, d::PCP03, cp},       {PCP05, d::PCP05, cp},       {PCP07, d::PCP07, cp},
      {PCP08, d::PCP08, cp},       {PCP09, d::PCP09, cp},       {PCP11, d::PCP11, cp},
      {PCP13, d::PCP13, cp},       {PCP15, d::PCP15, cp},       {PCP16, d::PCP16, cp},
      {PVSC01, d::PVSC01, liquid}, {PVSC02, d::PVSC02, vapour}, {PVSC03, d::PVSC03, liquid},
      {PVSC04, d::PVSC04, vapour}, {PVSC05, d::PVSC05, liquid}, {PVSC06, d::PVSC06, vapour},
      {PVSC07, d::PVSC07, liquid}, {PVSC08, d::PVSC08, vapour}, {PVSC09, d::PVSC09, liquid},
      {PVSC10, d::PVSC10, vapour}, {PVSC11, d::PVSC11, liquid}, {PVSC12, d::PVSC12, vapour},
      {PVSC13, d::PVSC13, liquid}, {PVSC14, d::PVSC14, vapour}, {PVSC15, d::PVSC15, liquid},
      {PVSC16, d::PVSC16, vapour},
  };
  // The low end is read from the table's `first` array and the high end from its `second` array,
  // so a routine that reads the wrong array fails here.
  for (const Case& c : cases)
    expect_ends(c.f, false, c.t.lower - 1, c.t.upper, c.t.first.front(), c.t.second.back(), c.text,
                std::string(c.t.routine));
}

TEST_F(Wiring, SaturatedEnthalpies) {
  namespace d = fluid_data;
  // Enthalpy tables are split into segments: the range runs from the first segment's lower bound
  // to the last segment's upper bound.
  const std::vector<std::pair<Reader, const d::EnthalpyTable&>> cases = {
      {PETH01, d::PETH01}, {PETH02, d::PETH02}, {PETH03, d::PETH03}, {PETH04, d::PETH04},
      {PETH05, d::PETH05}, {PETH06, d::PETH06}, {PETH07, d::PETH07}, {PETH08, d::PETH08},
      {PETH09, d::PETH09}, {PETH10, d::PETH10}, {PETH11, d::PETH11}, {PETH12, d::PETH12},
      {PETH13, d::PETH13}, {PETH14, d::PETH14}, {PETH15, d::PETH15}, {PETH16, d::PETH16},
  };
  // `second` is true because pressure is the third argument of these readers.
  for (const auto& [f, t] : cases)
    expect_ends(f, true, t.segments.front().lower - 1, t.segments.back().upper,
                t.segments.front().values.front(), t.segments.back().values.back(),
                "Pressure out of range for vapour enthalpy function@", std::string(t.routine));
}

TEST_F(Wiring, SaturatedDensities) {
  namespace d = fluid_data;
  const std::string liquid = "Temperature out of range for liquid density function@";
  const std::string vapour = "Pressure out of range for saturated vapour density function@";
  // Liquid members take (NODE, T, TOFF), vapour members (NODE, POFF, P).
  const std::vector<std::pair<Reader, const d::DensityTable&>> cases = {
      {PRHO01, d::PRHO01}, {PRHO02, d::PRHO02}, {PRHO03, d::PRHO03}, {PRHO04, d::PRHO04}, {PRHO05, d::PRHO05},
      {PRHO06, d::PRHO06}, {PRHO07, d::PRHO07}, {PRHO08, d::PRHO08}, {PRHO09, d::PRHO09}, {PRHO10, d::PRHO10},
      {PRHO11, d::PRHO11}, {PRHO12, d::PRHO12}, {PRHO13, d::PRHO13}, {PRHO14, d::PRHO14}, {PRHO15, d::PRHO15},
  };
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const auto& [f, t] = cases[k];
    // Index 0 is PRHO01, so odd-numbered members are liquid (x in the second argument) and
    // even-numbered ones are vapour (x in the third). For example, k = 1 gives PRHO02, a vapour
    // member.
    const bool vapour_member = k % 2 == 1;
    expect_ends(f, vapour_member, t.segments.front().lower - 1, t.segments.back().upper,
                t.segments.front().values.front(), t.segments.back().values.back(),
                vapour_member ? vapour : liquid, std::string(t.routine));
  }
}

TEST_F(Wiring, SaturationTemperatures) {
  namespace d = fluid_data;
  // These readers take four arguments, and the pressure goes in the third.
  const std::vector<std::pair<double (*)(int, double, double, double), const d::SaturationTable&>> cases = {
      {PTS02, d::PTS02}, {PTS04, d::PTS04}, {PTS06, d::PTS06}, {PTS08, d::PTS08},
      {PTS10, d::PTS10}, {PTS12, d::PTS12}, {PTS14, d::PTS14}, {PTS16, d::PTS16},
  };
  const std::string text = "Pressure out of range for saturation temperature function@";
  // 273.15f widened to double is not exactly 273.15, so the exact comparisons below expect this
  // single-precision offset.
  const double kelvin = static_cast<double>(273.15f);  // the tables are in degrees Celsius
  for (const auto& [f, t] : cases) {
    SCOPED_TRACE(std::string(t.routine));
    const auto& first = t.segments.front();
    const auto& last = t.segments.back();
    EXPECT_EQ(f(0, 0, first.start - 1, 0), first.values.front() + kelvin);
    expect_one(text, 2, 1, std::string(t.routine));
    // The last tabulated pressure is start + (count - 1) * step; for example, start 10, step 5 and
    // 4 values give 25.
    const double end = last.start + static_cast<double>(last.values.size() - 1) * last.step;
    // Called exactly at that last pressure, the routine must return the last value in kelvins and
    // warn.
    EXPECT_EQ(f(0, 0, end, 0), last.values.back() + kelvin);
    expect_one(text, 2, 1, std::string(t.routine));
  }
}

}  // namespace
}  // namespace tnet
