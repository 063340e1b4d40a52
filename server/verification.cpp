// Running a submitted recording through the game, headless, and reading off its best game.
#include "server/verification.h"

#include <cstdio>
#include <sstream>
#include <vector>

#include "game/best_game.h"
#include "game/options.h"
#include "game/run_game.h"
#include "platform/command_line/options.h"

namespace server {

Verification VerifyHere(const std::string& recording, const std::string& pictures, const std::string& folder,
                        int64_t mostRetraces) {
  GameOptions options;
  options.host.headless = true;
  options.host.directory = folder;
  options.host.replayScript = recording;
  options.host.replayName = "the recording";
  options.host.maxRetraces = mostRetraces;
  options.recordFolder = folder;
  options.pictureFolders = {pictures};
  RunOutcome outcome;
  const int status = RunGame(options, &outcome);
  Verification verification;
  // Left through the menu, or stopped where its keys ran out or at the longest run: the games
  // it played to their end are what it delivered.
  if (status != platform::kExitOk && status != platform::kExitRunLimit) {
    verification.status = status == platform::kExitStartFailure ? 503 : 422;
    verification.error = status == platform::kExitStartFailure
                             ? "the server cannot run the game now"
                             : "the recording does not play through (the game ended with status " +
                                   std::to_string(status) + ")";
    return verification;
  }
  // Only games the game itself ended count: one cut off by the run's limit never reached its result.
  std::vector<PlayedGame> ended;
  for (const PlayedGame& game : outcome.games)
    if (game.over >= 0) ended.push_back(game);
  verification.playedGames = static_cast<int>(ended.size());
  const int best = BestGame(ended);
  if (best < 0) {
    verification.status = 422;
    verification.error = "the recording plays no game to its end";
    return verification;
  }
  const PlayedGame& game = ended[static_cast<size_t>(best)];
  verification.delivered = game.delivered;
  verification.level = game.level;
  verification.start = game.start;
  verification.retraces = game.over - game.start;
  return verification;
}

std::string VerificationLine(const Verification& v) {
  if (v.status != 0) return "fail " + std::to_string(v.status) + " " + v.error;
  return "ok " + std::to_string(v.playedGames) + " " + std::to_string(v.delivered) + " " +
         std::to_string(v.level) + " " + std::to_string(v.start) + " " + std::to_string(v.retraces);
}

Verification VerificationOfLine(const std::string& line) {
  std::istringstream in(line);
  std::string word;
  in >> word;
  Verification v;
  if (word == "ok" && in >> v.playedGames >> v.delivered >> v.level >> v.start >> v.retraces) return v;
  if (word == "fail" && in >> v.status && v.status != 0) {
    std::getline(in >> std::ws, v.error);
    return v;
  }
  v = {};
  v.status = 422;
  v.error = "the recording could not be verified (its run gave no answer)";
  return v;
}

}  // namespace server
