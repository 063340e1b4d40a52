// Chooses the machine from the host options: the window unless --headless.
#include "platform/machines.h"

namespace platform {

std::unique_ptr<Machine> CreateMachine(const HostOptions& options, std::string* error) {
  if (options.headless) return CreateHeadlessMachine(options, error);
  return CreateSdlMachine(options, error);
}

}  // namespace platform
