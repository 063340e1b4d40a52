// The whole program as one call: what main runs, and what end-to-end tests run in-process.
#pragma once
#include "game/options.h"

// The run went as for status 0, but the trace or a screenshot could not be written whole.
constexpr int kExitNotWritten = 5;

// Changes to options.host.directory if set, starts the machine, runs the game from start-up to
// its end and returns the exit status: 0 after the shutdown, 1 when it cannot start, the
// overflow stop's status, a headless limit's own, or kExitNotWritten.
// With --share it only prints the link; a replay's recording is read and checked first. With
// `outcome`, what the run ended with.
int RunGame(const GameOptions& options, RunOutcome* outcome = nullptr);
