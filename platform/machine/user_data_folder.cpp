// The user's data folder by the desktop's rules.
#include "platform/machine/user_data_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace platform {

namespace fs = std::filesystem;

fs::path UserDataFolder(const char* xdgDataHome, const char* home) {
  if (xdgDataHome != nullptr && fs::path(xdgDataHome).is_absolute())
    return fs::path(xdgDataHome) / "giftrelay";
  if (home != nullptr && *home != '\0') return fs::path(home) / ".local" / "share" / "giftrelay";
  return {};
}

fs::path UserDataFolder() { return UserDataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")); }

bool MakeDataFolder(const fs::path& folder) {
  std::error_code ec;
  if (fs::is_directory(folder, ec)) return true;
  const fs::path parent = folder.parent_path();
  // mkdir makes one level only, so missing parents come first: with only /a there, /a/b/c makes b,
  // then c. The root, its own parent, ends the recursion.
  if (!parent.empty() && parent != folder && !MakeDataFolder(parent)) return false;
  // EEXIST may mean another process made the folder since the first check, so it is looked at
  // again.
  if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) {
    if (fs::is_directory(folder, ec)) return true;
    // Something other than a folder holds the name.
    errno = ENOTDIR;
  }
  return false;
}

}  // namespace platform
