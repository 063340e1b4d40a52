// `make run`'s data folder: the game takes the build's pictures, so the launcher copies none
// there, and clears out of their way the copies earlier launchers made and the links an install
// left to nothing; the player's own pictures and the record stay.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Runs the giftrelay-datadir helper as a separate process on a temporary folder tree and checks
// what it prints and leaves on disk. The data folder starts with a dangling link, a live link and
// a record file, and the built pictures must replace the links without touching the record or the
// installed picture.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Launcher, ClearsCopiesAndDeadLinksOutOfTheBuildsWayAndCopiesNothing) {
  const std::string program = std::string(GR_BINARY_DIR) + "/giftrelay-datadir";
  if (!fs::exists(program)) GTEST_SKIP() << "giftrelay-datadir is not built";
  const testsupport::TempFolder root("gr_launcher_");
  const fs::path built = fs::path(root.path()) / "built";
  const fs::path data = fs::path(root.path()) / "xdg" / "giftrelay";
  const fs::path installed = fs::path(root.path()) / "usr" / "share" / "games" / "giftrelay";
  fs::create_directories(built);
  fs::create_directories(installed);
  fs::create_directories(data);
  for (const char* name : {"alku.pcx", "valikko.pcx", "peli.pcx", "lakki.pcx", "ab.pcx"})
    std::ofstream(built / name) << "built " << name;
  std::ofstream(installed / "valikko.pcx") << "installed";
  fs::create_symlink(installed / "alku.pcx", data / "alku.pcx");        // dangling: the package is gone
  fs::create_symlink(installed / "valikko.pcx", data / "valikko.pcx");  // still there
  std::ofstream(data / "peli.pcx") << "built peli.pcx";                 // an earlier launcher's copy
  std::ofstream(data / "lakki.pcx") << "the player's own hat";
  std::ofstream(data / "enkka.dat") << "12";

  testsupport::ProgramCall call(program, {built.string()});
  call.environment = {{"XDG_DATA_HOME", (fs::path(root.path()) / "xdg").string()}};
  const testsupport::ProgramResult run = testsupport::RunProgram(call);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string said = run.out;
  EXPECT_EQ(fs::path(said.substr(0, said.find('\n'))).lexically_normal(), (data / "").lexically_normal())
      << said;
  EXPECT_FALSE(fs::exists(fs::symlink_status(data / "alku.pcx")));
  EXPECT_FALSE(fs::exists(data / "peli.pcx"));
  EXPECT_FALSE(fs::exists(data / "ab.pcx")) << "a picture was copied";
  EXPECT_TRUE(fs::is_symlink(data / "valikko.pcx"));
  EXPECT_EQ(Read(data / "lakki.pcx"), "the player's own hat");
  EXPECT_EQ(Read(installed / "valikko.pcx"), "installed");
  EXPECT_EQ(Read(data / "enkka.dat"), "12");
}

// The built game run from anywhere (the README's lines from the repository's root) takes the
// build's pictures, after any the working folder holds; its record stays in the working folder.
TEST(Launcher, TheBuiltGameFindsTheBuildsPicturesAfterTheWorkingFolders) {
  const std::string game = std::string(GR_BINARY_DIR) + "/giftrelay";
  const testsupport::TempFolder here("gr_built_");
  const std::string keys = std::string(GR_SOURCE_DIR) + "/tests/fixtures/recordings/short_game.keys";
  testsupport::ProgramCall call(game, {"--headless", "--keys", keys, "--screenshot", "200:title.png"});
  call.folder = here.path();
  const testsupport::ProgramResult run = testsupport::RunProgram(call);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(fs::exists(fs::path(here.path()) / "title.png"));
  EXPECT_TRUE(fs::exists(fs::path(here.path()) / "enkka.dat"));
  // A picture of the working folder's own comes first, even a damaged one.
  std::ofstream(fs::path(here.path()) / "alku.pcx") << "not a picture";
  const testsupport::ProgramResult own = testsupport::RunProgram(call);
  EXPECT_EQ(own.status, 1);
  EXPECT_EQ(own.err.rfind("giftrelay: picture alku.pcx in " + fs::path(here.path()).string() + " ", 0), 0u)
      << own.err;
}

}  // namespace
