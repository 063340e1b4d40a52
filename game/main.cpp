// Gift Relay: parses the command line and runs the game.
#include <cstdio>
#include <string>

#include "game/game.h"
#include "platform/options.h"
#include "platform/quit_signal.h"

int main(int argc, char** argv) {
  platform::ParseResult parsed = platform::ParseHostOptions(argc, argv);
  // The game takes no arguments of its own.
  for (const std::string& arg : parsed.rest) {
    if (!parsed.error.empty() || arg == "--") continue;
    parsed.error = (arg.size() > 1 && arg[0] == '-' ? "unknown option '" : "unexpected argument '") + arg + "'";
  }
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "giftrelay: %s\nTry 'giftrelay --help'.\n", parsed.error.c_str());
    return platform::kExitUsage;
  }
  if (parsed.options.help) {
    std::printf("Usage: giftrelay [options]\nPlays Gift Relay in a window, or headless with --headless.\n\n%s",
                platform::HostOptionsHelp().c_str());
    return platform::kExitOk;
  }
  platform::InstallQuitSignals();
  return RunGame(parsed.options);
}
