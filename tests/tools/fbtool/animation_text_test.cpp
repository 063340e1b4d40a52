// fbtool run as a program: its animation, text and demo commands, their pictures and errors.
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/machine/platform.h"
#include "tests/fb/extra/fli_writer.h"
#include "tests/tools/fbtool/fbtool_run.h"

namespace {

using namespace fbtool_test;
using FbtoolAnimation = Fbtool;
using FbtoolText = Fbtool;

// Headless, a command that shows something ends by itself once its last screenshot is taken.
const std::vector<std::string> kHeadless = {"--headless"};

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// What the display shows at one moment: the frame's indices and the colour table's 64-level values.
struct Moment {
  Bytes pixels;
  Bytes colours;  // 256 x 3
};

constexpr uint16_t kSpeed = 4;  // retraces a frame

// Four frames that go through every kind of chunk the tool sees in practice: a full colour
// table with a byte-run picture, a line delta, one colour changed with a line delta, and a
// black frame. `moments` gets what each frame should show.
fliw::Animation FourFrames(std::vector<Moment>* moments) {
  Bytes colours;
  for (int i = 0; i < 256; ++i)
    colours.insert(colours.end(), {uint8_t(i / 4), uint8_t((i * 7) % 64), uint8_t(63 - i / 4)});
  const Bytes p0 = fliw::TestPicture(0), p1 = fliw::TestPicture(1), p2 = fliw::TestPicture(2);
  fliw::Animation a;
  a.speed = kSpeed;
  a.frames.push_back({{fliw::RampColours(), fliw::ByteRun(p0.data())}, {}});
  moments->push_back({p0, colours});
  a.frames.push_back({{fliw::LineDelta(p0.data(), p1.data())}, {}});
  moments->push_back({p1, colours});
  // Entry 16 is the band at the top-left corner: it turns red from the third frame on.
  a.frames.push_back({{fliw::Colours({{16, {63, 0, 0}}}), fliw::LineDelta(p1.data(), p2.data())}, {}});
  colours[48] = 63, colours[49] = 0, colours[50] = 0;
  moments->push_back({p2, colours});
  a.frames.push_back({{fliw::Black()}, {}});
  moments->push_back({Bytes(fliw::kFrameBytes, 0), colours});
  return a;
}

// The number of pixels of `png` that differ from the moment as the display widens it.
int WrongPixels(const Png& png, const Moment& m) {
  if (png.width != 320 || png.height != 200) return -1;
  int wrong = 0;
  for (int p = 0; p < fliw::kFrameBytes; ++p) {
    for (int k = 0; k < 3; ++k)
      wrong += png.rgb[p * 3 + k] != platform::Expand6(m.colours[m.pixels[p] * 3 + k]);
  }
  return wrong;
}

std::array<uint8_t, 3> PixelAt(const Png& png, int x, int y) {
  const size_t at = (size_t(y) * png.width + x) * 3;
  return {png.rgb[at], png.rgb[at + 1], png.rgb[at + 2]};
}

std::string Frame(const std::string& dir, int n) {
  char name[32];
  std::snprintf(name, sizeof name, "/frame_%04d.png", n);
  return dir + name;
}

TEST_F(FbtoolAnimation, FramesWritesEachFrameThroughTheColoursOfItsMoment) {
  std::vector<Moment> moments;
  fliw::Save(Path("a.fli"), fliw::Write(FourFrames(&moments)));
  const std::string out = Path("frames/deeper");  // made as needed
  const Result r = Run({"frames", Path("a.fli"), out});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "4 frames written to " + out + "\n");
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    Png png;
    ASSERT_TRUE(ReadPng(Frame(out, n), &png));
    EXPECT_EQ(WrongPixels(png, moments[n - 1]), 0);
  }
  // A few pixels spelled out, in case the model above widens colours as wrongly as the tool.
  const struct {
    int frame, x, y;
    std::array<uint8_t, 3> rgb;
  } pixels[] = {
      {2, 0, 0, {0x10, 0xC3, 0xEF}},  // ramp entry 16: 4, 48, 59
      {3, 0, 0, {0xFF, 0, 0}},        // entry 16 turned red
      {4, 319, 199, {0, 0, 0xFF}},    // ramp entry 0
  };
  for (const auto& p : pixels) {
    Png png;
    ASSERT_TRUE(ReadPng(Frame(out, p.frame), &png));
    EXPECT_EQ(PixelAt(png, p.x, p.y), p.rgb) << "frame " << p.frame;
  }
  EXPECT_FALSE(std::filesystem::exists(Frame(out, 5)));
}

// Frame k of a pass is on the display from retrace 4(k - 1) to 4k; the shots are taken in the
// middle of those spans. A loop starts again from the first frame, which brings back its colours.
TEST_F(FbtoolAnimation, HeadlessPlayShowsTheFrameOfEachMoment) {
  std::vector<Moment> moments;
  fliw::Save(Path("a.fli"), fliw::Write(FourFrames(&moments)));
  const struct {
    bool loop;
    std::vector<std::pair<int, int>> shots;  // retrace, frame shown (1-based)
  } cases[] = {
      {false, {{2, 1}, {6, 2}, {10, 3}, {14, 4}, {30, 4}}},
      {true, {{2, 1}, {10, 3}, {18, 1}, {22, 2}, {30, 4}, {34, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.loop ? "--loop" : "once");
    std::vector<std::string> args = kHeadless;
    for (const auto& [retrace, frame] : c.shots) {
      args.insert(args.end(), {"--screenshot",
                               std::to_string(retrace) + ":" + Path("s" + std::to_string(retrace) + ".png")});
    }
    args.insert(args.end(), {"play", Path("a.fli")});
    if (c.loop) args.push_back("--loop");
    const Result r = Run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    for (const auto& [retrace, frame] : c.shots) {
      SCOPED_TRACE("retrace " + std::to_string(retrace));
      Png png;
      ASSERT_TRUE(ReadPng(Path("s" + std::to_string(retrace) + ".png"), &png));
      EXPECT_EQ(WrongPixels(png, moments[frame - 1]), 0) << "expected frame " << frame;
      std::filesystem::remove(Path("s" + std::to_string(retrace) + ".png"));
    }
  }
}

// Escape during the second frame stops a loop after that frame's time; the display keeps it.
TEST_F(FbtoolAnimation, EscapeStopsALoop) {
  std::vector<Moment> moments;
  fliw::Save(Path("a.fli"), fliw::Write(FourFrames(&moments)));
  WriteFile(Path("keys.txt"), {'6', ' ', 'E', 's', 'c', '\n'});
  const Result r = Run(Join(kHeadless, {"--keys", Path("keys.txt"), "--screenshot", "50:" + Path("s.png"),
                                        "play", Path("a.fli"), "--loop"}));
  EXPECT_EQ(r.status, 0) << r.err;
  Png png;
  ASSERT_TRUE(ReadPng(Path("s.png"), &png));
  EXPECT_EQ(WrongPixels(png, moments[1]), 0);
}

// A file that promises more frames than it holds: what could be decoded is written, then one
// line names the first frame that could not be.
TEST_F(FbtoolAnimation, MissingFramesAreReportedAfterTheOnesThatDecode) {
  std::vector<Moment> moments;
  fliw::Animation a = FourFrames(&moments);
  a.frames.resize(2);
  a.frameCount = 4;
  fliw::Save(Path("short.fli"), fliw::Write(a));
  const std::string line = "fbtool: " + Path("short.fli") +
                           ": frame 3 of 4 could not be decoded (a malformed or unsupported chunk)\n";

  const Result frames = Run({"frames", Path("short.fli"), Path("out")});
  EXPECT_EQ(frames.status, 1);
  EXPECT_EQ(frames.err, line);
  Png png;
  ASSERT_TRUE(ReadPng(Frame(Path("out"), 2), &png));
  EXPECT_EQ(WrongPixels(png, moments[1]), 0);
  EXPECT_FALSE(std::filesystem::exists(Frame(Path("out"), 3)));

  const Result play = Run(Join(kHeadless, {"play", Path("short.fli")}));
  EXPECT_EQ(play.status, 1);
  EXPECT_EQ(play.err, line);
  const Result loop =
      Run(Join(kHeadless, {"--screenshot", "60:" + Path("s.png"), "play", Path("short.fli"), "--loop"}));
  EXPECT_EQ(loop.status, 1);
  EXPECT_EQ(loop.err, line);
}

TEST_F(FbtoolAnimation, BadFilesGiveOneLineAndStatusOne) {
  std::filesystem::create_directory(Path("folder.fli"));
  WriteFile(Path("short.fli"), {0x80, 0, 0, 0, 0x11, 0xAF});
  WriteFile(Path("text.fli"), Bytes(200, 'x'));
  WriteFile(Path("flc.fli"), [] {
    Bytes b = fliw::Write(fliw::Animation{});
    b[4] = 0x12;  // the type word of the later format with other chunk types
    return b;
  }());
  fliw::Save(Path("good.fli"), fliw::Write(fliw::MovingPicture(2)));
  WriteFile(Path("file"), {1});
  const struct {
    const char* command;
    const char* file;
    const char* subject;  // the file named in the line
    const char* reason;
  } cases[] = {
      {"play", "missing.fli", "missing.fli", "cannot open: No such file or directory"},
      {"frames", "missing.fli", "missing.fli", "cannot open: No such file or directory"},
      {"play", "short.fli", "short.fli", "too short for an FLI header (128 bytes)"},
      {"frames", "short.fli", "short.fli", "too short for an FLI header (128 bytes)"},
      {"play", "text.fli", "text.fli", "not an FLI animation (its type word is not AF11h)"},
      {"frames", "flc.fli", "flc.fli", "not an FLI animation (its type word is not AF11h)"},
      {"play", "folder.fli", "folder.fli", "is a folder, not a file"},
      {"frames", "good.fli", "file/out", "cannot make the folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.file);
    std::vector<std::string> args = kHeadless;
    args.insert(args.end(), {c.command, Path(c.file)});
    if (std::string(c.command) == "frames") args.push_back(Path("file/out"));
    const Result r = Run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "fbtool: " + Path(c.subject) + ": " + c.reason + "\n");
    EXPECT_EQ(r.out, "");
  }
}

// `info` of an animation walks a pass as the player does and says where it stops; a file of
// the later variant gets the one line that play and frames give it.
TEST_F(FbtoolAnimation, InfoExplainsAnAnimationFrameByFrame) {
  auto file = [](auto change) {
    fliw::Animation a = fliw::MovingPicture(3);
    a.frames.insert(a.frames.begin(), fliw::Frame{{fliw::Raw(3, Bytes(10, 0))}, {}, fliw::kPrefixType});
    a.frames[1].chunks[0] = fliw::WithExtra(a.frames[1].chunks[0], {0});  // one pad byte
    change(a);
    return fliw::Write(a);
  };
  Bytes truncated = file([](fliw::Animation&) {});
  truncated.resize(truncated.size() - 100);
  const struct {
    const char* what;
    Bytes bytes;
    int status;
    std::vector<std::string> shown;
    std::string error;
  } cases[] = {
      {"played whole",
       file([](fliw::Animation&) {}),
       0,
       {"magic:           AF11h (FLI)", "frames:          3", "speed:           2 retraces a frame",
        "(not a frame):   at 128, F100h (prefix), 32 bytes - stepped over by its size",
        "frame 1:         at 160, F1FAh, 18,631 bytes, 2 chunks: 11 15 - played",
        "frame 3:         at 19,603, F1FAh, 808 bytes, 1 chunk: 12 - played",
        "player:          plays all 3 frames"},
       ""},
      {"an unknown chunk",
       file([](fliw::Animation& a) {
         a.frames[2].chunks.push_back(fliw::Raw(7, {1, 2}));
       }),
       1,
       {"frame 2:         at 18,791, F1FAh, 820 bytes, 2 chunks: 12 7 - not played"},
       "frame 2 of 3 is not played: chunk type 7 at offset 19,603 is not one the player decodes"},
      {"a chunk past its frame",
       file([](fliw::Animation& a) { a.frames[3].chunks[0].size = 5000; }),
       1,
       {"frame 3:         at 19,603, F1FAh, 808 bytes, 1 chunk: 12 - malformed"},
       "frame 3 of 3 is malformed: a size points back into its header or past its frame or the file"},
      {"cut short",
       truncated,
       1,
       {"frame 2:         at 18,791, F1FAh, 812 bytes, 1 chunk: 12 - played"},
       "frame 3 of 3 is malformed: a size points back into its header or past its frame or the file"},
      {"the later variant",
       file([](fliw::Animation& a) { a.magic = 0xAF12; }),
       1,
       {"magic:           AF12h (the later variant, with 256-level colour and word-delta chunks)"},
       "not an FLI animation (its type word is not AF11h)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(Path("x.fli"), c.bytes);
    const Result r = Run({"info", Path("x.fli")});
    EXPECT_EQ(r.status, c.status);
    for (const std::string& s : c.shown)
      EXPECT_NE(r.out.find(s + "\n"), std::string::npos) << s << "\n" << r.out;
    EXPECT_EQ(r.err, c.error.empty() ? "" : "fbtool: " + Path("x.fli") + ": " + c.error + "\n");
  }
  // The later variant: play and frames refuse it with info's line, before showing anything.
  WriteFile(Path("x.fli"), cases[4].bytes);
  for (const std::vector<std::string>& args :
       {Join(kHeadless, {"play", Path("x.fli")}),
        std::vector<std::string>{"frames", Path("x.fli"), Path("out")}}) {
    const Result r = Run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "fbtool: " + Path("x.fli") + ": " + cases[4].error + "\n");
    EXPECT_FALSE(std::filesystem::exists(Path("out/frame_0001.png")));
  }
}

// The font the game is built with; its glyph for code c is the 8 bytes at (c - 32) * 8, the
// top row first and the leftmost pixel in the high bit.
std::string FontPath() { return std::string(GR_BINARY_DIR) + "/pictures/font8x8.fnt"; }

TEST_F(FbtoolText, TextDrawsTheGlyphBitsOfEachCell) {
  const std::string font = Slurp(FontPath());
  ASSERT_EQ(font.size(), 1792u) << "build the pictures target first";
  uint8_t standard[768];
  platform::DefaultColours(standard);
  const std::array<uint8_t, 3> ink = {platform::Expand6(standard[45]), platform::Expand6(standard[46]),
                                      platform::Expand6(standard[47])};
  const std::array<uint8_t, 3> paper = {platform::Expand6(standard[0]), platform::Expand6(standard[1]),
                                        platform::Expand6(standard[2])};
  std::string long41;
  for (int i = 0; i < 41; ++i) long41.push_back(static_cast<char>('A' + i % 26));
  const struct {
    const char* what;
    std::string text;   // as given on the command line (UTF-8)
    std::string codes;  // the font codes drawn, one a cell
    int width, height;
  } cases[] = {
      {"ASCII", "Hi!", "Hi!", 24, 8},
      {"Latin-1 letters from UTF-8", "\xC3\xA4\xC3\x85", "\xE4\xC5", 16, 8},
      {"no glyph past U+00FF", "a\xE2\x82\xAC", "a?", 16, 8},
      {"a control code leaves its cell blank", "a\tb", "a\tb", 24, 8},
      {"41 cells go on a second text row", long41, long41, 320, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(Path("t.png"));
    const Result r = Run({"text", FontPath(), c.text, Path("t.png")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    Png png;
    ASSERT_TRUE(ReadPng(Path("t.png"), &png));
    ASSERT_EQ(png.width, c.width);
    ASSERT_EQ(png.height, c.height);
    int wrong = 0, inked = 0;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const size_t cell = size_t(y / 8) * 40 + x / 8;
        const auto code = static_cast<uint8_t>(cell < c.codes.size() ? c.codes[cell] : ' ');
        const bool set =
            code >= 32 && (static_cast<uint8_t>(font[(code - 32) * 8 + y % 8]) & (0x80 >> (x % 8)));
        inked += set;
        wrong += PixelAt(png, x, y) != (set ? ink : paper);
      }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(inked, 0);
  }
}

TEST_F(FbtoolText, DemoScreenshotsShowAMovingShowcase) {
  // Run in an empty folder: without FONT the demo finds the font beside the program.
  const Result r =
      Run(Join(kHeadless, {"-C", dir_, "--screenshot", "3:a.png", "--screenshot", "40:b.png", "demo"}));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  Png a, b;
  ASSERT_TRUE(ReadPng(Path("a.png"), &a));
  ASSERT_TRUE(ReadPng(Path("b.png"), &b));
  ASSERT_EQ(a.width, 320);
  ASSERT_EQ(a.height, 200);
  std::set<std::array<uint8_t, 3>> colours;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) colours.insert(PixelAt(a, x, y));
  EXPECT_GT(colours.size(), 64u);  // the colour table alone shows most of the 256 entries
  EXPECT_NE(a.rgb, b.rgb);         // the shapes and the sprite move

  // The font named is the same one.
  const Result named = Run(Join(kHeadless, {"--screenshot", "3:" + Path("c.png"), "demo", FontPath()}));
  EXPECT_EQ(named.status, 0) << named.err;
  Png c;
  ASSERT_TRUE(ReadPng(Path("c.png"), &c));
  EXPECT_EQ(c.rgb, a.rgb);
}

// Installed, fbtool is <prefix>/bin/fbtool and the library's font <prefix>/share/giftrelay-fb.
TEST_F(FbtoolText, TheInstalledDemoFindsTheInstalledFont) {
  namespace fs = std::filesystem;
  const fs::path prefix = Path("prefix");
  fs::create_directories(prefix / "bin");
  fs::create_directories(prefix / "share" / "giftrelay-fb");
  fs::create_directories(Path("empty"));
  fs::copy_file(GR_FBTOOL, prefix / "bin" / "fbtool");
  fs::copy_file(FontPath(), prefix / "share" / "giftrelay-fb" / "font8x8.fnt");
  testsupport::ProgramCall call(prefix / "bin" / "fbtool",
                                {"--headless", "--screenshot", "3:installed.png", "demo"});
  call.folder = Path("empty");
  const testsupport::ProgramResult run = testsupport::RunProgram(call);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "") << "the installed font was not found";
  const Result named = Run(Join(kHeadless, {"--screenshot", "3:" + Path("named.png"), "demo", FontPath()}));
  ASSERT_EQ(named.status, 0) << named.err;
  Png installed, withFont;
  ASSERT_TRUE(ReadPng(Path("empty/installed.png"), &installed));
  ASSERT_TRUE(ReadPng(Path("named.png"), &withFont));
  EXPECT_EQ(installed.rgb, withFont.rgb);
}

TEST_F(FbtoolText, MissingFontsGiveOneLineAndStatusOne) {
  const std::string missing = Path("none.fnt");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"text", missing, "Hi", Path("t.png")},
        Join(kHeadless, {"--screenshot", "2:" + Path("t.png"), "demo", missing})}) {
    SCOPED_TRACE(args[0] == "text" ? "text" : "demo");
    const Result r = Run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "fbtool: " + missing + ": cannot read it\n");
    EXPECT_FALSE(std::filesystem::exists(Path("t.png")));
  }
}

}  // namespace
