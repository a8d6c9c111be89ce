/*
 * Builds a deliverable by running the five build steps in order; later steps use earlier results.
 */
#include "modelgen/deliverable.hpp"

namespace tnet::modelgen {

Deliverable generate(const Description& d) {
  Deliverable m;
  // The model keeps a pointer to d, so d must outlive it.
  m.d = &d;
  build_nodes(m);
  build_load_table(m);
  build_position_table(m);
  build_orbit_tables(m);
  build_network(m);
  return m;
}

}  // namespace tnet::modelgen
