// The user's data folder: the desktop's rule from XDG_DATA_HOME and HOME, and how it is made.
#include "platform/machine/user_data_folder.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/environment.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Checks which folder is chosen for a user's data and how it is created. One table of environment
// values and expected paths serves two tests: the first passes the values in as arguments, the
// second sets them in the process and expects the same answer. Choosing a path and making the
// folder are separate calls, and the tests hold them to that.
struct FolderCase {
  const char* xdg;  // null: unset
  const char* home;
  const char* expected;
};

// clang-format off
const FolderCase kFolderCases[] = {
    {"/x/data",       "/home/p", "/x/data/giftrelay"},
    {"/x/data/",      "/home/p", "/x/data/giftrelay"},
    {"/x/data",       nullptr,   "/x/data/giftrelay"},  // no HOME is needed then
    {"/x/data",       "",        "/x/data/giftrelay"},
    {nullptr,         "/home/p", "/home/p/.local/share/giftrelay"},
    {"",              "/home/p", "/home/p/.local/share/giftrelay"},  // empty is as unset
    {"relative/data", "/home/p", "/home/p/.local/share/giftrelay"},  // a relative one is ignored
    {"./data",        "/home/p", "/home/p/.local/share/giftrelay"},
    {"~/data",        "/home/p", "/home/p/.local/share/giftrelay"},  // no shell expands it
    {"relative/data", nullptr,   ""},
    {nullptr,         nullptr,   ""},
    {nullptr,         "",        ""},
    {"",              "",        ""},
};
// clang-format on

std::string Shown(const char* value) {
  // A std::string must not be built from a null pointer, so an unset variable is spelled out,
  // which also tells it from an empty one.
  return value != nullptr ? "\"" + std::string(value) + "\"" : "(unset)";
}

TEST(UserDataFolder, FollowsTheDesktopRules) {
  for (const FolderCase& c : kFolderCases) {
    // Both sides are normalised, so a difference in spelling such as a doubled slash does not
    // count.
    EXPECT_EQ(platform::UserDataFolder(c.xdg, c.home).lexically_normal(),
              fs::path(c.expected).lexically_normal())
        << "XDG_DATA_HOME " << Shown(c.xdg) << ", HOME " << Shown(c.home);
  }
}

TEST(UserDataFolder, ReadsTheProcesssEnvironmentAndMakesNothing) {
  const testsupport::TempFolder root("gr_data_");
  for (const FolderCase& c : kFolderCases) {
    // Both settings last for one turn of the loop, so no row sees the values of another.
    const testsupport::ScopedEnvironment xdg("XDG_DATA_HOME", c.xdg);
    const testsupport::ScopedEnvironment home("HOME", c.home);
    EXPECT_EQ(platform::UserDataFolder(), platform::UserDataFolder(c.xdg, c.home))
        << "XDG_DATA_HOME " << Shown(c.xdg) << ", HOME " << Shown(c.home);
  }
  const testsupport::ScopedEnvironment xdg("XDG_DATA_HOME", (root / "xdg").c_str());
  EXPECT_EQ(platform::UserDataFolder(), fs::path(root / "xdg") / "giftrelay");
  // Asking for the path must not create even its parent.
  EXPECT_FALSE(fs::exists(root / "xdg"));
}

TEST(MakeDataFolder, MakesEachMissingFolderForItsOwnerOnly) {
  const testsupport::TempFolder root("gr_data_");
  const fs::path data = fs::path(root.path()) / "home" / ".local" / "share" / "giftrelay";
  ASSERT_TRUE(platform::MakeDataFolder(data));
  EXPECT_TRUE(platform::MakeDataFolder(data)) << "a second time is fine";
  // The mode must be 0700 on the parents too, not just on the last folder.
  for (const fs::path& made : {data, data.parent_path(), data.parent_path().parent_path()})
    EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all) << made;
  // A plain file stands in the way, first as a parent and then as the folder itself. Both must
  // fail with ENOTDIR, so a path that merely exists is not enough.
  const fs::path blocker = fs::path(root.path()) / "file";
  std::ofstream(blocker) << "a file, not a folder";
  EXPECT_FALSE(platform::MakeDataFolder(blocker / "giftrelay"));
  EXPECT_EQ(errno, ENOTDIR);
  EXPECT_FALSE(platform::MakeDataFolder(blocker));
  EXPECT_EQ(errno, ENOTDIR);
}

}  // namespace
