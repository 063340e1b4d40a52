// Extended memory through the library, the largest free DOS block, and the two utilities.
#include <gtest/gtest.h>

#include <vector>

#include "fb/fb_state.h"
#include "platform/dos/debugger.h"
#include "tests/fb/extra/open_library.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Checks the library's extended-memory calls against a driver pool whose size is set by the test.
// Data makes a round trip: a pattern is poked into conventional memory, stored into a block by
// handle, loaded back and compared. Detection has to come before allocation, which gives 0 until
// then. A move leaves its parameters in the shared gFb.XmsMoveRecord, and the fixture's readers
// decode them from there. The closing tests cover the DOS free-block query and two helpers that
// work without an open library.
class XmsTest : public OpenLibrary {
 protected:
  // The pool gets its size in KB before detection, so free totals can be worked out by hand. A
  // failed ASSERT here returns from this helper alone, not from the calling test.
  void Detect(uint32_t kb) {
    xms::Reset(kb);
    ASSERT_EQ(XmsDetect(), 0x0300);
  }
  uint32_t RecordWord32(int at) {
    const uint8_t* r = gFb.XmsMoveRecord + at;
    // Low byte first. The top byte is widened to unsigned before the shift, because 0x80 or more
    // shifted by 24 does not fit a signed int.
    return r[0] | r[1] << 8 | r[2] << 16 | static_cast<uint32_t>(r[3]) << 24;
  }
  uint16_t RecordWord16(int at) {
    return static_cast<uint16_t>(gFb.XmsMoveRecord[at] | gFb.XmsMoveRecord[at + 1] << 8);
  }
};

TEST_F(XmsTest, DetectSetsTheFlagUntilShutdown) {
  EXPECT_EQ(XmsAlloc(1), 0) << "nothing works before detection";
  Detect(xms::kDefaultKB);
  // With no driver the status reads 8 at this point, so detection adds the 1; shutdown clears
  // both.
  EXPECT_EQ(FbStatus(), 9);
  EXPECT_EQ(gFb.XmsEntry, xms::kEntryPoint);
  EXPECT_EQ(XmsTotalFree(), 16384);
  FbShutdown();
  EXPECT_EQ(FbStatus(), 0);
  EXPECT_EQ(XmsTotalFree(), 0);
}

TEST_F(XmsTest, NoDriverMeansZeroEverywhere) {
  xms::Reset(0);
  EXPECT_EQ(XmsDetect(), 0);
  EXPECT_EQ(FbStatus(), 8);
  EXPECT_EQ(XmsAlloc(1), 0);
  EXPECT_EQ(XmsTotalFree(), 0);
  EXPECT_EQ(XmsLargestFree(), 0);
}

TEST_F(XmsTest, StoreAndLoadMakeTheLengthEvenAndFillTheMoveRecord) {
  Detect(64);
  const uint16_t h = XmsAlloc(2);
  ASSERT_NE(h, 0);
  const Segment src = FbAllocBlock(2000);
  // Values run from 1 to 251, so a 0 read back later cannot have come from this pattern.
  for (int i = 0; i < 2000; ++i)
    dosmem::Poke(src, static_cast<uint16_t>(i), static_cast<uint8_t>(i % 251 + 1));
  // The odd length is rounded down: 1001 becomes 1000 in the record.
  ASSERT_EQ(XmsStore(h, src, 3, 10, 1001), 1);
  EXPECT_EQ(RecordWord32(0), 1000u);
  EXPECT_EQ(RecordWord16(4), 0);
  EXPECT_EQ(RecordWord16(6), 3) << "offset word first";
  EXPECT_EQ(RecordWord16(8), src) << "then the segment word";
  EXPECT_EQ(RecordWord16(10), h);
  EXPECT_EQ(RecordWord32(12), 10u);

  const Segment dst = FbAllocBlock(2000);
  dosmem::Fill(dst, 0, 0, 2000);
  ASSERT_EQ(XmsLoad(h, dst, 0, 10, 1002), 1);
  // A load swaps the two sides of the record. Handle 0 marks the conventional side, whose offset
  // field then holds an offset word and a segment word.
  EXPECT_EQ(RecordWord16(4), h);
  EXPECT_EQ(RecordWord32(6), 10u);
  EXPECT_EQ(RecordWord16(10), 0);
  EXPECT_EQ(RecordWord16(12), 0);
  EXPECT_EQ(RecordWord16(14), dst);
  for (int i = 0; i < 1000; ++i)
    ASSERT_EQ(dosmem::Peek(dst, static_cast<uint16_t>(i)), dosmem::Peek(src, static_cast<uint16_t>(i + 3)));
  EXPECT_EQ(dosmem::Peek(dst, 1000), 0) << "the 1,001st byte was never stored";
  EXPECT_EQ(dosmem::Peek(dst, 1001), 0) << "1,002 bytes load 1,002";
}

TEST_F(XmsTest, MovesThatPassABlockOrTheAddressSpaceAreRefused) {
  Detect(64);
  const uint16_t h = XmsAlloc(1);
  const Segment buf = FbAllocBlock(4096);
  dosmem::Fill(buf, 0, 0x11, 4096);
  struct Case {
    const char* name;
    uint16_t handle;
    Segment seg;
    uint16_t off;
    uint32_t blockOffset, length;
    uint16_t result;
  };
  // The block is 1 KB, so 1022 + 4 = 1026 is too far, while an empty move at 1024 is allowed. 2 +
  // 0xFFFFFFFE wraps to 0, which a 32-bit sum would accept. FFFF:FFF0 is linear 0x10FFE0: 16 bytes
  // end exactly at the highest real-mode address, 0x10FFEF, and 32 pass it.
  const Case cases[] = {
      {"conventional side to the last byte", h, 0xFFFF, 0xFFF0, 0, 0x10, 1},
      {"exactly the block", h, buf, 0, 0, 1024, 1},
      {"one word past the block's end", h, buf, 0, 1022, 4, 0},
      {"offset past the block", h, buf, 0, 0x7FFFFFFF, 2, 0},
      {"length that wraps 32 bits", h, buf, 0, 2, 0xFFFFFFFE, 0},
      {"a handle that names no block", 77, buf, 0, 0, 2, 0},
      {"conventional side past the address space", h, 0xFFFF, 0xFFF0, 0, 0x20, 0},
      {"nothing at all", h, buf, 0, 1024, 0, 1},
  };
  for (const Case& c : cases) {
    // Storing first means an accepted load puts the same bytes back. The second case also covers
    // the 16 bytes that the first one stored.
    EXPECT_EQ(XmsStore(c.handle, c.seg, c.off, c.blockOffset, c.length), c.result) << c.name;
    EXPECT_EQ(XmsLoad(c.handle, c.seg, c.off, c.blockOffset, c.length), c.result) << c.name;
  }
  // The refused moves wrote nothing: the 0x11s that filled the block are all still there.
  Bytes back(1024);
  ASSERT_EQ(XmsLoad(h, buf, 0, 0, 1024), 1);
  dosmem::Read(buf, 0, back.data(), 1024);
  EXPECT_EQ(back, Bytes(1024, 0x11));
}

TEST_F(XmsTest, ConventionalSpansAreLinearAndMayBeLongerThanAWindow) {
  Detect(1024);
  const uint16_t h = XmsAlloc(256);
  const uint32_t length = 0x18000;
  // The segment advances every 16 bytes, giving linear addresses across 96 KB. Adding i >> 16
  // makes byte 0x10000 a 1 where byte 0 is 0, so an offset wrapping at 64 KB would show.
  for (uint32_t i = 0; i < length; ++i)
    dosmem::Poke(static_cast<Segment>(0x3000 + (i >> 4)), i & 15, static_cast<uint8_t>(i * 5 + (i >> 16)));
  ASSERT_EQ(XmsStore(h, 0x3000, 0, 100, length), 1);
  ASSERT_EQ(XmsLoad(h, 0x6000, 0, 100, length), 1);
  for (uint32_t i = 0; i < length; i += 997) {
    ASSERT_EQ(dosmem::Peek(static_cast<Segment>(0x6000 + (i >> 4)), i & 15),
              static_cast<uint8_t>(i * 5 + (i >> 16)))
        << i;
  }
}

TEST_F(XmsTest, AllocationRefusedWhenFullAndFreeQueries) {
  Detect(64);
  const uint16_t a = XmsAlloc(20), b = XmsAlloc(20), c = XmsAlloc(20);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(XmsAlloc(5), 0);
  EXPECT_EQ(XmsTotalFree(), 4);
  EXPECT_EQ(XmsFree(b), 1);
  EXPECT_EQ(XmsFree(b), 0) << "freed already";
  // The 20 KB hole and the 4 KB tail are kept apart by c, so 24 KB is free but 21 KB cannot be had
  // in one run.
  EXPECT_EQ(XmsTotalFree(), 24);
  EXPECT_EQ(XmsLargestFree(), 20);
  EXPECT_EQ(XmsAlloc(21), 0) << "free memory is split";
  EXPECT_NE(XmsAlloc(20), 0);
  EXPECT_EQ(XmsFree(0), 0);
}

TEST_F(XmsTest, ResizeKeepsTheContentsWhetherInPlaceOrMoved) {
  Detect(64);
  const uint16_t a = XmsAlloc(4), b = XmsAlloc(4);
  const Segment buf = FbAllocBlock(4096);
  for (int i = 0; i < 4096; ++i) dosmem::Poke(buf, static_cast<uint16_t>(i), static_cast<uint8_t>(i * 3));
  ASSERT_EQ(XmsStore(a, buf, 0, 0, 4096), 1);
  // Block b sits right behind a, so a cannot grow in place. Its move to 8..48 KB leaves runs of 4
  // and 16 KB.
  ASSERT_EQ(XmsResize(a, 40), 1) << "moves past b";
  EXPECT_EQ(XmsLargestFree(), 16);
  EXPECT_EQ(XmsTotalFree(), 20);
  ASSERT_EQ(XmsStore(a, buf, 0, 36 * 1024, 4096), 1) << "the new size is usable";
  const Segment out = FbAllocBlock(4096);
  ASSERT_EQ(XmsLoad(a, out, 0, 0, 4096), 1);
  for (int i = 0; i < 4096; ++i)
    ASSERT_EQ(dosmem::Peek(out, static_cast<uint16_t>(i)), static_cast<uint8_t>(i * 3));
  ASSERT_EQ(XmsResize(b, 1), 1);
  EXPECT_EQ(XmsStore(b, buf, 0, 1024, 2), 0) << "shrunk";
  EXPECT_EQ(XmsResize(a, 64), 0) << "no run that large is free";
  EXPECT_EQ(XmsLoad(a, out, 0, 36 * 1024, 2), 1) << "a refused resize leaves the block";
  EXPECT_EQ(XmsResize(99, 1), 0);
}

TEST_F(OpenLibrary, LargestFreeBlockAnswersFromTheDosAllocator) {
  const uint16_t before = FbLargestFreeBlock();
  EXPECT_EQ(before, dosmem::LargestFree());
  ASSERT_NE(FbAllocBlock(16000), 0);
  EXPECT_EQ(FbLargestFreeBlock(), dosmem::LargestFree());
  // Strictly less, so the new block has to come out of the largest free run.
  EXPECT_LT(FbLargestFreeBlock(), before);
}

TEST(Utilities, MakeLongAndDebugBreakNeedNoLibrary) {
  ResetFbState();
  // The first argument is the high word: 1 * 65536 + 2 = 65538. The result is signed, so a high
  // word of 0x8000 gives the minimum.
  EXPECT_EQ(FbMakeLong(1, 2), 65538);
  EXPECT_EQ(FbMakeLong(0xFFFF, 0xFFFF), -1);
  EXPECT_EQ(FbMakeLong(0x8000, 0), INT32_MIN);
  // No debugger runs these tests, so the trap is not raised and b comes back.
  if (platform::DebuggerAttached()) GTEST_SKIP() << "a debugger is attached";
  EXPECT_EQ(FbDebugBreak(1, 0xBEEF), 0xBEEF);
}

}  // namespace
