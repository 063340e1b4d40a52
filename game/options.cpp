// The game's options, added to the host's table.
#include "game/options.h"

#include "game/game.h"

namespace {

platform::OptionTable GameOptionTable(GameOptions* o) {
  return {
      {"--trace", "FILE", "write a trace of the run to FILE", platform::SetsName(&o->traceFile)},
  };
}

}  // namespace

GameArguments ParseGameArguments(int argc, char** argv) {
  GameArguments result;
  platform::ParseResult parsed = platform::ParseOptions(argc, argv, GameOptionTable(&result.options));
  result.options.host = parsed.options;
  // The game takes no arguments of its own.
  result.error = parsed.error.empty() ? platform::UnexpectedArgument(parsed.rest) : parsed.error;
  return result;
}

std::string GameHelp() {
  GameOptions unused;
  std::string help =
      "Usage: giftrelay [options]\nPlays Gift Relay in a window, or headless with --headless.\n\n" +
      platform::OptionsHelp(GameOptionTable(&unused));
  return help + "\n" + GameKeysHelp();
}
