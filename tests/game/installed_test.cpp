// The game as a package installs it: <prefix>/games/giftrelay with its pictures in
// <prefix>/share/games/giftrelay, started without -C from a fresh home folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/game/pcx_files.h"
#include "tests/game/run_helpers.h"
#include "tests/support/run_program.h"

namespace fs = std::filesystem;

namespace {

class Installed : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(e2e::ProgramPath())) GTEST_SKIP() << "giftrelay is not built";
    fs::create_directories(root_ / "games");
    fs::copy_file(e2e::ProgramPath(), program_);
    fs::create_directories(pictures_);
    testpics::PutPictureSet(pictures_);
    fs::create_directories(cwd_);
    testpics::WriteBytes(cwd_ / "keys.txt", {'5', '0', '0', ' ', 'E', 's', 'c', '\n'});
  }

  // Runs the installed copy in cwd_ with HOME (and XDG_DATA_HOME unless null) set; its status.
  int Run(const char* xdgDataHome, const std::vector<std::string>& args, bool display = true) {
    return RunThere(program_, xdgDataHome, args, display);
  }
  // The same for any program, its standard output in out_.
  int RunThere(const fs::path& program, const char* xdgDataHome, const std::vector<std::string>& args,
               bool display = true) {
    testsupport::ProgramCall call(program, args);
    call.folder = cwd_;
    call.output = out_;
    call.errors = err_;
    call.environment = {{"HOME", home_.string()}, {"XDG_DATA_HOME", std::nullopt}};
    if (xdgDataHome != nullptr) call.environment.back().value = xdgDataHome;
    if (!display) {
      for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"})
        call.environment.push_back({name, std::nullopt});
    }
    return testsupport::RunProgram(call).status;
  }

  testpics::TempDir dir_;
  fs::path root_ = dir_.path();
  fs::path program_ = root_ / "games" / "giftrelay";
  fs::path pictures_ = root_ / "share" / "games" / "giftrelay";
  fs::path home_ = root_ / "home";
  fs::path cwd_ = root_ / "elsewhere";
  fs::path err_ = root_ / "err.txt";  // what the last run said
  fs::path out_ = root_ / "out.txt";  // and wrote on its standard output
};

}  // namespace

// Names in the data folder, sorted.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
    names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(Installed, KeepsTheRecordInTheDataFolderAndReadsFilesFromWhereItWasStarted) {
  ASSERT_EQ(Run(nullptr, {"--headless", "--keys", "keys.txt", "--screenshot", "200:title.png", "--record",
                          "run.keys", "--trace", "run.jsonl"}),
            0);
  const fs::path data = home_ / ".local" / "share" / "giftrelay";
  EXPECT_EQ(testpics::ReadBytes(data / "enkka.dat").size(), 2u);
  EXPECT_EQ(Names(data), std::vector<std::string>{"enkka.dat"}) << "the data folder holds the record only";
  // Relative to where it was started, not the data folder.
  for (const char* made : {"title.png", "run.keys", "run.jsonl"})
    EXPECT_TRUE(fs::exists(cwd_ / made)) << made;
  EXPECT_FALSE(fs::exists(cwd_ / "enkka.dat"));
  EXPECT_FALSE(fs::exists(pictures_ / "enkka.dat"));
}

// Too little memory, or no display: nothing is made, not even the data folder.
TEST_F(Installed, AStartThatFailsMakesNothingInTheDataFolder) {
  EXPECT_EQ(Run(nullptr, {"--headless", "--dos-memory", "64"}), 1);
  EXPECT_EQ(Run(nullptr, {}, false), 1);
  EXPECT_FALSE(fs::exists(home_)) << "made " << Names(home_ / ".local" / "share" / "giftrelay").size();
}

// An earlier version linked the installed pictures into the data folder; an older install's
// links dangle. The game takes them away and shows the installed pictures.
TEST_F(Installed, LinksAnEarlierInstallLeftAreTakenAway) {
  const fs::path data = home_ / ".local" / "share" / "giftrelay";
  fs::create_directories(data);
  fs::create_symlink(pictures_ / "alku.pcx", data / "alku.pcx");
  const fs::path gone = root_ / "gone" / "share" / "games" / "giftrelay";
  fs::create_symlink(gone / "valikko.pcx", data / "valikko.pcx");
  testpics::WriteBytes(data / "enkka.dat", {7, 0});
  ASSERT_EQ(Run(nullptr, {"--headless", "--keys", "keys.txt", "--screenshot", "200:after.png"}), 0);
  EXPECT_EQ(Names(data), std::vector<std::string>{"enkka.dat"});
  EXPECT_EQ(testpics::ReadBytes(data / "enkka.dat"), (std::vector<uint8_t>{7, 0}));
  fs::remove_all(home_);
  ASSERT_EQ(Run(nullptr, {"--headless", "--keys", "keys.txt", "--screenshot", "200:fresh.png"}), 0);
  EXPECT_EQ(testpics::ReadBytes(cwd_ / "after.png"), testpics::ReadBytes(cwd_ / "fresh.png"));
}

TEST_F(Installed, ThePlayersOwnPictureTakesThePlaceOfTheInstalledOne) {
  const fs::path data = root_ / "xdg" / "giftrelay";
  fs::create_directories(data);
  testpics::WriteSolidPcx(data / "alku.pcx", 320, 200, 77);
  testpics::TempDir other;
  ASSERT_EQ(Run((root_ / "xdg").c_str(), {"--headless", "--keys", "keys.txt", "--screenshot", "200:own.png"}),
            0);
  testpics::PutPictureSet(other.path());
  ASSERT_EQ(Run(nullptr, {"--headless", "-C", other.path(), "--keys", (cwd_ / "keys.txt").string(),
                          "--screenshot", "200:" + (cwd_ / "installed.png").string()}),
            0);
  EXPECT_NE(testpics::ReadBytes(cwd_ / "own.png"), testpics::ReadBytes(cwd_ / "installed.png"));
  EXPECT_EQ(testpics::ReadBytes(data / "enkka.dat").size(), 2u);
}

TEST_F(Installed, DashCStillRunsInTheFolderGiven) {
  testpics::TempDir game;
  testpics::PutPictureSet(game.path());
  ASSERT_EQ(Run(nullptr, {"--headless", "-C", game.path(), "--keys", (cwd_ / "keys.txt").string()}), 0);
  EXPECT_TRUE(fs::exists(game / "enkka.dat"));
  EXPECT_FALSE(fs::exists(home_ / ".local" / "share" / "giftrelay"));
}

// A picture is looked for where it is read from, and a failure names that folder.
TEST_F(Installed, APictureThatCannotBeHadIsNamedWithTheFolderItWasLookedFor) {
  const fs::path data = home_ / ".local" / "share" / "giftrelay";
  fs::create_directories(data);
  fs::create_symlink(root_ / "mine" / "alku.pcx", data / "alku.pcx");
  EXPECT_EQ(Run(nullptr, {"--headless", "--keys", "keys.txt"}), 1);
  const std::vector<uint8_t> said = testpics::ReadBytes(err_.string());
  EXPECT_EQ(std::string(said.begin(), said.end()),
            "giftrelay: picture alku.pcx in " + data.string() + " is a link to a missing file\n");
  fs::remove(data / "alku.pcx");
  fs::remove(pictures_ / "peli.pcx");
  EXPECT_EQ(Run(nullptr, {"--headless", "--keys", "keys.txt"}), 1);
  const std::vector<uint8_t> again = testpics::ReadBytes(err_.string());
  EXPECT_EQ(std::string(again.begin(), again.end()),
            "giftrelay: picture peli.pcx in " + pictures_.string() + " is missing\n");
}

// `make run` starts the built game in the folder its helper prints: the one the installed game
// keeps its record in, whatever XDG_DATA_HOME holds.
TEST_F(Installed, MakeRunsHelperNamesTheDataFolderTheInstalledGameUses) {
  const fs::path helper = fs::path(GR_BINARY_DIR) / "giftrelay-datadir";
  if (!fs::exists(helper)) GTEST_SKIP() << "giftrelay-datadir is not built";
  const std::string absolute = (root_ / "xdg").string();
  const struct {
    const char* name;
    const char* xdgDataHome;  // null: unset
    fs::path data;
  } cases[] = {
      {"unset", nullptr, home_ / ".local" / "share" / "giftrelay"},
      {"empty", "", home_ / ".local" / "share" / "giftrelay"},
      {"relative", "xdg", home_ / ".local" / "share" / "giftrelay"},
      {"absolute", absolute.c_str(), root_ / "xdg" / "giftrelay"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(home_);
    fs::remove_all(root_ / "xdg");
    ASSERT_EQ(Run(c.xdgDataHome, {"--headless", "--keys", "keys.txt"}), 0);
    ASSERT_TRUE(fs::exists(c.data / "enkka.dat")) << "the installed game keeps its record elsewhere";
    const int status = RunThere(helper, c.xdgDataHome, {});
    const std::vector<uint8_t> said = testpics::ReadBytes(out_.string()),
                               err = testpics::ReadBytes(err_.string());
    ASSERT_EQ(status, 0) << std::string(err.begin(), err.end());
    EXPECT_EQ(std::string(said.begin(), said.end()), (c.data / "").string() + "\n");
    EXPECT_FALSE(fs::exists(cwd_ / "xdg")) << "a relative XDG_DATA_HOME was used";
  }
}
