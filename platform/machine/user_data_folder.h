// The user's data folder, where the game keeps its record and a player's own pictures, and
// where a window's screenshot goes when the desktop names no pictures folder. One rule for every
// way the game is started (installed, `make run`) and for every use, the desktop's (XDG) rule:
// $XDG_DATA_HOME/giftrelay, else ~/.local/share/giftrelay.
#pragma once
#include <filesystem>

namespace platform {

// $XDG_DATA_HOME/giftrelay (`xdgDataHome`), or $HOME/.local/share/giftrelay (`home`) when
// XDG_DATA_HOME is unset, empty or not an absolute path (the desktop's rules ignore a relative
// one); empty when neither gives a folder. Either may be null. Nothing is made.
std::filesystem::path UserDataFolder(const char* xdgDataHome, const char* home);
// The same from this process's XDG_DATA_HOME and HOME.
std::filesystem::path UserDataFolder();

// Makes `folder` and the folders above it that are missing, each for its owner only, as the
// desktop's rules ask of a data folder. True when it is a folder afterwards (also when it was
// already); false, with errno set, when it cannot be made.
bool MakeDataFolder(const std::filesystem::path& folder);

}  // namespace platform
