// The operation blocks of ORBITER1X, written as a generated model's are.
// INITIAL prints the case number and a temperature, so that a test sees
// when it ran and on what data; EXECUTION prints the values the parameter
// cases change and runs a short transient with the Crank-Nicolson solver
// from TIMEO = 0 (outputs at every OUTINT); VARIABLES2 and OUTPUTS end with
// PARWRT, as generated blocks do, so the per-case files follow the
// "$PARAMETERS" options.
//
// Lines printed (values F-formatted, nodes in internal order 1..7):
//   " INITIAL CASE=n T1=..."
//   " EXECUTION CASE=n TIMEND=... POWER=... EFF=... GL12=... HTR=h1 h2 h3 h4"
//   " EXECUTION QI=...", " EXECUTION EPS=...", " EXECUTION T=..." (7 values)
//   " EXECUTION STATUS=<7 node letters> GRST=<every GR letter>"
//   " END CASE=n TIMEN=... T1=..."
//   " V2 CASE=n TIMEN=..." after every accepted step (VARIABLES2)
#include <array>
#include <string>

#include "diagnostics/edit.hpp"
#include "diagnostics/listing.hpp"
#include "model/checked_store.hpp"
#include "model_program.hpp"
#include "parameters/arrays.hpp"
#include "results/results.hpp"
#include "solvers/solvers.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/run_state.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

constexpr int kPanel = 2;

// A real user constant of submodel m by name.
double& real_constant(int m, std::string_view name) {
  CheckedStore s = checked_store();
  const int nsub = s.FLAGS(flag::kSubmodels);
  const int first = s.MDIR(mdir::kUserReals, m);
  const int last = m == nsub ? s.FLAGS(flag::kUserReals) : s.MDIR(mdir::kUserReals, m + 1);
  for (int k = 1; k <= last - first; ++k)
    if (s.NAMU(s.MDIR(mdir::kRealNames, m) + k).trim() == name) return s.UCNR(first + k);
  static double none = 0.0;
  return none;
}

// The data start of HTR, the main model's first array, in ARRR.
int htr_start() {
  int start = 0, type = 0, ndim = 0, rflag = 0, status = 0;
  std::array<int, 3> dims{};
  ArrayRanges ranges{};
  PARAIN(checked_store().MDIR(mdir::kArrays, 1) + 1, "(*)", start, type, ndim, dims, ranges, rflag, status);
  return status == 0 ? start : 0;
}

int nodes() { return checked_store().FLAGS(flag::kThermalNodes); }

template <class Get>
std::string values(int w, int d, int n, Get get) {
  edit::Record r;
  for (int i = 1; i <= n; ++i) r.F(w, d, get(i));
  return r.str();
}

std::string case_number() { return std::to_string(run_state().par.ICASE); }

}  // namespace

void IN0001() {
  cc::OPBLOK() = "INITIAL";
  cc::MODEL() = 1;
  listing_line(
      edit::Record().A(" INITIAL CASE=").A(case_number()).A(" T1=").F(9, 3, checked_store().TEMP(1)).str());
  cc::OPBLOK() = "";
}

void EXECTN() {
  CheckedStore s = checked_store();
  const int htr = htr_start();
  listing_line(edit::Record()
                   .A(" EXECUTION CASE=")
                   .A(case_number())
                   .A(" TIMEND=")
                   .F(10, 2, cc::TIMEND())
                   .A(" POWER=")
                   .F(8, 3, real_constant(1, "POWER"))
                   .A(" EFF=")
                   .F(8, 3, real_constant(kPanel, "EFF"))
                   .A(" GL12=")
                   .F(8, 4, s.GLIN(1))
                   .A(" HTR=")
                   .A(values(8, 3, 4, [&](int i) { return htr > 0 ? s.ARRR(htr + i - 1) : 0.0; }))
                   .str());
  listing_line(" EXECUTION QI=" + values(9, 3, nodes(), [&](int n) { return s.QINT(n); }));
  listing_line(" EXECUTION EPS=" + values(8, 4, nodes(), [&](int n) { return s.EMM(n); }));
  listing_line(" EXECUTION T=" + values(9, 3, nodes(), [&](int n) { return s.TEMP(n); }));
  std::string status, grst;
  for (int n = 1; n <= nodes(); ++n) status += s.STATUS(n);
  for (int c = 1; c <= s.FLAGS(flag::kGR); ++c) grst += s.GRST(c);
  listing_line(" EXECUTION STATUS=" + status + " GRST=" + grst);

  cc::TIMEO() = 0.0;
  SLCRNC();
  listing_line(edit::Record()
                   .A(" END CASE=")
                   .A(case_number())
                   .A(" TIMEN=")
                   .F(8, 2, cc::TIMEN())
                   .A(" T1=")
                   .F(9, 3, s.TEMP(1))
                   .str());
}

void V10001() {
  cc::OPBLOK() = "VARIABLES1";
  cc::MODEL() = 1;
  cc::OPBLOK() = "";
}

void V20001() {
  cc::OPBLOK() = "VARIABLES2";
  cc::MODEL() = 1;
  cc::STEPCT() += 1;
  listing_line(edit::Record().A(" V2 CASE=").A(case_number()).A(" TIMEN=").F(8, 2, cc::TIMEN()).str());
  cc::OPBLOK() = "";
  PARWRT("VARIABLES2");
}

void OUTPUT() {
  if (!text::equal(cc::OUTIME().view(), "ALL")) return;
  cc::OPBLOK() = "OUTPUTS";
  cc::OPBLOK() = "";
  PARWRT("OUTPUTS");
}

}  // namespace tnet
