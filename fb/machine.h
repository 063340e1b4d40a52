// Choosing the machine a program runs on: the window, or the deterministic headless machine.
#pragma once
#include <functional>
#include <string>

#include "platform/options.h"

// Starts the machine the options ask for (a window unless `headless`) and a fresh emulated
// memory of `dosMemoryKB`. False, with one line in `error`, when it cannot be had (for a
// window: no display).
bool FbStartMachine(const platform::HostOptions& options, std::string* error);
void FbStopMachine();

// Runs a program's body on the started machine and returns its exit status. A headless run that
// ends from inside the machine (--max-retraces reached, a key script run out while the program
// waits for a key) stops the body early: one line "program: why" on standard error, and that
// end's status (3).
int FbRun(const char* program, const std::function<int()>& body);
