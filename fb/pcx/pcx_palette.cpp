// The 256-colour palette stored at the end of a PCX file, read into a six-bit Palette.
#include "fb/fb.h"
#include "fb/fb_internal.h"
#include "platform/dos_files.h"
#include "platform/dos_memory.h"

namespace {

constexpr size_t kPaletteNameChars = 12;  // the palette's name buffer holds an 8.3 name only
constexpr uint8_t kPaletteMarker = 0x0C;
constexpr int64_t kPaletteBytes = 768;

}  // namespace

void FbLoadPcxPalette(const std::string& name, Segment segment, uint16_t offset) {
  if (!FbReady() || !FbOpenNamedFile(name, kPaletteNameChars)) return;
  // The header is not examined: any file with the marker 769 bytes before its end has a palette.
  const int64_t size = dosfile::Seek(gFb.FileHandle, 0, dosfile::Whence::End);
  uint8_t marker = 0;
  if (size >= kPaletteBytes + 1 &&
      dosfile::Seek(gFb.FileHandle, size - kPaletteBytes - 1, dosfile::Whence::Start) >= 0 &&
      FbReadFileByte(&marker) && marker == kPaletteMarker) {
    const uint32_t got = dosfile::ReadToMemory(gFb.FileHandle, segment, offset, kPaletteBytes);
    // Files store 0..255 per channel; the colour table takes 0..63.
    for (uint32_t i = 0; i < got; ++i) {
      const uint16_t at = static_cast<uint16_t>(offset + i);
      dosmem::Poke(segment, at, static_cast<uint8_t>(dosmem::Peek(segment, at) >> 2));
    }
  }
  FbCloseFile();
}
