// Setting a run up as a replay (--replay, --replay-record), and --share.
#pragma once
#include "game/options.h"

// Reads and checks the recording a replay plays and puts it in the host options. Returns 0, or
// the exit status after one line on standard error: nothing has been written anywhere then.
int PrepareReplay(GameOptions* options);
// --share: prints the recording's fragment, or its whole link with --share-base. The status.
int PrintShareLink(const GameOptions& options);
