// libFuzzer target of the parameters file: the first line of an input is
// read as the "$PARAMETERS" line (PAROPT), the rest as the statements of
// cases (PARAMC, called again after every case header, as the case driver
// does), over PARMOD (tests/support/param_model.hpp). Between inputs the
// loaded store is put back from a copy and the listing goes nowhere.
//
// Besides what the sanitizers and the store's bound checks catch, each input
// must leave both work-space tops where they were and store no real value
// that is not finite (undefined values excepted). A run end (a FATAL ERROR
// or ERROR) throws through the exit hook instead of ending the process; it
// is counted and reported when the fuzzer stops, and the first input that
// caused one is kept in "run-end-input".
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "diagnostics/messages.hpp"
#include "diagnostics/strings.hpp"
#include "diagnostics/undefined.hpp"
#include "io/units.hpp"
#include "model_program.hpp"
#include "parameters/parameters.hpp"
#include "store/layout.hpp"
#include "store/run_state.hpp"
#include "store/state/unit_numbers.hpp"
#include "store/store.hpp"
#include "support/param_model.hpp"

// The operation blocks a program that links the runtime defines; no block
// runs here.
namespace tnet {
void IN0001() {}
void EXECTN() {}
void V10001() {}
void V20001() {}
void OUTPUT() {}
}  // namespace tnet

namespace {

using namespace tnet;

struct RunEnded {
  int status;
};

ModelStore* g_loaded = nullptr;  // the store as loaded
std::FILE* g_null = nullptr;     // the listing's sink
long long g_run_ends = 0;
std::filesystem::path g_dir;

// At exit: the count of run ends, and the working directory removed unless
// it keeps an input that ended the run.
void report() {
  std::fprintf(stderr, "paramc_fuzz: %lld input(s) ended the run\n", g_run_ends);
  std::error_code ec;
  if (g_run_ends == 0) std::filesystem::remove_all(g_dir, ec);
}

// The state of a fresh run: the store as loaded, the listing silenced, the
// run end thrown.
void fresh_run() {
  store() = *g_loaded;
  io::reset_units();
  io::set_standard_output(g_null);
  set_exit_hook([](int status) { throw RunEnded{status}; });
}

[[noreturn]] void finding(const char* what) {
  std::fprintf(stderr, "paramc_fuzz: %s\n", what);
  std::abort();
}

// No real value the statements can change may be left neither finite nor
// undefined.
void check_reals() {
  ModelStore& s = store();
  const Block<double>* blocks[] = {
      &s.TEMP, &s.CAP,   &s.QINT, &s.QALB,  &s.QEAR,   &s.QSOL,         &s.QRES,         &s.AREA,
      &s.APS,  &s.EMM,   &s.FXNT, &s.FTEMP, &s.FPRESS, &s.GLIN.block(), &s.GRAD.block(), &s.GFLO.block(),
      &s.GVEW, &s.FMFLO, &s.FGP,  &s.UCNR,  &s.ARRR,   &s.GLOR,         &s.SPRNR,        &s.FSPRNR};
  for (const Block<double>* b : blocks)
    for (long long i = 1; i <= b->size(); ++i) {
      const double x = (*b)(i);
      if (!std::isfinite(x) && !SLUNDF(x)) finding("a value that is not finite was stored");
    }
}

void run_input(std::string_view input) {
  const std::size_t eol = input.find('\n');
  const std::string_view options = input.substr(0, eol);
  const std::string_view statements =
      eol == std::string_view::npos ? std::string_view() : input.substr(eol + 1);

  // The options line, compacted as the case driver passes it.
  FStr<256> line;
  int inquote = 0, count = 0;
  SDBLKH(options, inquote, line.ref(), count);
  ParameterBlocks& par = run_state().par;
  int check = 0, parmonly = 0, ierr = 0;
  PAROPT(line.view(), check, parmonly, par.IOUTPUT, par.ICSV, par.ICSVOUT, par.IGFF, par.ITMD, par.IOUTFROM,
         par.CSVENT.ref(), par.GFFENT.ref(), par.TMDENT.ref(), ierr);

  {
    std::ofstream out(g_dir / "CASE.PAR", std::ios::binary | std::ios::trunc);
    out.write(statements.data(), static_cast<std::streamsize>(statements.size()));
  }
  if (io::open(unit::kParameters, (g_dir / "CASE.PAR").string(), io::Form::Formatted, "OLD",
               io::Access::Read) != 0)
    finding("the parameters file did not open");
  const ModelStore& s = store();
  const int worki_top = s.FLAGS(flag::kWorkiTop), work_top = s.FLAGS(flag::kWorkTop);
  int ios = 0;
  while (ios == 0) {  // each call reads at least one line, so this ends
    int failed = -1, llen = 0;
    FStr<256> header;
    PARAMC(unit::kParameters, unit::kListing, failed, ios, header.ref(), llen);
    if (failed < 0) finding("a negative failure count");
    if (s.FLAGS(flag::kWorkiTop) != worki_top || s.FLAGS(flag::kWorkTop) != work_top)
      finding("a case left the work space borrowed");
  }
  check_reals();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string dir = (std::filesystem::exists("/dev/shm") ? std::string("/dev/shm") : std::string("/tmp")) +
                    "/tnet-fuzz-XXXXXX";
  if (mkdtemp(dir.data()) == nullptr) finding("no working directory");
  g_dir = dir;
  g_null = std::fopen("/dev/null", "w");
  reset_store();
  reset_run_state();
  io::reset_units();
  io::set_standard_output(g_null);
  // PARMOD.MDB is written and read in the working directory; the fuzzer's
  // own files (crash inputs) go to the directory it was started in.
  const std::filesystem::path started_in = std::filesystem::current_path();
  std::filesystem::current_path(g_dir);
  if (test::load_param_model() != 0) finding("PARMOD did not load");
  std::filesystem::current_path(started_in);
  g_loaded = new ModelStore(store());
  std::atexit(report);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fresh_run();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  try {
    run_input(input);
  } catch (const RunEnded&) {
    if (g_run_ends++ == 0) {
      std::ofstream keep(g_dir / "run-end-input", std::ios::binary);
      keep.write(input.data(), static_cast<std::streamsize>(input.size()));
      std::fprintf(stderr, "paramc_fuzz: an input ended the run; kept in %s\n",
                   (g_dir / "run-end-input").c_str());
    }
  }
  return 0;
}
