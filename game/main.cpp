// Gift Relay: parses the command line and runs the game.
#include <cstdio>
#include <string>

#include "game/game.h"
#include "game/options.h"
#include "platform/options.h"
#include "platform/quit_signal.h"

int main(int argc, char** argv) {
  GameArguments parsed = ParseGameArguments(argc, argv);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "giftrelay: %s\nTry 'giftrelay --help'.\n", parsed.error.c_str());
    return platform::kExitUsage;
  }
  if (parsed.options.host.help) {
    std::printf("%s", GameHelp().c_str());
    return platform::kExitOk;
  }
  platform::InstallQuitSignals();
  return RunGame(parsed.options);
}
