// The record file: what is read from files of every length, what is written, and a folder where
// it cannot be written.
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "game/globals.h"
#include "game/record.h"
#include "tests/game/game_fixture.h"
#include "tests/game/pcx_files.h"
#include "tests/support/temp_folder.h"

namespace {

class RecordTest : public GameTest {
 protected:
  testpics::TempDir dir_;
  testsupport::WorkingDirectory inDir_{dir_.path()};
};

TEST_F(RecordTest, ReadsAndWritesTheFirstTwoBytes) {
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
      {"longer file keeps its tail", true, {0x2C, 0x01, 0xAA, 0xBB}, 300, 5, {0x05, 0x00, 0xAA, 0xBB}},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(kRecordFile);
    if (c.exists) testpics::WriteBytes(kRecordFile, c.before);
    G.Record = 0;
    LoadRecord();
    EXPECT_EQ(G.Record, c.read) << c.name;
    G.Record = c.saved;
    SaveRecord();
    EXPECT_EQ(testpics::ReadBytes(kRecordFile), c.after) << c.name;
    EXPECT_TRUE(RecordKeepable()) << c.name;
  }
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
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("enkka.dat"), std::string::npos) << err;
  EXPECT_NE(err.find("will not be kept"), std::string::npos) << err;
  EXPECT_FALSE(RecordKeepable());
  EXPECT_TRUE(std::filesystem::is_directory(kRecordFile));
}

TEST_F(RecordTest, AReadOnlyFileGivesItsRecordAndIsLeftAlone) {
  testpics::WriteBytes(kRecordFile, {0x2C, 0x01});
  std::filesystem::permissions(kRecordFile, std::filesystem::perms::owner_read);
  if (::access(kRecordFile, W_OK) == 0) GTEST_SKIP() << "running with rights that ignore file modes";
  ::testing::internal::CaptureStderr();
  LoadRecord();
  EXPECT_EQ(G.Record, 300);
  G.Record = 400;
  SaveRecord();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(testpics::ReadBytes(kRecordFile), (std::vector<uint8_t>{0x2C, 0x01}));
}

}  // namespace
