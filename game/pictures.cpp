// The picture files: a check before each use, so that a missing, foreign or damaged file ends
// the program with a clear line instead of a screen of whatever the buffer held.
#include "game/pictures.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "fb/fb.h"
#include "game/globals.h"
#include "host/program_end.h"
#include "platform/command_line/options.h"
#include "platform/command_line/quoted_field.h"
#include "platform/command_line/thousands.h"
#include "platform/dos/dos_files.h"
#include "platform/files/regular_file.h"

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

// Width and height as the header claims them: Xmax + 1 and Ymax + 1, 1 to 65,536 each. The
// loader keeps them in 16-bit words, where 65,536 wraps to 0.
struct Dimensions {
  uint32_t width = 0, height = 0;
  uint64_t pixels() const { return uint64_t{width} * height; }
};

Dimensions Claimed(const PcxReading& r) {
  return {r.width == 0 ? 0x10000u : r.width, r.height == 0 ? 0x10000u : r.height};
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

// The picture's file, read whole where the library finds it, and the library's reading of it;
// the program ends unless the loader takes its header. Only a regular file is read: a pipe of
// that name would hold the start up for ever.
PcxReading ReadPicture(const std::string& name) {
  const platform::FileReading file = platform::ReadRegularFile(dosfile::Locate(name), kFbMostPcxFileBytes);
  if (file.tooLarge)
    PictureFailure(name, "is too large for a picture (" + platform::Thousands(file.size) + " bytes)");
  if (!file.ok) PictureFailure(name, NotAPicture(name));
  PcxReading r = FbReadPcx(reinterpret_cast<const uint8_t*>(file.bytes.data()), file.bytes.size());
  if (!r.loaderAccepts) PictureFailure(name, NotAPicture(name));
  return r;
}

// What the reading refuses besides the sizes each kind of picture has rules for: a layout the
// loader does not follow, and data that ends before the last pixel.
void RefuseWhatTheLoaderGetsWrong(const std::string& name, const PcxReading& r) {
  // The loader would decode it, but into stripes or sheared rows: not the picture drawn.
  if (r.refusal == PcxRefusal::Planes || r.refusal == PcxRefusal::BytesPerLine)
    PictureFailure(name, "is not an 8-bit, one-plane PCX file");
  if (r.refusal == PcxRefusal::ShortHeader || r.refusal == PcxRefusal::DataEnds)
    PictureFailure(name, "ends after " + platform::Thousands(r.pixels.size()) + " of " +
                             platform::Thousands(r.pixelCount) + " pixels");
}

PcxReading CheckedFullScreen(const std::string& name) {
  PcxReading r = ReadPicture(name);
  const Dimensions d = Claimed(r);
  if (d.width != uint32_t{kFbWidth} || d.height != uint32_t{kFbHeight})
    PictureFailure(name, "is " + Shape(d) + "; a full-screen picture must be 320 \u00d7 200");
  RefuseWhatTheLoaderGetsWrong(name, r);
  return r;
}

// Sprites may have any size the loader and a block can hold: a player may draw their own.
PcxReading CheckedSprite(const std::string& name) {
  PcxReading r = ReadPicture(name);
  const Dimensions d = Claimed(r);
  if (d.pixels() > kMostPixels)
    PictureFailure(name, "is " + Shape(d) + ", " + platform::Thousands(d.pixels()) +
                             " pixels; a picture can have at most 65,535");
  if (d.pixels() > kMostSpritePixels)
    PictureFailure(name, "is " + Shape(d) + ", " + platform::Thousands(d.pixels()) +
                             " pixels; a sprite can have at most 65,531");
  RefuseWhatTheLoaderGetsWrong(name, r);
  return r;
}

void EnsureDecodeBlock(const std::string& name) {
  const Segment probe = FbAllocBlock(kDecodeBlockBytes);
  if (probe == 0) PictureFailure(name, "cannot be decoded: not enough memory");
  FbFreeBlock(probe);
}

// Loads the checked picture at segment:offset with the library's loader and ends the program
// unless it gave exactly the picture checked: the file may have changed since.
void LoadChecked(const std::string& name, const PcxReading& r, Segment segment, uint16_t offset) {
  EnsureDecodeBlock(name);
  FbPokeWord(segment, offset, static_cast<uint16_t>(~r.width));  // a load that did not happen shows
  FbLoadPcx(name, segment, offset);
  std::vector<uint8_t> loaded(r.pixels.size());
  FbReadMemory(segment, static_cast<uint16_t>(offset + 4), loaded.data(),
               static_cast<uint32_t>(loaded.size()));
  if (FbPeekWord(segment, offset) != r.width ||
      FbPeekWord(segment, static_cast<uint16_t>(offset + 2)) != r.height || loaded != r.pixels)
    PictureFailure(name, "changed while it was being loaded");
}

}  // namespace

void PictureFailure(const std::string& name, const std::string& reason) {
  std::fprintf(stderr, "giftrelay: picture %s in %s %s\n", platform::QuotedName(name).c_str(),
               platform::FolderOfFile(dosfile::Locate(name)).c_str(), reason.c_str());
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
  ReadPicture(kPaletteFile);
  for (const char* name : kSpriteFiles) CheckedSprite(name);
  // Loaded where they will be shown; the screen is black and the title loads over them.
  for (const char* name : kFullScreenFiles)
    LoadChecked(name, CheckedFullScreen(name), FbBufferSegment(), kHeaderAtEnd);
  FbClear();
}

void LoadGamePalette() {
  ReadPicture(kPaletteFile);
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
  const PcxReading r = CheckedSprite(name);
  G.SpriteSeg[k] = FbAllocBlock(static_cast<uint16_t>(r.pixelCount + 4));
  if (G.SpriteSeg[k] == 0) PictureFailure(name, "cannot be loaded: not enough memory for its block");
  LoadChecked(name, r, G.SpriteSeg[k], 0);
}

void LoadFullScreen(const std::string& name) {
  LoadChecked(name, CheckedFullScreen(name), FbBufferSegment(), kHeaderAtEnd);
}
