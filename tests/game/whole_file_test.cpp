// Files written whole or not at all: what the name holds after each kind of write, and that a
// write which cannot finish leaves neither a part of the file nor its temporary behind.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/whole_file.h"
#include "tests/support/in_temp_folder.h"

namespace fs = std::filesystem;

namespace {

std::string Contents(const fs::path& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class WholeFileTest : public InTempFolder {};

TEST_F(WholeFileTest, TheNameHoldsTheNewFileOnlyWhereTheModeAllowsIt) {
  const struct {
    const char* what;
    std::function<void()> before;
    WholeFileMode mode;
    WholeFile result;
    std::string after;  // what the name reads as afterwards
  } cases[] = {
      {"a new file", [] {}, WholeFileMode::CreateOnly, WholeFile::Written, "new"},
      {"an existing file is kept", [] { std::ofstream("f") << "old"; }, WholeFileMode::CreateOnly,
       WholeFile::Exists, "old"},
      {"a folder is kept", [] { fs::create_directory("f"); }, WholeFileMode::CreateOnly, WholeFile::Exists,
       ""},
      {"a link to nowhere is not followed", [] { fs::create_symlink("nowhere", "f"); },
       WholeFileMode::CreateOnly, WholeFile::Exists, ""},
      {"replacing a file", [] { std::ofstream("f") << "old and longer"; }, WholeFileMode::Replace,
       WholeFile::Written, "new"},
      {"replacing a link replaces the link",
       [] {
         std::ofstream("target") << "old";
         fs::create_symlink("target", "f");
       },
       WholeFileMode::Replace, WholeFile::Written, "new"},
  };
  for (const auto& c : cases) {
    for (const std::string& name : Names(".")) fs::remove_all(name);
    c.before();
    EXPECT_EQ(WriteFileWhole("f", "new", c.mode), c.result) << c.what;
    if (fs::is_regular_file("f")) { EXPECT_EQ(Contents("f"), c.after) << c.what; }
    for (const std::string& name : Names("."))
      EXPECT_TRUE(name == "f" || name == "target") << c.what << ": left behind " << name;
  }
  EXPECT_EQ(Contents("target"), "old") << "the link's target is not written through";
  EXPECT_FALSE(fs::exists("nowhere"));
}

TEST_F(WholeFileTest, ANewFileGetsTheModeAnOrdinaryCreationWould) {
  // The browser's file system starts with a mask of 0777; the file must still be one its owner
  // can open again, as the record's next save does.
  const struct { mode_t mask, mode; } cases[] = {{027, 0640}, {022, 0644}, {077, 0600}, {0777, 0600}};
  for (const auto& c : cases) {
    fs::remove("f");
    const mode_t mask = ::umask(c.mask);
    ASSERT_EQ(WriteFileWhole("f", "x", WholeFileMode::CreateOnly), WholeFile::Written);
    ::umask(mask);
    struct stat st = {};
    ASSERT_EQ(::stat("f", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, c.mode) << std::oct << c.mask;
  }
}

TEST_F(WholeFileTest, AFolderThatIsNotThereFailsAndSaysWhy) {
  EXPECT_EQ(WriteFileWhole("missing/f", "x", WholeFileMode::CreateOnly), WholeFile::Failed);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(WriteFileWhole("", "x", WholeFileMode::CreateOnly), WholeFile::Failed);
  EXPECT_TRUE(Names(".").empty());
}

// A full disk, as the write sees it: the file size limit set to nothing in a child process.
TEST_F(WholeFileTest, AWriteThatCannotFinishLeavesTheNameAsItWas) {
  for (const WholeFileMode mode : {WholeFileMode::CreateOnly, WholeFileMode::Replace}) {
    for (const std::string& name : Names(".")) fs::remove_all(name);
    if (mode == WholeFileMode::Replace) std::ofstream("f") << "old";
    const pid_t child = ::fork();
    if (child == 0) {
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit none = {0, 0};
      ::setrlimit(RLIMIT_FSIZE, &none);
      const WholeFile r = WriteFileWhole("f", "two", mode);
      ::_exit(r == WholeFile::Failed && errno == EFBIG ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write did not fail as the disk would";
    if (mode == WholeFileMode::Replace) {
      EXPECT_EQ(Names("."), std::vector<std::string>{"f"});
      EXPECT_EQ(Contents("f"), "old");
    } else {
      EXPECT_TRUE(Names(".").empty()) << "left " << Names(".").front();
    }
  }
}

}  // namespace
