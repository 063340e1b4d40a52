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

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--version") {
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
  // Installed, the game runs in the user's data folder unless told where (-C); without one it
  // still plays from the installed pictures, and says that the record will not be kept.
  std::error_code ec;
  const std::filesystem::path pictures =
      InstalledPictureFolder(std::filesystem::read_symlink("/proc/self/exe", ec));
  if (parsed.options.host.directory.empty() && !pictures.empty()) {
    const std::filesystem::path data = UserDataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    std::string error = "no HOME for a data folder";
    const bool ready = !data.empty() && PrepareDataFolder(data, pictures, &error);
    if (!ready) std::fprintf(stderr, "giftrelay: %s\n", error.c_str());
    parsed.options.host.directory = (ready ? data : pictures).string();
    // Files named on the command line stay where the player meant them.
    const std::filesystem::path here = std::filesystem::current_path(ec);
    for (std::string* file : {&parsed.options.host.keysFile, &parsed.options.traceFile,
                              &parsed.options.replay, &parsed.options.share, &parsed.options.gifFile}) {
      // A replay link is no file.
      if (!file->empty() && file->find("#replay=") == std::string::npos) *file = (here / *file).string();
    }
    for (platform::Screenshot& shot : parsed.options.host.screenshots)
      shot.path = (here / shot.path).string();
  }
  platform::InstallQuitSignals();
  parsed.options.host.windowTitle = "Gift Relay";
  return RunGame(parsed.options);
}
