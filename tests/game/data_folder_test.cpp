// The installed game's folders: where its pictures are, and the links earlier versions left.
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

TEST(InstalledPictureFolder, OnlyBesideAnInstalledProgram) {
  Installed prefix;
  EXPECT_EQ(InstalledPictureFolder(fs::path(prefix.root.path()) / "games" / "giftrelay"), prefix.pictures);
  // A build tree's program has no installed pictures, whatever lies around it.
  EXPECT_TRUE(InstalledPictureFolder(fs::path(prefix.root.path()) / "build" / "giftrelay").empty());
  EXPECT_TRUE(InstalledPictureFolder("/nonexistent/games/giftrelay").empty());
}

// What earlier versions left: a link for each installed picture, some dangling after the
// package was removed or moved. They go; whatever the player put there stays.
TEST(RemoveInstalledPictureLinks, RemovesTheInstallersLinksAndKeepsThePlayersOwn) {
  Installed prefix;
  fs::create_directories(prefix.data);
  const fs::path root = prefix.root.path();
  fs::create_directories(root / "mine");
  Write(root / "mine" / "alku.pcx", "my title elsewhere");
  const fs::path oldPrefix = root / "old" / "share" / "games" / "giftrelay";
  const struct {
    const char* name;
    fs::path target;  // empty: a file of the player's
    bool kept;
  } cases[] = {
      {"ab.pcx", prefix.pictures / "ab.pcx", false},
      {"peli.pcx", oldPrefix / "peli.pcx", false},  // an install that is gone
      {"kartta.pcx", root / "share" / "games" / ".." / "games" / "giftrelay" / "kartta.pcx", false},
      {"alku.pcx", root / "mine" / "alku.pcx", true},
      {"lakki.pcx", root / "mine" / "lakki.pcx", true},    // the player's own, broken
      {"tonttu.pcx", prefix.pictures / "peli.pcx", true},  // not the picture it names
      {"valikko.pcx", {}, true},
      {"enkka.dat", prefix.pictures / "enkka.dat", true},
  };
  for (const auto& c : cases) {
    if (c.target.empty()) {
      Write(prefix.data / c.name, "my own");
    } else {
      fs::create_symlink(c.target, prefix.data / c.name);
    }
  }
  RemoveInstalledPictureLinks(prefix.data, prefix.pictures);
  for (const auto& c : cases)
    EXPECT_EQ(fs::exists(fs::symlink_status(prefix.data / c.name)), c.kept) << c.name;
  EXPECT_EQ(Read(prefix.data / "valikko.pcx"), "my own");
  EXPECT_EQ(Read(prefix.pictures / "ab.pcx"), "installed ab");
}

TEST(RemoveInstalledPictureLinks, AFolderThatIsNotThereIsNotMade) {
  Installed prefix;
  RemoveInstalledPictureLinks(prefix.data, prefix.pictures);
  EXPECT_FALSE(fs::exists(prefix.data.parent_path()));
}
