// Choosing the machine a program runs on: the window, or the deterministic headless machine.
#pragma once
#include <string>

#include "platform/options.h"

// Starts the machine the options ask for (a window unless `headless`) and a fresh emulated
// memory of `dosMemoryKB`. False, with one line in `error`, when it cannot be had (for a
// window: no display).
bool FbStartMachine(const platform::HostOptions& options, std::string* error);
void FbStopMachine();
