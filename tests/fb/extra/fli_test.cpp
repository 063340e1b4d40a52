// FLI playback: each chunk type, the passes, opening and closing, and malformed files that
// must end their frame without touching anything outside the frame and the colour table.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fb/fb_state.h"
#include "tests/fb/extra/fli_writer.h"
#include "tests/fb/extra/open_library.h"
#include "tests/fb/extra/sample_animations.h"
#include "tests/support/pixel_hash.h"

namespace {

using fliw::Bytes;

class FliTest : public OpenLibrary {
 protected:
  // Writes the animation and opens it; the test fails if it cannot be opened.
  void Open(const fliw::Animation& a) { OpenBytes(fliw::Write(a)); }
  void OpenBytes(const Bytes& bytes) {
    const std::string path = TempPath("a.fli");
    fliw::Save(path, bytes);
    ASSERT_NE(FbFliOpen(path, player_), 0);
  }
  void TearDown() override {
    if (player_.buffer != 0) FbFliClose(player_);
    EXPECT_EQ(dosfile::OpenCount(), 0);
    OpenLibrary::TearDown();
  }
  std::vector<uint8_t> Colours() { return {Machine().Colours(), Machine().Colours() + 768}; }
  std::vector<uint8_t> FrameBytes() { return {Back(), Back() + fliw::kFrameBytes}; }
  int Row(int y, int x) { return Back()[y * 320 + x]; }

  FliPlayer player_;
};

fliw::Animation OneFrame(std::vector<fliw::Chunk> chunks) {
  fliw::Animation a;
  a.frames.push_back(fliw::Frame{std::move(chunks), {}});
  return a;
}

TEST_F(FliTest, OpenReadsCountAndSpeedAndTakesAChunkBuffer) {
  fliw::Animation a = fliw::MovingPicture(3, 7);
  const uint32_t blocksBefore = dosmem::BlockCount();
  Open(a);
  EXPECT_EQ(player_.framesLeft, 3);
  EXPECT_EQ(player_.speed, 7);
  EXPECT_NE(player_.fileHandle, 0);
  EXPECT_EQ(gFb.AnimationFrames, 3);
  EXPECT_EQ(dosmem::BlockCount(), blocksBefore + 1);
  FbFliClose(player_);
  EXPECT_EQ(dosmem::BlockCount(), blocksBefore);
  EXPECT_EQ(dosfile::OpenCount(), 0);
  player_ = FliPlayer{};
}

TEST_F(FliTest, ClosingTwiceLeavesWhatWasHandedOutSinceAlone) {
  Open(fliw::MovingPicture(2, 1));
  FbFliClose(player_);
  // The same numbers may be given out again; a second close must not reach them.
  const Segment block = FbAllocBlock(100);
  ASSERT_NE(block, 0);
  const uint32_t blocks = dosmem::BlockCount();
  FbFliClose(player_);
  EXPECT_EQ(dosmem::BlockCount(), blocks);
  FbFreeBlock(block);
}

TEST_F(FliTest, MissingFileLeavesTheRecordUntouched) {
  player_ = FliPlayer{9, 9, 9, 0};
  EXPECT_EQ(FbFliOpen(TempPath("none.fli"), player_), 0);
  EXPECT_EQ(player_.framesLeft, 9);
  EXPECT_EQ(player_.fileHandle, 9);
}

TEST_F(FliTest, NoMemoryForTheChunkBufferEndsTheRecordAndClosesTheFile) {
  const std::string path = TempPath("a.fli");
  fliw::Save(path, fliw::Write(fliw::MovingPicture(2, 4)));
  while (dosmem::LargestFree() >= 4096) ASSERT_NE(dosmem::Allocate(dosmem::LargestFree()), 0);
  EXPECT_EQ(FbFliOpen(path, player_), 0);
  EXPECT_EQ(player_.framesLeft, 1);
  EXPECT_EQ(player_.speed, 4);
  EXPECT_EQ(player_.fileHandle, 0);
  EXPECT_EQ(player_.buffer, 0);
  EXPECT_EQ(dosfile::OpenCount(), 0);
  EXPECT_EQ(FbFliNextFrame(player_), 0);
}

TEST_F(FliTest, AllEntriesFromOneFullPacket) {
  Open(OneFrame({fliw::RampColours()}));
  ASSERT_EQ(FbFliNextFrame(player_), 1);
  const std::vector<uint8_t> c = Colours();
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(c[i * 3 + 0], i / 4);
    EXPECT_EQ(c[i * 3 + 2], 63 - i / 4);
  }
}

TEST_F(FliTest, PacketsSkipFromTheEntryAfterThePreviousOne) {
  const std::vector<uint8_t> before = Colours();
  Open(OneFrame({fliw::Colours({{0, {1, 2, 3}}, {2, {4, 5, 6}}})}));
  ASSERT_EQ(FbFliNextFrame(player_), 1);
  std::vector<uint8_t> expected = before;
  std::memcpy(&expected[0], "\1\2\3", 3);
  std::memcpy(&expected[9], "\4\5\6", 3);
  EXPECT_EQ(Colours(), expected);
}

TEST_F(FliTest, LineDeltaPackets) {
  FbClearColor(9);
  // Line 5: a run of one 7 (size byte FFh); line 6: 128 copies of 3 (80h) after a skip of 10,
  // then a literal; line 7: no packets.
  Open(OneFrame({fliw::LineDeltaLines(5, {{{0, {}, 1, 7}}, {{10, {}, 128, 3}, {2, {1, 2}, 0, 0}}, {}})}));
  ASSERT_EQ(FbFliNextFrame(player_), 1);
  EXPECT_EQ(Row(5, 0), 7);
  EXPECT_EQ(Row(5, 1), 9);
  EXPECT_EQ(Row(6, 9), 9);
  EXPECT_EQ(Row(6, 10), 3);
  EXPECT_EQ(Row(6, 137), 3);
  EXPECT_EQ(Row(6, 138), 9);
  EXPECT_EQ(Row(6, 140), 1);
  EXPECT_EQ(Row(6, 141), 2);
  EXPECT_EQ(Row(6, 142), 9);
  int changed = 0;
  for (uint8_t b : FrameBytes()) changed += b != 9;
  EXPECT_EQ(changed, 1 + 128 + 2);
}

TEST_F(FliTest, LineDeltaPacketsAreCutAtTheRowsEnd) {
  FbClearColor(9);
  Open(OneFrame({fliw::LineDeltaLines(10, {{{250, {}, 100, 4}, {0, {5, 5, 5}, 0, 0}}, {{0, {}, 1, 6}}})}));
  ASSERT_EQ(FbFliNextFrame(player_), 1);
  EXPECT_EQ(Row(10, 249), 9);
  for (int x = 250; x < 320; ++x) ASSERT_EQ(Row(10, x), 4) << x;
  // The next row starts where its own line says, not where the last packet ended.
  EXPECT_EQ(Row(11, 0), 6);
  EXPECT_EQ(Row(11, 1), 9);
  EXPECT_EQ(Row(11, 30), 9);
}

// Literals and runs of every length class a decoder may copy differently (under 8, 8 to 15,
// 16 to 32, longer), each on its own line; the last lines pass column 319 and are cut there.
TEST_F(FliTest, LineDeltaRunsOfEveryLengthWriteExactlyTheirPixels) {
  struct Case {
    uint8_t skip;
    int length;
  };
  const Case cases[] = {{0, 1},  {3, 7},   {1, 8},   {5, 15},   {2, 16},   {7, 17},   {4, 31},   {6, 32},
                        {9, 33}, {11, 64}, {0, 127}, {255, 32}, {240, 64}, {255, 33}, {255, 127}};
  FbClearColor(9);
  std::vector<std::vector<fliw::LinePacket>> lines;
  for (const Case& c : cases) {
    Bytes literal(static_cast<size_t>(c.length));
    for (int i = 0; i < c.length; ++i) literal[static_cast<size_t>(i)] = static_cast<uint8_t>(20 + i);
    // A literal, then a run of the same length two pixels after it.
    lines.push_back({{c.skip, literal, 0, 0}, {2, {}, c.length, 200}});
  }
  Open(OneFrame({fliw::LineDeltaLines(0, lines)}));
  ASSERT_EQ(FbFliNextFrame(player_), 1);
  std::vector<uint8_t> expected(fliw::kFrameBytes, 9);
  for (size_t y = 0; y < std::size(cases); ++y) {
    const Case& c = cases[y];
    for (int i = 0; i < c.length; ++i) {
      const int literalX = c.skip + i, runX = c.skip + c.length + 2 + i;
      if (literalX < 320) expected[y * 320 + literalX] = static_cast<uint8_t>(20 + i);
      if (runX < 320) expected[y * 320 + runX] = 200;
    }
  }
  for (size_t y = 0; y < std::size(cases); ++y)
    EXPECT_TRUE(std::equal(expected.begin() + y * 320, expected.begin() + y * 320 + 320, Back() + y * 320))
        << "line " << y << ": skip " << int{cases[y].skip} << ", length " << cases[y].length;
  EXPECT_EQ(FrameBytes(), expected);
}

TEST_F(FliTest, ByteRunRoundTripsAWholeFrame) {
  const Bytes picture = fliw::TestPicture(5);
  Open(OneFrame({fliw::ByteRun(picture.data())}));
  ASSERT_EQ(FbFliNextFrame(player_), 1);
  EXPECT_EQ(FrameBytes(), picture);
}

TEST_F(FliTest, ByteRunPacketsAreCutAtTheRowsEnd) {
  // Each line: a literal of one pixel (FFh copies exactly one byte), then three runs of 127
  // that pass 320 by 62 pixels; the next line must still start at its own row.
  Bytes data;
  for (int y = 0; y < 200; ++y) {
    const Bytes line = {4, 0xFF, static_cast<uint8_t>(y), 127, 1, 127, 2, 127, 3};
    fliw::Append(data, line);
  }
  Open(OneFrame({fliw::Raw(fliw::kByteRun, data)}));
  ASSERT_EQ(FbFliNextFrame(player_), 1);
  for (int y = 0; y < 200; y += 37) {
    EXPECT_EQ(Row(y, 0), y);
    EXPECT_EQ(Row(y, 1), 1);
    EXPECT_EQ(Row(y, 128), 2);
    EXPECT_EQ(Row(y, 255), 3);
    EXPECT_EQ(Row(y, 319), 3);
  }
}

TEST_F(FliTest, CopyReplacesTheFrameAndBlackClearsIt) {
  const Bytes picture = fliw::TestPicture(1);
  FbClearColor(1);
  Back()[64000] = 0x5A;
  fliw::Animation a;
  a.frames.push_back(fliw::Frame{{fliw::Copy(picture.data())}, {}});
  a.frames.push_back(fliw::Frame{{fliw::Black()}, {}});
  Open(a);
  ASSERT_EQ(FbFliNextFrame(player_), 1);
  EXPECT_EQ(FrameBytes(), picture);
  ASSERT_EQ(FbFliNextFrame(player_), 1);
  EXPECT_EQ(FrameBytes(), Bytes(fliw::kFrameBytes, 0));
  EXPECT_EQ(Back()[64000], 0x5A);
}

TEST_F(FliTest, AFrameOfNoChunksChangesNothing) {
  FbClearColor(3);
  Open(OneFrame({}));
  EXPECT_EQ(FbFliNextFrame(player_), 1);
  EXPECT_EQ(FrameBytes(), Bytes(fliw::kFrameBytes, 3));
}

// A pass decodes all N frames, then gives one 0 without reading; the call after it starts
// again from the first frame.
TEST_F(FliTest, PassesShowEveryFrameThenEndAndStartAgain) {
  for (int n : {1, 2, 4}) {
    SCOPED_TRACE(n);
    fliw::Animation a;
    for (int i = 0; i < n; ++i) {
      a.frames.push_back(
          fliw::Frame{{fliw::LineDeltaLines(0, {{{0, {}, 1, static_cast<uint8_t>(10 + i)}}})}, {}});
    }
    Open(a);
    for (int pass = 0; pass < 2; ++pass) {
      for (int i = 0; i < n; ++i) {
        ASSERT_EQ(FbFliNextFrame(player_), 1) << "pass " << pass << " frame " << i;
        EXPECT_EQ(Back()[0], 10 + i);
      }
      FbClearColor(0);
      EXPECT_EQ(FbFliNextFrame(player_), 0);
      EXPECT_EQ(Back()[0], 0) << "the 0 of a pass decodes nothing";
    }
    FbFliClose(player_);
    player_ = FliPlayer{};
  }
}

// A frame of another type is stepped over by its size, in every pass, even when its bytes
// would read as chunks; it is not one of the frames the count counts.
TEST_F(FliTest, FramesOfOtherTypesAreSteppedOver) {
  fliw::Animation a;
  a.frames.push_back({{fliw::Black()}, {}, fliw::kPrefixType});
  a.frames.push_back({{fliw::LineDeltaLines(0, {{{0, {}, 1, 9}}})}, {}});
  Open(a);
  EXPECT_EQ(player_.framesLeft, 1);
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    FbClearColor(3);
    ASSERT_EQ(FbFliNextFrame(player_), 1);
    EXPECT_EQ(Row(0, 0), 9);
    EXPECT_EQ(Row(0, 1), 3) << "the prefix frame's chunk did not run";
    EXPECT_EQ(FbFliNextFrame(player_), 0);
  }
}

TEST_F(FliTest, UnknownChunkEndsTheFrameAfterWhatCameBefore) {
  FbClearColor(0);
  Open(OneFrame({fliw::Black(), fliw::Raw(7, {1, 2, 3, 4}), fliw::Copy(fliw::TestPicture(0).data())}));
  FbClearColor(5);
  EXPECT_EQ(FbFliNextFrame(player_), 0);
  EXPECT_EQ(FrameBytes(), Bytes(fliw::kFrameBytes, 0)) << "the black chunk ran, the copy did not";
}

// The benchmarks' animations, two passes each, flipped after every call as a player does: every
// call's result, the picture on the screen and the colour table, hashed call by call, as the
// player showed them before any of its speed-ups.
TEST_F(FliTest, TheBenchmarkAnimationsShowEveryFrameAsRecorded) {
  struct Case {
    const char* name;
    fliw::Animation animation;
    uint64_t hash;
  };
  const Case cases[] = {
      {"small deltas", benchdata::SmallDeltas(), 0x44d6e4b4742581a5ull},
      {"sparse frames", benchdata::SparseFrames(), 0xc5ec61668cf3c8f1ull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FbClearColor(0);
    FbFlip();
    Open(c.animation);
    uint64_t hash = testsupport::Fnv1a(nullptr, 0);
    for (int call = 0; call < 2 * (benchdata::kAnimationFrames + 1); ++call) {
      const int16_t result = FbFliNextFrame(player_);
      FbFlip();
      hash = testsupport::FoldHash(hash, static_cast<uint64_t>(result));
      hash = testsupport::FoldHash(
          hash, testsupport::Fnv1a(dosmem::Window(dosmem::kDisplaySegment), fliw::kFrameBytes));
      hash = testsupport::FoldHash(hash, testsupport::Fnv1a(Machine().Colours(), 768));
    }
    FbFliClose(player_);
    player_ = FliPlayer{};
    if (testsupport::PrintingHashes())
      std::printf("      {\"%s\", ..., 0x%016llxull},\n", c.name, static_cast<unsigned long long>(hash));
    else
      EXPECT_EQ(hash, c.hash);
  }
}

TEST_F(FliTest, DelayWaitsSpeedRetraces) {
  for (uint16_t speed : {0, 1, 6}) {
    FliPlayer p;
    p.speed = speed;
    const int64_t before = Machine().Retraces();
    FbFliDelay(p);
    EXPECT_EQ(Machine().Retraces() - before, speed);
  }
}

TEST(FliInert, NothingHappensBeforeTheLibraryIsOpen) {
  FbResetProgram({});
  FliPlayer p{3, 3, 0, 0};
  EXPECT_EQ(FbFliOpen("/dev/null", p), 0);
  EXPECT_EQ(dosfile::OpenCount(), 0);
  EXPECT_EQ(FbFliNextFrame(p), 0);
  EXPECT_EQ(p.framesLeft, 3);
}

// Malformed files. Each must end promptly with 0 and leave the block past the frame (the
// back buffer's tail) and the memory after the chunk buffer as they were.
struct Malformed {
  const char* name;
  Bytes file;
  bool frameUnchanged;  // nothing at all was drawn
};

Bytes WithFrames(std::vector<fliw::Chunk> chunks, std::optional<uint16_t> count = std::nullopt) {
  fliw::Animation a = OneFrame(std::move(chunks));
  a.frames[0].chunkCount = count;
  return fliw::Write(a);
}

std::vector<Malformed> MalformedFiles() {
  std::vector<Malformed> m;
  m.push_back({"chunk of size 0", WithFrames({fliw::Raw(fliw::kByteRun, Bytes(100, 1), 0)}), true});
  m.push_back({"chunk smaller than its header", WithFrames({fliw::Raw(fliw::kBlack, {}, 3)}), true});
  m.push_back(
      {"byte-run size past the file", WithFrames({fliw::Raw(fliw::kByteRun, {0, 5, 1}, 60000)}), false});
  m.push_back({"line-delta size larger than the chunk buffer",
               WithFrames({fliw::Raw(fliw::kLineDelta, {0, 0, 1, 0, 0}, 0x10000 + 100)}), true});
  m.push_back({"chunk count past the file", WithFrames({fliw::Black()}, 500), false});
  m.push_back({"byte-run line of size bytes 0 for ever",
               WithFrames({fliw::Raw(fliw::kByteRun, Bytes(60000, 0))}), true});
  m.push_back({"line-delta start line past the last row",
               WithFrames({fliw::LineDeltaLines(250, {{{0, {}, 5, 1}}})}), true});
  m.push_back({"line-delta lines run past the last row",
               WithFrames({fliw::LineDeltaLines(198, {{{0, {}, 5, 1}}, {{0, {}, 5, 1}}, {{0, {}, 5, 1}}})}),
               false});
  m.push_back({"line-delta line count larger than the data",
               WithFrames({fliw::LineDeltaLines(0, {{{0, {}, 5, 1}}}, 150)}), false});
  m.push_back({"line-delta literal longer than the data",
               WithFrames({fliw::Raw(fliw::kLineDelta, {0, 0, 1, 0, 1, 0, 100, 7, 7})}), true});
  m.push_back(
      {"copy chunk shorter than a frame", WithFrames({fliw::Raw(fliw::kCopy, Bytes(1000, 4))}), true});
  m.push_back(
      {"colour packet past entry 255", WithFrames({fliw::Colours({{200, Bytes(100 * 3, 9)}})}), true});
  {
    fliw::Chunk c = fliw::Colours({{0, Bytes(10 * 3, 9)}});
    c.size = 6 + 2 + 2 + 12;  // the packet's colours pass the chunk's end
    m.push_back({"colour packet past the chunk's end", WithFrames({c}), true});
  }
  m.push_back(
      {"colour packet count past the file", WithFrames({fliw::Raw(fliw::kColour64, {200, 0})}), true});
  {
    Bytes b = WithFrames({fliw::Black()});
    b[128] = 10, b[129] = b[130] = b[131] = 0;  // smaller than the frame's own header
    m.push_back({"frame size smaller than a frame header", b, true});
    b[128] = 0xFF, b[129] = 0x7F;  // past the end of the file
    m.push_back({"frame size past the file", b, true});
  }
  {
    // The chunk's size passes the end of its frame; the bytes after the frame are no frame.
    Bytes b = WithFrames({fliw::Raw(fliw::kBlack, {}, 6 + 20)});
    b.insert(b.end(), 40, 0);
    m.push_back({"chunk size past the end of its frame", b, true});
  }
  {
    Bytes shortFile = fliw::Write(fliw::MovingPicture(2));
    shortFile.resize(100);
    m.push_back({"file shorter than its header", shortFile, true});
  }
  return m;
}

TEST_F(FliTest, MalformedFilesEndTheFrameCleanly) {
  for (const Malformed& m : MalformedFiles()) {
    SCOPED_TRACE(m.name);
    FbClearColor(0x33);
    for (int i = 64000; i < 65536; ++i) Back()[i] = static_cast<uint8_t>(i * 7);
    const Bytes tail(Back() + 64000, Back() + 65536);
    const std::vector<uint8_t> colours = Colours();
    OpenBytes(m.file);
    // The block right after the chunk buffer must never be written.
    const Segment guard = FbAllocBlock(4000);
    ASSERT_EQ(guard, player_.buffer + 4096);
    dosmem::Fill(guard, 0, 0xC7, 4000);
    // Two passes' worth of calls: none may decode a frame of these files.
    for (int call = 0; call < 4; ++call) EXPECT_EQ(FbFliNextFrame(player_), 0) << "call " << call;
    EXPECT_EQ(Bytes(Back() + 64000, Back() + 65536), tail);
    for (int i = 0; i < 4000; ++i) ASSERT_EQ(dosmem::Peek(guard, static_cast<uint16_t>(i)), 0xC7);
    if (m.frameUnchanged) {
      EXPECT_EQ(FrameBytes(), Bytes(fliw::kFrameBytes, 0x33));
      EXPECT_EQ(Colours(), colours);
    }
    FbFreeBlock(guard);
    FbFliClose(player_);
    player_ = FliPlayer{};
  }
}

}  // namespace
