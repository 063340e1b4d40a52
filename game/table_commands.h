// The command line's way to the record table: --submit and --records.
#pragma once
#include "game/options.h"

// --submit: reads the game (a file or link, else the record's game beside the record), sends it
// and prints one line. 0; 1 when the table refused it or could not be reached, or the file
// cannot be read; 2 for a game that is no recording.
int SubmitFromCommandLine(const GameOptions& options);
