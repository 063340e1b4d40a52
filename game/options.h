// The game's command line: the host options every program takes, and the game's own on top.
#pragma once
#include <string>
#include <vector>

#include "platform/options.h"

struct GameOptions {
  platform::HostOptions host;
  std::string traceFile;  // --trace FILE
  // Where the installed game keeps its record and finds its pictures, in place of the working
  // folder: the record in `recordFolder`, each picture in the first of `pictureFolders` that
  // has one. Empty: the working folder.
  std::string recordFolder;
  std::vector<std::string> pictureFolders;
};

struct GameArguments {
  GameOptions options;
  std::string error;  // non-empty: a usage error in one line
};

GameArguments ParseGameArguments(int argc, char** argv);
// What `giftrelay --help` prints: usage, every option the game takes, and its keys.
std::string GameHelp();
