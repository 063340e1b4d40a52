// Saving the window's picture: the folder, a name that is free, and the two PNG files.
#include "platform/sdl/sdl_screenshot.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "platform/machine/platform.h"
#include "platform/machine/user_data_folder.h"
#include "platform/png/png_writer.h"
#include "platform/window/window_picture.h"

namespace platform::sdl {
namespace {

// Turns one 320 x 200 RGB frame into two PNG files and reports the outcome as a line of text.
// SaveWindowScreenshots drives the rest: it reads the desktop's folder settings, picks a folder,
// finds a stem free for both files and writes them. No state is kept between calls; the
// environment and the disk are looked at anew each time. Failures travel back as an error text,
// which ends up both on stderr and in the returned line.
bool IsFolder(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_directory(path, ec);
}

bool Exists(const std::string& path) {
  std::error_code ec;
  // The link itself is looked at, not its target, so a dangling link also counts as a taken name.
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

std::string Join(const std::string& folder, const std::string& name) {
  // An empty folder leaves the bare name, and a trailing slash is not doubled.
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

}  // namespace

std::string UserDirsPicturesFolder(const std::string& userDirs, const std::string& home) {
  std::istringstream lines(userDirs);
  std::string line, found;
  while (std::getline(lines, line)) {
    const size_t start = line.find_first_not_of(" \t");
    // 18 is the length of the text compared, opening quote included, so the value starts right
    // after it. Blanks may come before the name.
    if (start == std::string::npos || line.compare(start, 18, "XDG_PICTURES_DIR=\"") != 0) continue;
    // The value is shell-quoted: \" \\ \$ and \` stand for the character itself.
    std::string value;
    bool closed = false;
    for (size_t i = start + 18; i < line.size(); ++i) {
      if (line[i] == '"') {
        closed = true;
        break;
      }
      // The backslash is skipped and the next character taken as it is, so an escaped quote does
      // not end the value: a\"b gives a"b.
      if (line[i] == '\\' && i + 1 < line.size()) ++i;
      value += line[i];
    }
    // A value without its closing quote is ignored, and an earlier good line still counts.
    if (!closed) continue;
    // $HOME must be the whole first part of the path: $HOME/Pictures is taken, $HOMEPictures is
    // not.
    if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/')) {
      if (home.empty()) continue;
      found = home + value.substr(5);
    } else if (!value.empty() && value[0] == '/') {
      found = value;
    } else {
      continue;
    }
  }
  return found;  // the last line that names one counts, as the shell would take it
}

std::string ReadUserDirs() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  std::string path;
  // A relative path here is passed over in favour of the home folder.
  if (config && config[0] == '/') {
    path = Join(config, "user-dirs.dirs");
  } else if (home && home[0] != '\0') {
    path = Join(home, ".config/user-dirs.dirs");
  } else {
    return "";
  }
  std::ifstream in(path);
  // A file that cannot be opened yields no characters, so the result is "" as when there is none.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string ScreenshotFolder(const char* picturesDir, const std::string& userDirsPictures,
                             const std::string& dataFolder) {
  if (picturesDir && IsFolder(picturesDir)) return picturesDir;
  if (IsFolder(userDirsPictures)) return userDirsPictures;
  // Returned without a check: it may be empty or not made yet, and SaveWindowScreenshots deals
  // with both.
  return dataFolder;
}

std::string ScreenshotStem(const std::string& folder, const std::string& prefix, const std::tm& when) {
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &when);
  const std::string base = prefix + "-" + stamp;
  std::string stem = base;
  // Both names must be free under one stem, so that the two files of a picture stay a pair.
  for (int n = 2; Exists(Join(folder, stem + ".png")) || Exists(Join(folder, stem + "-320x200.png")); ++n) {
    stem = base + "-" + std::to_string(n);
  }
  return stem;
}

bool SaveScreenshots(const std::string& folder, const std::string& stem, const uint8_t* rgb,
                     const window::PictureLayout& layout, SavedScreenshot* saved, std::string* error) {
  // The paths are filled in before anything is written, so they are set even when the saving
  // fails.
  saved->large = Join(folder, stem + ".png");
  saved->small = Join(folder, stem + "-320x200.png");
  const std::vector<uint8_t> large = window::WindowPicture(rgb, layout);
  // The small file is tried only after the large one is written; if the small one then fails, the
  // large one stays on disk.
  return WritePng(saved->large, large.data(), layout.dest.w, layout.dest.h, error) &&
         WritePng(saved->small, rgb, kWidth, kHeight, error);
}

std::string SaveWindowScreenshots(const uint8_t* rgb, const window::PictureLayout& layout) {
  const std::string dataFolder = UserDataFolder().string();
  const char* home = std::getenv("HOME");
  const std::string folder = ScreenshotFolder(
      std::getenv("XDG_PICTURES_DIR"), UserDirsPicturesFolder(ReadUserDirs(), home ? home : ""), dataFolder);
  std::string error;
  if (folder.empty()) {
    // Reached only when no pictures folder was found and the data folder's path is empty too.
    error = "no pictures folder and no data folder";
  } else if (folder == dataFolder && !MakeDataFolder(folder)) {
    // The data folder is made only when a picture goes there, as the game makes it only for
    // a record.
    error = "cannot make " + folder + ": " + std::strerror(errno);
  } else {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    SavedScreenshot saved;
    if (SaveScreenshots(folder, ScreenshotStem(folder, program_invocation_short_name, local), rgb, layout,
                        &saved, &error)) {
      // Only the large file is named; the small one lies beside it under the same stem.
      return "saved " + saved.large;
    }
  }
  std::fprintf(stderr, "%s: screenshot not saved: %s\n", program_invocation_short_name, error.c_str());
  return "screenshot not saved: " + error;
}

}  // namespace platform::sdl
