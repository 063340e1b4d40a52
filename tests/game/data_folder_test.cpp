// The installed game's folders: which data folder, and how the installed pictures reach it.
#include "game/data_folder.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

std::string Read(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Installed {
  testsupport::TempFolder root;
  fs::path pictures = fs::path(root.path()) / "share" / "games" / "giftrelay";
  fs::path data = fs::path(root.path()) / "home" / ".local" / "share" / "giftrelay";
  Installed() {
    fs::create_directories(pictures);
    Write(pictures / "ab.pcx", "installed ab");
    Write(pictures / "peli.pcx", "installed peli");
    Write(pictures / "README", "not a picture");
  }
};

}  // namespace

TEST(UserDataFolder, FollowsTheDesktopRules) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  };
  const Case cases[] = {
      {"/x/data", "/home/p", "/x/data/giftrelay"},
      {nullptr, "/home/p", "/home/p/.local/share/giftrelay"},
      {"relative/data", "/home/p", "/home/p/.local/share/giftrelay"},  // a relative one is ignored
      {"", "/home/p", "/home/p/.local/share/giftrelay"},
      {nullptr, nullptr, ""},
      {nullptr, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UserDataFolder(c.xdg, c.home).string(), c.expected)
        << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
  }
}

TEST(InstalledPictureFolder, OnlyBesideAnInstalledProgram) {
  Installed prefix;
  EXPECT_EQ(InstalledPictureFolder(fs::path(prefix.root.path()) / "games" / "giftrelay"), prefix.pictures);
  // A build tree's program has no installed pictures, whatever lies around it.
  EXPECT_TRUE(InstalledPictureFolder(fs::path(prefix.root.path()) / "build" / "giftrelay").empty());
  EXPECT_TRUE(InstalledPictureFolder("/nonexistent/games/giftrelay").empty());
}

TEST(PrepareDataFolder, LinksTheInstalledPicturesAndKeepsThePlayersOwn) {
  Installed prefix;
  fs::create_directories(prefix.data);
  Write(prefix.data / "peli.pcx", "my own peli");
  Write(prefix.data / "enkka.dat", "12");
  std::string error;
  ASSERT_TRUE(PrepareDataFolder(prefix.data, prefix.pictures, &error)) << error;
  EXPECT_EQ(Read(prefix.data / "ab.pcx"), "installed ab");
  EXPECT_EQ(Read(prefix.data / "peli.pcx"), "my own peli");
  EXPECT_EQ(Read(prefix.data / "enkka.dat"), "12");
  EXPECT_FALSE(fs::exists(prefix.data / "README"));
  // A second start changes nothing.
  ASSERT_TRUE(PrepareDataFolder(prefix.data, prefix.pictures, &error)) << error;
  EXPECT_EQ(Read(prefix.data / "ab.pcx"), "installed ab");
}

TEST(PrepareDataFolder, MakesTheFolderAndRenewsALinkLeftDangling) {
  Installed prefix;
  fs::create_directories(prefix.data);
  fs::create_symlink(fs::path(prefix.root.path()) / "old-prefix" / "ab.pcx", prefix.data / "ab.pcx");
  std::string error;
  ASSERT_TRUE(PrepareDataFolder(prefix.data, prefix.pictures, &error)) << error;
  EXPECT_EQ(Read(prefix.data / "ab.pcx"), "installed ab");
  EXPECT_EQ(Read(prefix.data / "peli.pcx"), "installed peli");
}

TEST(PrepareDataFolder, SaysWhyWhenTheFolderCannotBeMade) {
  Installed prefix;
  const fs::path blocker = fs::path(prefix.root.path()) / "file";
  Write(blocker, "a file, not a folder");
  std::string error;
  EXPECT_FALSE(PrepareDataFolder(blocker / "giftrelay", prefix.pictures, &error));
  EXPECT_NE(error.find("cannot create the data folder"), std::string::npos) << error;
}
