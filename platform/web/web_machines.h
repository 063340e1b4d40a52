// The browser's machines: the PC model over the page's backend, and over the headless backend
// made to yield to the browser now and then so that a long test run leaves the page alive.
#pragma once
#include <memory>
#include <string>

#include "platform/command_line/options.h"
#include "platform/machine/platform.h"

namespace platform::web {

std::unique_ptr<Machine> CreateWebMachine(const HostOptions& options, std::string* error);
std::unique_ptr<Machine> CreateYieldingHeadlessMachine(const HostOptions& options, std::string* error);
// A replay in the page opens at the game the page chose for it (Module.replayShowsFrom, the
// retrace that game starts at), when it chose one; otherwise as the program says.
void OpenReplayAtPagesGame(HostOptions* options);
// A replay watched in the page: the headless run, shown at the page's pace.
std::unique_ptr<Machine> CreateWebReplayMachine(const HostOptions& options, std::string* error);

}  // namespace platform::web
