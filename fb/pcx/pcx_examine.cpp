// The examination of a PCX file for tools: the loader's own header check, decode and palette
// test, run on a copy of the data in host memory so that nothing of the library is touched.

#include "fb/fb.h"
#include "fb/pcx/pcx_rules.h"
#include "platform/dos/dos_files.h"

PcxExamination FbExaminePcx(const std::string& name) {
  PcxExamination e;
  const uint16_t handle = dosfile::OpenRead(name);
  if (handle == dosfile::kNoHandle) return e;
  e.opened = true;
  e.fileSize = dosfile::Size(handle);
  e.header.resize(pcx::kHeaderBytes);
  e.header.resize(dosfile::Read(handle, e.header.data(), static_cast<uint32_t>(e.header.size())));

  auto readByte = [handle](uint8_t* byte) { return dosfile::Read(handle, byte, 1) == 1; };
  dosfile::Seek(handle, 0, dosfile::Whence::Start);
  const pcx::HeaderCheck check = pcx::CheckHeader(handle, readByte);
  e.headerMismatch = check.mismatch;
  if (check.mismatch >= 0 && check.mismatch < 4) e.expected = pcx::kHeaderStart[check.mismatch];
  if (check.mismatch < 0) {
    e.width = static_cast<uint16_t>(check.xmax + 1);
    e.height = static_cast<uint16_t>(check.ymax + 1);
    e.pixels = uint32_t{e.width} * e.height;
    const auto count = static_cast<uint16_t>(e.pixels);
    // Decoded into a window of its own: the loader's decoder, counting what it writes. The
    // scratch holds nothing from one call to the next; kept, so that an examination costs no
    // allocation.
    static uint8_t window[0x10000], input[0x10000];
    pcx::RunDecoder decoder(window, 4, count);
    if (dosfile::Seek(handle, pcx::kDataOffset, dosfile::Whence::Start) == pcx::kDataOffset) {
      pcx::DecodeData(decoder, input, [&] { return dosfile::Read(handle, input, pcx::kInputBytes); });
    }
    e.decodedPixels = count - decoder.left();
    if (e.header.size() == pcx::kHeaderBytes) {
      e.planes = e.header[pcx::kPlanesAt];
      e.bytesPerLine =
          static_cast<uint16_t>(e.header[pcx::kBytesPerLineAt] | e.header[pcx::kBytesPerLineAt + 1] << 8);
      e.layoutDiffers = pcx::LayoutDiffers(e.header.data(), e.width);
    }
  }
  e.hasPalette = pcx::FindPaletteMarker(handle, readByte, &e.paletteMarkerAt, &e.paletteMarker);
  dosfile::Close(handle);
  return e;
}
