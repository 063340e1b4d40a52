// Choosing the best game of a run.
#include "game/best_game.h"

#include <cstddef>

int BestGame(const std::vector<PlayedGame>& games) {
  int best = -1;
  for (std::size_t i = 0; i < games.size(); ++i)
    if (best < 0 || games[i].delivered > games[static_cast<std::size_t>(best)].delivered)
      best = static_cast<int>(i);
  return best;
}
