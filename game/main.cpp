// Gift Relay: parses the command line and runs the game.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fb/version.h"
#include "game/data_folder.h"
#include "game/game.h"
#include "game/options.h"
#include "platform/options.h"
#include "platform/quit_signal.h"
#include "platform/quoted_field.h"

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "--version") {
    if (argc > 2) {
      std::fprintf(stderr, "giftrelay: --version: unexpected argument %s\nTry 'giftrelay --help'.\n",
                   platform::QuotedField(argv[2]).c_str());
      return platform::kExitUsage;
    }
    std::printf("giftrelay %s\n", giftrelay::kVersion);
    return platform::kExitOk;
  }
  GameArguments parsed = ParseGameArguments(argc, argv);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "giftrelay: %s\nTry 'giftrelay --help'.\n", parsed.error.c_str());
    return platform::kExitUsage;
  }
  if (parsed.options.host.help) {
    std::printf("%s", GameHelp().c_str());
    return platform::kExitOk;
  }
  // Installed, the game keeps its record in the user's data folder unless told where (-C), and
  // takes each picture from there where the player put one, else from the installed folder. It
  // stays in the folder it was started in, so files named on the command line are where the
  // player meant them, and nothing is made in the data folder before a record is saved.
  std::error_code ec;
  const std::filesystem::path pictures =
      InstalledPictureFolder(std::filesystem::read_symlink("/proc/self/exe", ec));
  if (parsed.options.host.directory.empty() && !pictures.empty()) {
    const std::filesystem::path data = UserDataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (data.empty()) {
      std::fprintf(stderr, "giftrelay: no HOME for a data folder\n");
      parsed.options.recordFolder = pictures.string();
      parsed.options.pictureFolders = {pictures.string()};
    } else {
      RemoveInstalledPictureLinks(data, pictures);
      parsed.options.recordFolder = data.string();
      parsed.options.pictureFolders = {data.string(), pictures.string()};
    }
  }
  platform::InstallQuitSignals();
  parsed.options.host.windowTitle = "Gift Relay";
  return RunGame(parsed.options);
}
