// The main program of a test model program, as a generated main program does
// it: FLAGS, SPRSIZ and SPRNOD, then MAINA, then SUCCES.
#include "diagnostics/messages.hpp"
#include "program.hpp"
#include "startup/startup.hpp"
#include "support/program_flags.hpp"

int main() {
  using namespace tnet;
  test::set_flags(test::program_flags());
  test::set_user_entities(test::program_user_entities());
  MAINA(test::program_model_name());
  SUCCES();
}
