// The best game of the run, kept as each game the player played ends.
#include "game/played_games.h"

namespace {

std::optional<PlayedGame> gBest;
int gPlayed = 0;

}  // namespace

void NotePlayedGame(int delivered, int level, int64_t start, int64_t end) {
  ++gPlayed;
  // A later game must deliver more to be the best: the first of equals stays.
  if (gBest && delivered <= gBest->delivered) return;
  gBest = PlayedGame{delivered, level, start, end - start};
}

std::optional<PlayedGame> BestPlayedGame() { return gBest; }
int PlayedGames() { return gPlayed; }

void ResetPlayedGames() {
  gBest.reset();
  gPlayed = 0;
}
