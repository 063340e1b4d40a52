// The picture files: a check before each use, so that a missing, foreign or damaged file ends
// the program with a clear line instead of a screen of whatever the buffer held.
#include "game/pictures.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "fb/fb.h"
#include "game/globals.h"
#include "host/program_end.h"
#include "platform/command_line/options.h"
#include "platform/command_line/quoted_field.h"
#include "platform/command_line/thousands.h"
#include "platform/dos/dos_files.h"

namespace {

constexpr const char* kFullScreenFiles[] = {kTitlePicture, kMenuPicture, kPlayPicture, kMapPicture};
// Period behaviour, kept on purpose: a full-screen picture is loaded as an image block at offset
// -4 of the back buffer, so its header words land in the block's unseen tail and its pixels
// exactly on the frame, with no second 64 KB block and no copy.
constexpr uint16_t kHeaderAtEnd = 0xFFFC;
// Decoding needs a 64 KB input block besides the destination; the loader draws nothing
// without it, so its absence is found before the load.
constexpr uint16_t kDecodeBlockBytes = 0xFFFF;
// The loader counts a picture's pixels in 16 bits; a sprite's block also holds the 4 bytes of
// width and height, and a block holds at most 65,535 bytes.
constexpr uint64_t kMostPixels = 65535;
constexpr uint64_t kMostSpritePixels = 65535 - 4;
constexpr int64_t kLimitsOffset = 8;  // Xmax, then Ymax, little-endian words

// Width and height as the header claims them: Xmax + 1 and Ymax + 1, 1 to 65,536 each. The
// loader keeps them in 16-bit words, where 65,536 would wrap to 0.
struct Dimensions {
  uint32_t width = 0, height = 0;
  uint64_t pixels() const { return uint64_t{width} * height; }
};

// The folder a picture is read from: the working folder's, or that of its search path.
std::string FolderOf(const std::string& name) {
  const std::filesystem::path path(dosfile::Locate(name));
  std::error_code ec;
  std::filesystem::path here = std::filesystem::current_path(ec);
  if (ec) return path.has_parent_path() ? path.parent_path().string() : std::string(".");
  // A folder of the search path named from the working folder ("."), said as the folder it is.
  std::string folder = (here / path.parent_path()).lexically_normal().string();
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::string Shape(const Dimensions& d) {
  return std::to_string(d.width) + " \u00d7 " + std::to_string(d.height);
}

std::string NotAPicture(const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const std::string file = dosfile::Locate(name);
  if (fs::is_symlink(fs::symlink_status(file, ec)) && !fs::exists(file, ec))
    return "is a link to a missing file";
  if (!fs::exists(file, ec)) return "is missing";
  return "cannot be read or is not an 8-bit PCX picture";
}

// The size the picture needs as an image block; 0 is the library's answer for a file it
// cannot open or rejects.
uint16_t CheckedSize(const std::string& name) {
  const uint16_t bytes = FbPcxSize(name);
  if (bytes == 0) PictureFailure(name, NotAPicture(name));
  return bytes;
}

// What the header claims, unwrapped, so that a size the loader would take modulo 65,536 is
// refused before anything is decoded. The loader must accept the header: it then sizes the
// picture as the claimed pixels + 4, modulo 65,536 (0 also when it refuses, which only the
// size rules can then tell apart: no picture of such a size is taken).
Dimensions ClaimedDimensions(const std::string& name) {
  // Only a file is opened here: a pipe of that name would hold the start up for ever.
  std::error_code ec;
  const std::string file = dosfile::Locate(name);
  if (!std::filesystem::is_regular_file(file, ec)) PictureFailure(name, NotAPicture(name));
  std::ifstream in(file, std::ios::binary);
  unsigned char limits[4] = {};
  in.seekg(kLimitsOffset);
  in.read(reinterpret_cast<char*>(limits), sizeof limits);
  if (!in) PictureFailure(name, NotAPicture(name));
  const Dimensions d{static_cast<uint32_t>(limits[0] | limits[1] << 8) + 1u,
                     static_cast<uint32_t>(limits[2] | limits[3] << 8) + 1u};
  if (FbPcxSize(name) != static_cast<uint16_t>(d.pixels() + 4)) PictureFailure(name, NotAPicture(name));
  // The loader would decode it, but into stripes or sheared rows: not the picture drawn.
  if (FbExaminePcx(name).layoutDiffers) PictureFailure(name, "is not an 8-bit, one-plane PCX file");
  return d;
}

Dimensions CheckedFullScreen(const std::string& name) {
  const Dimensions d = ClaimedDimensions(name);
  if (d.width != uint32_t{kFbWidth} || d.height != uint32_t{kFbHeight})
    PictureFailure(name, "is " + Shape(d) + "; a full-screen picture must be 320 \u00d7 200");
  return d;
}

// Sprites may have any size the loader and a block can hold: a player may draw their own.
Dimensions CheckedSprite(const std::string& name) {
  const Dimensions d = ClaimedDimensions(name);
  if (d.pixels() > kMostPixels)
    PictureFailure(name, "is " + Shape(d) + ", " + platform::Thousands(d.pixels()) +
                             " pixels; a picture can have at most 65,535");
  if (d.pixels() > kMostSpritePixels)
    PictureFailure(name, "is " + Shape(d) + ", " + platform::Thousands(d.pixels()) +
                             " pixels; a sprite can have at most 65,531");
  return d;
}

void EnsureDecodeBlock(const std::string& name) {
  const Segment probe = FbAllocBlock(kDecodeBlockBytes);
  if (probe == 0) PictureFailure(name, "cannot be decoded: not enough memory");
  FbFreeBlock(probe);
}

void FillPixels(Segment segment, uint16_t offset, uint32_t count, uint8_t value) {
  const std::vector<uint8_t> fill(count, value);
  FbWriteMemory(segment, static_cast<uint16_t>(offset + 4), fill.data(), count);
}

std::vector<uint8_t> ReadPixels(Segment segment, uint16_t offset, uint32_t count) {
  std::vector<uint8_t> pixels(count);
  FbReadMemory(segment, static_cast<uint16_t>(offset + 4), pixels.data(), count);
  return pixels;
}

// Decodes the picture at segment:offset and ends the program unless every pixel came from the
// file. The loader stops where the file's data ends and leaves the pixels after it as they
// were; decoding over two different fillings tells those apart from pixels it wrote, however
// the loader reads its data.
void LoadWhole(const std::string& name, const Dimensions& d, Segment segment, uint16_t offset) {
  EnsureDecodeBlock(name);
  const auto count = static_cast<uint32_t>(d.pixels());
  std::vector<uint8_t> first;
  for (uint8_t fill : {uint8_t{0xFF}, uint8_t{0x00}}) {
    // The loader writes the header words of every picture it accepts; zeroing them first tells
    // a load that happened from one that did not (the file changed since it was checked).
    FbPokeWord(segment, offset, 0);
    FbPokeWord(segment, static_cast<uint16_t>(offset + 2), 0);
    FillPixels(segment, offset, count, fill);
    FbLoadPcx(name, segment, offset);
    if (FbPeekWord(segment, offset) != static_cast<uint16_t>(d.width) ||
        FbPeekWord(segment, static_cast<uint16_t>(offset + 2)) != static_cast<uint16_t>(d.height))
      PictureFailure(name, NotAPicture(name));
    if (first.empty()) {
      first = ReadPixels(segment, offset, count);
      continue;
    }
    const std::vector<uint8_t> second = ReadPixels(segment, offset, count);
    const auto differ = std::mismatch(first.begin(), first.end(), second.begin());
    const auto written = static_cast<uint64_t>(differ.first - first.begin());
    if (written < count)
      PictureFailure(name, "ends after " + platform::Thousands(written) + " of " +
                               platform::Thousands(count) + " pixels");
  }
}

}  // namespace

void PictureFailure(const std::string& name, const std::string& reason) {
  std::fprintf(stderr, "giftrelay: picture %s in %s %s\n", platform::QuotedName(name).c_str(),
               platform::QuotedName(FolderOf(name)).c_str(), reason.c_str());
  std::fflush(stderr);
  FreeSprites();
  FbSetMode(3);
  FbClose();
  host::EndProgram(platform::kExitStartFailure);
}

void FreeSprites() {
  for (uint16_t& seg : G.SpriteSeg) {
    if (seg != 0) FbFreeBlock(seg);
    seg = 0;
  }
}

void CheckAllPictures() {
  CheckedSize(kPaletteFile);
  for (const char* name : kSpriteFiles) CheckedSprite(name);
  // Decoded where they will be shown; the screen is black and the title loads over them.
  for (const char* name : kFullScreenFiles)
    LoadWhole(name, CheckedFullScreen(name), FbBufferSegment(), kHeaderAtEnd);
  FbClear();
}

void LoadGamePalette() {
  CheckedSize(kPaletteFile);
  // Palette values are 0 to 63 once read; a byte above that shows the palette was not there.
  for (int i = 0; i < kFbPaletteBytes; ++i)
    FbPoke(kGamePaletteSegment, static_cast<uint16_t>(kGamePaletteOffset + i), 0xFF);
  FbLoadPcxPalette(kPaletteFile, kGamePaletteSegment, kGamePaletteOffset);
  for (int i = 0; i < kFbPaletteBytes; ++i) {
    if (FbPeek(kGamePaletteSegment, static_cast<uint16_t>(kGamePaletteOffset + i)) > 63)
      PictureFailure(kPaletteFile, "has no 256-colour palette");
  }
}

void LoadSprite(int k) {
  const std::string name = kSpriteFiles[k];
  const Dimensions d = CheckedSprite(name);
  G.SpriteSeg[k] = FbAllocBlock(static_cast<uint16_t>(d.pixels() + 4));
  if (G.SpriteSeg[k] == 0) PictureFailure(name, "cannot be loaded: not enough memory for its block");
  LoadWhole(name, d, G.SpriteSeg[k], 0);
}

void LoadFullScreen(const std::string& name) {
  LoadWhole(name, CheckedFullScreen(name), FbBufferSegment(), kHeaderAtEnd);
}
