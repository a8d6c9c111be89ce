// The main program of a test model program, as a generated main program does
// it: the command line refused when it holds arguments, FLAGS, SPRSIZ and
// SPRNOD, then MAINA, then SUCCES.
#include "diagnostics/messages.hpp"
#include "program.hpp"
#include "startup/startup.hpp"
#include "support/program_flags.hpp"

int main(int argc, char** argv) {
  using namespace tnet;
  refuse_arguments(argc, argv);
  test::set_flags(test::program_flags());
  test::set_user_entities(test::program_user_entities());
  MAINA(test::program_model_name());
  SUCCES();
}
