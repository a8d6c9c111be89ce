// Writes LOOP.MDB, LOOP's model data file, into the current folder.
#include "model.hpp"

int main() {
  tnet::mdb::Model m("LOOP");
  loop::describe(m);
  m.write("LOOP.MDB");
}
