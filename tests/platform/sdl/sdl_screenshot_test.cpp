// F12 in the window: where the pictures go, names that never overwrite, the large picture as
// sharp as the window shows it, and the key itself kept from the program.
#include "platform/sdl/sdl_screenshot.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/machine/platform.h"
#include "platform/run/quit_signal.h"
#include "platform/select/machines.h"
#include "tests/support/environment.h"
#include "tests/support/temp_folder.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include "tests/support/png_reader.h"
#pragma GCC diagnostic pop

namespace platform::sdl {
namespace {

using Picture = testsupport::Png;
using testsupport::ReadPng;

// The temporary stream closes at the end of the statement, so the file is on disk, and not empty,
// when this returns.
void Touch(const std::string& path) { std::ofstream(path) << "x"; }

TEST(SdlScreenshotFolder, PicturesFolderWhenItIsOneElseTheDataFolder) {
  const testsupport::TempFolder folder{"gr-pictures-"};
  // A path that exists but is no folder; the "a file" case needs it to show that existence alone
  // is not enough.
  Touch(folder / "file");
  std::filesystem::create_directory(folder / "desktop");
  const std::string pictures = folder.path(), missing = folder / "none", file = folder / "file";
  const std::string desktop = folder / "desktop";
  // The order of choice is picturesDir, then userDirs, then the data folder, and either of the
  // first two counts only if it is an existing folder. "A folder" sets both, and picturesDir wins;
  // "a missing folder, the desktop's folder" falls through to the second.
  const struct {
    const char* name;
    const char* picturesDir;
    std::string userDirs;
    std::string chosen;
  } cases[] = {
      {"unset", nullptr, "", "/data/"},
      {"empty", "", "", "/data/"},
      {"a folder", pictures.c_str(), desktop, pictures},
      {"a missing folder", missing.c_str(), "", "/data/"},
      {"a file", file.c_str(), "", "/data/"},
      {"unset, the desktop's folder", nullptr, desktop, desktop},
      {"a missing folder, the desktop's folder", missing.c_str(), desktop, desktop},
      {"the desktop's folder missing", nullptr, missing, "/data/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The data folder is expected back exactly as passed, trailing slash included.
    EXPECT_EQ(ScreenshotFolder(c.picturesDir, c.userDirs, "/data/"), c.chosen);
  }
}

// The file xdg-user-dirs writes, in the languages and forms it takes.
TEST(SdlScreenshotFolder, TheDesktopsPicturesFolderFromUserDirs) {
  // An empty folder is the answer for text with no usable entry: a relative path, a missing
  // closing quote, or $HOME when home is empty.
  const struct {
    const char* name;
    std::string text;
    std::string home;
    std::string folder;
  } cases[] = {
      {"as written",
       "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
       "XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_VIDEOS_DIR=\"$HOME/Videos\"\n",
       "/home/p", "/home/p/Bilder"},
      {"absolute", "XDG_PICTURES_DIR=\"/srv/shots\"\n", "/home/p", "/srv/shots"},
      {"quoted characters", "XDG_PICTURES_DIR=\"$HOME/My \\\"Pics\\\" \\$1\"\n", "/home/p",
       "/home/p/My \"Pics\" $1"},
      {"indented, the last counts", "  XDG_PICTURES_DIR=\"$HOME/a\"\nXDG_PICTURES_DIR=\"$HOME/b\"\n", "/h",
       "/h/b"},
      {"the home folder itself", "XDG_PICTURES_DIR=\"$HOME\"\n", "/home/p", "/home/p"},
      {"commented out", "# XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/p", ""},
      {"relative", "XDG_PICTURES_DIR=\"Pictures\"\n", "/home/p", ""},
      {"another variable", "XDG_PICTURES_DIRS=\"$HOME/x\"\nXDG_PICTURES=\"$HOME/y\"\n", "/home/p", ""},
      {"$HOMEX is not $HOME", "XDG_PICTURES_DIR=\"$HOMEX/p\"\n", "/home/p", ""},
      {"no home", "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "", ""},
      {"unclosed", "XDG_PICTURES_DIR=\"$HOME/Pictures\n", "/home/p", ""},
      {"none", "", "/home/p", ""},
  };
  // Text and home are both passed in, so no case depends on the real user's settings. With home
  // "/home/p", "$HOME/Bilder" must give "/home/p/Bilder".
  for (const auto& c : cases) EXPECT_EQ(UserDirsPicturesFolder(c.text, c.home), c.folder) << c.name;
}

// Most desktops name the pictures folder only in user-dirs.dirs, not in the environment.
TEST(SdlScreenshotFolder, F12SavesWhereUserDirsSaysWithoutTheEnvironmentVariable) {
  const testsupport::TempFolder home{"gr-home-"};
  std::filesystem::create_directories(home / ".config");
  // The folder has to exist, because ScreenshotFolder passes over a candidate that is not a folder
  // and the pictures would land in the data folder instead.
  std::filesystem::create_directories(home / "Kuvat");
  std::ofstream(home / ".config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Kuvat\"\n";
  std::string note;
  {
    testsupport::ScopedEnvironment env("HOME", home.path().c_str());
    env.Set("XDG_PICTURES_DIR", nullptr);
    // Without XDG_CONFIG_HOME the configuration folder is $HOME/.config, where the file above was
    // written.
    env.Set("XDG_CONFIG_HOME", nullptr);
    env.Set("XDG_DATA_HOME", nullptr);
    const std::vector<uint8_t> rgb(kWidth * kHeight * 3, 90);
    note = SaveWindowScreenshots(rgb.data(), window::LayoutPicture(640, 480, false));
  }
  // Searching backwards from position 0 can match only at the start, so this is a test for a
  // prefix. The rest of the note holds a file name made from the time, which the test cannot know.
  EXPECT_EQ(note.rfind("saved " + (home / "Kuvat/"), 0), 0u) << note;
  int pictures = 0;
  for (const auto& entry : std::filesystem::directory_iterator(home / "Kuvat"))
    pictures += entry.is_regular_file();
  // One press gives two files, the large picture and the small one.
  EXPECT_EQ(pictures, 2);
  EXPECT_FALSE(std::filesystem::exists(home / ".local")) << "a data folder made for nothing";
}

// Without a pictures folder they go to the data folder the game keeps its record in, made for
// them if need be: the desktop's rule, under which a relative XDG_DATA_HOME counts for nothing.
TEST(SdlScreenshotFolder, F12SavesInTheGamesDataFolderWhenThereIsNoPicturesFolder) {
  const testsupport::TempFolder root{"gr-data-"};
  // From here the relative value "xdg" would resolve to root/xdg, so wrongly following it would
  // leave a folder inside the temporary root, where the last check of each case looks.
  const testsupport::WorkingDirectory inRoot(root.path());
  const std::string home = root / "home", xdg = root / "xdg";
  const struct {
    const char* name;
    const char* xdgDataHome;
    std::string folder;
  } cases[] = {
      {"unset", nullptr, home + "/.local/share/giftrelay"},
      {"relative", "xdg", home + "/.local/share/giftrelay"},
      {"absolute", xdg.c_str(), xdg + "/giftrelay"},
  };
  testsupport::ScopedEnvironment env("HOME", home.c_str());
  env.Set("XDG_PICTURES_DIR", nullptr);
  env.Set("XDG_CONFIG_HOME", nullptr);
  const std::vector<uint8_t> rgb(kWidth * kHeight * 3, 90);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with neither tree present, so a data folder found afterwards was made by
    // this very save, parents included.
    std::filesystem::remove_all(home);
    std::filesystem::remove_all(xdg);
    const testsupport::ScopedEnvironment dataHome("XDG_DATA_HOME", c.xdgDataHome);
    const std::string note = SaveWindowScreenshots(rgb.data(), window::LayoutPicture(640, 480, false));
    EXPECT_EQ(note.rfind("saved " + c.folder + "/", 0), 0u) << note;
    // This has to stop the test, since iterating over a missing folder below would throw.
    ASSERT_TRUE(std::filesystem::is_directory(c.folder));
    // The mask keeps the nine read, write and execute bits and drops extras such as set-group-ID:
    // 02700 becomes 0700. Equality then means full access for the owner and none for anyone else.
    EXPECT_EQ(std::filesystem::status(c.folder).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    int pictures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(c.folder))
      pictures += entry.is_regular_file();
    EXPECT_EQ(pictures, 2);
    // Only the absolute case may have this folder; in the other two its presence means the
    // relative value was followed.
    EXPECT_FALSE(std::filesystem::exists(root / "xdg/giftrelay") && c.folder != xdg + "/giftrelay")
        << "a relative XDG_DATA_HOME was used";
  }
}

TEST(SdlScreenshotStem, NamedForTheTimeAndNeverOverAnEarlierPicture) {
  const testsupport::TempFolder folder{"gr-pictures-"};
  std::tm when{};
  // std::tm counts years from 1900 and months from 0, so month 11 is December, and the single
  // digits must be padded: 4 December, 9:05:07 becomes 20261204-090507.
  when.tm_year = 2026 - 1900;
  when.tm_mon = 11;
  when.tm_mday = 4;
  when.tm_hour = 9;
  when.tm_min = 5;
  when.tm_sec = 7;
  const std::string first = "giftrelay-20261204-090507";
  EXPECT_EQ(ScreenshotStem(folder.path(), "giftrelay", when), first);
  // Either picture of a pair taken in the same second keeps the name taken.
  Touch(folder / (first + ".png"));
  // The first repeat is numbered 2, as the plain name counts as number 1.
  EXPECT_EQ(ScreenshotStem(folder.path(), "giftrelay", when), first + "-2");
  Touch(folder / (first + "-2-320x200.png"));
  // Here "-2.png" itself is free and only its small partner exists, yet the number is passed over,
  // so that a pair shares one stem.
  EXPECT_EQ(ScreenshotStem(folder.path(), "giftrelay", when), first + "-3");
}

// A picture whose every pixel is its own colour, so that any smearing or shift shows.
std::vector<uint8_t> PatternRgb() {
  std::vector<uint8_t> rgb(kFrameBytes * 3);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      uint8_t* p = &rgb[(y * kWidth + x) * 3];
      // Red keeps the low eight bits of the column, so column 300 is stored as 44.
      p[0] = static_cast<uint8_t>(x);
      p[1] = static_cast<uint8_t>(y);
      // Blue flips between 0 and 255 at each step across or down, so blending two adjacent pixels
      // gives a value far from both.
      p[2] = static_cast<uint8_t>((x ^ y) & 1 ? 255 : 0);
    }
  }
  return rgb;
}

TEST(SdlScreenshotSave, LargePictureIsTheWindowsSharpPictureAndSmallTheFrame) {
  const testsupport::TempFolder folder{"gr-pictures-"};
  const std::vector<uint8_t> rgb = PatternRgb();
  // w and h are the picture's size inside the window. In 1000 x 480 the height is the limit: 480 *
  // 4 / 3 gives 640 across, and the remaining width is not part of the picture.
  const struct {
    const char* name;
    int windowW, windowH;
    bool square;
    int w, h;
  } cases[] = {
      {"4:3 at 3 times", 960, 720, false, 960, 720},
      {"4:3 in a wide window", 1000, 480, false, 640, 480},
      {"square at 2 times", 640, 400, true, 640, 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SavedScreenshot saved;
    std::string error;
    // The case name serves as the file stem, so each case writes a pair of its own.
    ASSERT_TRUE(SaveScreenshots(folder.path(), c.name, rgb.data(),
                                window::LayoutPicture(c.windowW, c.windowH, c.square), &saved, &error))
        << error;
    EXPECT_EQ(saved.large, folder / (std::string(c.name) + ".png"));
    EXPECT_EQ(saved.small, folder / (std::string(c.name) + "-320x200.png"));
    const Picture small = ReadPng(saved.small);
    ASSERT_EQ(small.width, kWidth);
    ASSERT_EQ(small.height, kHeight);
    EXPECT_EQ(small.rgb, rgb);
    const Picture large = ReadPng(saved.large);
    ASSERT_EQ(large.width, c.w);
    ASSERT_EQ(large.height, c.h);
    // Sharp: across, each pixel is one source column's (whole multiples); down, the pixel at
    // the middle of each source row's band is that row's own colour, unblended.
    for (int y = 0; y < kHeight; ++y) {
      // For 720 output rows each source row covers 3.6 of them: row 0 is read at 720 / 400 = 1 and
      // row 199 at 399 * 720 / 400 = 718, away from the band edges where blending is allowed.
      const int ly = (2 * y + 1) * c.h / (2 * kHeight);
      for (int lx = 0; lx < c.w; ++lx) {
        // At 960 across, output columns 0 to 2 come from source column 0 and 3 to 5 from column 1.
        const int x = lx * kWidth / c.w;
        ASSERT_EQ(std::vector<uint8_t>(large.At(lx, ly), large.At(lx, ly) + 3),
                  std::vector<uint8_t>(&rgb[(y * kWidth + x) * 3], &rgb[(y * kWidth + x) * 3] + 3))
            << "at " << lx << "," << ly;
      }
    }
  }
  // A folder that is not there: the reason, naming the file.
  SavedScreenshot saved;
  std::string error;
  // SaveScreenshots does not make the folder it is given; it returns false and puts the reason in
  // error.
  EXPECT_FALSE(SaveScreenshots(folder / "none", "x", rgb.data(), window::LayoutPicture(640, 480, false),
                               &saved, &error));
  EXPECT_NE(error.find(folder / "none/x.png"), std::string::npos) << error;
}

// The handler is a plain function with no state of its own, so what it receives is kept here for
// the test to read.
std::vector<uint8_t> gShotScanBytes;
void RecordShotScanByte(uint8_t b) { gShotScanBytes.push_back(b); }

// SDL copies the event into its queue, so the local may go out of scope. The fields not set stay
// zero, which means no modifiers and no repeat.
void PushKey(SDL_Scancode scancode, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = scancode;
  SDL_PushEvent(&event);
}

TEST(SdlScreenshotKey, F12SavesBothPicturesSaysWhereAndIsNoKeyForTheProgram) {
  // The final 0 leaves a driver already chosen in the environment alone. This must come before the
  // machine is created, and the dummy driver needs no display.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  ClearQuitSignal();
  const testsupport::TempFolder pictures{"gr-pictures-"};
  setenv("XDG_PICTURES_DIR", pictures.path().c_str(), 1);
  HostOptions options;
  options.scale = 2;
  options.windowTitle = "Gift Relay";
  std::string error;
  std::unique_ptr<Machine> machine = CreateSdlMachine(options, &error);
  ASSERT_TRUE(machine) << error;
  // The recorder is installed before the key is pushed, so an F12 that reached the program would
  // leave scan bytes behind.
  machine->SetKeyboardVector(RegisterKeyboardHandler(RecordShotScanByte));
  machine->SetMode(0x13);
  std::vector<uint8_t> frame(kFrameBytes, 0);
  // Column 20 of row 10, the one lit pixel, which is looked for in the saved small picture.
  frame[10 * kWidth + 20] = 15;
  machine->WriteFrame(frame.data());
  machine->WaitRetraceStart();
  // Bytes recorded before this point are dropped, so the empty list expected below speaks only of
  // F12.
  gShotScanBytes.clear();

  PushKey(SDL_SCANCODE_F12, true);
  PushKey(SDL_SCANCODE_F12, false);
  // The folder is listed straight after this, so both pictures must be written by the time PollKey
  // returns.
  EXPECT_EQ(machine->PollKey(), std::nullopt);
  EXPECT_EQ(gShotScanBytes, std::vector<uint8_t>{});

  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(pictures.path())) {
    files.push_back(entry.path().filename().string());
  }
  // A folder is listed in no particular order. The large picture has the shorter name, since the
  // small one adds "-320x200", so sorting by length puts it first.
  std::sort(files.begin(), files.end(),
            [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
  ASSERT_EQ(files.size(), 2u);
  const std::string stem = files[0].substr(0, files[0].size() - 4);
  // The stem begins with the running program's short name, not with the window title.
  EXPECT_EQ(stem.rfind(std::string(program_invocation_short_name) + "-", 0), 0u) << stem;
  EXPECT_EQ(files[1], stem + "-320x200.png");
  const Picture large = ReadPng(pictures / files[0]);
  EXPECT_EQ(large.width, 640);
  EXPECT_EQ(large.height, 480);
  const Picture small = ReadPng(pictures / files[1]);
  ASSERT_EQ(small.width, kWidth);
  EXPECT_EQ(small.At(20, 10)[0], 255);  // colour 15 of the default table is white
  // The neighbour must stay black, which shows that the lit pixel neither spread nor moved.
  EXPECT_EQ(small.At(21, 10)[0], 0);

  // The machine hands out no window here, so ids are tried from 1 upwards; SDL returns null for an
  // id not in use, and the limit ends the search if there is no window.
  SDL_Window* window = nullptr;
  for (uint32_t id = 1; window == nullptr && id < 4096; ++id) window = SDL_GetWindowFromID(id);
  ASSERT_NE(window, nullptr);
  // The title names only the large picture, after the window's own title.
  EXPECT_EQ(std::string(SDL_GetWindowTitle(window)), "Gift Relay: saved " + (pictures / files[0]));
  // The note goes after two seconds.
  const int64_t pressed = machine->Ticks();
  while (machine->Ticks() - pressed < 2 * kTicksPerSecond + kTicksPerRetrace) machine->WaitRetraceStart();
  // The start of the wait was read after the save, and the wait runs one retrace beyond two
  // seconds, leaving the machine a retrace in which to put the title back.
  EXPECT_STREQ(SDL_GetWindowTitle(window), "Gift Relay");
  unsetenv("XDG_PICTURES_DIR");
}

}  // namespace
}  // namespace platform::sdl
