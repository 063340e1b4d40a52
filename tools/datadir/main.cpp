// Prints the folder where the game keeps the user's record and pictures, the one the installed
// game uses (platform/machine/user_data_folder.h), creating it if needed, so the launcher can run
// the game there. Given the folder of the built
// pictures, it first puts a copy of each there: a link in its place, as an earlier install of
// the game left them (dangling once the package is gone), is replaced by the copy, never
// written through.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/machine/user_data_folder.h"

namespace fs = std::filesystem;

namespace {

bool PutPictures(const fs::path& pictures, const fs::path& data) {
  std::error_code ec;
  int copied = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(pictures, ec)) {
    if (entry.path().extension() != ".pcx") continue;
    const fs::path here = data / entry.path().filename();
    if (fs::is_symlink(fs::symlink_status(here, ec))) fs::remove(here, ec);
    if (!fs::copy_file(entry.path(), here, fs::copy_options::overwrite_existing, ec)) {
      std::fprintf(stderr, "giftrelay-datadir: cannot copy %s to %s: %s\n", entry.path().c_str(),
                   data.c_str(), ec.message().c_str());
      return false;
    }
    ++copied;
  }
  if (ec || copied == 0) {
    std::fprintf(stderr, "giftrelay-datadir: no pictures in %s%s%s\n", pictures.c_str(), ec ? ": " : "",
                 ec ? ec.message().c_str() : "");
    return false;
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
    std::fprintf(stderr, "giftrelay-datadir: cannot make %s: %s\n", data.c_str(), std::strerror(errno));
    return 1;
  }
  if (argc == 2 && !PutPictures(argv[1], data)) return 1;
  // With a closing slash, as the folder has always been printed.
  std::printf("%s\n", (data / "").c_str());
  return 0;
}
