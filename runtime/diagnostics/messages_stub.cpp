// Provisional reporter and run end so that the library links while the real
// ones are written; replaced by seterx.cpp, errnew.cpp and runend.cpp.
#include <cstdlib>
#include <string>

#include "diagnostics/messages.hpp"
#include "startup/units.hpp"

namespace tnet {

namespace {
std::function<void(int)> g_exit_hook;
}

void SETERX(std::string_view MESSG, int ISEV, int, std::string_view ROUTIN) {
  io::write(6, "@ " + std::string(ROUTIN) + ": " + std::string(MESSG));
  if (ISEV < 1 || ISEV > 3) FAILUR();
}
void ERRNEW(std::string_view MESSG, int& ICLASS, int, std::string_view ROUTIN) {
  if (ICLASS < 0 || ICLASS > 4) ICLASS = 1;
  io::write(6, "@ " + std::string(ROUTIN) + ": " + std::string(MESSG));
}
void ERROR(std::string_view ROUTIN) {
  io::write(6, " @@@@ Unrecoverable error condition in module " + std::string(ROUTIN) + " @@@@");
  FAILUR();
}
void FAILUR() { EEXIT(1); }
void SUCCES() { EEXIT(0); }
void EEXIT(int status) {
  io::close_all();
  if (g_exit_hook) g_exit_hook(status);
  std::exit(status);
}
void EFLUSH(int IUNIT) { io::flush(IUNIT); }
void set_exit_hook(std::function<void(int)> hook) { g_exit_hook = std::move(hook); }

}  // namespace tnet
