// A whole program on the frame-buffer library: takes the host options (--headless,
// --screenshot, ..., --help and --version), opens the library, draws a framed box, loads a font, writes a
// line of text and shows it for a second.
//   fb-hello [host options] FONT
#include <cstdio>
#include <string>

#include <giftrelay-fb/fb.h>

int main(int argc, char** argv) {
  // One front door reads the host options, --help and --version; what it leaves is the
  // program's own: one font file.
  platform::ProgramCommandLine program;
  program.name = "fb-hello";
  program.version = giftrelay::kVersion;
  program.usage = "[options] FONT";
  program.about =
      std::string("Draws a greeting with the frame-buffer library ") + giftrelay::kVersion + ".\n";
  program.arguments = platform::ProgramArguments::kPlain;
  const platform::CommandLine args = platform::ReadCommandLine(argc, argv, program);
  if (args.answered) return args.status;
  if (args.rest.size() != 1) return platform::UsageError("fb-hello", "one font file expected");
  const std::string font = args.rest[0];

  // Changes to the -C folder, starts the machine, runs the body and stops the machine again;
  // a headless run limit becomes one line on standard error and status 3.
  return FbRunProgram("fb-hello", args.options, [&font] {
    const int32_t keep = 65536;
    if ((FbOpen(keep) & kFbStatusReady) == 0) {
      std::fprintf(stderr, "fb-hello: not enough memory for the back buffer\n");
      return platform::kExitStartFailure;
    }
    FbSetMode(kFbModeGraphics);
    FbClearColor(1);                                    // the default colours: 1 is dark blue
    FbBevelFillBox(40, 60, 240, 80, 8, 7, 15, 3);       // corner, size, then ring and face colours
    FbPoke(FbBufferSegment(), 100 * 320 + 160, 14);     // memory is segment:offset
    const Segment glyphs = FbAllocBlock(kFbFontBytes);  // text needs a font block first
    FbLoadFont(font, glyphs, 0);
    if ((FbStatus() & kFbStatusFont) == 0)  // a missing or short font file: no text is drawn
      std::fprintf(stderr, "fb-hello: %s is no font file: the greeting has no text\n", font.c_str());
    FbDrawText(76, 96, 15, "Hello, frame buffer!", glyphs, 0);
    FbFlip();
    FbSleep(1);  // a second, or until a key
    const std::string key = FbReadKey();
    FbFreeBlock(glyphs);
    FbSetMode(kFbModeText);
    FbClose();
    if (key.size() == 1) std::printf("fb-hello: you typed %s\n", key.c_str());
    return platform::kExitOk;
  });
}
