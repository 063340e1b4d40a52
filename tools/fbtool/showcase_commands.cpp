// fbtool's showcase commands: text drawn with an 8 x 8 font, and an interactive demo of the
// library (primitives, a scaled and turning sprite, text, held keys and the mouse pointer).
#include "tools/fbtool/showcase_commands.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "fb/fb.h"
#include "platform/machine/platform.h"
#include "platform/png/png_writer.h"
#include "tools/fbtool/key_names.h"
#include "tools/fbtool/session.h"

namespace {

using fbtool::Fail;

constexpr const char* kTextUsage = "FONT \"TEXT\" OUT.png";
constexpr const char* kTextSummary =
    "Draws TEXT with an 8 x 8 font file and writes the cells it covers as a PNG.";
constexpr const char* kDemoUsage = "[FONT]";
constexpr const char* kDemoSummary =
    "An interactive showcase of the library in a window; Escape quits. FONT defaults to font8x8.fnt.";

constexpr uint16_t kFontBytes = 1792;
constexpr char kEscape = 27;
constexpr uint8_t kWhite = 15;
// Characters of the "Keys held:" line the names may take, up to the panel's edge.
constexpr size_t kHeldKeysRoom = 27;

// The shell hands over UTF-8; the font is indexed by Latin-1 codes. Characters past U+00FF
// have no glyph and become '?'.
std::string Latin1FromUtf8(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<uint8_t>(text[i]);
    uint32_t code = c;
    size_t length = 1;
    if (c >= 0xF0) {
      length = 4;
    } else if (c >= 0xE0) {
      length = 3;
    } else if (c >= 0xC0) {
      length = 2;
      if (i + 1 < text.size()) code = (c & 0x1F) << 6 | (static_cast<uint8_t>(text[i + 1]) & 0x3F);
    } else if (c >= 0x80) {
      code = '?';  // a stray continuation byte
    }
    out.push_back(code <= 0xFF && length <= 2 ? static_cast<char>(code) : '?');
    i += length;
  }
  return out;
}

// Checks the font file and loads it into a fresh block; 0 (and the reason said) when it fails.
Segment LoadFont(const std::string& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) {
    Fail(path, "cannot read it");
    return 0;
  }
  if (size != kFontBytes) {
    fbtool::Warn(path, "is " + std::to_string(size) + " bytes, not the 1792 of an 8 x 8 font of 224 glyphs");
  }
  const Segment font = FbAllocBlock(kFontBytes);
  if (font == 0) {
    Fail(path, "no room in DOS memory for the font");
    return 0;
  }
  for (uint16_t i = 0; i < kFontBytes; ++i) FbPoke(font, i, 0);
  const fbtool::ShortName shortName(path);
  if (!shortName.ok()) {
    Fail(path, "cannot give the file a short name for the library");
    return 0;
  }
  FbLoadFont(shortName.name(), font, 0);
  return font;
}

int Text(const std::vector<std::string>& args, const platform::HostOptions& host) {
  std::vector<std::string> plain;
  int status = 0;
  if (!fbtool::TakeArguments(args, 3, 3, "text", kTextUsage, kTextSummary, &plain, &status)) return status;
  const std::string &fontPath = plain[0], &out = plain[2];
  const std::string text = Latin1FromUtf8(plain[1]);
  if (text.empty()) return fbtool::UsageError("TEXT is empty", "text", kTextUsage);

  platform::HostOptions headless = host;
  headless.headless = true;
  headless.screenshots.clear();
  fbtool::Session session;
  std::string error;
  if (!session.Start(headless, &error)) return Fail("headless machine", error);
  const Segment font = LoadFont(fontPath);
  if (font == 0) return platform::kExitStartFailure;
  FbSetMode(0x13);
  FbClear();
  // Text longer than a row of 40 cells goes on at the left of the next text row (the library
  // alone would go on one pixel row down, over the first row); the picture is as wide and as
  // tall as the cells used, at most the screen's 25 text rows.
  for (size_t row = 0; row * 40 < text.size() && row < 25; ++row) {
    FbDrawText(0, static_cast<int16_t>(row * 8), kWhite, text.substr(row * 40, 40), font, 0);
  }
  FbFlip();
  const int cells = static_cast<int>(text.size());
  const int width = std::min(cells, 40) * 8;
  const int height = std::min((cells + 39) / 40 * 8, platform::kHeight);
  std::vector<uint8_t> screen(platform::kFrameBytes * 3), rgb;
  platform::Current().RenderRgb(screen.data());
  for (int y = 0; y < height; ++y) {
    rgb.insert(rgb.end(), screen.begin() + y * platform::kWidth * 3,
               screen.begin() + (y * platform::kWidth + width) * 3);
  }
  if (!platform::WritePng(out, rgb.data(), width, height, &error)) return Fail(error);
  return platform::kExitOk;
}

// The demo's font: the one named, or font8x8.fnt here, in pictures/ beside the program (a build
// tree), or in <prefix>/share/giftrelay-fb for a program installed as <prefix>/bin/fbtool.
std::string FindFont(const std::vector<std::string>& plain) {
  if (!plain.empty()) return plain[0];
  std::vector<std::filesystem::path> candidates = {"font8x8.fnt", "pictures/font8x8.fnt"};
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    candidates.push_back(self.parent_path() / "pictures" / "font8x8.fnt");
    candidates.push_back(self.parent_path().parent_path() / "share" / "giftrelay-fb" / "font8x8.fnt");
  }
  for (const auto& c : candidates) {
    if (std::filesystem::is_regular_file(c, ec)) return c.string();
  }
  return "";
}

struct Demo {
  Segment font = 0;
  Segment sprite = 0;
  int frame = 0;

  void Write(int x, int y, uint8_t colour, const std::string& text) const {
    if (font != 0) FbDrawText(static_cast<int16_t>(x), static_cast<int16_t>(y), colour, text, font, 0);
  }

  // A small gift: a box with a ribbon cross and a bow, captured as an image block.
  void MakeSprite() {
    FbClear();
    FbFillBox(0, 0, 24, 24, 0);
    FbFillBox(2, 6, 20, 17, 40);
    FbFillBox(11, 6, 3, 17, 15);
    FbFillBox(2, 13, 20, 3, 15);
    FbCircle(9, 4, 2, 14);
    FbCircle(15, 4, 2, 14);
    sprite = FbAllocBlock(4 + 25 * 26);
    if (sprite != 0) FbGetImage(0, 0, 25, 25, sprite, 0);
  }

  void Panel(int x, int y, int w, int h, const std::string& title) const {
    FbBevelFillBox(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(w),
                   static_cast<int16_t>(h), 8, 7, 15, 17);
    Write(x + 4, y + 3, 14, title);
  }

  void Primitives(int x, int y) const {
    Panel(x, y, 104, 96, "Primitives");
    for (int i = 0; i < 8; ++i) {
      FbLine(static_cast<int16_t>(x + 6), static_cast<int16_t>(y + 90), static_cast<int16_t>(x + 6 + i * 6),
             static_cast<int16_t>(y + 44), static_cast<int16_t>(32 + i * 4));
    }
    FbBox(static_cast<int16_t>(x + 6), static_cast<int16_t>(y + 14), 26, 20, 12);
    FbFillBox(static_cast<int16_t>(x + 36), static_cast<int16_t>(y + 14), 26, 20, 9);
    const int r = 10 + static_cast<int>(4 * std::sin(frame * 0.08));
    FbCircle(static_cast<int16_t>(x + 82), static_cast<int16_t>(y + 26), static_cast<int16_t>(r), 10);
    const double a = frame * 0.05;
    auto corner = [&](double k) {
      return FbPoint{static_cast<int16_t>(x + 76 + 18 * std::cos(a + k)),
                     static_cast<int16_t>(y + 68 + 18 * std::sin(a + k))};
    };
    FbFillTriangle(corner(0), corner(2.1), corner(4.2), 44);
  }

  void Sprites(int x, int y) const {
    Panel(x, y, 100, 96, "Sprites");
    if (sprite == 0) return;
    const int size = 16 + static_cast<int>(16 * (1 + std::sin(frame * 0.06)));
    FbScaleImageTransparent(static_cast<int16_t>(x + 26 - size / 2), static_cast<int16_t>(y + 50 - size / 2),
                            static_cast<int16_t>(size), static_cast<int16_t>(size), sprite, 0, 0);
    FbRotateImageTransparent(static_cast<int16_t>(x + 74), static_cast<int16_t>(y + 50),
                             static_cast<float>(frame * 0.04), sprite, 0, 0);
    Write(x + 6, y + 84, 7, "scale  turn");
  }

  void Letters(int x, int y) const {
    Panel(x, y, 104, 96, "Text");
    Write(x + 4, y + 16, kWhite, "8x8 font");
    // The six Nordic letters of code page 437, moved to the font's Latin-1 codes.
    std::string nordic = "\x8E\x99\x8F \x84\x94\x86";
    FbToLatin1(nordic);
    Write(x + 4, y + 28, 11, nordic);
    for (int row = 0; row < 4; ++row) {
      std::string codes;
      for (int c = 0; c < 12; ++c) codes.push_back(static_cast<char>(33 + row * 12 + c));
      Write(x + 4, y + 42 + row * 10, static_cast<uint8_t>(48 + row * 8), codes);
    }
  }

  void ColourTable(int y) const {
    Panel(2, y, 316, 34, "Colour table");
    for (int i = 0; i < 256; ++i) {
      FbVLine(static_cast<int16_t>(32 + i), static_cast<int16_t>(y + 14), static_cast<int16_t>(y + 29),
              static_cast<int16_t>(i));
    }
  }

  void Input(int y) const {
    Panel(2, y, 316, 44, "Input");
    // Whole names only, as many as the line has room for.
    std::string held;
    for (int16_t code = 1; code < 128; ++code) {
      if (!KbKeyDown(code)) continue;
      const std::string name = fbtool::KeyName(code);
      if (held.size() + name.size() <= kHeldKeysRoom) held += name + " ";
    }
    Write(8, y + 16, kWhite, "Keys held: " + (held.empty() ? std::string("none") : held));
    MouseRecord m;
    MouseState(m);
    char mouse[48];
    std::snprintf(mouse, sizeof mouse, "Mouse: %3d,%3d  buttons %d", m.x, m.y, m.buttons);
    Write(8, y + 28, kWhite, mouse);
    Write(236, y + 28, 7, "Esc quits");
  }

  // An arrow with a dark outline at the pointer; driver x units are half pixels in mode 13h.
  static void Pointer() {
    MouseRecord m;
    MouseState(m);
    const int px = m.x / 2, py = m.y;
    for (int row = 0; row < 10; ++row) {
      const int width = row < 7 ? row + 1 : 10 - row;
      FbHLine(static_cast<int16_t>(px - 1), static_cast<int16_t>(py + row), static_cast<int16_t>(px + width),
              0);
      FbHLine(static_cast<int16_t>(px), static_cast<int16_t>(py + row), static_cast<int16_t>(px + width - 1),
              kWhite);
    }
  }

  void Draw() const {
    FbClearColor(1);
    FbBevelFillBox(0, 0, 320, 14, 8, 7, 15, 19);
    Write(8, 3, kWhite, "Gift Relay library showcase");
    Primitives(2, 16);
    Sprites(110, 16);
    Letters(214, 16);
    ColourTable(114);
    Input(152);
    Pointer();
  }
};

int RunDemo(const std::vector<std::string>& args, const platform::HostOptions& host) {
  std::vector<std::string> plain;
  int status = 0;
  if (!fbtool::TakeArguments(args, 0, 1, "demo", kDemoUsage, kDemoSummary, &plain, &status)) return status;
  const std::string fontPath = FindFont(plain);
  if (fontPath.empty()) fbtool::Warn("font8x8.fnt", "not found; the demo shows no text (give FONT)");

  fbtool::Session session;
  std::string error;
  if (!session.Start(host, &error)) return Fail(host.headless ? "headless machine" : "window", error);
  Demo demo;
  if (!fontPath.empty()) {
    demo.font = LoadFont(fontPath);
    if (demo.font == 0) return platform::kExitStartFailure;
  }
  FbSetMode(0x13);
  demo.MakeSprite();
  KbInstall();
  if (MouseReset() == -1) { MouseSetRange(0, 639, 0, 199); }
  platform::Machine& machine = platform::Current();
  // Headless, the demo runs until its last screenshot is taken (one frame when none is asked
  // for), or with --max-retraces until that retrace.
  const int64_t last = std::max<int64_t>(0, fbtool::LastRetraceShown(host));
  bool quit = false;
  while (!quit) {
    demo.Draw();
    FbWaitRetrace();
    FbFlip();
    ++demo.frame;
    while (std::optional<std::string> key = machine.PollKey()) quit = quit || *key == std::string(1, kEscape);
    quit = quit || machine.QuitRequested() ||
           (host.headless && machine.Ticks() / platform::kTicksPerRetrace > last);
  }
  FbSetMode(3);
  return platform::kExitOk;
}

}  // namespace

std::vector<FbtoolCommand> ShowcaseCommands() {
  return {
      {"text", kTextUsage, kTextSummary, Text},
      {"demo", kDemoUsage, kDemoSummary, RunDemo},
  };
}
