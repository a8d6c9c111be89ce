// LOOP's main program: FLAGS from the model's description, SPRSIZ of a
// model without user defined entities, the run, its normal end.
#include <array>

#include "diagnostics/messages.hpp"
#include "model.hpp"
#include "startup/startup.hpp"
#include "store/layout.hpp"
#include "store/store.hpp"

int main(int argc, char** argv) {
  using namespace tnet;
  refuse_arguments(argc, argv);
  mdb::Model m("LOOP");
  loop::describe(m);
  const std::array<int, 41> flags = m.flags();
  for (int k = 1; k <= flag::kWords; ++k) store().FLAGS(k) = flags[k - 1];
  const std::array<int, 5> sprsiz = {1, 3, 0, 0, 0};
  for (int w = 1; w <= 5; ++w) store().SPRSIZ(w) = sprsiz[w - 1];
  MAINA("LOOP");
  SUCCES();
}
