// Gift Relay: parses the command line and runs the game.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/data_folder.h"
#include "game/options.h"
#include "game/run_game.h"
#include "game/table_standing.h"
#include "platform/command_line/options.h"
#include "platform/machine/user_data_folder.h"
#include "platform/run/quit_signal.h"

int main(int argc, char** argv) {
  GameArguments parsed;
  const platform::CommandLine line = platform::ReadCommandLine(argc, argv, GameCommandLine(&parsed.options));
  if (line.answered) return line.status;
  parsed.options.host = line.options;
  // Installed, the game keeps its record in the user's data folder unless told where (-C), and
  // takes each picture from there where the player put one, else from the installed folder. It
  // stays in the folder it was started in, so files named on the command line are where the
  // player meant them, and nothing is made in the data folder before a record is saved.
  std::error_code ec;
  const std::filesystem::path pictures =
      InstalledPictureFolder(std::filesystem::read_symlink("/proc/self/exe", ec));
  if (parsed.options.host.directory.empty() && !pictures.empty()) {
    const std::filesystem::path data = platform::UserDataFolder();
    if (data.empty()) {
      std::fprintf(stderr, "giftrelay: no HOME for a data folder\n");
      parsed.options.recordFolder = pictures.string();
      parsed.options.pictureFolders = {pictures.string()};
    } else {
      RemoveInstalledPictureLinks(data, pictures);
      parsed.options.recordFolder = data.string();
      parsed.options.pictureFolders = {data.string(), pictures.string()};
    }
  } else if (pictures.empty()) {
    // Run from its build tree, from anywhere (the README's lines from the repository's root):
    // the working folder's own pictures first, then the build's.
    const std::filesystem::path built =
        BuildPictureFolder(std::filesystem::read_symlink("/proc/self/exe", ec));
    if (!built.empty()) parsed.options.pictureFolders = {".", built.string()};
  }
  if (parsed.options.standingUrl.empty()) parsed.options.standingUrl = ConfiguredRecordsUrl();
  platform::InstallQuitSignals();
  parsed.options.host.windowTitle = "Gift Relay";
  return RunGame(parsed.options);
}
