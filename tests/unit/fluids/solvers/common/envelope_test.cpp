// The envelope solver against a dense Doolittle factorisation written here,
// on profile matrices of both kinds: first row equal to first column (the
// single-phase pressure system) and last rows of sub-networks that reach
// back to the sub-network's first row (the two-phase systems).
#include "fluids/solvers/common/envelope.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/param_names.hpp"

namespace tnet {
namespace {

using Dense = std::vector<std::vector<double>>;  // 0-based

// A profile: first and last columns by solution index (1-based, element 0
// unused), first rows derived from the last columns, diagonal positions.
struct Profile {
  int n = 0;
  std::vector<int> first, last, firstr, diag;
  int size = 0;
};

Profile make_profile(const std::vector<int>& first, const std::vector<int>& last) {
  Profile p;
  p.n = static_cast<int>(first.size());
  p.first = {0};
  p.last = {0};
  p.first.insert(p.first.end(), first.begin(), first.end());
  p.last.insert(p.last.end(), last.begin(), last.end());
  p.firstr.assign(p.n + 1, 0);
  for (int j = 1; j <= p.n; ++j) {
    int k = 1;
    while (p.last[k] < j) ++k;
    p.firstr[j] = k;
  }
  p.diag.assign(p.n + 1, 0);
  if (p.n > 0) p.diag[1] = 1;
  for (int i = 1; i < p.n; ++i) p.diag[i + 1] = p.diag[i] + (p.last[i] - i) + (i + 1 - p.first[i + 1]) + 1;
  p.size = p.n > 0 ? p.diag[p.n] + p.last[p.n] - p.n : 0;
  return p;
}

bool lower_in(const Profile& p, int i, int j) { return j >= p.first[i] && j < i; }
bool upper_in(const Profile& p, int k, int j) { return k >= p.firstr[j] && k < j; }
bool in_envelope(const Profile& p, int i, int j) { return i == j || lower_in(p, i, j) || upper_in(p, i, j); }

// A non-symmetric matrix with the profile's pattern and a strong diagonal.
Dense make_matrix(const Profile& p, unsigned seed) {
  Dense a(p.n, std::vector<double>(p.n, 0.0));
  unsigned x = seed;
  auto next = [&] {
    x = x * 1103515245u + 12345u;
    return static_cast<double>((x >> 8) % 100000u) / 100000.0;
  };
  for (int i = 1; i <= p.n; ++i) {
    double sum = 0.0;
    for (int j = 1; j <= p.n; ++j) {
      if (i == j || !in_envelope(p, i, j)) continue;
      a[i - 1][j - 1] = -(0.1 + 2.0 * next());
      sum += std::fabs(a[i - 1][j - 1]);
    }
    a[i - 1][i - 1] = sum + 0.5 + next();
  }
  return a;
}

std::vector<double> pack(const Profile& p, const Dense& a) {
  std::vector<double> s(std::max(p.size, 1), 0.0);
  for (int i = 1; i <= p.n; ++i)
    for (int j = p.first[i]; j <= p.last[i]; ++j) s[p.diag[i] - i + j - 1] = a[i - 1][j - 1];
  return s;
}

// L (unit, below the diagonal) and U in one dense matrix, no pivoting.
Dense dense_doolittle(Dense a) {
  const int n = static_cast<int>(a.size());
  for (int k = 0; k < n; ++k)
    for (int i = k + 1; i < n; ++i) {
      a[i][k] /= a[k][k];
      for (int j = k + 1; j < n; ++j) a[i][j] -= a[i][k] * a[k][j];
    }
  return a;
}

std::vector<double> dense_solve(const Dense& lu, std::vector<double> b) {
  const int n = static_cast<int>(b.size());
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < i; ++k) b[i] -= lu[i][k] * b[k];
  for (int i = n - 1; i >= 0; --i) {
    for (int k = i + 1; k < n; ++k) b[i] -= lu[i][k] * b[k];
    b[i] /= lu[i][i];
  }
  return b;
}

// Elements 1..n of a vector whose element 0 is unused.
Span1<double> one_based(std::vector<double>& v, int n) { return Span1<double>(v.data() + 1, n); }
Span1<const int> one_based(const std::vector<int>& v, int n) { return Span1<const int>(v.data() + 1, n); }

struct ProfileCase {
  std::string name;
  std::vector<int> first, last;
};
TNET_PRINT_CASE_AS(ProfileCase, name)

// Single-phase kind: first rows equal first columns (checked below).
// Two-phase kind: sub-networks 1..3 and 4..7, whose last rows begin at the
// sub-network's first row.
const ProfileCase kCases[] = {
    {"chain", {1, 1, 2, 3, 4}, {2, 3, 4, 5, 5}},
    {"banded", {1, 1, 1, 2, 4, 5}, {3, 4, 4, 5, 6, 6}},
    {"two_loops", {1, 1, 2, 4, 4, 5}, {2, 3, 3, 5, 6, 6}},
    {"sub_networks", {1, 1, 1, 4, 4, 5, 4}, {2, 3, 3, 5, 6, 7, 7}},
    {"full", {1, 1, 1, 1}, {4, 4, 4, 4}},
};

class EnvelopeProfiles : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(EnvelopeProfiles, FactorsAndSolutionMatchDenseLu) {
  const Profile p = make_profile(GetParam().first, GetParam().last);
  const bool two_phase_kind = GetParam().name == "sub_networks";
  EXPECT_EQ(two_phase_kind, p.firstr != p.first) << "the case list's kinds";
  const Dense a = make_matrix(p, 777u + static_cast<unsigned>(p.n));
  const Dense lu = dense_doolittle(a);

  // Fill-in stays inside the envelope.
  for (int i = 1; i <= p.n; ++i) {
    for (int j = 1; j <= p.n; ++j) {
      if (in_envelope(p, i, j)) continue;
      EXPECT_EQ(lu[i - 1][j - 1], 0.0) << i << "," << j;
    }
  }

  std::vector<double> s = pack(p, a);
  int ierr = 0;
  FHSFCT(one_based(p.diag, p.n), one_based(p.first, p.n), p.n, one_based(p.firstr, p.n), p.size,
         Span1<double>(s.data(), p.size), ierr);
  ASSERT_EQ(ierr, 0);
  for (int i = 1; i <= p.n; ++i) {
    for (int j = p.first[i]; j <= p.last[i]; ++j) {
      if (!in_envelope(p, i, j)) continue;
      EXPECT_NEAR(s[p.diag[i] - i + j - 1], lu[i - 1][j - 1], 1e-13 * (1.0 + std::fabs(lu[i - 1][j - 1])))
          << i << "," << j;
    }
  }

  // The driver on a fresh copy, with a solution order that is not the
  // identity, so that the current values are reached through it.
  std::vector<double> b(p.n);
  for (int i = 0; i < p.n; ++i) b[i] = 1.0 + 0.5 * i - 0.25 * i * i;
  const std::vector<double> expected = dense_solve(lu, b);
  std::vector<int> order(p.n + 1, 0);
  for (int i = 1; i <= p.n; ++i) order[i] = p.n + 1 - i;
  std::vector<double> curr(p.n + 1, 0.0);
  for (int f = 1; f <= p.n; ++f) curr[f] = 0.1 * f;
  std::vector<double> x(b.begin(), b.end());
  s = pack(p, a);
  double dmax = -1.0;
  int node = -1;
  std::string routin(6, '?');
  if (two_phase_kind) {
    FHSKS1(Span1<double>(s.data(), p.size), one_based(p.diag, p.n), one_based(p.first, p.n),
           one_based(p.last, p.n), p.n, one_based(order, p.n), one_based(p.firstr, p.n), p.size,
           Span1<double>(x.data(), p.n), one_based(curr, p.n), dmax, node, routin);
  } else {
    std::vector<int> iwork;
    std::vector<int> inverse(p.n + 1, 0);
    for (int i = 1; i <= p.n; ++i) inverse[order[i]] = i;
    for (const std::vector<int>* seg :
         std::initializer_list<const std::vector<int>*>{&order, &inverse, &p.first, &p.last, &p.diag})
      iwork.insert(iwork.end(), seg->begin() + 1, seg->end());
    FHSKSV(Span1<double>(s.data(), p.size), p.n, p.size, Span1<double>(x.data(), p.n), one_based(curr, p.n),
           dmax, node, routin, Span1<const int>(iwork.data(), 5LL * p.n));
  }
  EXPECT_EQ(node, 0);
  EXPECT_EQ(routin, "??????");
  double want_dmax = 0.0;
  for (int i = 1; i <= p.n; ++i) {
    EXPECT_NEAR(x[i - 1], expected[i - 1], 1e-12 * (1.0 + std::fabs(expected[i - 1])));
    EXPECT_EQ(curr[order[i]], x[i - 1]);
    const double d = x[i - 1] - 0.1 * order[i];
    if (std::fabs(d) > std::fabs(want_dmax)) want_dmax = d;
  }
  EXPECT_EQ(dmax, want_dmax);
  EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](double v) { return v == 0.0; }));
}

INSTANTIATE_TEST_SUITE_P(Cases, EnvelopeProfiles, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ProfileCase>& param) { return param.param.name; });

// One small system solved through FHSKSV with the identity order unless
// given: returns NODE; the matrix must be zero afterwards.
struct SmallResult {
  int node;
  std::string routin;
  double dmax;
  std::vector<double> x, curr;
};

SmallResult solve_full(const std::vector<double>& dense_rows, const std::vector<double>& rhs,
                       std::vector<int> order, std::vector<double> curr) {
  const int n = static_cast<int>(rhs.size());
  std::vector<int> inverse(n), first(n, 1), last(n, n), diag(n);
  for (int i = 0; i < n; ++i) {
    inverse[order[i] - 1] = i + 1;
    diag[i] = i * n + i + 1;
  }
  std::vector<int> iwork;
  for (const auto* seg : {&order, &inverse, &first, &last, &diag})
    iwork.insert(iwork.end(), seg->begin(), seg->end());
  std::vector<double> a = dense_rows, x = rhs;
  SmallResult r{0, std::string(6, ' '), 0.0, {}, {}};
  curr.insert(curr.begin(), 0.0);  // 1-based by fluid node
  FHSKSV(Span1<double>(a.data(), n * n), n, n * n, Span1<double>(x.data(), n),
         Span1<double>(curr.data() + 1, n), r.dmax, r.node, r.routin,
         Span1<const int>(iwork.data(), 5LL * n));
  EXPECT_TRUE(std::all_of(a.begin(), a.end(), [](double v) { return v == 0.0; }));
  r.x = x;
  r.curr.assign(curr.begin() + 1, curr.end());
  return r;
}

TEST(EnvelopeSmall, OneByOne) {
  SmallResult ok = solve_full({2.0}, {4.0}, {1}, {0.5});
  EXPECT_EQ(ok.node, 0);
  EXPECT_EQ(ok.x[0], 2.0);
  EXPECT_EQ(ok.curr[0], 2.0);
  EXPECT_EQ(ok.dmax, 1.5);

  SmallResult tiny = solve_full({9.0e-38}, {4.0}, {1}, {0.5});
  EXPECT_EQ(tiny.node, 1);
  EXPECT_EQ(tiny.routin, "FHSFCT");
  EXPECT_EQ(tiny.dmax, 0.0);
  EXPECT_EQ(tiny.x[0], 4.0);  // the unknown vector keeps what the caller put in
  EXPECT_EQ(tiny.curr[0], 0.5);
}

TEST(EnvelopeSmall, PivotThatVanishesThroughEliminationIsFoundAtItsRow) {
  // Full 2 x 2 of ones: U(2, 2) = 0. Solution index 2 holds fluid node 1.
  SmallResult r = solve_full({1.0, 1.0, 1.0, 1.0}, {1.0, 2.0}, {2, 1}, {7.0, 8.0});
  EXPECT_EQ(r.node, 1);
  EXPECT_EQ(r.routin, "FHSFCT");
  EXPECT_EQ(r.dmax, 0.0);
  EXPECT_EQ(r.curr, (std::vector<double>{7.0, 8.0}));

  // The factors themselves: U(1,1) = 1, L(2,1) = 1, U(1,2) = 1, U(2,2) = 0.
  std::vector<double> a{1.0, 1.0, 1.0, 1.0};
  std::vector<int> first{1, 1}, diag{1, 4};
  int ierr = 0;
  FHSFCT(Span1<const int>(diag.data(), 2), Span1<const int>(first.data(), 2), 2,
         Span1<const int>(first.data(), 2), 4, Span1<double>(a.data(), 4), ierr);
  EXPECT_EQ(ierr, 2);
  EXPECT_EQ(a, (std::vector<double>{1.0, 1.0, 1.0, 0.0}));
}

TEST(EnvelopeSmall, SingularRowOfALargerSystemIsReportedThroughTheOrder) {
  // Row 3 is row 1 plus row 2: the pivot of solution index 3 vanishes.
  SmallResult r =
      solve_full({4.0, 1.0, 0.0, 1.0, 3.0, 1.0, 5.0, 4.0, 1.0}, {1.0, 1.0, 1.0}, {3, 1, 2}, {0.0, 0.0, 0.0});
  EXPECT_EQ(r.node, 2);
  EXPECT_EQ(r.routin, "FHSFCT");
}

TEST(EnvelopeSmall, LargestChangeKeepsItsSignAndTheFirstOfEqualMagnitudes) {
  // Identity system: the solution is the right-hand side.
  const std::vector<double> eye{1, 0, 0, 0, 1, 0, 0, 0, 1};
  EXPECT_EQ(solve_full(eye, {3.0, -5.0, 1.0}, {1, 2, 3}, {0.0, 0.0, 0.0}).dmax, -5.0);
  EXPECT_EQ(solve_full(eye, {4.0, -4.0, 1.0}, {1, 2, 3}, {0.0, 0.0, 0.0}).dmax, 4.0);
  EXPECT_EQ(solve_full(eye, {4.0, -4.0, 1.0}, {2, 1, 3}, {0.0, 0.0, 0.0}).dmax, 4.0);
  EXPECT_EQ(solve_full(eye, {-4.0, 4.0, 1.0}, {1, 2, 3}, {0.0, 0.0, 0.0}).dmax, -4.0);
}

TEST(EnvelopeSmall, SubstitutionReportsTheLastZeroDiagonalAndLeavesTheVectorAlone) {
  // Factors of an upper-triangular 3 x 3 stored in full, diagonals 1, 0, 0.
  std::vector<double> a{1.0, 2.0, 3.0, 0.0, 0.0, 4.0, 0.0, 0.0, 0.0};
  std::vector<int> first{1, 1, 1}, last{3, 3, 3}, diag{1, 5, 9};
  std::vector<double> x{1.0, 2.0, 3.0};
  int ierr = 0;
  FHSSUB(Span1<const int>(first.data(), 3), Span1<const int>(last.data(), 3),
         Span1<const int>(diag.data(), 3), Span1<const double>(a.data(), 9), 3, 9, Span1<double>(x.data(), 3),
         ierr);
  EXPECT_EQ(ierr, 3);
  EXPECT_EQ(x, (std::vector<double>{1.0, 2.0, 3.0}));
}

TEST(EnvelopeSmall, EmptySystemDoesNothing) {
  double a = 5.0, x = 1.0, curr = 2.0, dmax = 3.0;
  int node = 9;
  std::string routin = "XXXXXX";
  int iwork = 0;
  FHSKSV(Span1<double>(&a, 1), 0, 0, Span1<double>(&x, 0), Span1<double>(&curr, 0), dmax, node, routin,
         Span1<const int>(&iwork, 0));
  EXPECT_EQ(dmax, 0.0);
  EXPECT_EQ(node, 0);
  EXPECT_EQ(a, 5.0);  // SIZE 0 clears nothing
  EXPECT_EQ(curr, 2.0);
}

}  // namespace
}  // namespace tnet
