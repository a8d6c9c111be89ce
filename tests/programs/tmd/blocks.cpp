// The operation blocks of TMDMOD. EXECUTION stands in for a solver: it
// calls VARIABLES2 and OUTPUTS at the output times 0, 10, 20 ... (and a
// second time from 0 when RESTART is 1), changing node, conductor and user
// entity values between them. OUTPUTS prints every value it is about to
// write (lines beginning " TMD ") and calls DMPTMD and PARWRT as the
// deliverables' OUTPUTS blocks do; in MODE 4 it kills its own process right
// after the second output time's DMPTMD, in MODE 5 once its TMD file takes
// its name, holding the first output time; in MODE 6 it stops itself there
// (SIGSTOP) until it is continued. The environment variable
// TMDMOD_SIGNAL="N:created" makes the program raise signal N once its TMD
// file takes its name;
// "N:output2" right after the second output time's DMPTMD; "N,M:point"
// raises N, then M 2 ms later.
#include <csignal>
#include <string>

#include "diagnostics/edit.hpp"
#include "diagnostics/listing.hpp"
#include "diagnostics/messages.hpp"
#include "model/checked_store.hpp"
#include "model_program.hpp"
#include "results/results.hpp"
#include "store/control_constants.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"
#include "support/signal_plan.hpp"

namespace tnet {

namespace {

// The main model's integer user constants, in name order.
enum Constant { kFailAt = 1, kMode, kOutputs, kRestart, kSubOutput };
int constant(Constant k) { return checked_store().UCNI(checked_store().MDIR(mdir::kUserInts, 1) + k); }

void print(std::string_view what, int i, double v, char letter = ' ') {
  listing_line(edit::Record().A(" TMD ").A(what).I(6, i).E(24, 15, v).A(" ").A(std::string(1, letter)).str());
}

// New values for output K (K = 0 keeps the loaded ones).
void change_values(int k) {
  CheckedStore s = checked_store();
  const int nnt = s.FLAGS(flag::kThermalNodes), nnf = s.FLAGS(flag::kFluidNodes);
  if (k > 0) {
    for (int n = 1; n <= nnt; ++n) s.TEMP(n) += 0.5 * n;
    for (int f = 1; f <= nnf; ++f) s.FTEMP(f) += 1.0;
    for (int c = 1; c <= s.FLAGS(flag::kGL); ++c) s.GLIN(c) *= 2.0;
    for (int c = 1; c <= s.FLAGS(flag::kGF); ++c) s.GFLO(c) *= 3.0;
    for (int l = 1; l <= s.FLAGS(flag::kLinks); ++l) s.FMFLO(l) *= 1.5;
    s.GLST(3) = 'I';  // switched off from the second output on
  }
  for (int l = 1; l <= s.FLAGS(flag::kLinks); ++l) s.FGP(l) = 0.25 * l + k;
  s.LABEL(1) = "one-" + std::to_string(k);
  const int R = s.SPRSIZ(5), I = s.SPRSIZ(4), K = s.SPRSIZ(3);
  for (int n = 1; n <= nnt; ++n) {
    for (int i = 1; i <= R; ++i) s.SPRNR((i - 1) * nnt + n) = s.TEMP(n) + 0.25 * i;
    for (int i = 1; i <= I; ++i) s.SPRNI((i - 1) * nnt + n) = 100 * k + n;
    for (int i = 1; i <= K; ++i) s.SPRNC((i - 1) * nnt + n) = "note-" + std::to_string(k);
  }
  for (int f = 1; f <= nnf; ++f) {
    for (int i = 1; i <= R; ++i) s.FSPRNR((i - 1) * nnf + f) = s.FTEMP(f) - 0.25 * i;
    for (int i = 1; i <= I; ++i) s.FSPRNI((i - 1) * nnf + f) = -(100 * k + f);
    for (int i = 1; i <= K; ++i) s.FSPRNC((i - 1) * nnf + f) = "fnote-" + std::to_string(k);
  }
}

// Raises the signals TMDMOD_SIGNAL plans at `point`, 2 ms apart.
void raise_planned(std::string_view point) {
  test::raise_signals(test::planned_signals("TMDMOD_SIGNAL", point), test::kNsPerSecond / 500);
}

}  // namespace

void IN0001() {
  if (constant(kMode) == 5) set_tmd_created_observer([] { std::raise(SIGKILL); });
  if (constant(kMode) == 6) set_tmd_created_observer([] { std::raise(SIGSTOP); });
  cc::OPBLOK() = "INITIAL";
  cc::MODEL() = 1;
  cc::OPBLOK() = "";
  if (!test::planned_signals("TMDMOD_SIGNAL", "created").empty())
    set_tmd_created_observer([] { raise_planned("created"); });
}

void EXECTN() {
  cc::MODULE() = "TMDRUN";
  int writes = 0;
  for (int pass = 0; pass <= constant(kRestart); ++pass) {
    for (int k = 0; k < constant(kOutputs); ++k) {
      cc::TIMEN() = 10.0 * k;
      change_values(k + pass);
      V20001();
      if (constant(kSubOutput) > 0) cc::MODEL() = constant(kSubOutput);
      OUTPUT();
      cc::MODEL() = 1;
      if (++writes == constant(kFailAt)) SETERX("EXECUTION asked to fail", 4, 1, "EXECTN");
    }
  }
}

void V10001() {}

void V20001() {
  cc::OPBLOK() = "VARIABLES2";
  cc::MODEL() = 1;
  cc::OPBLOK() = "";
  PARWRT("VARIABLES2");
}

void OUTPUT() {
  if (!(cc::OUTIME() == "ALL")) return;
  cc::OPBLOK() = "OUTPUTS";
  CheckedStore s = checked_store();
  print("TIMEN", 0, cc::TIMEN());
  const int nnt = s.FLAGS(flag::kThermalNodes), nnf = s.FLAGS(flag::kFluidNodes);
  for (int n = 1; n <= nnt; ++n) print("T", n, s.TEMP(n), s.STATUS(n));
  for (int f = 1; f <= nnf; ++f) print("FT", f, s.FTEMP(f), s.FLSTT(f));
  for (int c = 1; c <= s.FLAGS(flag::kGL); ++c) print("GL", c, s.GLIN(c), s.GLST(c));
  for (int c = 1; c <= s.FLAGS(flag::kGR); ++c) print("GR", c, s.GRAD(c), s.GRST(c));
  for (int c = 1; c <= s.FLAGS(flag::kGF); ++c) print("GF", c, s.GFLO(c), s.GFST(c));
  for (int l = 1; l <= s.FLAGS(flag::kLinks); ++l) print("M", l, s.FMFLO(l), s.FLST(l));
  for (int l = 1; l <= s.FLAGS(flag::kLinks); ++l) print("GP", l, s.FGP(l), s.FLST(l));
  switch (constant(kMode)) {
    case 1:
      DMPTMD(" ", "NODES(L)", 1, " ");
      break;
    case 2:
      DMPTMD(" ", "NODES, CONDUCTORS", 1, "missing-dir/OUT");
      break;
    case 3:
      DMPTMD("#1-2", "NODES(T), CONDUCTORS(GL)", 1, " ");
      break;
    case 4:
      // Killed right after the second output time's DMPTMD, as a user or the
      // system may kill a run.
      DMPTMD(" ", "NODES, CONDUCTORS", 1, " ");
      if (cc::TIMEN() == 10.0) std::raise(SIGKILL);
      break;
    default:
      DMPTMD(" ", "NODES, CONDUCTORS", 1, " ");
      break;
  }
  if (cc::TIMEN() == 10.0) raise_planned("output2");
  cc::OPBLOK() = "";
  PARWRT("OUTPUTS");
}

}  // namespace tnet
