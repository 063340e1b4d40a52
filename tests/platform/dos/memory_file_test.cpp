// A file served from memory answers every read, seek and size as the same bytes on the disk do.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <vector>

#include "platform/dos/dos_files.h"
#include "platform/dos/dos_memory.h"
#include "tests/support/temp_folder.h"

namespace {

struct Op {
  enum Kind { kRead, kReadToMemory, kSeek } kind;
  int64_t offset;
  uint32_t count;
  dosfile::Whence whence;
};

// The answers of one handle to `ops`: each result and the bytes read, in order.
std::vector<int64_t> Answers(uint16_t handle, const std::vector<Op>& ops) {
  std::vector<int64_t> out = {dosfile::Size(handle)};
  std::vector<uint8_t> buffer(70000);
  const uint16_t seg = dosmem::Allocate(4096);
  for (const Op& op : ops) {
    switch (op.kind) {
      case Op::kRead: {
        const uint32_t got = dosfile::Read(handle, buffer.data(), op.count);
        out.push_back(got);
        out.insert(out.end(), buffer.begin(), buffer.begin() + got);
        break;
      }
      case Op::kReadToMemory: {
        const uint32_t got = dosfile::ReadToMemory(handle, seg, static_cast<uint16_t>(op.offset), op.count);
        out.push_back(got);
        for (uint32_t i = 0; i < got; ++i)
          out.push_back(dosmem::Peek(seg, static_cast<uint16_t>(op.offset + i)));
        break;
      }
      case Op::kSeek: out.push_back(dosfile::Seek(handle, op.offset, op.whence)); break;
    }
  }
  dosmem::Free(seg);
  return out;
}

TEST(MemoryFile, AnswersAsTheSameBytesOnTheDiskDo) {
  testsupport::TempFolder folder("gr_memfile_");
  testsupport::WorkingDirectory inFolder(folder.path());
  dosmem::Reset();
  std::mt19937 random(7);
  std::vector<uint8_t> bytes(100000);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  std::ofstream("disk.bin", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const std::vector<Op> ops = {
      {Op::kRead, 0, 10, {}},
      {Op::kSeek, 5, 0, dosfile::Whence::Current},
      {Op::kRead, 0, 3, {}},
      {Op::kSeek, -769, 0, dosfile::Whence::End},
      {Op::kRead, 0, 1000, {}},                        // runs into the end
      {Op::kRead, 0, 10, {}},                          // at the end: nothing
      {Op::kSeek, -1, 0, dosfile::Whence::Start},      // refused, the position stays
      {Op::kSeek, 200000, 0, dosfile::Whence::Start},  // past the end is a position
      {Op::kRead, 0, 10, {}},
      {Op::kSeek, 128, 0, dosfile::Whence::Start},
      {Op::kReadToMemory, 0xFFF0, 65535, {}},  // wraps inside the window
      {Op::kSeek, -100000, 0, dosfile::Whence::Current},
      {Op::kRead, 0, 65536, {}},
  };
  const uint16_t disk = dosfile::OpenRead("disk.bin");
  ASSERT_NE(disk, dosfile::kNoHandle);
  const std::vector<int64_t> fromDisk = Answers(disk, ops);
  dosfile::Close(disk);

  dosfile::ServeFromMemory("in.bin", bytes.data(), bytes.size());
  const uint16_t memory = dosfile::OpenRead("in.bin");
  ASSERT_NE(memory, dosfile::kNoHandle);
  EXPECT_EQ(dosfile::OpenCount(), 1);
  EXPECT_TRUE(Answers(memory, ops) == fromDisk);
  EXPECT_TRUE(dosfile::Close(memory));
  EXPECT_EQ(dosfile::OpenCount(), 0);

  // Served no more: the name means the disk again, where there is no such file.
  dosfile::ServeFromMemory("", nullptr, 0);
  EXPECT_EQ(dosfile::OpenRead("in.bin"), dosfile::kNoHandle);
  // An empty file is a file.
  dosfile::ServeFromMemory("empty", nullptr, 0);
  const uint16_t empty = dosfile::OpenRead("empty");
  ASSERT_NE(empty, dosfile::kNoHandle);
  uint8_t b = 0;
  EXPECT_EQ(dosfile::Size(empty), 0);
  EXPECT_EQ(dosfile::Read(empty, &b, 1), 0u);
  dosfile::Close(empty);
  dosfile::ServeFromMemory("", nullptr, 0);
}

}  // namespace
