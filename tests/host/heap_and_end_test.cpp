// Heap sizing over DOS memory and the end of the program.
#include <gtest/gtest.h>

#include <fstream>

#include "host/heap.h"
#include "host/program_end.h"
#include "host/reset_host.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_memory.h"
#include "tests/support/in_temp_folder.h"

namespace {

// Checks the division of DOS memory between the program's heap and other allocations, and the way
// the program ends. The heap test resizes in steps that build on each other, so their order
// matters; the end test relies on EndProgram throwing instead of returning.
TEST(Heap, KeepingFreeBytesHandsTheRestToDosAndTakingBackRecoversIt) {
  dosmem::Reset();
  const int32_t fullSize = static_cast<int32_t>(dosmem::HeapSize());
  const int32_t free = host::HostFreeMemory();
  EXPECT_EQ(free, fullSize - static_cast<int32_t>(dosmem::HeapUsed()));

  // The argument is a change in size, not a target: adding 65536 - free leaves exactly 65536 bytes
  // free.
  const int32_t size = host::ReserveMemory(65536 - free);
  EXPECT_EQ(host::HostFreeMemory(), 65536);
  EXPECT_EQ(size, static_cast<int32_t>(dosmem::HeapSize()));
  const dosmem::Segment buffer = dosmem::Allocate(4096);
  ASSERT_NE(buffer, 0);

  // While the buffer is held the heap can grow only up to it.
  EXPECT_EQ(host::ReserveMemory(999'999'999), (buffer - dosmem::kHeapSegment) * 16);
  ASSERT_TRUE(dosmem::Free(buffer));
  EXPECT_EQ(host::ReserveMemory(999'999'999), fullSize);
  // Shrinking stops at the bytes in use, rounded up to 16: 100 used bytes would keep 112.
  EXPECT_EQ(host::ReserveMemory(-999'999'999), static_cast<int32_t>(dosmem::HeapUsed() + 15) / 16 * 16);
}

class ProgramEnd : public InTempFolder {
 protected:
  void SetUp() override {
    InTempFolder::SetUp();
    host::ResetHost();
    // Starts from no open files, so the later count concerns this test's files only.
    dosfile::CloseAll();
  }
};

TEST_F(ProgramEnd, EndProgramClosesEveryFileAndCarriesTheStatus) {
  std::ofstream("pic.pcx") << "x";
  std::ofstream("font.fnt") << "y";
  ASSERT_NE(dosfile::OpenRead("pic.pcx"), 0);
  ASSERT_NE(dosfile::OpenRead("font.fnt"), 0);
  try {
    host::EndProgram(3);
    FAIL() << "EndProgram returned";
  } catch (const host::ProgramEnd& end) { EXPECT_EQ(end.status, 3); }
  EXPECT_EQ(dosfile::OpenCount(), 0);
  EXPECT_THROW(host::EndProgram(), host::ProgramEnd);
}

}  // namespace
