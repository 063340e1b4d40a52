// The record file: opening or creating it, and moving 16-bit values in and out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/host.h"
#include "temp_folder.h"

namespace {

// Drives the single record file that the host keeps open between calls, and compares the values
// read and the bytes on disk with what was expected. A test puts bytes in place, opens the file,
// reads or writes 16-bit values at a position both share, and closes it before looking at the
// contents. Failure is reported by return values, while a read that finds no data leaves the
// caller's variable alone.
std::string Contents(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces what the file held; the temporary stream closes at the end of the statement, so the
// bytes are there for the next open.
void Store(const char* name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}

class RecordFile : public InTempFolder {
 protected:
  void SetUp() override {
    InTempFolder::SetUp();
    host::ResetHost();
  }
  void TearDown() override {
    // A test that stops at a failed ASSERT may leave the file open, so it is closed before the
    // folder is torn down.
    host::CloseFile();
    InTempFolder::TearDown();
  }
};

TEST_F(RecordFile, MissingFileIsCreatedEmptyAndLeavesTheValue) {
  ASSERT_TRUE(host::OpenRecordFile("enkka.dat"));
  EXPECT_TRUE(host::RecordFileOpen());
  int16_t value = 77;
  host::ReadInt16(&value);
  EXPECT_EQ(value, 77);
  host::CloseFile();
  EXPECT_FALSE(host::RecordFileOpen());
  EXPECT_TRUE(std::filesystem::exists("enkka.dat"));
  EXPECT_EQ(std::filesystem::file_size("enkka.dat"), 0u);
}

TEST_F(RecordFile, ReadsLittleEndianSignedValues) {
  // The low byte comes first: 2c 01 is 44 + 256 = 300, and fe ff is 65534, which as a signed value
  // is -2.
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
    ASSERT_TRUE(host::OpenRecordFile("enkka.dat"));
    int16_t value = c.start;
    host::ReadInt16(&value);
    EXPECT_EQ(value, c.expected) << "file of " << c.bytes.size() << " bytes";
    host::CloseFile();
  }
}

TEST_F(RecordFile, ReadsAdvanceTwoBytesAtATime) {
  // Five bytes hold two whole values and a lone low byte 3; the fourth read finds nothing and
  // leaves 99.
  Store("enkka.dat", std::string("\x01\x00\x02\x00\x03", 5));
  ASSERT_TRUE(host::OpenRecordFile("enkka.dat"));
  int16_t a = 0, b = 0, c = 0, d = 99;
  host::ReadInt16(&a);
  host::ReadInt16(&b);
  host::ReadInt16(&c);
  host::ReadInt16(&d);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, 3);
  EXPECT_EQ(d, 99);
}

TEST_F(RecordFile, WriteStoresTwoBytesAndKeepsTheRestOfTheFile) {
  ASSERT_TRUE(host::OpenRecordFile("enkka.dat"));
  EXPECT_TRUE(host::WriteInt16(300));
  host::CloseFile();
  EXPECT_EQ(Contents("enkka.dat"), std::string("\x2c\x01", 2));

  // Opening must not truncate: -2 takes the place of AB, and CDEF stays.
  Store("enkka.dat", "ABCDEF");
  ASSERT_TRUE(host::OpenRecordFile("enkka.dat"));
  EXPECT_TRUE(host::WriteInt16(-2));
  host::CloseFile();
  EXPECT_EQ(Contents("enkka.dat"), std::string("\xfe\xff" "CDEF", 6));

  // A read first moves the position on, so the write lands after it.
  ASSERT_TRUE(host::OpenRecordFile("enkka.dat"));
  int16_t value = 0;
  host::ReadInt16(&value);
  EXPECT_TRUE(host::WriteInt16(0));
  host::CloseFile();
  // The read passed over fe ff, the zero then covered CD, and EF is left.
  EXPECT_EQ(Contents("enkka.dat"), std::string("\xfe\xff\0\0" "EF", 6));
}

TEST_F(RecordFile, ReopeningStartsAtOffsetZero) {
  ASSERT_TRUE(host::OpenRecordFile("enkka.dat"));
  EXPECT_TRUE(host::WriteInt16(1));
  // Opened again without a close in between: the position returns to 0, so 2 overwrites 1 instead
  // of following it.
  ASSERT_TRUE(host::OpenRecordFile("enkka.dat"));
  EXPECT_TRUE(host::WriteInt16(2));
  host::CloseFile();
  EXPECT_EQ(Contents("enkka.dat"), std::string("\x02\x00", 2));
}

TEST_F(RecordFile, AFolderOfThatNameCannotBeOpenedAndNothingBreaks) {
  std::filesystem::create_directory("enkka.dat");
  EXPECT_FALSE(host::OpenRecordFile("enkka.dat"));
  EXPECT_FALSE(host::RecordFileOpen());
  int16_t value = 12;
  // With no file open, reading changes nothing, writing returns false and closing does no harm.
  host::ReadInt16(&value);
  EXPECT_EQ(value, 12);
  EXPECT_FALSE(host::WriteInt16(5));
  host::CloseFile();
  EXPECT_TRUE(std::filesystem::is_directory("enkka.dat"));
}

TEST_F(RecordFile, WithoutWriteAccessTheRecordCanStillBeRead) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  Store("enkka.dat", std::string("\x07\x00", 2));
  std::filesystem::permissions("enkka.dat", std::filesystem::perms::owner_read);
  // Without write permission on the folder no file can be created in it, so this has to come after
  // the record is stored.
  std::filesystem::permissions(folder_.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  ASSERT_TRUE(host::OpenRecordFile("enkka.dat"));
  int16_t value = 0;
  host::ReadInt16(&value);
  EXPECT_EQ(value, 7);
  // The open succeeded for reading alone, so the missing write access shows only here.
  EXPECT_FALSE(host::WriteInt16(9));
  host::CloseFile();
  EXPECT_FALSE(host::OpenRecordFile("other.dat")) << "nor can a new one be created";
}

}  // namespace
