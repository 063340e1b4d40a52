// Colour-table loads, the retrace wait and the 64-step fades.
#include <array>
#include <vector>

#include "tests/support/headless_library_test.h"
#include "tests/support/png_reader.h"
#include "tests/support/temp_folder.h"

namespace {

using Rgb = std::array<uint8_t, 768>;

// Holds one 768-byte block of program memory, three bytes for each of 256 colours, that the tests
// pass to the library as a palette or as a fade target.
class PaletteTest : public testsupport::HeadlessLibraryTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(HeadlessLibraryTest::SetUp());
    ASSERT_EQ(OpenStatus(), 8);
    FbSetMode(19);
    palette_ = FbAllocBlock(768);
    ASSERT_NE(palette_, 0);
  }
  // Overwrites the shared block and then shows it, so a test that needs a fade target in the block
  // must write it after calling this.
  void Load(const Rgb& rgb) {
    dosmem::Write(palette_, 0, rgb.data(), 768);
    FbSetPalette(palette_, 0);
  }
  // Reads the colours back from the machine, not from the block, so it shows what a load or fade
  // really set.
  static Rgb Shown() {
    Rgb rgb;
    Machine().ReadColours(rgb.data());
    return rgb;
  }
  Segment palette_ = 0;
};

Rgb Filled(uint8_t v) {
  Rgb rgb;
  rgb.fill(v);
  return rgb;
}

TEST_F(PaletteTest, SetPaletteWritesAllEntriesWithoutWaiting) {
  Rgb rgb;
  for (int i = 0; i < 768; ++i) rgb[i] = static_cast<uint8_t>(i % 64);
  const int64_t before = Machine().Ticks();
  Load(rgb);
  EXPECT_EQ(Shown(), rgb);
  EXPECT_EQ(Machine().Ticks(), before);
}

TEST_F(PaletteTest, WaitRetraceDuringARetraceReturnsAtTheNextOne) {
  FbWaitRetrace();
  const int64_t at = Machine().Ticks();
  EXPECT_EQ(at % platform::kTicksPerRetrace, 0);
  EXPECT_TRUE(Machine().InRetrace());
  // Called while the first retrace is still on, so returning at once would leave the clock at the
  // same tick; a full period must pass.
  FbWaitRetrace();
  EXPECT_EQ(Machine().Ticks(), at + platform::kTicksPerRetrace);
}

TEST_F(PaletteTest, FadeOutTakesSixtyFourStepsWhateverTheColours) {
  Load(Filled(10));
  const int64_t start = Machine().Retraces();
  FbFadeOut(1);
  EXPECT_EQ(Shown(), Filled(0));
  EXPECT_EQ(Machine().Retraces() - start, 64);
}

TEST_F(PaletteTest, FadeOutWithDelayZeroIsDelayOne) {
  Load(Filled(40));
  const int64_t start = Machine().Retraces();
  FbFadeOut(0);
  EXPECT_EQ(Machine().Retraces() - start, 64);
  // The count runs on from the first fade, so the total is 64 retraces plus 3 x 64 = 192 for delay
  // 3. Loading adds none.
  Load(Filled(40));
  FbFadeOut(3);
  EXPECT_EQ(Machine().Retraces() - start, 64 + 192);
}

TEST_F(PaletteTest, FadeStepsFollowTheArithmeticStepByStep) {
  Load(Filled(63));
  std::vector<uint8_t> seen;
  for (int step = 0; step < 64; ++step) {
    FbFadeStep();
    seen.push_back(Shown()[0]);
  }
  // Index k is read after k + 1 steps, hence 63 - (k + 1) = 62 - k. Black is reached at k = 62,
  // and later steps must stay at 0 without wrapping.
  for (int k = 0; k < 63; ++k) EXPECT_EQ(seen[k], 62 - k) << k;
  EXPECT_EQ(seen[63], 0);
  EXPECT_EQ(Shown(), Filled(0));
  FbFadeStep();
  EXPECT_EQ(Shown(), Filled(0));
}

TEST_F(PaletteTest, FadeInClimbsByOneAndDropsAtOnceToALowerTarget) {
  Rgb start = Filled(0);
  start[0] = 50;  // above its target: drops to it at the first step
  Load(start);
  Rgb target = Filled(63);
  target[0] = 20;
  target[1] = 5;
  // Only the block changes here; the display keeps the start colours until the fade moves them.
  dosmem::Write(palette_, 0, target.data(), 768);
  const int64_t begin = Machine().Retraces();
  FbFadeIn(1, palette_, 0);
  EXPECT_EQ(Shown(), target);
  EXPECT_EQ(Machine().Retraces() - begin, 64);
}

// The machine is started by the test, with the screenshots it takes.
class FadeScreenshots : public testsupport::HeadlessLibraryTest {
 protected:
  void SetUp() override {}
};

TEST_F(FadeScreenshots, FadeInFromBlackIsSeenStepByStepAndReachesTheTopAtStepSixtyThree) {
  // Step k of a fade is written at retrace k - 1 and is what the display shows at retrace k.
  const testsupport::TempFolder dir("fadeshots");
  const auto shot = [&dir](int n) { return dir / (std::to_string(n) + ".png"); };
  platform::HostOptions options;
  for (int n : {1, 10, 62, 63, 64}) options.screenshots.push_back({n, shot(n)});
  ASSERT_NO_FATAL_FAILURE(StartAndOpen(options));
  ASSERT_EQ(OpenStatus(), 8);
  FbSetMode(19);
  FbBlackPalette();
  const Segment target = FbAllocBlock(768);
  dosmem::Fill(target, 0, 63, 768);
  FbFadeIn(1, target, 0);
  FbWaitRetrace();
  testsupport::CloseProgram();
  // Six-bit levels are stretched to 0..255: level 62 gives 62 x 255 / 63, about 251. Step 64 has
  // nothing left to climb. Every entry has the same target, so the pixel's colour number does not
  // matter.
  for (auto [n, expected] : {std::pair{1, 4}, {10, 40}, {62, 251}, {63, 255}, {64, 255}}) {
    const std::string path = shot(n);
    testsupport::Png png;
    ASSERT_TRUE(testsupport::ReadPng(path, &png)) << path;
    EXPECT_EQ(png.width, 320);
    EXPECT_EQ(png.height, 200);
    EXPECT_EQ(png.rgb[0], expected) << "retrace " << n;
  }
}

TEST_F(PaletteTest, FixedTables) {
  FbGreyPalette();
  Rgb grey = Shown();
  // The three samples fit entry number / 4 rounded down: 5 gives 1, 3 gives 0, 255 gives 63.
  EXPECT_EQ(grey[5 * 3], 1);
  EXPECT_EQ(grey[3 * 3 + 2], 0);
  EXPECT_EQ(grey[255 * 3 + 1], 63);
  FbBlackPalette();
  EXPECT_EQ(Shown(), Filled(0));
}

TEST_F(PaletteTest, PaletteValuesKeepOnlySixBits) {
  Load(Filled(0xFF));
  EXPECT_EQ(Shown(), Filled(63));
}

}  // namespace
