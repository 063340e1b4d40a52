// `make run`'s data folder: the built pictures are copied there whatever an earlier install of
// the package left in their place.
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

TEST(Launcher, CopiesThePicturesOverLinksAnEarlierInstallLeft) {
  const std::string program = std::string(GR_BINARY_DIR) + "/giftrelay-datadir";
  if (!fs::exists(program)) GTEST_SKIP() << "giftrelay-datadir is not built";
  const testsupport::TempFolder root("gr_launcher_");
  const fs::path built = fs::path(root.path()) / "built";
  const fs::path data = fs::path(root.path()) / "xdg" / "giftrelay";
  const fs::path installed = fs::path(root.path()) / "usr" / "share" / "games" / "giftrelay";
  fs::create_directories(built);
  fs::create_directories(installed);
  fs::create_directories(data);
  // Each file's text names its origin, so a later read shows which copy it came from. peli.pcx
  // gets no link, which covers a plain copy.
  for (const char* name : {"alku.pcx", "valikko.pcx", "peli.pcx"})
    std::ofstream(built / name) << "built " << name;
  std::ofstream(installed / "valikko.pcx") << "installed";
  fs::create_symlink(installed / "alku.pcx", data / "alku.pcx");        // dangling: the package is gone
  fs::create_symlink(installed / "valikko.pcx", data / "valikko.pcx");  // still there
  std::ofstream(data / "enkka.dat") << "12";

  testsupport::ProgramCall call(program, {built.string()});
  call.environment = {{"XDG_DATA_HOME", (fs::path(root.path()) / "xdg").string()}};
  const testsupport::ProgramResult run = testsupport::RunProgram(call);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string said = run.out;
  EXPECT_EQ(fs::path(said.substr(0, said.find('\n'))).lexically_normal(), (data / "").lexically_normal())
      << said;
  for (const char* name : {"alku.pcx", "valikko.pcx", "peli.pcx"}) {
    // Reading follows links, so the content check alone would also pass if the helper had written
    // through one.
    EXPECT_FALSE(fs::is_symlink(data / name)) << name;
    EXPECT_EQ(Read(data / name), std::string("built ") + name);
  }
  EXPECT_EQ(Read(installed / "valikko.pcx"), "installed") << "written through the link";
  // Opening a dangling link for writing would create its target, so the missing file must still be
  // missing.
  EXPECT_FALSE(fs::exists(installed / "alku.pcx"));
  EXPECT_EQ(Read(data / "enkka.dat"), "12");
}

}  // namespace
