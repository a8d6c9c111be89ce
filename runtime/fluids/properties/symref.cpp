// SYMREF: keeps every property function in a program that links the
// library, so that model code can call any of them.
#include "diagnostics/messages.hpp"
#include "fluids/properties/properties.hpp"

namespace tnet {

namespace {

template <class F>
const void* address(F f) {
  return reinterpret_cast<const void*>(f);
}

const void* const kEntryPoints[] = {
    address(&XCOND), address(&XCONDS), address(&XCP),    address(&XCPS),  address(&XENTH), address(&XENTHS),
    address(&XJT),   address(&XJTS),   address(&XKT),    address(&XKTS),  address(&XPRES), address(&XPRESS),
    address(&XRHO),  address(&XRHOS),  address(&XSIG),   address(&XSIGS), address(&XTEMP), address(&XTEMPS),
    address(&XVISC), address(&XVISCS), address(&FTYPEC), address(&FTYPEI)};

}  // namespace

void SYMREF() {
  // The entry points are referenced, not called: called with any arguments,
  // XPRES, XSIG and XKTS end the run with a FATAL ERROR, while this routine
  // must end with status 0 and print nothing.
  for (const void* p : kEntryPoints) {
    const void* volatile kept = p;
    (void)kept;
  }
  EEXIT(0);
}

}  // namespace tnet
