// The game as a package installs it: <prefix>/games/giftrelay with its pictures in
// <prefix>/share/games/giftrelay, started without -C from a fresh home folder.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "tests/game/pcx_files.h"
#include "tests/game/run_helpers.h"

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
  int Run(const char* xdgDataHome, const std::vector<std::string>& args) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::setenv("HOME", home_.c_str(), 1);
      if (xdgDataHome != nullptr)
        ::setenv("XDG_DATA_HOME", xdgDataHome, 1);
      else
        ::unsetenv("XDG_DATA_HOME");
      std::vector<std::string> all = {program_.string()};
      all.insert(all.end(), args.begin(), args.end());
      std::vector<char*> argv;
      for (std::string& a : all) argv.push_back(a.data());
      argv.push_back(nullptr);
      if (::chdir(cwd_.c_str()) != 0) ::_exit(120);
      if (!std::freopen("/dev/null", "w", stderr)) ::_exit(121);
      ::execv(argv[0], argv.data());
      ::_exit(123);
    }
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  }

  testpics::TempDir dir_;
  fs::path root_ = dir_.path();
  fs::path program_ = root_ / "games" / "giftrelay";
  fs::path pictures_ = root_ / "share" / "games" / "giftrelay";
  fs::path home_ = root_ / "home";
  fs::path cwd_ = root_ / "elsewhere";
};

}  // namespace

TEST_F(Installed, KeepsTheRecordInTheDataFolderAndReadsFilesFromWhereItWasStarted) {
  ASSERT_EQ(Run(nullptr, {"--headless", "--keys", "keys.txt", "--screenshot", "200:title.png"}), 0);
  const fs::path data = home_ / ".local" / "share" / "giftrelay";
  EXPECT_EQ(testpics::ReadBytes(data / "enkka.dat").size(), 2u);
  EXPECT_TRUE(fs::is_symlink(data / "alku.pcx"));
  EXPECT_TRUE(fs::exists(cwd_ / "title.png"));  // relative to where it was started, not the data folder
  EXPECT_FALSE(fs::exists(cwd_ / "enkka.dat"));
  EXPECT_FALSE(fs::exists(pictures_ / "enkka.dat"));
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
