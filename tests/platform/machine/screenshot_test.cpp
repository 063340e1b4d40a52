// Headless screenshots: taken when the clock reaches their retrace, showing the frame through
// the colour table as it was just before that moment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/headless/headless_machine.h"
#include "platform/png/png_writer.h"
#include "tests/support/temp_folder.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include "tests/support/png_reader.h"
#pragma GCC diagnostic pop

namespace platform {
namespace {

using Picture = testsupport::Png;
using testsupport::ReadPng;

// Each test asks a headless machine, through its options, for pictures at numbered retraces, then
// writes frames and moves the clock by waiting or sleeping. The files that appear are read back
// and checked pixel by pixel. The last two tests call the PNG writer directly. Every test gets its
// own fixture object, and so its own folder, which lets file names repeat between tests.
class ScreenshotTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return folder_ / name; }
  bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }

  const testsupport::TempFolder folder_{"gr-shots-"};
};

// A frame of one colour index everywhere, with index `mark` at (x, y).
std::vector<uint8_t> Frame(uint8_t fill, int x, int y, uint8_t mark) {
  // Callers keep x below kWidth and y below kHeight, as the index is unchecked: (319, 199) gives
  // 199 * 320 + 319 = 63999, the last byte.
  std::vector<uint8_t> frame(kFrameBytes, fill);
  frame[y * kWidth + x] = mark;
  return frame;
}

TEST_F(ScreenshotTest, ShowsTheDisplayAsItWasWhenTheClockReachedItsRetrace) {
  HostOptions options;
  // Out of order and with retrace 2 twice: requests need no sorting, and one retrace can fill
  // several files.
  options.screenshots = {{2, Path("two.png")}, {0, Path("zero.png")}, {2, Path("two-again.png")}};
  HeadlessMachine m(options);
  m.SetMode(0x13);
  uint8_t colours[kPaletteBytes] = {};
  colours[1 * 3 + 0] = 63;                                                   // 1: red
  colours[2 * 3 + 1] = 33;                                                   // 2: green 33
  // Three different values, so that swapped channels show. Six bits widen as v * 4 + v / 16: 1
  // gives 4, 16 gives 65, 62 gives 251.
  colours[3 * 3 + 0] = 1, colours[3 * 3 + 1] = 16, colours[3 * 3 + 2] = 62;  // 3: odd values
  m.WriteColours(colours);

  m.WriteFrame(Frame(1, 0, 0, 1).data());
  m.WaitRetraceStart();  // clock 1000: retrace 0's picture is the frame shown until now
  EXPECT_TRUE(Exists("zero.png"));
  EXPECT_FALSE(Exists("two.png"));

  m.WriteFrame(Frame(2, 319, 199, 3).data());
  m.SleepOrKey(0.5);  // jumps over retrace 2: its picture is taken on the way
  EXPECT_TRUE(Exists("two.png"));
  // Red again after the picture was taken: if this frame got into it, the green checks at (0, 0)
  // below would fail.
  m.WriteFrame(Frame(1, 0, 0, 1).data());

  Picture zero = ReadPng(Path("zero.png"));
  // A wrong size ends the test here, before At() indexes by coordinates the picture may not have.
  ASSERT_EQ(zero.width, kWidth);
  ASSERT_EQ(zero.height, kHeight);
  EXPECT_EQ(zero.At(100, 100)[0], 255);
  EXPECT_EQ(zero.At(100, 100)[1], 0);

  for (const char* name : {"two.png", "two-again.png"}) {
    Picture two = ReadPng(Path(name));
    ASSERT_EQ(two.width, kWidth) << name;
    ASSERT_EQ(two.height, kHeight) << name;
    EXPECT_EQ(two.At(0, 0)[0], 0) << name;
    EXPECT_EQ(two.At(0, 0)[1], 134) << name;  // 33 six-bit shows as 134
    const uint8_t* corner = two.At(319, 199);
    EXPECT_EQ(corner[0], 4) << name;
    EXPECT_EQ(corner[1], 65) << name;
    EXPECT_EQ(corner[2], 251) << name;
  }
}

TEST_F(ScreenshotTest, TextModeShowsBlack) {
  HostOptions options;
  options.screenshots = {{1, Path("text.png")}};
  HeadlessMachine m(options);
  m.SetMode(0x13);
  // White everywhere before the switch to text mode, so a picture still showing this frame could
  // not pass as black.
  m.WriteFrame(Frame(15, 0, 0, 15).data());
  m.SetMode(0x03);
  m.WaitRetraceStart();
  Picture p = ReadPng(Path("text.png"));
  // Without this, an empty picture would pass the loop below without one comparison.
  ASSERT_EQ(p.rgb.size(), size_t{kFrameBytes * 3});
  for (uint8_t v : p.rgb) ASSERT_EQ(v, 0);
}

TEST_F(ScreenshotTest, TheLastPictureIsTakenWhenTheRetraceLimitEndsTheRun) {
  HostOptions options;
  options.maxRetraces = 4;
  // One request on the limit and one just past it: retrace 4 still gets its picture before the
  // exception leaves the sleep, retrace 5 does not.
  options.screenshots = {{4, Path("last.png")}, {5, Path("never.png")}};
  HeadlessMachine m(options);
  m.SetMode(0x13);
  m.WriteFrame(Frame(15, 0, 0, 15).data());
  EXPECT_THROW(m.SleepOrKey(10), RunLimitReached);
  Picture p = ReadPng(Path("last.png"));
  ASSERT_EQ(p.width, kWidth);
  EXPECT_EQ(p.At(5, 5)[0], 255);  // colour 15 of the default table is white
  EXPECT_FALSE(Exists("never.png"));
}

TEST_F(ScreenshotTest, AnUnwritableFileIsReportedAndTheRunGoesOn) {
  HostOptions options;
  // The failing request comes first, so b.png proves that later pictures are still taken.
  options.screenshots = {{1, Path("no-such-dir/a.png")}, {2, Path("b.png")}};
  HeadlessMachine m(options);
  m.SetMode(0x13);
  testing::internal::CaptureStderr();
  m.WaitRetraceStart();
  m.WaitRetraceStart();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("no-such-dir/a.png"), std::string::npos) << err;
  // One line in all: the failure is reported once, and the picture that succeeds prints nothing.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  // Two waits of 1000 ticks each: the failed write neither stops nor shifts the clock.
  EXPECT_EQ(m.Ticks(), 2000);
  EXPECT_TRUE(Exists("b.png"));
}

TEST_F(ScreenshotTest, WritePngNamesTheFileItCannotWrite) {
  std::vector<uint8_t> rgb(4 * 3, 200);
  std::string error;
  EXPECT_TRUE(WritePng(Path("small.png"), rgb.data(), 2, 2, &error)) << error;
  Picture p = ReadPng(Path("small.png"));
  EXPECT_EQ(p.width, 2);
  // The last byte of the 2 x 2 picture: (1 * 2 + 1) * 3 + 2 = 11 of 0 to 11.
  EXPECT_EQ(p.At(1, 1)[2], 200);
  EXPECT_FALSE(WritePng(Path("none/small.png"), rgb.data(), 2, 2, &error));
  EXPECT_NE(error.find(Path("none/small.png")), std::string::npos) << error;
}

TEST_F(ScreenshotTest, AWriteThatFailsPartWayIsAFailureAndIsCounted) {
  // The file opens, but nothing written to it reaches a disk: as on a full one.
  std::vector<uint8_t> rgb(kFrameBytes * 3, 7);
  // The count runs on across the process and other tests add to it, so only the difference is
  // compared.
  const int before = PngWriteFailures();
  std::string error;
  EXPECT_FALSE(WritePng("/dev/full", rgb.data(), kWidth, kHeight, &error));
  EXPECT_NE(error.find("/dev/full"), std::string::npos) << error;
  EXPECT_NE(error.find(std::strerror(ENOSPC)), std::string::npos) << error;
  // A file that cannot be opened counts like one that fails part way. The call reuses `error`, so
  // the text of the first failure is checked before it.
  EXPECT_FALSE(WritePng(Path("none/small.png"), rgb.data(), 2, 2, &error));
  EXPECT_EQ(PngWriteFailures(), before + 2);
  EXPECT_TRUE(WritePng(Path("small.png"), rgb.data(), 2, 2, &error)) << error;
  // A success leaves the count alone; it does not reset it.
  EXPECT_EQ(PngWriteFailures(), before + 2);
}

}  // namespace
}  // namespace platform
