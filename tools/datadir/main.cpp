// Prints the folder where the game keeps the user's record and pictures, the one the installed
// game uses (platform/machine/user_data_folder.h), creating it if needed, so the launcher can run
// the game there. The built game takes its pictures from the build, after any the player put
// in that folder; given the folder of the built pictures, this first removes what earlier
// launchers left in the way: copies of those pictures (byte for byte) and links an install
// left to pictures that are gone. Any other file there is the player's and stays.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "platform/command_line/quoted_field.h"
#include "platform/machine/user_data_folder.h"

namespace fs = std::filesystem;

namespace {

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// What a launcher or an install left in `data` in place of the pictures of `pictures`.
bool ClearLeftPictures(const fs::path& pictures, const fs::path& data) {
  std::error_code ec;
  if (!fs::is_directory(pictures, ec)) {
    std::fprintf(stderr, "giftrelay-datadir: no pictures in %s\n",
                 platform::QuotedName(pictures.string()).c_str());
    return false;
  }
  for (const fs::directory_entry& entry : fs::directory_iterator(pictures, ec)) {
    if (entry.path().extension() != ".pcx" && entry.path().extension() != ".fnt") continue;
    const fs::path here = data / entry.path().filename();
    const fs::file_status status = fs::symlink_status(here, ec);
    const bool danglingLink = fs::is_symlink(status) && !fs::exists(here, ec);
    const bool copy = fs::is_regular_file(status) && Bytes(here) == Bytes(entry.path());
    if (danglingLink || copy) fs::remove(here, ec);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: giftrelay-datadir [PICTURES]\n");
    return 2;
  }
  const fs::path data = platform::UserDataFolder();
  if (data.empty()) {
    std::fprintf(stderr, "giftrelay-datadir: no HOME for a data folder\n");
    return 1;
  }
  if (!platform::MakeDataFolder(data)) {
    std::fprintf(stderr, "giftrelay-datadir: cannot make %s: %s\n",
                 platform::QuotedName(data.string()).c_str(), std::strerror(errno));
    return 1;
  }
  if (argc == 2 && !ClearLeftPictures(argv[1], data)) return 1;
  // With a closing slash, as the folder has always been printed.
  std::printf("%s\n", (data / "").c_str());
  return 0;
}
