// A game: its start, its frames, its end and the demo pilot, and what the state machine needs to
// know of a game under way.
#pragma once
#include <cstdint>
#include <vector>

#include "game/best_game.h"
#include "game/states.h"

State GameStart();
State PlayFrame();
State GameEnd();
// The demo pilot: one step of steering towards the lowest gift in the bounce stretch.
void RunPilot();

// True from the start of a game played by the player until its end has counted it for the record.
bool PlayerGameUnderWay();
// The record update of a game's end: Delivered beats Record only when greater, never in a demo.
void CountGameForRecord();
void ResetPlayState();
// The retrace the last game the player played started at (where a replay of it starts to
// show), or -1 when none has.
int64_t LastPlayedGameStart();
// The games the player played in this run so far, in order; the last one's end and gifts are
// filled in when it ends (`GameEnd`), or by `NoteRunEnd` when the run ends during it.
const std::vector<PlayedGame>& PlayedGames();
// The run ends: a game under way, or its map still shown, is counted with what it reached.
void NoteRunEnd();
