// The examination of a PCX file for tools: the reader's findings on the file's bytes, read
// without the library, so that nothing of it is touched.
#include <algorithm>

#include "fb/fb.h"
#include "fb/pcx/pcx_rules.h"
#include "platform/dos/dos_files.h"

PcxExamination FbExaminePcx(const std::string& name) {
  PcxExamination e;
  const uint16_t handle = dosfile::OpenRead(name);
  if (handle == dosfile::kNoHandle) return e;
  e.opened = true;
  e.fileSize = dosfile::Size(handle);
  // A file larger than any picture is examined as none: its bytes are not read.
  std::vector<uint8_t> bytes;
  if (e.fileSize <= int64_t{kFbMostPcxFileBytes}) {
    bytes.resize(static_cast<size_t>(e.fileSize));
    bytes.resize(dosfile::Read(handle, bytes.data(), static_cast<uint32_t>(bytes.size())));
  }
  dosfile::Close(handle);

  const PcxReading r = FbReadPcx(bytes.data(), bytes.size());
  e.header.assign(bytes.begin(),
                  bytes.begin() + static_cast<long>(std::min(bytes.size(), pcx::kHeaderBytes)));
  if (r.refusal >= PcxRefusal::NotPcx && r.refusal <= PcxRefusal::BitsPerPixel) {
    e.headerMismatch = static_cast<int>(r.refusal) - static_cast<int>(PcxRefusal::NotPcx);
    e.expected = r.expected;
  } else if (r.refusal == PcxRefusal::NoLimits) {
    e.headerMismatch = 4;
  }
  if (r.loaderAccepts) {
    e.width = r.width;
    e.height = r.height;
    e.pixels = r.pixelCount;
    e.decodedPixels = static_cast<uint32_t>(r.pixels.size());
    if (r.wholeHeader) {
      e.planes = r.header.planes;
      e.bytesPerLine = r.header.bytesPerLine;
      e.layoutDiffers = r.header.planes != 1 || r.header.bytesPerLine != r.width;
    }
  }
  e.paletteMarkerAt = r.paletteMarkerAt;
  e.paletteMarker = r.paletteMarker;
  e.hasPalette = r.hasPalette;
  return e;
}
