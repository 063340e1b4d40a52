// Segment:offset addressing: every access wraps inside its own 64 KB window.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/dos/dos_memory.h"

namespace {

using dosmem::Segment;

// Checks that byte, word and block accesses keep their offsets modulo 0x10000 while the segments
// themselves overlap in one flat memory. The fixture's tests write through one call and read back
// through another, often also looking at the following window for spilled bytes. Moves are instead
// compared with a model built in the test. All of them share one global memory, so each test
// resets it before relying on zeros.
class AddressSpace : public ::testing::Test {
 protected:
  void SetUp() override { dosmem::Reset(); }
};

// A segment step is 16 bytes: 0x1234:0x0010 is 0x12340 + 0x10 = 0x12350, which is also
// 0x1235:0x0000.
TEST_F(AddressSpace, OverlappingSegmentsNameTheSameBytes) {
  dosmem::Poke(0x1234, 0x0010, 0x5A);
  EXPECT_EQ(dosmem::Peek(0x1235, 0x0000), 0x5A);
  EXPECT_EQ(dosmem::Window(0x1235)[0], 0x5A);
  EXPECT_EQ(dosmem::Window(0x1234) + 16, dosmem::Window(0x1235));
}

// The last byte is linear 0xFFFF0 + 0xFFFF = 0x10FFEF, so this window runs past the 1 MB mark.
TEST_F(AddressSpace, HighestSegmentReachesItsWholeWindow) {
  dosmem::Poke(0xFFFF, 0xFFFF, 7);
  EXPECT_EQ(dosmem::Peek(0xFFFF, 0xFFFF), 7);
  dosmem::Fill(0xFFFF, 0, 0xEE, 0x10000);
  EXPECT_EQ(dosmem::Peek(0xFFFF, 0x8000), 0xEE);
}

// The low byte 0xEF goes to 0xFFFF and the high byte 0xBE to offset 0. Without the wrap it would
// land at linear 0x20000, which is 0x2000:0x0000.
TEST_F(AddressSpace, WordAtWindowEndWrapsItsHighByte) {
  dosmem::PokeWord(0x1000, 0xFFFF, 0xBEEF);
  EXPECT_EQ(dosmem::Peek(0x1000, 0xFFFF), 0xEF);
  EXPECT_EQ(dosmem::Peek(0x1000, 0x0000), 0xBE);
  EXPECT_EQ(dosmem::Peek(0x2000, 0x0000), 0) << "the word must not spill into the next window";
  EXPECT_EQ(dosmem::PeekWord(0x1000, 0xFFFF), 0xBEEF);
}

TEST_F(AddressSpace, BlockWritesReadsAndFillsWrapAtWindowEnd) {
  const uint8_t bytes[] = {1, 2, 3, 4, 5};
  dosmem::Write(0x1000, 0xFFFD, bytes, 5);
  EXPECT_EQ(dosmem::Peek(0x1000, 0xFFFF), 3);
  EXPECT_EQ(dosmem::Peek(0x1000, 0x0000), 4);
  EXPECT_EQ(dosmem::Peek(0x1000, 0x0001), 5);
  EXPECT_EQ(dosmem::Peek(0x2000, 0x0000), 0);

  uint8_t back[5] = {};
  dosmem::Read(0x1000, 0xFFFD, back, 5);
  EXPECT_EQ(0, std::memcmp(back, bytes, 5));

  // Four bytes from 0xFFFE cover 0xFFFE, 0xFFFF, 0 and 1, so offset 2 must stay zero.
  dosmem::Fill(0x3000, 0xFFFE, 9, 4);
  EXPECT_EQ(dosmem::Peek(0x3000, 0xFFFE), 9);
  EXPECT_EQ(dosmem::Peek(0x3000, 0x0001), 9);
  EXPECT_EQ(dosmem::Peek(0x3000, 0x0002), 0);
  EXPECT_EQ(dosmem::Peek(0x4000, 0x0000), 0);
}

TEST_F(AddressSpace, TransfersLongerThanAWindowGoRoundAgain) {
  std::vector<uint8_t> src(0x10000 + 3);
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i * 7 + i / 256);
  dosmem::Write(0x1000, 0x0010, src.data(), static_cast<uint32_t>(src.size()));
  // The last three bytes land again over the first three.
  EXPECT_EQ(dosmem::Peek(0x1000, 0x0010), src[0x10000]);
  EXPECT_EQ(dosmem::Peek(0x1000, 0x0012), src[0x10002]);
  EXPECT_EQ(dosmem::Peek(0x1000, 0x0013), src[3]);
  // Index 0xFFFF lands at (0x0010 + 0xFFFF) mod 0x10000 = 0x000F, the last offset filled before
  // the second lap.
  EXPECT_EQ(dosmem::Peek(0x1000, 0x000F), src[0xFFFF]);
  EXPECT_EQ(dosmem::Peek(0x2000, 0x0010), 0);

  std::vector<uint8_t> back(0x10000 + 2);
  dosmem::Read(0x1000, 0xFFFF, back.data(), static_cast<uint32_t>(back.size()));
  EXPECT_EQ(back[0], dosmem::Peek(0x1000, 0xFFFF));
  EXPECT_EQ(back[1], dosmem::Peek(0x1000, 0x0000));
  EXPECT_EQ(back[0x10000], back[0]);
  EXPECT_EQ(back[0x10001], back[1]);
}

// Move is checked against a byte-by-byte model: read every source byte first (each offset
// wrapping in its window), then write them in order (wrapping likewise).
struct MoveCase {
  const char* name;
  Segment dstSeg;
  uint16_t dstOff;
  Segment srcSeg;
  uint16_t srcOff;
  // 32 bits wide, because a case may move more than 0x10000 bytes.
  uint32_t count;
};

class MoveWraps : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveWraps, MatchesByteModel) {
  const MoveCase& c = GetParam();
  dosmem::Reset();
  constexpr uint32_t kLo = 0x10000, kHi = 0x60000;  // every case stays in segments 1000h-5000h
  // Indexing far beyond 64 KB from segment 0 relies on the memory being one contiguous array.
  uint8_t* linear = dosmem::Window(0);
  // Mixing in the higher address bytes makes equal offsets in different windows differ: 0x10000
  // holds 1 and 0x20000 holds 2, so a read from the wrong window shows.
  for (uint32_t a = kLo; a < kHi; ++a) linear[a] = static_cast<uint8_t>(a ^ (a >> 8) ^ (a >> 16));
  std::vector<uint8_t> model(linear + kLo, linear + kHi);
  auto at = [&](Segment s, uint32_t off) -> uint8_t& { return model[s * 16u + (off & 0xFFFF) - kLo]; };
  std::vector<uint8_t> taken(c.count);
  for (uint32_t i = 0; i < c.count; ++i) taken[i] = at(c.srcSeg, c.srcOff + i);
  for (uint32_t i = 0; i < c.count; ++i) at(c.dstSeg, c.dstOff + i) = taken[i];

  dosmem::Move(c.dstSeg, c.dstOff, c.srcSeg, c.srcOff, c.count);
  // Comparing the whole range also catches bytes changed outside the destination.
  EXPECT_EQ(0, std::memcmp(model.data(), linear + kLo, model.size())) << c.name;
}

// The overlap cases need the source bytes as they were before the move: in overlap_forward, offset
// 0x0110 is both the first target and a later source. In overlap_other_segment the offsets are
// equal, and only the linear addresses, 16 bytes apart, reveal the overlap.
INSTANTIATE_TEST_SUITE_P(
    Cases, MoveWraps,
    ::testing::Values(MoveCase{"disjoint", 0x3000, 0x0100, 0x1000, 0x0200, 5000},
                      MoveCase{"overlap_forward", 0x1000, 0x0110, 0x1000, 0x0100, 3000},
                      MoveCase{"overlap_backward", 0x1000, 0x0100, 0x1000, 0x0110, 3000},
                      MoveCase{"overlap_other_segment", 0x1001, 0x0000, 0x1000, 0x0000, 4000},
                      MoveCase{"dst_wraps", 0x2000, 0xFF00, 0x1000, 0x0000, 0x200},
                      MoveCase{"src_wraps", 0x3000, 0x0000, 0x1000, 0xFFF0, 0x40},
                      MoveCase{"both_wrap_same_window", 0x1000, 0xFFF8, 0x1000, 0xFFF0, 0x30},
                      MoveCase{"whole_window_onto_itself_shifted", 0x2000, 0x0001, 0x2000, 0x0000, 0x10000},
                      MoveCase{"longer_than_window", 0x3000, 0x0005, 0x1000, 0x0100, 0x10000 + 9},
                      MoveCase{"zero", 0x1000, 0, 0x2000, 0, 0}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

TEST(AddressSpaceReset, ZeroesMemory) {
  dosmem::Poke(0x5000, 0x1234, 0xAA);
  dosmem::Poke(0xFFFF, 0xFFFF, 0xAA);
  dosmem::Reset();
  EXPECT_EQ(dosmem::Peek(0x5000, 0x1234), 0);
  EXPECT_EQ(dosmem::Peek(0xFFFF, 0xFFFF), 0);
}

}  // namespace
