// The main program of a test model program, as a generated main program does
// it: FLAGS, SPRSIZ and SPRNOD, then MAINA, then SUCCES.
#include "diagnostics/messages.hpp"
#include "program.hpp"
#include "startup/startup.hpp"
#include "store/store.hpp"
#include "support/program_flags.hpp"

int main() {
  using namespace tnet;
  test::set_flags(test::program_flags());
  store().SPRSIZ(1) = 1;
  store().SPRSIZ(2) = 3;
  test::program_user_entities();
  MAINA(test::program_model_name());
  SUCCES();
}
