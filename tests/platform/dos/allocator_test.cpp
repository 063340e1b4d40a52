// The DOS paragraph allocator and the host heap block that sits below every other block.
#include <gtest/gtest.h>

#include "platform/dos/dos_memory.h"

namespace {

using dosmem::Segment;

// Checks how the heap and the allocated blocks divide conventional memory between them. After a
// reset the heap owns everything above its start, so a test must shrink it before any allocation
// can succeed. Blocks are counted in 16-byte paragraphs and named by their segment, with 0 meaning
// failure, while heap sizes are in bytes. The allocator's state is global, so each test starts
// with a reset.
constexpr uint32_t kHeapStartBytes = dosmem::kHeapSegment * 16u;

// What the library's start-up does: keep `keep` bytes free in the heap, hand the rest back.
void KeepHeapFree(int64_t keep) {
  // ResizeHeap takes a change, not a new size: with 300000 bytes free and 65536 to keep, it gets
  // -234464. The signed type lets that difference go below zero.
  const int64_t free = static_cast<int64_t>(dosmem::HeapSize()) - dosmem::HeapUsed();
  dosmem::ResizeHeap(keep - free);
}

TEST(Allocator, FreshMachineGivesTheHeapEverything) {
  dosmem::Reset();
  EXPECT_EQ(dosmem::ConventionalKB(), 640u);
  EXPECT_EQ(dosmem::HeapSize(), 640u * 1024 - kHeapStartBytes);
  EXPECT_GT(dosmem::HeapUsed(), 0u);
  EXPECT_LT(dosmem::HeapUsed(), dosmem::HeapSize());
  EXPECT_EQ(dosmem::LargestFree(), 0);
  EXPECT_EQ(dosmem::Allocate(1), 0);
  EXPECT_EQ(dosmem::BlockCount(), 0u);
}

// The game's start-up: the heap keeps 64 KB free, then a 64 KB back buffer is asked for.
struct StartUpCase {
  uint32_t conventionalKB;
  bool backBufferFits;
};

class StartUp : public ::testing::TestWithParam<StartUpCase> {};

// The heap's free part and the buffer need 128 KB together, and the rest must hold the heap's
// start address and its used bytes. That rest is 64 KB on a 192 KB machine, which suffices, but 48
// KB on a 176 KB one, which does not.
TEST_P(StartUp, BackBufferFitsOnlyWhenMemoryAllows) {
  dosmem::Reset(GetParam().conventionalKB);
  KeepHeapFree(65536);
  EXPECT_EQ(dosmem::HeapSize() - dosmem::HeapUsed(), 65536u);
  const Segment buffer = dosmem::Allocate(4096);
  EXPECT_EQ(buffer != 0, GetParam().backBufferFits);
  if (buffer != 0) {
    EXPECT_GE(buffer, dosmem::kHeapSegment + dosmem::HeapSize() / 16);
    // One KB is 64 paragraphs, so this is the segment just past the end of memory.
    EXPECT_LE(buffer + 4096u, GetParam().conventionalKB * 64u);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, StartUp,
                         ::testing::Values(StartUpCase{640, true}, StartUpCase{192, true},
                                           StartUpCase{176, false}, StartUpCase{128, false}));

// The blocks take 4096 + 7 * 0x0300 + 4096 = 13568 paragraphs, or 212 KB, beside the heap.
TEST(Allocator, GameBlocksFitBesideTheBackBuffer) {
  dosmem::Reset();
  KeepHeapFree(65536);
  ASSERT_NE(dosmem::Allocate(4096), 0);
  for (int i = 0; i < 7; ++i) ASSERT_NE(dosmem::Allocate(0x0300), 0) << "sprite " << i;
  const Segment temporary = dosmem::Allocate(4096);
  ASSERT_NE(temporary, 0);
  EXPECT_EQ(dosmem::BlockCount(), 9u);
  EXPECT_TRUE(dosmem::Free(temporary));
  EXPECT_EQ(dosmem::BlockCount(), 8u);
}

class Blocks : public ::testing::Test {
 protected:
  void SetUp() override {
    dosmem::Reset();
    dosmem::SetHeapUsed(1000);
    // A shrink far larger than the heap stops at its used bytes, leaving one free run that starts
    // at base_ and is total_ paragraphs long.
    dosmem::ResizeHeap(-1'000'000'000);
    base_ = static_cast<Segment>(dosmem::kHeapSegment + dosmem::HeapSize() / 16);
    total_ = dosmem::LargestFree();
  }
  Segment base_ = 0;
  uint16_t total_ = 0;
};

// Freeing b leaves a 20-paragraph hole. The request for 21 goes above c, then 15 and 5 fill the
// hole exactly.
TEST_F(Blocks, FirstFitFromLowAddresses) {
  const Segment a = dosmem::Allocate(10);
  const Segment b = dosmem::Allocate(20);
  const Segment c = dosmem::Allocate(30);
  EXPECT_EQ(a, base_);
  EXPECT_EQ(b, a + 10);
  EXPECT_EQ(c, b + 20);
  ASSERT_TRUE(dosmem::Free(b));
  EXPECT_EQ(dosmem::Allocate(21), c + 30) << "a run too small is passed over";
  EXPECT_EQ(dosmem::Allocate(15), b) << "the first run large enough is used";
  EXPECT_EQ(dosmem::Allocate(5), b + 15) << "an exact fit fills the rest of the hole";
}

TEST_F(Blocks, LargestFreeIsTheLongestRunAndAllocatable) {
  EXPECT_EQ(dosmem::Allocate(total_ + 1), 0);
  const Segment a = dosmem::Allocate(100);
  const Segment b = dosmem::Allocate(total_ - 200);
  ASSERT_NE(b, 0);
  EXPECT_EQ(dosmem::LargestFree(), 100) << "the run left at the top";
  ASSERT_TRUE(dosmem::Free(a));
  // Two runs of 100 are free now, but b lies between them, so they do not count as 200.
  EXPECT_EQ(dosmem::LargestFree(), 100);
  ASSERT_TRUE(dosmem::Free(b));
  EXPECT_EQ(dosmem::LargestFree(), total_) << "neighbouring free runs join again";
  EXPECT_EQ(dosmem::Allocate(total_), base_);
  EXPECT_EQ(dosmem::LargestFree(), 0);
  EXPECT_EQ(dosmem::Allocate(1), 0);
}

// Only the exact first segment of a live block is accepted, and a refused call leaves the block in
// place for the later valid one.
TEST_F(Blocks, FreeRefusesWhatIsNotALiveBlock) {
  const Segment a = dosmem::Allocate(10);
  EXPECT_FALSE(dosmem::Free(0));
  EXPECT_FALSE(dosmem::Free(dosmem::kHeapSegment)) << "the heap is not a block";
  EXPECT_FALSE(dosmem::Free(a + 1)) << "inside a block";
  EXPECT_FALSE(dosmem::Free(a + 10)) << "free memory";
  EXPECT_TRUE(dosmem::Free(a));
  EXPECT_FALSE(dosmem::Free(a)) << "twice";
  EXPECT_EQ(dosmem::BlockCount(), 0u);
}

TEST_F(Blocks, ZeroParagraphsIsRefused) {
  EXPECT_EQ(dosmem::Allocate(0), 0);
  EXPECT_EQ(dosmem::BlockCount(), 0u);
}

// 1000 used bytes need 63 paragraphs, or 1008 bytes. One byte less, 1007, still rounds up to 1008,
// and one more, 1009, takes 64 paragraphs.
TEST_F(Blocks, HeapShrinksToWhatItUsesRoundedToParagraphs) {
  EXPECT_EQ(dosmem::HeapSize(), 1008u);
  EXPECT_EQ(dosmem::ResizeHeap(-1), 1008u);
  EXPECT_EQ(dosmem::ResizeHeap(1), 1024u) << "a part paragraph grows a whole one";
}

TEST_F(Blocks, HeapGrowsOnlyUpToTheNextBlock) {
  // A 40-paragraph hole just above the heap, then a block.
  const Segment hole = dosmem::Allocate(40);
  const Segment fence = dosmem::Allocate(10);
  ASSERT_TRUE(dosmem::Free(hole));
  // The request is cut to the gap below the fence: 1008 + 40 * 16 = 1648 bytes.
  EXPECT_EQ(dosmem::ResizeHeap(999'999'999), (fence - dosmem::kHeapSegment) * 16u);
  // The heap's 40 paragraphs and the fence's 10 are no longer free.
  EXPECT_EQ(dosmem::LargestFree(), total_ - 50);
  const Segment next = dosmem::Allocate(1);
  EXPECT_EQ(next, fence + 10) << "the heap now owns the hole";
  ASSERT_TRUE(dosmem::Free(fence));
  ASSERT_TRUE(dosmem::Free(next));
  EXPECT_EQ(dosmem::ResizeHeap(999'999'999), 640u * 1024 - kHeapStartBytes);
}

TEST(AllocatorReset, ClampsTheMemorySizeAndForgetsBlocks) {
  dosmem::Reset();
  // Shrinking first makes room for a live block, which the next reset must then forget.
  dosmem::ResizeHeap(-100'000);
  ASSERT_NE(dosmem::Allocate(16), 0);
  dosmem::Reset(4096);
  EXPECT_EQ(dosmem::ConventionalKB(), 640u);
  EXPECT_EQ(dosmem::BlockCount(), 0u);
  dosmem::Reset(0);
  EXPECT_GE(dosmem::HeapSize(), dosmem::HeapUsed()) << "even the smallest machine holds the heap";
  EXPECT_EQ(dosmem::HeapSize(), dosmem::ConventionalKB() * 1024 - kHeapStartBytes);
  // Leaves the default machine behind, since the memory size set above is global.
  dosmem::Reset();
}

}  // namespace
