// Opening and closing the library, the status word, blocks, clears and the flip.
#include <cstring>
#include <fstream>

#include "fb/fb_state.h"
#include "host/heap.h"
#include "host/random.h"
#include "host/reset_host.h"
#include "platform/dos/dos_files.h"
#include "tests/support/temp_folder.h"

#include "tests/support/headless_library_test.h"

// The machine only: each test opens the library itself, to see what opening does.
class StartupTest : public testsupport::HeadlessLibraryTest {
 protected:
  // Replaces the base SetUp without calling it, so a test begins with a running machine and a
  // status of 0.
  void SetUp() override { StartMachine(); }
};

// Open() returns the status: 8 when the library opened, 0 when it did not. The buffer segment
// follows it, nonzero only while a buffer is held.
TEST_F(StartupTest, StatusIsZeroBeforeOpenAndEightAfter) {
  EXPECT_EQ(FbStatus(), 0);
  EXPECT_EQ(FbBufferSegment(), 0);
  EXPECT_EQ(Open(), 8);
  EXPECT_NE(FbBufferSegment(), 0);
}

TEST_F(StartupTest, OpenLeavesTheHostHeapTheBytesItAsksToKeep) {
  Open();
  EXPECT_EQ(host::HostFreeMemory(), 65536);
}

TEST_F(StartupTest, OpenFailsWhenConventionalMemoryCannotHoldTheBuffer) {
  // The machine from SetUp has to go before one with another memory size can start. The
  // 65,536-byte buffer and the 65,536 bytes kept for the heap already add up to all of the 128 KB,
  // so opening cannot succeed, and it must leave no half-open state behind.
  FbStopMachine();
  platform::HostOptions small;
  small.dosMemoryKB = 128;
  StartMachine(small);
  EXPECT_EQ(Open(), 0);
  EXPECT_EQ(FbStatus(), 0);
  EXPECT_EQ(FbBufferSegment(), 0);
}

// A run that stops without closing anything (an overflow stop, a run limit) and the next run in
// the same process: the second starts from a fresh program's state, whoever starts it.
TEST_F(StartupTest, StartingAMachineForgetsAllTheLastProgramLeft) {
  host::ResetHost();
  // The first number after a reset, kept to compare with the first draw of the second run.
  const float firstDraw = host::Random();
  testsupport::TempFolder folder;
  ASSERT_EQ(Open(), 8);
  host::SeedRandom(1234.5);
  host::Random();
  { std::ofstream picture(folder / "pic.pcx"); }
  // The braces above close the stream, so the file exists before it is opened here. The handle is
  // left open on purpose, as one of the traces the next start must remove.
  ASSERT_NE(dosfile::OpenRead(folder / "pic.pcx"), dosfile::kNoHandle);
  dosmem::Poke(0x9000, 0, 0xAB);
  FbStopMachine();

  platform::HostOptions options;
  options.headless = true;
  std::string error;
  // Called directly, not through the fixture's StartMachine, so the clearing has to come from the
  // library's own start.
  ASSERT_TRUE(FbStartMachine(options, &error)) << error;
  EXPECT_EQ(FbStatus(), 0);
  EXPECT_EQ(FbBufferSegment(), 0);
  EXPECT_EQ(dosmem::BlockCount(), 0u);
  EXPECT_EQ(dosmem::Peek(0x9000, 0), 0);
  EXPECT_EQ(dosfile::OpenCount(), 0);
  EXPECT_EQ(host::Random(), firstDraw);
}

// Each call must return without effect. The counters show it: no mode set, frame, colour write or
// block, and zero ticks, so neither the retrace wait nor the fade let time pass.
TEST_F(StartupTest, NothingHappensBeforeTheLibraryIsOpen) {
  FbSetMode(19);
  FbClear();
  FbFlip();
  FbFreeBlock(0x2000);
  FbShutdown();
  FbWaitRetrace();
  FbFadeOut(1);
  FbSetPalette(0, 0);
  EXPECT_EQ(FbAllocBlock(100), 0);
  EXPECT_EQ(Machine().ModeSets(), 0);
  EXPECT_EQ(Machine().FramesWritten(), 0);
  EXPECT_EQ(Machine().ColourWrites(), 0);
  EXPECT_EQ(Machine().Ticks(), 0);
  EXPECT_EQ(dosmem::BlockCount(), 0u);
}

TEST_F(StartupTest, BlockSizesAreOneParagraphMoreThanTheWholeParagraphs) {
  Open();
  struct Case {
    uint16_t bytes;
    uint32_t paragraphs;
  };
  // The size is bytes / 16 + 1 paragraphs, so an exact multiple gets a spare one: 15 gives 1, 16
  // gives 2, and 65,535 gives 4095 + 1 = 4096.
  for (const Case c : {Case{0, 1}, Case{15, 1}, Case{16, 2}, Case{17, 2}, Case{65535, 4096}}) {
    const uint16_t before = dosmem::LargestFree();
    const Segment block = FbAllocBlock(c.bytes);
    ASSERT_NE(block, 0) << c.bytes;
    EXPECT_EQ(before - dosmem::LargestFree(), c.paragraphs) << c.bytes;
    FbFreeBlock(block);
    // The largest free run is whole again, so the freed block has rejoined the space it was cut
    // from.
    EXPECT_EQ(dosmem::LargestFree(), before);
  }
}

TEST_F(StartupTest, ClearColorFillsTheFrameWithTheLowByteAndSparesTheTail) {
  Open();
  // 64,000 + 1,536 = 65,536, so this marks the rest of the block up to its end.
  std::memset(Back() + 64000, 0x5A, 1536);
  FbClearColor(0x1234);
  for (int i = 0; i < 64000; ++i) ASSERT_EQ(Back()[i], 0x34) << i;
  for (int i = 64000; i < 65536; ++i) ASSERT_EQ(Back()[i], 0x5A) << i;
  FbClear();
  EXPECT_EQ(Back()[0], 0);
  EXPECT_EQ(Back()[63999], 0);
  EXPECT_EQ(Back()[64000], 0x5A);
}

TEST_F(StartupTest, FlipShowsExactlyTheFrame) {
  Open();
  FbSetMode(19);
  // Neighbouring bytes differ by 7, and bytes one row apart by 320 * 7 = 2240, which is 192 in the
  // low byte, so a copy shifted by a pixel or a row would not match.
  for (int i = 0; i < 65536; ++i) Back()[i] = static_cast<uint8_t>(i * 7);
  std::memset(Back() + 64000, 0xAB, 1536);
  FbFlip();
  EXPECT_EQ(std::memcmp(Machine().Frame(), Back(), 64000), 0);
  EXPECT_EQ(std::memcmp(dosmem::Window(dosmem::kDisplaySegment), Back(), 64000), 0);
  // The tail stays hidden: nothing past the frame reaches the display memory.
  EXPECT_EQ(dosmem::Window(dosmem::kDisplaySegment)[64000], 0);
}

TEST_F(StartupTest, AllocatingTheBufferAgainReplacesTheFirst) {
  Open();
  // Counted with the first buffer in place: an equal count afterwards means the old block was
  // freed. The new segment is not compared with the old one, since the same place may be used
  // again.
  const uint32_t blocks = dosmem::BlockCount();
  const Segment second = FbAllocBuffer();
  EXPECT_NE(second, 0);
  EXPECT_EQ(FbBufferSegment(), second);
  EXPECT_EQ(dosmem::BlockCount(), blocks);
  EXPECT_EQ(FbStatus(), 8);
}

TEST_F(StartupTest, ShutdownClearsTheFlagsAndASecondShutdownDoesNothing) {
  Open();
  gFb.MousePresent = 1;
  gFb.XmsPresent = 1;
  FbShutdown();
  EXPECT_EQ(FbStatus(), 0);
  EXPECT_EQ(FbBufferSegment(), 0);
  EXPECT_EQ(dosmem::BlockCount(), 0u);
  FbShutdown();
  EXPECT_EQ(FbStatus(), 0);
}

TEST_F(StartupTest, ShutdownRestoresTheKeyboardVectorOnlyWhenTheHandlerIsHooked) {
  Open();
  // No handler is hooked here, so shutdown must leave a vector set by someone else as it is.
  Machine().SetKeyboardVector(0x12345678);
  FbShutdown();
  EXPECT_EQ(Machine().KeyboardVector(), 0x12345678u);

  Open();
  // With the flag up, shutdown writes the saved vector back, so the saved value has to be filled
  // in along with it.
  gFb.KbSavedVector = platform::kBiosKeyboardVector;
  gFb.KeyboardInstalled = 1;
  FbShutdown();
  EXPECT_EQ(Machine().KeyboardVector(), platform::kBiosKeyboardVector);
}

TEST_F(StartupTest, StatusPacksTheFourFlags) {
  Open();
  gFb.MousePresent = 1;
  gFb.KeyboardInstalled = 0;
  gFb.XmsPresent = 1;
  // The keyboard flag is worth 2, as raising it takes 13 to 15; open is 8, and mouse and XMS share
  // the remaining 5.
  EXPECT_EQ(FbStatus(), 8 + 4 + 1);
  gFb.KeyboardInstalled = 1;
  EXPECT_EQ(FbStatus(), 15);
  // Lowered again because a shutdown with the flag up would install KbSavedVector, which this test
  // never filled.
  gFb.KeyboardInstalled = 0;
}

TEST_F(StartupTest, CloseGivesTheHeapBackItsMemory) {
  // Taken before Open cuts the heap down to the bytes it keeps, so equality means that FbClose
  // undid the cut.
  const int32_t before = host::HostFreeMemory();
  Open();
  FbClose();
  EXPECT_EQ(host::HostFreeMemory(), before);
}
