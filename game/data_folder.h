// Where an installed game runs: the user's data folder, which keeps the record, with the
// pictures installed beside the program showing through unless the player put their own there.
#pragma once
#include <filesystem>
#include <string>

// <prefix>/share/games/giftrelay for a program at <prefix>/games/giftrelay, when that folder
// exists; empty otherwise (a program run from its build tree).
std::filesystem::path InstalledPictureFolder(const std::filesystem::path& program);

// $XDG_DATA_HOME/giftrelay, or $HOME/.local/share/giftrelay when XDG_DATA_HOME is unset or not
// an absolute path; empty when neither is set.
std::filesystem::path UserDataFolder(const char* xdgDataHome, const char* home);

// Creates `data` if needed and links into it each picture of `pictures` it lacks (a link left
// dangling by an older install is renewed); a player's own file of that name is kept. False,
// with one line in `error`, when the folder cannot be made ready.
bool PrepareDataFolder(const std::filesystem::path& data, const std::filesystem::path& pictures,
                       std::string* error);
