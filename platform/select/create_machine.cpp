// Chooses the machine from the host options: the window unless --headless; in a browser, the
// page's own machines.
#include "platform/select/machines.h"

#ifdef __EMSCRIPTEN__
#include "platform/web/web_machines.h"
#endif

namespace platform {

std::unique_ptr<Machine> CreateMachine(const HostOptions& options, std::string* error) {
#ifdef __EMSCRIPTEN__
  if (options.headless) return web::CreateYieldingHeadlessMachine(options, error);
  if (!options.replayScript.empty()) return web::CreateWebReplayMachine(options, error);
  return web::CreateWebMachine(options, error);
#else
  if (options.headless) return CreateHeadlessMachine(options, error);
  return CreateSdlMachine(options, error);
#endif
}

}  // namespace platform
