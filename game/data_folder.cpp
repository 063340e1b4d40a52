// The installed game's folders.
#include "game/data_folder.h"

#include <system_error>

namespace fs = std::filesystem;

fs::path InstalledPictureFolder(const fs::path& program) {
  std::error_code ec;
  const fs::path folder = program.parent_path().parent_path() / "share" / "games" / "giftrelay";
  if (program.parent_path().filename() != "games" || !fs::is_directory(folder, ec)) return {};
  return folder;
}

fs::path UserDataFolder(const char* xdgDataHome, const char* home) {
  if (xdgDataHome != nullptr && fs::path(xdgDataHome).is_absolute())
    return fs::path(xdgDataHome) / "giftrelay";
  if (home != nullptr && *home != '\0') return fs::path(home) / ".local" / "share" / "giftrelay";
  return {};
}

bool PrepareDataFolder(const fs::path& data, const fs::path& pictures, std::string* error) {
  std::error_code ec;
  fs::create_directories(data, ec);
  if (!fs::is_directory(data, ec)) {
    *error = data.string() + ": cannot create the data folder";
    return false;
  }
  for (const fs::directory_entry& entry : fs::directory_iterator(pictures, ec)) {
    if (entry.path().extension() != ".pcx") continue;
    const fs::path here = data / entry.path().filename();
    const fs::file_status status = fs::symlink_status(here, ec);
    if (fs::exists(status)) {
      if (!fs::is_symlink(status) || fs::exists(here, ec)) continue;  // the player's own, or a live link
      fs::remove(here, ec);
    }
    fs::create_symlink(entry.path(), here, ec);
    if (ec) {
      *error = here.string() + ": cannot link the installed picture: " + ec.message();
      return false;
    }
  }
  if (ec) {
    *error = pictures.string() + ": cannot read the installed pictures: " + ec.message();
    return false;
  }
  return true;
}
