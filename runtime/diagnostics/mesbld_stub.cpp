// Provisional node context so that the library links while the real MESBLD
// is written.
#include "diagnostics/messages.hpp"

namespace tnet {

void MESBLD(int, std::span<char>) {}

}  // namespace tnet
