// The games a player played in a run, and which of them is the run's best: the one a GIF of the
// run shows by default and a record table keeps, chosen as the record is (most gifts delivered;
// of equals the first, which a later equal never displaces).
#pragma once
#include <cstdint>
#include <vector>

struct PlayedGame {
  int64_t start = 0;  // the retrace its fade in started at (where a replay of it starts to show)
  int64_t end = -1;   // the retrace its map was closed at; -1: the run ended first
  int delivered = 0;
  int level = 0;
  int64_t over = -1;  // the retrace its play ended at (before its map); -1: cut off by a run limit
};

// The place in `games` of the best game, or -1 when no game was played.
int BestGame(const std::vector<PlayedGame>& games);
