// Pictures of the window (F12): the picture at the size the window shows it, sharp as it is
// shown, and the 320 x 200 frame itself, saved side by side in the user's pictures folder.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "platform/window/layout.h"
#include "platform/window/window_picture.h"

namespace platform::sdl {

// The pictures folder that the desktop's user-dirs.dirs (its text, `userDirs`) names in its
// XDG_PICTURES_DIR line: "$HOME/..." under `home`, or an absolute path; "" when it names none.
std::string UserDirsPicturesFolder(const std::string& userDirs, const std::string& home);
// The text of $XDG_CONFIG_HOME/user-dirs.dirs, or of ~/.config/user-dirs.dirs; "" when none.
std::string ReadUserDirs();
// $XDG_PICTURES_DIR (`picturesDir`, may be null) when it names a folder, else the folder
// user-dirs.dirs names (`userDirsPictures`) when it is one, else `dataFolder`.
std::string ScreenshotFolder(const char* picturesDir, const std::string& userDirsPictures,
                             const std::string& dataFolder);

// "PREFIX-YYYYMMDD-HHMMSS" for the local time `when`, then "-2", "-3", ... until neither
// STEM.png nor STEM-320x200.png is in `folder`: a picture taken earlier is never overwritten.
std::string ScreenshotStem(const std::string& folder, const std::string& prefix, const std::tm& when);

struct SavedScreenshot {
  std::string large;  // FOLDER/STEM.png, at the window's picture size
  std::string small;  // FOLDER/STEM-320x200.png
};

// `rgb` is the 320 x 200 picture, 3 bytes a pixel. The large one is scaled as the window scales
// the picture for `layout`. False with one line in `error` when either cannot be written.
bool SaveScreenshots(const std::string& folder, const std::string& stem, const uint8_t* rgb,
                     const window::PictureLayout& layout, SavedScreenshot* saved, std::string* error);

// F12 in the window: both pictures, named for the program and the time of day, in the folder
// above, with the user's data folder (platform/machine/user_data_folder.h) as `dataFolder`, made
// when the pictures go there. Returns the text the title bar shows for a moment: where they went, or why not.
std::string SaveWindowScreenshots(const uint8_t* rgb, const window::PictureLayout& layout);

}  // namespace platform::sdl
