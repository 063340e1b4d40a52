// The record file: what is read from files of every length, what is written, and a folder where
// it cannot be written.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>

#include "game/globals.h"
#include "game/record.h"
#include "game/record_file.h"
#include "tests/game/game_fixture.h"
#include "tests/game/pcx_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/unprivileged.h"

namespace {

// Exercises LoadRecord and SaveRecord, which carry the record between G.Record and the file
// kRecordFile in the working directory. A typical test prepares the file, loads, changes G.Record,
// saves, and then looks at the bytes, the stderr text and RecordKeepable. When the file cannot be
// used the game must go on, with one line of warning and the file left as it was. The last tests
// cover two games sharing a file and a first save that cannot be written.
class RecordTest : public GameTest {
 protected:
  testpics::TempDir dir_;
  // Must stay below dir_: members are built in declaration order and destroyed in reverse, so the
  // folder outlasts this object.
  testsupport::WorkingDirectory inDir_{dir_.path()};
};

TEST_F(RecordTest, ReadsAndWritesTheFirstTwoBytes) {
  // The saved value is never below the one read, because a save keeps the higher of the two. In
  // the last row 305 is 0x131, stored as 31 01, and the two bytes after it stay.
  const struct {
    const char* name;
    bool exists;
    std::vector<uint8_t> before;
    int16_t read, saved;
    std::vector<uint8_t> after;
  } cases[] = {
      {"missing", false, {}, 0, 0, {0x00, 0x00}},
      {"empty", true, {}, 0, 7, {0x07, 0x00}},
      {"one byte is the low byte", true, {0x07}, 7, 7, {0x07, 0x00}},
      {"one high byte", true, {0xFF}, 255, 255, {0xFF, 0x00}},
      {"300", true, {0x2C, 0x01}, 300, 301, {0x2D, 0x01}},
      {"negative", true, {0xFE, 0xFF}, -2, -2, {0xFE, 0xFF}},
      {"longer file keeps its tail", true, {0x2C, 0x01, 0xAA, 0xBB}, 300, 305, {0x31, 0x01, 0xAA, 0xBB}},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(kRecordFile);
    if (c.exists) testpics::WriteBytes(kRecordFile, c.before);
    // Cleared so that a value from the row before cannot pass for one just read.
    G.Record = 0;
    LoadRecord();
    EXPECT_EQ(G.Record, c.read) << c.name;
    EXPECT_EQ(testpics::Exists(kRecordFile), c.exists) << c.name << ": only a save makes the file";
    G.Record = c.saved;
    SaveRecord();
    EXPECT_EQ(testpics::ReadBytes(kRecordFile), c.after) << c.name;
    EXPECT_TRUE(RecordKeepable()) << c.name;
  }
}

// A run stopped in-process between opening the record file and closing it (a test's): the next
// run starts with no file open, as a fresh program does.
TEST_F(RecordTest, AFreshRunStartsWithTheRecordFileClosed) {
  testpics::WriteBytes(kRecordFile, {0x2C, 0x01});
  ASSERT_EQ(recordfile::Open(kRecordFile, recordfile::Access::ReadWrite), recordfile::Opening::Opened);
  // Has to close the file left open above; the load then reads 300 from the start of the file.
  ResetGame();
  EXPECT_FALSE(recordfile::IsOpen());
  LoadRecord();
  EXPECT_EQ(G.Record, 300);
}

TEST_F(RecordTest, AFolderOfThatNameIsReportedOnceAndTheGameRunsOn) {
  std::filesystem::create_directory(kRecordFile);
  ::testing::internal::CaptureStderr();
  G.Record = 0;
  LoadRecord();
  EXPECT_EQ(G.Record, 0);
  G.Record = 12;
  SaveRecord();
  const std::string err = ::testing::internal::GetCapturedStderr();
  // Both the load and the save meet the folder, yet only one line may be written.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("enkka.dat"), std::string::npos) << err;
  EXPECT_NE(err.find("will not be kept"), std::string::npos) << err;
  EXPECT_FALSE(RecordKeepable());
  EXPECT_TRUE(std::filesystem::is_directory(kRecordFile));
}

TEST_F(RecordTest, AReadOnlyFileGivesItsRecordAndIsLeftAlone) {
  testpics::WriteBytes(kRecordFile, {0x2C, 0x01});
  // File modes do not bind root, so the checks run as another user.
  testsupport::AsUnprivilegedUser(dir_.path(), [] {
    std::filesystem::permissions(kRecordFile, std::filesystem::perms::owner_read);
    ASSERT_NE(::access(kRecordFile, W_OK), 0) << "file modes do not bind this user";
    ::testing::internal::CaptureStderr();
    LoadRecord();
    EXPECT_EQ(G.Record, 300);
    // Higher than the stored 300, so the save has a reason to write and meets the refusal.
    G.Record = 400;
    SaveRecord();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(testpics::ReadBytes(kRecordFile), (std::vector<uint8_t>{0x2C, 0x01}));
  });
}

int CountLines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

TEST_F(RecordTest, OnlyARegularFileIsReadOrWrittenAndTheGameRunsOn) {
  // The pipe holds the bytes of a record of 300, put there through an end this test keeps
  // open: a game that read the pipe would take them (or, with nothing in it, wait for ever).
  int pipeEnd = -1;
  const struct {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      {"pipe",
       [&] {
         ASSERT_EQ(::mkfifo(kRecordFile, 0644), 0);
         // Opening with both directions and O_NONBLOCK returns at once with no other process at
         // the pipe. The descriptor is kept because a pipe's bytes are lost when its last end is
         // closed.
         pipeEnd = ::open(kRecordFile, O_RDWR | O_NONBLOCK);
         ASSERT_GE(pipeEnd, 0);
         ASSERT_EQ(::write(pipeEnd, "\x2c\x01", 2), 2);
       }},
      {"link to a device", [] { std::filesystem::create_symlink("/dev/zero", kRecordFile); }},
      {"socket",
       [] {
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address = {};
         address.sun_family = AF_UNIX;
         std::snprintf(address.sun_path, sizeof address.sun_path, "%s", kRecordFile);
         ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
         ::close(fd);
       }},
  };
  for (const auto& c : cases) {
    // Takes away only the name. The pipe from the first row lives on through pipeEnd, and its
    // contents are checked after the loop.
    std::filesystem::remove_all(kRecordFile);
    // The warning is given once, so it has to be made ready again for each row to show its own
    // line.
    ResetRecordWarning();
    c.make();
    // Does not follow links, so a link replaced by a regular file would show up as a changed type.
    const auto type = std::filesystem::symlink_status(kRecordFile).type();
    ::testing::internal::CaptureStderr();
    G.Record = 0;
    LoadRecord();
    EXPECT_EQ(G.Record, 0) << c.what;
    G.Record = 12;
    SaveRecord();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(CountLines(err), 1) << c.what << ": " << err;
    EXPECT_NE(err.find("enkka.dat"), std::string::npos) << err;
    EXPECT_NE(err.find("not a regular file: the record will not be kept"), std::string::npos) << err;
    EXPECT_FALSE(RecordKeepable()) << c.what;
    EXPECT_EQ(std::filesystem::symlink_status(kRecordFile).type(), type) << c.what;
  }
  ASSERT_GE(pipeEnd, 0);
  unsigned char left[4] = {};
  // Asks for four bytes and expects the two put in. Fewer would mean the game took some, more that
  // it wrote its 12 there. O_NONBLOCK keeps an emptied pipe from hanging the test.
  EXPECT_EQ(::read(pipeEnd, left, sizeof left), 2) << "the pipe was read or written";
  EXPECT_EQ(left[0], 0x2C);
  ::close(pipeEnd);
}

// Writing through the link would create a file in another folder. The save must leave both the
// link and that folder alone, and give the reason in its one line.
TEST_F(RecordTest, ALinkToNothingIsNotFollowedToMakeAFile) {
  testsupport::TempFolder elsewhere("gr_record_elsewhere_");
  const std::string target = elsewhere / "made.dat";
  std::filesystem::create_symlink(target, kRecordFile);
  ::testing::internal::CaptureStderr();
  LoadRecord();
  EXPECT_EQ(G.Record, 0);
  G.Record = 40;
  SaveRecord();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(CountLines(err), 1) << err;
  EXPECT_NE(err.find("enkka.dat in "), std::string::npos) << err;
  EXPECT_NE(err.find(" is a link to a missing file: the record will not be kept"), std::string::npos) << err;
  EXPECT_FALSE(testpics::Exists(target));
  EXPECT_TRUE(std::filesystem::is_symlink(kRecordFile));
}

TEST_F(RecordTest, AFileWhoseRecordCouldNotBeReadIsNeverWrittenOver) {
  testpics::WriteBytes(kRecordFile, {0x2C, 0x01});
  testsupport::AsUnprivilegedUser(dir_.path(), [] {
    // Writing is allowed but reading is not, so a save that skipped the failed load could replace
    // the stored 300 with 2.
    std::filesystem::permissions(kRecordFile, std::filesystem::perms::owner_write);
    ASSERT_NE(::access(kRecordFile, R_OK), 0) << "file modes do not bind this user";
    ::testing::internal::CaptureStderr();
    LoadRecord();
    G.Record = 2;
    SaveRecord();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(CountLines(err), 1) << err;
    EXPECT_NE(err.find("cannot read enkka.dat"), std::string::npos) << err;
    // Read access is given back only to look at the bytes.
    std::filesystem::permissions(kRecordFile, std::filesystem::perms::owner_read);
    EXPECT_EQ(testpics::ReadBytes(kRecordFile), (std::vector<uint8_t>{0x2C, 0x01}));
  });
}

// Two games in one folder: the one left open at the menu saves last, with the lower record.
TEST_F(RecordTest, ASaveNeverLowersTheStoredRecordAndTakesUpTheHigherOne) {
  testpics::WriteBytes(kRecordFile, {5, 0, 0xAA});
  LoadRecord();
  ASSERT_EQ(G.Record, 5);
  testpics::WriteBytes(kRecordFile, {9, 0, 0xAA});  // the other game's better record
  // Memory still holds 5 while the file holds 9, so the file must stay as it is and G.Record rise
  // to 9. The third byte, 0xAA, shows that the tail is kept.
  SaveRecord();
  EXPECT_EQ(testpics::ReadBytes(kRecordFile), (std::vector<uint8_t>{9, 0, 0xAA}));
  EXPECT_EQ(G.Record, 9) << "the game shows the higher record from then on";
  G.Record = 10;
  SaveRecord();
  EXPECT_EQ(testpics::ReadBytes(kRecordFile), (std::vector<uint8_t>{10, 0, 0xAA}));
  EXPECT_TRUE(RecordKeepable());
}

// While another game holds the file's lock between reading and writing its record, a save
// waits, and then compares with what that game wrote.
TEST_F(RecordTest, ASaveWaitsForTheLockAndComparesWithWhatTheHolderWrote) {
  testpics::WriteBytes(kRecordFile, {5, 0});
  LoadRecord();
  G.Record = 7;
  // A flock lock belongs to the open file description, so this separate open shuts out the save
  // even within one process.
  const int other = ::open(kRecordFile, O_RDWR);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  std::atomic<bool> saved{false};
  std::thread game([&saved] {
    SaveRecord();
    saved = true;
  });
  // Time for the save to reach the lock. A slow thread cannot fail the check wrongly, as saved is
  // still false if it has not started.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(saved) << "the save did not wait for the lock";
  // Writes 9 while the lock is held. The waiting save has 7, so it must read the file after
  // getting the lock to find the higher value.
  ASSERT_EQ(::pwrite(other, "\x09\x00", 2, 0), 2);
  ::flock(other, LOCK_UN);
  ::close(other);
  // Joined before G.Record is read, since the other thread may change it.
  game.join();
  EXPECT_EQ(testpics::ReadBytes(kRecordFile), (std::vector<uint8_t>{9, 0}));
  EXPECT_EQ(G.Record, 9);
}

// A first save on a full disk (the file size limit at nothing, in a child) makes no file at
// all: an empty enkka.dat would be a record that holds nothing.
TEST_F(RecordTest, AFirstSaveThatCannotBeWrittenWholeLeavesNoFile) {
  // The size limit would stay with the process, so a child takes it. The child leaves through
  // _exit, which runs no destructors, so the folder remains for the parent to inspect. Its status
  // is 0 if the failed save was noticed, 1 if the record still counts as keepable and 2 if stderr
  // could not be redirected.
  const pid_t child = ::fork();
  if (child == 0) {
    // SIGXFSZ ends a process by default; ignored, it lets the write fail with an error that the
    // save can handle.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit none = {0, 0};
    ::setrlimit(RLIMIT_FSIZE, &none);
    if (!std::freopen("/dev/null", "w", stderr)) ::_exit(2);
    G.Record = 0;
    LoadRecord();
    G.Record = 12;
    SaveRecord();
    ::_exit(RecordKeepable() ? 1 : 0);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the failed save was not reported";
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path())) << "the folder keeps a file";
  // Once there is room again, the first save makes the whole file.
  G.Record = 12;
  // The limit and the failure belonged to the child, so the parent saves normally.
  SaveRecord();
  EXPECT_EQ(testpics::ReadBytes(kRecordFile), (std::vector<uint8_t>{12, 0}));
}

}  // namespace
