// The 256-colour palette stored at the end of a PCX file, read into a six-bit Palette.
#include "fb/core/named_file.h"
#include "fb/fb.h"
#include "fb/fb_internal.h"
#include "fb/pcx/pcx_rules.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_memory.h"

namespace {

constexpr size_t kPaletteNameChars = 12;  // the palette's name buffer holds an 8.3 name only

}  // namespace

void FbLoadPcxPalette(const std::string& name, Segment segment, uint16_t offset) {
  if (!FbReady() || !FbOpenNamedFile(name, kPaletteNameChars)) return;
  int64_t markerAt = 0;
  uint8_t marker = 0;
  if (pcx::FindPaletteMarker(gFb.FileHandle, FbReadFileByte, &markerAt, &marker)) {
    const uint32_t got = dosfile::ReadToMemory(gFb.FileHandle, segment, offset, pcx::kPaletteBytes);
    // Files store 0..255 per channel; the colour table takes 0..63.
    for (uint32_t i = 0; i < got; ++i) {
      const uint16_t at = static_cast<uint16_t>(offset + i);
      dosmem::Poke(segment, at, static_cast<uint8_t>(dosmem::Peek(segment, at) >> 2));
    }
  }
  FbCloseFile();
}
