// PCX pictures by file name: the size a picture needs as an ImageBlock, and its decode into
// one. The file is read whole through the library's one open file, then read as bytes.
#include "fb/core/named_file.h"
#include "fb/fb.h"
#include "fb/fb_internal.h"
#include "fb/pcx/pcx_store.h"

namespace {

constexpr size_t kPictureNameChars = 256;

// Reads the picture's file and its header. True when the loader accepts the header; then
// PictureXMax and PictureYMax hold its limits.
bool ReadPicture(const std::string& name, PcxReading* reading) {
  std::vector<uint8_t> bytes;
  if (!FbReadNamedFile(name, kPictureNameChars, kFbMostPcxFileBytes, &bytes)) return false;
  *reading = FbReadPcx(bytes.data(), bytes.size());
  if (!reading->loaderAccepts) return false;
  gFb.PictureXMax = static_cast<uint16_t>(reading->width - 1);
  gFb.PictureYMax = static_cast<uint16_t>(reading->height - 1);
  return true;
}

}  // namespace

uint16_t FbPcxSize(const std::string& name) {
  // No picture to size (not open, not a picture): 0, which asks FbAllocBlock for the
  // smallest block, and FbLoadPcx then writes nothing into it.
  PcxReading reading;
  if (!FbReady() || !ReadPicture(name, &reading)) return 0;
  return static_cast<uint16_t>(reading.pixelCount + 4);
}

void FbLoadPcx(const std::string& name, Segment segment, uint16_t offset) {
  PcxReading reading;
  if (!FbReady() || !ReadPicture(name, &reading)) return;
  pcx::StoreImageBlock(reading, segment, offset);
}
