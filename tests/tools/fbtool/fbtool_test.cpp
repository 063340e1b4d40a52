// fbtool run as a program: its picture commands' output, files, exit statuses and error lines.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine/platform.h"
#include "platform/png/png_writer.h"
#include "tests/support/environment.h"
#include "tests/support/pcx_fixture_table.h"
#include "tests/support/pcx_writer.h"
#include "tests/tools/fbtool/fbtool_run.h"
#include "tools/fbtool/animation_commands.h"
#include "tools/fbtool/commands.h"
#include "tools/fbtool/picture_commands.h"
#include "tools/fbtool/showcase_commands.h"

namespace {

using namespace fbtool_test;

std::string Fixture(const std::string& name) {
  // The macro is made a std::string first, because + cannot join two character arrays.
  return std::string(GR_SOURCE_DIR) + "/tests/fixtures/pcx/" + name;
}

// A 128-byte header for width x height with the given fields, then `data`, then the palette.
Bytes Pcx(uint16_t width, uint16_t height, const Bytes& data, const Bytes& palette = {}, uint8_t version = 5,
          uint8_t bits = 8, uint8_t planes = 1) {
  testsupport::PcxHeader h = testsupport::PcxSized(width, height);
  h.version = version, h.bits = bits, h.planes = planes;
  return testsupport::PcxFile(h, data, palette);
}

// Colours that survive the loader's divide by 4 and the display's widening unchanged.
uint8_t Widened(int six) { return platform::Expand6(static_cast<uint8_t>(six)); }
// Builds 256 entries of three bytes. Red counts up through 64 levels and starts again, while blue
// rises once every 4 entries, so the two together tell all the entries apart: entry 70 has the
// six-bit levels 6, 57, 17. Entry 0 has full green, so a background drawn in colour 0 cannot be
// mistaken for plain black.
Bytes TestPalette() {
  Bytes p;
  for (int i = 0; i < 256; ++i) p.insert(p.end(), {Widened(i & 63), Widened(63 - (i & 63)), Widened(i >> 2)});
  return p;
}

// The usual reflected CRC-32, as in zlib and PNG, done bit by bit without a table; empty input
// gives 0. The fixture tables hold this sum of the RGB bytes, row after row, so a change here
// would make their values useless.
uint32_t Crc32(const Bytes& b) {
  uint32_t crc = 0xFFFFFFFFu;
  for (uint8_t v : b) {
    crc ^= v;
    // The subtraction turns the low bit into a mask, all ones for 1 and zero for 0, so the
    // polynomial is mixed in only when the bit shifted out was 1.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Every fixture converts to what ImageMagick shows of it (its 8-bit colours survive the loader's
// six bits unchanged); the Pillow picture with padded lines is refused, as the game refuses it.
TEST_F(Fbtool, TopngOfEveryFixtureGivesWhatTheToolsShow) {
  int checked = 0;
  for (const testsupport::PcxFixture& row : testsupport::ReadPcxFixtureTable(Fixture("expected.txt"))) {
    const std::string& file = row.file;
    const int width = row.width, height = row.height;
    const uint32_t rgb = row.rgbCrc;
    SCOPED_TRACE(file);
    std::filesystem::remove(Path("out.png"));
    const Result r = Run({"topng", Fixture(file), Path("out.png")});
    if (file != "pil_9x4_pad.pcx") {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "");
      Png png;
      ASSERT_TRUE(ReadPng(Path("out.png"), &png));
      EXPECT_EQ(png.width, width);
      EXPECT_EQ(png.height, height);
      EXPECT_EQ(Crc32(png.rgb), rgb);
    } else {
      // The loader would shear it; the game refuses it, and so does the tool, writing nothing.
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, "fbtool: " + Fixture(file) +
                           ": refused: bytes per line 10 is not the width 9: the loader ignores it, so the "
                           "picture would come out sheared\n");
      EXPECT_FALSE(std::filesystem::exists(Path("out.png")));
    }
    ++checked;
  }
  EXPECT_EQ(checked, 6);
}

// Pictures whose encoded data is longer than the loader's input block: info finds every pixel
// (the library reads on), and topng gives what ImageMagick shows.
TEST_F(Fbtool, PicturesWithLongDataAreWhole) {
  int checked = 0;
  for (const testsupport::PcxFixture& row : testsupport::ReadPcxFixtureTable(Fixture("expected_noise.txt"))) {
    const std::string& file = row.file;
    const int width = row.width, height = row.height;
    const uint32_t rgb = row.rgbCrc;
    SCOPED_TRACE(file);
    const Result info = Run({"info", Fixture(file)});
    EXPECT_EQ(info.status, 0);
    EXPECT_EQ(info.err, "");
    // info prints its warnings on standard output, so an empty error stream alone would not show
    // that every pixel was found. Data that ends early would give a "warning:" line here with
    // status 0.
    EXPECT_EQ(info.out.find("warning:"), std::string::npos) << info.out;
    // info only examines the file; this second run checks that the pixels themselves come through
    // right to the end.
    const Result r = Run({"topng", Fixture(file), Path("out.png")});
    EXPECT_EQ(r.status, 0) << r.err;
    Png png;
    ASSERT_TRUE(ReadPng(Path("out.png"), &png));
    EXPECT_EQ(png.width, width);
    EXPECT_EQ(png.height, height);
    EXPECT_EQ(Crc32(png.rgb), rgb);
    ++checked;
  }
  EXPECT_EQ(checked, 2);
}

// No palette: entry i of the grey ramp is i div 4, widened as the display shows it.
TEST_F(Fbtool, TopngWithoutAPaletteUsesTheGreyRamp) {
  // The five pixels are 0, 4, 7, 255 and 128. 255 has to be written as the run C1h FFh, since a
  // byte of C0h or more is a count, while 80h can stand for itself. The file is 134 bytes long,
  // too short to hold a palette.
  WriteFile(Path("grey.pcx"), Pcx(5, 1, {0x00, 0x04, 0x07, 0xC1, 0xFF, 0x80}));
  const Result r = Run({"topng", Path("grey.pcx"), Path("grey.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  Png png;
  ASSERT_TRUE(ReadPng(Path("grey.png"), &png));
  // Divided by 4 the pixels give 0, 1, 1, 63, 32, which widen to 0, 4, 4, 255, 130. 4 and 7 share
  // a grey because the division drops their low two bits.
  const uint8_t expected[5] = {0, 4, 4, 255, 130};
  // Five pixels of three bytes; checked first because the loop below indexes up to byte 14.
  ASSERT_EQ(png.rgb.size(), 15u);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(png.rgb[i], expected[i / 3]) << "byte " << i;

  // Names short enough for the library go to it as they are, relative to -C.
  ASSERT_EQ(Run({"-C", dir_, "topng", "grey.pcx", "again.png"}).status, 0);
  // The file is looked for under the test's folder, so this also shows that -C applies to the
  // output name as well as to the input.
  Png again;
  ASSERT_TRUE(ReadPng(Path("again.png"), &again));
  EXPECT_EQ(again.rgb, png.rgb);
}

// A folder's name reaches the program as it is, whatever a shell would make of it.
TEST_F(Fbtool, MinusCTakesAFolderNamedWithQuotesAndSpaces) {
  const std::string folder = Path("it's a \"grey\" $HOME `folder`");
  std::filesystem::create_directory(folder);
  WriteFile(folder + "/grey.pcx", Pcx(5, 1, {0x00, 0x04, 0x07, 0xC1, 0xFF, 0x80}));
  const Result r = Run({"-C", folder, "topng", "grey.pcx", "grey.png"});
  ASSERT_EQ(r.status, 0) << r.err;
  Png png;
  // Finding the picture inside the folder shows that -C took the name letter for letter: nothing
  // was expanded, split at a space or ended at a quote.
  ASSERT_TRUE(ReadPng(folder + "/grey.png", &png));
  EXPECT_EQ(png.width, 5);
}

// One file for info and what the run must give. An empty `shown` leaves standard output unchecked,
// whereas an empty `error` demands that the error stream be empty.
struct InfoCase {
  const char* what;
  Bytes file;
  int status;
  std::vector<std::string> shown;  // lines of standard output that must appear
  std::string error;               // the one error line after "fbtool: FILE: ", or ""
};

TEST_F(Fbtool, InfoReportsHeaderVerdictAndPalette) {
  const Bytes pixels6 = {1, 2, 3, 4, 5, 6};
  const std::vector<InfoCase> cases = {
      {"accepted, with a palette",
       Pcx(3, 2, pixels6, TestPalette()),
       0,
       {"width x height:  3 x 2 (6 pixels)", "version:         5", "bits per pixel:  8", "bytes per line:  3",
        "Xmax, Ymax:      2, 1", "palette:         256 colours (marker 0Ch at offset 134)",
        "loader:          accepts it"},
       ""},
      {"no palette",
       Pcx(3, 2, pixels6),
       0,
       {"palette:         none (the file is shorter than 769 bytes)"},
       ""},
      {"version 3",
       Pcx(3, 2, pixels6, {}, 3),
       1,
       {"version:         3"},
       "the loader rejects it: version 3 (the loader reads only version 5)"},
      {"4 bits",
       Pcx(3, 2, pixels6, {}, 5, 4),
       1,
       {},
       "the loader rejects it: 4 bits per pixel (the loader reads only 8)"},
      // A 24-bit picture: three planes of 8 bits.
      {"three planes",
       Pcx(3, 2, pixels6, {}, 5, 8, 3),
       1,
       {"planes:          3",
        "loader:          refused: 3 planes: the loader decodes one plane, so the picture would come out "
        "wrong"},
       "refused: 3 planes: the loader decodes one plane, so the picture would come out wrong"},
      {"data ends early",
       Pcx(3, 2, {1, 2, 0xC3}),
       1,
       {},
       "refused: the encoded data ends after 2 of 6 pixels: the rest would keep what the block held"},
      {"too many pixels",
       Pcx(400, 300, {}),
       1,
       {"width x height:  400 x 300 (120000 pixels)"},
       "cannot be loaded: 400 x 300 = 120,000 pixels, more than the 65,535 the loader can count"},
      {"width 0", Pcx(0, 5, {}), 1, {}, "cannot be loaded: width 0 (Xmax or Ymax is 65535): no pixels"},
  };
  for (const InfoCase& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(Path("x.pcx"), c.file);
    const Result r = Run({"info", Path("x.pcx")});
    EXPECT_EQ(r.status, c.status);
    for (const std::string& s : c.shown)
      EXPECT_NE(r.out.find(s + "\n"), std::string::npos) << s << "\n" << r.out;
    EXPECT_EQ(r.err, c.error.empty() ? "" : "fbtool: " + Path("x.pcx") + ": " + c.error + "\n");
  }
}

// Whatever the file, every command either works or says why in one line and exits 1.
TEST_F(Fbtool, BadFilesGiveOneLineAndStatusOne) {
  std::filesystem::create_directory(Path("folder.pcx"));
  WriteFile(Path("empty.pcx"), {});
  WriteFile(Path("three.pcx"), {0x0A, 0x05, 0x01});
  WriteFile(Path("text.pcx"), Bytes(200, 'x'));
  WriteFile(Path("old.pcx"), Pcx(2, 2, {1, 2, 3, 4}, {}, 2));
  WriteFile(Path("huge.pcx"), Pcx(320, 240, {}));
  // A 24-bit picture: three planes of 8 bits, which the loader would take for one.
  WriteFile(Path("rgb.pcx"), Pcx(2, 2, Bytes(12, 0x21), TestPalette(), 5, 8, 3));
  const struct {
    const char* file;
    const char* reason;
  } cases[] = {
      {"missing.pcx", "cannot open: No such file or directory"},
      {"folder.pcx", "is a folder, not a file"},
      {"empty.pcx", "not a PCX file: 0 bytes, shorter than the 128-byte header"},
      {"three.pcx", "not a PCX file: 3 bytes, shorter than the 128-byte header"},
      {"text.pcx", "not a PCX file: it starts with 78h, not 0Ah"},
      {"old.pcx", "the loader rejects it: version 2 (the loader reads only version 5)"},
      {"huge.pcx", "cannot be loaded: 320 x 240 = 76,800 pixels, more than the 65,535 the loader can count"},
      {"rgb.pcx", "refused: 3 planes: the loader decodes one plane, so the picture would come out wrong"},
  };
  for (const auto& c : cases) {
    for (const char* command : {"info", "topng", "view"}) {
      SCOPED_TRACE(std::string(command) + " " + c.file);
      std::vector<std::string> args = {command, Path(c.file)};
      if (std::string(command) == "topng") args.push_back(Path("out.png"));
      if (std::string(command) == "view") args.insert(args.begin(), "--headless");
      const Result r = Run(args);
      EXPECT_EQ(r.status, 1);
      const bool headerShown = std::string(command) == "info" && r.out.find("version:") != std::string::npos;
      EXPECT_EQ(headerShown, std::string(command) == "info" &&
                                 (std::string(c.file) == "old.pcx" || std::string(c.file) == "huge.pcx" ||
                                  std::string(c.file) == "rgb.pcx"));
      EXPECT_EQ(r.err, "fbtool: " + Path(c.file) + ": " + c.reason + "\n");
      EXPECT_FALSE(std::filesystem::exists(Path("out.png")));
    }
  }
}

// A 320 x 200 screenshot comes out as the window shows it: 4:3, each pixel a sharp block.
TEST_F(Fbtool, EnlargeShowsAScreenshotAsTheWindowDoes) {
  Bytes shot(platform::kFrameBytes * 3);
  for (int y = 0; y < platform::kHeight; ++y)
    for (int x = 0; x < platform::kWidth; ++x) {
      uint8_t* p = &shot[(y * platform::kWidth + x) * 3];
      p[0] = static_cast<uint8_t>(x), p[1] = static_cast<uint8_t>(y), p[2] = (x ^ y) & 1 ? 255 : 0;
    }
  std::string error;
  ASSERT_TRUE(platform::WritePng(Path("shot.png"), shot.data(), platform::kWidth, platform::kHeight, &error));
  const struct {
    std::vector<std::string> size;
    int w, h;
  } cases[] = {{{}, 640, 480}, {{"960x720"}, 960, 720}, {{"1000x480"}, 640, 480}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.w);
    std::vector<std::string> args = {"enlarge", Path("shot.png"), Path("big.png")};
    args.insert(args.end(), c.size.begin(), c.size.end());
    const Result r = Run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    Png big;
    ASSERT_TRUE(ReadPng(Path("big.png"), &big));
    ASSERT_EQ(big.width, c.w);
    ASSERT_EQ(big.height, c.h);
    // Across, whole columns; down, the middle of each row's band is that row's own colour.
    for (int y = 0; y < platform::kHeight; ++y) {
      const int by = (2 * y + 1) * c.h / (2 * platform::kHeight);
      for (int bx = 0; bx < c.w; ++bx) {
        const int x = bx * platform::kWidth / c.w;
        ASSERT_EQ(Bytes(&big.rgb[(size_t(by) * c.w + bx) * 3], &big.rgb[(size_t(by) * c.w + bx) * 3] + 3),
                  Bytes(&shot[(y * platform::kWidth + x) * 3], &shot[(y * platform::kWidth + x) * 3] + 3))
            << bx << "," << by;
      }
    }
  }
  // Only a screenshot's size is taken.
  const Result again = Run({"enlarge", Path("big.png"), Path("bigger.png")});
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.err, "fbtool: " + Path("big.png") + ": 640 x 480, not a 320 x 200 screenshot\n");
  EXPECT_FALSE(std::filesystem::exists(Path("bigger.png")));
  const Result missing = Run({"enlarge", Path("none.png"), Path("bigger.png")});
  EXPECT_EQ(missing.err, "fbtool: " + Path("none.png") + ": cannot open: No such file or directory\n");
  // A file far larger than any screenshot is not read at all.
  WriteFile(Path("huge.png"), {});
  std::filesystem::resize_file(Path("huge.png"), 20'000'000);
  const Result huge = Run({"enlarge", Path("huge.png"), Path("bigger.png")});
  EXPECT_EQ(huge.status, 1);
  EXPECT_EQ(huge.err, "fbtool: " + Path("huge.png") + ": too large (20000000 bytes, at most 16777216)\n");
}

// A PNG that cannot be written is named once, with the reason.
TEST_F(Fbtool, UnwritableOutputIsNamedOnce) {
  const std::string font = std::string(GR_BINARY_DIR) + "/pictures/font8x8.fnt";
  // The folder does not exist, so the write fails even for a user whom file permissions would not
  // stop. Both inputs are good, which leaves the output as the only thing to complain about.
  const std::string out = "/missing/folder/x.png";
  const std::vector<std::string> cases[] = {
      {"topng", Fixture("im_7x5.pcx"), out},
      {"text", font, "Hi", out},
  };
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(args[0]);
    const Result r = Run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "fbtool: " + out + ": cannot write (No such file or directory)\n");
  }
}

// Every command parses its arguments the same way: the message, then the command's usage line.
TEST_F(Fbtool, UsageErrorsAndHelp) {
  const struct {
    std::vector<std::string> args;
    int status;
    const char* out;  // must appear on standard output
    const char* err;  // must appear on standard error
  } cases[] = {
      {{}, 2, "", "fbtool: no command given"},
      {{"paint"}, 2, "", "fbtool: unknown command 'paint'"},
      {{"pa\x1bint"}, 2, "", "fbtool: unknown command 'pa\\x1Bint'"},
      {{std::string(100, 'p')}, 2, "", "fbtool: unknown command 'pppppppppppppppppppp"},
      {{"--version", "extra"}, 2, "", "fbtool: --version: unexpected argument 'extra'\n"},
      {{"--keys", "k.txt", "info", "a.pcx"}, 2, "", "fbtool: --keys: works only with --headless\n"},
      {{"topng", "a.pcx"},
       2,
       "",
       "fbtool: too few arguments for 'topng'\nusage: fbtool topng FILE.pcx OUT.png\n"},
      {{"info", "a.pcx", "b.pcx"}, 2, "", "fbtool: too many arguments for 'info'"},
      {{"info", "--colour", "a.pcx"}, 2, "", "fbtool: unknown option '--colour'"},
      {{"--bogus", "info", "a.pcx"}, 2, "", "fbtool: unknown option '--bogus'"},
      {{"--trace", "t.jsonl", "info", "a.pcx"}, 2, "", "fbtool: unknown option '--trace'"},
      {{"-C", "/nonexistent-dir", "info", "a.pcx"}, 1, "", "fbtool: -C /nonexistent-dir: "},
      {{"--help"}, 0, "--screenshot N:FILE.png", ""},
      {{"topng", "--help"}, 0, "usage: fbtool topng FILE.pcx OUT.png\n", ""},
      {{"view", "-h"}, 0, "--headless", ""},
      {{"play"}, 2, "", "fbtool: too few arguments for 'play'\nusage: fbtool play FILE.fli [--loop]\n"},
      {{"play", "a.fli", "b.fli"},
       2,
       "",
       "fbtool: too many arguments for 'play'\nusage: fbtool play FILE.fli [--loop]\n"},
      {{"play", "--fast", "a.fli"},
       2,
       "",
       "fbtool: unknown option '--fast'\nusage: fbtool play FILE.fli [--loop]\n"},
      {{"frames", "a.fli"},
       2,
       "",
       "fbtool: too few arguments for 'frames'\nusage: fbtool frames FILE.fli OUTDIR\n"},
      {{"frames", "--loop", "a.fli", "out"},
       2,
       "",
       "fbtool: unknown option '--loop'\nusage: fbtool frames FILE.fli OUTDIR\n"},
      {{"text", "f.fnt", "Hi"},
       2,
       "",
       "fbtool: too few arguments for 'text'\nusage: fbtool text FONT \"TEXT\" OUT.png\n"},
      {{"text", "f.fnt", "", "t.png"},
       2,
       "",
       "fbtool: TEXT is empty\nusage: fbtool text FONT \"TEXT\" OUT.png\n"},
      {{"demo", "a.fnt", "b.fnt"},
       2,
       "",
       "fbtool: too many arguments for 'demo'\nusage: fbtool demo [FONT]\n"},
      {{"play", "--help"}, 0, "usage: fbtool play FILE.fli [--loop]\n", ""},
      {{"--version"}, 0, "fbtool " GR_VERSION "\n", ""},
      {{"enlarge", "a.png"},
       2,
       "",
       "fbtool: too few arguments for 'enlarge'\nusage: fbtool enlarge SHOT.png OUT.png [WIDTHxHEIGHT]\n"},
      {{"enlarge", "a.png", "b.png", "640"}, 2, "", "fbtool: expected a size like 640x480, got '640'\n"},
      {{"enlarge", "a.png", "b.png", "0x480"}, 2, "", "fbtool: expected a size like 640x480, got '0x480'\n"},
      {{"enlarge", "a.png", "b.png", "-640x480"}, 2, "", "fbtool: unknown option '-640x480'\n"},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    const Result r = Run(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    if (c.status == 0) { EXPECT_EQ(r.err, ""); }
  }
  // The help's list of commands holds every command the tool runs, with its usage.
  const Result help = Run({"--help"});
  for (auto commands : {PictureCommands, AnimationCommands, ShowcaseCommands}) {
    for (const FbtoolCommand& c : commands()) {
      EXPECT_NE(help.out.find(std::string("\n  ") + c.name + " " + c.usage + " "), std::string::npos)
          << c.name << " is not listed in:\n"
          << help.out;
    }
  }
}

// The headless view shows the picture at the top left over colour 0 in its own palette;
// what does not fit the screen is cut off.
TEST_F(Fbtool, HeadlessViewScreenshotsThePicture) {
  const Bytes palette = TestPalette();
  Bytes wide;  // 400 x 100: pixel (x, y) has index (x + y) mod 190 + 1, below C0h so stored as itself
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 400; ++x) wide.push_back(static_cast<uint8_t>((x + y) % 190 + 1));
  // In the small picture C2h F0h is a run of two pixels of 240, so its rows are 1, 2, 3 and 240,
  // 240, 6. The wide one never uses index 0, so its pixels differ from the background around it.
  const struct {
    const char* what;
    uint16_t width, height;
    Bytes data;
    const char* warning;
  } cases[] = {
      {"small", 3, 2, {1, 2, 3, 0xC2, 0xF0, 6}, ""},
      {"wider than the screen", 400, 100, wide,
       "only the top-left 320 x 200 pixels of the 400 x 100 picture are shown"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Otherwise a run that wrote no screenshot would be judged by the one the case before it left.
    std::filesystem::remove(Path("shot.png"));
    WriteFile(Path("v.pcx"), Pcx(c.width, c.height, c.data, palette));
    const Result r = Run({"--headless", "--screenshot", "5:" + Path("shot.png"), "view", Path("v.pcx")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(c.warning), std::string::npos) << r.err;
    // The small picture's empty warning matches any text, so this limit is what keeps its error
    // output to one line at most.
    EXPECT_LE(Lines(r.err), 1);
    Png png;
    ASSERT_TRUE(ReadPng(Path("shot.png"), &png));
    ASSERT_EQ(png.width, 320);
    ASSERT_EQ(png.height, 200);

    // The expected pixels are decoded here independently of the program, from the same bytes that
    // went into the file.
    Bytes indices;
    for (size_t i = 0; i < c.data.size(); ++i) {
      // The low six bits are the count and the next byte is the value: C2h F0h gives 240 twice.
      // The extra step of i passes over the value, which would otherwise be read as a new code. A
      // count must not be the last byte of a case's data.
      if (c.data[i] >= 0xC0) {
        indices.insert(indices.end(), c.data[i] & 0x3F, c.data[i + 1]);
        ++i;
      } else {
        indices.push_back(c.data[i]);
      }
    }
    // Counted and checked once, since a shifted picture would otherwise report up to 192,000 bytes
    // one by one.
    int wrong = 0;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        // Rows in `indices` are as long as the picture, not the screen: row 1 of the wide one
        // starts at 400, and its columns 320 to 399 are never looked at. Below its 100 rows, and
        // around the small picture, colour 0 is expected.
        const uint8_t index = (x < c.width && y < c.height) ? indices[size_t(y) * c.width + x] : 0;
        for (int k = 0; k < 3; ++k) wrong += png.rgb[(y * 320 + x) * 3 + k] != palette[index * 3 + k];
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace

namespace fbtool_test {
namespace {

// Commands that only read or convert files take no window, so they run where there is no
// display and without --headless; the help of every command lists only options fbtool takes.
TEST_F(Fbtool, FileCommandsNeedNoDisplayAndHelpListsOnlyFbtoolsOptions) {
  WriteFile(Path("grey.pcx"), Pcx(5, 1, {0x00, 0x04, 0x07, 0xC1, 0xFF, 0x80}));
  const std::string font = std::string(GR_BINARY_DIR) + "/pictures/font8x8.fnt";
  // Held in an optional so that the changed environment can be ended before the help is tried, not
  // only at the end of the test.
  std::optional<testsupport::ScopedEnvironment> noDisplay;
  noDisplay.emplace("DISPLAY", ":31999");  // names no server
  noDisplay->Set("WAYLAND_DISPLAY", nullptr);
  // SDL can be told through this variable to use a driver that needs no display, and then view
  // might start after all.
  noDisplay->Set("SDL_VIDEODRIVER", nullptr);
  // None of these has --headless. The failing view is the counter-check: if it succeeded, the
  // environment would still offer a display and the other three would prove nothing.
  const struct {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"info", Path("grey.pcx")}, 0},
      {{"topng", Path("grey.pcx"), Path("grey.png")}, 0},
      {{"text", font, "Hi", Path("hi.png")}, 0},
      {{"view", Path("grey.pcx")}, 1},  // it shows a window, so here it cannot start
  };
  for (const auto& c : cases) {
    const Result r = Run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args[0] << ": " << r.err;
  }
  noDisplay.reset();
  // The first element names its type so that the type of the whole list can be deduced; the bare
  // braces after it are converted to match.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"info", "--help"}, {"view", "-h"}, {"demo", "--help"}}) {
    const Result r = Run(args);
    EXPECT_EQ(r.status, 0) << args[0];
    // The spaces around the name match the option's own entry in the list, not a mention of it
    // inside another option's text.
    EXPECT_NE(r.out.find("  --headless "), std::string::npos) << args[0];
    // fbtool refuses --trace as an unknown option, as the usage test checks, so its help must not
    // offer it.
    EXPECT_EQ(r.out.find("--trace"), std::string::npos) << args[0];
  }
}

}  // namespace
}  // namespace fbtool_test
