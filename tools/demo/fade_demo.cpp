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
  platform::ProgramCommandLine program;
  program.name = "fade-demo";
  program.version = giftrelay::kVersion;
  program.usage = "[options]";
  program.about = "Fades a test pattern in and out.\n";
  const platform::CommandLine line = platform::ReadCommandLine(argc, argv, program);
  if (line.answered) return line.status;
  return FbRunProgram("fade-demo", line.options, [] {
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
