// The PCX reader on bytes in memory: why it refuses a file, the pixels it decodes and the
// palette, with no file and no open library.
#include "tests/fb/pcx/pcx_test_support.h"

namespace pcxtest {
namespace {

// Hand-made byte strings go to FbReadPcx, and the tests compare fields of the reading it returns:
// first a table of these rows, then the header fields and the byte behind a refusal, last the
// palette found from the file's end. A refusal and loaderAccepts are separate answers: the padded
// and three-plane rows are refused, yet still list the pixels the loader decodes.
struct ReadCase {
  const char* what;
  Bytes file;
  PcxRefusal refusal;
  bool loaderAccepts;
  Bytes pixels;
};

// Changes a copy, so one base header serves many rows. The member pointer takes only one-byte
// fields; the 16-bit ones are set by hand.
Header With(Header h, uint8_t Header::*field, uint8_t v) {
  h.*field = v;
  return h;
}

Bytes Cut(Bytes b, size_t size) {
  b.resize(size);
  return b;
}

TEST(PcxReader, RefusesForTheFirstReasonAndDecodesWhatTheLoaderDecodes) {
  const Header two = Sized(2, 1);
  Header padded = Sized(3, 1);
  padded.bytesPerLine = 4;
  Header empty;
  // The width is xmax + 1 in 16 bits, so 0xFFFF wraps to 0.
  empty.xmax = 0xFFFF;
  // Rows follow the order of the checks, so a file with several faults shows which is reported
  // first. Past 65,535 pixels the decoded count wraps: 76,800 leaves 11,264. In the last row C0 33
  // is a run of none, C1 C5 gives one C5 (a value that high needs a run), and C5 09 asks for five
  // 9s but only three pixels are left; AA is not used.
  const std::vector<ReadCase> cases = {
      {"nothing at all", {}, PcxRefusal::NotPcx, false, {}},
      {"another maker", PcxFile(With(two, &Header::maker, 0x0B), {1, 2}), PcxRefusal::NotPcx, false, {}},
      {"version 3", PcxFile(With(two, &Header::version, 3), {1, 2}), PcxRefusal::Version, false, {}},
      {"not run-length", PcxFile(With(two, &Header::encoding, 0), {1, 2}), PcxRefusal::Encoding, false, {}},
      {"ends before the bits", {0x0A, 0x05, 0x01}, PcxRefusal::BitsPerPixel, false, {}},
      {"4 bits", PcxFile(With(two, &Header::bits, 4), {1, 2}), PcxRefusal::BitsPerPixel, false, {}},
      {"ends inside the limits", Cut(PcxFile(two, {}), 11), PcxRefusal::NoLimits, false, {}},
      {"limits but no whole header", Cut(PcxFile(two, {}), 12), PcxRefusal::ShortHeader, true, {}},
      {"width 0", PcxFile(empty, {1, 2}), PcxRefusal::NoPixels, true, {}},
      {"more than 65,535 pixels", PcxFile(Sized(320, 240), Runs(76800, 3)), PcxRefusal::TooManyPixels, true,
       Bytes(76800 - 65536, 3)},
      {"a 24-bit picture's three planes",
       PcxFile(With(two, &Header::planes, 3), {1, 2, 3, 4, 5, 6}),
       PcxRefusal::Planes,
       true,
       {1, 2}},
      {"padded lines", PcxFile(padded, {1, 2, 3, 0}), PcxRefusal::BytesPerLine, true, {1, 2, 3}},
      {"data ends early", PcxFile(Sized(4, 1), {7, 0xC2}), PcxRefusal::DataEnds, true, {7}},
      {"a picture",
       PcxFile(Sized(4, 1), {0xC0, 0x33, 0xC1, 0xC5, 0xC5, 0x09, 0xAA}),
       PcxRefusal::None,
       true,
       {0xC5, 9, 9, 9}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Read from a copy of exactly its size, so that a read past the end is a sanitizer's error.
    const auto copy = std::make_unique<uint8_t[]>(c.file.size());
    std::copy(c.file.begin(), c.file.end(), copy.get());
    const PcxReading r = FbReadPcx(copy.get(), c.file.size());
    EXPECT_EQ(static_cast<int>(r.refusal), static_cast<int>(c.refusal));
    EXPECT_EQ(r.loaderAccepts, c.loaderAccepts);
    EXPECT_EQ(r.pixels, c.pixels);
  }
}

TEST(PcxReader, TheFieldsAProgramExplainsARefusalWith) {
  const PcxReading version = FbReadPcx(PcxFile(With(Sized(2, 1), &Header::version, 3), {}).data(), 128);
  EXPECT_TRUE(version.byteFound);
  EXPECT_EQ(version.found, 3);
  EXPECT_EQ(version.expected, 5);
  const Bytes three = {0x0A, 0x05, 0x01};
  // The file ends where the bits-per-pixel byte would be, so there is no found value to report.
  EXPECT_FALSE(FbReadPcx(three.data(), three.size()).byteFound);

  Header h = Sized(320, 240);
  h.xmin = 5, h.ymin = 7, h.planes = 3, h.bytesPerLine = 400;
  const Bytes file = PcxFile(h, {});
  const PcxReading r = FbReadPcx(file.data(), file.size());
  // Sizes count from 0 and ignore xmin and ymin: 319 + 1 = 320, not 319 - 5 + 1 = 315.
  EXPECT_EQ(r.width, 320);
  EXPECT_EQ(r.height, 240);
  // The full product, not wrapped to 16 bits as the decoded count is.
  EXPECT_EQ(r.pixelCount, 76800u);
  EXPECT_TRUE(r.wholeHeader);
  EXPECT_EQ(r.header.manufacturer, 0x0A);
  EXPECT_EQ(r.header.version, 5);
  EXPECT_EQ(r.header.encoding, 1);
  EXPECT_EQ(r.header.bitsPerPixel, 8);
  EXPECT_EQ(r.header.xmin, 5);
  EXPECT_EQ(r.header.ymin, 7);
  EXPECT_EQ(r.header.xmax, 319);
  EXPECT_EQ(r.header.ymax, 239);
  EXPECT_EQ(r.header.planes, 3);
  EXPECT_EQ(r.header.bytesPerLine, 400);
  // A short file's fields past its end read as 0.
  const PcxReading cut = FbReadPcx(file.data(), 10);
  EXPECT_FALSE(cut.wholeHeader);
  // Ten bytes reach just past xmax; ymax would take the next two.
  EXPECT_EQ(cut.header.xmax, 319);
  EXPECT_EQ(cut.header.ymax, 0);
  EXPECT_EQ(cut.header.planes, 0);
}

TEST(PcxReader, ThePaletteIsTheLast768BytesAfterTheMarkerWhateverTheHeader) {
  Bytes colours(768);
  // Neighbouring entries differ by 7 modulo 256, so a palette read one byte off cannot match.
  for (size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<uint8_t>(i * 7);
  const Bytes withPalette = PcxFile(Sized(2, 1), {1, 2}, colours);
  Bytes notAPicture(1, 0x00);
  notAPicture.push_back(0x0C);
  notAPicture.insert(notAPicture.end(), colours.begin(), colours.end());
  const struct {
    const char* what;
    Bytes file;
    bool hasPalette;
    // File size less 769, or -1 when the file is shorter. It is set even if the byte there is no
    // marker: 899 bytes give 130, and cut to 898 they give 129, which holds the pixel 2.
    int64_t markerAt;
  } cases[] = {
      {"after a picture", withPalette, true, 130},
      {"in a file that is no picture", notAPicture, true, 1},
      {"one byte short of a palette", Cut(withPalette, 768), false, -1},
      {"no marker", Cut(withPalette, withPalette.size() - 1), false, 129},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const PcxReading r = FbReadPcx(c.file.data(), c.file.size());
    EXPECT_EQ(r.hasPalette, c.hasPalette);
    EXPECT_EQ(r.paletteMarkerAt, c.markerAt);
    EXPECT_EQ(r.palette, c.hasPalette ? colours : Bytes{});
  }
}

}  // namespace
}  // namespace pcxtest
