// What the play states share with the state machine: whether a player's game is under way.
#pragma once

// True from the start of a game played by the player until its end has counted it for the record.
bool PlayerGameUnderWay();
// The record update of a game's end: Delivered beats Record only when greater, never in a demo.
void CountGameForRecord();
void ResetPlayState();
