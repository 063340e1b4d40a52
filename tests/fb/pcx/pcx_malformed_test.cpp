// Hand-made PCX files, well and badly formed: what FbPcxSize returns and exactly which bytes
// FbLoadPcx writes, with every file closed and nothing written outside the ImageBlock.
#include "fb/fb_state.h"
#include "tests/fb/pcx/pcx_test_support.h"

namespace pcxtest {
namespace {

Bytes Cut(Bytes b, size_t size) {
  b.resize(size);
  return b;
}

Header WithVersion(uint8_t v) {
  Header h = Sized(2, 1);
  h.version = v;
  return h;
}
Header WithMaker(uint8_t v) {
  Header h = Sized(2, 1);
  h.maker = v;
  return h;
}
Header WithEncoding(uint8_t v) {
  Header h = Sized(2, 1);
  h.encoding = v;
  return h;
}
Header WithBits(uint8_t v) {
  Header h = Sized(2, 1);
  h.bits = v;
  return h;
}
Header WithLimits(uint16_t xmax, uint16_t ymax) {
  Header h;
  h.xmax = xmax;
  h.ymax = ymax;
  return h;
}
Header WithLine(uint16_t width, uint16_t height, uint16_t bytesPerLine) {
  Header h = Sized(width, height);
  h.bytesPerLine = bytesPerLine;
  return h;
}
Header WithOrigin() {
  Header h;
  h.xmin = 5;
  h.ymin = 7;
  h.xmax = 6;
  h.ymax = 0;
  return h;
}
Header WithPlanes(uint8_t planes) {
  Header h = Sized(2, 1);
  h.planes = planes;
  return h;
}

Bytes Repeat(size_t n, uint8_t v) { return Bytes(n, v); }
Bytes Join(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// 64,000 pixels stored as 128,000 bytes: each a run of one, as for values C0h..FFh.
Bytes PairsOfOne(size_t pixels, uint8_t v) {
  Bytes b;
  for (size_t i = 0; i < pixels; ++i) b.insert(b.end(), {0xC1, v});
  return b;
}

struct LoadCase {
  const char* what;
  Bytes file;
  uint16_t size;  // FbPcxSize
  bool header;    // FbLoadPcx writes the two words
  uint16_t width = 0, height = 0;
  Bytes pixels = {};  // written from offset + 4 on; every other byte keeps its value
  uint16_t offset = 0;
};

std::vector<LoadCase> Cases() {
  const Bytes twoPixels = {0x01, 0x02};
  return {
      {"empty file", {}, 0, false},
      {"shorter than 4 bytes", {0x0A, 0x05, 0x01}, 0, false},
      {"ends inside Xmax/Ymax", Cut(PcxFile(Sized(2, 1), {}), 11), 0, false},
      {"header up to Ymax only", Cut(PcxFile(Sized(2, 1), {}), 12), 6, true, 2, 1, {}},
      {"shorter than 128 bytes", Cut(PcxFile(Sized(2, 1), {}), 127), 6, true, 2, 1, {}},
      {"maker not 0Ah", PcxFile(WithMaker(0x0B), twoPixels), 0, false},
      {"version 3", PcxFile(WithVersion(3), twoPixels), 0, false},
      {"not run-length encoded", PcxFile(WithEncoding(0), twoPixels), 0, false},
      {"4 bits per pixel", PcxFile(WithBits(4), twoPixels), 0, false},
      {"two pixels", PcxFile(Sized(2, 1), twoPixels), 6, true, 2, 1, twoPixels},
      {"header words wrap at the window's end", PcxFile(Sized(2, 1), twoPixels), 6, true, 2, 1, twoPixels,
       0xFFFE},
      {"Xmin and Ymin are not used", PcxFile(WithOrigin(), Repeat(7, 3)), 11, true, 7, 1, Repeat(7, 3)},
      {"width 0", PcxFile(WithLimits(0xFFFF, 1), twoPixels), 4, true, 0, 2, {}},
      {"height 0", PcxFile(WithLimits(1, 0xFFFF), twoPixels), 4, true, 2, 0, {}},
      // 65,535 pixels and a header do not fit one window: the last pixels wrap over the
      // width and the low byte of the height.
      {"width 65535", PcxFile(WithLimits(0xFFFE, 0), Runs(65535, 0x77)), 3, true, 65535, 1,
       Repeat(65535, 0x77)},
      {"height 65535", PcxFile(WithLimits(0, 0xFFFE), Runs(65535, 0x66)), 3, true, 1, 65535,
       Repeat(65535, 0x66)},
      // 65,535 x 65,535 = 1 modulo 65,536.
      {"width and height 65535",
       PcxFile(WithLimits(0xFFFE, 0xFFFE), {0x42, 0x43}),
       5,
       true,
       65535,
       65535,
       {0x42}},
      {"data ends mid-run", PcxFile(Sized(4, 1), {0x41, 0xC3}), 8, true, 4, 1, {0x41}},
      {"data ends right after a run", PcxFile(Sized(4, 1), {0xC2, 0x07}), 8, true, 4, 1, {7, 7}},
      {"no data at all", PcxFile(Sized(4, 1), {}), 8, true, 4, 1, {}},
      {"run crosses the end of a line",
       PcxFile(Sized(3, 2), {0xC4, 0x09, 0x05, 0x06}),
       10,
       true,
       3,
       2,
       {9, 9, 9, 9, 5, 6}},
      {"run crosses the end of the picture",
       PcxFile(Sized(3, 1), {0xC5, 0x09, 0xAA}),
       7,
       true,
       3,
       1,
       {9, 9, 9}},
      {"C0h v writes nothing, C1h 00h one zero",
       PcxFile(Sized(3, 1), {0xC0, 0x33, 0xC1, 0x00, 0xC1, 0xFF, 0x12}),
       7,
       true,
       3,
       1,
       {0x00, 0xFF, 0x12}},
      {"bytes per line larger than the width",
       PcxFile(WithLine(3, 2, 4), {1, 2, 3, 0x7E, 4, 5, 6, 0x7E}),
       10,
       true,
       3,
       2,
       {1, 2, 3, 0x7E, 4, 5}},
      {"bytes per line smaller than the width",
       PcxFile(WithLine(4, 2, 2), {1, 2, 3, 4, 5, 6, 7, 8}),
       12,
       true,
       4,
       2,
       {1, 2, 3, 4, 5, 6, 7, 8}},
      {"three planes decode as one", PcxFile(WithPlanes(3), {1, 2, 3, 4, 5, 6}), 6, true, 2, 1, {1, 2}},
      // The palette is not told apart from pixel data: short data runs on into it.
      {"short data runs into the palette",
       PcxFile(Sized(4, 1), twoPixels, Repeat(768, 0x21)),
       8,
       true,
       4,
       1,
       {1, 2, 0x0C, 0x21}},
      // Data longer than the 65,535-byte input block is read on in parts. Here the first part
      // ends on a run byte: its value is the first byte of the second part.
      {"encoded data longer than 65,535 bytes, a run split between parts",
       PcxFile(Sized(320, 200), PairsOfOne(64000, 0xC5)), 64004, true, 320, 200, Repeat(64000, 0xC5)},
      {"65,535th data byte completes a run", PcxFile(Sized(320, 200), Join({0x01}, PairsOfOne(64000, 0xC5))),
       64004, true, 320, 200, Join({0x01}, Repeat(63999, 0xC5))},
      {"data longer than the block that still ends early", PcxFile(Sized(320, 200), PairsOfOne(40000, 0xC6)),
       64004, true, 320, 200, Repeat(40000, 0xC6)},
      {"the last data byte of a long file is a run byte",
       PcxFile(Sized(320, 200), Join(PairsOfOne(40000, 0xC6), {0xC5})), 64004, true, 320, 200,
       Repeat(40000, 0xC6)},
  };
}

class Malformed : public PcxTest {};

TEST_F(Malformed, SizeAndExactlyTheBytesWritten) {
  for (const LoadCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    WriteFile("case.pcx", c.file);
    EXPECT_EQ(FbPcxSize("case.pcx"), c.size);
    EXPECT_EQ(dosfile::OpenCount(), 0);

    const Segment window = FilledWindow();
    const uint32_t blocks = dosmem::BlockCount();
    FbLoadPcx("case.pcx", window, c.offset);
    EXPECT_EQ(dosfile::OpenCount(), 0);
    EXPECT_EQ(dosmem::BlockCount(), blocks) << "the input block is freed";

    Bytes expected(0x10000, 0x5A);
    auto put = [&](uint32_t at, uint8_t v) { expected[at & 0xFFFF] = v; };
    if (c.header) {
      put(c.offset + 0u, static_cast<uint8_t>(c.width));
      put(c.offset + 1u, static_cast<uint8_t>(c.width >> 8));
      put(c.offset + 2u, static_cast<uint8_t>(c.height));
      put(c.offset + 3u, static_cast<uint8_t>(c.height >> 8));
    }
    for (size_t i = 0; i < c.pixels.size(); ++i) put(c.offset + 4u + i, c.pixels[i]);
    EXPECT_EQ(FirstDifference(WindowBytes(window), expected), "");
    FbFreeBlock(window);
  }
}

// Nothing is opened, read or written while the library holds no back buffer.
TEST_F(Malformed, InertWithoutTheBackBuffer) {
  WriteFile("ok.pcx", PcxFile(Sized(2, 1), {1, 2}, Repeat(768, 8)));
  const Segment window = FilledWindow();
  FbClose();
  EXPECT_EQ(FbPcxSize("ok.pcx"), 0);
  FbLoadPcx("ok.pcx", window, 0);
  FbLoadPcxPalette("ok.pcx", window, 100);
  EXPECT_EQ(WindowBytes(window), Bytes(0x10000, 0x5A));
  EXPECT_EQ(gFb.NameBuffer[0], 0) << "not even the name is copied";
}

// Without 64 KB free for the input block the header words are all that is written.
TEST_F(Malformed, NoRoomForTheInputBlock) {
  WriteFile("ok.pcx", PcxFile(Sized(2, 1), {1, 2}));
  const Segment window = FilledWindow();
  while (dosmem::Allocate(dosmem::LargestFree()) != 0) {}
  ASSERT_EQ(FbAllocBlock(0xFFFF), 0);
  FbLoadPcx("ok.pcx", window, 0);
  Bytes expected(0x10000, 0x5A);
  expected[0] = 2, expected[1] = 0, expected[2] = 1, expected[3] = 0;
  EXPECT_EQ(FirstDifference(WindowBytes(window), expected), "");
  EXPECT_EQ(dosfile::OpenCount(), 0);
}

// Picture names are cut at 256 characters: a path of exactly 256 with more after it still
// names the file, so the cut is neither shorter nor longer.
TEST_F(Malformed, PictureNamesAreCutAt256Characters) {
  const std::string folder = folder_ / std::string(256 - folder_.path().size() - 7, 'd');
  std::filesystem::create_directory(folder);
  const std::string path = folder + "/p.pcx";
  ASSERT_EQ(path.size(), 256u);
  WriteFile(path, PcxFile(Sized(2, 1), {1, 2}));

  EXPECT_EQ(FbPcxSize(path + "-and-more"), 6);
  EXPECT_EQ(FbPcxSize(path.substr(0, 255)), 0);
  const Segment window = FilledWindow();
  FbLoadPcx(path + "-and-more", window, 0);
  EXPECT_EQ(dosmem::Peek(window, 5), 2);
}

}  // namespace
}  // namespace pcxtest

namespace pcxtest {
namespace {

// The file operations read a file whole: one larger than any picture could need is taken as
// one they cannot read, whatever its header, and nothing of it is read into memory.
TEST_F(Malformed, AFileLargerThanAnyPictureIsNotRead) {
  Bytes file = PcxFile(Sized(2, 1), {1, 2});
  WriteFile("big.pcx", file);
  std::filesystem::resize_file("big.pcx", uint64_t{kFbMostPcxFileBytes} + 1);
  const Segment window = FilledWindow();
  EXPECT_EQ(FbPcxSize("big.pcx"), 0);
  FbLoadPcx("big.pcx", window, 0);
  FbLoadPcxPalette("big.pcx", window, 100);
  EXPECT_EQ(WindowBytes(window), Bytes(0x10000, 0x5A));
  EXPECT_EQ(dosfile::OpenCount(), 0);
  // At the cap itself the picture is read as before.
  std::filesystem::resize_file("big.pcx", kFbMostPcxFileBytes);
  EXPECT_EQ(FbPcxSize("big.pcx"), 6);
  FbFreeBlock(window);
}

}  // namespace
}  // namespace pcxtest
