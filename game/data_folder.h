// Where an installed game keeps its record and finds its pictures: the record in the user's
// data folder (platform/machine/user_data_folder.h), each picture from there where the player
// put one, else from the installed folder.
#pragma once
#include <filesystem>
#include <string>

// <prefix>/share/games/giftrelay for a program at <prefix>/games/giftrelay, when that folder
// exists; empty otherwise (a program run from its build tree).
std::filesystem::path InstalledPictureFolder(const std::filesystem::path& program);

// <build>/pictures for a program at <build>/giftrelay in the build tree it was built in (the
// folder holds CMakeCache.txt and the pictures); empty otherwise. The built game takes each
// picture from its working folder where there is one, else from there, as the installed game
// takes them from the data folder, else from the installed folder.
std::filesystem::path BuildPictureFolder(const std::filesystem::path& program);

// Earlier versions linked each installed picture into the data folder; such links dangle once
// the package is removed. Removes every link in `data` named as a picture of `pictures` that
// points at that installed picture, or at one of that name in a folder of installed pictures
// that is gone. A player's own files and links to elsewhere are kept. Nothing is created.
void RemoveInstalledPictureLinks(const std::filesystem::path& data, const std::filesystem::path& pictures);
