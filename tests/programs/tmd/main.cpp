// TMDMOD's main program: FLAGS, and the user defined entities (two real,
// one integer, one character; none when built with TMD_PLAIN), then MAINA
// and SUCCES.
#include "diagnostics/messages.hpp"
#include "program.hpp"
#include "startup/startup.hpp"
#include "store/store.hpp"
#include "tmd/model.hpp"

// The program hooks live here rather than with the model's description, so
// that tests may link the descriptions of several programs.
namespace tnet::test {

std::array<int, 41> program_flags() {
  mdb::Model m("TMDMOD");
  describe_tmd(m, TmdRun{});
  return m.flags();
}

const char* program_model_name() { return "TMDMOD                  "; }

void write_program_model() { write_tmd(TmdRun{}); }

}  // namespace tnet::test

int main() {
  using namespace tnet;
  ModelStore& s = store();
  const auto flags = test::program_flags();
  for (int k = 1; k <= 41; ++k) s.FLAGS(k) = flags[static_cast<std::size_t>(k - 1)];
  s.SPRSIZ(1) = 2;  // names per kind
  s.SPRSIZ(2) = 3;  // kinds
#ifndef TMD_PLAIN
  s.SPRSIZ(3) = 1;  // character
  s.SPRSIZ(4) = 1;  // integer
  s.SPRSIZ(5) = 2;  // real
  s.SPRNOD(1) = "TPLUS";
  s.SPRNOD(2) = "TPLUS_HALF_ENTITY1";  // 18 characters
  s.SPRNOD(3) = "COUNT";
  s.SPRNOD(5) = "NOTE";
#endif
  MAINA(test::program_model_name());
  SUCCES();
}
