// Choosing the machine a program runs on: the window, or the deterministic headless machine.
#pragma once
#include <string>

#include "platform/command_line/options.h"

// Starts a fresh program (FbResetProgram) on the machine the options ask for (a window unless
// `headless`). False, with one line in `error`, when the machine cannot be had (for a window:
// no display).
bool FbStartMachine(const platform::HostOptions& options, std::string* error);
// Forgets all an earlier program in this process left below the program itself: emulated
// memory of `dosMemoryKB` and extended memory of `xmsKB`, both zero, the library's state and
// the host's services. FbStartMachine begins with it; a caller that makes its machine itself
// calls it before that.
void FbResetProgram(const platform::HostOptions& options);
void FbStopMachine();

// FbRunProgram (fb/program.h) does all of this for a program: -C, start, body, exit status, stop.
