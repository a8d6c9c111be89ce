/*
 * Each operation block of the model program forwards to its hook in one shared StubModel, and a
 * block whose hook is unset does nothing.
 */
#include "support/stub_model.hpp"

#include "model_program.hpp"

namespace tnet {

namespace test {
StubModel& stub_model() {
  static StubModel m;
  return m;
}
}  // namespace test

namespace {
// Calling an empty std::function throws std::bad_function_call, so the check turns an unset hook
// into a no-op.
void call(const std::function<void()>& f) {
  if (f) f();
}
}  // namespace

void IN0001() { call(test::stub_model().initial); }
void EXECTN() { call(test::stub_model().execution); }
void V10001() { call(test::stub_model().variables1); }
void V20001() { call(test::stub_model().variables2); }
void OUTPUT() { call(test::stub_model().outputs); }

}  // namespace tnet
