// Heap sizing over DOS memory, the end of the program and the checked 16-bit arithmetic.
#include <gtest/gtest.h>

#include <fstream>

#include "host/host.h"
#include "platform/command_line/options.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_memory.h"
#include "temp_folder.h"

namespace {

TEST(Heap, KeepingFreeBytesHandsTheRestToDosAndTakingBackRecoversIt) {
  dosmem::Reset();
  const int32_t fullSize = static_cast<int32_t>(dosmem::HeapSize());
  const int32_t free = host::HostFreeMemory();
  EXPECT_EQ(free, fullSize - static_cast<int32_t>(dosmem::HeapUsed()));

  const int32_t size = host::ReserveMemory(65536 - free);
  EXPECT_EQ(host::HostFreeMemory(), 65536);
  EXPECT_EQ(size, static_cast<int32_t>(dosmem::HeapSize()));
  const dosmem::Segment buffer = dosmem::Allocate(4096);
  ASSERT_NE(buffer, 0);

  // While the buffer is held the heap can grow only up to it.
  EXPECT_EQ(host::ReserveMemory(999'999'999), (buffer - dosmem::kHeapSegment) * 16);
  ASSERT_TRUE(dosmem::Free(buffer));
  EXPECT_EQ(host::ReserveMemory(999'999'999), fullSize);
  EXPECT_EQ(host::ReserveMemory(-999'999'999), static_cast<int32_t>(dosmem::HeapUsed() + 15) / 16 * 16);
}

class ProgramEnd : public InTempFolder {
 protected:
  void SetUp() override {
    InTempFolder::SetUp();
    host::ResetHost();
    dosfile::CloseAll();
  }
};

TEST_F(ProgramEnd, EndProgramClosesEveryFileAndCarriesTheStatus) {
  std::ofstream("enkka.dat") << "";
  ASSERT_EQ(host::OpenRecordFile("enkka.dat", host::RecordAccess::ReadWrite), host::RecordOpen::Opened);
  std::ofstream("pic.pcx") << "x";
  ASSERT_NE(dosfile::OpenRead("pic.pcx"), 0);
  try {
    host::EndProgram(3);
    FAIL() << "EndProgram returned";
  } catch (const host::ProgramEnd& end) { EXPECT_EQ(end.status, 3); }
  EXPECT_FALSE(host::RecordFileOpen());
  EXPECT_EQ(dosfile::OpenCount(), 0);
  EXPECT_THROW(host::EndProgram(), host::ProgramEnd);
}

TEST_F(ProgramEnd, OverflowStopSaysOverflowOnOneLine) {
  testing::internal::CaptureStderr();
  int status = -1;
  try {
    host::OverflowStop();
  } catch (const host::ProgramEnd& end) { status = end.status; }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Overflow\n");
  EXPECT_EQ(status, platform::kExitOverflow);
}

enum class Op { Add, Sub, Mul, Narrow };

struct ArithmeticCase {
  Op op;
  int64_t a, b;
  bool overflows;
  int16_t result;
};

int16_t Apply(const ArithmeticCase& c) {
  switch (c.op) {
    case Op::Add: return host::Add16(static_cast<int32_t>(c.a), static_cast<int32_t>(c.b));
    case Op::Sub: return host::Sub16(static_cast<int32_t>(c.a), static_cast<int32_t>(c.b));
    case Op::Mul: return host::Mul16(static_cast<int32_t>(c.a), static_cast<int32_t>(c.b));
    case Op::Narrow: return host::To16(c.a);
  }
  return 0;
}

TEST(Arithmetic16, ResultsOutsideTheSignedRangeStopWithOverflow) {
  const ArithmeticCase cases[] = {
      {Op::Add, 32766, 1, false, 32767},
      {Op::Add, 32767, 1, true, 0},
      {Op::Add, -32768, -1, true, 0},
      {Op::Add, 3, -6, false, -3},
      {Op::Sub, -32767, 1, false, -32768},
      {Op::Sub, -32768, 1, true, 0},
      {Op::Sub, 0, -32768, true, 0},
      {Op::Mul, 181, 181, false, 32761},
      {Op::Mul, 182, 181, true, 0},
      {Op::Mul, -128, 256, false, -32768},
      {Op::Mul, -1, -32768, true, 0},
      {Op::Mul, 65536, 65536, true, 0},
      {Op::Narrow, -32768, 0, false, -32768},
      {Op::Narrow, 40000, 0, true, 0},
      {Op::Narrow, int64_t{1} << 40, 0, true, 0},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    bool stopped = false;
    int16_t result = 0;
    try {
      result = Apply(c);
    } catch (const host::ProgramEnd& end) { stopped = end.status == platform::kExitOverflow; }
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(stopped, c.overflows) << c.a << " op" << static_cast<int>(c.op) << " " << c.b;
    if (!c.overflows) { EXPECT_EQ(result, c.result) << c.a << " op" << static_cast<int>(c.op) << " " << c.b; }
  }
}

}  // namespace
