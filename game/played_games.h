// The games the player played in a run, as far as a caller needs them: the best one (most gifts
// delivered, the first of equals), where it started and how long it lasted.
#pragma once
#include <cstdint>
#include <optional>

struct PlayedGame {
  int delivered = 0;
  int level = 0;
  int64_t start = 0;     // the retrace of its start (where a replay of it starts to show)
  int64_t retraces = 0;  // its length, from its start to its end
};

// A game the player played has ended (never a demo): `start` is its start's retrace, `end` its
// end's.
void NotePlayedGame(int delivered, int level, int64_t start, int64_t end);
// The best game of the run so far, if the player has played one.
std::optional<PlayedGame> BestPlayedGame();
// How many games the player has played to their end in the run.
int PlayedGames();
void ResetPlayedGames();
