// The picture files: a check before each use, so that a missing or foreign file ends the program
// with a clear line instead of a screen of whatever the buffer held.
#include "game/pictures.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "fb/fb.h"
#include "game/globals.h"
#include "host/host.h"
#include "platform/options.h"

namespace {

constexpr const char* kFullScreenFiles[] = {kTitlePicture, kMenuPicture, kPlayPicture, kMapPicture};
// Period behaviour, kept on purpose: a full-screen picture is loaded as an image block at offset
// -4 of the back buffer, so its header words land in the block's unseen tail and its pixels
// exactly on the frame, with no second 64 KB block and no copy.
constexpr uint16_t kHeaderAtEnd = 0xFFFC;
// Decoding needs a 64 KB input block besides the destination; the loader draws nothing
// without it, so its absence is found before the load.
constexpr uint16_t kDecodeBlockBytes = 0xFFFF;

std::string Folder() {
  std::error_code ec;
  std::filesystem::path here = std::filesystem::current_path(ec);
  return ec ? std::string(".") : here.string();
}

std::string NotAPicture(const std::string& name) {
  std::error_code ec;
  if (!std::filesystem::exists(name, ec)) return "is missing";
  return "cannot be read or is not an 8-bit PCX picture";
}

// The size the picture needs as an image block; 0 is the library's answer for a file it
// cannot open or rejects.
uint16_t CheckedSize(const std::string& name) {
  const uint16_t bytes = FbPcxSize(name);
  if (bytes == 0) PictureFailure(name, NotAPicture(name));
  return bytes;
}

void EnsureDecodeBlock(const std::string& name) {
  const Segment probe = FbAllocBlock(kDecodeBlockBytes);
  if (probe == 0) PictureFailure(name, "cannot be decoded: not enough memory");
  FbFreeBlock(probe);
}

// The loader writes the header words of every picture it accepts; zeroing them first tells a
// load that happened from one that did not (the file changed since it was sized).
void LoadChecked(const std::string& name, uint16_t bytes, Segment segment, uint16_t offset) {
  EnsureDecodeBlock(name);
  FbPokeWord(segment, offset, 0);
  FbPokeWord(segment, static_cast<uint16_t>(offset + 2), 0);
  FbLoadPcx(name, segment, offset);
  const uint16_t width = FbPeekWord(segment, offset);
  const uint16_t height = FbPeekWord(segment, static_cast<uint16_t>(offset + 2));
  if (static_cast<uint16_t>(width * height + 4) != bytes || width == 0)
    PictureFailure(name, NotAPicture(name));
}

}  // namespace

void PictureFailure(const std::string& name, const std::string& reason) {
  std::fprintf(stderr, "giftrelay: picture %s %s (looked for in %s)\n", name.c_str(), reason.c_str(),
               Folder().c_str());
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
  for (const char* name : kSpriteFiles) CheckedSize(name);
  for (const char* name : kFullScreenFiles) CheckedSize(name);
}

void LoadGamePalette() {
  CheckedSize(kPaletteFile);
  // Palette values are 0 to 63 once read; a byte above that shows the palette was not there.
  for (int i = 0; i < 768; ++i) FbPoke(kGamePaletteSegment, static_cast<uint16_t>(kGamePaletteOffset + i), 0xFF);
  FbLoadPcxPalette(kPaletteFile, kGamePaletteSegment, kGamePaletteOffset);
  for (int i = 0; i < 768; ++i) {
    if (FbPeek(kGamePaletteSegment, static_cast<uint16_t>(kGamePaletteOffset + i)) > 63)
      PictureFailure(kPaletteFile, "has no 256-colour palette");
  }
}

void LoadSprite(int k) {
  const std::string name = kSpriteFiles[k];
  const uint16_t bytes = CheckedSize(name);
  G.SpriteSeg[k] = FbAllocBlock(bytes);
  if (G.SpriteSeg[k] == 0) PictureFailure(name, "cannot be loaded: not enough memory for its block");
  LoadChecked(name, bytes, G.SpriteSeg[k], 0);
}

void LoadFullScreen(const std::string& name) {
  const uint16_t bytes = CheckedSize(name);
  LoadChecked(name, bytes, FbBufferSegment(), kHeaderAtEnd);
}
