// The operation blocks of GFFMOD. EXECUTION stands in for the case driver
// and a solver: it sets PARNUM and PARCHR as PAROPT and PARFIL do, and for
// each case calls VARIABLES2 and OUTPUTS at the output times 0, 10, 20 ...
// Before every call of PARWRT that writes (the block that OUTPUT_FROM
// names) it prints the values the GFF file must hold, each line beginning
// " GFF ".
//
// The run comes from the file GFFRUN in the working directory, one
// "key=value" a line (all optional):
//   list=    the GFF entity list (blank)
//   from=    OUTPUT_FROM: 0 OUTPUTS, 1 VARIABLES2 (0)
//   cases=   the cases, 0 (base name MAIN, "ORIGINAL") and on (MAIN_1 ...) (1)
//   outputs= output times per cycle (2)
//   cycles=  times each case runs its output times from 0 (1)
//   fail_at= a FATAL ERROR after this many writing calls (0: never)
#include <fstream>
#include <string>

#include "diagnostics/edit.hpp"
#include "diagnostics/listing.hpp"
#include "diagnostics/messages.hpp"
#include "diagnostics/undefined.hpp"
#include "model/checked_store.hpp"
#include "model_program.hpp"
#include "results/results.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/run_state.hpp"
#include "store/store.hpp"

namespace tnet {

namespace {

struct Run {
  std::string list;
  int from = 0, cases = 1, outputs = 2, cycles = 1, fail_at = 0;
};

Run read_run() {
  Run r;
  std::ifstream in("GFFRUN");
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "list") r.list = value;
    if (key == "from") r.from = std::stoi(value);
    if (key == "cases") r.cases = std::stoi(value);
    if (key == "outputs") r.outputs = std::stoi(value);
    if (key == "cycles") r.cycles = std::stoi(value);
    if (key == "fail_at") r.fail_at = std::stoi(value);
  }
  return r;
}

int writes = 0;  // writing calls of PARWRT so far (this program's own count)
int fail_at = 0;

std::string real(double v) { return SLUNDF(v) ? std::string("NULL") : edit::E(24, 15, v); }

void print(const std::string& what) { listing_line(" GFF " + what); }

std::string model_node(int model, int user) { return std::to_string(model) + " " + std::to_string(user); }

// The values the next data block must hold.
void print_values() {
  CheckedStore s = checked_store();
  print("TIME " + real(cc::TIMEN()));
  const int nsub = s.FLAGS(flag::kSubmodels);
  for (int m = 1; m <= nsub; ++m) {
    for (int n = s.MDIR(mdir::kThermalNodes, m) + 1; n <= s.MDIR(mdir::kThermalNodes, m + 1); ++n)
      print("T " + model_node(m, s.NUMBR(n)) + " " + real(s.TEMP(n)) + " " + real(s.SPRNR(n)) + " " +
            std::to_string(s.SPRNI(n)) + " \"" + std::string(s.SPRNC(n).trim()) + "\"");
    for (int f = s.MDIR(mdir::kFluidNodes, m) + 1; f <= s.MDIR(mdir::kFluidNodes, m + 1); ++f)
      print("FT " + model_node(m, s.FNUMB(f)) + " " + real(s.FTEMP(f)));
  }
  for (int c = 1; c <= s.FLAGS(flag::kGV); ++c) print("GV " + std::to_string(c) + " " + real(s.GVEW(c)));
  for (int l = 1; l <= s.FLAGS(flag::kLinks); ++l)
    print("M " + std::to_string(l) + " " + real(s.FMFLO(l)) + " " + real(s.FGP(l)));
  for (int m = 1; m <= nsub; ++m) {
    const int ints =
        (m == nsub ? s.FLAGS(flag::kUserInts) : s.MDIR(mdir::kUserInts, m + 1)) - s.MDIR(mdir::kUserInts, m);
    for (int k = 1; k <= ints; ++k)
      print("IC " + std::to_string(m) + " " + std::string(s.NAMU(s.MDIR(mdir::kIntNames, m) + k).trim()) +
            " " + std::to_string(s.UCNI(s.MDIR(mdir::kUserInts, m) + k)));
    const int reals = (m == nsub ? s.FLAGS(flag::kUserReals) : s.MDIR(mdir::kUserReals, m + 1)) -
                      s.MDIR(mdir::kUserReals, m);
    for (int k = 1; k <= reals; ++k)
      print("RC " + std::to_string(m) + " " + std::string(s.NAMU(s.MDIR(mdir::kRealNames, m) + k).trim()) +
            " " + real(s.UCNR(s.MDIR(mdir::kUserReals, m) + k)));
  }
}

// The values of output k of case c: the loaded ones, with every temperature
// raised by c + k and the real constant K by k; the user defined entities
// of internal node n: HEATFLUX 10 n (node 2 undefined), ICOUNT n (node 3
// the lowest integer), NOTE blank for node 1, else "note n"; of fluid node
// f: 20 f, -f and "fluid f".
void change_values(int c, int k) {
  CheckedStore s = checked_store();
  const int nnt = s.FLAGS(flag::kThermalNodes), nnf = s.FLAGS(flag::kFluidNodes);
  if (c + k > 0) {
    for (int n = 1; n <= nnt; ++n) s.TEMP(n) += 1.0;
    for (int f = 1; f <= nnf; ++f) s.FTEMP(f) += 1.0;
  }
  if (k > 0) s.UCNR(s.MDIR(mdir::kUserReals, 1) + 1) += 1.0;
  for (int n = 1; n <= nnt; ++n) {
    s.SPRNR(n) = 10.0 * n;
    s.SPRNI(n) = n == 3 ? -2147483647 - 1 : n;
    s.SPRNC(n) = n == 1 ? std::string() : "note " + std::to_string(n);
  }
  SETUND(s.SPRNR(2));
  for (int f = 1; f <= nnf; ++f) {
    s.FSPRNR(f) = 20.0 * f;
    s.FSPRNI(f) = -f;
    s.FSPRNC(f) = "fluid " + std::to_string(f);
  }
}

void counted_write() {
  print_values();
  ++writes;
}

}  // namespace

void IN0001() {
  cc::OPBLOK() = "INITIAL";
  cc::MODEL() = 1;
  cc::OPBLOK() = "";
}

void EXECTN() {
  cc::MODULE() = "GFFRUN";
  const Run run = read_run();
  fail_at = run.fail_at;
  ParameterBlocks& par = run_state().par;
  par.IGFF = 1;
  par.GFFENT = run.list;
  par.IOUTFROM = run.from;
  for (int c = 0; c < run.cases; ++c) {
    par.ICASE = c;
    par.CASEBASE = c == 0 ? std::string("MAIN") : "MAIN_" + std::to_string(c);
    cc::PARNAM() = c == 0 ? std::string("ORIGINAL") : "CASE " + std::to_string(c);
    for (int cycle = 0; cycle < run.cycles; ++cycle)
      for (int k = 0; k < run.outputs; ++k) {
        cc::TIMEN() = 10.0 * k;
        change_values(c, k);
        V20001();
        OUTPUT();
      }
  }
}

void V10001() {}

void V20001() {
  cc::OPBLOK() = "VARIABLES2";
  cc::MODEL() = 1;
  cc::OPBLOK() = "";
  if (run_state().par.IOUTFROM != 0) counted_write();
  PARWRT("VARIABLES2");
  if (run_state().par.IOUTFROM != 0 && writes == fail_at) SETERX("EXECUTION asked to fail", 4, 1, "EXECTN");
}

void OUTPUT() {
  if (!(cc::OUTIME() == "ALL")) return;
  cc::OPBLOK() = "OUTPUTS";
  cc::OPBLOK() = "";
  if (run_state().par.IOUTFROM == 0) counted_write();
  PARWRT("OUTPUTS");
  if (run_state().par.IOUTFROM == 0 && writes == fail_at) SETERX("EXECUTION asked to fail", 4, 1, "EXECTN");
}

}  // namespace tnet
