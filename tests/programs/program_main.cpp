// The main program of a test model program, as a generated main program does
// it: FLAGS, SPRSIZ and SPRNOD, then MAINA, then SUCCES.
#include "diagnostics/messages.hpp"
#include "program.hpp"
#include "startup/startup.hpp"
#include "store/store.hpp"

int main() {
  using namespace tnet;
  const auto flags = test::program_flags();
  for (int k = 1; k <= 41; ++k) store().FLAGS(k) = flags[static_cast<std::size_t>(k - 1)];
  store().SPRSIZ(1) = 1;
  store().SPRSIZ(2) = 3;
  test::program_user_entities();
  MAINA(test::program_model_name());
  SUCCES();
}
