// The installed game's folders.
#include "game/data_folder.h"

#include <system_error>

namespace fs = std::filesystem;

fs::path InstalledPictureFolder(const fs::path& program) {
  std::error_code ec;
  // Two steps up from the program give the prefix: /usr/games/giftrelay leads to
  // /usr/share/games/giftrelay.
  const fs::path folder = program.parent_path().parent_path() / "share" / "games" / "giftrelay";
  if (program.parent_path().filename() != "games" || !fs::is_directory(folder, ec)) return {};
  return folder;
}

fs::path BuildPictureFolder(const fs::path& program) {
  std::error_code ec;
  const fs::path build = program.parent_path();
  const fs::path folder = build / "pictures";
  // With `ec` passed, a path that cannot be examined counts as absent instead of throwing.
  if (!fs::is_regular_file(build / "CMakeCache.txt", ec) || !fs::is_directory(folder, ec)) return {};
  return folder;
}

namespace {

// A link an install made: to this installed picture, or to one of the same name in an installed
// picture folder (<prefix>/share/games/giftrelay) that is no longer there.
bool InstallersLink(const fs::path& link, const fs::path& pictures) {
  std::error_code ec;
  const fs::path target = fs::read_symlink(link, ec);
  if (ec || target.filename() != link.filename()) return false;
  // Compared as path text, because the folder a stale link names may no longer exist to be
  // resolved.
  const fs::path folder = target.parent_path().lexically_normal();
  if (folder == pictures.lexically_normal()) return true;
  const bool installedFolder = folder.filename() == "giftrelay" &&
                               folder.parent_path().filename() == "games" &&
                               folder.parent_path().parent_path().filename() == "share";
  // exists() follows the link, so a link into another installed folder counts only while it
  // dangles.
  return installedFolder && !fs::exists(link, ec);
}

}  // namespace

void RemoveInstalledPictureLinks(const fs::path& data, const fs::path& pictures) {
  std::error_code ec;
  // A data folder that cannot be opened gives an end iterator, so nothing is removed.
  for (const fs::directory_entry& entry : fs::directory_iterator(data, ec)) {
    const fs::path here = entry.path();
    // symlink_status() looks at the link itself; following it would hide links and miss dangling
    // ones.
    if (here.extension() != ".pcx" || !fs::is_symlink(fs::symlink_status(here, ec))) continue;
    // remove() deletes the link, never the picture it points to.
    if (InstallersLink(here, pictures)) fs::remove(here, ec);
  }
}
