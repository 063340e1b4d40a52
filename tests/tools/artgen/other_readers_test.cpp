// Other programs read the pictures as the library does: ImageMagick to the same colours at
// every pixel, Pillow to the same indices and palette. Skipped where the tool is missing.
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "tests/support/temp_folder.h"
#include "tests/tools/artgen/art_test_support.h"

namespace arttest {
namespace {

// Each test has an outside program decode a picture and write raw bytes to a temporary folder,
// then compares those bytes with what Load returns for the same file. A probe command runs first,
// and the test is skipped if it fails. The output names are the same for each picture, so the exit
// status is asserted before the files are read: a failed run could otherwise leave the previous
// picture's bytes to be compared.
Bytes ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Only the exit status counts: the shell returns a nonzero one for a command it cannot find, and
// the probe's output is discarded.
bool Have(const std::string& probe) { return std::system((probe + " >/dev/null 2>&1").c_str()) == 0; }

class OtherReaders : public ArtTest {
 protected:
  const testsupport::TempFolder temp_{"art_test_"};
};

TEST_F(OtherReaders, ImageMagickShowsTheSameColours) {
  if (!Have("convert -version")) GTEST_SKIP() << "ImageMagick is not installed";
  for (const PictureFile& f : AllPictureFiles()) {
    SCOPED_TRACE(f.name);
    const Picture p = Load(f.name);
    const std::filesystem::path out = temp_ / "out.rgb";
    const std::string cmd =
        "convert '" + (PictureDir() / f.name).string() + "' -depth 8 'rgb:" + out.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const Bytes rgb = ReadAll(out);
    // The loop below reads rgb[i * 3 + c] for each pixel, so a short file has to stop the test
    // here.
    ASSERT_EQ(rgb.size(), p.pixels.size() * 3);
    size_t mismatches = 0;
    for (size_t i = 0; i < p.pixels.size(); ++i)
      for (int c = 0; c < 3; ++c)
        // The file holds each six-bit value times 4, which is what ImageMagick shows.
        if (rgb[i * 3 + c] != p.palette[p.pixels[i] * 3 + c] * 4) ++mismatches;
    EXPECT_EQ(mismatches, 0u);
  }
}

TEST_F(OtherReaders, PillowReadsTheSameIndicesAndPalette) {
  if (!Have("/usr/bin/python3 -c 'import PIL'")) GTEST_SKIP() << "python3 with Pillow is not installed";
  for (const PictureFile& f : AllPictureFiles()) {
    SCOPED_TRACE(f.name);
    const Picture p = Load(f.name);
    const std::filesystem::path idx = temp_ / "out.idx", pal = temp_ / "out.pal";
    const std::string cmd =
        "/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
        "assert im.mode == 'P'; open(sys.argv[2], 'wb').write(im.tobytes()); "
        "open(sys.argv[3], 'wb').write(bytes(im.getpalette()[:768]))\" '" +
        (PictureDir() / f.name).string() + "' '" + idx.string() + "' '" + pal.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    EXPECT_EQ(ReadAll(idx), p.pixels);
    Bytes six = ReadAll(pal);
    // Pillow gives 8-bit palette values while p.palette holds six-bit ones: 252 / 4 = 63.
    for (uint8_t& v : six) v = static_cast<uint8_t>(v / 4);
    EXPECT_EQ(six, p.palette);
  }
}

}  // namespace
}  // namespace arttest
