// Making the machines. Kept apart from platform.h so that only start-up code sees the choice.
#pragma once
#include <memory>
#include <string>

#include "platform/command_line/options.h"
#include "platform/machine/platform.h"

namespace platform {

std::unique_ptr<Machine> CreateHeadlessMachine(const HostOptions& options, std::string* error);
// Null with `error` set when no window can be opened.
std::unique_ptr<Machine> CreateSdlMachine(const HostOptions& options, std::string* error);
std::unique_ptr<Machine> CreateMachine(const HostOptions& options, std::string* error);

}  // namespace platform
