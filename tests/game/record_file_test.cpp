// The record file: opening or creating it, and moving 16-bit values in and out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "game/record_file.h"
#include "tests/support/in_temp_folder.h"
#include "tests/support/unprivileged.h"

namespace {

// Checks the recordfile functions against real files in a temporary folder. The module works on
// one current file, so calls pass no handle: Open selects the file and sets the position,
// ReadInt16 and WriteInt16 move 16-bit values at that position, and Close ends its use. Tests put
// raw bytes in place with Store, go through the module, and compare the bytes left on disk with
// Contents. The rest cover things that are not plain files, links, and folders without write
// access.
std::string Contents(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces what the file held. The temporary stream is destroyed at the end of the statement, so
// the bytes are flushed before the next Open.
void Store(const char* name, const std::string& bytes) { std::ofstream(name, std::ios::binary) << bytes; }

// Folds every outcome other than Opened into false; a test that needs the reason calls Open
// itself.
bool OpenToWrite(const char* name) {
  return recordfile::Open(name, recordfile::Access::ReadWrite) == recordfile::Opening::Opened;
}

// The open file is state shared by the whole process, so it is closed on both sides of each test.
// A test that stops at a failed ASSERT would otherwise hand its open file to the next one.
class RecordFile : public InTempFolder {
 protected:
  void SetUp() override {
    InTempFolder::SetUp();
    recordfile::Close();
  }
  void TearDown() override {
    // Closed while the temporary folder is still in place.
    recordfile::Close();
    InTempFolder::TearDown();
  }
};

// An empty file would be a record file that holds nothing: no open makes one.
TEST_F(RecordFile, AMissingFileIsNeverCreatedByOpening) {
  for (recordfile::Access access : {recordfile::Access::Read, recordfile::Access::ReadWrite}) {
    EXPECT_EQ(recordfile::Open("enkka.dat", access), recordfile::Opening::Missing);
    EXPECT_FALSE(recordfile::IsOpen());
    EXPECT_FALSE(std::filesystem::exists("enkka.dat"));
  }
}

TEST_F(RecordFile, AnEmptyFileLeavesTheValue) {
  Store("enkka.dat", "");
  ASSERT_TRUE(OpenToWrite("enkka.dat"));
  EXPECT_TRUE(recordfile::IsOpen());
  // A value no read could produce from an empty file, so it shows that the variable was left
  // alone.
  int16_t value = 77;
  EXPECT_FALSE(recordfile::ReadInt16(&value));
  EXPECT_EQ(value, 77);
  recordfile::Close();
  EXPECT_FALSE(recordfile::IsOpen());
}

TEST_F(RecordFile, ReadsLittleEndianSignedValues) {
  // The low byte comes first: 2c 01 is 0x2c + 1 * 256 = 300. The strings carry explicit lengths
  // because a zero byte would otherwise end them early.
  const struct {
    std::string bytes;
    int16_t start, expected;
  } cases[] = {
      {std::string("\x2c\x01", 2), 0, 300},
      {std::string("\0\0", 2), 5, 0},
      {std::string("\xfe\xff", 2), 0, -2},
      {std::string("\x00\x80", 2), 0, -32768},
      {std::string("\x2c\x01\x99\x99", 4), 0, 300},
      // A lone byte is the low byte; the high byte is 0 whatever the value held.
      {std::string("\x2a", 1), 0x1234, 42},
      {std::string("\xff", 1), -1, 255},
  };
  for (const auto& c : cases) {
    Store("enkka.dat", c.bytes);
    ASSERT_TRUE(OpenToWrite("enkka.dat"));
    int16_t value = c.start;
    // The result is not checked here, since the rows include a file of one byte; only the value
    // counts.
    recordfile::ReadInt16(&value);
    EXPECT_EQ(value, c.expected) << "file of " << c.bytes.size() << " bytes";
    recordfile::Close();
  }
}

// Five bytes give two whole values and a lone low byte, read as 3. The fourth read finds nothing
// and leaves d at 99.
TEST_F(RecordFile, ReadsAdvanceTwoBytesAtATime) {
  Store("enkka.dat", std::string("\x01\x00\x02\x00\x03", 5));
  ASSERT_TRUE(OpenToWrite("enkka.dat"));
  int16_t a = 0, b = 0, c = 0, d = 99;
  recordfile::ReadInt16(&a);
  recordfile::ReadInt16(&b);
  recordfile::ReadInt16(&c);
  recordfile::ReadInt16(&d);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, 3);
  EXPECT_EQ(d, 99);
}

TEST_F(RecordFile, WriteStoresTwoBytesAndKeepsTheRestOfTheFile) {
  Store("enkka.dat", "");
  ASSERT_TRUE(OpenToWrite("enkka.dat"));
  EXPECT_TRUE(recordfile::WriteInt16(300));
  recordfile::Close();
  EXPECT_EQ(Contents("enkka.dat"), std::string("\x2c\x01", 2));

  Store("enkka.dat", "ABCDEF");
  ASSERT_TRUE(OpenToWrite("enkka.dat"));
  EXPECT_TRUE(recordfile::WriteInt16(-2));
  recordfile::Close();
  // The literal is split because a hex escape takes in every hex digit that follows, and C, D, E
  // and F are hex digits.
  EXPECT_EQ(Contents("enkka.dat"), std::string("\xfe\xff"
                                               "CDEF",
                                               6));

  // A read first moves the position on, so the write lands after it; a rewind goes back.
  ASSERT_TRUE(OpenToWrite("enkka.dat"));
  int16_t value = 0;
  // Moves the position to offset 2, so the zeros replace CD and leave fe ff in front.
  recordfile::ReadInt16(&value);
  EXPECT_TRUE(recordfile::WriteInt16(0));
  recordfile::Close();
  EXPECT_EQ(Contents("enkka.dat"), std::string("\xfe\xff\0\0"
                                               "EF",
                                               6));
  ASSERT_TRUE(OpenToWrite("enkka.dat"));
  EXPECT_TRUE(recordfile::ReadInt16(&value));
  EXPECT_TRUE(recordfile::Rewind());
  // 0x4142 is stored low byte first, as 0x42 'B' and then 0x41 'A'.
  EXPECT_TRUE(recordfile::WriteInt16(0x4142));
  recordfile::Close();
  EXPECT_EQ(Contents("enkka.dat"), std::string("BA\0\0"
                                               "EF",
                                               6));
}

TEST_F(RecordFile, ReopeningStartsAtOffsetZero) {
  Store("enkka.dat", "");
  ASSERT_TRUE(OpenToWrite("enkka.dat"));
  EXPECT_TRUE(recordfile::WriteInt16(1));
  // Opened again with no Close between. Had the position carried over, the file would hold four
  // bytes, not just the second value.
  ASSERT_TRUE(OpenToWrite("enkka.dat"));
  EXPECT_TRUE(recordfile::WriteInt16(2));
  recordfile::Close();
  EXPECT_EQ(Contents("enkka.dat"), std::string("\x02\x00", 2));
}

TEST_F(RecordFile, AFolderOfThatNameCannotBeOpenedAndNothingBreaks) {
  std::filesystem::create_directory("enkka.dat");
  EXPECT_FALSE(OpenToWrite("enkka.dat"));
  EXPECT_FALSE(recordfile::IsOpen());
  int16_t value = 12;
  // With no file open a read must leave the variable alone, and the write below must report
  // failure.
  recordfile::ReadInt16(&value);
  EXPECT_EQ(value, 12);
  EXPECT_FALSE(recordfile::WriteInt16(5));
  recordfile::Close();
  EXPECT_TRUE(std::filesystem::is_directory("enkka.dat"));
}

TEST_F(RecordFile, WithoutWriteAccessTheRecordCanStillBeRead) {
  Store("enkka.dat", std::string("\x07\x00", 2));
  // Root passes over file modes, so the body has to run as a user they bind.
  testsupport::AsUnprivilegedUser(folder_.path(), [this] {
    std::filesystem::permissions("enkka.dat", std::filesystem::perms::owner_read);
    // Read and execute on the folder let names be looked up but not added.
    std::filesystem::permissions(folder_.path(),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    ASSERT_NE(::access("enkka.dat", W_OK), 0) << "file modes do not bind this user";
    EXPECT_FALSE(OpenToWrite("enkka.dat"));
    // The failed attempt to open for writing must not stand in the way of a read-only open, on
    // which writes are then refused.
    ASSERT_EQ(recordfile::Open("enkka.dat", recordfile::Access::Read), recordfile::Opening::Opened);
    int16_t value = 0;
    recordfile::ReadInt16(&value);
    EXPECT_EQ(value, 7);
    EXPECT_FALSE(recordfile::WriteInt16(9));
    recordfile::Close();
    EXPECT_FALSE(OpenToWrite("other.dat")) << "nor can a new one be created";
  });
}

TEST_F(RecordFile, ReadingAMissingFileCreatesNothing) {
  EXPECT_EQ(recordfile::Open("enkka.dat", recordfile::Access::Read), recordfile::Opening::Missing);
  EXPECT_FALSE(recordfile::IsOpen());
  EXPECT_FALSE(std::filesystem::exists("enkka.dat"));
}

// A named socket, as a program that listens on one leaves it behind.
void MakeSocket(const char* name) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  // The bare name keeps the address short, as sun_path is a small fixed array that a full
  // temporary path might overrun. Closing the descriptor afterwards leaves the name in the folder.
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", name);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
}

// Each kind is tried with both access modes. Open has to answer NotAFile without blocking, and
// leave no file open that a write could reach.
TEST_F(RecordFile, OnlyARegularFileIsOpenedAndNothingElseIsWaitedOn) {
  const struct {
    const char* what;
    void (*make)();
  } cases[] = {
      // Opened for reading and writing, a pipe would wait for ever for its first byte.
      {"pipe", [] { ASSERT_EQ(::mkfifo("enkka.dat", 0644), 0); }},
      {"folder", [] { std::filesystem::create_directory("enkka.dat"); }},
      {"link to a device", [] { std::filesystem::create_symlink("/dev/null", "enkka.dat"); }},
      {"socket", [] { MakeSocket("enkka.dat"); }},
  };
  for (const auto& c : cases) {
    // Removes a link itself, not the device it points to.
    std::filesystem::remove_all("enkka.dat");
    c.make();
    // Taken without following links, so the comparison at the end also notices a link that was
    // replaced by a file.
    const auto type = std::filesystem::symlink_status("enkka.dat").type();
    for (recordfile::Access access : {recordfile::Access::Read, recordfile::Access::ReadWrite}) {
      EXPECT_EQ(recordfile::Open("enkka.dat", access), recordfile::Opening::NotAFile) << c.what;
      EXPECT_FALSE(recordfile::IsOpen()) << c.what;
      EXPECT_FALSE(recordfile::WriteInt16(5)) << c.what;
    }
    EXPECT_EQ(std::filesystem::symlink_status("enkka.dat").type(), type) << c.what;
  }
}

// A link to a regular file is read and written in place. A link whose target does not exist gets
// its own result, DanglingLink, apart from Missing, so a caller can tell that the name is taken.
TEST_F(RecordFile, ALinkToAFileIsUsedAndNoFileIsMadeThroughALinkToNothing) {
  testsupport::TempFolder elsewhere("gr_host_elsewhere_");
  const std::string kept = elsewhere / "kept.dat";
  Store(kept.c_str(), std::string("\x2c\x01"
                                  "tail",
                                  6));
  std::filesystem::create_symlink(kept, "enkka.dat");
  ASSERT_EQ(recordfile::Open("enkka.dat", recordfile::Access::Read), recordfile::Opening::Opened);
  int16_t value = 0;
  recordfile::ReadInt16(&value);
  EXPECT_EQ(value, 300);
  // Opening again returns to offset 0, so 301 (2d 01) lands on the old 300 and "tail" stays.
  ASSERT_TRUE(OpenToWrite("enkka.dat"));
  EXPECT_TRUE(recordfile::WriteInt16(301));
  EXPECT_TRUE(recordfile::Sync());
  recordfile::Close();
  // The value went through the link; the link was not swapped for a new file.
  EXPECT_TRUE(std::filesystem::is_symlink("enkka.dat"));
  EXPECT_EQ(Contents(kept.c_str()), std::string("\x2d\x01"
                                                "tail",
                                                6));

  std::filesystem::remove("enkka.dat");
  const std::string nowhere = elsewhere / "nowhere.dat";
  std::filesystem::create_symlink(nowhere, "enkka.dat");
  EXPECT_EQ(recordfile::Open("enkka.dat", recordfile::Access::Read), recordfile::Opening::DanglingLink);
  // Creating through the link would put a file in the other folder, so write access must be
  // refused as well.
  EXPECT_EQ(recordfile::Open("enkka.dat", recordfile::Access::ReadWrite), recordfile::Opening::DanglingLink);
  EXPECT_FALSE(std::filesystem::exists(nowhere));
  EXPECT_TRUE(std::filesystem::is_symlink("enkka.dat"));
}

// Sync reports failure both before a file is opened and after it is closed; in between it succeeds
// once the value is written.
TEST_F(RecordFile, SyncNeedsAnOpenFile) {
  EXPECT_FALSE(recordfile::Sync());
  Store("enkka.dat", "");
  ASSERT_TRUE(OpenToWrite("enkka.dat"));
  EXPECT_TRUE(recordfile::WriteInt16(4));
  EXPECT_TRUE(recordfile::Sync());
  recordfile::Close();
  EXPECT_FALSE(recordfile::Sync());
  EXPECT_EQ(Contents("enkka.dat"), std::string("\x04\x00", 2));
}

}  // namespace
