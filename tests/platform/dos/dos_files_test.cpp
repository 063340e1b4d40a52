// DOS-like file handles: opening, reading into host and emulated memory, seeking, closing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "platform/dos/dos_files.h"
#include "platform/dos/dos_memory.h"
#include "tests/support/temp_folder.h"

namespace {

// Runs each test inside a fresh temporary folder holding "data.bin" = bytes 0, 1, ..., 9.
class DosFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream("data.bin", std::ios::binary).write("\0\1\2\3\4\5\6\7\x08\x09", 10);
    std::filesystem::create_directory("folder");
    dosfile::CloseAll();
    dosmem::Reset();
  }
  void TearDown() override { dosfile::CloseAll(); }

  testsupport::TempFolder folder_{"gr_dosfile_"};
  testsupport::WorkingDirectory inFolder_{folder_.path()};
};

TEST_F(DosFiles, OpenRefusesWhatIsNotAReadableFile) {
  EXPECT_EQ(dosfile::OpenRead("missing.bin"), dosfile::kNoHandle);
  EXPECT_EQ(dosfile::OpenRead("folder"), dosfile::kNoHandle);
  EXPECT_EQ(dosfile::OpenRead("/dev/null"), dosfile::kNoHandle);  // a device is no file to read
  EXPECT_EQ(dosfile::OpenRead(""), dosfile::kNoHandle);
  EXPECT_EQ(dosfile::OpenCount(), 0);
}

// A pipe in a picture's place would block the program for ever; it is no file to read.
TEST_F(DosFiles, OpenRefusesAPipeEvenWithDataWaitingInIt) {
  ASSERT_EQ(::mkfifo("pipe.pcx", 0600), 0);
  const int writer = ::open("pipe.pcx", O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::write(writer, "\x0A\x05\x01\x08", 4), 4);
  EXPECT_EQ(dosfile::OpenRead("pipe.pcx"), dosfile::kNoHandle);
  EXPECT_EQ(dosfile::OpenCount(), 0);
  ::close(writer);
}

TEST_F(DosFiles, HandlesStartAtFiveAndRunOutAfterFifteen) {
  uint16_t handles[15];
  for (int i = 0; i < 15; ++i) {
    handles[i] = dosfile::OpenRead("data.bin");
    EXPECT_EQ(handles[i], 5 + i);
  }
  EXPECT_EQ(dosfile::OpenRead("data.bin"), dosfile::kNoHandle);
  EXPECT_EQ(dosfile::OpenCount(), 15);
  EXPECT_TRUE(dosfile::Close(handles[3]));
  EXPECT_EQ(dosfile::OpenRead("data.bin"), handles[3]) << "the lowest free handle is reused";
  dosfile::CloseAll();
  EXPECT_EQ(dosfile::OpenCount(), 0);
  EXPECT_EQ(dosfile::OpenRead("data.bin"), 5);
}

TEST_F(DosFiles, CloseAndReadRefuseBadHandles) {
  const uint16_t h = dosfile::OpenRead("data.bin");
  uint8_t byte = 0xAA;
  for (uint16_t bad : {uint16_t{0}, uint16_t{4}, uint16_t(h + 1), uint16_t{20}, uint16_t{0xFFFF}}) {
    EXPECT_FALSE(dosfile::Close(bad)) << bad;
    EXPECT_EQ(dosfile::Read(bad, &byte, 1), 0u) << bad;
    EXPECT_EQ(dosfile::Seek(bad, 0, dosfile::Whence::Start), -1) << bad;
    EXPECT_EQ(dosfile::ReadToMemory(bad, 0x1000, 0, 1), 0u) << bad;
  }
  EXPECT_EQ(byte, 0xAA);
  EXPECT_TRUE(dosfile::Close(h));
  EXPECT_FALSE(dosfile::Close(h)) << "closed twice";
  EXPECT_EQ(dosfile::Read(h, &byte, 1), 0u);
}

TEST_F(DosFiles, ReadStopsAtEndOfFile) {
  const uint16_t h = dosfile::OpenRead("data.bin");
  uint8_t buf[16] = {};
  EXPECT_EQ(dosfile::Read(h, buf, 4), 4u);
  EXPECT_EQ(buf[3], 3);
  EXPECT_EQ(dosfile::Read(h, buf, 16), 6u);
  EXPECT_EQ(buf[0], 4);
  EXPECT_EQ(buf[5], 9);
  EXPECT_EQ(dosfile::Read(h, buf, 16), 0u);
}

struct SeekCase {
  int64_t offset;
  dosfile::Whence whence;
  int64_t expected;  // -1: refused
  uint8_t nextByte;  // what a read finds afterwards (the position before, when refused)
};

TEST_F(DosFiles, SeekMovesFromEachOriginAndRefusesBeforeTheStart) {
  const SeekCase cases[] = {
      {3, dosfile::Whence::Start, 3, 3},    {2, dosfile::Whence::Current, 6, 6},
      {-1, dosfile::Whence::Current, 6, 6}, {-2, dosfile::Whence::End, 8, 8},
      {-11, dosfile::Whence::End, -1, 9},   {0, dosfile::Whence::Start, 0, 0},
      {-1, dosfile::Whence::Start, -1, 1},
  };
  const uint16_t h = dosfile::OpenRead("data.bin");
  // Each case starts where the previous one's read left the file pointer.
  for (const SeekCase& c : cases) {
    const int64_t got = dosfile::Seek(h, c.offset, c.whence);
    EXPECT_EQ(got, c.expected) << c.offset << " from " << static_cast<int>(c.whence);
    uint8_t byte = 0xAA;
    ASSERT_EQ(dosfile::Read(h, &byte, 1), 1u);
    EXPECT_EQ(byte, c.nextByte) << c.offset << " from " << static_cast<int>(c.whence);
  }
  EXPECT_EQ(dosfile::Seek(h, 100, dosfile::Whence::Start), 100) << "past the end is allowed";
  uint8_t byte;
  EXPECT_EQ(dosfile::Read(h, &byte, 1), 0u);
}

TEST_F(DosFiles, ReadToMemoryWrapsInsideTheWindow) {
  const uint16_t h = dosfile::OpenRead("data.bin");
  EXPECT_EQ(dosfile::ReadToMemory(h, 0x2000, 0xFFFD, 100), 10u);
  EXPECT_EQ(dosmem::Peek(0x2000, 0xFFFD), 0);
  EXPECT_EQ(dosmem::Peek(0x2000, 0xFFFF), 2);
  EXPECT_EQ(dosmem::Peek(0x2000, 0x0000), 3);
  EXPECT_EQ(dosmem::Peek(0x2000, 0x0006), 9);
  EXPECT_EQ(dosmem::Peek(0x2000, 0x0007), 0);
  EXPECT_EQ(dosmem::Peek(0x3000, 0x0000), 0) << "nothing spills into the next window";
}

TEST_F(DosFiles, ReadToMemoryInsideTheWindowLandsAtItsOffsetAlone) {
  struct Case {
    uint16_t off;
    uint32_t count, got;
  };
  // Short of the file, the whole file, more than the file, and ending exactly at the window's end.
  const Case cases[] = {
      {0x0000, 4, 4}, {0x1234, 10, 10}, {0x8001, 100, 10}, {0xFFF6, 10, 10}, {0xFFFF, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.off);
    dosmem::Fill(0x2000, 0, 0xEE, 0x10000);
    dosmem::Fill(0x3000, 0, 0xEE, 0x10000);
    const uint16_t h = dosfile::OpenRead("data.bin");
    EXPECT_EQ(dosfile::ReadToMemory(h, 0x2000, c.off, c.count), c.got);
    dosfile::Close(h);
    for (uint32_t at = 0; at < 0x10000; ++at) {
      const uint32_t k = at - c.off;  // position in the file, for bytes at or after the offset
      const int expected = at >= c.off && k < c.got ? static_cast<int>(k) : 0xEE;
      ASSERT_EQ(dosmem::Peek(0x2000, static_cast<uint16_t>(at)), expected) << at;
    }
    EXPECT_EQ(dosmem::Peek(0x3000, 0), 0xEE) << "nothing in the next window";
  }
}

TEST_F(DosFiles, ReadToMemoryOfMoreThanAWindowWrapsOverItself) {
  {
    std::ofstream big("big.bin", std::ios::binary);
    for (uint32_t i = 0; i < 0x10000 + 4; ++i) big.put(static_cast<char>(i < 0x10000 ? 1 : 2));
  }
  const uint16_t h = dosfile::OpenRead("big.bin");
  EXPECT_EQ(dosfile::ReadToMemory(h, 0x1000, 0, 0x20000), 0x10004u);
  EXPECT_EQ(dosmem::Peek(0x1000, 0x0003), 2);
  EXPECT_EQ(dosmem::Peek(0x1000, 0x0004), 1);
  EXPECT_EQ(dosmem::Peek(0x2000, 0x0000), 0);
}

TEST_F(DosFiles, SizeIsTheFilesSizeWhenOpened) {
  const uint16_t h = dosfile::OpenRead("data.bin");
  EXPECT_EQ(dosfile::Size(h), 10);
  EXPECT_EQ(dosfile::Size(0), -1);
  dosfile::Close(h);
  EXPECT_EQ(dosfile::Size(h), -1);
}

// The same long run of reads and seeks on two handles of each file, one read through the
// buffer and one straight from the kernel, must give the same results, bytes and positions.
// Between rounds the files are written anew with other sizes and contents, and opened again
// under the handle numbers just freed, so that no buffer outlives its file.
TEST_F(DosFiles, BufferedReadsGiveExactlyWhatUnbufferedReadsGive) {
  std::mt19937 random(20261224);
  auto pick = [&](std::initializer_list<int64_t> values) {
    return *(values.begin() + random() % values.size());
  };
  const int64_t sizes[][3] = {{0, 10, 200000}, {1, 65536, 65537}, {131072, 3, 70000}};
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    uint16_t buffered[3], direct[3];
    for (int f = 0; f < 3; ++f) {
      std::vector<char> bytes(static_cast<size_t>(sizes[round][f]));
      for (char& b : bytes) b = static_cast<char>(random());
      const std::string name = "f" + std::to_string(f) + ".bin";
      std::ofstream(name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      dosfile::SetReadBuffering(true);
      buffered[f] = dosfile::OpenRead(name);
      dosfile::SetReadBuffering(false);
      direct[f] = dosfile::OpenRead(name);
      dosfile::SetReadBuffering(true);
      ASSERT_NE(buffered[f], dosfile::kNoHandle);
      ASSERT_NE(direct[f], dosfile::kNoHandle);
    }
    for (int step = 0; step < 3000; ++step) {
      const int f = static_cast<int>(random() % 3);
      const int op = static_cast<int>(random() % 6);
      SCOPED_TRACE("step " + std::to_string(step) + " op " + std::to_string(op));
      if (op <= 1) {
        const auto n = static_cast<uint32_t>(pick({0, 1, 2, 6, 16, 100, 4096, 65535, 65536, 70000, 150000}));
        std::vector<uint8_t> a(n + 1, 0xAA), b(n + 1, 0xAA);
        ASSERT_EQ(dosfile::Read(buffered[f], a.data(), n), dosfile::Read(direct[f], b.data(), n));
        ASSERT_EQ(a, b);
      } else if (op == 2) {
        const auto n = static_cast<uint32_t>(pick({1, 768, 64000, 65535, 0x20000}));
        const auto off = static_cast<uint16_t>(random());
        dosmem::Fill(0x2000, 0, 0, 0x10000);
        dosmem::Fill(0x3000, 0, 0, 0x10000);
        ASSERT_EQ(dosfile::ReadToMemory(buffered[f], 0x2000, off, n),
                  dosfile::ReadToMemory(direct[f], 0x3000, off, n));
        std::vector<uint8_t> a(0x10000), b(0x10000);
        dosmem::Read(0x2000, 0, a.data(), 0x10000);
        dosmem::Read(0x3000, 0, b.data(), 0x10000);
        ASSERT_EQ(a, b);
      } else {
        const auto whence = static_cast<dosfile::Whence>(random() % 3);
        const int64_t offset = pick(
            {0, 1, -1, 6, -16, 128, -769, 4000, -4000, 65536, 70000, -300000, 300000, INT64_MAX, INT64_MIN});
        ASSERT_EQ(dosfile::Seek(buffered[f], offset, whence), dosfile::Seek(direct[f], offset, whence))
            << offset << " from " << static_cast<int>(whence);
      }
    }
    for (int f = 0; f < 3; ++f) {
      EXPECT_EQ(dosfile::Seek(buffered[f], 0, dosfile::Whence::Current),
                dosfile::Seek(direct[f], 0, dosfile::Whence::Current));
      EXPECT_TRUE(dosfile::Close(buffered[f]));
      EXPECT_TRUE(dosfile::Close(direct[f]));
    }
  }
}

}  // namespace

namespace {

// A search path: each name from the first folder that has it, the working folder left out.
TEST_F(DosFiles, ASearchPathTakesEachNameFromTheFirstFolderThatHasIt) {
  for (const char* folder : {"own", "installed"}) std::filesystem::create_directory(folder);
  std::ofstream("own/a.pcx") << "own a";
  std::ofstream("installed/a.pcx") << "installed a";
  std::ofstream("installed/b.pcx") << "installed b";
  std::filesystem::create_symlink("nowhere", "own/c.pcx");
  std::ofstream("installed/c.pcx") << "installed c";
  std::ofstream("d.pcx") << "working folder d";
  dosfile::SetSearchFolders({"own", "installed"});
  const struct {
    const char* name;
    const char* located;
    const char* reads;  // nullptr: no file opens
  } cases[] = {
      {"a.pcx", "own/a.pcx", "own a"},
      {"b.pcx", "installed/b.pcx", "installed b"},
      {"c.pcx", "own/c.pcx", nullptr},  // the player's broken link is theirs, not a reason to look on
      {"d.pcx", "installed/d.pcx", nullptr},
      {"installed/b.pcx", "installed/b.pcx", "installed b"},  // a name with a folder is its own path
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dosfile::Locate(c.name), c.located) << c.name;
    const uint16_t handle = dosfile::OpenRead(c.name);
    if (c.reads == nullptr) {
      EXPECT_EQ(handle, dosfile::kNoHandle) << c.name;
      continue;
    }
    char text[32] = {};
    ASSERT_NE(handle, dosfile::kNoHandle) << c.name;
    dosfile::Read(handle, text, sizeof text - 1);
    EXPECT_STREQ(text, c.reads) << c.name;
    dosfile::Close(handle);
  }
  dosfile::SetSearchFolders({});
  EXPECT_EQ(dosfile::Locate("d.pcx"), "d.pcx");
}

}  // namespace
