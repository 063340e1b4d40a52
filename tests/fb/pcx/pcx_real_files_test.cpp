// Pictures written by ImageMagick and Pillow decode to what those tools read back from them.
#include "platform/machine/platform.h"
#include "tests/fb/pcx/pcx_test_support.h"
#include "tests/support/pcx_fixture_table.h"

namespace pcxtest {
namespace {

using Expected = testsupport::PcxFixture;

std::vector<Expected> ReadExpected(const std::string& table) {
  return testsupport::ReadPcxFixtureTable(FixturePath(table));
}

// Files whose lines the writer padded beyond the width; the loader shears these.
bool Padded(const Bytes& file, uint16_t width) { return (file[66] | file[67] << 8) != width; }

class RealFiles : public PcxTest {
 protected:
  // The fixture under a short name in the working directory: the palette loader takes 12 characters.
  void UseFixture(const std::string& name) { std::filesystem::copy_file(FixturePath(name), "f.pcx"); }
};

TEST_F(RealFiles, PixelsAndPaletteEqualWhatTheToolsReadBack) {
  const auto rows = ReadExpected("expected.txt");
  ASSERT_EQ(rows.size(), 6u);
  for (const Expected& e : rows) {
    SCOPED_TRACE(e.file);
    std::filesystem::remove("f.pcx");
    UseFixture(e.file);
    const uint32_t pixels = uint32_t{e.width} * e.height;

    ASSERT_EQ(FbPcxSize("f.pcx"), pixels + 4);
    const Segment image = FbAllocBlock(FbPcxSize("f.pcx"));
    ASSERT_NE(image, 0);
    FbLoadPcx("f.pcx", image, 0);
    EXPECT_EQ(dosmem::PeekWord(image, 0), e.width);
    EXPECT_EQ(dosmem::PeekWord(image, 2), e.height);
    Bytes loaded(pixels);
    dosmem::Read(image, 4, loaded.data(), pixels);

    const Segment palette = FbAllocBlock(768);
    FbLoadPcxPalette("f.pcx", palette, 0);
    Bytes colours(768);
    dosmem::Read(palette, 0, colours.data(), 768);
    EXPECT_EQ(Crc32(colours.data(), 768), e.paletteCrc);

    if (!Padded(ReadFile("f.pcx"), e.width)) {
      EXPECT_EQ(Crc32(loaded.data(), pixels), e.indicesCrc);
      // The fixtures' colours are six-bit values widened as the display widens them, so the
      // loaded palette shown through the display gives back ImageMagick's 8-bit colours.
      Bytes rgb;
      for (uint8_t index : loaded)
        for (int c = 0; c < 3; ++c) rgb.push_back(platform::Expand6(colours[index * 3 + c]));
      EXPECT_EQ(Crc32(rgb.data(), rgb.size()), e.rgbCrc);
    }
    EXPECT_EQ(dosfile::OpenCount(), 0);
    FbFreeBlock(palette);
    FbFreeBlock(image);
  }
}

// Noise of 320 x 200 and of 256 x 255 (near the 65,535-pixel limit) that Pillow encodes in
// more than 65,535 bytes: the loader reads the data in parts and still gets every pixel.
TEST_F(RealFiles, PicturesWithMoreDataThanTheInputBlockDecodeWhole) {
  int checked = 0;
  for (const Expected& e : ReadExpected("expected_noise.txt")) {
    SCOPED_TRACE(e.file);
    ASSERT_GT(ReadFile(FixturePath(e.file)).size(), 128u + 65535u + 769u)
        << "the data must be longer than the block";
    std::filesystem::remove("f.pcx");
    UseFixture(e.file);
    const uint32_t pixels = uint32_t{e.width} * e.height;
    const Segment image = FilledWindow(0x5A);
    FbLoadPcx("f.pcx", image, 0);
    const Bytes window = WindowBytes(image);
    EXPECT_EQ(dosmem::PeekWord(image, 0), e.width);
    EXPECT_EQ(dosmem::PeekWord(image, 2), e.height);
    EXPECT_EQ(Crc32(window.data() + 4, pixels), e.indicesCrc);
    EXPECT_EQ(Bytes(window.begin() + 4 + pixels, window.end()), Bytes(0x10000 - 4 - pixels, 0x5A));
    EXPECT_EQ(dosfile::OpenCount(), 0);
    FbFreeBlock(image);
    ++checked;
  }
  EXPECT_EQ(checked, 2);
}

// Pillow pads the 9-pixel lines to 10 bytes. The loader ignores bytes per line, so each
// padding byte is taken as a pixel and every line starts one pixel further on.
TEST_F(RealFiles, PaddedLinesComeOutSheared) {
  UseFixture("pil_9x4_pad.pcx");
  const Bytes pillow = ReadFile(FixturePath("pil_9x4_pad.idx"));
  ASSERT_EQ(pillow.size(), 36u);
  const Segment image = FbAllocBlock(FbPcxSize("f.pcx"));
  FbLoadPcx("f.pcx", image, 0);
  Bytes loaded(36);
  dosmem::Read(image, 4, loaded.data(), 36);

  for (int p = 0; p < 36; ++p) {
    const int line = p / 10, column = p % 10;
    if (column < 9) { EXPECT_EQ(loaded[p], pillow[line * 9 + column]) << "stream position " << p; }
  }
  EXPECT_NE(loaded, pillow);
}

// Full-screen pictures go straight into the back buffer with their header in the last 4
// bytes of its tail, so that the pixels land exactly on the frame.
TEST_F(RealFiles, FullScreenPictureLoadsIntoTheBackBufferAtMinusFour) {
  UseFixture("pil_320x200.pcx");
  const Expected e = ReadExpected("expected.txt").back();
  ASSERT_EQ(e.file, "pil_320x200.pcx");
  const Segment back = FbBufferSegment();
  dosmem::Fill(back, 0, 0x5A, 0x10000);

  EXPECT_EQ(FbPcxSize("f.pcx"), 64004);
  FbLoadPcx("f.pcx", back, 0xFFFC);

  const Bytes window = WindowBytes(back);
  EXPECT_EQ(dosmem::PeekWord(back, 0xFFFC), 320);
  EXPECT_EQ(dosmem::PeekWord(back, 0xFFFE), 200);
  EXPECT_EQ(Crc32(window.data(), 64000), e.indicesCrc);
  EXPECT_EQ(Bytes(window.begin() + 64000, window.begin() + 0xFFFC), Bytes(0xFFFC - 64000, 0x5A));
  EXPECT_EQ(dosfile::OpenCount(), 0);
}

}  // namespace
}  // namespace pcxtest
