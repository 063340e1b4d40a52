// The game's command line: the host options every program takes, and the game's own on top.
#pragma once
#include <string>

#include "platform/options.h"

struct GameOptions {
  platform::HostOptions host;
  std::string traceFile;  // --trace FILE
};

struct GameArguments {
  GameOptions options;
  std::string error;  // non-empty: a usage error in one line
};

GameArguments ParseGameArguments(int argc, char** argv);
// What `giftrelay --help` prints: usage, every option the game takes, and its keys.
std::string GameHelp();
