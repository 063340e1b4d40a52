// The game's keys as --help lists them.
#pragma once
#include <string>

// The keys of the game, for --help: the same as the README's table of keys.
std::string GameKeysHelp();
