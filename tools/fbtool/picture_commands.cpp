// fbtool's picture commands: info, topng and view of PCX files, through the library's loader.
#include "tools/fbtool/picture_commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb_image.h>
#pragma GCC diagnostic pop

#include "fb/fb.h"
#include "platform/command_line/quoted_field.h"
#include "platform/files/regular_file.h"
#include "platform/machine/platform.h"
#include "platform/png/png_writer.h"
#include "platform/window/layout.h"
#include "platform/window/window_picture.h"
#include "tools/fbtool/fli_file.h"
#include "tools/fbtool/pcx_file.h"
#include "tools/fbtool/session.h"

namespace {

using fbtool::Fail;

// Carries out the picture commands, each taking its file arguments and returning an exit status.
// `info` prints what the library's examination or the PCX inspection found, and `enlarge` rescales
// a PNG; neither starts a machine. `topng` and `view` share one path: CheckPicture refuses an
// unfit file, a Session starts the machine, and LoadPicture has the library decode into DOS memory
// and copies the result into this struct. `topng` then turns the indices into RGB for a PNG, while
// `view` copies them to the back buffer and waits. PictureCommands hands the commands to the tool
// as a table.
struct LoadedPicture {
  uint16_t width = 0, height = 0;
  std::vector<uint8_t> pixels;   // width x height palette indices
  std::vector<uint8_t> palette;  // 768 six-bit values
};

// Inspects `path` and says on standard error why it cannot be shown; warnings go there too.
bool CheckPicture(const std::string& path, fbtool::PcxFacts* facts) {
  std::string error;
  if (!fbtool::InspectPcx(path, facts, &error)) {
    Fail(path, error);
    return false;
  }
  // A true result from InspectPcx means only that the header could be read; the refusals sit in
  // the facts, so LoadProblem must be asked as well.
  const std::string problem = fbtool::LoadProblem(*facts);
  if (!problem.empty()) {
    Fail(path, problem);
    return false;
  }
  // Reached only for an accepted picture, so a refused file gets its one reason without warnings
  // around it.
  for (const std::string& w : facts->warnings) fbtool::Warn(path, w);
  return true;
}

// Decodes the picture as the game would: FbPcxSize sizes a block, FbLoadPcx fills it, and
// FbLoadPcxPalette reads the colours over the grey ramp, which stays when there is no palette.
bool LoadPicture(const std::string& path, LoadedPicture* picture) {
  // The library calls below take the name ShortName supplies, not `path`; the object stays in
  // scope until both loads are done.
  const fbtool::ShortName shortName(path);
  if (!shortName.ok()) {
    Fail(path, "cannot give the file a short name for the library");
    return false;
  }
  const std::string& name = shortName.name();
  // The blocks come from DOS memory, so the caller must have started its Session before calling
  // LoadPicture.
  const Segment image = FbAllocBlock(FbPcxSize(name));
  const Segment colours = FbAllocBlock(platform::kPaletteBytes);
  if (image == 0 || colours == 0) {
    Fail(path, "no room in DOS memory for the picture");
    return false;
  }
  // Entry i of the grey ramp is i div 4, as FbGreyPalette loads it.
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c)
      FbPoke(colours, static_cast<uint16_t>(i * 3 + c), static_cast<uint8_t>(i / 4));
  FbLoadPcx(name, image, 0);
  FbLoadPcxPalette(name, colours, 0);
  // The block starts with the width and height as two 16-bit words, and the pixels follow from
  // offset 4. A 320 x 200 picture is thus 64,000 pixel bytes after a 4-byte header.
  picture->width = FbPeekWord(image, 0);
  picture->height = FbPeekWord(image, 2);
  // Widened to 32 bits first: two uint16_t values multiply as int, which 65,535 x 65,535 would
  // overflow.
  picture->pixels.resize(uint32_t{picture->width} * picture->height);
  FbReadMemory(image, 4, picture->pixels.data(), static_cast<uint32_t>(picture->pixels.size()));
  picture->palette.resize(platform::kPaletteBytes);
  FbReadMemory(colours, 0, picture->palette.data(), platform::kPaletteBytes);
  // Pixels and colours are already copied into the vectors, so the LoadedPicture does not depend
  // on these blocks. Freeing them before the test below releases them on that failure too.
  FbFreeBlock(colours);
  FbFreeBlock(image);
  // A width or height of 0 in the block leaves `pixels` empty, which is how a load that produced
  // nothing shows itself here.
  if (picture->pixels.empty()) {
    Fail(path, "the library loaded no picture from it");
    return false;
  }
  return true;
}

// These usage and summary strings serve both TakeArguments and the table in PictureCommands, so a
// command's own help and the command list cannot drift apart.
constexpr const char* kInfoUsage = "FILE.pcx";
constexpr const char* kInfoSummary =
    "Prints a PCX file's header, whether the library's loader takes it, and its palette; "
    "of an FLI file, its header and frames and whether the player plays them.";
constexpr const char* kToPngUsage = "FILE.pcx OUT.png";
constexpr const char* kToPngSummary =
    "Decodes a PCX file with the library and writes the PNG the display would show.";
constexpr const char* kEnlargeUsage = "SHOT.png OUT.png [WIDTHxHEIGHT]";
constexpr const char* kEnlargeSummary =
    "Shows a 320 x 200 screenshot as a window of WIDTHxHEIGHT (default 640x480) shows it: 4:3, sharp.";
constexpr const char* kViewUsage = "FILE.pcx";
constexpr const char* kViewSummary = "Shows a PCX file at the top left of the screen until a key is pressed.";

int Info(const std::vector<std::string>& args, const platform::HostOptions&) {
  std::vector<std::string> plain;
  int status = 0;
  // False means the command is over already, and `status` holds the exit status to return.
  if (!fbtool::TakeArguments(args, 1, 1, "info", kInfoUsage, kInfoSummary, &plain, &status)) return status;
  const std::string& path = plain[0];
  // Asked before the examination, so a path that cannot be read gets that reason and not a
  // complaint about its format.
  const std::string unreadable = fbtool::NotAReadableFile(path);
  if (!unreadable.empty()) return Fail(path, unreadable);
  const FliExamination animation = FbFliExamine(path);
  // The animation question comes first: a file that is not a PCX picture would otherwise stop at
  // InspectPcx with a PCX error.
  if (fbtool::LooksLikeAnimation(path, animation)) return fbtool::ExplainAnimation(path, animation);
  fbtool::PcxFacts f;
  std::string error;
  if (!fbtool::InspectPcx(path, &f, &error)) return Fail(path, error);

  const PcxHeader& h = f.header;
  char hex[8];
  std::snprintf(hex, sizeof hex, "%02Xh", h.manufacturer);
  // A byte sent to std::cout prints as a character, hence the int{...} around the small header
  // fields.
  std::cout << "file:            " << platform::QuotedName(path) << "\n"
            << "file size:       " << f.fileSize << " bytes\n"
            << "width x height:  " << f.width << " x " << f.height << " (" << f.pixels << " pixels)\n"
            << "manufacturer:    " << hex << "\n"
            << "version:         " << int{h.version} << "\n"
            << "encoding:        " << int{h.encoding} << (h.encoding == 1 ? " (run-length)" : "") << "\n"
            << "bits per pixel:  " << int{h.bitsPerPixel} << "\n"
            << "planes:          " << int{h.planes} << "\n"
            << "bytes per line:  " << h.bytesPerLine << "\n"
            << "Xmin, Ymin:      " << h.xmin << ", " << h.ymin << "\n"
            << "Xmax, Ymax:      " << h.xmax << ", " << h.ymax << "\n"
            << "palette:         " << f.paletteNote << "\n";
  // The fields are printed before the verdict, so a refused file can still be studied. The reason
  // appears on standard output here and goes through Fail below, which also sets the exit status.
  const std::string problem = fbtool::LoadProblem(f);
  std::cout << "loader:          " << (problem.empty() ? "accepts it" : problem) << "\n";
  for (const std::string& w : f.warnings) std::cout << "warning:         " << w << "\n";
  if (!problem.empty()) return Fail(path, problem);
  return platform::kExitOk;
}

int ToPng(const std::vector<std::string>& args, const platform::HostOptions& host) {
  std::vector<std::string> plain;
  int status = 0;
  if (!fbtool::TakeArguments(args, 2, 2, "topng", kToPngUsage, kToPngSummary, &plain, &status)) return status;
  const std::string &path = plain[0], &out = plain[1];
  fbtool::PcxFacts facts;
  // Checked before the Session starts, so a refused file costs no machine.
  if (!CheckPicture(path, &facts)) return platform::kExitStartFailure;

  // A copy is changed because `host` is const; the options other than these two keep what the user
  // gave.
  platform::HostOptions headless = host;  // a conversion never needs a window
  headless.headless = true;
  headless.screenshots.clear();
  fbtool::Session session;
  std::string error;
  if (!session.Start(headless, &error)) return Fail("headless machine", error);
  LoadedPicture picture;
  if (!LoadPicture(path, &picture)) return platform::kExitStartFailure;

  std::vector<uint8_t> rgb;
  rgb.reserve(picture.pixels.size() * 3);
  // Each index picks three consecutive palette bytes: index 5 takes bytes 15 to 17, and 255 takes
  // 765 to 767, the last of the 768. No index can read past the palette.
  for (uint8_t index : picture.pixels)
    for (int c = 0; c < 3; ++c) rgb.push_back(platform::Expand6(picture.palette[index * 3 + c]));
  if (!platform::WritePng(out, rgb.data(), picture.width, picture.height, &error)) return Fail(error);
  return platform::kExitOk;
}

// "WIDTHxHEIGHT", each 1 to 8192.
bool ParseSize(const std::string& text, int* w, int* h) {
  const size_t x = text.find('x');
  // Both sides must have 1 to 4 characters, which also keeps std::stoi below from going out of
  // range. "640x480" has its x at 3 with 3 characters after it; "12345x10" is refused here.
  if (x == std::string::npos || x == 0 || x + 1 == text.size() || x > 4 || text.size() - x - 1 > 4)
    return false;
  // Refuses signs, spaces and a second x, since only the first x is skipped.
  for (size_t i = 0; i < text.size(); ++i)
    if (i != x && (text[i] < '0' || text[i] > '9')) return false;
  *w = std::stoi(text.substr(0, x));
  *h = std::stoi(text.substr(x + 1));
  // The outputs are written before this test, so "9000x10" returns false with *w already 9000; a
  // caller must not use them after false.
  return *w >= 1 && *h >= 1 && *w <= 8192 && *h <= 8192;
}

int Enlarge(const std::vector<std::string>& args, const platform::HostOptions&) {
  std::vector<std::string> plain;
  int status = 0;
  if (!fbtool::TakeArguments(args, 2, 3, "enlarge", kEnlargeUsage, kEnlargeSummary, &plain, &status))
    return status;
  const std::string &path = plain[0], &out = plain[1];
  int windowW = 640, windowH = 480;
  // The size is settled before the file is touched, so a bad one is a usage error whatever the
  // file holds.
  if (plain.size() == 3 && !ParseSize(plain[2], &windowW, &windowH)) {
    return fbtool::UsageError("expected a size like 640x480, got " + platform::QuotedField(plain[2]),
                              "enlarge", kEnlargeUsage);
  }
  int w = 0, h = 0, channels = 0;
  const std::string unreadable = fbtool::NotAReadableFile(path);
  if (!unreadable.empty()) return Fail(path, unreadable);
  // A screenshot is a few kilobytes; the cap keeps a huge file from being read at all.
  constexpr uint64_t kMostShotBytes = 16u << 20;
  // The 16 MiB cap, 16,777,216 bytes, also means the size fits the int that stb_image takes.
  const platform::FileReading file = platform::ReadRegularFile(path, kMostShotBytes);
  if (!file.ok) return Fail(path, platform::FileReadingProblem(file, kMostShotBytes));
  // The final 3 asks for RGB whatever the PNG holds; `channels` receives the file's own count and
  // is not used. The buffer belongs to stb_image and must go back through stbi_image_free on each
  // path out.
  uint8_t* shot = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(file.bytes.data()),
                                        static_cast<int>(file.bytes.size()), &w, &h, &channels, 3);
  if (shot == nullptr)
    return Fail(path, std::string("not a PNG file the tool can read (") + stbi_failure_reason() + ")");
  // WindowPicture is handed the pixels without their size, so the 320 x 200 has to be made sure of
  // here.
  if (w != platform::kWidth || h != platform::kHeight) {
    stbi_image_free(shot);
    return Fail(path, std::to_string(w) + " x " + std::to_string(h) + ", not a 320 x 200 screenshot");
  }
  const platform::window::PictureLayout layout = platform::window::LayoutPicture(windowW, windowH, false);
  const std::vector<uint8_t> picture = platform::window::WindowPicture(shot, layout);
  stbi_image_free(shot);
  std::string error;
  // The PNG takes its size from layout.dest, not from the window size asked for, so the two can
  // differ.
  if (!platform::WritePng(out, picture.data(), layout.dest.w, layout.dest.h, &error)) return Fail(error);
  return platform::kExitOk;
}

// Until a key or a request to quit; headless, until the last screenshot asked for is taken
// (with --max-retraces, until that retrace or a key).
void WaitForViewer(const platform::HostOptions& host) {
  platform::Machine& machine = platform::Current();
  if (host.headless && host.maxRetraces < 0) {
    // The wait lasts `last` + 1 retraces so that the last one wanted is included: 9 gives ten. The
    // max keeps a negative answer from cutting it below one retrace.
    const int64_t last = std::max<int64_t>(0, fbtool::LastRetraceShown(host));
    machine.SleepOrKey(static_cast<double>((last + 1) * platform::kTicksPerRetrace) /
                       static_cast<double>(platform::kTicksPerSecond));
    return;
  }
  // Each turn waits for a retrace, so the loop polls at the display's pace and does not spin.
  while (!machine.QuitRequested() && !machine.PollKey()) {
    FbWaitRetrace();
    FbFlip();
  }
}

int View(const std::vector<std::string>& args, const platform::HostOptions& host) {
  std::vector<std::string> plain;
  int status = 0;
  if (!fbtool::TakeArguments(args, 1, 1, "view", kViewUsage, kViewSummary, &plain, &status)) return status;
  const std::string& path = plain[0];
  fbtool::PcxFacts facts;
  if (!CheckPicture(path, &facts)) return platform::kExitStartFailure;
  // A picture that is too large is cropped, not refused: the copy below is limited to the screen
  // on both axes.
  if (facts.width > platform::kWidth || facts.height > platform::kHeight) {
    fbtool::Warn(path, "only the top-left 320 x 200 pixels of the " + std::to_string(facts.width) + " x " +
                           std::to_string(facts.height) + " picture are shown");
  }

  fbtool::Session session;
  std::string error;
  if (!session.Start(host, &error)) return Fail(host.headless ? "headless machine" : "window", error);
  LoadedPicture picture;
  if (!LoadPicture(path, &picture)) return platform::kExitStartFailure;

  // Mode 13h is the VGA's 320 x 200 mode with one byte a pixel, so the palette indices can be
  // copied to the buffer unchanged.
  FbSetMode(0x13);
  FbClear();
  const Segment back = FbBufferSegment();
  const int shownWidth = std::min<int>(picture.width, platform::kWidth);
  const int shownHeight = std::min<int>(picture.height, platform::kHeight);
  for (int y = 0; y < shownHeight; ++y) {
    // Source rows are the picture's width apart, screen rows 320. For a 400 x 100 picture, row 2
    // goes from index 800 to offset 640, and 320 of its 400 pixels are copied. The largest offset,
    // 199 x 320 = 63,680, fits 16 bits.
    FbWriteMemory(back, static_cast<uint16_t>(y * platform::kWidth),
                  &picture.pixels[size_t{picture.width} * y], static_cast<uint32_t>(shownWidth));
  }
  const Segment colours = FbAllocBlock(platform::kPaletteBytes);
  FbWriteMemory(colours, 0, picture.palette.data(), platform::kPaletteBytes);
  FbSetPalette(colours, 0);
  FbFreeBlock(colours);
  // The palette is set before this flip, so the picture first appears in its own colours.
  FbFlip();
  WaitForViewer(host);
  // Mode 3 is the 80-column text mode; the graphics mode is left only after the wait, or the
  // picture would vanish at once.
  FbSetMode(3);
  return platform::kExitOk;
}

}  // namespace

// The tool runs the first command whose name matches, so a name here must not also be used in
// another area's list. The strings are literals, so the pointers in the returned entries stay
// valid.
std::vector<FbtoolCommand> PictureCommands() {
  return {
      {"info", kInfoUsage, kInfoSummary, Info},
      {"topng", kToPngUsage, kToPngSummary, ToPng},
      {"view", kViewUsage, kViewSummary, View},
      {"enlarge", kEnlargeUsage, kEnlargeSummary, Enlarge},
  };
}
