// The deliverables' position and load tables: the committed sources are what
// the generator writes, and the tables keep every fact the generated
// routines bind; the orbit tables agree with the load table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "deliverable_support.hpp"
#include "modelgen/sources.hpp"

namespace tnet::test {
namespace {

// Reads in binary so that the text is compared byte for byte as stored.
std::string read_source(const std::string& path) {
  std::ifstream in(std::string(TNET_SOURCE_DIR) + "/" + path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(DeliverableTables, CommittedSourcesAreWhatTheGeneratorWrites) {
  // Every table source the generator would write for each deliverable must match the committed
  // file exactly.
  for (const std::string& name : deliverable_names())
    for (const modelgen::SourceFile& f : modelgen::table_sources(generated(name)))
      EXPECT_TRUE(read_source(f.path) == f.text)
          << f.path << " differs from the generator's; regenerate with "
          << "modelgen --sources <repository root> all";
}

// Positions are compared as (loaded node, table position) pairs. Loads are compared with memcmp,
// so bit patterns must match, which tells -0.0 from 0.0.
TEST(DeliverableTables, CompiledTablesHoldTheGeneratorsValues) {
  for (const std::string& name : deliverable_names()) {
    const modelgen::Deliverable& m = generated(name);
    const CompiledTables& t = compiled_tables(name);
    ASSERT_EQ(t.positions.size(), m.loaded.size()) << name;
    for (std::size_t i = 0; i < m.loaded.size(); ++i)
      EXPECT_EQ(t.positions[i], std::make_pair(m.loaded[i], m.position[i])) << name << " row " << i + 1;
    ASSERT_EQ(t.loads.size(), m.load_table.size()) << name;
    for (std::size_t j = 0; j < t.loads.size(); ++j)
      EXPECT_EQ(std::memcmp(t.loads[j].data(), m.load_table[j].data(), sizeof(float) * 3), 0)
          << name << " row " << j + 1;
  }
}

// The constant heat-load routine's binding facts, per deliverable.
struct LoadFacts {
  std::string name;
  int rows;
  std::array<int, 3> zeros;  // QS, QA, QE
  // Rows where all three columns are zero.
  int zero_rows;
  std::array<float, 3> largest;
  // The 1-based row of each column's largest value.
  std::array<int, 3> largest_at;
  // The smallest nonzero value over all three columns.
  float smallest;
  std::array<float, 3> first;
  // The first of the table's last seven rows, which must all be zero. For ASHVEL, 991 + 7 = 998 =
  // 997 + 1.
  int no_tables_from;  // the seven nodes before the last two
};

// Expected values in LoadFacts field order, compared with exact float equality.
const std::vector<LoadFacts> kFacts = {
    {"ASHVEL",
     997,
     {246, 228, 272},
     183,
     {24.8257f, 27.864983f, 199.79689f},
     {900, 905, 906},
     7.438087e-11f,
     {4.026846e-07f, 1.945788e-08f, 3.300373e-08f},
     991},
    {"BRIMOT",
     995,
     {501, 193, 239},
     161,
     {4327.784f, 359.57068f, 1302.6188f},
     {907, 907, 907},
     4.17763e-11f,
     {0.0f, 4.073282e-08f, 4.211006e-08f},
     989},
    {"CORDANE",
     996,
     {494, 223, 257},
     198,
     {1351.7388f, 123.43752f, 456.51938f},
     {903, 905, 905},
     9.257431e-11f,
     {6.356529e-06f, 8.146564e-08f, 8.422012e-08f},
     990},
    {"DULMAR",
     995,
     {98, 151, 189},
     66,
     {1707.5148f, 468.47787f, 1307.0938f},
     {907, 907, 907},
     9.973036e-12f,
     {1.91267e-09f, 1.147867e-07f, 8.422012e-08f},
     989},
};

// A negative zero counts as zero here, since -0.0f == 0.0f.
bool zero_row(const std::array<float, 3>& r) { return r[0] == 0.0f && r[1] == 0.0f && r[2] == 0.0f; }

TEST(DeliverableTables, LoadTablesKeepTheirBindingFacts) {
  for (const LoadFacts& f : kFacts) {
    SCOPED_TRACE(f.name);
    const auto& loads = compiled_tables(f.name).loads;
    ASSERT_EQ(static_cast<int>(loads.size()), f.rows);
    std::array<int, 3> zeros{};
    int zero_rows = 0;
    std::array<float, 3> largest{};
    std::array<int, 3> largest_at{};
    std::array<int, 3> largest_count{};
    // Starts above any value, so the first nonzero entry replaces it.
    float smallest = 1e30f;
    // j is 1-based to match largest_at and the row numbers in the messages.
    for (int j = 1; j <= f.rows; ++j) {
      const auto& r = loads[static_cast<std::size_t>(j - 1)];
      zero_rows += zero_row(r);
      for (std::size_t c = 0; c < 3; ++c) {
        EXPECT_GE(r[c], 0.0f) << "row " << j;
        // Zeros are counted and skipped, so smallest and largest see only nonzero entries.
        if (r[c] == 0.0f) {
          ++zeros[c];
          continue;
        }
        smallest = std::min(smallest, r[c]);
        // The strict comparison keeps the first row that reaches the maximum. Later equal rows
        // only raise largest_count, and every count must be 1.
        if (r[c] > largest[c]) {
          largest[c] = r[c];
          largest_at[c] = j;
          largest_count[c] = 1;
        } else if (r[c] == largest[c]) {
          ++largest_count[c];
        }
      }
    }
    EXPECT_EQ(zeros, f.zeros);
    EXPECT_EQ(zero_rows, f.zero_rows);
    EXPECT_EQ(largest, f.largest);
    EXPECT_EQ(largest_at, f.largest_at);
    EXPECT_EQ(largest_count, (std::array<int, 3>{1, 1, 1}));
    EXPECT_EQ(smallest, f.smallest);
    EXPECT_EQ(loads[0], f.first);
    // The 17 rows of nodes without orbit tables are zero.
    for (int j = 809; j <= 818; ++j) EXPECT_TRUE(zero_row(loads[static_cast<std::size_t>(j - 1)])) << j;
    for (int j = f.no_tables_from; j < f.no_tables_from + 7; ++j)
      EXPECT_TRUE(zero_row(loads[static_cast<std::size_t>(j - 1)])) << j;
    // Ties the seven zero rows to the very end of the table.
    EXPECT_EQ(f.no_tables_from + 7, f.rows + 1);
  }
}

TEST(DeliverableTables, AshvelInternalRowsAndDulmarTellingRows) {
  const auto& ashvel = compiled_tables("ASHVEL").loads;
  // Every ASHVEL row from 911 to 990 must be zero.
  for (int j = 911; j <= 990; ++j) EXPECT_TRUE(zero_row(ashvel[static_cast<std::size_t>(j - 1)])) << j;

  const auto& dulmar = compiled_tables("DULMAR").loads;
  const std::vector<std::pair<int, std::array<float, 3>>> telling = {
      {1, {1.91267e-09f, 1.147867e-07f, 8.422012e-08f}},
      {808, {0.177549f, 0.019056f, 0.045618f}},
      {819, {1.090899f, 0.381352f, 1.038f}},
      {907, {1707.5148f, 468.47787f, 1307.0938f}},
      {988, {0.050558f, 0.087873f, 0.065292f}}};
  for (const auto& [j, row] : telling) EXPECT_EQ(dulmar[static_cast<std::size_t>(j - 1)], row) << j;
  for (int j : {809, 818, 989, 995}) EXPECT_TRUE(zero_row(dulmar[static_cast<std::size_t>(j - 1)])) << j;
  // Node 1's entry is stored widened, exactly.
  EXPECT_EQ(static_cast<double>(dulmar[0][0]), 1.912670022363727e-09);
  // Most internal nodes of dulmar carry small loads.
  int loaded_internal = 0;
  for (int j = 911; j <= 988; ++j) loaded_internal += !zero_row(dulmar[static_cast<std::size_t>(j - 1)]);
  // More than half of the 78 rows from 911 to 988 must be nonzero.
  EXPECT_GT(loaded_internal, 78 / 2);
}

TEST(DeliverableTables, BrimotAndDulmarShareTwelveNonZeroEntries) {
  const auto& b = compiled_tables("BRIMOT").loads;
  const auto& d = compiled_tables("DULMAR").loads;
  ASSERT_EQ(b.size(), d.size());
  int equal = 0;
  for (std::size_t j = 0; j < b.size(); ++j)
    for (std::size_t c = 0; c < 3; ++c) equal += b[j][c] != 0.0f && b[j][c] == d[j][c];
  EXPECT_EQ(equal, 12);
}

// Each table must list nodes 1 to 808 and then 819 to n + 10, skipping the 10 nodes 809 to 818, so
// n rows reach node n + 10. Its table positions, once sorted, must be exactly 1 to n.
TEST(DeliverableTables, PositionTablesArePermutationsOfTheLoadedNodes) {
  for (const std::string& name : deliverable_names()) {
    SCOPED_TRACE(name);
    const auto& rows = compiled_tables(name).positions;
    const int n = static_cast<int>(rows.size());
    std::vector<int> nodes, tables;
    for (const auto& [j, k] : rows) {
      nodes.push_back(j);
      tables.push_back(k);
    }
    std::vector<int> loaded;
    for (int j = 1; j <= 808; ++j) loaded.push_back(j);
    for (int j = 819; j <= n + 10; ++j) loaded.push_back(j);
    EXPECT_EQ(nodes, loaded);
    std::sort(tables.begin(), tables.end());
    for (int k = 1; k <= n; ++k) EXPECT_EQ(tables[static_cast<std::size_t>(k - 1)], k);
  }
  const auto& ashvel = compiled_tables("ASHVEL").positions;
  // 980 rows, so ASHVEL's last loaded node is 990.
  EXPECT_EQ(ashvel.size(), 980u);
  // A node missing from the map reads as 0 through operator[], which fails the check.
  std::map<int, int> at(ashvel.begin(), ashvel.end());
  const std::vector<std::pair<int, int>> telling = {{1, 1},     {2, 92},  {89, 980},  {90, 2},
                                                    {808, 976}, {819, 5}, {920, 128}, {990, 205}};
  for (const auto& [j, k] : telling) EXPECT_EQ(at[j], k) << j;
  // BRIMOT and DULMAR must share one position table, while ASHVEL and CORDANE must differ.
  EXPECT_EQ(compiled_tables("BRIMOT").positions, compiled_tables("DULMAR").positions);
  EXPECT_NE(compiled_tables("ASHVEL").positions, compiled_tables("CORDANE").positions);
  // ashvel and cordane have other sizes; their rows differ from brimot's too.
  for (const char* other : {"ASHVEL", "CORDANE"}) {
    const auto& x = compiled_tables(other).positions;
    const auto& b = compiled_tables("BRIMOT").positions;
    std::size_t same = 0;
    // Counts rows that are identical at the same index, over the shorter table's length.
    for (std::size_t i = 0; i < std::min(x.size(), b.size()); ++i) same += x[i] == b[i];
    EXPECT_LT(same, 20u) << other;
  }
}

// Orbit mean of a piecewise-linear table over the period of t.
double mean(const std::vector<double>& t, const std::vector<double>& y) {
  // Trapezoid rule over the samples, divided by the period. For example, t = {0, 2} and y = {1, 3}
  // give 4 / 2 = 2.
  double s = 0;
  for (std::size_t i = 0; i + 1 < t.size(); ++i) s += (y[i] + y[i + 1]) / 2 * (t[i + 1] - t[i]);
  return s / (t.back() - t.front());
}

TEST(DeliverableTables, OrbitTablesAveragedOverTheOrbitGiveTheLoadTable) {
  for (const std::string& name : deliverable_names()) {
    SCOPED_TRACE(name);
    const modelgen::Deliverable& m = generated(name);
    const auto& loads = compiled_tables(name).loads;
    const std::vector<double>& t = m.orbit_time;
    // Every orbit table has the same 29 sample times over a period of 5402.084449.
    ASSERT_EQ(t.size(), 29u);
    EXPECT_EQ(t.front(), 0.0);
    EXPECT_EQ(t.back(), 5402.084449);
    int failures = 0;
    for (std::size_t i = 0; i < m.loaded.size(); ++i) {
      const auto& row = loads[static_cast<std::size_t>(m.loaded[i] - 1)];
      for (std::size_t c = 0; c < 3; ++c) {
        const std::vector<double>& y = m.orbit[i][c];
        // The first and last samples must be equal, so the table closes over the orbit.
        bool ok = y.size() == 29 && y.front() == y.back();
        if (row[c] == 0.0f)
          ok = ok && std::all_of(y.begin(), y.end(), [](double v) { return v == 0.0; });
        else
          ok = ok && static_cast<float>(mean(t, y)) == row[c] &&
               std::all_of(y.begin(), y.end(), [](double v) { return v >= 0.0; });
        // Every bad cell is counted, but only the first four are reported.
        if (!ok && ++failures < 5) ADD_FAILURE() << "node " << m.loaded[i] << " column " << c + 1;
      }
    }
    EXPECT_EQ(failures, 0);
  }
}

TEST(DeliverableTables, FloatLiteralsReadBackExactly) {
  // Each literal the generator writes must parse back to the same float.
  for (float v : {0.0f, 1.0f, 1.038f, 4.17763e-11f, 1707.5148f, 3.0e7f})
    EXPECT_EQ(std::stof(modelgen::float_literal(v)), v) << modelgen::float_literal(v);
  // A whole value keeps a trailing ".0" before the f suffix.
  EXPECT_EQ(modelgen::float_literal(1.0f), "1.0f");
  EXPECT_EQ(modelgen::float_literal(0.0f), "0.0f");
}

}  // namespace
}  // namespace tnet::test
