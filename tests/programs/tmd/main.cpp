// TMDMOD's main program: FLAGS, and the user defined entities (two real,
// one integer, one character; none when built with TMD_PLAIN), then MAINA
// and SUCCES.
#include "diagnostics/messages.hpp"
#include "program.hpp"
#include "startup/startup.hpp"
#include "store/store.hpp"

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
