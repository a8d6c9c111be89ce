// The test model program TABLES: node tables and group summaries in the
// listing, compared character for character with the approved listing in
// tests/golden/tables.lst (the run date and time masked), and the summaries'
// flows checked against the conductors and mass flow links of the model
// description.
//
// To approve a changed listing: TNET_UPDATE_GOLDEN=1 ctest -R TablesProgram,
// then review the diff of tests/golden/tables.lst line by line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "mdbwriter/model.hpp"
#include "program.hpp"
#include "support/harness.hpp"
#include "tables/model.hpp"

namespace tnet {
namespace {

std::vector<std::string> lines_of(const std::string& out) {
  std::vector<std::string> v;
  std::size_t p = 0;
  for (std::size_t q; (q = out.find('\n', p)) != std::string::npos; p = q + 1)
    v.push_back(out.substr(p, q - p));
  return v;
}

// The run date and time of every page header (the record after "1"):
// columns 2-28 of the record.
std::vector<std::string> masked(std::vector<std::string> lines) {
  for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
    if (lines[i] != "1") continue;
    std::string& date = lines[i + 2];
    for (std::size_t c = 1; c < 28 && c < date.size(); ++c) date[c] = '#';
  }
  return lines;
}

class TablesProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    test::write_tables();
    result_ = test::run_child(TABLES_PROGRAM, dir_.path());
    lines_ = lines_of(result_.out);
  }
  // The value printed from column 40 on the line of the summary that begins
  // with `label`, in the summary whose ZLABEL line reads `zlabel`.
  double summary_value(const std::string& zlabel, const std::string& label) {
    bool in = false;
    for (const std::string& l : lines_) {
      if (l.rfind("   ZLABEL   = ", 0) == 0) in = l == "   ZLABEL   = '" + zlabel + "'";
      if (in && l.rfind(label, 0) == 0) return std::stod(l.substr(39));
    }
    ADD_FAILURE() << "no line " << label << " for " << zlabel;
    return 0;
  }

  test::TempDir dir_;
  test::ChildResult result_;
  std::vector<std::string> lines_;
};

TEST_F(TablesProgram, ListingMatchesTheApprovedOne) {
  ASSERT_EQ(result_.status, 0) << result_.out;
  const std::string golden = std::string(TNET_GOLDEN_DIR) + "/tables.lst";
  const auto got = masked(lines_);
  if (std::getenv("TNET_UPDATE_GOLDEN") != nullptr) {
    std::ofstream out(golden, std::ios::binary);
    for (const std::string& l : got) out << l << '\n';
  }
  const auto want = test::read_lines(golden);
  for (std::size_t i = 0; i < std::max(got.size(), want.size()); ++i) {
    const std::string g = i < got.size() ? got[i] : "<end>", w = i < want.size() ? want[i] : "<end>";
    ASSERT_EQ(g, w) << "listing line " << i + 1;
  }
}

// The heat into a group, from the model description: every active
// conductor with one end in the group and the other outside it (nodes of
// status X belong to neither side), and the enthalpy that every active mass
// flow link carries across the group's boundary.
struct Flows {
  double gl = 0, gr = 0, gf = 0, m = 0;
};

Flows independent_flows(const std::set<std::pair<int, int>>& group) {
  mdb::Model m("TABLES");
  test::describe_tables(m);
  const auto subs = m.submodels();
  auto enthalpy = [&](const mdb::NodeRef& r) { return r.sub->fnodes().at(r.number).FE; };
  auto temp = [&](const mdb::NodeRef& r) {
    const auto& nodes = r.sub->nodes();
    return nodes.count(r.number) ? nodes.at(r.number).T : r.sub->fnodes().at(r.number).T;
  };
  auto key = [&](const mdb::NodeRef& r) { return std::make_pair(m.index_of(*r.sub), r.number); };
  auto taken_out = [&](const mdb::NodeRef& r) { return m.index_of(*r.sub) == 1 && r.number == 5; };
  const double sigma = 5.67e-8, tabs = 273.15;
  Flows f;
  for (const mdb::Submodel* s : subs) {
    for (const mdb::Conductor& c : s->conductors()) {
      mdb::NodeRef a = c.a, b = c.b;
      if (a.sub == nullptr) a.sub = s;
      if (b.sub == nullptr) b.sub = s;
      if (c.status == 'I' || taken_out(a) || taken_out(b)) continue;
      const bool ina = group.count(key(a)) != 0, inb = group.count(key(b)) != 0;
      if (ina == inb) continue;
      const double tin = temp(ina ? a : b), tout = temp(ina ? b : a);
      switch (c.kind) {
        case mdb::CondKind::GL:
          f.gl += c.value * (tout - tin);
          break;
        case mdb::CondKind::GR:
          f.gr += c.value * sigma * (std::pow(tout + tabs, 4) - std::pow(tin + tabs, 4));
          break;
        case mdb::CondKind::GF:  // carries G (T(a) + TABS) from a to b
          f.gf += (inb ? 1 : -1) * c.value * (temp(a) + tabs);
          break;
        default:
          break;
      }
    }
    for (const mdb::Link& l : s->links()) {
      mdb::NodeRef a = l.a, b = l.b;
      if (a.sub == nullptr) a.sub = s;
      if (b.sub == nullptr) b.sub = s;
      if (l.status == 'I' || (group.count(key(a)) != 0) == (group.count(key(b)) != 0)) continue;
      // The flow carries its upstream node's enthalpy downstream.
      const mdb::NodeRef& up = l.mflow >= 0 ? a : b;
      const mdb::NodeRef& down = l.mflow >= 0 ? b : a;
      f.m += (group.count(key(down)) != 0 ? 1 : -1) * enthalpy(up) * std::fabs(l.mflow);
    }
  }
  return f;
}

TEST_F(TablesProgram, SummaryFlowsAreTheConductorFlowsAcrossTheBoundary) {
  ASSERT_EQ(result_.status, 0) << result_.out;
  struct Case {
    std::string zlabel;
    std::set<std::pair<int, int>> group;  // (submodel, user number)
  };
  const Case cases[] = {{"PANEL", {{2, 1}, {2, 2}, {2, 3}}}, {"#1,2,10", {{1, 1}, {1, 2}, {1, 10}}}};
  for (const Case& c : cases) {
    const Flows f = independent_flows(c.group);
    EXPECT_NEAR(summary_value(c.zlabel, " Total Linear Heat Flux (GL)"), f.gl, 0.005 + 1e-4 * std::fabs(f.gl))
        << c.zlabel;
    EXPECT_NEAR(summary_value(c.zlabel, " Total Radiative Heat Flux (GR)"), f.gr,
                0.005 + 1e-4 * std::fabs(f.gr))
        << c.zlabel;
    EXPECT_NEAR(summary_value(c.zlabel, " Total One-Way Heat Flux (GF)"), f.gf,
                0.005 + 1e-4 * std::fabs(f.gf))
        << c.zlabel;
    EXPECT_NEAR(summary_value(c.zlabel, " Total Mass Flow Heat Flux (M)"), f.m, 0.005 + 1e-4 * std::fabs(f.m))
        << c.zlabel;
  }
}

}  // namespace
}  // namespace tnet
