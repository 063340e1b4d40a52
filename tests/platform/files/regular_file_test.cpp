// The one way files the user names are opened and read: only a regular file, never waited on,
// read whole under a cap; and the folder a message names for a file.
#include "platform/files/regular_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/temp_folder.h"

namespace {

// Only a regular file opens; a pipe with no writer, a device, a folder or a missing name do not,
// and none of them blocks the opening.
TEST(OpenRegularFile, OpensOnlyARegularFileAndNeverWaits) {
  testsupport::TempFolder folder{"gr_regular_"};
  const std::string dir = folder.path();
  { std::ofstream(dir + "/file.bin") << "abc"; }
  ASSERT_EQ(::mkfifo((dir + "/pipe").c_str(), 0600), 0);
  std::filesystem::create_directory(dir + "/folder");
  const struct {
    std::string path;
    bool opens;
    int error;
    mode_t kind;
  } cases[] = {
      {dir + "/file.bin", true, 0, 0},      {dir + "/pipe", false, 0, S_IFIFO},
      {"/dev/null", false, 0, S_IFCHR},     {dir + "/folder", false, 0, S_IFDIR},
      {dir + "/missing", false, ENOENT, 0},
  };
  for (const auto& c : cases) {
    const platform::RegularFile file = platform::OpenRegularFile(c.path, O_RDONLY);
    EXPECT_EQ(file.fd >= 0, c.opens) << c.path;
    EXPECT_EQ(file.error, c.error) << c.path;
    EXPECT_EQ(file.kind, c.kind) << c.path;
    if (file.fd >= 0) {
      EXPECT_EQ(file.size, 3) << c.path;
      EXPECT_EQ(::fcntl(file.fd, F_GETFL) & O_NONBLOCK, 0) << "its reads block as usual";
      ::close(file.fd);
    }
  }
}

// Read whole: a regular file up to the cap; anything else says why in the words a message
// puts after the file's name, and holds no bytes.
TEST(ReadRegularFile, ReadsAWholeFileUnderTheCapOrSaysWhyNot) {
  testsupport::TempFolder folder{"gr_regular_"};
  const std::string dir = folder.path();
  { std::ofstream(dir + "/ten.bin") << "0123456789"; }
  { std::ofstream(dir + "/empty.bin"); }
  ASSERT_EQ(::mkfifo((dir + "/pipe").c_str(), 0600), 0);
  std::filesystem::create_directory(dir + "/folder");
  const struct {
    std::string path;
    uint64_t cap;
    bool ok;
    std::string bytes;
    std::string problem;
  } cases[] = {
      {dir + "/ten.bin", 10, true, "0123456789", ""},
      {dir + "/empty.bin", 0, true, "", ""},
      {dir + "/ten.bin", 9, false, "", "too large (10 bytes, at most 9)"},
      {dir + "/pipe", 100, false, "", "not a regular file"},
      {dir + "/folder", 100, false, "", "not a regular file"},
      {"/dev/zero", 100, false, "", "not a regular file"},
      {dir + "/missing", 100, false, "", "cannot read (No such file or directory)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const platform::FileReading r = platform::ReadRegularFile(c.path, c.cap);
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(r.bytes, c.bytes);
    EXPECT_EQ(platform::FileReadingProblem(r, c.cap), c.problem);
  }
}

TEST(FolderOfFile, TheFileOwnFolderByItsFullPath) {
  testsupport::TempFolder folder{"gr_regular_"};
  testsupport::WorkingDirectory here{folder.path()};
  const std::string full = std::filesystem::current_path().string();
  EXPECT_EQ(platform::FolderOfFile("ab.pcx"), full);
  EXPECT_EQ(platform::FolderOfFile("pictures/ab.pcx"), full + "/pictures");
  EXPECT_EQ(platform::FolderOfFile("./pictures/../ab.pcx"), full);
  EXPECT_EQ(platform::FolderOfFile("/usr/share/games/ab.pcx"), "/usr/share/games");
  EXPECT_EQ(platform::FolderOfFile("/ab.pcx"), "/");
  // A folder given: the same rule.
  EXPECT_EQ(platform::FolderNamed(""), full);
  EXPECT_EQ(platform::FolderNamed("games/"), full + "/games");
  EXPECT_EQ(platform::FolderNamed("/var/games"), "/var/games");
  // A name that would write to the terminal is quoted, as every name in a message is.
  EXPECT_EQ(platform::FolderNamed("/g\x1b]0;owned\a"), "'/g\\x1B]0;owned\\x07'");
}

}  // namespace
