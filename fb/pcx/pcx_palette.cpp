// The 256-colour palette stored at the end of a PCX file, read into a six-bit Palette.
#include "fb/core/named_file.h"
#include "fb/fb.h"
#include "fb/fb_internal.h"
#include "fb/pcx/pcx_store.h"

namespace {

constexpr size_t kPaletteNameChars = 12;  // the palette's name buffer holds an 8.3 name only

}  // namespace

void FbLoadPcxPalette(const std::string& name, Segment segment, uint16_t offset) {
  std::vector<uint8_t> bytes;
  if (!FbReady() || !FbReadNamedFile(name, kPaletteNameChars, kFbMostPcxFileBytes, &bytes)) return;
  // The header is not examined: any file with the marker 769 bytes before its end has a palette.
  pcx::StorePalette(FbReadPcx(bytes.data(), bytes.size()), segment, offset);
}
