// Writes HEATER.MDB, HEATER's model data file, into the current folder.
#include "model.hpp"

int main() {
  tnet::mdb::Model m("HEATER");
  heater::describe(m);
  m.write("HEATER.MDB");
}
