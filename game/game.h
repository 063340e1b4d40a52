// The whole program as one call: what main runs, and what end-to-end tests run in-process.
#pragma once
#include "game/options.h"

// Changes to options.host.directory if set, starts the machine, runs the game from start-up to its
// end and returns the exit status: 0 after the shutdown, 1 when it cannot start, the overflow
// stop's status, or a headless limit's own.
int RunGame(const GameOptions& options);
