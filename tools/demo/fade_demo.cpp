// A first program on the library: a test pattern drawn with FbClearColor and direct writes into
// the back buffer, shown with a fade in and a fade out, in the window or headless.
#include <cstdio>
#include <string>

#include "fb/fb.h"

namespace {

void DrawPattern(Segment back, Segment palette) {
  FbClearColor(16);
  // Sixteen vertical bars of ramps, one ramp per colour channel mix, drawn byte by byte.
  for (int y = 20; y < 180; ++y)
    for (int x = 0; x < 320; ++x)
      FbPoke(back, static_cast<uint16_t>(y * 320 + x), static_cast<uint8_t>(x / 20 * 16 + (y - 20) / 10));
  for (int i = 0; i < 256; ++i) {
    const int bar = i / 16, level = (i % 16) * 4 + 3;
    FbPoke(palette, static_cast<uint16_t>(3 * i), static_cast<uint8_t>(bar & 1 ? level : 0));
    FbPoke(palette, static_cast<uint16_t>(3 * i + 1), static_cast<uint8_t>(bar & 2 ? level : 0));
    FbPoke(palette, static_cast<uint16_t>(3 * i + 2),
           static_cast<uint8_t>(bar & 4    ? level
                                : bar == 0 ? level
                                           : 0));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::printf("fade-demo %s\n", giftrelay::kVersion);
    return 0;
  }
  const platform::ParseResult parsed = platform::ParseHostOptions(argc, argv);
  const std::string what = parsed.error.empty() ? platform::UnexpectedArgument(parsed.rest) : parsed.error;
  if (!what.empty()) {
    std::fprintf(stderr, "fade-demo: %s\nTry 'fade-demo --help'.\n", what.c_str());
    return platform::kExitUsage;
  }
  if (parsed.options.help) {
    std::printf("usage: fade-demo [options]\nFades a test pattern in and out.\n\n%s",
                platform::HostOptionsHelp().c_str());
    return 0;
  }
  return FbRunProgram("fade-demo", parsed.options, [] {
    const int32_t keep = 65536;
    if (FbOpen(keep) == 0) {
      std::fprintf(stderr, "fade-demo: not enough memory for the back buffer\n");
      return platform::kExitStartFailure;
    }
    FbSetMode(kFbModeGraphics);
    const Segment palette = FbAllocBlock(768);
    DrawPattern(FbBufferSegment(), palette);
    FbBlackPalette();
    FbFlip();
    FbFadeIn(1, palette, 0);
    FbSleep(1);
    FbFadeOut(1);
    FbFreeBlock(palette);
    FbSetMode(kFbModeText);
    FbClose();
    return platform::kExitOk;
  });
}
